/*
 * Turns a volume's scalars and transfer functions into 15-bit lookup tables, sets up image memory
 * and ray geometry, and casts the slab on several threads. RenderToImage drives it: it refreshes
 * the tables, lets the subclass prepare its geometry and its cast, derives the raw-voxel table,
 * then runs the threads, which enter through CastThread and reach the subclass's
 * GenerateImageOnThread. Clipping and fixed-point conversion are tools for the subclass's ray
 * set-up and read VoxelBounds, VoxelSpacing and SampleDistance, so those must be set first. The
 * tables are written before the threads start, and the rows are shared out through the atomic
 * NextRow.
 */
#include "vtkext/SlabRayCastMapper.h"

#include <vtkColorTransferFunction.h>
#include <vtkCommand.h>
#include <vtkDataArray.h>
#include <vtkFixedPointRayCastImage.h>
#include <vtkImageData.h>
#include <vtkInformation.h>
#include <vtkMultiThreader.h>
#include <vtkPiecewiseFunction.h>
#include <vtkPointData.h>
#include <vtkStreamingDemandDrivenPipeline.h>
#include <vtkTimerLog.h>
#include <vtkVolume.h>
#include <vtkVolumeProperty.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

#include "vtkext/SlabAverageHelpers.h"
#include "vtkext/Threader.h"

namespace {

// 1.0 in the 15-bit fixed-point format. The inline ToFixedPointRay in the header has its own copy
// of this value, and positions and steps only agree while both are equal.
constexpr double kFixedPointScale = 32767.0;

// Clamps to 0..1 and rounds to nearest: 0.5 gives 16383.5 + 0.5 = 16384, and 1.0 gives 32767, so a
// result never needs the sixteenth bit.
unsigned short ToTableValue(double v) {
  return static_cast<unsigned short>(std::clamp(v, 0.0, 1.0) * kFixedPointScale + 0.5);
}

// Doubles from 32 until n fits: 32 stays 32, 33 gives 64, and anything smaller, zero included,
// gives 32.
int PowerOfTwoAtLeast32(int n) {
  int size = 32;
  while (size < n) size *= 2;
  return size;
}

}  // namespace

CSlabRayCastMapper::CSlabRayCastMapper() {
  Threader = vtkMultiThreader::New();
  RayCastImage = vtkFixedPointRayCastImage::New();
  // The three arrays have no initialisers in the class, so without this they would hold
  // indeterminate values until the first table build.
  std::memset(ColorTable, 0, sizeof(ColorTable));
  std::memset(ScalarOpacityTable, 0, sizeof(ScalarOpacityTable));
  std::memset(GradientOpacityTable, 0, sizeof(GradientOpacityTable));
}

CSlabRayCastMapper::~CSlabRayCastMapper() {
  Threader->Delete();
  RayCastImage->Delete();
  // Both arrays are owned here and swap roles in ComputeRowBounds; they are still null if no image
  // was ever allocated, which delete[] accepts.
  delete[] RowBounds;
  delete[] OldRowBounds;
}

int CSlabRayCastMapper::FillInputPortInformation(int port, vtkInformation* info) {
  return vtkVolumeMapper::FillInputPortInformation(port, info);
}

void CSlabRayCastMapper::PrintSelf(ostream& os, vtkIndent indent) {
  vtkVolumeMapper::PrintSelf(os, indent);
  os << indent << "Sample Distance: " << SampleDistance << "\n";
  os << indent << "Image Sample Distance: " << ImageSampleDistance << "\n";
  os << indent << "Intermix Intersecting Geometry: "
     << (IntermixIntersectingGeometry ? "On\n" : "Off\n");
  os << indent << "ShadingRequired: " << ShadingRequired << "\n";
  os << indent << "GradientOpacityRequired: " << GradientOpacityRequired << "\n";
  os << indent << "TableShift: " << TableShift[0] << " " << TableShift[1] << " " << TableShift[2]
     << " " << TableShift[3] << "\n";
  os << indent << "TableScale: " << TableScale[0] << " " << TableScale[1] << " " << TableScale[2]
     << " " << TableScale[3] << "\n";
}

