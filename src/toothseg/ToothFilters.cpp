#include "toothseg/ToothFilters.h"

#include <vtkDataArray.h>
#include <vtkImageData.h>
#include <vtkImageEuclideanDistance.h>
#include <vtkImageGradientMagnitude.h>
#include <vtkImageOpenClose3D.h>
#include <vtkNew.h>
#include <vtkPointData.h>
#include <vtkSmartPointer.h>

#include <algorithm>
#include <cmath>

#include "toothseg/Image2D.h"

namespace toothseg {

bool DistanceImage(const Image2D& mask, int minimum, int maximum, Image2D& out) {
  std::vector<uint32_t> labels;
  std::vector<uint64_t> sizes;
  if (!LabelRegions(mask, labels, sizes)) return false;
  const int32_t w = mask.width, h = mask.height;
  const double* spacing = mask.HasGeometry() ? mask.Spacing() : nullptr;
  const double sx = spacing && spacing[0] > 0 ? spacing[0] : 1.0;
  const double sy = spacing && spacing[1] > 0 ? spacing[1] : 1.0;

  // The largest region as 0/1 floats, so that the gradient keeps its fractions.
  vtkNew<vtkImageData> region;
  region->SetDimensions(w, h, 1);
  region->SetSpacing(sx, sy, 1.0);
  region->AllocateScalars(VTK_FLOAT, 1);
  auto* values = static_cast<float*>(region->GetScalarPointer());
  for (size_t i = 0; i < labels.size(); ++i) values[i] = labels[i] == 1 ? 1.0f : 0.0f;

  vtkNew<vtkImageGradientMagnitude> gradient;
  gradient->SetDimensionality(2);
  gradient->SetInputData(region);
  gradient->Update();
  // Pixels whose gradient magnitude (per mm) is at most 1 become 1, the others, the outline,
  // 0: the distance is measured from the outline. The float gradient keeps its fractions, so
  // the threshold is the magnitude itself (an integer image would truncate 1.67 to 1). A step
  // of the 0/1 region gives 0.5 / spacing across an edge and sqrt(2) times that at a corner:
  // from 0.5 mm pixels on only the corners are outline, and from about 0.71 mm none is, which
  // leaves the distance image flat and the contours to the other terms.
  // Measured against the same chain with the gradient truncated to integers: the segmented
  // volumes of the single- and the two-rooted phantom tooth (0.3 mm pixels, where every edge
  // gradient is 1.67 or more) differ by at most 0.7 %, and a molar of a real head of 0.957 mm
  // pixels segments identically (no gradient there passes 1 either way).
  vtkNew<vtkImageData> flat;
  flat->SetDimensions(w, h, 1);
  flat->SetSpacing(sx, sy, 1.0);
  flat->AllocateScalars(VTK_FLOAT, 1);
  vtkDataArray* g = gradient->GetOutput()->GetPointData()->GetScalars();
  if (g == nullptr) return false;
  auto* flatValues = static_cast<float*>(flat->GetScalarPointer());
  for (vtkIdType i = 0; i < static_cast<vtkIdType>(labels.size()); ++i)
    flatValues[i] = g->GetComponent(i, 0) <= 1.0 ? 1.0f : 0.0f;

  vtkNew<vtkImageEuclideanDistance> distance;
  distance->SetDimensionality(2);
  distance->InitializeOn();
  distance->SetMaximumDistance(2.0);
  distance->SetInputData(flat);
  distance->Update();
  vtkDataArray* d = distance->GetOutput()->GetPointData()->GetScalars();
  if (d == nullptr || d->GetNumberOfTuples() != static_cast<vtkIdType>(labels.size()))
    return false;

  double origin[3] = {0, 0, 0}, outSpacing[3] = {sx, sy, 1};
  if (mask.HasGeometry())
    for (int i = 0; i < 3; ++i) origin[i] = mask.Origin()[i], outSpacing[i] = mask.Spacing()[i];
  if (!AllocateImage2D16(w, h, origin, outSpacing, out)) return false;
  double low = d->GetRange(0)[0], high = d->GetRange(0)[1];
  const double lo = std::max(0, minimum), hi = std::min(65535, maximum);
  const double scale = high > low ? (hi - lo) / (high - low) : 0.0;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const double v = (d->GetComponent(static_cast<vtkIdType>(y) * w + x, 0) - low) * scale + lo;
      Row16(out, y)[x] = static_cast<uint16_t>(std::clamp(v, 0.0, 65535.0));
    }
  return true;
}

bool ThresholdImage(const Image2D& image, Image2D& out, int threshold, int inValue) {
  if (!image.IsValid() || image.components != 1 || image.GetStorageBits() != 16) return false;
  if (!AllocateImage2D16(image.width, image.height, image.HasGeometry() ? image.Origin() : nullptr,
                         image.HasGeometry() ? image.Spacing() : nullptr, out))
    return false;
  out.isUnsigned = image.isUnsigned;
  const uint16_t in = static_cast<uint16_t>(inValue);
  for (int32_t y = 0; y < image.height; ++y) {
    const uint16_t* s = Row16(image, y);
    uint16_t* d = Row16(out, y);
    for (int32_t x = 0; x < image.width; ++x) {
      const int v = image.isUnsigned ? s[x] : static_cast<int16_t>(s[x]);
      d[x] = v >= threshold ? in : 0;
    }
  }
  return true;
}

bool OpenCloseImage(const Image2D& image, Image2D& out, int kernel, int closeValue) {
  vtkNew<vtkImageData> input;
  if (kernel <= 0 || !Image2DToVtkImage(image, input)) return false;
  vtkNew<vtkImageOpenClose3D> filter;
  filter->SetInputData(input);
  filter->SetKernelSize(kernel, kernel, 1);
  filter->SetOpenValue(0);
  filter->SetCloseValue(closeValue);
  filter->Update();
  return VtkImageToImage2D(filter->GetOutput(), out);
}

bool CountNonZero(const Image2D& image, int& count) {
  count = 0;
  if (!image.IsValid() || image.GetStorageBits() != 16) return true;
  for (int32_t y = 0; y < image.height; ++y) {
    const uint16_t* row = Row16(image, y);
    for (int32_t x = 0; x < image.width; ++x) count += row[x] != 0;
  }
  return true;
}

}  // namespace toothseg
