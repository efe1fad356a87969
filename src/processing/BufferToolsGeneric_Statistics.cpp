// Region statistics, extrema and histograms, portable variant.

#include <algorithm>
#include <cmath>
#include <limits>

#include "processing/BufferTools.h"
#include "processing/BufferToolsRows.h"

using buffertools::RowAt;

namespace {

// Counts the samples from low to high, both ends included. A missing source, an empty region or
// reversed limits give -1, so a caller can tell failure from a true count of 0.
template <class T>
int32_t CountInRange(const T* src, int32_t width, int32_t height, int32_t low, int32_t high,
                     int32_t step) {
  constexpr int32_t kTop = std::numeric_limits<T>::max();
  // The limits are cut to the sample type's range first, so an 8-bit call with -5 and 300 counts
  // from 0 to 255.
  low = buffertools::Clamp(low, 0, kTop);
  high = buffertools::Clamp(high, 0, kTop);
  // The order test sees the clamped limits: 20 and 10 stay reversed and give -1.
  if (src == nullptr || width < 1 || height < 1 || high < low) return -1;
  // Counted in 64 bits because width * height can exceed the int32_t range.
  int64_t count = 0;
  for (int32_t y = 0; y < height; ++y) {
    const T* s = RowAt(src, step, y);
    for (int32_t x = 0; x < width; ++x) count += (s[x] >= low && s[x] <= high) ? 1 : 0;
  }
  // Capping at 2147483647 keeps a huge count from wrapping into the negative values that mean
  // failure.
  return static_cast<int32_t>(std::min<int64_t>(count, std::numeric_limits<int32_t>::max()));
}

// Turns a count into a percentage of the region: 25 hits in 10 by 20 samples give 25 * 100 / 200 =
// 12.5. A failed count becomes 0, so here failure and no hits look alike.
float Percent(int32_t count, int32_t width, int32_t height) {
  // This exit also protects the division: CountInRange answers -1 for an empty region, so past
  // this point both dimensions are at least 1.
  if (count < 0) return 0.0f;
  // The area is multiplied in double, since 50000 * 50000 would overflow int32_t.
  return static_cast<float>(static_cast<double>(count) * 100.0 /
                            (static_cast<double>(width) * height));
}

// Sum and sum of squares of a region; exact in 64-bit integers for 16-bit samples up to
// 2^32 samples.
template <class T>
void Sums(const T* src, int32_t width, int32_t height, int32_t step, uint64_t& sum,
          uint64_t& squares) {
  // Mean and MeanStdDev pass in uninitialised variables, so the totals must be reset here.
  sum = 0;
  squares = 0;
  for (int32_t y = 0; y < height; ++y) {
    const T* s = RowAt(src, step, y);
    for (int32_t x = 0; x < width; ++x) {
      sum += s[x];
      // Without the cast a 16-bit sample would be promoted to int, and 65535 * 65535 = 4294836225
      // does not fit a 32-bit int.
      squares += static_cast<uint64_t>(s[x]) * s[x];
    }
  }
}

// An empty region has no mean: 0 rather than a division by zero.
template <class T>
float Mean(const T* src, int32_t width, int32_t height, int32_t step) {
  if (src == nullptr || width <= 0 || height <= 0) return 0.0f;
  uint64_t sum, squares;
  Sums(src, width, height, step, sum, squares);
  // Multiplies by the reciprocal in double, while MeanStdDev divides in long double, so the two
  // means can differ by rounding.
  return static_cast<float>(static_cast<double>(sum) *
                            (1.0 / (static_cast<double>(width) * height)));
}

// Gets both results from one pass of Sums, as the mean of the squares less the square of the mean.
// Samples 2 and 4 give sum 6, squares 20, mean 3, variance 10 - 9 = 1 and deviation 1. The outputs
// are written only on success.
template <class T>
bool MeanStdDev(const T* src, int32_t width, int32_t height, float* mean, float* deviation,
                int32_t step) {
  if (src == nullptr || mean == nullptr || deviation == nullptr) return false;
  if (width <= 0 || height <= 0) return false;
  uint64_t sum, squares;
  Sums(src, width, height, step, sum, squares);
  const long double count = static_cast<long double>(width) * height;
  const long double m = static_cast<long double>(sum) / count;
  // For a flat region rounding can leave this slightly below zero; the clamp to 0 before the
  // square root then prevents a NaN.
  const long double variance = static_cast<long double>(squares) / count - m * m;
  *mean = static_cast<float>(m);
  *deviation = static_cast<float>(std::sqrt(std::max(variance, 0.0L)));
  return true;
}

// Scans for the minimum (kMax false) or maximum, stopping early at `stop`.
template <class T, bool kMax>
bool Extremum(const T* src, int32_t width, int32_t height, T* out, int32_t step, T stop,
              bool earlyStop) {
  if (src == nullptr || out == nullptr || width < 1 || height < 1) return false;
  // Starting from a real sample needs no artificial limit value, but it requires the region to be
  // non-empty, as checked above.
  T best = src[0];
  for (int32_t y = 0; y < height; ++y) {
    // The break in the inner loop leaves only the current row; this test ends the row loop too,
    // and skips the scan when the first sample is already the stop value.
    if (earlyStop && best == stop) break;
    const T* s = RowAt(src, step, y);
    for (int32_t x = 0; x < width; ++x) {
      if (kMax ? s[x] > best : s[x] < best) best = s[x];
      if (earlyStop && best == stop) break;
    }
  }
  *out = best;
  return true;
}

// Finds both extremes in one pass without an early stop, because reaching one limit says nothing
// about the other. The outputs stay untouched on failure.
template <class T>
bool MinMax(const T* src, int32_t width, int32_t height, T* minimum, T* maximum, int32_t step) {
  if (src == nullptr || minimum == nullptr || maximum == nullptr) return false;
  if (width <= 0 || height <= 0) return false;
  T lo = src[0], hi = src[0];
  for (int32_t y = 0; y < height; ++y) {
    const T* s = RowAt(src, step, y);
    for (int32_t x = 0; x < width; ++x) {
      if (s[x] < lo) lo = s[x];
      if (s[x] > hi) hi = s[x];
    }
  }
  *minimum = lo;
  *maximum = hi;
  return true;
}

// Counts how often each value below binCount occurs. An empty region still returns true and leaves
// the counters at zero, unlike the mean and extremum functions, which treat it as a failure or as
// 0.
template <class T>
bool Histogram(const T* src, int32_t width, int32_t height, int32_t step, int32_t* counters,
               int32_t binCount) {
  if (src == nullptr || counters == nullptr) return false;
  // Clearing first means that counts do not add up over several calls.
  if (binCount > 0) std::fill_n(counters, binCount, 0);
  // A zero or negative binCount becomes 0 bins, so the test below rejects every sample and
  // counters is never written.
  const uint32_t bins = binCount > 0 ? static_cast<uint32_t>(binCount) : 0;
  for (int32_t y = 0; y < height; ++y) {
    const T* s = RowAt(src, step, y);
    for (int32_t x = 0; x < width; ++x) {
      // Values past the last bin are dropped, not gathered in it: with 256 bins a 16-bit sample of
      // 300 is skipped, so the counters can total less than width * height.
      if (s[x] < bins) ++counters[s[x]];
    }
  }
  return true;
}

}  // namespace