void CSlabRayCastMapper::SetSampleDistance(float distance) {
  // Modified is called only on a real change, so setting the same distance again does not make the
  // mapper look newer to the pipeline.
  if (SampleDistance != distance) {
    SampleDistance = distance;
    Modified();
  }
}

void CSlabRayCastMapper::SetImageSampleDistance(float distance) {
  // Clamping before the comparison means that a repeated out-of-range value, say 0.01 when 0.1 is
  // already stored, counts as no change.
  const float clamped = std::clamp(distance, 0.1f, 100.0f);
  if (ImageSampleDistance != clamped) {
    ImageSampleDistance = clamped;
    Modified();
  }
}

void CSlabRayCastMapper::SetIntermixIntersectingGeometry(int on) {
  const int clamped = std::clamp(on, 0, 1);
  if (IntermixIntersectingGeometry != clamped) {
    IntermixIntersectingGeometry = clamped;
    Modified();
  }
}

void CSlabRayCastMapper::GetTableShift(float out[4]) { std::copy(TableShift, TableShift + 4, out); }
void CSlabRayCastMapper::GetTableScale(float out[4]) { std::copy(TableScale, TableScale + 4, out); }

bool CSlabRayCastMapper::UsesNearestNeighbor(vtkVolume* volume) {
  if (!volume || !volume->GetProperty()) return true;
  return volume->GetProperty()->GetInterpolationType() == VTK_NEAREST_INTERPOLATION;
}

// Wraps the error macro for plain text; the line argument is ignored, so the message carries the
// position of this function.
void CSlabRayCastMapper::ReportError(const char* text, int /*line*/) {
  vtkErrorMacro(<< text);
}

