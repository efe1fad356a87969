/*
 * Compares the vectorised convolution with the portable one, byte for byte, over a table of
 * kernels and sizes. The kernel table supplies weights, divisor and anchor; a template fills a
 * random source, gives both classes equal destinations and requires equal buffers afterwards.
 * Further tests aim at the truncating division and at refused arguments. The comparison tests are
 * parameterised, and they create the vectorised object inside the test body, after the fixture has
 * been set up.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "BufferToolsTestSupport.h"
#include "processing/GaussianKernel.h"

namespace {

using bttest::Plane;

// Weights are stored row by row and must number kw * kh, since only a pointer to them is passed
// on. The anchor may be -1 or lie outside the kernel, and the name serves the failure trace.
struct KernelCase {
  std::string name;
  int32_t kw, kh;
  std::vector<int32_t> weights;
  int32_t divisor, ax, ay;
};

// The fixed seed keeps the weights the same from run to run, and both classes are given the same
// table entry.
std::vector<int32_t> RandomWeights(size_t n, int32_t lo, int32_t hi, uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int32_t> dist(lo, hi);
  std::vector<int32_t> w(n);
  for (auto& v : w) v = dist(rng);
  return w;
}

// Adds up in 64 bits so that intermediate sums cannot overflow; the total itself must fit in 32
// bits.
int32_t Sum(const std::vector<int32_t>& w) {
  int64_t s = 0;
  for (int32_t v : w) s += v;
  return static_cast<int32_t>(s);
}

// The kernels of the volume smoothing, the usual small filters, signed kernels whose sums
// go negative and past the sample range, and kernels at and beyond the edge of the range the
// vectorised sums cover exactly (those beyond must still give the portable results).
std::vector<KernelCase> KernelCases() {
  const std::vector<int32_t> taps = GaussianTaps(1.0f), taps2d = GaussianTaps2D(1.0f);
  const int32_t n = static_cast<int32_t>(taps.size());
  std::vector<int32_t> binomial(25);
  const int32_t row[5] = {1, 4, 6, 4, 1};
  // The outer product of the row with itself: entry 7 is row[1] * row[2] = 4 * 6 = 24. The row
  // sums to 16, so the whole kernel sums to 256, its divisor below.
  for (int i = 0; i < 25; ++i) binomial[i] = row[i / 5] * row[i % 5];
  // The absolute weights of the largest exact kernel total 32767 + 32767 + 1 = 65535, and the next
  // case reaches 65536. With the huge divisor, even a source full of 65535 gives only 65535 *
  // 65535 / 1000000000, truncated to 4.
  return {
      {"identity", 1, 1, {1}, 1, 0, 0},
      {"difference", 3, 1, {1, 0, -1}, 1, 1, 0},
      {"gaussian row", n, 1, taps, Sum(taps), -1, -1},
      {"gaussian column", 1, n, taps, Sum(taps), -1, -1},
      {"gaussian square", n, n, taps2d, Sum(taps2d), -1, -1},
      {"binomial", 5, 5, binomial, 256, 2, 2},
      {"signed 4x3, anchor outside", 4, 3, RandomWeights(12, -300, 300, 1), 7, -1, 5},
      {"signed 2x2, no division", 2, 2, RandomWeights(4, -40, 40, 2), 1, 0, 0},
      {"signed 3x3, odd divisor", 3, 3, RandomWeights(9, -2000, 3000, 3), 7919, 0, 2},
      {"huge divisor", 3, 1, {30000, 30000, 5535}, 1000000000, 2, 0},
      {"largest exact 16-bit kernel", 3, 1, {32767, -32767, 1}, 3, 1, 0},
      {"just past it", 3, 1, {32767, 32767, 2}, 5, 1, 0},
      {"far past it", 4, 1, {32767, 32767, 32767, 32767}, 4, 1, 0},
      {"weight past 16 bits", 2, 1, {40000, -1}, 9, 0, 0},
      {"most negative weight", 2, 1, {-32768, 3}, 1, 1, 0},
      {"wide row", 17, 1, RandomWeights(17, -100, 500, 4), 321, 8, 0},
  };
}

// Only the source size is passed, so the destination plane must be at least as large.
template <class T>
bool Run(BufferTools& tools, const Plane<T>& src, Plane<T>& dst, const KernelCase& k) {
  if constexpr (sizeof(T) == 1) {
    return tools.Convolve8u(src.Data(), dst.Data(), src.width, src.height, k.weights.data(), k.kw,
                            k.kh, k.divisor, k.ax, k.ay, src.stride, dst.stride);
  } else {
    return tools.Convolve16u(src.Data(), dst.Data(), src.width, src.height, k.weights.data(), k.kw,
                             k.kh, k.divisor, k.ax, k.ay, src.stride, dst.stride);
  }
}

template <class T>
void CompareConvolveVariants(int64_t lo, int64_t hi, uint32_t seed) {
  BufferToolsGeneric generic(0);
  BufferToolsMMX sse(0);
  for (const KernelCase& k : KernelCases()) {
    for (const bttest::Size& size : bttest::ComparisonSizes()) {
      SCOPED_TRACE(testing::Message()
                   << k.name << " " << size.width << "x" << size.height << " pad " << size.pad);
      Plane<T> src(size.width, size.height, size.pad);
      src.Randomise(seed++, lo, hi);
      // Random destination bytes, padding included: a write outside the region shows.
      Plane<T> expected(size.width, size.height, size.pad + 1);
      expected.Randomise(seed, 0, 0);
      // Both destinations have to start from the same bytes. Otherwise padding that neither class
      // writes would already make the buffers differ.
      Plane<T> actual = expected;
      ASSERT_TRUE(Run(generic, src, expected, k));
      ASSERT_TRUE(Run(sse, src, actual, k));
      ASSERT_EQ(actual.bytes, expected.bytes);
    }
  }
}

// The tests never read their parameter themselves; it acts through the base fixture, and each body
// runs once per parameter value.
class BufferToolsConvolveSse : public bttest::CappedInstructionSets {};
BTTEST_INSTANTIATE_CAPS(BufferToolsConvolveSse);

TEST_P(BufferToolsConvolveSse, SameResultsAsPortable8u) {
  CompareConvolveVariants<uint8_t>(0, 255, 100);
  // Samples close to the maximum drive the sums towards their extremes, and the small values of
  // the next call keep quotients near zero.
  CompareConvolveVariants<uint8_t>(250, 255, 200);
  CompareConvolveVariants<uint8_t>(0, 3, 300);
}

TEST_P(BufferToolsConvolveSse, SameResultsAsPortable16u) {
  CompareConvolveVariants<uint16_t>(0, 65535, 400);
  CompareConvolveVariants<uint16_t>(65530, 65535, 500);
  CompareConvolveVariants<uint16_t>(0, 3, 600);
  CompareConvolveVariants<uint16_t>(32760, 32775, 700);  // around the sign bit of 16-bit lanes
}

// Kernel {d, 1, -1} over rows that move by at most 1 per sample: the sums fall on, one
// below and one above multiples of the divisor d, where the truncation must not slip.
TEST_P(BufferToolsConvolveSse, SumsNextToMultiplesOfTheDivisorTruncateExactly) {
  BufferToolsGeneric generic(0);
  BufferToolsMMX sse(0);
  Plane<uint16_t> src(200, 3);
  std::mt19937 rng(9);
  for (int32_t y = 0; y < 3; ++y) {
    // The rows start at 0, 32767 and 65534, so low, middle and high quotients are all met.
    int32_t v = y * 32767;
    for (int32_t x = 0; x < 200; ++x) {
      // The cast comes before the subtraction because an unsigned 0 - 1 would wrap. The step is
      // -1, 0 or 1, and the clamp keeps the walk within 16 bits.
      v = std::clamp(v + static_cast<int32_t>(rng() % 3) - 1, 0, 65535);
      src.At(x, y) = static_cast<uint16_t>(v);
    }
  }
  // 49 and 103: k * d * (1 / d) comes out just below k in double precision.
  for (int32_t divisor : {2, 3, 7, 49, 103, 1022, 32767}) {
    SCOPED_TRACE(divisor);
    // The sum is d * a + b - c for three neighbouring samples. With d = 7 and a = 100 it can be
    // 699, 700 or 701, which must truncate to 99, 100 and 100.
    const int32_t k[] = {divisor, 1, -1};
    Plane<uint16_t> expected(200, 3), actual(200, 3);
    ASSERT_TRUE(generic.Convolve16u(src.Data(), expected.Data(), 200, 3, k, 3, 1, divisor, 1, 0,
                                    src.stride, expected.stride));
    ASSERT_TRUE(sse.Convolve16u(src.Data(), actual.Data(), 200, 3, k, 3, 1, divisor, 1, 0,
                                src.stride, actual.stride));
    EXPECT_EQ(actual.bytes, expected.bytes);
  }
}

TEST_P(BufferToolsConvolveSse, RefusesAsThePortableBody) {
  BufferToolsMMX sse(0);
  Plane<uint16_t> src(16, 4), dst(16, 4);
  const int32_t k[] = {1, 2, 1};
  // Each call has one bad argument: a zero divisor, the source as destination, a null source, a
  // null kernel and, in 8 bits, a negative divisor. The strides of 32 bytes fit 16 samples of two
  // bytes.
  EXPECT_FALSE(sse.Convolve16u(src.Data(), dst.Data(), 16, 4, k, 3, 1, 0, 1, 0, 32, 32));
  EXPECT_FALSE(sse.Convolve16u(src.Data(), src.Data(), 16, 4, k, 3, 1, 4, 1, 0, 32, 32));
  EXPECT_FALSE(sse.Convolve16u(nullptr, dst.Data(), 16, 4, k, 3, 1, 4, 1, 0, 32, 32));
  EXPECT_FALSE(sse.Convolve16u(src.Data(), dst.Data(), 16, 4, nullptr, 3, 1, 4, 1, 0, 32, 32));
  Plane<uint8_t> s8(16, 4), d8(16, 4);
  EXPECT_FALSE(sse.Convolve8u(s8.Data(), d8.Data(), 16, 4, k, 3, 1, -2, 1, 0, 16, 16));
}

}  // namespace
