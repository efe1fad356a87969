/*
 * Turns the stack of slice contours into a mask volume and the mask into a triangle surface.
 * BuildMaskStack fills each usable contour list into one slice and appends the slices in stack
 * order. After a split, BuildSplitMaskStack first drops lists from the stack, calls BuildMaskStack
 * on the rest and adds slices thresholded from the volume itself. PadMaskStack and
 * ExtractToothSurface then work on either result. Mask slices are all built at height 0, so the
 * real height travels separately through `firstZ`, and the caller has to place the volume with it.
 */
#include "toothseg/ToothSurface.h"

#include <vtkCellArray.h>
#include <vtkCleanPolyData.h>
#include <vtkContourFilter.h>
#include <vtkDecimatePro.h>
#include <vtkImageAppend.h>
#include <vtkImageCast.h>
#include <vtkImageData.h>
#include <vtkImageDilateErode3D.h>
#include <vtkImageGaussianSmooth.h>
#include <vtkImageFlip.h>
#include <vtkImageStencil.h>
#include <vtkImageStencilData.h>
#include <vtkMergePoints.h>
#include <vtkNew.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "image/ZDVolume.h"
#include "toothseg/Image2D.h"
#include "toothseg/ToothContours.h"
#include "toothseg/ToothFilters.h"
#include "toothseg/ToothSegmentation.h"
#include "toothseg/vtkContour.h"

