#pragma once
// One run of the tooth segmentation: its parameters, the volume it works on, the slice step
// and the stack of slice contours grown from the seed (newest slice first).

#include <cstdint>
#include <deque>
#include <memory>
#include <random>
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
};
