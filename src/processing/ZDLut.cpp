/*
 * Builds look-up tables of 8- to 16-bit values and maps image planes through them. A table is a
 * one-row image with a plane per component. The range, ramp and filler methods compute short
 * batches on the stack and hand them to SetValues, which clamps to the table's range and picks the
 * storage width. Fillers describe a curve over 0..1, and the window fillers reduce to a slope and
 * an offset. ApplyLut checks the buffers, derives index and output shifts from the bit depths, and
 * sends planes through the library's lookup or a template chosen by sample size.
 */
#include "processing/ZDLut.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "processing/BufferTools.h"
#include "processing/ImageBufferOps.h"

namespace {

constexpr int32_t kChunk = 32;

// Values far outside the output range (a steep window evaluated at the table's ends) are
// brought into int32 before the writers clamp them; NaN from a degenerate filler becomes 0.
template <class F>
int32_t SaturateToInt32(F v) {
  // NaN compares false with both limits and would reach the cast, which is undefined for it, so it
  // is tested first.
  if (std::isnan(v)) return 0;
  if (v >= static_cast<F>(std::numeric_limits<int32_t>::max()))
    return std::numeric_limits<int32_t>::max();
  if (v <= static_cast<F>(std::numeric_limits<int32_t>::min()))
    return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);  // truncation toward zero
}

