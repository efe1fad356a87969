#include "processing/ArchDetection.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "image/ZDBuffer.h"
#include "image/ZDVolume.h"
#include "processing/Algorithm_Sum.h"
#include "processing/BufferTools.h"
#include "processing/FilterProgress.h"
#include "processing/ImageBufferOps.h"
#include "processing/Volume3DParallel.h"
#include "processing/ZDHistogram.h"

namespace {

// The projection works on 12-bit samples: 4096 histogram bins.
constexpr int kProjectionBits = 12;
constexpr int32_t kProjectionMax = (1 << kProjectionBits) - 1;
// 5 x 5 median of each sampled slice (morphology mode 6).
constexpr int32_t kMedianMode = 6;
constexpr int32_t kMedianSize = 5;
// Histogram smoothing: three moving averages, then counters below this are dropped.
constexpr int32_t kAverageWindow = 5;
constexpr int kAveragePasses = 3;
constexpr int64_t kSmallestCount = 15;
// Bone lies this far above the soft-tissue peak; a slice that is mostly air is cut this far above
// its air peak instead (at 2510 where air is stored as 0).
constexpr int32_t kAbovePeak = 510;
constexpr int32_t kAboveAirPeak = 2510;
// A slice peak at or below this many Hounsfield units is air.
constexpr double kAirPeakHu = -800.0;
// The lowest Hounsfield value the 12-bit scale holds (air and below).
constexpr double kScaleFloorHu = -1024.0;
// Slices whose normal is within about 45 degrees of the patient's long axis are axial.
constexpr double kAxialCosine = 0.7;

BufferTools* CurrentTools() {
  uint8_t option = 0;
  return BufferTools::GetInstance(3, option);
}

int ProjectionThreads() {
  const int configured = GetVolume3DThreadCount();
  if (configured > 0) return configured;
  const unsigned hardware = std::thread::hardware_concurrency();
  return hardware == 0 ? 1 : static_cast<int>(hardware);
}

// The detection's 12-bit scale (see ArchScanInfo): each stored sample to its value on it.
class SampleScale {
 public:
  SampleScale(const ZDPixelType& type, const ArchScanInfo& scan)
      : bytes_(type.GetStorageBytes()), signed_(!type.isUnsigned) {
    const bool rescaled = scan.hasRescale && scan.slope > 0.0 && std::isfinite(scan.slope) &&
                          std::isfinite(scan.intercept);
    const double slope = rescaled ? scan.slope : 1.0;
    const double intercept = rescaled ? scan.intercept : 0.0;
    floor_ = scan.ScaleFloorHu(signed_, type.bits);
    // Unsigned samples already on the scale: clamping is all the mapping does.
    identity_ = !signed_ && bytes_ == 2 && slope == 1.0 && intercept == floor_;
    if (identity_ || (bytes_ != 1 && bytes_ != 2)) return;
    lut_.resize(bytes_ == 1 ? 256 : 65536);
    for (size_t raw = 0; raw < lut_.size(); ++raw) {
      double sample = static_cast<double>(raw);
      if (signed_) sample = bytes_ == 1 ? static_cast<int8_t>(raw) : static_cast<int16_t>(raw);
      lut_[raw] = static_cast<uint16_t>(
          std::clamp(std::lround(slope * sample + intercept - floor_), 0L, long{kProjectionMax}));
    }
  }

