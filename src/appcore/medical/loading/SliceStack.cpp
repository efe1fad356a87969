#include "appcore/medical/loading/SliceStack.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <numeric>
#include <optional>

#include "appcore/medical/MedicalObjectInfo.h"

namespace ZenaraDental {
namespace DataModule {
namespace DataAdapterModule {

namespace {

constexpr double kGapTolerance = 0.01;      // relative variation of the gaps taken as even
constexpr double kShearToleranceMm = 0.02;  // in-plane step of the positions taken as none
constexpr double kOrientationTolerance = 1e-3;
constexpr int kMaxGridGrowth = 4;           // grid slices per file slice at most
constexpr double kMissingTolerance = 0.1;   // share of the usual gap a multiple may be off

SliceStackPlan Refuse(std::string why) {
  SliceStackPlan plan;
  plan.error = std::move(why);
  return plan;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[(values.size() - 1) / 2];
}

// What a stack whose positions step off its normal is said to be: a gantry tilt, when the
// slices lie on one slanted line (its angle), and the slices that lie off the line the others
// give, by how far; `offRow` and `offColumn` are each slice's in-plane offset from the first, in
// mm. The line is the median step per mm along the normal, through the median offset, so that a
// slice or two far aside neither tilt it nor hide each other.
std::string ShearNotes(const std::vector<SliceRecord>& slices, const std::vector<double>& offRow,
                       const std::vector<double>& offColumn, double pixelMm) {
  const size_t n = slices.size();
  std::vector<double> stepsRow, stepsColumn;
  for (size_t i = 1; i < n; ++i) {
    const double gap = slices[i].distance - slices[i - 1].distance;
    stepsRow.push_back((offRow[i] - offRow[i - 1]) / gap);
    stepsColumn.push_back((offColumn[i] - offColumn[i - 1]) / gap);
  }
  const double slopeRow = Median(stepsRow), slopeColumn = Median(stepsColumn);
  std::vector<double> baseRow, baseColumn;
  for (size_t i = 0; i < n; ++i) {
    const double along = slices[i].distance - slices[0].distance;
    baseRow.push_back(offRow[i] - slopeRow * along);
    baseColumn.push_back(offColumn[i] - slopeColumn * along);
  }
  const double atRow = Median(baseRow), atColumn = Median(baseColumn);
  // Positions written with few decimals stray a little from any line.
  const double tolerance = std::max(0.25, 0.5 * pixelMm);
  std::string notes;
  size_t off = 0, farthest = 0;
  double farthestMm = 0.0;
  for (size_t i = 0; i < n; ++i) {
    const double aside = std::hypot(baseRow[i] - atRow, baseColumn[i] - atColumn);
    if (aside <= tolerance) continue;
    ++off;
    if (aside > farthestMm) {
      farthestMm = aside;
      farthest = i;
    }
  }
  const double extent = slices.back().distance - slices.front().distance;
  const double tilt = std::hypot(slopeRow, slopeColumn);
  if (tilt * extent > kShearToleranceMm)
    notes += Printed("The slices are sheared (gantry tilt of %.1f degrees); the volume was "
                     "resampled onto a grid perpendicular to the slices.\n",
                     std::atan(tilt) * 180.0 / M_PI);
  if (off > 0) {
    notes += SliceLabel(slices[farthest]) + " lies " + MarkedLength(farthestMm) +
             " off the line of the other slices' positions";
    if (off > 1) notes += Printed(" (%g slices lie off it)", static_cast<double>(off));
    notes += std::string(off > 1 ? "; they were" : "; it was") +
             " moved back in line with the first slice, and the volume resampled onto a grid "
             "perpendicular to the slices.\n";
  }
  return notes;
}

// How a note says that `which` of `slices` leave the rescale value `name` empty (`isEmpty`) or out:
// "The Rescale Intercept of slice s2.dcm is empty", "The slices have no Rescale Intercept".
std::string MissingValueSaid(const std::vector<SliceRecord>& slices,
                             const std::vector<size_t>& which, bool isEmpty, const char* name) {
  const bool plural = !isEmpty && which.size() > 1;
  return isEmpty ? std::string("The ") + name + " of " + SlicesNamed(slices, which) + " is empty"
                 : SlicesNamed(slices, which, true) + (plural ? " have no " : " has no ") + name;
}

// What a note says was done with slices left without a rescale value (`count` of them) where
// `whose` ("the shared functional groups'") gives it `common`, as a rescale's `word` ("slope").
std::string TakenFrom(size_t count, const std::string& whose, const char* word, double common) {
  return std::string(count > 1 ? "; they were" : "; it was") + " read with " + whose + " " + word +
         Printed(" of %g.\n", common);
}

// The same where the other slices give it.
std::string TakenFromOthers(const std::vector<SliceRecord>& slices, size_t count, const char* word,
                            double common) {
  const char* others = slices.front().frame >= 0 ? "frames" : "slices";
  return TakenFrom(count, std::string("the other ") + others + "'", word, common);
}

// A rescale value that slices leave empty or out (an empty attribute, which no CT image may
// have, or none; read as the default meanwhile): the value the other slices all give, or, when
// they give several, those slices are left out (nothing tells which value is theirs). When no
// slice gives it, frames whose own Pixel Value Transformation leaves it so are read on the one
// value the shared functional groups give (`shared`): the file's value for every frame, where the
// default put a whole volume off by the shared intercept. Else the default stays; that is said
// where a slice leaves the value empty or gives the other value of its rescale without it, not
// where a file gives no rescale at all, as many a CT series does. Nothing is done while a slice
// gives a value that is no number: the stack is refused for it.
std::string FillMissingRescale(std::vector<SliceRecord>& slices, double SliceRecord::*value,
                               SliceRecord::Missing SliceRecord::*missing,
                               std::optional<double> SliceRecord::*shared, const char* name,
                               const char* word) {
  using Missing = SliceRecord::Missing;
  std::vector<size_t> blank, empty, absent;
  bool given = false, several = false;
  double common = 0.0;
  for (size_t i = 0; i < slices.size(); ++i) {
    const double v = slices[i].*value;
    const Missing how = slices[i].*missing;
    if (how != Missing::No) {
      blank.push_back(i);
      if (how == Missing::Empty)
        empty.push_back(i);
      else
        absent.push_back(i);
    } else if (std::isnan(v)) {
      return std::string();
    } else if (!given) {
      given = true;
      common = v;
    } else if (v != common) {
      several = true;
    }
  }
  if (blank.empty()) return std::string();
  // The one value the shared functional groups give every blank one, when they do.
  bool fromShared = false;
  double sharedValue = 0.0;
  if (!given)
    for (size_t i : blank) {
      const std::optional<double>& v = slices[i].*shared;
      if (!v || (fromShared && *v != sharedValue)) {
        fromShared = false;
        break;
      }
      fromShared = true;
      sharedValue = *v;
    }
  const char* others = slices.front().frame >= 0 ? "frames" : "slices";
  // The empty ones and the ones without it are named apart, each with what was done.
  std::string notes;
  for (const std::vector<size_t>* which : {&empty, &absent}) {
    if (which->empty()) continue;
    const bool isEmpty = which == &empty;
    std::vector<size_t> said = *which;
    if (!given && !isEmpty) {
      // Without a rescale at all a file is read on the default, unsaid.
      said.erase(std::remove_if(said.begin(), said.end(),
                                [&](size_t i) { return slices[i].*missing == Missing::Rescale; }),
                 said.end());
      if (said.empty()) continue;
    }
    const std::string note = MissingValueSaid(slices, said, isEmpty, name);
    if (fromShared)
      notes += note + TakenFrom(isEmpty ? 1 : said.size(), "the shared functional groups'", word,
                                sharedValue);
    else if (!given)
      notes += note + Printed("; it was taken as %g, and the values may not be right.\n",
                              slices.front().*value);
    else if (!several)
      notes += note + TakenFromOthers(slices, isEmpty ? 1 : said.size(), word, common);
    else
      notes += note + ", and the other " + others + " give more than one; " +
               (said.size() > 1 ? "they were" : "it was") + " left out.\n";
  }
  if (fromShared)
    for (size_t i : blank) slices[i].*value = sharedValue;
  if (given && !several)
    for (size_t i : blank) slices[i].*value = common;
  if (given && several)
    for (auto i = blank.rbegin(); i != blank.rend(); ++i)
      slices.erase(slices.begin() + static_cast<std::ptrdiff_t>(*i));
  return notes;
}

// A value of a slice marked by a bit of a record's marks, and how a note names it.
struct MarkedValue {
  unsigned bit;
  const char* name;
};

// "The <name> of <the slices marked> <what>" for each value some slices are marked for.
std::string MarkedNotes(const std::vector<SliceRecord>& slices, unsigned SliceRecord::*marks,
                        std::initializer_list<MarkedValue> values, const char* what) {
  std::string notes;
  for (const MarkedValue& value : values) {
    std::vector<size_t> which;
    for (size_t i = 0; i < slices.size(); ++i)
      if (slices[i].*marks & value.bit) which.push_back(i);
    if (!which.empty())
      notes += std::string("The ") + value.name + " of " + SlicesNamed(slices, which) + what;
  }
  return notes;
}

// The values written with a comma for their decimal point, which DICOM's decimal strings do not
// allow: read as the number they mean, and said.
std::string CommaNotes(const std::vector<SliceRecord>& slices) {
  return MarkedNotes(slices, &SliceRecord::commaDecimals,
                     {{CommaDecimal::PixelSpacing, "Pixel Spacing"},
                      {CommaDecimal::ImagePosition, "Image Position (Patient)"},
                      {CommaDecimal::ImageOrientation, "Image Orientation (Patient)"},
                      {CommaDecimal::SliceThickness, "Slice Thickness"},
                      {CommaDecimal::RescaleSlope, "Rescale Slope"},
                      {CommaDecimal::RescaleIntercept, "Rescale Intercept"}},
                     " is written with a comma for its decimal point; the comma was read as one.\n");
}

// A High Bit that does not place the bits stored in their word: the bits are read from the
// word's lowest bits (TakePixelDescription), where nearly every writer puts them, and that is
// said.
std::string HighBitNote(const std::vector<SliceRecord>& slices) {
  std::vector<size_t> which;
  for (size_t i = 0; i < slices.size(); ++i) {
    const SliceRecord& s = slices[i];
    if (s.highBit >= 0 && !(s.highBit >= s.bitsStored - 1 && s.highBit < s.bitsAllocated))
      which.push_back(i);
  }
  if (which.empty()) return std::string();
  const SliceRecord& s = slices[which.front()];
  return Printed("The High Bit (%g) of ", s.highBit) + SlicesNamed(slices, which) +
         Printed(" does not place %g bits stored in a word of %g bits; they were read from the "
                 "word's lowest bits.\n",
                 s.bitsStored, s.bitsAllocated);
}

// Frames whose own groups hold an empty item: they were given the shared one (FrameGroup),
// which a frame's own group would otherwise override.
std::string OwnGroupNotes(const std::vector<SliceRecord>& slices) {
  return MarkedNotes(slices, &SliceRecord::ownGroupsEmpty,
                     {{OwnGroupEmpty::PlaneOrientation, "Plane Orientation"},
                      {OwnGroupEmpty::PixelMeasures, "Pixel Measures"}},
                     " is empty in the per-frame functional groups; the shared one was taken.\n");
}

}  // namespace

bool SameOrientation(const SliceRecord& a, const SliceRecord& b) {
  for (int k = 0; k < 6; ++k)
    if (std::fabs(a.orientation[k] - b.orientation[k]) > kOrientationTolerance) return false;
  return true;
}

std::vector<std::pair<size_t, size_t>> SlicesAtPlaceOfPrevious(
    const std::vector<SliceRecord>& slices) {
  std::vector<std::pair<size_t, size_t>> atPlace;
  if (slices.size() < 2) return atPlace;
  std::vector<double> gaps;
  for (size_t i = 1; i < slices.size(); ++i)
    gaps.push_back(slices[i].distance - slices[i - 1].distance);
  std::sort(gaps.begin(), gaps.end());
  const double median = gaps[(gaps.size() - 1) / 2];
  size_t kept = 0;
  for (size_t i = 1; i < slices.size(); ++i) {
    if (slices[i].distance - slices[kept].distance < kGapTolerance * median)
      atPlace.emplace_back(kept, i);
    else
      kept = i;
  }
  return atPlace;
}

bool FillRescaleOfReread(const std::vector<SliceRecord>& stack, size_t index, SliceRecord& read,
                         std::string& notes, std::string& fault) {
  using Missing = SliceRecord::Missing;
  notes.clear();
  fault.clear();
  const SliceRecord& planned = stack[index];
  struct Value {
    double SliceRecord::*value;
    Missing SliceRecord::*missing;
    const char* name;
    const char* word;
  };
  for (const Value& v :
       {Value{&SliceRecord::rescaleSlope, &SliceRecord::rescaleSlopeMissing, "Rescale Slope",
              "slope"},
        Value{&SliceRecord::rescaleIntercept, &SliceRecord::rescaleInterceptMissing,
              "Rescale Intercept", "intercept"}}) {
    if (read.*v.missing == Missing::No) continue;
    // Left so in the file the stack was planned from too: the plan gave it its value, and said so.
    if (planned.*v.missing != Missing::No) {
      read.*v.value = planned.*v.value;
      continue;
    }
    // The file's own value is gone: the other slices' one value stands for it, as the plan takes
    // it for a slice that leaves it so; where they have several (or there is none), nothing
    // tells which is the slice's.
    bool given = false, several = false;
    double common = 0.0;
    for (size_t i = 0; i < stack.size(); ++i) {
      if (i == index) continue;
      if (!given) {
        given = true;
        common = stack[i].*v.value;
      } else if (stack[i].*v.value != common) {
        several = true;
      }
    }
    const std::string said =
        MissingValueSaid(stack, {index}, read.*v.missing == Missing::Empty, v.name);
    if (!given || several) {
      fault = said + (given ? std::string(", and the other ") +
                                  (planned.frame >= 0 ? "frames" : "slices") + " give more than one"
                            : std::string());
      return false;
    }
    read.*v.value = common;
    notes += said + TakenFromOthers(stack, 1, v.word, common);
  }
  return true;
}

SliceStackPlan PlanSliceStack(std::vector<SliceRecord>& slices) {
  if (slices.empty()) return Refuse("No CT slice of the series could be read.");
  std::string valueNotes =
      FillMissingRescale(slices, &SliceRecord::rescaleSlope, &SliceRecord::rescaleSlopeMissing,
                         &SliceRecord::sharedRescaleSlope, "Rescale Slope", "slope");
  valueNotes += FillMissingRescale(slices, &SliceRecord::rescaleIntercept,
                                   &SliceRecord::rescaleInterceptMissing,
                                   &SliceRecord::sharedRescaleIntercept, "Rescale Intercept",
                                   "intercept");
  valueNotes += CommaNotes(slices) + HighBitNote(slices) + OwnGroupNotes(slices);
  const SliceRecord& first = slices.front();
  if (first.rows <= 0 || first.columns <= 0)
    return Refuse("The first slice has no Rows or Columns.");
  if (first.bitsAllocated != 8 && first.bitsAllocated != 16)
    return Refuse(Printed("Slices of %g bits allocated are not supported.", first.bitsAllocated));
  if (first.bitsStored <= 0 || first.bitsStored > first.bitsAllocated)
    return Refuse(Printed("The first slice has %g bits stored for %g bits allocated.",
                         first.bitsStored, first.bitsAllocated));

  SliceStackPlan plan;
  // Every slice against the first; which one that is, is said (the slices are in their order
  // along the normal, not the order they were given in).
  const std::string firstSlice = "the first slice (" + SliceLabel(first, false) + ")";
  for (size_t i = 0; i < slices.size(); ++i) {
    const SliceRecord& s = slices[i];
    const std::string name = SliceLabel(s);
    const std::string rescale =
        RescaleFault(s.rescaleSlope, s.rescaleIntercept, s.bitsStored, s.pixelRepresentation == 1);
    if (!rescale.empty()) return Refuse(name + " " + rescale + ".");
    if (i == 0) continue;
    if (s.rows != first.rows || s.columns != first.columns)
      return Refuse(name + " has " + std::to_string(s.columns) + " x " +
                    std::to_string(s.rows) + " pixels, the first slice " +
                    std::to_string(first.columns) + " x " + std::to_string(first.rows) + ".");
    if (s.bitsAllocated != first.bitsAllocated)
      return Refuse(name + " has " + std::to_string(s.bitsAllocated) +
                    " bits allocated, the first slice " + std::to_string(first.bitsAllocated) +
                    ".");
    if (s.bitsStored != first.bitsStored)
      return Refuse(name + " has " + std::to_string(s.bitsStored) +
                    " bits stored, the first slice " + std::to_string(first.bitsStored) + ".");
    if (s.pixelRepresentation != first.pixelRepresentation)
      return Refuse(name + " has another pixel representation (signed or unsigned) "
                    "than " + firstSlice + ".");
    if (s.hasPixelSpacing != first.hasPixelSpacing ||
        std::fabs(s.pixelSpacing[0] - first.pixelSpacing[0]) > 1e-4 ||
        std::fabs(s.pixelSpacing[1] - first.pixelSpacing[1]) > 1e-4)
      return Refuse(name + " has another pixel spacing than " + firstSlice + ".");
    if (!SameOrientation(s, first))
      return Refuse(name + " has another orientation than " + firstSlice + ".");
    if (s.rescaleSlope != first.rescaleSlope || s.rescaleIntercept != first.rescaleIntercept)
      plan.rescaleDiffers = true;
  }
  plan.notes = valueNotes;
  // Every slice has the first one's (checked above); any value but 1 reads as unsigned.
  if (first.hasPixelRepresentation && first.pixelRepresentation != 0 &&
      first.pixelRepresentation != 1) {
    std::vector<size_t> all(slices.size());
    std::iota(all.begin(), all.end(), size_t(0));
    plan.notes += Printed("The Pixel Representation (%g) of ", first.pixelRepresentationNumber) +
                  SlicesNamed(slices, all) +
                  " is neither 0 (unsigned) nor 1 (signed); the samples were read as unsigned.\n";
  }
  if (plan.rescaleDiffers)
    plan.notes += "Some slices had another rescale; their values were brought to the first "
                  "slice's rescale.\n";
  // A negative slope is valid, and rare enough that a file giving one may be wrong: the user is
  // told that its higher samples were read as the lower values.
  std::vector<size_t> negative;
  for (size_t i = 0; i < slices.size(); ++i)
    if (slices[i].rescaleSlope < 0) negative.push_back(i);
  if (!negative.empty())
    plan.notes += "The Rescale Slope of " + SlicesNamed(slices, negative, false) +
                  Printed(" is negative (%g), which few files give; it was read as given (a "
                          "higher sample is a lower value).\n",
                          slices[negative.front()].rescaleSlope);
  if (!first.hasPixelSpacing)
    plan.notes += (first.pixelSpacingFault.empty()
                       ? std::string("The slices have no Pixel Spacing")
                       : "The Pixel Spacing of the slices " + first.pixelSpacingFault +
                             ", which cannot be right") +
                  "; their pixels are shown " + MarkedLength(1.0) +
                  " wide, and lengths across a slice are not true lengths.\n";

  // Slices at the place of the previous one are left out.
  const std::vector<std::pair<size_t, size_t>> atPlace = SlicesAtPlaceOfPrevious(slices);
  std::vector<SliceRecord> dropped;
  for (auto at = atPlace.rbegin(); at != atPlace.rend(); ++at) {
    dropped.insert(dropped.begin(), std::move(slices[at->second]));
    slices.erase(slices.begin() + static_cast<std::ptrdiff_t>(at->second));
  }
  plan.notes += DuplicatesNote(dropped, "");

  const size_t n = slices.size();
  plan.firstDistance = slices.front().distance;
  plan.shiftColumns.assign(n, 0.0);
  plan.shiftRows.assign(n, 0.0);
  if (n == 1) {
    plan.ok = true;
    plan.depth = 1;
    plan.spacing = first.hasSliceThickness && first.sliceThickness >= kSmallestVoxelMm &&
                           first.sliceThickness <= kLargestVoxelMm
                       ? first.sliceThickness
                       : 0;
    return plan;
  }

  std::vector<double> gaps;
  for (size_t i = 1; i < n; ++i) gaps.push_back(slices[i].distance - slices[i - 1].distance);
  std::vector<double> ordered = gaps;
  std::sort(ordered.begin(), ordered.end());
  const double median = ordered[(ordered.size() - 1) / 2];
  const double extent = slices.back().distance - slices.front().distance;
  const double mean = extent / static_cast<double>(n - 1);
  const bool even = std::all_of(gaps.begin(), gaps.end(), [&](double g) {
    return std::fabs(g - mean) <= kGapTolerance * mean;
  });

  // In-plane steps of the positions off the normal (a sheared, gantry-tilted stack).
  const double* r = first.orientation;
  const double* c = first.orientation + 3;
  const double normal[3] = {r[1] * c[2] - r[2] * c[1], r[2] * c[0] - r[0] * c[2],
                            r[0] * c[1] - r[1] * c[0]};
  double largestShift = 0.0;
  std::vector<double> offRow(n), offColumn(n);  // in-plane offset from the first slice, in mm
  // Pixel Spacing is (row spacing, column spacing): columns step by the second value.
  const double columnStep = first.hasPixelSpacing ? first.pixelSpacing[1] : 1.0;
  const double rowStep = first.hasPixelSpacing ? first.pixelSpacing[0] : 1.0;
  for (size_t i = 0; i < n; ++i) {
    double offset[3];
    const double along = slices[i].distance - slices[0].distance;
    for (int k = 0; k < 3; ++k)
      offset[k] = slices[i].position[k] - slices[0].position[k] - along * normal[k];
    offRow[i] = offset[0] * r[0] + offset[1] * r[1] + offset[2] * r[2];
    offColumn[i] = offset[0] * c[0] + offset[1] * c[1] + offset[2] * c[2];
    largestShift = std::max(largestShift, std::hypot(offRow[i], offColumn[i]));
    plan.shiftColumns[i] = offRow[i] / columnStep;
    plan.shiftRows[i] = offColumn[i] / rowStep;
  }
  const bool sheared = largestShift > kShearToleranceMm;

  // Slices closer or farther apart than any volume's voxels are damaged positions.
  if (!(mean >= kSmallestVoxelMm && mean <= kLargestVoxelMm))
    return Refuse(Printed("The slices lie %.3g mm apart along their normal, which cannot be right "
                         "(a volume's slices lie %.3g to %.3g mm apart).",
                         mean, kSmallestVoxelMm, kLargestVoxelMm));
  if (even && !sheared) {
    plan.ok = true;
    plan.depth = static_cast<int32_t>(n);
    plan.spacing = mean;
    return plan;
  }

  // A regular grid along the normal: the usual gap of the stack, with a grid slice in the place
  // of each missing one; otherwise as many grid slices as files. A gap holds missing slices only
  // when it is a whole multiple of the usual gap, stands alone (the gaps beside it are not as
  // large: a run of them is a part of the stack with thicker slices) and is wider than the
  // slices beside it are thick.
  const double step = median;
  size_t missing = 0;
  if (step > 0.0)
    for (size_t i = 0; i < gaps.size(); ++i) {
      const double g = gaps[i];
      const double multiple = std::round(g / step);
      if (multiple < 2.0 || std::fabs(g - multiple * step) > kMissingTolerance * step) continue;
      const auto alike = [&](size_t k) {
        return k < gaps.size() && std::fabs(gaps[k] - g) <= kMissingTolerance * step;
      };
      if ((i > 0 && alike(i - 1)) || alike(i + 1)) continue;
      const auto thick = [&](const SliceRecord& slice) {
        return slice.hasSliceThickness && slice.sliceThickness >= g - kMissingTolerance * step;
      };
      if (thick(slices[i]) && thick(slices[i + 1])) continue;
      missing += static_cast<size_t>(multiple) - 1;
    }
  const double slicesOnGrid = static_cast<double>(n + missing);
  if (!(step > 0.0) || slicesOnGrid > static_cast<double>(kMaxGridGrowth * n + 16))
    return Refuse(Printed("The gaps between the slices vary too much (from %.3g to %.3g mm) to "
                         "give one volume.",
                         ordered.front(), ordered.back()));
  plan.ok = true;
  plan.resample = true;
  plan.depth = static_cast<int32_t>(slicesOnGrid);
  plan.spacing = extent / (plan.depth - 1);
  if (!(plan.spacing >= kSmallestVoxelMm))
    return Refuse(Printed("The slices lie %.3g mm apart along their normal, which cannot be right "
                         "(a volume's slices lie %.3g to %.3g mm apart).",
                         plan.spacing, kSmallestVoxelMm, kLargestVoxelMm));
  if (!even) {
    if (missing > 0)
      plan.notes += std::to_string(missing) + " slice(s) missing from the series.\n";
    plan.notes += "The slice spacing was uneven (" + MarkedLength(ordered.front()) + " to " +
                  MarkedLength(ordered.back()) +
                  "); the volume was resampled to a regular spacing of " +
                  MarkedLength(plan.spacing) + ".\n";
  }
  if (sheared) plan.notes += ShearNotes(slices, offRow, offColumn, std::min(rowStep, columnStep));
  return plan;
}

}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