// Rebuilds every lookup table if the input, property, blend mode or sample distance differs from
// the last build. False means either no scalars or tables already current, so callers look at
// TablesBuilt to know whether tables exist.
bool CSlabRayCastMapper::UpdateColorTables(vtkVolume* volume) {
  vtkImageData* input = GetImageInput();
  if (!input || !input->GetPointData() || !input->GetPointData()->GetScalars()) return false;
  vtkVolumeProperty* property = volume ? volume->GetProperty() : nullptr;
  // The property's modification time also covers its transfer functions, so editing a curve in
  // place is enough to trigger a rebuild.
  const vtkMTimeType propertyTime = property ? property->GetMTime() : 0;
  // The saved pointers are only compared, never dereferenced; the times catch an object that was
  // changed in place.
  if (TablesBuilt && SavedInput == input && SavedInputTime == input->GetMTime() &&
      SavedProperty == property && SavedPropertyTime == propertyTime &&
      SavedBlendMode == GetBlendMode() && SavedSampleDistance == SampleDistance) {
    return false;
  }
  vtkDataArray* scalars = input->GetPointData()->GetScalars();
  double range[2];
  scalars->GetRange(range, 0);
  const int type = scalars->GetDataType();
  int size;
  // A table index is (value + shift) * scale. Floating-point data, or a range wider than 32767, is
  // squeezed into 32768 entries. Narrower integer data gets one entry per value: a range of
  // -1024..3071 gives size 4096, shift 1024 and scale 1, so voxel -1000 reads entry 24. Either way
  // the size stays within the 32768 entries of the fixed arrays.
  if (type == VTK_FLOAT || type == VTK_DOUBLE || range[1] - range[0] > 32767) {
    size = 32768;
    TableShift[0] = static_cast<float>(-range[0]);
    // A constant volume keeps scale 1, which avoids dividing by a zero range.
    TableScale[0] = range[1] > range[0] ? static_cast<float>(32767.0 / (range[1] - range[0])) : 1.f;
  } else {
    size = static_cast<int>(range[1] - range[0] + 1);
    TableShift[0] = static_cast<float>(-range[0]);
    TableScale[0] = 1.f;
  }
  TableSize[0] = size;

  std::vector<double> colours(static_cast<size_t>(size) * 3);
  std::vector<double> opacities(static_cast<size_t>(size));
  std::vector<double> gradientOpacities(256);
  if (property && property->GetColorChannels(0) == 1 && property->GetGrayTransferFunction()) {
    std::vector<double> grey(static_cast<size_t>(size));
    property->GetGrayTransferFunction(0)->GetTable(range[0], range[1], size, grey.data());
    for (int i = 0; i < size; ++i) colours[3 * i] = colours[3 * i + 1] = colours[3 * i + 2] = grey[i];
  } else if (property) {
    property->GetRGBTransferFunction(0)->GetTable(range[0], range[1], size, colours.data());
  } else {
    // Without a property the colours form a linear grey ramp; the size test avoids 0 / 0 for a
    // single entry, which becomes white.
    for (int i = 0; i < size; ++i) {
      const double v = size > 1 ? static_cast<double>(i) / (size - 1) : 1.0;
      colours[3 * i] = colours[3 * i + 1] = colours[3 * i + 2] = v;
    }
  }
  if (property) {
    property->GetScalarOpacity(0)->GetTable(range[0], range[1], size, opacities.data());
    const double unit = property->GetScalarOpacityUnitDistance(0);
    // Only compositing accumulates opacity along the ray, so only there is it corrected for the
    // step length. With opacity 0.5, a sample distance of 2 and a unit distance of 1, the entry
    // becomes 1 - 0.5^2 = 0.75. This is why SampleDistance is part of the rebuild test.
    if (GetBlendMode() == vtkVolumeMapper::COMPOSITE_BLEND && unit > 0.0) {
      const double exponent = SampleDistance / unit;
      for (double& o : opacities) {
        if (o > 0.0001) o = 1.0 - std::pow(1.0 - o, exponent);
      }
    }
    if (range[1] > range[0]) {
      // The 256 entries span gradient magnitudes from zero to a quarter of the scalar range: a
      // range of 4000 covers 0..1000.
      property->GetGradientOpacity(0)->GetTable(0.0, (range[1] - range[0]) / 4.0, 256,
                                                gradientOpacities.data());
    }
  } else {
    std::fill(opacities.begin(), opacities.end(), 1.0);
  }
  for (int i = 0; i < size; ++i) {
    ColorTable[3 * i] = ToTableValue(colours[3 * i]);
    ColorTable[3 * i + 1] = ToTableValue(colours[3 * i + 1]);
    ColorTable[3 * i + 2] = ToTableValue(colours[3 * i + 2]);
    ScalarOpacityTable[i] = ToTableValue(opacities[i]);
  }
  for (int i = 0; i < 256; ++i) GradientOpacityTable[i] = ToTableValue(gradientOpacities[i]);
  // Greyness is judged on the rounded 15-bit values the averaging reads, not on the doubles; the
  // first coloured entry ends the loop.
  GreyTable = true;
  for (int i = 0; i < size && GreyTable; ++i)
    GreyTable = ColorTable[3 * i] == ColorTable[3 * i + 1] && ColorTable[3 * i] == ColorTable[3 * i + 2];
  WeightedTable.assign(static_cast<size_t>(size) * 4, 0u);
  // The two grey tables are left empty when any colour is not grey, so their pointers may be read
  // only while IsGreyTable is true.
  WeightedGreyTable.assign(GreyTable ? static_cast<size_t>(size) * 2 : 0u, 0u);
  PackedGreyTable.assign(GreyTable ? static_cast<size_t>(size) : 0u, 0u);
  for (int i = 0; i < size; ++i) {
    const uint32_t alpha = ScalarOpacityTable[i];
    // The largest product is 32767 * 32767 = 1073676289, which fits in 32 bits.
    for (int c = 0; c < 3; ++c) WeightedTable[4 * i + c] = ColorTable[3 * i + c] * alpha;
    WeightedTable[4 * i + 3] = alpha;
    if (GreyTable) {
      WeightedGreyTable[2 * i] = WeightedTable[4 * i];
      WeightedGreyTable[2 * i + 1] = alpha;
      // 512 samples of the largest weighted grey add up to about 5.5e11, below 2^40, so the low
      // sum cannot carry into the opacity; 512 opacities of 32767 total 16776704, which just fits
      // the 24 bits above.
      PackedGreyTable[i] = WeightedTable[4 * i] | (uint64_t{alpha} << kPackedShift);
    }
  }

  SavedInput = input;
  SavedInputTime = input->GetMTime();
  SavedProperty = property;
  SavedPropertyTime = propertyTime;
  SavedBlendMode = GetBlendMode();
  SavedSampleDistance = SampleDistance;
  TablesBuilt = true;
  // PrepareRawTable compares this count with the one it stored, which is how it learns that its
  // derived table is out of date.
  ++TableGeneration;
  return true;
}