  bool IsValid() const { return identity_ || !lut_.empty(); }
  bool IsIdentity() const { return identity_; }
  int32_t ValueOfHu(double hu) const {
    return static_cast<int32_t>(std::clamp(std::floor(hu - floor_), 0.0, double{kProjectionMax}));
  }
  // One sample of the slice on the scale.
  int32_t At(const ZDBuffer2D& slice, int32_t x, int32_t y) const {
    const uint8_t* at = slice.planes[0] + slice.RowOffset(y) + static_cast<size_t>(bytes_) * x;
    if (bytes_ == 1) return identity_ ? *at : lut_[*at];
    uint16_t raw;
    std::memcpy(&raw, at, 2);
    return identity_ ? std::min<int32_t>(raw, kProjectionMax) : lut_[raw];
  }
  // `out`: 12-bit unsigned of the slice's size.
  void Map(const ZDBuffer2D& slice, ZDBuffer2D& out) const {
    for (int32_t y = 0; y < slice.height; ++y) {
      const uint8_t* from = slice.planes[0] + slice.RowOffset(y);
      auto* to = reinterpret_cast<uint16_t*>(out.planes[0] + out.RowOffset(y));
      if (bytes_ == 1) {
        for (int32_t x = 0; x < slice.width; ++x) to[x] = lut_[from[x]];
      } else {
        for (int32_t x = 0; x < slice.width; ++x) {
          uint16_t raw;
          std::memcpy(&raw, from + 2 * x, 2);
          to[x] = lut_[raw];
        }
      }
    }
  }

 private:
  int bytes_;
  bool signed_;
  double floor_ = 0.0;
  bool identity_ = false;
  std::vector<uint16_t> lut_;
};

// The slice's samples on the detection's scale: the slice itself when it is on it already, else
// `work` filled with them.
const ZDBuffer2D* OnScale(BufferTools* tools, const SampleScale& scale, ZDBuffer2D& slice,
                          ZDImage& work) {
  if (scale.IsIdentity()) {
    if (slice.bits <= kProjectionBits) {
      slice.bits = kProjectionBits;
      return &slice;
    }
    slice.bits = kProjectionBits;
    return ThresholdWithTools(tools, &slice, &work, 0, kProjectionMax, 0, kProjectionMax)
               ? &work
               : nullptr;
  }
  scale.Map(slice, work);
  return &work;
}

// Work images of one sampled slice. Each slot is used by one thread at a time.
class SliceBinariser {
 public:
  // `slice`: the 12-bit unsigned layout of the volume's slices.
  bool Prepare(const ZDBufferInfo& slice, bool keepDensest) {
    keepDensest_ = keepDensest;
    if (keepDensest && (!densest_.AllocateAs(slice, 1) ||
                        !FillWithValue(CurrentTools(), &densest_, 0, 0)))
      return false;
    return clamped_.AllocateAs(slice, 1) && binary_.AllocateAs(slice, 1) &&
           counts_.CreateFor(slice) && smoothed_.CreateFor(slice);
  }

  // Slice z, median filtered, becomes `weight` where it is brighter than its soft tissue and 0
  // elsewhere.
  bool Run(BufferTools* tools, const SampleScale& scale, const ZDVolume& volume, int32_t z,
           int32_t weight, int32_t airLimit) {
    ZDBuffer2D view;
    if (!volume.GetSliceBuffer(view, z)) return false;
    view.isUnsigned = true;
    const ZDBuffer2D* source = OnScale(tools, scale, view, clamped_);
    if (source == nullptr) return false;
    if (!ApplyPairOperation(source, tools, &binary_, kMedianMode, kMedianSize)) return false;
    if (keepDensest_) KeepDensest();

    if (!ComputeHistogram(tools, &binary_, &counts_)) return false;
    if (!MovingAverageHistogram(&counts_, &smoothed_, kAverageWindow)) return false;
    for (int pass = 1; pass < kAveragePasses; ++pass)
      if (!MovingAverageHistogram(&smoothed_, &smoothed_, kAverageWindow)) return false;
    if (!ClearSmallCounts(tools, kSmallestCount, &smoothed_, 0)) return false;
    int32_t peak = 0;
    if (!smoothed_.ArgMax(&peak, 0, smoothed_.GetBinCount(), 0)) return false;

    const auto largest = static_cast<int32_t>(binary_.GetMaxValue(true));
    const int32_t level =
        std::min(peak + (peak <= airLimit ? kAboveAirPeak : kAbovePeak), largest);
    return BinarizeRange(tools, &binary_, &binary_, level, largest, 0, weight);
  }

