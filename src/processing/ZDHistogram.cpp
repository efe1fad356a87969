/*
 * Counts image samples into 32-bit bins and offers peak search, thresholding and smoothing on
 * them. The counters sit in a one-row image with a plane per component, which is why validity and
 * input bits are asked of ZDLut's table helpers. GetBinCount is 0 for an invalid histogram, so the
 * index checks built on it refuse every bin. Create must come before ComputeHistogram, which
 * derives the bin of a sample from the two bit depths and fills the components in ascending order.
 */
#include "processing/ZDHistogram.h"

#include <algorithm>
#include <cstring>

#include "processing/BufferTools.h"
#include "processing/ZDLut.h"

ZDHistogram::~ZDHistogram() { Release(); }

bool ZDHistogram::Create(int bits, int components) {
  Release();
  if (bits < 8 || bits > 16 || components < 1 || components > 4) return false;
  if (!counters_.AllocateImage(int32_t{1} << bits, 1, components, 32, 0)) return false;
  return ZeroBuffer2D(counters_);
}

bool ZDHistogram::CreateFor(const ZDBufferInfo& image) {
  return Create(image.bits, image.components);
}

void ZDHistogram::Release() { counters_.Release(); }

bool ZDHistogram::IsValid() const { return ZDLut::IsValidTable(counters_); }

int ZDHistogram::GetInputBits() const { return ZDLut::InputBitsOf(counters_); }

uint32_t* ZDHistogram::Counters(int component) {
  if (component < 0 || component > 3) return nullptr;
  return reinterpret_cast<uint32_t*>(counters_.planes[component]);
}

const uint32_t* ZDHistogram::Counters(int component) const {
  if (component < 0 || component > 3) return nullptr;
  return reinterpret_cast<const uint32_t*>(counters_.planes[component]);
}

bool ZDHistogram::GetCount(int32_t index, uint32_t* out, int component) const {
  const uint32_t* c = Counters(component);
  if (c == nullptr || out == nullptr || index < 0 || index >= GetBinCount()) return false;
  *out = c[index];
  return true;
}

bool ZDHistogram::SetCount(int32_t index, uint32_t value, int component) {
  uint32_t* c = Counters(component);
  if (c == nullptr || index < 0 || index >= GetBinCount()) return false;
  c[index] = value;
  return true;
}

// An empty range may start one past the last bin; ArgMax turns empty ranges away separately.
bool ZDHistogram::IsRangeInside(int32_t start, int32_t count) const {
  const int32_t bins = GetBinCount();
  return start >= 0 && count >= 0 && start <= bins && count <= bins &&
         int64_t{start} + count <= bins;
}

// Subtracting c rather than c + start makes the result a bin number of the whole histogram: with
// counters 3, 9, 4 and start 1 it is 1, not 0.
bool ZDHistogram::ArgMax(int32_t* out, int32_t start, int32_t count, int component) const {
  const uint32_t* c = Counters(component);
  if (c == nullptr || out == nullptr || count == 0 || !IsRangeInside(start, count)) return false;
  *out = static_cast<int32_t>(std::max_element(c + start, c + start + count) - c);
  return true;
}

// A result of 0 can also mean that the range holds nothing but zeros; call ArgMax where a refused
// range must be told apart.
uint32_t ZDHistogram::MaxCount(int32_t start, int32_t count, int component) const {
  int32_t at = 0;
  return ArgMax(&at, start, count, component) ? Counters(component)[at] : 0;
}

bool ZDHistogram::ZeroComponent(int component) {
  uint32_t* c = Counters(component);
  if (c == nullptr) return false;
  std::fill_n(c, GetBinCount(), 0u);
  return true;
}

bool ZDHistogram::CopyComponent(int from, int to) {
  const uint32_t* a = Counters(from);
  uint32_t* b = Counters(to);
  if (a == nullptr || b == nullptr) return false;
  // memcpy must not be given overlapping memory, so copying a component onto itself is skipped.
  if (a != b) std::memcpy(b, a, static_cast<size_t>(GetBinCount()) * sizeof(uint32_t));
  return true;
}