// Makes the image memory fit and sets the rows to full width. Bounds are pairs of first and last
// pixel per memory row, both inclusive; an empty row has first = memory width and last = -1.
// False, with image and bounds untouched, for a size below one pixel.
bool CSlabRayCastMapper::ComputeRowBounds(int width, int height) {
  MinimumViewDistance = std::clamp(MinimumViewDistance, 0.001f, 0.999f);
  if (width < 1 || height < 1) return false;
  const int newSize[2] = {PowerOfTwoAtLeast32(width), PowerOfTwoAtLeast32(height)};
  int oldSize[2];
  RayCastImage->GetImageMemorySize(oldSize);
  // Memory is kept while it is large enough and at most four times the size wanted, so small
  // resizes do not reallocate. A width of 300 wants 512 and keeps anything up to 2048; a larger
  // block is given back.
  const bool keep = RowBounds && oldSize[0] >= width && oldSize[1] >= height &&
                    oldSize[0] <= 4 * newSize[0] && oldSize[1] <= 4 * newSize[1];
  RayCastImage->SetImageOrigin(0, 0);
  if (!keep) {
    RayCastImage->SetImageMemorySize(newSize[0], newSize[1]);
    RayCastImage->SetImageInUseSize(width, height);
    RayCastImage->AllocateImage();
    RayCastImage->ClearImage();
    delete[] RowBounds;
    delete[] OldRowBounds;
    RowBounds = new int[2 * static_cast<size_t>(newSize[1])];
    OldRowBounds = new int[2 * static_cast<size_t>(newSize[1])];
    // New memory is already cleared, so both sets of bounds start empty and the clearing loop
    // below finds nothing to do.
    for (int j = 0; j < newSize[1]; ++j) {
      RowBounds[2 * j] = OldRowBounds[2 * j] = newSize[0];
      RowBounds[2 * j + 1] = OldRowBounds[2 * j + 1] = -1;
    }
  } else {
    RayCastImage->SetImageInUseSize(width, height);
  }
  int memory[2];
  RayCastImage->GetImageMemorySize(memory);
  // Last frame's bounds become the old ones, and the other array is overwritten below. Both have
  // one pair per memory row, so the swap needs no copy.
  std::swap(RowBounds, OldRowBounds);
  unsigned short* image = RayCastImage->GetImage();
  // Runs over all memory rows, not just those in use, so that rows dropped by a lower image are
  // emptied and cleared too.
  for (int j = 0; j < memory[1]; ++j) {
    if (j < height) {
      RowBounds[2 * j] = 0;
      RowBounds[2 * j + 1] = width - 1;
    } else {
      RowBounds[2 * j] = memory[0];
      RowBounds[2 * j + 1] = -1;
    }
    // Clear what the previous bounds covered and the new ones do not.
    const int oldFirst = std::max(OldRowBounds[2 * j], 0);
    // The clamps turn an empty old row into first > last, which clear skips.
    const int oldLast = std::min(OldRowBounds[2 * j + 1], memory[0] - 1);
    const int newFirst = RowBounds[2 * j], newLast = RowBounds[2 * j + 1];
    unsigned short* row = image + static_cast<size_t>(j) * memory[0] * 4;
    auto clear = [row](int from, int to) {
      // A pixel is four 16-bit values, hence the factor 4 on the pointer and 8 bytes per pixel.
      if (from <= to) std::memset(row + static_cast<size_t>(from) * 4, 0, (to - from + 1) * 8u);
    };
    if (newFirst > newLast) {
      clear(oldFirst, oldLast);
    } else {
      clear(oldFirst, std::min(oldLast, newFirst - 1));
      // When the width shrinks from 300 to 200, old 0..299 against new 0..199 clears 200..299
      // here, while the call above gets 0..-1 and does nothing. Pixels inside the new bounds keep
      // their old content until the cast writes them.
      clear(std::max(oldFirst, newLast + 1), oldLast);
    }
  }
  RayCastImage->UseZBufferOff();
  return true;
}