  const ZDBuffer2D& Binary() const { return binary_; }
  const ZDImage& Densest() const { return densest_; }

 private:
  void KeepDensest() {
    for (int32_t y = 0; y < binary_.height; ++y) {
      const auto* from = reinterpret_cast<const uint16_t*>(binary_.planes[0] + binary_.RowOffset(y));
      auto* to = reinterpret_cast<uint16_t*>(densest_.planes[0] + densest_.RowOffset(y));
      for (int32_t x = 0; x < binary_.width; ++x) to[x] = std::max(to[x], from[x]);
    }
  }

  bool keepDensest_ = false;
  ZDImage clamped_;
  ZDImage binary_;
  ZDImage densest_;
  ZDHistogram counts_;
  ZDHistogram smoothed_;
};

// The 12-bit unsigned layout of the volume's slices; false without a slice 0.
bool ScaleLayout(const ZDVolume& volume, ZDBuffer2D& first) {
  if (!volume.GetSliceBuffer(first, 0)) return false;
  first.bits = kProjectionBits;
  first.isUnsigned = true;
  return true;
}

// Listener calls at the stage boundaries.
class ProgressPoints {
 public:
  explicit ProgressPoints(FilterProgress* listener) : listener_(listener) {}
  // False when the listener asks to stop.
  bool Reached(double fraction) const {
    if (listener_ == nullptr) return true;
    bool cancel = false;
    listener_->Notify(&fraction, &cancel);
    return !cancel;
  }

 private:
  FilterProgress* listener_;
};

ArchImageView ViewOf(const ZDBuffer2D& image) {
  if (image.GetStorageBytes() != 2) return {};
  return {image.planes[0], image.width, image.height, static_cast<ptrdiff_t>(image.stride)};
}

bool HoldsSomething(const ZDBuffer2D& image) {
  int32_t minimum = 0;
  int32_t maximum = 0;
  return MinMaxOfComponent(CurrentTools(), &image, &minimum, &maximum, 0) && maximum > 0;
}

}  // namespace

double ArchScanInfo::LengthScale() const {
  return pixelSpacing > 0.0 && std::isfinite(pixelSpacing)
             ? kReferencePixelSpacing / pixelSpacing
             : 1.0;
}

double ArchScanInfo::ScaleFloorHu(bool isSigned, int32_t bits) const {
  const bool rescaled =
      hasRescale && slope > 0.0 && std::isfinite(slope) && std::isfinite(intercept);
  const double s = rescaled ? slope : 1.0;
  const double i = rescaled ? intercept : 0.0;
  const int32_t stored = std::clamp(bits, 1, 16);
  const double lowest = isSigned ? -std::ldexp(1.0, stored - 1) : 0.0;
  return std::max(kScaleFloorHu, s * lowest + i);
}

int32_t ArchScanInfo::AirLimit(bool isSigned, int32_t bits) const {
  const double value = std::floor(kAirPeakHu - ScaleFloorHu(isSigned, bits));
  return static_cast<int32_t>(std::clamp(value, 0.0, static_cast<double>(kProjectionMax)));
}

ArchTeethEnd TeethEndOfSliceNormal(const double normal[3]) {
  const double length = std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
  if (!(length > 0.0) || !std::isfinite(length)) return ArchTeethEnd::Unknown;
  const double up = normal[2] / length;
  if (up > kAxialCosine) return ArchTeethEnd::FirstSlice;
  if (up < -kAxialCosine) return ArchTeethEnd::LastSlice;
  return ArchTeethEnd::Unknown;
}

