// Every use of ITK by the tooth segmentation: its templates are instantiated here only.
#include <itkCastImageFilter.h>
#include <itkCenteredRigid2DTransform.h>
#include <itkCommand.h>
#include <itkConnectedComponentImageFilter.h>
#include <itkGradientMagnitudeRecursiveGaussianImageFilter.h>
#include <itkGrayscaleFillholeImageFilter.h>
#include <itkImage.h>
#include <itkImageRegionConstIterator.h>
#include <itkImageRegistrationMethod.h>
#include <itkLinearInterpolateImageFunction.h>
#include <itkMeanSquaresImageToImageMetric.h>
#include <itkMinimumMaximumImageCalculator.h>
#include <itkOtsuMultipleThresholdsCalculator.h>
#include <itkRegularStepGradientDescentOptimizer.h>
#include <itkRelabelComponentImageFilter.h>
#include <itkRescaleIntensityImageFilter.h>
#include <itkScalarImageToHistogramGenerator.h>
#include <itkSigmoidImageFilter.h>
#include <vnl/algo/vnl_svd.h>

#include <cstring>
#include <iostream>

#include "toothseg/Image2D.h"
#include "toothseg/ToothFilters.h"
#include "toothseg/ToothRegistration.h"

namespace toothseg {
namespace {

using Image16 = itk::Image<unsigned short, 2>;
using ImageD = itk::Image<double, 2>;
using LabelImage = itk::Image<uint32_t, 2>;

// A copy of a 16-bit slice image as a toolkit image; null for other images.
Image16::Pointer ToItk(const Image2D& image) {
  // Every function here that takes slices converts them through this check, so a null result is
  // how they reject unsuitable input.
  if (!image.IsValid() || image.components != 1 || image.GetStorageBits() != 16 ||
      image.width <= 0 || image.height <= 0)
    return nullptr;
  Image16::Pointer out = Image16::New();
  Image16::RegionType region;
  region.SetSize({{static_cast<itk::SizeValueType>(image.width),
                   static_cast<itk::SizeValueType>(image.height)}});
  out->SetRegions(region);
  double spacing[2] = {1, 1}, origin[2] = {0, 0};
  if (image.HasGeometry()) {
    for (int i = 0; i < 2; ++i) {
      // A slice without geometry, or with a spacing that is not positive, is treated as having
      // unit pixels, so lengths such as the gradient's sigma then count in pixels.
      spacing[i] = image.Spacing()[i] > 0 ? image.Spacing()[i] : 1.0;
      origin[i] = image.Origin()[i];
    }
  }
  out->SetSpacing(spacing);
  out->SetOrigin(origin);
  out->Allocate();
  // The ITK buffer is one contiguous block, while the slice is read through Row16 row by row, so
  // its own row layout does not matter. Bits are copied unchanged into unsigned samples: a signed
  // -1 would be seen as 65535.
  unsigned short* buffer = out->GetBufferPointer();
  for (int32_t y = 0; y < image.height; ++y)
    std::memcpy(buffer + static_cast<size_t>(y) * image.width, Row16(image, y),
                static_cast<size_t>(image.width) * 2);
  return out;
}

// The toolkit image into a new 16-bit slice image (z of origin 0, z spacing kept from `like`).
bool FromItk(const Image16* image, const Image2D* like, Image2D& out) {
  // The image must already be computed, as only its buffer is read and no pipeline is run.
  // In-plane geometry comes from the ITK image; z origin and z spacing come from `like` when it
  // has geometry, and are 0 and 1 otherwise.
  if (image == nullptr) return false;
  const auto size = image->GetBufferedRegion().GetSize();
  double origin[3] = {image->GetOrigin()[0], image->GetOrigin()[1], 0};
  double spacing[3] = {image->GetSpacing()[0], image->GetSpacing()[1], 1};
  if (like != nullptr && like->HasGeometry()) {
    origin[2] = like->Origin()[2];
    spacing[2] = like->Spacing()[2];
  }
  if (!AllocateImage2D16(static_cast<int32_t>(size[0]), static_cast<int32_t>(size[1]), origin,
                         spacing, out))
    return false;
  const unsigned short* buffer = image->GetBufferPointer();
  for (int32_t y = 0; y < out.height; ++y)
    std::memcpy(Row16(out, y), buffer + static_cast<size_t>(y) * out.width,
                static_cast<size_t>(out.width) * 2);
  return true;
}

// Watches the optimizer's iterations; nothing is done with them.
class CommandIterationUpdate : public itk::Command {
 public:
  using Self = CommandIterationUpdate;
  using Superclass = itk::Command;
  using Pointer = itk::SmartPointer<Self>;
  // Supplies New(), the way to create the object since the constructor is protected; its lifetime
  // is then managed by reference counting.
  itkNewMacro(Self);

