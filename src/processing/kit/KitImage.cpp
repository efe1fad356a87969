// Point, statistics, look-up, geometry and colour entries of the primitives kit, over
// OpenCV's core and image-processing modules where they compute what the entry must, and
// plain loops of ours where they do not (saturating integer constants, scaled products,
// 16-bit look-ups, histograms, range replacement).

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <utility>
#include <vector>

#include "processing/BufferToolsGeneric.h"
#include "processing/BufferToolsMMX.h"
#include "processing/BufferToolsRows.h"
#include "processing/kit/KitEntries.h"
#include "processing/kit/KitSupport.h"

namespace zdkit {

// Turns off OpenCV's internal threading, so its functions run sequentially in the calling thread.
// The setting belongs to the whole process, not to the kit; call_once applies it before the kit's
// first OpenCV operation and leaves a later change by the host program alone.
void NoKitThreads() {
  static std::once_flag once;
  std::call_once(once, [] { cv::setNumThreads(0); });
}

namespace {

// Null addresses are errors; an empty region is nothing to do.
bool BadRegion(const void* a, const void* b, Size roi, int32_t* status) {
  // Null is tested before size, so a null address with a 0 x 0 region is still an error. Entries
  // with only one address to test pass it twice.
  if (a == nullptr || b == nullptr) {
    *status = kStatusNullPointer;
    return true;
  }
  // A true answer means stop, not failure: the caller returns success at once, and the code behind
  // the check may rely on width and height being at least 1.
  if (roi.width <= 0 || roi.height <= 0) {
    *status = kStatusOk;
    return true;
  }
  return false;
}

// Returns from the function it stands in, so it fits only functions that answer a status. The
// do/while makes it a single statement, usable under an if without braces.
#define ZDKIT_CHECK(a, b, roi)                          \
  do {                                                  \
    int32_t status_ = kStatusOk;                        \
    if (BadRegion(a, b, roi, &status_)) return status_; \
  } while (0)

// Statistics of an empty region have no value: an error.
#define ZDKIT_CHECK_STATS(a, b, roi)                                 \
  do {                                                               \
    if ((a) == nullptr || (b) == nullptr) return kStatusNullPointer; \
    if ((roi).width <= 0 || (roi).height <= 0) return kStatusSize;   \
  } while (0)

// ---- copies, fills, conversions ------------------------------------------------------

// Copies 1 to 16 bytes by two fixed-size moves that may overlap each other.
inline void SmallCopy(uint8_t* d, const uint8_t* s, size_t bytes) {
  // The argument serves only to name the word type. Both words are read before either is written,
  // and where they overlap they carry the same bytes: for 11 bytes they cover 0..7 and 3..10, so
  // bytes 3..7 are simply written twice.
  auto two = [&](auto word) {
    using W = decltype(word);
    W a, b;
    // A memcpy instead of a pointer cast, because a row may start at an address that is not
    // aligned for the word.
    std::memcpy(&a, s, sizeof(W));
    std::memcpy(&b, s + bytes - sizeof(W), sizeof(W));
    std::memcpy(d, &a, sizeof(W));
    std::memcpy(d + bytes - sizeof(W), &b, sizeof(W));
  };
  // The word must be no longer than the row and at least half as long, or the two moves would
  // leave the row or a hole in its middle: 8-byte words serve 8..16 bytes, 4-byte words 4..7,
  // 2-byte words 2..3. More than 16 bytes must not get here.
  if (bytes >= 8) two(uint64_t{});
  else if (bytes >= 4) two(uint32_t{});
  else if (bytes >= 2) two(uint16_t{});
  else if (bytes == 1) *d = *s;
}

// Takes one of three routes: a single block move when neither image has gaps between rows,
// fixed-size moves for separate regions with rows of up to 16 bytes, and one memmove per row for
// the rest.
template <class T>
int32_t Copy(const T* src, int32_t srcStep, T* dst, int32_t dstStep, Size roi) {
  ZDKIT_CHECK(src, dst, roi);
  const size_t bytes = static_cast<size_t>(roi.width) * sizeof(T);
  // A negative step becomes a huge size_t and cannot equal the row length, so images stored
  // bottom-up fall through to the row routes.
  if (static_cast<size_t>(srcStep) == bytes && static_cast<size_t>(dstStep) == bytes) {
    std::memmove(dst, src, bytes * roi.height);
    return kStatusOk;
  }
  // Narrow rows, such as the side bands of a frame: a library call per row would cost more
  // than the copy. Only for regions that do not overlap, which a forward copy would spoil.
  const auto* s0 = reinterpret_cast<const uint8_t*>(src);
  auto* d0 = reinterpret_cast<uint8_t*>(dst);
  const std::ptrdiff_t last = static_cast<std::ptrdiff_t>(roi.height - 1);
  // Gives the half-open address range the rows cover. With a negative step the last row lies
  // lowest, hence min and max: 3 rows of 8 bytes at step -32 cover p - 64 up to, but not
  // including, p + 8.
  auto span = [&](const uint8_t* p, int32_t step) {
    const uint8_t* a = p;
    const uint8_t* b = p + last * step;
    return std::pair<const uint8_t*, const uint8_t*>(std::min(a, b), std::max(a, b) + bytes);
  };
  const auto sp = span(s0, srcStep), dp = span(d0, dstStep);
  // Ranges that merely touch count as separate. They include the gaps between rows, so two narrow
  // columns of one image count as overlapping and take the memmove route although they share no
  // sample.
  if (bytes <= 16 && (sp.second <= dp.first || dp.second <= sp.first)) {
    for (int32_t y = 0; y < roi.height; ++y) {
      const uint8_t* s = s0 + y * static_cast<std::ptrdiff_t>(srcStep);
      uint8_t* d = d0 + y * static_cast<std::ptrdiff_t>(dstStep);
      SmallCopy(d, s, bytes);
    }
    return kStatusOk;
  }
  // Here a row may share bytes with its own destination, as when an image is shifted sideways
  // within its buffer, and memcpy does not allow that.
  for (int32_t y = 0; y < roi.height; ++y)
    std::memmove(RowOf(dst, dstStep, y), RowOf(src, srcStep, y), bytes);
  return kStatusOk;
}

template <class T>
int32_t Fill(T value, T* dst, int32_t dstStep, Size roi) {
  ZDKIT_CHECK(dst, dst, roi);
  for (int32_t y = 0; y < roi.height; ++y) std::fill_n(RowOf(dst, dstStep, y), roi.width, value);
  return kStatusOk;
}

template <class S, class D>
int32_t Convert(const S* src, int32_t srcStep, D* dst, int32_t dstStep, Size roi) {
  ZDKIT_CHECK(src, dst, roi);
  NoKitThreads();
  // The header already has the size and type that convertTo asks for, so OpenCV keeps its memory
  // and the result lands in dst. A header of another type would be reallocated, and dst would stay
  // unwritten. The other OpenCV calls with an output header depend on the same rule.
  cv::Mat out = Header(dst, dstStep, roi);
  // Narrowing saturates instead of wrapping: a uint16_t sample of 300 becomes 255 in uint8_t.
  Header(src, srcStep, roi).convertTo(out, CvType<D>());
  return kStatusOk;
}

// Float to integer: the kit's conversion rounds to nearest, ties to even, and saturates for
// every magnitude. OpenCV's convertTo goes through a 32-bit integer first, which turns +inf and
// everything from 2^31 up into the lowest value, so the samples are converted here.
template <class D>
int32_t ConvertRound(const float* src, int32_t srcStep, D* dst, int32_t dstStep, Size roi,
                     int32_t roundMode) {
  // The mode is tested before the region, so a wrong one is reported even when there is nothing to
  // convert.
  if (roundMode != kRoundNearest) return kStatusBadArgument;
  ZDKIT_CHECK(src, dst, roi);
  // With uint8_t as the target, 2.5 gives 2, 3.5 gives 4 and 300 gives 255.
  buffertools::MapRows(src, dst, roi.width, roi.height, srcStep, dstStep,
                       buffertools::RoundSaturate<D>);
  return kStatusOk;
}

// Fixes the destination to int32_t, which holds each 8-bit and 16-bit source value unchanged, so
// nothing saturates here.
template <class S>
int32_t Widen(const S* src, int32_t srcStep, int32_t* dst, int32_t dstStep, Size roi) {
  return Convert<S, int32_t>(src, srcStep, dst, dstStep, roi);
}

// ---- arithmetic -----------------------------------------------------------------------

template <class T, class Op>
int32_t Unary(const T* src, int32_t srcStep, T* dst, int32_t dstStep, Size roi, Op op) {
  // The frame of the sample-wise entries with one source. Each sample is read before its own place
  // is written and is not needed again, so source and destination may be the same image with the
  // same step; the in-place entries rely on that.
  ZDKIT_CHECK(src, dst, roi);
  for (int32_t y = 0; y < roi.height; ++y) {
    const T* s = RowOf(src, srcStep, y);
    T* d = RowOf(dst, dstStep, y);
    for (int32_t x = 0; x < roi.width; ++x) d[x] = op(s[x]);
  }
  return kStatusOk;
}

// The two-source counterpart of Unary. Three addresses need two checks, as BadRegion looks at two
// at a time. The destination may coincide with a source, which is how MulInPlace uses it.
template <class T, class Op>
int32_t Binary(const T* a, int32_t aStep, const T* b, int32_t bStep, T* dst, int32_t dstStep,
               Size roi, Op op) {
  ZDKIT_CHECK(a, b, roi);
  ZDKIT_CHECK(dst, dst, roi);
  for (int32_t y = 0; y < roi.height; ++y) {
    const T* s1 = RowOf(a, aStep, y);
    const T* s2 = RowOf(b, bStep, y);
    T* d = RowOf(dst, dstStep, y);
    for (int32_t x = 0; x < roi.width; ++x) d[x] = op(s1[x], s2[x]);
  }
  return kStatusOk;
}

// Widened to int32_t so that a sum beyond the range of T can be compared with the limit before it
// is narrowed.
template <class T>
constexpr int32_t Top() {
  return static_cast<int32_t>(std::numeric_limits<T>::max());
}

// The sum is formed in int32_t, where even 65535 + 65535 = 131070 fits. Clamping at the top is
// enough because the bound sample types are unsigned: for uint8_t, 250 + 10 = 260 becomes 255.
template <class T>
int32_t AddC(const T* src, int32_t srcStep, T value, T* dst, int32_t dstStep, Size roi,
             int32_t scale) {
  if (scale != 0) return kStatusNotSupported;
  const int32_t v = value;
  return Unary(src, srcStep, dst, dstStep, roi,
               [v](T a) { return static_cast<T>(std::min(a + v, Top<T>())); });
}
// Adapts the argument order of the in-place signature and hands the same image and step over as
// both source and destination; the other constant in-place forms do likewise.
template <class T>
int32_t AddCInPlace(T value, T* srcDst, int32_t step, Size roi, int32_t scale) {
  return AddC<T>(srcDst, step, value, srcDst, step, roi, scale);
}
// Only the lower end needs a clamp, since subtracting an unsigned constant cannot exceed the top:
// 5 - 10 gives -5 in int32_t and is stored as 0.
template <class T>
int32_t SubC(const T* src, int32_t srcStep, T value, T* dst, int32_t dstStep, Size roi,
             int32_t scale) {
  if (scale != 0) return kStatusNotSupported;
  const int32_t v = value;
  return Unary(src, srcStep, dst, dstStep, roi,
               [v](T a) { return static_cast<T>(std::max(a - v, 0)); });
}
template <class T>
int32_t SubCInPlace(T value, T* srcDst, int32_t step, Size roi, int32_t scale) {
  return SubC<T>(srcDst, step, value, srcDst, step, roi, scale);
}
// (a * value) >> scale, saturated: the product is scaled down by truncation.
template <class T>
int32_t MulC(const T* src, int32_t srcStep, T value, T* dst, int32_t dstStep, Size roi,
             int32_t scale) {
  // The clamp comes after the shift, so a large product that scales back into range survives: for
  // uint8_t, 200 x 3 = 600 with scale 2 gives 150, but with scale 1 it gives 300 and is stored as
  // 255. Truncation turns 7 x 3 with scale 1 into 10. The mask keeps the shift count within 0..31.
  const uint32_t v = value, s = static_cast<uint32_t>(scale) & 31u;
  return Unary(src, srcStep, dst, dstStep, roi, [v, s](T a) {
    return static_cast<T>(std::min<uint64_t>((static_cast<uint64_t>(a) * v) >> s, Top<T>()));
  });
}
template <class T>
int32_t MulCInPlace(T value, T* srcDst, int32_t step, Size roi, int32_t scale) {
  return MulC<T>(srcDst, step, value, srcDst, step, roi, scale);
}
// The portable variant's scaled product (halves round down).
template <class T>
int32_t Mul(const T* a, int32_t aStep, const T* b, int32_t bStep, T* dst, int32_t dstStep, Size roi,
            int32_t scale) {
  return Binary(a, aStep, b, bStep, dst, dstStep, roi,
                [scale](T p, T q) { return buffertools::ScaledProduct(p, q, scale); });
}
template <class T>
int32_t MulInPlace(const T* src, int32_t srcStep, T* srcDst, int32_t step, Size roi,
                   int32_t scale) {
  return Mul<T>(srcDst, step, src, srcStep, srcDst, step, roi, scale);
}
template <class T>
int32_t XorC(const T* src, int32_t srcStep, T value, T* dst, int32_t dstStep, Size roi) {
  // The exclusive or is computed in int and cast back. A value with all bits set inverts the
  // image: with 0xFF a sample of 10 becomes 245, and a second pass restores it.
  return Unary(src, srcStep, dst, dstStep, roi, [value](T a) { return static_cast<T>(a ^ value); });
}
template <class T>
int32_t XorCInPlace(T value, T* srcDst, int32_t step, Size roi) {
  return XorC<T>(srcDst, step, value, srcDst, step, roi);
}
// The operand order matters: the result is srcDst - src. OpenCV's subtraction saturates, so with
// unsigned samples 5 - 9 gives 0 instead of wrapping to a bright value.
template <class T>
int32_t SubInPlace(const T* src, int32_t srcStep, T* srcDst, int32_t step, Size roi) {
  ZDKIT_CHECK(src, srcDst, roi);
  NoKitThreads();
  cv::Mat d = Header(srcDst, step, roi);
  cv::subtract(d, Header(src, srcStep, roi), d);
  return kStatusOk;
}

int32_t Add32f(const float* a, int32_t aStep, const float* b, int32_t bStep, float* dst,
               int32_t dstStep, Size roi) {
  ZDKIT_CHECK(a, b, roi);
  ZDKIT_CHECK(dst, dst, roi);
  NoKitThreads();
  cv::Mat out = Header(dst, dstStep, roi);
  cv::add(Header(a, aStep, roi), Header(b, bStep, roi), out);
  return kStatusOk;
}
int32_t Add32fInPlace(const float* src, int32_t srcStep, float* srcDst, int32_t step, Size roi) {
  return Add32f(srcDst, step, src, srcStep, srcDst, step, roi);
}
int32_t Mul32f(const float* a, int32_t aStep, const float* b, int32_t bStep, float* dst,
               int32_t dstStep, Size roi) {
  ZDKIT_CHECK(a, b, roi);
  ZDKIT_CHECK(dst, dst, roi);
  NoKitThreads();
  cv::Mat out = Header(dst, dstStep, roi);
  cv::multiply(Header(a, aStep, roi), Header(b, bStep, roi), out);
  return kStatusOk;
}
int32_t Mul32fInPlace(const float* src, int32_t srcStep, float* srcDst, int32_t step, Size roi) {
  return Mul32f(srcDst, step, src, srcStep, srcDst, step, roi);
}
// Float results are stored without a clamp, so they may leave the range of an integer image;
// ConvertRound limits them when they are converted back.
int32_t AddC32f(const float* src, int32_t srcStep, float value, float* dst, int32_t dstStep,
                Size roi) {
  return Unary(src, srcStep, dst, dstStep, roi, [value](float a) { return a + value; });
}
int32_t AddC32fInPlace(float value, float* srcDst, int32_t step, Size roi) {
  return AddC32f(srcDst, step, value, srcDst, step, roi);
}
int32_t MulC32f(const float* src, int32_t srcStep, float value, float* dst, int32_t dstStep,
                Size roi) {
  return Unary(src, srcStep, dst, dstStep, roi, [value](float a) { return a * value; });
}
int32_t MulC32fInPlace(float value, float* srcDst, int32_t step, Size roi) {
  return MulC32f(srcDst, step, value, srcDst, step, roi);
}
// Keeps the smaller of the two samples at each position in srcDst. Called once per image of a
// stack, it leaves the minimum projection in srcDst; EveryMax does the same for the maximum.
template <class T>
int32_t EveryMin(const T* src, int32_t srcStep, T* srcDst, int32_t step, Size roi) {
  ZDKIT_CHECK(src, srcDst, roi);
  NoKitThreads();
  cv::Mat d = Header(srcDst, step, roi);
  cv::min(d, Header(src, srcStep, roi), d);
  return kStatusOk;
}
template <class T>
int32_t EveryMax(const T* src, int32_t srcStep, T* srcDst, int32_t step, Size roi) {
  ZDKIT_CHECK(src, srcDst, roi);
  NoKitThreads();
  cv::Mat d = Header(srcDst, step, roi);
  cv::max(d, Header(src, srcStep, roi), d);
  return kStatusOk;
}
// The difference does not wrap for unsigned samples, whichever is larger: 3 and 10 give 7 in
// either order.
template <class T>
int32_t AbsDiff(const T* a, int32_t aStep, const T* b, int32_t bStep, T* dst, int32_t dstStep,
                Size roi) {
  ZDKIT_CHECK(a, b, roi);
  ZDKIT_CHECK(dst, dst, roi);
  NoKitThreads();
  cv::Mat out = Header(dst, dstStep, roi);
  cv::absdiff(Header(a, aStep, roi), Header(b, bStep, roi), out);
  return kStatusOk;
}

// ---- range replacement ----------------------------------------------------------------

template <class T>
int32_t Threshold(const T* src, int32_t srcStep, T* dst, int32_t dstStep, Size roi, T low,
                  T valueLow, T high, T valueHigh) {
  // Samples equal to a bound are kept: with low 10, high 200 and replacements 0 and 255, sample 9
  // becomes 0, 10 and 200 stay, and 201 becomes 255. The low test comes first and wins if both
  // apply. A float NaN fails both comparisons and passes through.
  return Unary(src, srcStep, dst, dstStep, roi,
               [=](T v) { return v < low ? valueLow : (v > high ? valueHigh : v); });
}
int32_t Threshold32fInPlace(float* srcDst, int32_t step, Size roi, float low, float valueLow,
                            float high, float valueHigh) {
  return Threshold<float>(srcDst, step, srcDst, step, roi, low, valueLow, high, valueHigh);
}

// ---- statistics -------------------------------------------------------------------------

int32_t CountInRange8u(const uint8_t* src, int32_t srcStep, Size roi, int32_t* count, uint8_t low,
                       uint8_t high) {
  ZDKIT_CHECK_STATS(src, count, roi);
  int64_t total = 0;
  // One unsigned comparison does the work of two, because samples below low wrap to large numbers.
  // With low 10 and high 20 the span is 10: sample 15 gives 5 and counts, sample 5 gives 251 and
  // does not, and 20 gives exactly 10 and counts.
  const uint8_t span = static_cast<uint8_t>(high - low);
  for (int32_t y = 0; y < roi.height; ++y) {
    const uint8_t* s = RowOf(src, srcStep, y);
    // A row cannot overflow 32 bits, as its width is an int32_t itself. The sum over the rows can,
    // so it is kept in 64 bits and capped when it is stored.
    int32_t rowCount = 0;
    for (int32_t x = 0; x < roi.width; ++x)
      rowCount += static_cast<uint8_t>(s[x] - low) <= span ? 1 : 0;
    total += rowCount;
  }
  *count = static_cast<int32_t>(std::min<int64_t>(total, std::numeric_limits<int32_t>::max()));
  return kStatusOk;
}

// OpenCV answers a mean for each of up to four channels; the image has one channel, so element 0
// is the result.
template <class T>
int32_t Mean(const T* src, int32_t srcStep, Size roi, double* mean) {
  ZDKIT_CHECK_STATS(src, mean, roi);
  NoKitThreads();
  *mean = cv::mean(Header(src, srcStep, roi))[0];
  return kStatusOk;
}
// The deviation divides by the number of samples, not by one less: samples 2 and 4 give mean 3 and
// deviation 1. Its pointer is tested separately because the macro takes two addresses.
template <class T>
int32_t MeanStdDev(const T* src, int32_t srcStep, Size roi, double* mean, double* deviation) {
  ZDKIT_CHECK_STATS(src, mean, roi);
  if (deviation == nullptr) return kStatusNullPointer;
  NoKitThreads();
  cv::Scalar m, d;
  cv::meanStdDev(Header(src, srcStep, roi), m, d);
  *mean = m[0];
  *deviation = d[0];
  return kStatusOk;
}
// The source is passed to the check twice because either output may be missing. OpenCV reports
// both extremes as double, which holds 8-bit, 16-bit and float samples exactly, so the casts back
// lose nothing.
template <class T>
int32_t MinMax(const T* src, int32_t srcStep, Size roi, T* minimum, T* maximum) {
  ZDKIT_CHECK_STATS(src, src, roi);
  if (minimum == nullptr && maximum == nullptr) return kStatusNullPointer;
  NoKitThreads();
  double lo = 0, hi = 0;
  cv::minMaxLoc(Header(src, srcStep, roi), &lo, &hi);
  if (minimum) *minimum = static_cast<T>(lo);
  if (maximum) *maximum = static_cast<T>(hi);
  return kStatusOk;
}
// Passes null for the maximum, which MinMax takes as not wanted; Maximum does the reverse.
template <class T>
int32_t Minimum(const T* src, int32_t srcStep, Size roi, T* value) {
  if (value == nullptr) return kStatusNullPointer;
  return MinMax<T>(src, srcStep, roi, value, nullptr);
}
template <class T>
int32_t Maximum(const T* src, int32_t srcStep, Size roi, T* value) {
  if (value == nullptr) return kStatusNullPointer;
  return MinMax<T>(src, srcStep, roi, nullptr, value);
}

// Counter k receives the samples v with levels[k] <= v < levels[k + 1].
template <class T>
int32_t Histogram(const T* src, int32_t srcStep, Size roi, int32_t* counters, const int32_t* levels,
                  int32_t levelCount) {
  ZDKIT_CHECK_STATS(src, counters, roi);
  if (levels == nullptr) return kStatusNullPointer;
  if (levelCount < 2) return kStatusBadArgument;
  const int32_t bins = levelCount - 1;
  bool identity = true;
  // Levels 0, 1, 2 and so on make each sample value its own counter number, so the fast path below
  // can count without a search.
  for (int32_t k = 0; k < levelCount && identity; ++k) identity = levels[k] == k;
  std::fill_n(counters, bins, 0);
  if (identity) {
    // Four sets of counters hide the store-to-load latency of runs of equal samples.
    constexpr int32_t kRange = std::numeric_limits<T>::max() + 1;
    // For uint16_t the four sets take 65536 x 4 counters of 4 bytes, 1 MiB, which is why they live
    // on the heap and not on the stack.
    std::vector<int32_t> lanes(static_cast<size_t>(kRange) * 4, 0);
    for (int32_t y = 0; y < roi.height; ++y) {
      const T* s = RowOf(src, srcStep, y);
      int32_t x = 0;
      for (; x + 4 <= roi.width; x += 4) {
        ++lanes[s[x]];
        ++lanes[kRange + s[x + 1]];
        ++lanes[2 * kRange + s[x + 2]];
        ++lanes[3 * kRange + s[x + 3]];
      }
      for (; x < roi.width; ++x) ++lanes[s[x]];
    }
    // The levels may cover less or more than the sample range. With levels 0..100 only samples
    // 0..99 are reported and the others are dropped; counters beyond the largest sample value keep
    // the zero written by fill_n.
    const int32_t used = std::min(bins, kRange);
    for (int32_t k = 0; k < used; ++k)
      counters[k] = lanes[k] + lanes[kRange + k] + lanes[2 * kRange + k] + lanes[3 * kRange + k];
    return kStatusOk;
  }
  for (int32_t y = 0; y < roi.height; ++y) {
    const T* s = RowOf(src, srcStep, y);
    for (int32_t x = 0; x < roi.width; ++x) {
      // Finds the first level above the sample; the interval begins one level before it. With
      // levels 0, 100, 200, sample 100 gives k = 1, while sample 250 gives k = 2, which is no
      // interval and is dropped. A sample below the first level gives k = -1.
      const int32_t* at = std::upper_bound(levels, levels + levelCount, static_cast<int32_t>(s[x]));
      const std::ptrdiff_t k = (at - levels) - 1;
      if (k >= 0 && k < bins) ++counters[k];
    }
  }
  return kStatusOk;
}

// ---- look-up -----------------------------------------------------------------------------

// The table is indexed by the low `bits` bits of each sample. One table read per sample:
// a plain loop, which the processor's out-of-order reads serve better than a gather.
template <class T>
void LookUpRows(const T* src, int32_t srcStep, T* dst, int32_t dstStep, Size roi, const T* table) {
  // No index is tested here, so the table must have an entry for every value of T: 256 for
  // uint8_t, 65536 for uint16_t. Both callers see to that before they call.
  for (int32_t y = 0; y < roi.height; ++y) {
    const T* s = RowOf(src, srcStep, y);
    T* d = RowOf(dst, dstStep, y);
    int32_t x = 0;
    for (; x + 8 <= roi.width; x += 8) {
      // All eight entries are fetched before the first store. The compiler has to assume that a
      // store may change the source or the table, so mixing the two would force the reads into
      // sequence.
      const T a0 = table[s[x]], a1 = table[s[x + 1]], a2 = table[s[x + 2]], a3 = table[s[x + 3]];
      const T a4 = table[s[x + 4]], a5 = table[s[x + 5]], a6 = table[s[x + 6]],
              a7 = table[s[x + 7]];
      d[x] = a0, d[x + 1] = a1, d[x + 2] = a2, d[x + 3] = a3;
      d[x + 4] = a4, d[x + 5] = a5, d[x + 6] = a6, d[x + 7] = a7;
    }
    for (; x < roi.width; ++x) d[x] = table[s[x]];
  }
}

int32_t LutPalette8u(const uint8_t* src, int32_t srcStep, uint8_t* dst, int32_t dstStep, Size roi,
                     const uint8_t* table, int32_t bits) {
  ZDKIT_CHECK(src, dst, roi);
  if (table == nullptr) return kStatusNullPointer;
  if (bits < 1 || bits > 8) return kStatusBadArgument;
  // Expanding a short table to 256 entries takes the mask out of the pixel loop: with bits = 4,
  // entries 16..31 repeat entries 0..15. The caller's table is read only below 2^bits.
  uint8_t full[256];
  const int32_t mask = (1 << bits) - 1;
  for (int32_t v = 0; v < 256; ++v) full[v] = table[v & mask];
  LookUpRows(src, srcStep, dst, dstStep, roi, full);
  return kStatusOk;
}
int32_t LutPalette16u(const uint16_t* src, int32_t srcStep, uint16_t* dst, int32_t dstStep,
                      Size roi, const uint16_t* table, int32_t bits) {
  ZDKIT_CHECK(src, dst, roi);
  if (table == nullptr) return kStatusNullPointer;
  if (bits < 1 || bits > 16) return kStatusBadArgument;
  // At 16 bits the table covers each possible sample and is used directly. A shorter one is masked
  // per sample below, not expanded to 65536 entries.
  if (bits == 16) {
    LookUpRows(src, srcStep, dst, dstStep, roi, table);
    return kStatusOk;
  }
  const uint32_t mask = (1u << bits) - 1u;
  for (int32_t y = 0; y < roi.height; ++y) {
    const uint16_t* s = RowOf(src, srcStep, y);
    uint16_t* d = RowOf(dst, dstStep, y);
    for (int32_t x = 0; x < roi.width; ++x) d[x] = table[s[x] & mask];
  }
  return kStatusOk;
}
// values[k] for levels[k] <= v < levels[k + 1]; samples outside every level stay.
template <class T>
int32_t LutLevels(const T* src, int32_t srcStep, T* dst, int32_t dstStep, Size roi,
                  const int32_t* values, const int32_t* levels, int32_t levelCount) {
  // The tables are tested before Unary looks at the region, so they must be valid even when the
  // region is empty.
  if (values == nullptr || levels == nullptr) return kStatusNullPointer;
  if (levelCount < 2) return kStatusBadArgument;
  bool identity = true;
  for (int32_t k = 0; k < levelCount && identity; ++k) identity = levels[k] == k;
  // The values are int32_t and may lie outside the sample range: for uint8_t, -5 is stored as 0
  // and 300 as 255.
  auto clampT = [](int32_t v) {
    return static_cast<T>(std::min<int32_t>(std::max<int32_t>(v, 0), Top<T>()));
  };
  if (identity) {
    // The last level only closes the final interval. For uint8_t, levels 0..256 map all samples,
    // whereas levels 0..255 leave sample 255 as it is.
    const int32_t last = levelCount - 1;
    return Unary(src, srcStep, dst, dstStep, roi,
                 [&](T v) { return static_cast<int32_t>(v) < last ? clampT(values[v]) : v; });
  }
  return Unary(src, srcStep, dst, dstStep, roi, [&](T v) {
    const int32_t* at = std::upper_bound(levels, levels + levelCount, static_cast<int32_t>(v));
    const std::ptrdiff_t k = (at - levels) - 1;
    // With levels 10, 20, 30 and values 1, 2, samples 10..19 become 1 and 20..29 become 2, while 5
    // (k = -1) and 30 (k = 2) keep their value.
    return (k >= 0 && k < levelCount - 1) ? clampT(values[k]) : v;
  });
}
template <class T>
int32_t LutLevelsInPlace(T* srcDst, int32_t step, Size roi, const int32_t* values,
                         const int32_t* levels, int32_t levelCount) {
  return LutLevels<T>(srcDst, step, srcDst, step, roi, values, levels, levelCount);
}

// ---- resize, mirror, rotation -------------------------------------------------------------

int32_t ResizeBufferSize(Size srcSize, Size dstSize, int32_t interpolation, int32_t* bytes) {
  // The size answered is small but positive, so a caller that allocates it has a real address to
  // give to Resize, which refuses null.
  if (bytes == nullptr) return kStatusNullPointer;
  if (srcSize.width <= 0 || srcSize.height <= 0 || dstSize.width <= 0 || dstSize.height <= 0)
    return kStatusSize;
  // Must accept the same codes as the switch in Resize; a new interpolation has to be added in
  // both places.
  if (interpolation != kInterNearest && interpolation != kInterLinear &&
      interpolation != kInterCubic)
    return kStatusBadArgument;
  *bytes = 64;  // the kit keeps its own work memory
  return kStatusOk;
}
template <class T>
int32_t Resize(const T* src, Size srcSize, int32_t srcStep, T* dst, int32_t dstStep, Size dstSize,
               double xFactor, double yFactor, int32_t interpolation, uint8_t* buffer) {
  // Two checks cover three addresses and both sizes. If either rectangle is empty the call
  // succeeds and dst is left as it was.
  ZDKIT_CHECK(src, dst, srcSize);
  ZDKIT_CHECK(dst, buffer, dstSize);
  if (xFactor <= 0 || yFactor <= 0) return kStatusBadArgument;
  int flag;
  switch (interpolation) {
    case kInterNearest:
      flag = cv::INTER_NEAREST;
      break;
    case kInterLinear:
      flag = cv::INTER_LINEAR;
      break;
    case kInterCubic:
      flag = cv::INTER_CUBIC;
      break;
    default:
      return kStatusBadArgument;
  }
  NoKitThreads();
  cv::Mat out = Header(dst, dstStep, dstSize);
  // Passing the header's own size ties the output to dstSize, so the header is not reallocated and
  // the pixels go to dst.
  cv::resize(Header(src, srcStep, srcSize), out, out.size(), xFactor, yFactor, flag);
  return kStatusOk;
}

// OpenCV flips about the horizontal axis for 0, about the vertical one for positive codes and
// about both for negative ones. An unknown axis would also end up as -1, so both mirrors test the
// range first.
int FlipCode(int32_t axis) {
  return axis == kAxisHorizontal ? 0 : (axis == kAxisVertical ? 1 : -1);
}
template <class T>
int32_t Mirror(const T* src, int32_t srcStep, T* dst, int32_t dstStep, Size roi, int32_t axis) {
  ZDKIT_CHECK(src, dst, roi);
  if (axis < kAxisHorizontal || axis > kAxisBoth) return kStatusBadArgument;
  NoKitThreads();
  cv::Mat out = Header(dst, dstStep, roi);
  cv::flip(Header(src, srcStep, roi), out, FlipCode(axis));
  return kStatusOk;
}
template <class T>
int32_t MirrorInPlace(T* srcDst, int32_t step, Size roi, int32_t axis) {
  ZDKIT_CHECK(srcDst, srcDst, roi);
  if (axis < kAxisHorizontal || axis > kAxisBoth) return kStatusBadArgument;
  NoKitThreads();
  cv::Mat data = Header(srcDst, step, roi);
  if (axis == kAxisHorizontal) {
    cv::flip(data, data, 0);  // rows are swapped pairwise: safe in place
    return kStatusOk;
  }
  // Reversing columns reads from a copy, so no sample is fetched after its place has been
  // overwritten. This costs memory for a whole image on each call, which the row reversal above
  // does without.
  cv::Mat copy = data.clone();
  cv::flip(copy, data, FlipCode(axis));
  return kStatusOk;
}

// Forward map of the rotation: x' = x cos + y sin + xShift, y' = -x sin + y cos + yShift.
void SinCos(double angle, double* s, double* c) {
  // Multiples of 90 degrees get exact values from a table. The library cosine of a quarter turn is
  // about 6e-17 instead of 0, and the exact comparisons in Rotate would then miss the quarter
  // turns.
  const double turns = angle / 90.0;
  if (turns == std::floor(turns)) {
    static const double kSin[4] = {0, 1, 0, -1}, kCos[4] = {1, 0, -1, 0};
    // The second modulo folds negative turns into 0..3: -90 degrees gives -1, then 3, so sine -1
    // and cosine 0; 450 degrees gives 5, then 1.
    const int q = ((static_cast<int>(turns) % 4) + 4) % 4;
    *s = kSin[q];
    *c = kCos[q];
    return;
  }
  const double r = angle * CV_PI / 180.0;
  *s = std::sin(r);
  *c = std::cos(r);
}
// The shift is the centre minus its image under the unshifted rotation, which keeps the centre in
// place. For centre (2, 1) and 90 degrees the image is (1, -2) and the shift (1, 3), and adding
// them gives (2, 1) again.
int32_t RotateShift(double xCentre, double yCentre, double angle, double* xShift, double* yShift) {
  if (xShift == nullptr || yShift == nullptr) return kStatusNullPointer;
  double s, c;
  SinCos(angle, &s, &c);
  *xShift = xCentre - (xCentre * c + yCentre * s);
  *yShift = yCentre - (-xCentre * s + yCentre * c);
  return kStatusOk;
}
// Row 0 of bound receives the smallest x and y, row 1 the largest, taken over the four rotated
// corners.
int32_t RotateBound(Size srcSize, double bound[2][2], double angle, double xShift, double yShift) {
  if (bound == nullptr) return kStatusNullPointer;
  if (srcSize.width <= 0 || srcSize.height <= 0) return kStatusSize;
  double s, c;
  SinCos(angle, &s, &c);
  // Corners are sample positions, hence width - 1 and height - 1. A 4 x 3 image turned by 90
  // degrees without shift spans x 0..2 and y -3..0, so the extent in samples is the difference
  // plus one: 3 x 4.
  const double xs[2] = {0.0, srcSize.width - 1.0}, ys[2] = {0.0, srcSize.height - 1.0};
  bound[0][0] = bound[0][1] = std::numeric_limits<double>::max();
  // The starting value is lowest() and not min(), which for double is the smallest positive number
  // and would hide negative coordinates.
  bound[1][0] = bound[1][1] = std::numeric_limits<double>::lowest();
  for (double x : xs)
    for (double y : ys) {
      const double u = x * c + y * s + xShift, v = -x * s + y * c + yShift;
      bound[0][0] = std::min(bound[0][0], u), bound[0][1] = std::min(bound[0][1], v);
      bound[1][0] = std::max(bound[1][0], u), bound[1][1] = std::max(bound[1][1], v);
    }
  return kStatusOk;
}
// Tries the two quarter turns that fill the destination exactly, then falls back to a general
// loop. Angle and shifts have the meaning that RotateShift and RotateBound use, so their results
// can be passed on unchanged.
template <class T>
int32_t Rotate(const T* src, Size srcSize, int32_t srcStep, T* dst, int32_t dstStep, Size dstSize,
               double angle, double xShift, double yShift, int32_t interpolation) {
  ZDKIT_CHECK(src, dst, srcSize);
  ZDKIT_CHECK(src, dst, dstSize);
  if (interpolation != kInterNearest) return kStatusNotSupported;
  NoKitThreads();
  double s, c;
  SinCos(angle, &s, &c);
  const int32_t w = srcSize.width, h = srcSize.height;
  // Quarter turns that land exactly on the destination: the kit's transposing rotation.
  if (dstSize.width == h && dstSize.height == w && xShift == 0.0) {
    cv::Mat out = Header(dst, dstStep, dstSize);
    // Here v = yShift - x, so yShift = w - 1 puts the last source column into row 0 and the first
    // into the last row. Any other shift needs the general loop.
    if (s == 1.0 && c == 0.0 && yShift == w - 1.0) {
      cv::rotate(Header(src, srcStep, srcSize), out, cv::ROTATE_90_COUNTERCLOCKWISE);
      return kStatusOk;
    }
  }
  // The clockwise case: u = xShift - y, so xShift = h - 1 puts source row 0 into the last
  // destination column.
  if (dstSize.width == h && dstSize.height == w && yShift == 0.0 && s == -1.0 && c == 0.0 &&
      xShift == h - 1.0) {
    cv::Mat out = Header(dst, dstStep, dstSize);
    cv::rotate(Header(src, srcStep, srcSize), out, cv::ROTATE_90_CLOCKWISE);
    return kStatusOk;
  }
  // Walks the destination and looks up where each sample comes from. Walking the source instead
  // would leave holes at slanted angles, where rounding sends two samples to one place and none to
  // its neighbour.
  for (int32_t v = 0; v < dstSize.height; ++v) {
    T* d = RowOf(dst, dstStep, v);
    for (int32_t u = 0; u < dstSize.width; ++u) {
      const double du = u - xShift, dv = v - yShift;
      // Undoes the shift first and then applies the inverse rotation, the transposed matrix of the
      // forward map. The range test follows the rounding, so a position of -0.4 still reads column
      // 0, while -0.6 rounds to -1 and is skipped.
      const long x = std::lround(du * c - dv * s), y = std::lround(du * s + dv * c);
      if (x >= 0 && x < w && y >= 0 && y < h) d[u] = RowOf(src, srcStep, y)[x];
    }
  }
  return kStatusOk;
}

// ---- version and allocation ----------------------------------------------------------------

const KitVersionRecord*& VersionOverride() {
  // Null means that no override is installed. Returning a reference lets the setter and the query
  // share this one pointer.
  static const KitVersionRecord* record = nullptr;
  return record;
}
// The override is looked up at each call, so installing one also takes effect for tables that were
// initialised earlier.
const KitVersionRecord* VersionQuery() {
  return VersionOverride() ? VersionOverride() : KitVersionRecordOf();
}
// Refusing sizes below 1 also keeps a negative count from turning into a huge size_t.
uint8_t* Malloc8u(int32_t bytes) {
  if (bytes <= 0) return nullptr;
  return static_cast<uint8_t*>(cv::fastMalloc(static_cast<size_t>(bytes)));
}
// Takes only blocks from Malloc8u, since fastFree must get what fastMalloc returned; null is
// ignored.
void Free(void* block) {
  if (block) cv::fastFree(block);
}

// ---- colour -----------------------------------------------------------------------------------
// The planar conversions of the portable and SSE bodies, handed the planes in kit order.

BufferTools& ColourTools() {
  // Created on first use and then shared by all colour entries.
  static BufferToolsMMX tools(0);
  return tools;
}
// Reversing swaps the outer planes and keeps the middle one, so B, G, R is handed on as R, G, B.
// The cast is needed because PlaneTriple serves sources as well as destinations and holds writable
// addresses.
PlaneTriple Planes(const uint8_t* const p[3], bool reversed) {
  PlaneTriple t;
  for (int i = 0; i < 3; ++i) t.plane[i] = const_cast<uint8_t*>(p[reversed ? 2 - i : i]);
  return t;
}
// The buffer tools answer only yes or no, so each refusal is reported as a bad argument, whatever
// its cause.
int32_t Status(bool ok) {
  return ok ? kStatusOk : kStatusBadArgument;
}
// Looks into the three planes of a, but tests only the address of b itself, which may be a single
// plane or an array. The array address is tested before its elements are read.
bool BadPlanes(const uint8_t* const a[3], const void* b, Size roi, int32_t* status) {
  if (a == nullptr || b == nullptr || !a[0] || !a[1] || !a[2]) {
    *status = kStatusNullPointer;
    return true;
  }
  return BadRegion(a, b, roi, status);
}
// One planar-to-planar conversion: both plane sets checked, each taken in kit order or
// reversed (the kit's BGR order), then handed to the buffer tools' conversion.
using PlanarConversion = bool (BufferTools::*)(const PlaneTriple*, const PlaneTriple*,
                                               const int32_t&, const int32_t&, const int32_t&,
                                               const int32_t&);
int32_t ConvertPlanes(PlanarConversion convert, bool srcReversed, bool dstReversed,
                      const uint8_t* const src[3], int32_t srcStep, uint8_t* const dst[3],
                      int32_t dstStep, Size roi) {
  int32_t status = kStatusOk;
  // The second call swaps the roles so that the destination's planes are examined too.
  if (BadPlanes(src, dst, roi, &status) || BadPlanes(dst, src, roi, &status)) return status;
  const PlaneTriple s = Planes(src, srcReversed), d = Planes(dst, dstReversed);
  return Status((ColourTools().*convert)(&s, &d, roi.width, roi.height, srcStep, dstStep));
}
int32_t RgbToYuv(const uint8_t* const src[3], int32_t srcStep, uint8_t* const dst[3],
                 int32_t dstStep, Size roi) {
  return ConvertPlanes(&BufferTools::RGB2YUV, false, false, src, srcStep, dst, dstStep, roi);
}
int32_t YuvToRgb(const uint8_t* const src[3], int32_t srcStep, uint8_t* const dst[3],
                 int32_t dstStep, Size roi) {
  return ConvertPlanes(&BufferTools::YUV2RGB, false, false, src, srcStep, dst, dstStep, roi);
}
int32_t BgrToHls(const uint8_t* const src[3], int32_t srcStep, uint8_t* const dst[3],
                 int32_t dstStep, Size roi) {
  // The conversion expects its source as R, G, B, so only the source is reversed; the HLS planes
  // keep their order. HlsToBgr reverses its destination instead.
  return ConvertPlanes(&BufferTools::RGB2HLS, true, false, src, srcStep, dst, dstStep, roi);
}
int32_t HlsToBgr(const uint8_t* const src[3], int32_t srcStep, uint8_t* const dst[3],
                 int32_t dstStep, Size roi) {
  return ConvertPlanes(&BufferTools::HLS2RGB, false, true, src, srcStep, dst, dstStep, roi);
}
int32_t RgbToY(const uint8_t* const src[3], int32_t srcStep, uint8_t* dst, int32_t dstStep,
               Size roi) {
  int32_t status = kStatusOk;
  // The destination is one plane, not three, so a single check suffices and ConvertPlanes does not
  // fit.
  if (BadPlanes(src, dst, roi, &status)) return status;
  const PlaneTriple s = Planes(src, false);
  return Status(ColourTools().RGB2Y(&s, dst, roi.width, roi.height, srcStep, dstStep));
}

// Gives a slot without a function a real address, so that it answers a status.
int32_t NotBound() {
  return kStatusNotSupported;
}

// Every entry gets a function: the version query first, "not supported" where the kit
// offers nothing, then the bound functions.
template <class Table>
void Prepare(Table* table) {
  // Overwrites all slots, so it has to run before the other binds. Calling an Init again therefore
  // rebuilds its table from the start.
  for (auto& e : table->entry) e = reinterpret_cast<KitEntry>(&NotBound);
  Bind(table->entry, 1, &VersionQuery);
}

}  // namespace

// The cast to the alias is more than decoration: it selects the template instance and makes the
// compiler check its signature against KitEntries.h. After Bind the type is gone and a mismatch
// would go unnoticed.
void BindImageEntries(KitEntry* e) {
  Bind(e, ippi::kFill8u, static_cast<FillFn<uint8_t>>(&Fill<uint8_t>));
  Bind(e, ippi::kFill16u, static_cast<FillFn<uint16_t>>(&Fill<uint16_t>));
  Bind(e, ippi::kCopy8u, static_cast<CopyFn<uint8_t>>(&Copy<uint8_t>));
  Bind(e, ippi::kCopy16u, static_cast<CopyFn<uint16_t>>(&Copy<uint16_t>));
  // Copy moves bytes without interpreting them, so the float instance fits other 32-bit samples as
  // well.
  Bind(e, ippi::kCopy32, static_cast<CopyFn<float>>(&Copy<float>));
  Bind(e, ippi::kConvert8u16u,
       static_cast<ConvertFn<uint8_t, uint16_t>>(&Convert<uint8_t, uint16_t>));
  Bind(e, ippi::kConvert16u8u,
       static_cast<ConvertFn<uint16_t, uint8_t>>(&Convert<uint16_t, uint8_t>));
  Bind(e, ippi::kConvert8u32f, static_cast<ConvertFn<uint8_t, float>>(&Convert<uint8_t, float>));
  Bind(e, ippi::kConvert16u32f, static_cast<ConvertFn<uint16_t, float>>(&Convert<uint16_t, float>));
  Bind(e, ippi::kConvert16s32f, static_cast<ConvertFn<int16_t, float>>(&Convert<int16_t, float>));
  // The alias names source and target, the function only the target, because its source is fixed
  // to float.
  Bind(e, ippi::kConvert32f8u, static_cast<ConvertRoundFn<float, uint8_t>>(&ConvertRound<uint8_t>));
  Bind(e, ippi::kConvert32f16u,
       static_cast<ConvertRoundFn<float, uint16_t>>(&ConvertRound<uint16_t>));
  Bind(e, ippi::kConvert32f16s,
       static_cast<ConvertRoundFn<float, int16_t>>(&ConvertRound<int16_t>));
  Bind(e, ippi::kWiden8u32s, static_cast<ConvertFn<uint8_t, int32_t>>(&Widen<uint8_t>));
  Bind(e, ippi::kWiden16u32s, static_cast<ConvertFn<uint16_t, int32_t>>(&Widen<uint16_t>));
  Bind(e, ippi::kAdd32f, static_cast<BinaryFn<float>>(&Add32f));
  Bind(e, ippi::kAdd32fInPlace, static_cast<InPlaceBinaryFn<float>>(&Add32fInPlace));
  Bind(e, ippi::kAddC8u, static_cast<ConstScaledFn<uint8_t>>(&AddC<uint8_t>));
  Bind(e, ippi::kAddC8uInPlace, static_cast<ConstScaledInPlaceFn<uint8_t>>(&AddCInPlace<uint8_t>));
  Bind(e, ippi::kAddC16u, static_cast<ConstScaledFn<uint16_t>>(&AddC<uint16_t>));
  Bind(e, ippi::kAddC16uInPlace,
       static_cast<ConstScaledInPlaceFn<uint16_t>>(&AddCInPlace<uint16_t>));
  Bind(e, ippi::kAddC32f, static_cast<ConstFn<float>>(&AddC32f));
  Bind(e, ippi::kAddC32fInPlace, static_cast<ConstInPlaceFn<float>>(&AddC32fInPlace));
  Bind(e, ippi::kSub8uInPlace, static_cast<InPlaceBinaryFn<uint8_t>>(&SubInPlace<uint8_t>));
  Bind(e, ippi::kSub16uInPlace, static_cast<InPlaceBinaryFn<uint16_t>>(&SubInPlace<uint16_t>));
  Bind(e, ippi::kSubC8u, static_cast<ConstScaledFn<uint8_t>>(&SubC<uint8_t>));
  Bind(e, ippi::kSubC8uInPlace, static_cast<ConstScaledInPlaceFn<uint8_t>>(&SubCInPlace<uint8_t>));
  Bind(e, ippi::kSubC16u, static_cast<ConstScaledFn<uint16_t>>(&SubC<uint16_t>));
  Bind(e, ippi::kSubC16uInPlace,
       static_cast<ConstScaledInPlaceFn<uint16_t>>(&SubCInPlace<uint16_t>));
  Bind(e, ippi::kMulC8u, static_cast<ConstScaledFn<uint8_t>>(&MulC<uint8_t>));
  Bind(e, ippi::kMulC8uInPlace, static_cast<ConstScaledInPlaceFn<uint8_t>>(&MulCInPlace<uint8_t>));
  Bind(e, ippi::kMulC16u, static_cast<ConstScaledFn<uint16_t>>(&MulC<uint16_t>));
  Bind(e, ippi::kMulC16uInPlace,
       static_cast<ConstScaledInPlaceFn<uint16_t>>(&MulCInPlace<uint16_t>));
  Bind(e, ippi::kMulC32f, static_cast<ConstFn<float>>(&MulC32f));
  Bind(e, ippi::kMulC32fInPlace, static_cast<ConstInPlaceFn<float>>(&MulC32fInPlace));
  Bind(e, ippi::kMul8u, static_cast<BinaryScaledFn<uint8_t>>(&Mul<uint8_t>));
  Bind(e, ippi::kMul8uInPlace, static_cast<InPlaceBinaryScaledFn<uint8_t>>(&MulInPlace<uint8_t>));
  Bind(e, ippi::kMul16u, static_cast<BinaryScaledFn<uint16_t>>(&Mul<uint16_t>));
  Bind(e, ippi::kMul16uInPlace,
       static_cast<InPlaceBinaryScaledFn<uint16_t>>(&MulInPlace<uint16_t>));
  // Signed samples are bound here and in the float conversions, but not in AddC, SubC or MulC,
  // whose clamps assume unsigned values.
  Bind(e, ippi::kMul16s, static_cast<BinaryScaledFn<int16_t>>(&Mul<int16_t>));
  Bind(e, ippi::kMul16sInPlace, static_cast<InPlaceBinaryScaledFn<int16_t>>(&MulInPlace<int16_t>));
  Bind(e, ippi::kMul32f, static_cast<BinaryFn<float>>(&Mul32f));
  Bind(e, ippi::kMul32fInPlace, static_cast<InPlaceBinaryFn<float>>(&Mul32fInPlace));
  Bind(e, ippi::kXorC8u, static_cast<ConstFn<uint8_t>>(&XorC<uint8_t>));
  Bind(e, ippi::kXorC8uInPlace, static_cast<ConstInPlaceFn<uint8_t>>(&XorCInPlace<uint8_t>));
  Bind(e, ippi::kXorC16u, static_cast<ConstFn<uint16_t>>(&XorC<uint16_t>));
  Bind(e, ippi::kXorC16uInPlace, static_cast<ConstInPlaceFn<uint16_t>>(&XorCInPlace<uint16_t>));
  Bind(e, ippi::kLutLevels8u, static_cast<LutLevelsFn<uint8_t>>(&LutLevels<uint8_t>));
  Bind(e, ippi::kLutLevels8uInPlace,
       static_cast<LutLevelsInPlaceFn<uint8_t>>(&LutLevelsInPlace<uint8_t>));
  Bind(e, ippi::kLutLevels16u, static_cast<LutLevelsFn<uint16_t>>(&LutLevels<uint16_t>));
  Bind(e, ippi::kLutLevels16uInPlace,
       static_cast<LutLevelsInPlaceFn<uint16_t>>(&LutLevelsInPlace<uint16_t>));
  Bind(e, ippi::kLutPalette8u, static_cast<LutPaletteFn<uint8_t>>(&LutPalette8u));
  Bind(e, ippi::kLutPalette16u, static_cast<LutPaletteFn<uint16_t>>(&LutPalette16u));
  Bind(e, ippi::kThreshold8u, static_cast<ThresholdFn<uint8_t>>(&Threshold<uint8_t>));
  Bind(e, ippi::kThreshold16u, static_cast<ThresholdFn<uint16_t>>(&Threshold<uint16_t>));
  Bind(e, ippi::kThreshold32f, static_cast<ThresholdFn<float>>(&Threshold<float>));
  Bind(e, ippi::kThreshold32fInPlace, static_cast<Threshold32fInPlaceFn>(&Threshold32fInPlace));
  Bind(e, ippi::kCountInRange8u, static_cast<CountInRangeFn>(&CountInRange8u));
  Bind(e, ippi::kMean8u, static_cast<MeanFn<uint8_t>>(&Mean<uint8_t>));
  Bind(e, ippi::kMean16u, static_cast<MeanFn<uint16_t>>(&Mean<uint16_t>));
  Bind(e, ippi::kMinimum8u, static_cast<ExtremumFn<uint8_t>>(&Minimum<uint8_t>));
  Bind(e, ippi::kMinimum16u, static_cast<ExtremumFn<uint16_t>>(&Minimum<uint16_t>));
  Bind(e, ippi::kMinimum32f, static_cast<ExtremumFn<float>>(&Minimum<float>));
  Bind(e, ippi::kMaximum8u, static_cast<ExtremumFn<uint8_t>>(&Maximum<uint8_t>));
  Bind(e, ippi::kMaximum16u, static_cast<ExtremumFn<uint16_t>>(&Maximum<uint16_t>));
  Bind(e, ippi::kMaximum32f, static_cast<ExtremumFn<float>>(&Maximum<float>));
  Bind(e, ippi::kMinMax8u, static_cast<MinMaxFn<uint8_t>>(&MinMax<uint8_t>));
  Bind(e, ippi::kMinMax16u, static_cast<MinMaxFn<uint16_t>>(&MinMax<uint16_t>));
  Bind(e, ippi::kMinMax32f, static_cast<MinMaxFn<float>>(&MinMax<float>));
  Bind(e, ippi::kMinEvery8u, static_cast<InPlaceBinaryFn<uint8_t>>(&EveryMin<uint8_t>));
  Bind(e, ippi::kMaxEvery8u, static_cast<InPlaceBinaryFn<uint8_t>>(&EveryMax<uint8_t>));
  Bind(e, ippi::kMinEvery16u, static_cast<InPlaceBinaryFn<uint16_t>>(&EveryMin<uint16_t>));
  Bind(e, ippi::kMaxEvery16u, static_cast<InPlaceBinaryFn<uint16_t>>(&EveryMax<uint16_t>));
  Bind(e, ippi::kHistogram8u, static_cast<HistogramFn<uint8_t>>(&Histogram<uint8_t>));
  Bind(e, ippi::kHistogram16u, static_cast<HistogramFn<uint16_t>>(&Histogram<uint16_t>));
  Bind(e, ippi::kResizeBufferSize, static_cast<ResizeBufferSizeFn>(&ResizeBufferSize));
  Bind(e, ippi::kResize8u, static_cast<ResizeFn<uint8_t>>(&Resize<uint8_t>));
  Bind(e, ippi::kResize16u, static_cast<ResizeFn<uint16_t>>(&Resize<uint16_t>));
  Bind(e, ippi::kMirror8u, static_cast<MirrorFn<uint8_t>>(&Mirror<uint8_t>));
  Bind(e, ippi::kMirror8uInPlace, static_cast<MirrorInPlaceFn<uint8_t>>(&MirrorInPlace<uint8_t>));
  Bind(e, ippi::kMirror16u, static_cast<MirrorFn<uint16_t>>(&Mirror<uint16_t>));
  Bind(e, ippi::kMirror16uInPlace,
       static_cast<MirrorInPlaceFn<uint16_t>>(&MirrorInPlace<uint16_t>));
  Bind(e, ippi::kRotate8u, static_cast<RotateFn<uint8_t>>(&Rotate<uint8_t>));
  Bind(e, ippi::kRotate16u, static_cast<RotateFn<uint16_t>>(&Rotate<uint16_t>));
  Bind(e, ippi::kRotateShift, static_cast<RotateShiftFn>(&RotateShift));
  Bind(e, ippi::kRotateBound, static_cast<RotateBoundFn>(&RotateBound));
}

const KitVersionRecord* KitVersionRecordOf() {
  // The record is built once, on the first call, and lives until the program ends, so its address
  // may be kept.
  static const KitVersionRecord record = [] {
    KitVersionRecord r;
    r.major = 7;
    r.minor = 0;
    // Packs OpenCV's major and minor number into one: version 4.8 would give 408.
    r.majorBuild = CV_VERSION_MAJOR * 100 + CV_VERSION_MINOR;
    r.build = CV_VERSION_REVISION;
    r.name = "ZDKit";
    r.version = "7.0 (OpenCV " CV_VERSION " core, imgproc)";
    r.buildDate = __DATE__;
    return r;
  }();
  return &record;
}

// Answers the record installed before, so a caller can put it back; null removes the override.
// Only the address is stored, so the record must outlive its use.
const KitVersionRecord* SetVersionRecordOverride(const KitVersionRecord* record) {
  const KitVersionRecord* previous = VersionOverride();
  VersionOverride() = record;
  return previous;
}

}  // namespace zdkit

