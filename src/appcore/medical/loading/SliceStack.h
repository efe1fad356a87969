// The checks a CT stack passes before any pixel is read, and the regular grid it is loaded on:
// every slice must match the first one's matrix, bit depth and pixel representation; the
// spacing along the stack comes from the positions projected on the slice normal; a stack whose
// gaps vary by more than 1 %, that misses slices, or whose positions step off the normal
// (gantry tilt) is resampled onto a regular grid along the normal and says so in its notes.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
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

// Whether two slices lie in one orientation (their row and column cosines each within 0.001):
// slices of one stack do.
bool SameOrientation(const SliceRecord& a, const SliceRecord& b);

// The slices of `slices` (in increasing distance) that lie at the place of the slice before them
// that stays: nearer to it than 1 % of the median gap between neighbours. Each as the index of
// that slice and its own.
std::vector<std::pair<size_t, size_t>> SlicesAtPlaceOfPrevious(
    const std::vector<SliceRecord>& slices);

// `slices` sorted by distance; slices lying on (almost) the same place as the previous one are
// removed from it, with a note. Relative tolerance of the gaps: 1 %.
SliceStackPlan PlanSliceStack(std::vector<SliceRecord>& slices);

// The rescale values that a later reading of the file of the planned slice `stack[index]`
// (`read`) leaves empty or out: each takes the value the plan gave the slice where the planned
// file left it so too, else (a file put in its place since) the one value of the stack's other
// slices, said in `notes` as the plan says it of a slice that leaves it so. False where they have
// several (or there are none), with `fault` saying which value the file leaves so ("The Rescale
// Intercept of slice s2.dcm is empty, and the other slices give more than one").
bool FillRescaleOfReread(const std::vector<SliceRecord>& stack, size_t index, SliceRecord& read,
                         std::string& notes, std::string& fault);

}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
