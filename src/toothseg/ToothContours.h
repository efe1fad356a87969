#pragma once
// Geometry of the slice contours: outlines of label images, point sampling and densifying,
// in-plane normals, the predicted shift of a contour from the slices before it, its warp and
// rigid move, the crop of a slice around it and its prism stencil.

#include <cstdint>

class Image2D;
class vtkContour;
class vtkImageData;
class vtkImageStencilData;
class vtkPoints;
class vtkPolyData;

namespace toothseg {

// The outline (iso-value 1) of the largest region of a 0/1 label image, sampled to at most
// `maxPoints` points at z = 0, as one closed polyline. False when there is no outline.
bool ExtractLargestContour(vtkImageData* labels, vtkPolyData* output, int maxPoints = 100);
// Every (largest id index / n)-th point of the lines, appended with the given z.
bool SampleLinePoints(vtkPolyData* lines, vtkPoints* points, int n, double z);
// One closed polyline through the points (ids 0 .. m - 1, then 0) as the polydata's lines.
void SetClosedPolyline(vtkPolyData* polyData, vtkPoints* points);

// In-plane point normals of a closed contour: those of the wall it sweeps along z, outward
// for a contour running counter-clockwise.
void ExtrudeContourNormals(vtkPolyData* contour);
bool ComputeContourNormals(vtkContour& contour);

// Resampled outline: for every pair of neighbours more than 0.1 apart their midpoint, and the
// second point too when they lie more than 0.5 apart; all points take the z of point 0. True
// when points remain.
bool DensifyContour(vtkContour& contour);

// Movement (left, bottom, right, top) of the contour's bounds extrapolated from its parent
// and grandparent; zeros without them.
bool PredictContourShift(const vtkContour& contour, double shift[4]);
// Quadratic extrapolation of three (x, y, t) samples, oldest first, to the next t, minus the
// newest value.
bool ExtrapolateCorner(const double a[3], const double b[3], const double c[3], double out[2]);
// The contour with its bounds' edges moved by a tenth of the shift.
bool WarpContour(const vtkContour& source, const double shift[4], vtkContour& target);
// The inverse of the rigid transform (angle, centre x, centre y, translation x, translation y).
bool ApplyRigidTransform(const vtkContour& source, const double parameters[5],
                         vtkContour& target);
// The crop of a slice around the contour's bounds with a margin in pixels.
bool CropAroundContour(const vtkContour& contour, const Image2D& slice, int margin,
                       Image2D& out);

// The stencil of the image's plane inside the closed contour (its prism through z = 0);
// `reverse` tells whether the stencil must be used reversed. Null on failure.
vtkImageStencilData* NewPrismStencil(vtkPolyData* contour, const double spacing[3],
                                     const double origin[3], const int extent[6], bool& reverse);

}  // namespace toothseg
