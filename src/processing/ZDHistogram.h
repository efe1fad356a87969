#pragma once
// Histograms of 8- to 16-bit images: 2^bits unsigned 32-bit counters per component, laid out
// like a look-up table, with the counting, smoothing and peak operations of the arch detection.

#include <cstdint>

#include "image/ZDBuffer.h"

class BufferTools;

class ZDHistogram {
 public:
  ZDHistogram() = default;
  ZDHistogram(const ZDHistogram&) = delete;
  ZDHistogram& operator=(const ZDHistogram&) = delete;
  virtual ~ZDHistogram();

  // 2^bits zeroed counters (bits 8..16) for 1..4 components; releases the old ones first.
  bool Create(int bits, int components);
  // For the image's bits and component count.
  bool CreateFor(const ZDBufferInfo& image);
  void Release();

  bool IsValid() const;
  int GetInputBits() const;
  int32_t GetBinCount() const { return IsValid() ? counters_.width : 0; }
  int GetComponents() const { return counters_.components; }
  // The counters of one component, null when it has none.
  uint32_t* Counters(int component);
  const uint32_t* Counters(int component) const;

  // False when the index is outside the bins or the component has no counters.
  bool GetCount(int32_t index, uint32_t* out, int component) const;
  bool SetCount(int32_t index, uint32_t value, int component);
  bool IsRangeInside(int32_t start, int32_t count) const;
  // The first bin of the range holding its largest counter; false for an empty range.
  bool ArgMax(int32_t* out, int32_t start, int32_t count, int component) const;
  // The largest counter of the range; 0 when the range is empty or outside.
  uint32_t MaxCount(int32_t start, int32_t count, int component) const;
  bool ZeroComponent(int component);
  bool CopyComponent(int from, int to);

 private:
  ZDImage counters_;
};

// Counts the image's samples, shifted by (image bits - histogram bits), into every component;
// a histogram component beyond the image's planes copies component 0. A sample that lands past
// the bins fails the call.
bool ComputeHistogram(BufferTools* tools, const ZDBuffer2D* image, ZDHistogram* histogram);
// When `minimum` is below the largest counter, every counter below `minimum` becomes 0.
bool ClearSmallCounts(BufferTools* tools, int64_t minimum, ZDHistogram* histogram,
                      int component);
// Component 0: destination[i] = mean of source[i .. i + window - 1] (integer division), the last
// window - 1 counters 0. Source and destination may be the same histogram.
bool MovingAverageHistogram(const ZDHistogram* source, ZDHistogram* destination, int32_t window);
