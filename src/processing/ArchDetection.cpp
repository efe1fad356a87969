#include "processing/ArchDetection.h"

#include <algorithm>
#include <cmath>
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

// Work images of one sampled slice. Each slot is used by one thread at a time.
class SliceBinariser {
 public:
  bool Prepare(const ZDBufferInfo& slice) {
    return clamped_.AllocateAs(slice, 1) && binary_.AllocateAs(slice, 1) &&
           counts_.CreateFor(slice) && smoothed_.CreateFor(slice);
  }

  // Slice z, median filtered, becomes `weight` where it is brighter than its soft tissue and 0
  // elsewhere.
  bool Run(BufferTools* tools, const ZDVolume& volume, int32_t z, int32_t weight,
           int32_t airLimit) {
    ZDBuffer2D view;
    if (!volume.GetSliceBuffer(view, z)) return false;
    const ZDBuffer2D* source = &view;
    if (view.bits > kProjectionBits) {
      view.bits = kProjectionBits;
      if (!ThresholdWithTools(tools, &view, &clamped_, 0, kProjectionMax, 0, kProjectionMax))
        return false;
      source = &clamped_;
    }
    if (!ApplyPairOperation(source, tools, &binary_, kMedianMode, kMedianSize)) return false;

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

 private:
  ZDImage clamped_;
  ZDImage binary_;
  ZDHistogram counts_;
  ZDHistogram smoothed_;
};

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

int32_t ArchScanInfo::AirLimit() const {
  if (!hasRescale || !(slope > 0.0) || !std::isfinite(slope) || !std::isfinite(intercept))
    return 0;
  const double sample = std::floor((kAirPeakHu - intercept) / slope);
  return static_cast<int32_t>(std::clamp(sample, 0.0, static_cast<double>(kProjectionMax)));
}

bool ProjectVolumeSlices(const ZDVolume& volume, ZDBuffer2D& projection) {
  return ProjectVolumeSlices(volume, ArchScanInfo{}, projection);
}

bool ProjectVolumeSlices(const ZDVolume& volume, const ArchScanInfo& scan,
                         ZDBuffer2D& projection) {
  BufferTools* tools = CurrentTools();
  ZDBuffer2D first;
  // Slices are rows of voxels only in the linear layout.
  if (tools == nullptr || volume.GetLayoutState() != kZDVolumeLinear ||
      !volume.GetSliceBuffer(first, 0))
    return false;
  first.bits = kProjectionBits;
  if (!first.IsCompatible(projection)) return false;
  Algorithm_SumStretch sum(tools);
  if (!sum.Initialize(&first)) return false;
  // A sum without contrast is never stretched: the projection must not keep what it held.
  if (!FillWithValue(tools, &projection, 0, 0)) return false;

  // Every second slice from the last one; slices nearer slice 0 weigh more. The slices of one
  // batch are binarised side by side and then summed in order (the sums are exact in floats,
  // so the order would not change them anyway).
  const int32_t depth = volume.depth;
  const int32_t airLimit = scan.AirLimit();
  const int32_t samples = (depth + 1) / 2;
  const int32_t batch = std::min(samples, 2 * ProjectionThreads());
  std::vector<std::unique_ptr<SliceBinariser>> slots;
  for (int32_t k = 0; k < batch; ++k) {
    slots.push_back(std::make_unique<SliceBinariser>());
    if (!slots.back()->Prepare(first)) return false;
  }
  for (int32_t start = 0; start < samples; start += batch) {
    const int32_t count = std::min(batch, samples - start);
    const bool ok = ParallelForRangeAll(count, 1, [&](int64_t begin, int64_t end) {
      for (int64_t k = begin; k < end; ++k) {
        const int32_t i = 2 * (start + static_cast<int32_t>(k));
        if (!slots[k]->Run(tools, volume, depth - 1 - i, i + 1, airLimit)) return false;
      }
      return true;
    });
    if (!ok) return false;
    for (int32_t k = 0; k < count; ++k)
      if (!sum.SetInput(&slots[k]->Binary())) return false;
  }
  return sum.Execute(&projection);
}

bool DetectDentalArch(const ZDVolume& volume, ArchPointList& output, FilterProgress* progress) {
  return DetectDentalArch(volume, ArchScanInfo{}, output, progress);
}

bool DetectDentalArch(const ZDVolume& volume, const ArchScanInfo& scan, ArchPointList& output,
                      FilterProgress* progress) {
  const ProgressPoints points(progress);
  if (!points.Reached(0.0)) return false;

  ZDImage projection;
  // The projection before cleaning: where the curve is checked to lie on bright pixels.
  ZDImage uncleaned;
  ZDImage edges;
  ArchPointList hull, resampled, vertices, snapped, centred, smoothed, fitted, inside;
  int orientation = 0;
  const struct Stage {
    double fraction;
    std::function<bool()> run;
  } stages[] = {
      {0.05,
       [&] {
         ZDBuffer2D first;
         if (!volume.GetSliceBuffer(first, 0)) return false;
         first.bits = kProjectionBits;
         return projection.AllocateAs(first, 1);
       }},
      // A projection without anything bright holds no arch.
      {0.25,
       [&] {
         return ProjectVolumeSlices(volume, scan, projection) && HoldsSomething(projection) &&
                uncleaned.AllocateAs(projection, 1) &&
                CopyBufferWithTools(CurrentTools(), &projection, &uncleaned, false);
       }},
      {0.35, [&] { return CleanProjection(projection, projection, scan.AreaScale()); }},
      {0.45, [&] { return DetectArchEdges(projection, edges); }},
      {0.55, [&] { return CloseArchEdges(edges, edges, scan.LengthScale()); }},
      {0.6, [&] { return ArchHullFromMask(ViewOf(edges), hull); }},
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
      {0.95,
       [&] {
         inside = KeepInsideCircle(projection.width, fitted);
         return true;
       }},
      // Never a curve that is not an arch: the caller then asks the user to draw it.
      {1.0,
       [&] {
         return IsPlausibleArch(smoothed, orientation, ViewOf(uncleaned), scan.pixelSpacing) &&
                SimplifyArchPolyline(inside, 0.5, output);
       }},
  };
  for (const Stage& stage : stages)
    if (!stage.run() || !points.Reached(stage.fraction)) return false;
  return true;
}
