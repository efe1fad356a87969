#pragma once
// The first steps of a tooth segmentation from the seed point: the seed as surface text, the
// box of the volume around it, the closed initial contour on a slice near it, and the
// intensity statistics of a larger box (range, tooth level, side of the brightest slices).

#include <cstdint>
#include <random>
#include <string>

class FilterProgress;
class Image2D;
class ZDVolume;
class vtkImageData;
class vtkPolyData;

namespace toothseg {

// Toolkit XML PolyData text of the one point (x, y, z) in millimetres.
std::string WriteSeedPoint(double x, double y, double z);

// The box of half sizes `half` (voxels) around the seed (voxel coordinates), moved inside the
// volume; axes shorter than 2 h + 1 are taken whole. `origin` receives the box's first voxel.
bool CutSeedBox(const double seed[3], const ZDVolume& volume, const int half[3], ZDVolume& box,
                int origin[3]);

// The closed outline of the bright region holding the seed on one (smoothed) box slice, at
// threshold factor f, refined onto the edges and moved to volume millimetres (box origin x0,
// y0 in voxels). False when the region touches the slice border or holds no seed.
bool SegmentSeedSlice(const Image2D& slice, const double spacing[3], const double seed[3],
                      double z, double factor, int x0, int y0, vtkPolyData* contour);

// The initial contour (Object3D XML text) on the slice nearest the seed where a region is found.
bool ComputeInitialToothContour(const ZDVolume& volume, const double spacing[3],
                                const std::string& seedXml, std::string& contourXml,
                                FilterProgress* progress);

// Tooth level from a random sample of the box's histogram (at most 1500).
bool EstimateToothLevel(const ZDVolume& box, int& level, std::mt19937& random);

// Whether the seed (slice of the box, in resampled slices of ten) lies above the brightest
// slice of the down-sampled box.
bool IsSeedAboveBrightestSlice(vtkImageData* resampled, double seedSliceInBox);

// Intensity range, tooth level and propagation side of the box around the seed. A null
// generator is seeded from the clock.
bool AnalyzeToothRegion(const ZDVolume& volume, const double spacing[3],
                        const std::string& seedXml, int& minimum, int& maximum,
                        bool& towardLowerSlices, int& toothLevel,
                        std::mt19937* random = nullptr);

}  // namespace toothseg