int32_t SaturateInteger(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Table management

ZDLut::~ZDLut() { Release(); }

bool ZDLut::IsValidTable(const ZDImage& table) {
  return table.width > 0 && table.components != 0 && table.planes[0] != nullptr;
}

// A table of 2^n entries has a width that needs n + 1 bits: 4096 needs 13, which gives 12.
// ZDHistogram reads its counters' depth this way too.
int ZDLut::InputBitsOf(const ZDImage& table) {
  if (!IsValidTable(table)) return 0;
  return BitsForValue(table.width) - 1;
}

bool ZDLut::Create(int inputBits, int outputBits, int components, bool identity) {
  Release();
  if (inputBits < 8 || inputBits > 16 || outputBits < 8 || outputBits > 16) return false;
  if (components < 1 || components > 4) return false;
  if (!table_.AllocateImage(int32_t{1} << inputBits, 1, components, outputBits, 0)) return false;
  return identity ? FillIdentityAll() : ZeroFill();
}

void ZDLut::Release() { table_.Release(); }

// The sum is taken in 64 bits because start 1 with count INT32_MAX would overflow int32. An empty
// run passes as long as its start is an existing entry.
bool ZDLut::IsRunInside(int32_t start, int32_t count) const {
  return start >= 0 && count >= 0 && start < EntryCount() &&
         int64_t{start} + count <= EntryCount();
}

// ---------------------------------------------------------------------------------------------
// Writers

bool ZDLut::SetValues(int32_t start, const int32_t* values, int32_t count, int comp) {
  if (!IsRunInside(start, count) || values == nullptr) return false;
  const int bytes = table_.GetStorageBytes();
  if (bytes != 1 && bytes != 2) return false;
  if (comp < 0 || comp > 3 || table_.planes[comp] == nullptr) return false;
  uint8_t* plane = table_.planes[comp];
  // The table's range, as ZDPixelType::Clamp gives it, taken once for the run.
  const int32_t lo = table_.Clamp(std::numeric_limits<int32_t>::min());
  const int32_t hi = table_.Clamp(std::numeric_limits<int32_t>::max());
  for (int32_t k = 0; k < count; ++k) {
    const int32_t v = std::clamp(values[k], lo, hi);
    if (bytes == 1) {
      plane[start + k] = static_cast<uint8_t>(v);
    } else {
      const auto s = static_cast<uint16_t>(v);
      std::memcpy(plane + 2 * static_cast<size_t>(start + k), &s, 2);
    }
  }
  return true;
}

bool ZDLut::SetValue(int32_t index, int32_t value, int comp) {
  return SetValues(index, &value, 1, comp);
}

// The chunks all meet the same checks in SetValues, so a bad component fails on the first one,
// before anything is written. With count 0 the loop does not run and the component is not checked.
bool ZDLut::FillRange(int32_t start, int32_t count, int32_t value, int comp) {
  if (!IsValid() || !IsRunInside(start, count)) return false;
  int32_t chunk[kChunk];
  std::fill_n(chunk, kChunk, table_.Clamp(value));
  for (int32_t done = 0; done < count; done += kChunk) {
    if (!SetValues(start + done, chunk, std::min(kChunk, count - done), comp)) return false;
  }
  return true;
}

// `end` is the value one step past the run, not that of the last entry. For 4096 entries and
// 10-bit output, first 0 and end 1024 give (2 * 1024 + 2048) / 4096 = 1 at entry 2; entry 4095
// comes to 1024, which SetValues clamps to 1023.
bool ZDLut::FillRamp(int32_t start, int32_t count, int32_t first, int32_t end, int comp) {
  if (first == end) return FillRange(start, count, first, comp);
  if (!IsValid() || !IsRunInside(start, count)) return false;
  const int64_t diff = int64_t{end} - first;
  // The integer form needs k x diff to fit 32 bits; past that the ramp is computed in extended
  // precision, rounding halves upwards.
  const bool useFloat =
      BitsForValue(diff < 0 ? -diff : diff) + BitsForValue(int64_t{count} - 1) >= 31;
  // Integer division truncates toward zero, so the half added for rounding takes the sign of diff.
  // With diff -3, count 4 and k 1, (-3 - 2) / 4 is -1, the nearest to -0.75; adding 2 instead
  // would give 0.
  const int64_t half = diff >= 0 ? count / 2 : -(count / 2);
  int32_t values[kChunk];
  for (int32_t done = 0; done < count; done += kChunk) {
    const int32_t n = std::min(kChunk, count - done);
    for (int32_t j = 0; j < n; ++j) {
      const int64_t k = done + j;
      if (useFloat) {
        values[j] = SaturateToInt32(static_cast<long double>(first) +
                                    static_cast<long double>(k) * diff / count + 0.5L);
      } else if (diff == count) {
        values[j] = SaturateInteger(first + k);
      } else {
        values[j] = SaturateInteger(first + (k * diff + half) / count);
      }
    }
    if (!SetValues(start + done, values, n, comp)) return false;
  }
  return true;
}

bool ZDLut::FillIdentity(int comp) {
  // 1 << bits is one past the largest unsigned output, which suits FillRamp's exclusive end: with
  // equal input and output widths entry k holds k.
  return FillRamp(0, EntryCount(), 0, int32_t{1} << table_.bits, comp);
}

bool ZDLut::FillIdentityAll() {
  if (!IsValid()) return false;
  for (int c = 0; c < table_.components; ++c)
    if (!FillIdentity(c)) return false;
  return true;
}

bool ZDLut::ZeroFill() { return table_.Fill(0); }

// Unlike in FillRamp, both ends are included: in a run of two or more, the first entry takes the
// filler at 0 and the last at 1. A curve that leaves 0..1 runs past outFirst and outLast and is
// stopped by the table's own limits: 1.2 with outputs 0 to 100 stores 120 in a table that reaches
// 255.
bool ZDLut::FillFromFiller(int32_t start, int32_t count, int32_t outFirst, int32_t outLast,
                           const Filler& filler, int comp) {
  if (!IsValid() || !IsRunInside(start, count)) return false;
  // A run of one entry has no second point: it takes the filler's value at 0.
  const float step = count > 1 ? 1.0f / static_cast<float>(count - 1) : 0.0f;
  const float lo = static_cast<float>(outFirst);
  const float range = static_cast<float>(outLast) - lo;
  int32_t values[kChunk];
  for (int32_t done = 0; done < count; done += kChunk) {
    const int32_t n = std::min(kChunk, count - done);
    for (int32_t j = 0; j < n; ++j) {
      const float x = static_cast<float>(done + j) * step;
      const float y = filler.Evaluate(x);
      const float v = y * range + lo;
      values[j] = SaturateToInt32(static_cast<double>(v) + 0.5);
    }
    if (!SetValues(start + done, values, n, comp)) return false;
  }
  return true;
}

bool ZDLut::FillWithFiller(int32_t start, int32_t count, const Filler& filler, int comp) {
  const auto outLast = static_cast<int32_t>(table_.GetMaxValue(true));
  return FillFromFiller(start, count, 0, outLast, filler, comp);
}

bool ZDLut::FillComponent(const Filler& filler, int comp) {
  return FillWithFiller(0, EntryCount(), filler, comp);
}

// ---------------------------------------------------------------------------------------------
// Fillers

float ZDLutLinearFiller::Evaluate(float x) const { return slope_ * x + offset_; }

ZDLutLinearFillerEx::ZDLutLinearFillerEx(float x0, float y0, float x1, float y1, float minRun)
    : ZDLutLinearFiller(1.0f, 0.0f) {
  SetPoints(x0, y0, x1, y1, minRun);
}

// The line is pinned to the second point, so when minRun replaces too short a run, (x1, y1) still
// lies on it but the first point may not. Both x at 0.5, y from 0 to 1 and minRun 1e-5 give a
// slope of about 100000 and an offset of about -49999, nearly a step, reaching 1 at 0.5.
void ZDLutLinearFillerEx::SetPoints(float x0, float y0, float x1, float y1, float minRun) {
  float run = x1 - x0;
  if (minRun > std::fabs(run)) run = minRun;
  const float slope = (y1 - y0) / run;
  const float offset = y1 - x1 * slope;
  Init(slope, offset);
}

ZDLutWindowCenterWindowWidthFiller::ZDLutWindowCenterWindowWidthFiller(double centre, double width,
                                                                       int bits) {
  const double max = std::ldexp(1.0, bits) - 1.0;
  const auto d = static_cast<float>(1.0 / max);
  const auto x0 = static_cast<float>((centre - width * 0.5) * d);
  // With the -1 the window spans `width` whole values: centre 128 and width 256 at 8 bits run from
  // 0 to 255, that is x from 0 to 1. At width 1 both ends coincide and the minimum run of 1e-5
  // takes over.
  const auto x1 = static_cast<float>((centre + width * 0.5 - 1.0) * d);
  SetPoints(x0, 0.0f, x1, 1.0f, 1e-5f);
}

ZDLutModalityLutAndWindowCenterWindowWidthFiller::
    ZDLutModalityLutAndWindowCenterWindowWidthFiller(double rescaleSlope, double rescaleIntercept,
                                                     double centre, double width,
                                                     int32_t indexOffset, int bits, bool invert)
    : ZDLutWindowCenterWindowWidthFiller(centre, width, bits) {
  // The base constructor has set the window line, which is now folded together with the rescale.
  // In a table of 2^bits entries, index i stands at x = i / max and means (i - indexOffset) *
  // rescaleSlope + rescaleIntercept, so the constant part is divided by max. With slope 1,
  // intercept -1024, indexOffset 0, centre 40 and width 400, index 1064 means 40 and gives (40 +
  // 160) / 399, about 0.5.
  const double s = GetSlope(), o = GetOffset();
  const double max = std::ldexp(1.0, bits) - 1.0;
  auto slope = static_cast<float>(s * rescaleSlope);
  auto offset = static_cast<float>(s * (rescaleIntercept - rescaleSlope * indexOffset) / max + o);
  if (invert) {
    // 1 - (slope * x + offset) has slope -slope and offset 1 - offset, so the two change together.
    slope = -slope;
    offset = 1.0f - offset;
  }
  Init(slope, offset);
}

// ---------------------------------------------------------------------------------------------
// Application

namespace {

// The strides count bytes whatever the sample size, the table is a single row of `entries`
// samples, and width and height are those of the source.
struct PlaneJob {
  const uint8_t* src;
  int32_t srcStride;
  uint8_t* dst;
  int32_t dstStride;
  const uint8_t* table;
  int32_t entries;
  int32_t width;
  int32_t height;
};

// table[source] without shifts, eight samples a step. The index is bounded by the table only
// when the source type can reach past it (16-bit samples through a 12-bit table).
template <class S, class T, class D>
void LookUpPlaneDirect(const PlaneJob& j) {
  const T* table = reinterpret_cast<const T*>(j.table);
  const auto last = static_cast<uint32_t>(j.entries - 1);
  // With 256 entries and 8-bit samples, last is 255, which is not below 255, so the unbounded
  // loops run and no sample can index past the table.
  const bool bounded = last < std::numeric_limits<S>::max();
  for (int32_t y = 0; y < j.height; ++y) {
    // The row number is widened before multiplying: row 30000 at a stride of 80000 bytes is an
    // offset beyond int32.
    const S* s = reinterpret_cast<const S*>(j.src + static_cast<ptrdiff_t>(y) * j.srcStride);
    D* d = reinterpret_cast<D*>(j.dst + static_cast<ptrdiff_t>(y) * j.dstStride);
    int32_t x = 0;
    if (bounded) {
      for (; x + 8 <= j.width; x += 8)
        for (int k = 0; k < 8; ++k)
          d[x + k] = static_cast<D>(table[std::min<uint32_t>(s[x + k], last)]);
      // Finishes the columns left over from the steps of eight: a width of 21 leaves 5.
      for (; x < j.width; ++x) d[x] = static_cast<D>(table[std::min<uint32_t>(s[x], last)]);
    } else {
      for (; x + 8 <= j.width; x += 8)
        for (int k = 0; k < 8; ++k) d[x + k] = static_cast<D>(table[s[x + k]]);
      for (; x < j.width; ++x) d[x] = static_cast<D>(table[s[x]]);
    }
  }
}

template <class S, class T, class D>
void LookUpPlaneShifted(const PlaneJob& j, int inShift, int outShift) {
  if (inShift == 0 && outShift == 0) return LookUpPlaneDirect<S, T, D>(j);
  const T* table = reinterpret_cast<const T*>(j.table);
  const auto last = static_cast<uint32_t>(j.entries - 1);
  for (int32_t y = 0; y < j.height; ++y) {
    const S* s = reinterpret_cast<const S*>(j.src + static_cast<ptrdiff_t>(y) * j.srcStride);
    D* d = reinterpret_cast<D*>(j.dst + static_cast<ptrdiff_t>(y) * j.dstStride);
    for (int32_t x = 0; x < j.width; ++x) {
      const uint32_t v = s[x];
      // 16-bit samples with a 12-bit table shift by 4, so 65535 reads entry 4095; 8-bit samples
      // shift the other way, so 255 reads entry 4080. The bound catches samples that carry bits
      // above the source's stated depth.
      const uint32_t index = std::min(inShift >= 0 ? v >> inShift : v << -inShift, last);
      const uint32_t out = table[index];
      // Widening puts zeros in the low bits: 255 from an 8-bit table becomes 4080 in a 12-bit
      // destination, not 4095.
      d[x] = static_cast<D>(outShift >= 0 ? out >> outShift : out << -outShift);
    }
  }
}

template <class S, class T>
bool ByDestination(const PlaneJob& j, int d, int inShift, int outShift) {
  if (d == 1) LookUpPlaneShifted<S, T, uint8_t>(j, inShift, outShift);
  else LookUpPlaneShifted<S, T, uint16_t>(j, inShift, outShift);
  return true;
}

// ByTable and ByDestination turn the run-time byte sizes into template types one at a time. A size
// other than 1 is handled as 16-bit, so ApplyLut has to refuse everything but 1 and 2 beforehand.
template <class S>
bool ByTable(const PlaneJob& j, int t, int d, int inShift, int outShift) {
  return t == 1 ? ByDestination<S, uint8_t>(j, d, inShift, outShift)
                : ByDestination<S, uint16_t>(j, d, inShift, outShift);
}

bool LookUpPlane(BufferTools& tools, const PlaneJob& j, int s, int t, int d, int inShift,
                 int outShift) {
  // The library calls take one sample type for source, table and destination and have no shift
  // arguments, so other combinations go to the templates.
  if (inShift == 0 && outShift == 0 && s == t && t == d) {
    if (s == 1)
      return tools.LookUp8u(j.src, j.dst, j.table, j.entries, j.width, j.height, j.srcStride,
                            j.dstStride);
    return tools.LookUp16u(reinterpret_cast<const uint16_t*>(j.src),
                           reinterpret_cast<uint16_t*>(j.dst),
                           reinterpret_cast<const uint16_t*>(j.table), j.entries, j.width,
                           j.height, j.srcStride, j.dstStride);
  }
  return s == 1 ? ByTable<uint8_t>(j, t, d, inShift, outShift)
                : ByTable<uint16_t>(j, t, d, inShift, outShift);
}

}  // namespace

bool ApplyLut(BufferTools* tools, const ZDImage* source, ZDImage* destination, const ZDLut* lut) {
  if (tools == nullptr || source == nullptr || destination == nullptr || lut == nullptr)
    return false;
  const ZDImage& table = lut->GetTable();
  // The source and table component counts are divisors in the plane loop below, so zero must be
  // refused here.
  if (table.components == 0 || destination->components == 0 || source->components == 0)
    return false;
  if (!lut->IsValid() || !table.HasPlanes()) return false;
  if (!source->HasPlanes() || !destination->HasPlanes()) return false;
  if (source->width <= 0 || source->height <= 0) return false;
  // A larger destination is accepted; the lookup writes a source-sized area from the start of its
  // planes and leaves the rest.
  if (destination->width < source->width || destination->height < source->height) return false;

  const int s = source->GetStorageBytes(), d = destination->GetStorageBytes();
  const int t = table.GetStorageBytes();
  for (int bytes : {s, d, t})
    if (bytes != 1 && bytes != 2) return false;
  const int inShift = source->bits - lut->GetInputBits();
  const int outShift = table.bits - destination->bits;

  // One gray plane through one table is computed once and copied into the other planes.
  const bool replicate =
      source->components == 1 && table.components == 1 && destination->components > 1;
  const int planes = replicate ? 1 : destination->components;
  for (int i = 0; i < planes; ++i) {
    // The modulo reuses planes or tables that run out: a gray source with three tables feeds plane
    // 0 through each in turn, and three source planes with one table share it.
    const PlaneJob job{source->planes[i % source->components],
                       source->stride,
                       destination->planes[i],
                       destination->stride,
                       table.planes[i % table.components],
                       table.width,
                       source->width,
                       source->height};
    if (!LookUpPlane(*tools, job, s, t, d, inShift, outShift)) return false;
  }
  if (!replicate) return true;

  ZDBuffer2D first;
  if (!destination->GetPlaneBuffer(first, 0)) return false;
  // Cut to the source size so that the copies are given what the lookup wrote, not the whole
  // destination plane.
  first.width = source->width;
  first.height = source->height;
  bool ok = false;
  for (int i = 1; i < destination->components; ++i) {
    ZDBuffer2D plane;
    if (!destination->GetPlaneBuffer(plane, i)) return false;
    ok = CopyBufferWithTools(tools, &first, &plane, false);
  }
  return ok;
}