bool API_IPPI::Init() {
  // Comes first because it fills the whole table; run later, it would wipe out what the two
  // binders have set.
  zdkit::Prepare(this);
  zdkit::BindImageEntries(entry);
  zdkit::BindImageFilterEntries(entry);
  return true;
}
bool API_IPPJ::Init() {
  zdkit::Prepare(this);
  // The only operation in this table; its other slots answer the version or "not supported".
  zdkit::Bind(entry, zdkit::ippj::kRgbToY, static_cast<zdkit::PlanarToOneFn>(&zdkit::RgbToY));
  return true;
}
bool API_IPPCV::Init() {
  using namespace zdkit;
  Prepare(this);
  Bind(entry, ippcv::kAbsDiff8u, static_cast<BinaryFn<uint8_t>>(&AbsDiff<uint8_t>));
  Bind(entry, ippcv::kAbsDiff16u, static_cast<BinaryFn<uint16_t>>(&AbsDiff<uint16_t>));
  Bind(entry, ippcv::kMeanStdDev8u, static_cast<MeanStdDevFn<uint8_t>>(&MeanStdDev<uint8_t>));
  Bind(entry, ippcv::kMeanStdDev16u, static_cast<MeanStdDevFn<uint16_t>>(&MeanStdDev<uint16_t>));
  return true;
}
bool API_IPPCC::Init() {
  using namespace zdkit;
  Prepare(this);
  Bind(entry, ippcc::kRgbToYuv, static_cast<Planar3Fn>(&RgbToYuv));
  // Both directions share one alias, so swapping the two functions would still compile; only the
  // numbers tell them apart.
  Bind(entry, ippcc::kYuvToRgb, static_cast<Planar3Fn>(&YuvToRgb));
  Bind(entry, ippcc::kBgrToHls, static_cast<Planar3Fn>(&BgrToHls));
  Bind(entry, ippcc::kHlsToBgr, static_cast<Planar3Fn>(&HlsToBgr));
  return true;
}
bool API_IPPS::Init() {
  using namespace zdkit;
  Prepare(this);
  Bind(entry, ipps::kMalloc8u, static_cast<MallocFn>(&Malloc8u));
  // This function returns nothing, so it has an alias without a status and callers have no result
  // to test.
  Bind(entry, ipps::kFree, static_cast<FreeFn>(&Free));
  return true;
}
