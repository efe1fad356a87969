// The tooth segmentation the visualisation library calls from a click in segmentation mode,
// for the fuzz build, which cannot compile it (ITK 5.2 refuses clang 14). The readers under
// fuzzing never segment; every step refuses. The surface documents of the segmentation need no
// ITK: the fuzz build compiles their source itself.
#include <string>

#include "toothseg/ToothSeed.h"
#include "toothseg/ToothSegmentation.h"

namespace toothseg {

std::string WriteSeedPoint(double, double, double) { return std::string(); }
bool ComputeInitialToothContour(const ZDVolume&, const double[3], const std::string&, std::string&,
                                FilterProgress*) {
  return false;
}
bool AnalyzeToothRegion(const ZDVolume&, const double[3], const std::string&, int&, int&, bool&,
                        int&, std::mt19937*) {
  return false;
}
bool SegmentTooth(ZDVolume*, const double[3], const std::string&, bool, int, int, int,
                  std::string&, FilterProgress*, const uint32_t*) {
  return false;
}

}  // namespace toothseg