ArchTeethEnd FindTeethEnd(const ZDVolume& volume, const ArchScanInfo& scan) {
  if (scan.teethEnd != ArchTeethEnd::Unknown) return scan.teethEnd;
  const SampleScale scale(volume, scan);
  ZDBuffer2D first;
  if (!scale.IsValid() || volume.GetLayoutState() != kZDVolumeLinear ||
      !ScaleLayout(volume, first))
    return ArchTeethEnd::FirstSlice;
  ZDImage work;
  if (!work.AllocateAs(first, 1)) return ArchTeethEnd::FirstSlice;
  const auto level = static_cast<uint16_t>(scale.ValueOfHu(kArchEnamelHu));
  // Voxels of enamel density in every second slice of the outer third at each end.
  const auto count = [&](int32_t from, int32_t to) {
    int64_t dense = 0;
    for (int32_t z = from; z < to; z += 2) {
      ZDBuffer2D view;
      if (!volume.GetSliceBuffer(view, z)) continue;
      view.isUnsigned = true;
      const ZDBuffer2D* slice = OnScale(CurrentTools(), scale, view, work);
      if (slice == nullptr) continue;
      for (int32_t y = 0; y < slice->height; ++y) {
        const auto* row = reinterpret_cast<const uint16_t*>(slice->planes[0] + slice->RowOffset(y));
        for (int32_t x = 0; x < slice->width; ++x) dense += row[x] >= level ? 1 : 0;
      }
    }
    return dense;
  };
  const int32_t third = std::max(1, volume.depth / 3);
  const int64_t atFirst = count(0, third);
  const int64_t atLast = count(volume.depth - third, volume.depth);
  return atLast > atFirst ? ArchTeethEnd::LastSlice : ArchTeethEnd::FirstSlice;
}

int32_t FindArchLevel(const ZDVolume& volume, const ArchScanInfo& scan, const ArchPointList& arch) {
  const SampleScale scale(volume, scan);
  if (!scale.IsValid() || volume.GetLayoutState() != kZDVolumeLinear) return -1;
  const int32_t level = scale.ValueOfHu(kArchToothHu);
  std::vector<int64_t> hits(static_cast<size_t>(std::max(0, volume.depth)), 0);
  int64_t total = 0;
  for (int32_t z = 0; z < volume.depth; ++z) {
    ZDBuffer2D slice;
    if (!volume.GetSliceBuffer(slice, z)) continue;
    for (const ArchPoint& p : arch) {
      const auto x = static_cast<int32_t>(std::lround(p.x));
      const auto y = static_cast<int32_t>(std::lround(p.y));
      if (x < 0 || y < 0 || x >= slice.width || y >= slice.height) continue;
      if (scale.At(slice, x, y) >= level) ++hits[z];
    }
    total += hits[z];
  }
  if (total == 0) return -1;
  int64_t below = 0;
  for (int32_t z = 0; z < volume.depth; ++z) {
    below += hits[z];
    if (2 * below >= total) return z;
  }
  return volume.depth - 1;
}

bool ProjectVolumeSlices(const ZDVolume& volume, ZDBuffer2D& projection) {
  return ProjectVolumeSlices(volume, ArchScanInfo{}, projection);
}

