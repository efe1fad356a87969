// The curved (panoramic) image: the volume cut along a curve of the axial plane and
// straightened (column i = curve point i, row z = axial slice z), thin or averaged across the
// curve, with the ribbon surface that stands for the cut in 3D. Results are cached per process
// so that scrolling through panoramic offsets does not rebuild them.
#pragma once

#include <cstdint>
#include <vector>

#include "vtkext/Geometry.h"

class vtkImageData;
class vtkPoints;
class vtkPolyData;

namespace VtkExtensionsAPI {

// referenceCurve tells when the panoramic curve changed (its point count and shape);
// samplingCurve is the curve sampled (x, y continuous voxel indices). offsetKey only tells cache
// entries apart. The result is also stored through `output` when it is not null; the caller owns
// it. The image is of the volume's scalar type, whichever it is; null for a null volume or curve.
vtkImageData* BuildCurvedImage(vtkImageData** output, vtkImageData* volume,
                               vtkPoints* referenceCurve, vtkPoints* samplingCurve, int offsetKey,
                               unsigned thickness, const std::vector<double>& weights,
                               int reserved, bool stopAtMaximum, bool bilinear);

// The uncached builders for signed and unsigned 16-bit volumes.
vtkImageData* BuildCurvedImageShort(vtkImageData** output, vtkImageData* volume,
                                    vtkPoints* samplingCurve, unsigned thickness,
                                    const std::vector<double>& weights, bool stopAtMaximum,
                                    bool bilinear);
vtkImageData* BuildCurvedImageUShort(vtkImageData** output, vtkImageData* volume,
                                     vtkPoints* samplingCurve, unsigned thickness,
                                     const std::vector<double>& weights, bool stopAtMaximum,
                                     bool bilinear);

struct CurvePoint {
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
};

// The T sample positions across the curve at point i: c + m (T/2 - k), m the unit left normal
// of the segment at i. Two identical consecutive points give no valid position (NaN).
void ComputeThickSamplePositions(int i, const std::vector<CurvePoint>& points,
                                 std::vector<CurvePoint>& positions, unsigned thickness);

// The ribbon: `height` voxel slices, rows = trunc(height x targetPointCount / n) (at least 2).
bool BuildPanoramicSurface(int height, vtkPoints* curve, vtkPolyData* output, bool makeTriangles,
                           bool* trianglesBuilt, bool resample, int targetPointCount,
                           bool makeTextureCoordinates);
// The ribbon from the cache or built, in the caller's `*surface` (made there when it holds
// none; the caller owns it and the result is that surface). Null without a reference curve or a
// slot.
vtkPolyData* BuildPanoramicSurfaceCached(int pointsPerRow, int height, vtkPoints* referenceCurve,
                                         vtkPoints* curve, int changeCountA, int changeCountB,
                                         bool makeTriangles, bool makeNormals, bool reuse,
                                         bool resample, int targetPointCount,
                                         bool makeTextureCoordinates, bool* trianglesBuilt,
                                         bool* normalsBuilt, vtkPolyData** surface);

// A new vtkPoints (the caller deletes it): the curve decimated to at most targetPointCount
// points (the first two and last two stay) and smoothed once.
vtkPoints* ResamplePanoramicCurve(vtkPoints* curve, int targetPointCount);
void DecimateCurve(Geometry::PointCollection& points, int targetPointCount);
void SmoothCurve(Geometry::PointCollection& points);
float MeanSegmentLength(const Geometry::PointCollection& points);
float VertexRemovalCost(const Geometry::Point& prev, const Geometry::Point& cur,
                        const Geometry::Point& next, float meanLength);

// Empties both caches (registered as an exit callback of the extensions on first use).
void ClearCurvedImageCaches();

}  // namespace VtkExtensionsAPI