namespace {

template <class T>
bool CountShifted(const ZDBuffer2D& image, int plane, int shift, uint32_t* counters,
                  int32_t bins) {
  for (int32_t y = 0; y < image.height; ++y) {
    const T* row = reinterpret_cast<const T*>(image.planes[plane] + image.RowOffset(y));
    for (int32_t x = 0; x < image.width; ++x) {
      const uint32_t v = row[x];
      // A 12-bit image in an 8-bit histogram has shift 4, so 4095 goes to bin 255; an 8-bit image
      // in a 12-bit one has shift -4, so 200 goes to bin 3200. A stray 5000 in the first case
      // gives 312 and ends the call, with the samples before it already counted.
      const uint32_t index = shift >= 0 ? v >> shift : v << -shift;
      if (index >= static_cast<uint32_t>(bins)) return false;
      ++counters[index];
    }
  }
  return true;
}

}  // namespace

bool ComputeHistogram(BufferTools* tools, const ZDBuffer2D* image, ZDHistogram* histogram) {
  if (tools == nullptr || image == nullptr || histogram == nullptr) return false;
  if (!histogram->IsValid() || !image->IsValid() || !image->HasPlanes()) return false;
  const int bytes = image->GetStorageBytes();
  if (bytes != 1 && bytes != 2) return false;
  const int shift = image->bits - histogram->GetInputBits();
  const int32_t bins = histogram->GetBinCount();
  for (int i = 0; i < histogram->GetComponents(); ++i) {
    // Component 0 is counted in the first pass, so it is complete before a later component copies
    // it.
    if (i > 0 && i >= image->components) {
      if (!histogram->CopyComponent(0, i)) return false;
      continue;
    }
    const int plane = i % image->components;
    uint32_t* counters = histogram->Counters(i);
    // The library's histograms take signed counters of the same width.
    auto* asSigned = reinterpret_cast<int32_t*>(counters);
    bool ok;
    if (shift == 0) {
      ok = bytes == 1 ? tools->Histogram8u(image->planes[plane], image->width, image->height,
                                           image->stride, asSigned, bins)
                      : tools->Histogram16u(reinterpret_cast<const uint16_t*>(image->planes[plane]),
                                            image->width, image->height, image->stride, asSigned,
                                            bins);
    } else {
      // CountShifted only adds, so the counts of an earlier call would otherwise stay in the
      // result.
      histogram->ZeroComponent(i);
      ok = bytes == 1 ? CountShifted<uint8_t>(*image, plane, shift, counters, bins)
                      : CountShifted<uint16_t>(*image, plane, shift, counters, bins);
    }
    if (!ok) return false;
  }
  return true;
}

bool ClearSmallCounts(BufferTools* tools, int64_t minimum, ZDHistogram* histogram,
                      int component) {
  if (tools == nullptr || histogram == nullptr) return false;
  uint32_t* c = histogram->Counters(component);
  if (c == nullptr) return false;
  const int32_t bins = histogram->GetBinCount();
  const uint32_t largest = histogram->MaxCount(0, bins, component);
  // Equality also leaves the histogram alone: counters 2, 5, 9 with minimum 9 stay as they are,
  // while minimum 5 gives 0, 5, 9.
  if (minimum >= int64_t{largest}) return true;
  for (int32_t i = 0; i < bins; ++i)
    if (int64_t{c[i]} < minimum) c[i] = 0;
  return true;
}

// With window 3 the counters 3, 6, 9, 0, 3 become 6, 5, 4, 0, 0. Each mean is stored at the first
// bin of its window, not the middle, so a smoothed peak sits lower by about half a window. In a
// destination with more bins than the source, the extra bins keep their old values.
bool MovingAverageHistogram(const ZDHistogram* source, ZDHistogram* destination, int32_t window) {
  if (source == nullptr || destination == nullptr) return false;
  const uint32_t* in = source->Counters(0);
  uint32_t* out = destination->Counters(0);
  const int32_t bins = source->GetBinCount();
  if (in == nullptr || out == nullptr || destination->GetBinCount() < bins) return false;
  if (window < 1 || window > bins) return false;
  // A running sum; each window's first counter is read before it is overwritten, so the
  // destination may be the source.
  uint64_t sum = 0;
  for (int32_t k = 0; k < window; ++k) sum += in[k];
  for (int32_t i = 0; i + window <= bins; ++i) {
    const uint32_t leaving = in[i];
    const uint64_t mean = sum / static_cast<uint32_t>(window);
    out[i] = static_cast<uint32_t>(mean);
    sum -= leaving;
    // The last window has no successor; the test keeps the read inside the source.
    if (i + window < bins) sum += in[i + window];
  }
  std::fill(out + (bins - window + 1), out + bins, 0u);
  return true;
}