namespace toothseg {

namespace {

// Also makes blocks of several slices, as the padding needs. The size_t cast comes first so that
// the voxel count is not multiplied as int.
vtkSmartPointer<vtkImageData> FilledSlice(const int dims[3], const double origin[3],
                                          const double spacing[3], int value) {
  auto image = vtkSmartPointer<vtkImageData>::New();
  image->SetDimensions(dims[0], dims[1], dims[2]);
  image->SetOrigin(origin);
  image->SetSpacing(spacing);
  image->AllocateScalars(VTK_UNSIGNED_SHORT, 1);
  auto* values = static_cast<uint16_t*>(image->GetScalarPointer());
  std::fill(values, values + static_cast<size_t>(dims[0]) * dims[1] * dims[2],
            static_cast<uint16_t>(value));
  return image;
}

}  // namespace

// With no points at all the bounds stay inverted (minimum above maximum) and the result is false,
// so callers must test it before using them.
bool StackBounds(const ToothSegmentation& segmentation, double bounds[6]) {
  bounds[0] = bounds[2] = bounds[4] = FLT_MAX;
  bounds[1] = bounds[3] = bounds[5] = -FLT_MAX;
  if (!segmentation.sliceContours) return false;
  bool any = false;
  for (const auto& list : *segmentation.sliceContours)
    for (const auto& contour : list) {
      // VTK gives a polydata without points the inverted bounds 1 and -1, which would distort the
      // union.
      if (contour->PolyData()->GetNumberOfPoints() == 0) continue;
      double b[6];
      contour->PolyData()->GetBounds(b);
      for (int i = 0; i < 6; i += 2) {
        bounds[i] = std::min(bounds[i], b[i]);
        bounds[i + 1] = std::max(bounds[i + 1], b[i + 1]);
      }
      any = true;
    }
  return any;
}

bool ComputeMaskGeometry(const ToothSegmentation& segmentation, double spacing[3],
                         double origin[3], int dimensions[3]) {
  if (!segmentation.geometry) return false;
  const ToothVolumeGeometry& g = *segmentation.geometry;
  double b[6];
  if (!StackBounds(segmentation, b)) return false;
  // One mask slice stands for `step` volume slices, so its thickness grows with the step.
  spacing[0] = g.spacing[0], spacing[1] = g.spacing[1], spacing[2] = segmentation.step * g.spacing[2];
  origin[0] = std::max(0.0, b[0] - 2);
  origin[1] = std::max(0.0, b[2] - 2);
  origin[2] = 0;
  for (int i = 0; i < 2; ++i) {
    // For a contour from 30 to 39 mm at 0.3 mm spacing the origin is 28, and 11 / 0.3 rounds up to
    // 37, plus 4 makes 41 voxels. In a volume 132 voxels wide only 132 - 93.3 are left, so the
    // size becomes 38.
    const double wanted = std::ceil((b[2 * i + 1] - origin[i]) / spacing[i]) + 4;
    const double room = g.dimensions[i] - origin[i] / spacing[i];
    dimensions[i] = static_cast<int>(wanted < room ? wanted : room);
    // Happens when the origin lies at or past the far edge of the volume.
    if (dimensions[i] <= 0) return false;
  }
  dimensions[2] = 1;
  return true;
}

bool MergeSliceContours(const std::vector<std::unique_ptr<vtkContour>>& contours,
                        vtkPolyData* output) {
  vtkNew<vtkPoints> points;
  vtkNew<vtkCellArray> lines;
  for (const auto& contour : contours) {
    vtkPolyData* polyData = contour->PolyData();
    const vtkIdType n = polyData->GetNumberOfPoints();
    if (n == 0) continue;
    // Point ids count on across contours, so each line is offset by the points already stored.
    // After a contour of 4 points, one of 3 gets the ids 4, 5, 6 and 4 again, the repeated id
    // closing the line.
    const vtkIdType first = points->GetNumberOfPoints();
    for (vtkIdType i = 0; i < n; ++i) points->InsertNextPoint(polyData->GetPoint(i));
    lines->InsertNextCell(n + 1);
    for (vtkIdType i = 0; i < n; ++i) lines->InsertCellPoint(first + i);
    lines->InsertCellPoint(first);
  }
  output->Initialize();
  output->SetPoints(points);
  output->SetLines(lines);
  return true;
}

bool BuildMaskStack(ToothSegmentation& segmentation, vtkImageData* output, double* firstZ,
                    double* lastZ) {
  double spacing[3], origin[3];
  int dims[3];
  if (output == nullptr || !ComputeMaskGeometry(segmentation, spacing, origin, dims)) return false;
  vtkNew<vtkImageAppend> append;
  // The append filter stacks its inputs in the order they are added and not by their origins, so
  // the slices can share one origin.
  append->SetAppendAxis(2);
  const size_t lists = segmentation.sliceContours->size();
  size_t counter = 0, added = 0;
  const int extent[6] = {0, dims[0] - 1, 0, dims[1] - 1, 0, 0};
  for (const auto& list : *segmentation.sliceContours) {
    // This stage covers the progress from 0.8 to 0.9. Skipped lists count as well, and a stop
    // asked for by the listener ends the build as a failure.
    if (!segmentation.Report(static_cast<double>(counter) / lists * 0.1 + 0.8)) return false;
    ++counter;
    vtkNew<vtkPolyData> merged;
    if (!MergeSliceContours(list, merged)) return false;
    // A skipped list leaves no gap: the next usable slice is stacked directly on the one before.
    if (merged->GetNumberOfPoints() < 16) continue;
    vtkNew<vtkCleanPolyData> clean;
    clean->SetInputData(merged);
    // The tolerance is a fraction of the bounding box diagonal, not millimetres. Points that
    // nearly coincide are merged before the stencil is made.
    clean->SetTolerance(0.001);
    clean->Update();
    bool reverse = false;
    vtkSmartPointer<vtkImageStencilData> stencil;
    stencil.TakeReference(NewPrismStencil(clean->GetOutput(), spacing, origin, extent, reverse));
    if (!stencil) return false;
    vtkNew<vtkImageStencil> fill;
    fill->SetInputData(FilledSlice(dims, origin, spacing, 257));
    fill->SetStencilData(stencil);
    // `reverse` comes from NewPrismStencil and has to reach the filter with the stencil, or inside
    // and outside could be swapped.
    fill->SetReverseStencil(reverse);
    fill->SetBackgroundValue(0);
    vtkNew<vtkImageDilateErode3D> dilate;
    dilate->SetInputConnection(fill->GetOutputPort());
    // Grows the filled area by one voxel within the slice. The kernel is 1 deep, so neighbouring
    // slices do not affect each other.
    dilate->SetKernelSize(3, 3, 1);
    dilate->SetDilateValue(257);
    dilate->SetErodeValue(0);
    dilate->Update();
    auto slice = vtkSmartPointer<vtkImageData>::New();
    slice->DeepCopy(dilate->GetOutput());
    append->AddInputData(slice);
    const double z = merged->GetPoint(0)[2];
    // The height comes from the first list actually added, which need not be the first of the
    // stack. `lastZ` is overwritten at each added slice and so ends at the last one.
    if (added == 0 && firstZ != nullptr) *firstZ = z;
    if (lastZ != nullptr) *lastZ = z;
    ++added;
  }
  if (added == 0) return false;
  append->Update();
  output->ShallowCopy(append->GetOutput());
  return true;
}

// Without empty slices at both ends the iso-surface would stay open where the tooth meets the
// border of the volume.
bool PadMaskStack(const ToothSegmentation&, vtkImageData* mask) {
  if (mask == nullptr) return false;
  int dims[3];
  mask->GetDimensions(dims);
  double origin[3], spacing[3];
  mask->GetOrigin(origin);
  mask->GetSpacing(spacing);
  origin[2] = 0;
  const int padDims[3] = {dims[0], dims[1], 5};
  vtkNew<vtkImageAppend> append;
  append->SetAppendAxis(2);
  append->AddInputData(FilledSlice(padDims, origin, spacing, 0));
  // A shallow copy gets the changed origin, so `mask` keeps its own until the result replaces it.
  auto copy = vtkSmartPointer<vtkImageData>::New();
  copy->ShallowCopy(mask);
  copy->SetOrigin(origin);
  append->AddInputData(copy);
  append->AddInputData(FilledSlice(padDims, origin, spacing, 0));
  append->Update();
  mask->ShallowCopy(append->GetOutput());
  // The five slices in front move the origin down, so the former slice 0 stays at height 0. At 0.3
  // mm the origin becomes -1.5.
  mask->SetOrigin(origin[0], origin[1], origin[2] - 5 * spacing[2]);
  return true;
}

// Estimates the tooth's brightness from random voxels inside the contour and thresholds a little
// below it. Failing to find enough bright voxels is an error, while a faded tooth returns true
// with `proceed` false.
bool ExtendMaskSlice(ToothSegmentation& segmentation, const Image2D& crop,
                     const std::vector<std::unique_ptr<vtkContour>>& contours, bool& proceed,
                     Image2D& output) {
  proceed = false;
  if (contours.empty()) return false;
  vtkNew<vtkImageData> image;
  if (!Image2DToVtkImage(crop, image)) return false;
  int extent[6];
  image->GetExtent(extent);
  bool reverse = false;
  vtkSmartPointer<vtkImageStencilData> stencil;
  stencil.TakeReference(NewPrismStencil(contours.front()->PolyData(), image->GetSpacing(),
                                        image->GetOrigin(), extent, reverse));
  if (!stencil) return false;
  vtkNew<vtkImageStencil> filter;
  filter->SetInputData(image);
  filter->SetStencilData(stencil);
  filter->SetReverseStencil(reverse);
  filter->SetBackgroundValue(0);
  filter->Update();
  double range[2];
  filter->GetOutput()->GetScalarRange(range);
  Image2D inside;
  if (!VtkImageToImage2D(filter->GetOutput(), inside)) return false;
  const double width = segmentation.maxIntensity - segmentation.minIntensity;
  std::uniform_int_distribution<int32_t> pickX(0, inside.width - 1), pickY(0, inside.height - 1);
  double sum = 0;
  int accepted = 0;
  long draws = 0;
  // Voxels may be drawn more than once, so a small tooth can still give 1000 samples. The limit on
  // draws ends the search when hardly any voxel qualifies.
  while (accepted < 1000) {
    if (++draws > 1000000) return false;
    const int32_t y = pickY(segmentation.random), x = pickX(segmentation.random);
    const double v = Row16(inside, y)[x];
    // Takes the brightest quarter of the range below the maximum found, but not the top twentieth
    // of the full range. With 0 to 4000 and a maximum of 3000 inside, values above 2000 count.
    if (v > range[1] - width * 0.25 && v < segmentation.maxIntensity - width / 20) {
      sum += v;
      ++accepted;
    }
  }
  const double mean = sum / accepted;
  // In the same example a mean of 2500 gives the threshold 2000, and the tooth goes on because
  // 2500 is above half the range.
  if (!ThresholdImage(inside, output, static_cast<int>(mean - width * 0.125), 257)) return false;
  proceed = mean > width * 0.5;
  return true;
}

// Changes the caller's state: the stack is shortened and reversed in place, and `offset` moves on
// with the extension.
bool BuildSplitMaskStack(ToothSegmentation& segmentation, vtkImageData* output, int seedSlice,
                         int& offset, bool towardLowerSlices, double& firstZ) {
  const int step = segmentation.step;
  auto& stack = *segmentation.sliceContours;
  // With step 1 and an offset of 10, seven lists are dropped and the offset becomes 3.
  const int n = std::min(offset / step, 7 * step);
  for (int d = 1; d <= n && !stack.empty(); d += step) stack.pop_front();
  offset -= n;
  // The stack now runs from the forward end to the backward end, so new slices can be appended
  // after the last one and stack.back() is the list nearest to them.
  std::reverse(stack.begin(), stack.end());
  vtkNew<vtkImageData> mask;
  double forwardZ = 0, backwardZ = 0;
  // Also fails when no usable list is left, so stack.back() below has a list to return.
  if (!BuildMaskStack(segmentation, mask, &forwardZ, &backwardZ)) return false;
  firstZ = backwardZ;

  const ToothVolumeGeometry& g = *segmentation.geometry;
  double maskOrigin[3];
  mask->GetOrigin(maskOrigin);
  int maskDims[3];
  mask->GetDimensions(maskDims);
  const int32_t cropOrigin[2] = {static_cast<int32_t>(maskOrigin[0] / g.spacing[0]),
                                 static_cast<int32_t>(maskOrigin[1] / g.spacing[1])};
  const int32_t cropSize[2] = {std::min(maskDims[0], g.dimensions[0] - cropOrigin[0]),
                               std::min(maskDims[1], g.dimensions[1] - cropOrigin[1])};
  // The extension stops at the fourth slice whose tooth area passes every one before it: it
  // is leaking into the bone. The first extension slice sets the area to pass. (Started at the
  // crop's area the count could never pass it, and a value kept for the whole process would
  // make one segmentation's result hang on those before it.)
  long largestCount = -1;
  int growth = 0;
  vtkNew<vtkImageAppend> extension;
  extension->SetAppendAxis(2);
  int extensionSlices = 0;
  const int depth = g.dimensions[2];
  while (true) {
    const int slice = towardLowerSlices ? seedSlice + offset : seedSlice - offset;
    if (slice < step || slice > depth - step) break;
    Image2D view, crop, extended;
    if (!SliceImage(*segmentation.volume, g.spacing, slice, view)) return false;
    if (!CropImage2D(cropOrigin, cropSize, view, crop)) return false;
    bool proceed = false;
    // The same last contour bounds each extension slice; it is not updated from the slices already
    // added.
    if (!ExtendMaskSlice(segmentation, crop, stack.back(), proceed, extended)) return false;
    if (!proceed) break;
    int count = 0;
    CountNonZero(extended, count);
    // Areas of 500, 520, 510, 530, 540 and 560 give growths at 520, 530, 540 and 560. The fourth
    // ends the loop before that slice is added.
    if (count > largestCount) {
      if (largestCount >= 0) ++growth;
      largestCount = count;
    }
    if (growth > 3) break;
    vtkNew<vtkImageData> image;
    if (!Image2DToVtkImage(extended, image)) return false;
    // One slice of the mask slices' size, so that the stack stays one block.
    const int sliceDims[3] = {maskDims[0], maskDims[1], 1};
    auto sized = FilledSlice(sliceDims, maskOrigin, mask->GetSpacing(), 0);
    auto* to = static_cast<uint16_t*>(sized->GetScalarPointer());
    for (int32_t y = 0; y < extended.height && y < maskDims[1]; ++y)
      std::memcpy(to + static_cast<size_t>(y) * maskDims[0], Row16(extended, y),
                  static_cast<size_t>(std::min(extended.width, maskDims[0])) * 2);
    extension->AddInputData(sized);
    ++extensionSlices;
    // Set only after a slice has been added, so it holds the height of the last slice in the
    // stack, not of the one that ended the loop.
    firstZ = slice * g.spacing[2];
    offset += step;
  }
  vtkNew<vtkImageAppend> all;
  all->SetAppendAxis(2);
  all->AddInputData(mask);
  // Only the thresholded slices are blurred here. With none added, the append filter would have no
  // input, so the step is left out.
  if (extensionSlices > 0) {
    vtkNew<vtkImageGaussianSmooth> smooth;
    smooth->SetInputConnection(extension->GetOutputPort());
    smooth->SetStandardDeviations(3, 3, 3);
    smooth->Update();
    auto smoothed = vtkSmartPointer<vtkImageData>::New();
    smoothed->DeepCopy(smooth->GetOutput());
    all->AddInputData(smoothed);
  }
  // Brings the backward end to slice 0, the order BuildMaskStack gives without a split and the one
  // that `firstZ` refers to.
  vtkNew<vtkImageFlip> flip;
  flip->SetInputConnection(all->GetOutputPort());
  flip->SetFilteredAxis(2);
  flip->Update();
  output->ShallowCopy(flip->GetOutput());
  return true;
}

bool ExtractToothSurface(vtkImageData* mask, vtkContour& target) {
  if (mask == nullptr) return false;
  vtkNew<vtkImageCast> cast;
  cast->SetInputData(mask);
  // In float the blur keeps its fractions; in the mask's integer type they would be lost and the
  // surface would show steps.
  cast->SetOutputScalarTypeToFloat();
  vtkNew<vtkImageGaussianSmooth> smooth;
  smooth->SetInputConnection(cast->GetOutputPort());
  // 4, 4 and 6 voxels at the 0.3 mm of a cone-beam CT; coarser voxels keep the blur in
  // millimetres, otherwise a tooth a few voxels across would be smoothed away.
  double spacing[3];
  mask->GetSpacing(spacing);
  const double reach[3] = {1.2, 1.2, 1.8}, most[3] = {4, 4, 6};
  double deviations[3];
  // At 0.6 mm the deviations are 2, 2 and 3 voxels. At 0.15 mm the lengths would give 8, 8 and 12,
  // which the limits cut to 4, 4 and 6.
  for (int i = 0; i < 3; ++i)
    deviations[i] = spacing[i] > 0 ? std::min(most[i], reach[i] / spacing[i]) : most[i];
  smooth->SetStandardDeviations(deviations);
  vtkNew<vtkContourFilter> contour;
  contour->SetInputConnection(smooth->GetOutputPort());
  contour->ComputeScalarsOff();
  contour->ComputeGradientsOff();
  vtkNew<vtkMergePoints> locator;
  contour->SetLocator(locator);
  // About half of the mask value 257, so the surface runs close to the mask's edge before
  // blurring.
  contour->SetValue(0, 128);
  contour->Update();
  if (contour->GetOutput()->GetNumberOfPoints() == 0) return false;
  vtkNew<vtkDecimatePro> decimate;
  decimate->SetInputConnection(contour->GetOutputPort());
  // Aims to remove 70 percent of the triangles. Preserving the topology comes first, so fewer may
  // go.
  decimate->SetTargetReduction(0.7);
  decimate->SplittingOn();
  decimate->PreserveTopologyOn();
  decimate->Update();
  if (decimate->GetOutput()->GetNumberOfPoints() == 0) return false;
  target.PolyData()->ShallowCopy(decimate->GetOutput());
  return true;
}

}  // namespace toothseg