// Sets the box that rays are clipped to, in voxel indices with both ends inclusive: the whole
// volume, or the cropping box when sub-volume cropping is on. Without an input the previous bounds
// stay.
void CSlabRayCastMapper::ComputeVoxelBounds(bool /*clampAllPlanes*/) {
  vtkImageData* input = GetImageInput();
  if (!input) return;
  int dims[3];
  input->GetDimensions(dims);
  for (int a = 0; a < 3; ++a) {
    VoxelBounds[2 * a] = 0.0;
    VoxelBounds[2 * a + 1] = dims[a] - 1;
  }
  if (GetCropping() && GetCroppingRegionFlags() == VTK_CROP_SUBVOLUME) {
    ConvertCroppingRegionPlanesToVoxels();
    for (int a = 0; a < 3; ++a) {
      double lo = std::clamp(VoxelCroppingRegionPlanes[2 * a], 0.0, dims[a] - 1.0);
      double hi = std::clamp(VoxelCroppingRegionPlanes[2 * a + 1], 0.0, dims[a] - 1.0);
      // The pair is sorted because clipping relies on low <= high, whichever order the planes
      // arrive in.
      VoxelBounds[2 * a] = std::min(lo, hi);
      VoxelBounds[2 * a + 1] = std::max(lo, hi);
    }
  }
  input->GetSpacing(VoxelSpacing);
}

// Moves both ends along the segment onto the box, one axis at a time. On false, start and end may
// already have been moved, so the caller must not use them.
bool CSlabRayCastMapper::ClipToVoxelBounds(double start[3], double end[3]) const {
  // Most rays lie wholly inside: nothing to move (NaN positions fail this and go the long way).
  bool inside = true;
  for (int a = 0; a < 3; ++a) {
    inside = inside && start[a] >= VoxelBounds[2 * a] && start[a] <= VoxelBounds[2 * a + 1] &&
             end[a] >= VoxelBounds[2 * a] && end[a] <= VoxelBounds[2 * a + 1];
  }
  if (inside) return true;
  // The direction is taken once, before any end moves, so that each later shift still follows the
  // original line.
  double d[3] = {end[0] - start[0], end[1] - start[1], end[2] - start[2]};
  for (int a = 0; a < 3; ++a) {
    const double lo = VoxelBounds[2 * a], hi = VoxelBounds[2 * a + 1];
    // Move the start forwards onto the box.
    if (start[a] < lo) {
      // A start below the box with no movement upwards on this axis can never enter it; the test
      // also keeps the division away from zero.
      if (d[a] <= 0.0) return false;
      // With start -2, end 6 and low bound 0, t is 2 / 8 = 0.25, and every other axis advances by
      // a quarter of its own length.
      const double t = (lo - start[a]) / d[a];
      for (int b = 0; b < 3; ++b) start[b] += t * d[b];
      // Written exactly, since start + t * d may miss the bound by a rounding error.
      start[a] = lo;
    } else if (start[a] > hi) {
      if (d[a] >= 0.0) return false;
      const double t = (hi - start[a]) / d[a];
      for (int b = 0; b < 3; ++b) start[b] += t * d[b];
      start[a] = hi;
    }
    // Move the end backwards onto the box.
    if (end[a] < lo) {
      if (d[a] >= 0.0) return false;
      const double t = (lo - end[a]) / d[a];
      for (int b = 0; b < 3; ++b) end[b] += t * d[b];
      end[a] = lo;
    } else if (end[a] > hi) {
      if (d[a] <= 0.0) return false;
      const double t = (hi - end[a]) / d[a];
      for (int b = 0; b < 3; ++b) end[b] += t * d[b];
      end[a] = hi;
    }
  }
  // A shift for a later axis can push an axis already handled out through its far side, which
  // means the segment misses the box. The tolerance forgives only rounding.
  for (int a = 0; a < 3; ++a) {
    const double eps = 1e-9;
    if (start[a] < VoxelBounds[2 * a] - eps || start[a] > VoxelBounds[2 * a + 1] + eps ||
        end[a] < VoxelBounds[2 * a] - eps || end[a] > VoxelBounds[2 * a + 1] + eps)
      return false;
  }
  // If the start has passed the end, the clipped segment points against the original direction and
  // nothing lies inside. A NaN makes this comparison false as well, so such rays are rejected.
  const double dot = (end[0] - start[0]) * d[0] + (end[1] - start[1]) * d[1] +
                     (end[2] - start[2]) * d[2];
  return dot >= 0.0;
}

