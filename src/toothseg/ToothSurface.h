#pragma once
// The closed tooth surface from the stack of slice contours: each slice's contours filled into
// a mask slice, the slices stacked into a mask volume (extended below a split by thresholded
// slices), padded, smoothed, iso-contoured and decimated.

#include <deque>
#include <memory>
#include <vector>

class Image2D;
class ToothSegmentation;
class vtkContour;
class vtkImageData;
class vtkPolyData;

namespace toothseg {

// Union bounds of every contour of the stack.
bool StackBounds(const ToothSegmentation& segmentation, double bounds[6]);
// Spacing (sx, sy, step sz), origin (2 mm before the bounds, not below 0) and size of a mask slice.
bool ComputeMaskGeometry(const ToothSegmentation& segmentation, double spacing[3],
                         double origin[3], int dimensions[3]);
// The contours of one slice as one polydata (one closed polyline each).
bool MergeSliceContours(const std::vector<std::unique_ptr<vtkContour>>& contours,
                        vtkPolyData* output);

// One mask slice (0 / 257) per slice list of at least 16 points, in the stack's order.
// `firstZ` and `lastZ` receive the heights of the first and last mask slices.
bool BuildMaskStack(ToothSegmentation& segmentation, vtkImageData* output, double* firstZ,
                    double* lastZ = nullptr);
// Five empty slices before and after the mask.
bool PadMaskStack(const ToothSegmentation& segmentation, vtkImageData* mask);
// The mask after a split seen at the end of the backward pass: the lists of the split slices
// dropped, the rest stacked and extended slice by slice beyond them while the tooth stays
// bright, in the order of the non-split stack, and stopped at the fourth growth of the tooth's
// area. `firstZ` receives the height of mask slice 0 (mm): the stack is placed by the height of
// its own first slice, where the index of the slice that ended the extension lies a step beyond
// it.
bool BuildSplitMaskStack(ToothSegmentation& segmentation, vtkImageData* output, int seedSlice,
                         int& offset, bool towardLowerSlices, double& firstZ);
// The thresholded tooth inside the first contour of `contours` on a crop; `proceed` is false
// once the tooth has faded to half the intensity range.
bool ExtendMaskSlice(ToothSegmentation& segmentation, const Image2D& crop,
                     const std::vector<std::unique_ptr<vtkContour>>& contours, bool& proceed,
                     Image2D& output);
// The smoothed iso-surface of the mask (Gaussian of 4, 4, 6 voxels, at most 1.2, 1.2, 1.8 mm),
// decimated; false when it is empty.
bool ExtractToothSurface(vtkImageData* mask, vtkContour& target);

}  // namespace toothseg