  // itk::Command requires both overloads; this one forwards, so the event check exists once.
  void Execute(itk::Object* caller, const itk::EventObject& event) override {
    Execute(static_cast<const itk::Object*>(caller), event);
  }
  void Execute(const itk::Object*, const itk::EventObject& event) override {
    if (!itk::IterationEvent().CheckEvent(&event)) return;
  }

 protected:
  CommandIterationUpdate() = default;
};

}  // namespace

// The results are written only when the slice could be converted; on false they keep the caller's
// values.
bool ImageMinMax(const Image2D& image, int& minimum, int& maximum) {
  Image16::Pointer itkImage = ToItk(image);
  if (!itkImage) return false;
  auto calculator = itk::MinimumMaximumImageCalculator<Image16>::New();
  calculator->SetImage(itkImage);
  calculator->Compute();
  minimum = calculator->GetMinimum();
  maximum = calculator->GetMaximum();
  return true;
}

// Chains cast, gradient, sigmoid and rescale, which run together at the single Update(). The
// sigmoid's width is derived from the range, so equal limits would make alpha zero; the branch for
// maximum <= minimum must therefore come first.
bool EdgeImage(const Image2D& image, int minimum, int maximum, Image2D& out) {
  Image16::Pointer itkImage = ToItk(image);
  if (!itkImage) return false;
  if (maximum <= minimum) {
    // A flat range has no edges to map: every pixel takes the one value.
    if (!FromItk(itkImage, &image, out)) return false;
    // FromItk serves here to allocate the output with the right geometry; its copied pixels are
    // all overwritten.
    const uint16_t value = static_cast<uint16_t>(std::max(0, std::min(65535, minimum)));
    for (int32_t y = 0; y < out.height; ++y)
      for (int32_t x = 0; x < out.width; ++x) Row16(out, y)[x] = value;
    return true;
  }
  try {
    // The work is done in double because the sigmoid yields fractions between 0 and 1, which a
    // 16-bit image would lose.
    auto cast = itk::CastImageFilter<Image16, ImageD>::New();
    cast->SetInput(itkImage);
    auto gradient = itk::GradientMagnitudeRecursiveGaussianImageFilter<ImageD, ImageD>::New();
    gradient->SetInput(cast->GetOutput());
    gradient->SetSigma(0.1);
    auto sigmoid = itk::SigmoidImageFilter<ImageD, ImageD>::New();
    sigmoid->SetInput(gradient->GetOutput());
    sigmoid->SetOutputMinimum(0);
    sigmoid->SetOutputMaximum(1);
    // A negative alpha makes the sigmoid fall as the gradient grows. For the range 0 to 1000,
    // alpha is -250 and beta 500: gradient 0 gives about 0.88 and gradient 1000 about 0.12.
    sigmoid->SetAlpha((minimum - maximum) * 0.25);
    sigmoid->SetBeta((maximum - minimum) * 0.5);
    // Stretches the smallest and largest sigmoid values actually present onto the limits, so the
    // result depends on the contrast of the whole slice and not on each pixel alone.
    auto rescale = itk::RescaleIntensityImageFilter<ImageD, Image16>::New();
    rescale->SetInput(sigmoid->GetOutput());
    rescale->SetOutputMinimum(static_cast<unsigned short>(std::max(0, minimum)));
    rescale->SetOutputMaximum(static_cast<unsigned short>(std::min(65535, maximum)));
    rescale->Update();
    return FromItk(rescale->GetOutput(), &image, out);
  } catch (const itk::ExceptionObject&) {
    return false;
  }
}

// The connected component filter numbers the regions and the relabel filter sorts them by size,
// which DistanceImage relies on when it takes label 1 as the largest. A slice without non-zero
// pixels succeeds with all labels 0 and no sizes.
bool LabelRegions(const Image2D& image, std::vector<uint32_t>& labels,
                  std::vector<uint64_t>& sizes) {
  Image16::Pointer itkImage = ToItk(image);
  if (!itkImage) return false;
  try {
    auto components = itk::ConnectedComponentImageFilter<Image16, LabelImage>::New();
    components->SetInput(itkImage);
    auto relabel = itk::RelabelComponentImageFilter<LabelImage, LabelImage>::New();
    relabel->SetInput(components->GetOutput());
    relabel->Update();
    const LabelImage* result = relabel->GetOutput();
    const size_t count = static_cast<size_t>(image.width) * image.height;
    // The labels are copied out because the filter's buffer goes away on return; pixel (x, y) is
    // entry y * width + x.
    labels.assign(result->GetBufferPointer(), result->GetBufferPointer() + count);
    sizes.clear();
    for (auto s : relabel->GetSizeOfObjectsInPixels()) sizes.push_back(s);
    return true;
  } catch (const itk::ExceptionObject&) {
    return false;
  }
}

// A pit is raised to the lowest level at which it would spill to the border: a 0 inside a ring of
// 5 becomes 5, but only 3 if the ring has a gap of value 3.
bool FillHoles(const Image2D& image, Image2D& out) {
  Image16::Pointer itkImage = ToItk(image);
  if (!itkImage) return false;
  try {
    auto fill = itk::GrayscaleFillholeImageFilter<Image16, Image16>::New();
    fill->SetInput(itkImage);
    fill->Update();
    return FromItk(fill->GetOutput(), &image, out);
  } catch (const itk::ExceptionObject&) {
    return false;
  }
}

bool OtsuThreshold(const Image2D& image, int bins, double low, double high, double& threshold) {
  // The negated comparison also turns away NaN limits, along with empty or inverted ranges.
  if (bins <= 0 || !(high > low)) return false;
  Image16::Pointer itkImage = ToItk(image);
  if (!itkImage) return false;
  try {
    using Generator = itk::Statistics::ScalarImageToHistogramGenerator<Image16>;
    auto generator = Generator::New();
    generator->SetInput(itkImage);
    generator->SetNumberOfBins(bins);
    generator->SetHistogramMin(low);
    generator->SetHistogramMax(high);
    // These calculators are not linked as a pipeline, so the histogram has to be computed before
    // it is handed on.
    generator->Compute();
    auto otsu = itk::OtsuMultipleThresholdsCalculator<Generator::HistogramType>::New();
    otsu->SetInputHistogram(generator->GetOutput());
    // One threshold splits the histogram into two classes, so entry 0 is the whole result.
    otsu->SetNumberOfThresholds(1);
    otsu->Compute();
    threshold = otsu->GetOutput()[0];
    return true;
  } catch (const itk::ExceptionObject&) {
    return false;
  }
}

// The matrix is read row by row. On false some entries of `solution` may already be written, so
// the caller must not use them.
bool SolveLeastSquares3(const double matrix[9], const double rhs[3], double solution[3]) {
  vnl_matrix<double> a(matrix, 3, 3);
  vnl_vector<double> b(rhs, 3);
  // A negative tolerance is relative to the largest singular value: if that is 200, values below
  // 2e-8 count as zero. A singular matrix then yields the shortest least-squares solution instead
  // of a division by almost nothing.
  vnl_svd<double> svd(a, -1e-10);
  const vnl_vector<double> x = svd.solve(b);
  for (int i = 0; i < 3; ++i) {
    if (!std::isfinite(x[i])) return false;
    solution[i] = x[i];
  }
  return true;
}

// Searches for the rigid transform, from fixed to moving positions, that minimizes the mean
// squared grey-value difference. False means only that a slice could not be converted. If the
// registration itself fails the result is still true and `parameters` is untouched, so the caller
// must fill it beforehand; all zeros mean no movement to ApplyRigidTransform.
bool RegisterSlices(const Image2D& fixed, const Image2D& moving, double parameters[5]) {
  Image16::Pointer fixedImage = ToItk(fixed);
  Image16::Pointer movingImage = ToItk(moving);
  if (!fixedImage || !movingImage) return false;

  using Transform = itk::CenteredRigid2DTransform<double>;
  using Registration = itk::ImageRegistrationMethod<Image16, Image16>;
  auto metric = itk::MeanSquaresImageToImageMetric<Image16, Image16>::New();
  auto optimizer = itk::RegularStepGradientDescentOptimizer::New();
  auto transform = Transform::New();
  auto interpolator = itk::LinearInterpolateImageFunction<Image16, double>::New();
  auto registration = Registration::New();
  registration->SetMetric(metric);
  registration->SetOptimizer(optimizer);
  registration->SetTransform(transform);
  registration->SetInterpolator(interpolator);
  registration->SetFixedImage(fixedImage);
  registration->SetMovingImage(movingImage);
  registration->SetFixedImageRegion(fixedImage->GetBufferedRegion());

  // Centre of the image in physical units: origin 10, spacing 0.5 and 100 pixels give 35.
  auto centre = [](const Image16* image, double c[2]) {
    const auto size = image->GetLargestPossibleRegion().GetSize();
    for (int i = 0; i < 2; ++i)
      c[i] = image->GetOrigin()[i] + image->GetSpacing()[i] * size[i] / 2.0;
  };
  double cf[2], cm[2];
  centre(fixedImage, cf);
  centre(movingImage, cm);
  Transform::InputPointType centerPoint;
  centerPoint[0] = cf[0];
  centerPoint[1] = cf[1];
  Transform::OutputVectorType translation;
  // The search starts with the two image centres on top of each other: centres 35 and 38 give a
  // first translation of 3. Starting near the answer matters because gradient descent finds only a
  // local minimum.
  translation[0] = cm[0] - cf[0];
  translation[1] = cm[1] - cf[1];
  transform->SetCenter(centerPoint);
  transform->SetTranslation(translation);
  transform->SetAngle(0.0);
  // Takes the parameters as they stand now, so centre, translation and angle have to be set before
  // this call.
  registration->SetInitialTransformParameters(transform->GetParameters());

  itk::RegularStepGradientDescentOptimizer::ScalesType scales(transform->GetNumberOfParameters());
  scales[0] = 1.0;
  // The optimizer divides each gradient component by its scale, so 0.001 lets centre and
  // translation move far more readily than the angle, where a small change in radians already
  // shifts distant pixels a lot.
  for (unsigned i = 1; i < scales.size(); ++i) scales[i] = 0.001;
  optimizer->SetScales(scales);
  // The step starts at 0.1 and is halved whenever the gradient turns back. After seven halvings it
  // is about 0.0008, below the minimum, and the search stops; otherwise it ends after 100
  // iterations.
  optimizer->SetMaximumStepLength(0.1);
  optimizer->SetMinimumStepLength(0.001);
  optimizer->SetRelaxationFactor(0.5);
  optimizer->SetNumberOfIterations(100);
  auto observer = CommandIterationUpdate::New();
  optimizer->AddObserver(itk::IterationEvent(), observer);

  try {
    registration->Update();
  } catch (const itk::ExceptionObject& error) {
    std::cerr << "ExceptionObject caught !" << std::endl << error << std::endl;
    return true;
  }
  const auto result = registration->GetLastTransformParameters();
  // The order is angle, centre x, centre y, translation x, translation y. The centre was optimized
  // too, so it may differ from the initial one and must be used together with the rest.
  for (unsigned i = 0; i < 5 && i < result.size(); ++i) parameters[i] = result[i];
  return true;
}

}  // namespace toothseg