void CSlabRayCastMapper::ToFixedPointRay(double start[3], double end[3], unsigned int pos[3],
                                         unsigned int dir[3], unsigned int* numSteps) const {
  // A fresh memo means nothing is reused, so this overload suits single rays; rows of parallel
  // rays should share one memo.
  StepMemo memo;
  ToFixedPointRay(start, end, pos, dir, numSteps, memo);
}

// Works out the fixed-point step for direction d. The memo is keyed on d alone, so it must not
// outlive a change of SampleDistance or VoxelSpacing.
void CSlabRayCastMapper::ComputeStep(const double d[3], StepMemo& memo) const {
  // The length is measured in world units, while d itself is in voxels.
  const double length = std::sqrt(d[0] * VoxelSpacing[0] * d[0] * VoxelSpacing[0] +
                                  d[1] * VoxelSpacing[1] * d[1] * VoxelSpacing[1] +
                                  d[2] * VoxelSpacing[2] * d[2] * VoxelSpacing[2]);
  for (int a = 0; a < 3; ++a) memo.d[a] = d[a];
  // A stored step count belongs to the old step, so it is dropped with it.
  memo.counted = false;
  if (length <= 0.0) {
    // dir is left as it was here; ToFixedPointRay tests zeroLength before it reads the step.
    memo.zeroLength = true;
    memo.valid = true;
    return;
  }
  memo.zeroLength = false;
  const double factor = SampleDistance / length;
  for (int a = 0; a < 3; ++a) {
    const double step = d[a] * factor;
    const unsigned int magnitude =
        static_cast<unsigned int>(std::fabs(step) * kFixedPointScale + 0.5);
    // The top bit marks a step that is not negative and the rest is its magnitude. For d = 10
    // voxels along an axis of spacing 2 and a sample distance of 1, the length is 20, the step 0.5
    // voxel, and the stored value 0x80000000 | 16384.
    memo.dir[a] = magnitude | (step >= 0.0 ? 0x80000000u : 0u);
  }
  memo.valid = true;
}

// Plain fallback through the virtual ComputeRayInfo, pixel by pixel; an override must yield the
// same rays.
void CSlabRayCastMapper::ComputeRowRays(int y, int first, int count, Ray* rays) {
  for (int i = 0; i < count; ++i)
    ComputeRayInfo(first + i, y, rays[i].pos, rays[i].dir, &rays[i].numSteps);
}

namespace {
VTK_THREAD_RETURN_TYPE CastThread(void* arg) {
  auto* info = static_cast<vtkMultiThreader::ThreadInfo*>(arg);
  auto* mapper = static_cast<CSlabRayCastMapper*>(info->UserData);
  if (!mapper) {
    vtkGenericWarningMacro("\nIrrecoverable error: no mapper specified");
    return VTK_THREAD_RETURN_VALUE;
  }
  mapper->GenerateImageOnThread(info->ThreadID, info->NumberOfThreads);
  return VTK_THREAD_RETURN_VALUE;
}
}  // namespace