bool ProjectVolumeSlices(const ZDVolume& volume, const ArchScanInfo& scan,
                         ZDBuffer2D& projection, ZDImageMemory* densest) {
  BufferTools* tools = CurrentTools();
  ZDBuffer2D first;
  // Slices are rows of voxels only in the linear layout.
  if (tools == nullptr || volume.GetLayoutState() != kZDVolumeLinear ||
      !ScaleLayout(volume, first))
    return false;
  const SampleScale scale(volume, scan);
  if (!scale.IsValid() || !first.IsCompatible(projection)) return false;
  Algorithm_SumStretch sum(tools);
  if (!sum.Initialize(&first)) return false;
  // A sum without contrast is never stretched: the projection must not keep what it held.
  if (!FillWithValue(tools, &projection, 0, 0)) return false;

  // Every second slice from the far end; slices nearer the teeth weigh more. The slices of one
  // batch are binarised side by side and then summed in order (the sums are exact in floats,
  // so the order would not change them anyway).
  const int32_t depth = volume.depth;
  const bool teethFirst = FindTeethEnd(volume, scan) != ArchTeethEnd::LastSlice;
  const int32_t airLimit = scan.AirLimit(!volume.isUnsigned, volume.bits);
  const int32_t samples = (depth + 1) / 2;
  const int32_t batch = std::min(samples, 2 * ProjectionThreads());
  std::vector<std::unique_ptr<SliceBinariser>> slots;
  for (int32_t k = 0; k < batch; ++k) {
    slots.push_back(std::make_unique<SliceBinariser>());
    if (!slots.back()->Prepare(first, densest != nullptr)) return false;
  }
  for (int32_t start = 0; start < samples; start += batch) {
    const int32_t count = std::min(batch, samples - start);
    const bool ok = ParallelForRangeAll(count, 1, [&](int64_t begin, int64_t end) {
      for (int64_t k = begin; k < end; ++k) {
        const int32_t i = 2 * (start + static_cast<int32_t>(k));
        const int32_t z = teethFirst ? depth - 1 - i : i;
        if (!slots[k]->Run(tools, scale, volume, z, i + 1, airLimit)) return false;
      }
      return true;
    });
    if (!ok) return false;
    for (int32_t k = 0; k < count; ++k)
      if (!sum.SetInput(&slots[k]->Binary())) return false;
  }
  if (densest != nullptr) {
    if (!densest->AllocateAs(first, 1) || !FillWithValue(tools, densest, 0, 0)) return false;
    for (const auto& slot : slots) {
      const ZDImage& part = slot->Densest();
      for (int32_t y = 0; y < first.height; ++y) {
        const auto* from = reinterpret_cast<const uint16_t*>(part.planes[0] + part.RowOffset(y));
        auto* to = reinterpret_cast<uint16_t*>(densest->planes[0] + densest->RowOffset(y));
        for (int32_t x = 0; x < first.width; ++x) to[x] = std::max(to[x], from[x]);
      }
    }
  }
  return sum.Execute(&projection);
}

bool DetectDentalArch(const ZDVolume& volume, ArchPointList& output, FilterProgress* progress) {
  return DetectDentalArch(volume, ArchScanInfo{}, output, progress);
}

namespace {

enum class TraceResult { Found, NotFound, Stopped };

// The images the curve is traced on: the closed edges, the cleaned projection, the projection
// before cleaning and the densest values.
struct ArchImages {
  ZDImage edges, projection, uncleaned, densest;
};

// The curve stages over the images; `reached` hears each stage's fraction and may stop them.
TraceResult TraceArch(const ArchImages& images, const ArchScanInfo& scan, uint16_t toothLevel,
                      const std::function<bool(double)>& reached, ArchPointList& output) {
  const ZDImage& projection = images.projection;
  ArchPointList hull, resampled, vertices, snapped, centred, smoothed, fitted, inside;
  int orientation = 0;
  const struct Stage {
    double fraction;
    std::function<bool()> run;
  } stages[] = {
      {0.6, [&] { return ArchHullFromMask(ViewOf(images.edges), hull); }},
      {0.65,
       [&] { return ResampleCurveBySpline(hull, projection.width, projection.height, resampled); }},
      {0.7, [&] { return HullPointsInside(ViewOf(projection), vertices); }},
      {0.75, [&] { return SnapToNearest(vertices, ViewOf(projection), resampled, snapped); }},
      {0.8,
       [&] {
         centred = CentreOnBoneBand(snapped, ViewOf(projection), scan.LengthScale());
         return true;
       }},
      {0.83, [&] { return SmoothCurveBySpline(centred, smoothed); }},
      {0.85, [&] { return ArchOrientation(smoothed, orientation); }},
      {0.9,
       [&] {
         return FitArchPolynomial(smoothed, 2, orientation, 1, projection.width, projection.width,
                                  projection.height, fitted);
       }},
      // The parabola runs on to the border; its arms end a little past the last teeth.
      {0.95,
       [&] {
         inside = KeepInsideCircle(projection.width, fitted);
         const double pixel = scan.pixelSpacing > 0.0 && std::isfinite(scan.pixelSpacing)
                                  ? scan.pixelSpacing
                                  : ArchScanInfo::kReferencePixelSpacing;
         inside = EndArmsPastTeeth(inside, ViewOf(images.densest), toothLevel,
                                   kArchToothReachMm / pixel, kArchArmMarginMm / pixel,
                                   kArchToothGapMm / pixel);
         return true;
       }},
      // Never a curve that is not an arch: the caller then asks the user to draw it.
      {1.0,
       [&] {
         return IsPlausibleArch(smoothed, orientation, ViewOf(images.uncleaned),
                                scan.pixelSpacing) &&
                SimplifyArchPolyline(inside, 0.5, output);
       }},
  };
  for (const Stage& stage : stages) {
    if (!stage.run()) return TraceResult::NotFound;
    if (!reached(stage.fraction)) return TraceResult::Stopped;
  }
  return TraceResult::Found;
}

// The image turned left to right.
bool Mirror(const ZDImage& image, ZDImage& mirrored) {
  if (image.GetStorageBytes() != 2 || !mirrored.AllocateAs(image, 1)) return false;
  for (int32_t y = 0; y < image.height; ++y) {
    const auto* from = reinterpret_cast<const uint16_t*>(image.planes[0] + image.RowOffset(y));
    auto* to = reinterpret_cast<uint16_t*>(mirrored.planes[0] + mirrored.RowOffset(y));
    for (int32_t x = 0; x < image.width; ++x) to[image.width - 1 - x] = from[x];
  }
  return true;
}

}  // namespace

