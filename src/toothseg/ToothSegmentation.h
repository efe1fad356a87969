#pragma once
// One run of the tooth segmentation: its parameters, the volume it works on, the slice step
// and the stack of slice contours grown from the seed (newest slice first).

#include <cstdint>
#include <deque>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "toothseg/ToothParameters.h"
#include "toothseg/vtkContour.h"

class FilterProgress;
class ZDVolume;

// Origin (always 0), spacing (mm) and dimensions of the segmented volume.
struct ToothVolumeGeometry {
  double origin[3] = {0, 0, 0};
  double spacing[3] = {0, 0, 0};
  int32_t dimensions[3] = {0, 0, 0};
};

class ToothSegmentation {
 public:
  using ContourList = std::vector<std::unique_ptr<vtkContour>>;

  ToothSegmentation();
  virtual ~ToothSegmentation();

  // Makes the geometry record and the empty contour stack, reads the parameters and takes
  // the working search radius from them.
  bool Initialize();
  // Reads "paramsTooth.txt" of the data folder (defaults where it is missing or short).
  void ReadParameters();
  // Describes the volume; the slice step is 1 for slices thicker than 0.1 mm, else 2.
  bool SetVolume(ZDVolume* volume, const double spacing[3]);

  // Both propagation passes from the contour of the seed slice (Object3D XML), then the
  // surface, centred, with the matrix that moves it back (Object3D XML).
  bool Segment(int seedSlice, const std::string& contourXml, bool towardLowerSlices,
               std::string& surfaceXml, int minimum, int maximum, int level);
  // Carries the contours of `previous` onto `slice` (at height z mm) into `next` (front first).
  // `split` is set when a contour split; `proceed` when any contour was accepted.
  bool SegmentSlice(double z, int slice, ContourList& previous, ContourList& next, bool& split,
                    bool backward, bool backtracking, bool towardLowerSlices, bool& proceed);
  // Progress through the listener; false when it asks for a stop.
  bool Report(double value);

  int minIntensity = 0;
  int maxIntensity = 0;
  int toothLevel = 0;
  ToothParameters parameters;
  FilterProgress* progress = nullptr;  // not owned
  int workingSearchRadius = 0;
  ZDVolume* volume = nullptr;  // not owned
  std::unique_ptr<std::deque<ContourList>> sliceContours;
  int step = 1;
  std::unique_ptr<ToothVolumeGeometry> geometry;
  // The random draws of the sampling steps; a test may seed it.
  std::mt19937 random;
  // The highest progress reported by the forward pass.
  double lastProgress = 0;
};

namespace toothseg {

// One tooth from its initial contour (Object3D XML) into a surface (Object3D XML). A seed for
// the random draws makes the run reproducible.
bool SegmentTooth(ZDVolume* volume, const double spacing[3], const std::string& contourXml,
                  bool towardLowerSlices, int minimum, int maximum, int level,
                  std::string& surfaceXml, FilterProgress* progress,
                  const uint32_t* randomSeed = nullptr);

}  // namespace toothseg
