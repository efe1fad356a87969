/*
 * Runs two ITK filters on raw 16-bit voxel arrays and copies each result into a buffer the caller
 * owns. Both entry points take the same path: the input is wrapped as an ITK image, the filter is
 * configured and given its thread count, Update() does the work and the output is copied out.
 * Input and output must each hold w * h * d elements, with x varying fastest.
 */
#include "ItkReference.h"

#include <cstring>

#include <itkGradientAnisotropicDiffusionImageFilter.h>
#include <itkImage.h>
#include <itkImportImageFilter.h>
#include <itkMultiThreaderBase.h>
#include <itkSmoothingRecursiveGaussianImageFilter.h>

namespace itkref {

namespace {

using Image16 = itk::Image<uint16_t, 3>;
using ImageF = itk::Image<float, 3>;

// Wraps the caller's voxels without copying them.
Image16::Pointer Wrap(const uint16_t* in, int w, int h, int d) {
  using Import = itk::ImportImageFilter<uint16_t, 3>;
  auto import = Import::New();
  Import::SizeType size;
  size[0] = w;
  size[1] = h;
  size[2] = d;
  Import::RegionType region;
  region.SetSize(size);
  import->SetRegion(region);
  const itk::SpacePrecisionType spacing[3] = {1.0, 1.0, 1.0};
  import->SetSpacing(spacing);
  import->SetImportPointer(const_cast<uint16_t*>(in), static_cast<size_t>(w) * h * d, false);
  import->Update();
  Image16::Pointer image = import->GetOutput();
  // Detaches the image from the import filter, which is released on return. The image still points
  // at the caller's array, so that array must outlive it.
  image->DisconnectPipeline();
  return image;
}

// Work units set how many pieces the volume is split into, the threader's maximum how many threads
// may run them, so both are set.
void SetThreads(itk::ProcessObject* filter, int threads) {
  filter->SetNumberOfWorkUnits(threads);
  filter->GetMultiThreader()->SetMaximumNumberOfThreads(threads);
}

}  // namespace

void SmoothGaussian(const uint16_t* in, uint16_t* out, int w, int h, int d, double sigma,
                    int threads) {
  using Filter = itk::SmoothingRecursiveGaussianImageFilter<Image16, Image16>;
  auto filter = Filter::New();
  filter->SetInput(Wrap(in, w, h, d));
  // Sigma is in physical units; the unit spacing set in Wrap makes it a number of voxels.
  filter->SetSigma(sigma);
  SetThreads(filter, threads);
  filter->Update();
  std::memcpy(out, filter->GetOutput()->GetBufferPointer(),
              static_cast<size_t>(w) * h * d * sizeof(uint16_t));
}

void DiffusionIteration(const uint16_t* in, float* out, int w, int h, int d, double timeStep,
                        double conductance, int threads) {
  using Filter = itk::GradientAnisotropicDiffusionImageFilter<Image16, ImageF>;
  auto filter = Filter::New();
  filter->SetInput(Wrap(in, w, h, d));
  filter->SetNumberOfIterations(1);
  filter->SetTimeStep(timeStep);
  filter->SetConductanceParameter(conductance);
  SetThreads(filter, threads);
  filter->Update();
  std::memcpy(out, filter->GetOutput()->GetBufferPointer(),
              static_cast<size_t>(w) * h * d * sizeof(float));
}

}  // namespace itkref
