#include "toothseg/ToothSegmentation.h"

#include <chrono>
#include <new>

#include "image/ZDVolume.h"

ToothSegmentation::ToothSegmentation()
    : random(static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count())) {}

ToothSegmentation::~ToothSegmentation() = default;

bool ToothSegmentation::Initialize() {
  geometry.reset(new (std::nothrow) ToothVolumeGeometry());
  sliceContours.reset(new (std::nothrow) std::deque<ContourList>());
  if (!geometry || !sliceContours) {
    geometry.reset();
    sliceContours.reset();
    return false;
  }
  ReadParameters();
  workingSearchRadius = parameters.searchRadius;
  return true;
}

void ToothSegmentation::ReadParameters() {
  parameters = toothseg::ReadToothParameters(toothseg::ToothParametersFile());
}

bool ToothSegmentation::SetVolume(ZDVolume* newVolume, const double spacing[3]) {
  if (newVolume == nullptr || !geometry) return false;
  if (!(spacing[0] > 0 && spacing[1] > 0 && spacing[2] > 0)) return false;
  volume = newVolume;
  for (int i = 0; i < 3; ++i) geometry->spacing[i] = spacing[i];
  geometry->dimensions[0] = newVolume->width;
  geometry->dimensions[1] = newVolume->height;
  geometry->dimensions[2] = newVolume->depth;
  step = spacing[2] > 0.1 ? 1 : 2;
  return true;
}