bool DetectDentalArch(const ZDVolume& volume, const ArchScanInfo& scan, ArchPointList& output,
                      FilterProgress* progress) {
  const ProgressPoints points(progress);
  if (!points.Reached(0.0)) return false;

  ArchImages images;
  ZDImage& projection = images.projection;
  const struct Stage {
    double fraction;
    std::function<bool()> run;
  } stages[] = {
      {0.05,
       [&] {
         ZDBuffer2D first;
         return ScaleLayout(volume, first) && projection.AllocateAs(first, 1);
       }},
      // A projection without anything bright holds no arch. The projection before cleaning is
      // where the curve is checked to lie on bright pixels; the densest values show where the
      // teeth are.
      {0.25,
       [&] {
         return ProjectVolumeSlices(volume, scan, projection, &images.densest) &&
                HoldsSomething(projection) && images.uncleaned.AllocateAs(projection, 1) &&
                CopyBufferWithTools(CurrentTools(), &projection, &images.uncleaned, false);
       }},
      {0.35, [&] { return CleanProjection(projection, projection, scan.AreaScale()); }},
      {0.45, [&] { return DetectArchEdges(projection, images.edges); }},
      {0.55, [&] { return CloseArchEdges(images.edges, images.edges, scan.LengthScale()); }},
  };
  for (const Stage& stage : stages)
    if (!stage.run() || !points.Reached(stage.fraction)) return false;

  const SampleScale scale(volume, scan);
  const auto toothLevel = static_cast<uint16_t>(scale.ValueOfHu(kArchToothHu));
  const TraceResult result = TraceArch(
      images, scan, toothLevel, [&](double fraction) { return points.Reached(fraction); }, output);
  if (result != TraceResult::NotFound) return result == TraceResult::Found;
  // The curve stages are not symmetric (hull opening, ray octants, ties): an arch they miss may
  // be found on the images turned left to right, which the same head scanned with its rows
  // running the other way gives.
  ArchImages mirrored;
  if (!Mirror(images.edges, mirrored.edges) || !Mirror(images.projection, mirrored.projection) ||
      !Mirror(images.uncleaned, mirrored.uncleaned) || !Mirror(images.densest, mirrored.densest))
    return false;
  ArchPointList turned;
  if (TraceArch(mirrored, scan, toothLevel, [](double) { return true; }, turned) !=
      TraceResult::Found)
    return false;
  output.clear();
  for (const ArchPoint& p : turned) output.push_back({projection.width - 1 - p.x, p.y});
  return points.Reached(1.0);
}