// Must follow UpdateColorTables, whose grey table it expands, and finish before the threads start,
// as they read the result without a lock.
void CSlabRayCastMapper::PrepareRawTable() {
  vtkImageData* input = GetImageInput();
  const int type = input ? input->GetScalarType() : -1;
  if (!GreyTable || (type != VTK_UNSIGNED_SHORT && type != VTK_SHORT)) {
    RawTableReady = false;
    return;
  }
  // Nothing to do while both the voxel type and the table generation match; the type matters
  // because the same 16 bits mean different values when signed.
  if (RawTableReady && RawTableType == type && RawTableGeneration == TableGeneration) return;
  // One entry for each possible 16-bit pattern, so any voxel is a valid index.
  RawPackedGreyTable.resize(65536);
  RawTableReady = BuildRawPackedGreyTable(this, type, RawPackedGreyTable.data());
  RawTableType = type;
  RawTableGeneration = TableGeneration;
}

vtkImageData* CSlabRayCastMapper::GetImageInput() {
  // Gives null both for no input and for an input that is not image data.
  return vtkImageData::SafeDownCast(GetInput());
}

// Runs one frame on the calling thread and leaves the result in RayCastImage. When it stops early,
// no render events are sent and no rays are cast.
void CSlabRayCastMapper::RenderToImage(vtkVolume* volume, int width, int height,
                                       bool reinitialise) {
  Timer->StartTimer();
  OldSampleDistance = SampleDistance;
  OldImageSampleDistance = ImageSampleDistance;
  RayCastImage->SetImageSampleDistance(ImageSampleDistance);
  RayCastImage->SetImageViewportSize(static_cast<int>(width / ImageSampleDistance),
                                     static_cast<int>(height / ImageSampleDistance));
  vtkImageData* input = GetImageInput();
  if (reinitialise) {
    if (!input) {
      ReportError("No Input!", __LINE__);
    } else {
      if (vtkAlgorithm* producer = GetInputAlgorithm()) {
        // The pipeline must be updated before the tables are built, since they depend on the
        // input's scalar range and modification time.
        producer->UpdateInformation();
        producer->UpdateWholeExtent();
      }
      Volume = volume;
      UpdateColorTables(volume);
    }
  }
  // Without reinitialise the tables are built only if none exist yet; later changes to the
  // property or input wait for a call with reinitialise set.
  if (!TablesBuilt && input && !reinitialise) {
    Volume = volume;
    UpdateColorTables(volume);
  }
  if (!PrepareGeometry(width, height) || !RowBounds || !TablesBuilt) {
    SampleDistance = OldSampleDistance;
    ImageSampleDistance = OldImageSampleDistance;
    Timer->StopTimer();
    return;
  }
  // Runs after PrepareGeometry and before the threads, because what it works out is shared by
  // every ray of the cast.
  PrepareCast();
  PrepareRawTable();
  InvokeEvent(vtkCommand::VolumeMapperRenderStartEvent, nullptr);
  // The threads are the process's kept render threads, as many as the multithreader would
  // start; rows go to whichever thread is free, and a thread the system holds back until the
  // rows are done is not waited for.
  NextRow.store(0);
  const std::function<void(int, int)> cast = [this](int threadID, int threadCount) {
    vtkMultiThreader::ThreadInfo info{};
    info.ThreadID = threadID;
    info.NumberOfThreads = threadCount;
    info.UserData = this;
    CastThread(&info);
  };
  // At least one thread is requested, so the rows are cast even if the threader reports none.
  VtkExtensionsAPI::RenderThreadPool::Instance().RunShared(
      std::max(1, Threader->GetNumberOfThreads()), cast);
  // Closes the hand-out again, so RowsHandedOut is false between frames.
  NextRow.store(-1);
  InvokeEvent(vtkCommand::VolumeMapperRenderEndEvent, nullptr);
  Timer->StopTimer();
  TimeToDraw = Timer->GetElapsedTime();
  SampleDistance = OldSampleDistance;
}
