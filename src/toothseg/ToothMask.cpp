/*
 * Turns a contour over a slice crop into a mask of the tooth, and masks back into contours.
 * ToothMask samples bright pixels inside the contour, fits a plane to them, flattens the crop with
 * it, then thresholds and cleans the result. SplitContour labels a mask's regions and sends each
 * sizeable one through ContourFromMask. Both cut images with the same stencil helper. Sampling
 * advances the segmentation's shared random generator, so a mask depends on the draws made before
 * it.
 */
#include "toothseg/ToothMask.h"

#include <vtkImageAccumulate.h>
#include <vtkImageCast.h>
#include <vtkImageData.h>
#include <vtkImageDilateErode3D.h>
#include <vtkImageStencil.h>
#include <vtkImageStencilData.h>
#include <vtkNew.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

#include <algorithm>
#include <cmath>

#include "toothseg/Image2D.h"
#include "toothseg/ToothContours.h"
#include "toothseg/ToothFilters.h"
#include "toothseg/ToothSegmentation.h"
#include "toothseg/vtkContour.h"

namespace toothseg {

namespace {

// The image inside the contour's prism (0 outside).
bool StencilImage(vtkImageData* image, vtkPolyData* contour, vtkImageData* out,
                  vtkSmartPointer<vtkImageStencilData>* keepStencil = nullptr,
                  bool* keepReverse = nullptr) {
  int extent[6];
  image->GetExtent(extent);
  bool reverse = false;
  vtkSmartPointer<vtkImageStencilData> stencil;
  stencil.TakeReference(
      NewPrismStencil(contour, image->GetSpacing(), image->GetOrigin(), extent, reverse));
  if (!stencil) return false;
  vtkNew<vtkImageStencil> filter;
  filter->SetInputData(image);
  filter->SetStencilData(stencil);
  // The flag is set by NewPrismStencil and belongs to that stencil: a filter given one without the
  // other could keep the outside instead of the inside.
  filter->SetReverseStencil(reverse);
  filter->SetBackgroundValue(0);
  filter->Update();
  out->DeepCopy(filter->GetOutput());
  if (keepStencil) *keepStencil = stencil;
  if (keepReverse) *keepReverse = reverse;
  return true;
}

}  // namespace

// The spread is not 0 even for uniform samples, because c is added. With 3,000 samples of 1000 and
// the plane a = b = 0, c = 1000, each r is 2000 and the result about 36.5. ToothMask then
// thresholds at 971 with a divisor of 1.3 and at 926 with 0.5.
double SampleSpread(const std::vector<double>& xs, const std::vector<double>& ys,
                    const std::vector<double>& vs, double a, double b, double c) {
  const size_t n = vs.size();
  if (n < 2 || xs.size() != n || ys.size() != n) return 0;
  float q = 0;
  for (size_t i = 0; i < n; ++i) {
    const double r = vs[i] - a * xs[i] + b * ys[i] + c;
    q += static_cast<float>(r * r / static_cast<double>(n - 1));
  }
  return std::sqrt(q / static_cast<double>(n));
}

bool ToothMask(ToothSegmentation& segmentation, const vtkContour& contour, const Image2D& crop,
               bool backward, double& meanIntensity, Image2D& mask) {
  // A failure up to the end of the sampling leaves the mean at 0; a later one returns false with
  // the mean already set.
  meanIntensity = 0;
  const ToothParameters& p = segmentation.parameters;
  const double divisor = backward ? p.backwardSpreadDivisor : p.forwardSpreadDivisor;
  vtkNew<vtkImageData> whole;
  if (!Image2DToVtkImage(crop, whole)) return false;
  vtkNew<vtkImageData> inside;
  if (!StencilImage(whole, contour.PolyData(), inside)) return false;
  Image2D stencilled;
  if (!VtkImageToImage2D(inside, stencilled)) return false;
  double range[2];
  inside->GetScalarRange(range);
  const double rmax = range[1];
  // Half the segmentation's intensity range. With a range of 0 to 3000 and a brightest inside
  // pixel of 2500, samples must lie above 1000.
  const double spread = (segmentation.maxIntensity - segmentation.minIntensity) * 0.5;

  // Bright samples inside the contour; every pixel of the crop can be drawn.
  constexpr int kSamples = 3000;
  std::uniform_int_distribution<int32_t> pickX(0, crop.width - 1), pickY(0, crop.height - 1);
  std::vector<double> xs, ys, vs;
  xs.reserve(kSamples), ys.reserve(kSamples), vs.reserve(kSamples);
  double sv = 0, sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0, sxv = 0, syv = 0;
  long draws = 0;
  while (static_cast<int>(vs.size()) < kSamples) {
    // Pixels may be drawn repeatedly, so a small bright area can still fill the sample. The cap of
    // 1,000 draws per wanted sample ends the loop when too few pixels qualify.
    if (++draws > 3000000) return false;
    const int32_t x = pickX(segmentation.random), y = pickY(segmentation.random);
    const double v = Row16(stencilled, y)[x];
    if (!(v > rmax - spread && v < segmentation.maxIntensity)) continue;
    xs.push_back(x), ys.push_back(y), vs.push_back(v);
    sv += v, sx += x, sy += y, sxx += double(x) * x, syy += double(y) * y, sxy += double(x) * y;
    sxv += x * v, syv += y * v;
  }
  const double mean = sv / kSamples;
  meanIntensity = mean;

  const double normal[9] = {sxx, sxy, sx, sxy, syy, sy, sx, sy, double(kSamples)};
  const double rhs[3] = {sxv, syv, sv};
  double plane[3] = {0, 0, mean};
  // If the solve fails, a level plane at the mean replaces it, which makes the correction below 0
  // for every pixel.
  if (!SolveLeastSquares3(normal, rhs, plane)) plane[0] = plane[1] = 0, plane[2] = mean;
  const double a = plane[0], b = plane[1], c = plane[2];

  // The crop flattened by the plane.
  Image2D flat;
  if (!AllocateImage2D16(crop.width, crop.height, crop.Origin(), crop.Spacing(), flat))
    return false;
  for (int32_t y = 0; y < crop.height; ++y)
    for (int32_t x = 0; x < crop.width; ++x) {
      // A pixel of 1250 where the plane reads 1200 and the mean is 1000 becomes 1050.
      const int v = static_cast<int>(Row16(crop, y)[x]) +
                    static_cast<int>(mean - (a * x + b * y + c));
      // Without the clamp a negative value would wrap to a large 16-bit one and pass as bright.
      Row16(flat, y)[x] = static_cast<uint16_t>(std::clamp(v, 0, 65535));
    }
  // The spread the thresholds were tuned with: the plane enters with the signs of b and c
  // flipped, and the sum of squares is divided by the sample count twice.
  const double deviation = SampleSpread(xs, ys, vs, a, b, c);

  Image2D thresholded, opened;
  if (!ThresholdImage(flat, thresholded, static_cast<int>(mean - deviation / divisor), 257))
    return false;
  if (!OpenCloseImage(thresholded, opened, 2, 257)) return false;
  if (!opened.CopyGeometry(crop)) return false;
  return FillHoles(opened, mask);
}

bool ContourFromMask(const Image2D& mask, vtkContour& target) {
  vtkNew<vtkImageData> image;
  if (!Image2DToVtkImage(mask, image)) return false;
  vtkNew<vtkPolyData> outline;
  if (!ExtractLargestContour(image, outline, 1000)) return false;
  // The target shares the outline's arrays, which reference counting keeps alive after the local
  // object goes.
  target.PolyData()->ShallowCopy(outline);
  return true;
}

bool SplitContour(const ToothSegmentation& segmentation, const Image2D& mask,
                  const vtkContour& contour, bool& split,
                  std::vector<std::unique_ptr<vtkContour>>& output) {
  std::vector<uint32_t> labels;
  std::vector<uint64_t> sizes;
  if (!LabelRegions(mask, labels, sizes)) return false;
  const size_t n = sizes.size();
  // The tests on n come first so that sizes[1] exists when read. Sizes of 900 and 400 split; 900
  // and 300 do not, since the comparison is strict.
  const bool splits = segmentation.parameters.allowSplit && n >= 2 && n <= 4 &&
                      static_cast<double>(sizes[1]) > sizes[0] / 3.0;
  size_t added = 0;
  if (!splits) {
    auto copy = std::make_unique<vtkContour>();
    copy->PolyData()->DeepCopy(contour.PolyData());
    output.insert(output.begin(), std::move(copy));
    ++added;
  } else {
    const double spacing[3] = {mask.Spacing()[0], mask.Spacing()[1], mask.Spacing()[2]};
    for (uint32_t label = 1; label <= n; ++label) {
      vtkNew<vtkImageData> region;
      region->SetDimensions(mask.width, mask.height, 1);
      region->SetOrigin(mask.Origin()[0], mask.Origin()[1], mask.Origin()[2]);
      region->SetSpacing(spacing[0], spacing[1], spacing[2] > 0 ? spacing[2] : 1.0);
      region->AllocateScalars(VTK_UNSIGNED_CHAR, 1);
      auto* values = static_cast<uint8_t*>(region->GetScalarPointer());
      for (size_t i = 0; i < labels.size(); ++i) values[i] = labels[i] == label ? 1 : 0;
      vtkNew<vtkImageData> inside;
      vtkSmartPointer<vtkImageStencilData> stencil;
      bool reverse = false;
      if (!StencilImage(region, contour.PolyData(), inside, &stencil, &reverse)) return false;
      vtkNew<vtkImageAccumulate> accumulate;
      accumulate->SetInputData(region);
      accumulate->SetStencilData(stencil);
      accumulate->SetReverseStencil(reverse);
      accumulate->SetComponentSpacing(1, 1, 1);
      accumulate->Update();
      // The mean of a 0/1 image is the share of the contour's area this region covers: 100 of
      // 2,000 pixels is too little, 101 is enough.
      if (!(accumulate->GetMean()[0] > 0.05)) continue;
      vtkNew<vtkImageDilateErode3D> dilate;
      dilate->SetInputData(inside);
      dilate->SetKernelSize(3, 3, 1);
      dilate->SetDilateValue(1);
      dilate->SetErodeValue(0);
      vtkNew<vtkImageCast> cast;
      cast->SetInputConnection(dilate->GetOutputPort());
      cast->SetOutputScalarTypeToUnsignedShort();
      cast->Update();
      Image2D part;
      // The failures differ in reach: this one ends the loop but keeps the earlier pieces, a
      // failed trace skips one region, and a failed densify or normal step fails the whole call.
      if (!VtkImageToImage2D(cast->GetOutput(), part)) break;
      auto piece = std::make_unique<vtkContour>();
      if (!ContourFromMask(part, *piece)) continue;
      if (!DensifyContour(*piece) || !ComputeContourNormals(*piece)) return false;
      output.insert(output.begin(), std::move(piece));
      ++added;
    }
  }
  // Regions can drop out above, so a mask that qualified may still add one contour or none; split
  // is then false.
  split = added > 1;
  return true;
}

}  // namespace toothseg