int32_t BufferTools::CountInRange8u(const uint8_t* src, const int32_t& width, const int32_t& height,
                                    const int32_t& low, const int32_t& high, const int32_t& step) {
  return CountInRange(src, width, height, low, high, step);
}

int32_t BufferTools::CountInRange16u(const uint16_t* src, const int32_t& width,
                                     const int32_t& height, const int32_t& low, const int32_t& high,
                                     const int32_t& step) {
  return CountInRange(src, width, height, low, high, step);
}

float BufferTools::PercentInRange8u(const uint8_t* src, const int32_t& width, const int32_t& height,
                                    const int32_t& low, const int32_t& high, const int32_t& step) {
  // A -1 from the count passes straight into Percent, which reports it as 0.
  return Percent(CountInRange8u(src, width, height, low, high, step), width, height);
}

float BufferTools::PercentInRange16u(const uint16_t* src, const int32_t& width,
                                     const int32_t& height, const int32_t& low, const int32_t& high,
                                     const int32_t& step) {
  return Percent(CountInRange16u(src, width, height, low, high, step), width, height);
}

float BufferTools::Mean8u(const uint8_t* src, const int32_t& width, const int32_t& height,
                          const int32_t& step) {
  return Mean(src, width, height, step);
}

float BufferTools::Mean16u(const uint16_t* src, const int32_t& width, const int32_t& height,
                           const int32_t& step) {
  return Mean(src, width, height, step);
}

