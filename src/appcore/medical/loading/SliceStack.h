// The checks a CT stack passes before any pixel is read, and the regular grid it is loaded on:
// every slice must match the first one's matrix, bit depth and pixel representation; the
// spacing along the stack comes from the positions projected on the slice normal; a stack whose
// gaps vary by more than 1 %, that misses slices, or whose positions step off the normal
// (gantry tilt) is resampled onto a regular grid along the normal and says so in its notes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "appcore/medical/loading/SimpleVolumeDataSetHelper.h"

namespace ZenaraDental {
namespace DataModule {
namespace DataAdapterModule {

struct SliceStackPlan {
  bool ok = false;
  std::string error;        // why the stack is refused, for the user
  int32_t depth = 0;        // slices of the regular grid
  double spacing = 0.0;     // mm between grid slices along the normal (0: unknown)
  double firstDistance = 0.0;
  bool resample = false;    // grid slices are interpolated between the files' slices
  // Per source slice: its in-plane offset from the first slice's grid, in pixels (column, row).
  std::vector<double> shiftColumns, shiftRows;
  bool rescaleDiffers = false;  // some slice is brought to the first slice's rescale
  std::string notes;            // what was changed, one sentence per line (lengths marked)
};

// `slices` sorted by distance; slices lying on (almost) the same place as the previous one are
// removed from it, with a note. Relative tolerance of the gaps: 1 %.
SliceStackPlan PlanSliceStack(std::vector<SliceRecord>& slices);

}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
