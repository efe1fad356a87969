/*
 * Requires the vectorised resampling to match the portable one in return value and in every
 * destination byte. A template crosses source sizes with target sizes, two output ranges and modes
 * 0, 1 and 2, drawing a new random source for each combination. The parameterised tests call it
 * with full and narrow sample ranges, and one more test checks refusals.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "BufferToolsTestSupport.h"

namespace {

using bttest::Plane;

// T selects the 8-bit or 16-bit entry point at compile time; both sizes and strides come from the
// planes.
template <class T>
bool Run(BufferTools& tools, const Plane<T>& src, Plane<T>& dst, int32_t mode, T min, T max) {
  if constexpr (sizeof(T) == 1) {
    return tools.Resample8u(src.Data(), dst.Data(), src.width, src.height, dst.width, dst.height,
                            mode, src.stride, dst.stride, min, max);
  } else {
    return tools.Resample16u(src.Data(), dst.Data(), src.width, src.height, dst.width, dst.height,
                             mode, src.stride, dst.stride, min, max);
  }
}

// Every source size of the comparison table into destinations that halve, double, keep,
// shrink or stretch it by odd ratios, and down to one row or column; the full range and a
// clamping range.
template <class T>
void CompareResampleVariants(int64_t lo, int64_t hi, uint32_t seed) {
  BufferToolsGeneric generic(0);
  BufferToolsMMX sse(0);
  constexpr T kMax = std::numeric_limits<T>::max();
  // In 8 bits the second range is 51..219, from 255 / 5 and 255 - 36; in 16 bits it is
  // 13107..56173. Both ends cut into full-range data.
  const T ranges[][2] = {{0, kMax}, {static_cast<T>(kMax / 5), static_cast<T>(kMax - kMax / 7)}};
  for (const bttest::Size& size : bttest::ComparisonSizes()) {
    const int32_t w = size.width, h = size.height;
    // The + 1 keeps the target at least one column wide: a source width of 2 gives 2 * 3 / 7 = 0
    // before it. A 16x4 source becomes 7x22 there.
    const std::vector<std::pair<int32_t, int32_t>> targets = {
        {w, h},         {(w + 1) / 2, (h + 1) / 2},
        {2 * w, 2 * h}, {w * 3 / 7 + 1, h * 5 + 2},
        {w + 9, 2},     {1, h},
        {w, 1},         {37, 3}};
    for (const auto& [dw, dh] : targets) {
      for (const auto& range : ranges) {
        for (int32_t mode : {0, 1, 2}) {
          // The limits are widened because an 8-bit value would be streamed as a character.
          SCOPED_TRACE(testing::Message() << "mode " << mode << " " << w << "x" << h << " pad "
                                          << size.pad << " to " << dw << "x" << dh << " range "
                                          << int64_t{range[0]} << ".." << int64_t{range[1]});
          Plane<T> src(w, h, size.pad);
          src.Randomise(seed++, lo, hi);
          Plane<T> expected(dw, dh, 3);
          expected.Randomise(seed, 0, 0);
          // Copying the destination gives both runs the same starting bytes, so stray writes into
          // the padding show up in the comparison.
          Plane<T> actual = expected;
          // The portable result is not required to be true. If it refuses a combination, the
          // vectorised class must refuse it as well and leave the same bytes.
          const bool ok = Run(generic, src, expected, mode, range[0], range[1]);
          ASSERT_EQ(Run(sse, src, actual, mode, range[0], range[1]), ok);
          ASSERT_EQ(actual.bytes, expected.bytes);
        }
      }
    }
  }
}

// Supplies the parameter for the tests below, which build their objects only once the fixture is
// ready.
class BufferToolsResampleSse : public bttest::CappedInstructionSets {};
BTTEST_INSTANTIATE_CAPS(BufferToolsResampleSse);

TEST_P(BufferToolsResampleSse, SameResultsAsPortable8u) {
  CompareResampleVariants<uint8_t>(0, 255, 100);
  // Samples near the top of the range leave little room before an interpolated value has to be
  // limited.
  CompareResampleVariants<uint8_t>(250, 255, 200);
}

TEST_P(BufferToolsResampleSse, SameResultsAsPortable16u) {
  CompareResampleVariants<uint16_t>(0, 65535, 300);
  CompareResampleVariants<uint16_t>(65530, 65535, 400);
  CompareResampleVariants<uint16_t>(32760, 32775, 500);
}

TEST_P(BufferToolsResampleSse, RefusesAsThePortableBody) {
  BufferToolsMMX sse(0);
  Plane<uint8_t> src(16, 16), dst(8, 8);
  const int32_t w = 16, h = 16, dw = 8, dh = 8, bilinear = 1, zero = 0;
  const uint8_t lo = 0, hi = 255;
  // Each call spoils one argument: a shared buffer, a null source, a zero target width, and below
  // these an unknown mode and a huge source width.
  EXPECT_FALSE(sse.Resample8u(src.Data(), src.Data(), w, h, dw, dh, bilinear, 16, 8, lo, hi));
  EXPECT_FALSE(sse.Resample8u(nullptr, dst.Data(), w, h, dw, dh, bilinear, 16, 8, lo, hi));
  EXPECT_FALSE(sse.Resample8u(src.Data(), dst.Data(), w, h, zero, dh, bilinear, 16, 8, lo, hi));
  const int32_t unknown = 3, huge = 262144;
  EXPECT_FALSE(sse.Resample8u(src.Data(), dst.Data(), w, h, dw, dh, unknown, 16, 8, lo, hi));
  // The plane has only 16 columns, so this width has to be refused before any sample is read.
  EXPECT_FALSE(sse.Resample8u(src.Data(), dst.Data(), huge, h, dw, dh, bilinear, 16, 8, lo, hi));
}

}  // namespace