bool BufferTools::MeanStdDev8u(const uint8_t* src, const int32_t& width, const int32_t& height,
                               float* mean, float* deviation, const int32_t& step) {
  return MeanStdDev(src, width, height, mean, deviation, step);
}

bool BufferTools::MeanStdDev16u(const uint16_t* src, const int32_t& width, const int32_t& height,
                                float* mean, float* deviation, const int32_t& step) {
  return MeanStdDev(src, width, height, mean, deviation, step);
}

bool BufferTools::Min8u(const uint8_t* src, const int32_t& width, const int32_t& height,
                        uint8_t* minimum, const int32_t& step) {
  // No unsigned sample is below 0, so the scan can end at the first one found.
  return Extremum<uint8_t, false>(src, width, height, minimum, step, 0, true);
}

bool BufferTools::Min16u(const uint16_t* src, const int32_t& width, const int32_t& height,
                         uint16_t* minimum, const int32_t& step) {
  return Extremum<uint16_t, false>(src, width, height, minimum, step, 0, true);
}

bool BufferTools::Min32f(const float* src, const int32_t& width, const int32_t& height,
                         float* minimum, const int32_t& step) {
  // Floats can be negative, so 0 is no lower bound; the early stop is off and the stop value is
  // ignored.
  return Extremum<float, false>(src, width, height, minimum, step, 0.0f, false);
}

bool BufferTools::Max8u(const uint8_t* src, const int32_t& width, const int32_t& height,
                        uint8_t* maximum, const int32_t& step) {
  // 255 is the 8-bit ceiling, so nothing after it can raise the result.
  return Extremum<uint8_t, true>(src, width, height, maximum, step, 255, true);
}

bool BufferTools::Max16u(const uint16_t* src, const int32_t& width, const int32_t& height,
                         uint16_t* maximum, const int32_t& step) {
  return Extremum<uint16_t, true>(src, width, height, maximum, step, 65535, true);
}

bool BufferTools::Max32f(const float* src, const int32_t& width, const int32_t& height,
                         float* maximum, const int32_t& step) {
  return Extremum<float, true>(src, width, height, maximum, step, std::numeric_limits<float>::max(),
                               true);
}

bool BufferTools::MinMax8u(const uint8_t* src, const int32_t& width, const int32_t& height,
                           uint8_t* minimum, uint8_t* maximum, const int32_t& step) {
  return MinMax(src, width, height, minimum, maximum, step);
}

bool BufferTools::MinMax16u(const uint16_t* src, const int32_t& width, const int32_t& height,
                            uint16_t* minimum, uint16_t* maximum, const int32_t& step) {
  return MinMax(src, width, height, minimum, maximum, step);
}

bool BufferTools::MinMax32f(const float* src, const int32_t& width, const int32_t& height,
                            float* minimum, float* maximum, const int32_t& step) {
  return MinMax(src, width, height, minimum, maximum, step);
}

bool BufferTools::Histogram8u(const uint8_t* src, const int32_t& width, const int32_t& height,
                              const int32_t& step, int32_t* counters, int32_t binCount) {
  return Histogram(src, width, height, step, counters, binCount);
}

bool BufferTools::Histogram16u(const uint16_t* src, const int32_t& width, const int32_t& height,
                               const int32_t& step, int32_t* counters, int32_t binCount) {
  return Histogram(src, width, height, step, counters, binCount);
}
