/*
 * Checks two families of calls on the shared g_tools object: replacing samples that lie outside a
 * range, and resampling a plane to another size in modes 0, 1 and 2. Small hand-worked planes pin
 * exact results, while constant and random planes pin tolerances, upper limits and refusals. Each
 * test builds its own planes, but calls within a test often work on what an earlier call left in
 * them, so their order matters. The 8-bit resampling cases go through one helper that takes sizes
 * and strides from the planes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "BufferToolsTestSupport.h"

namespace {

using bttest::Plane;

using bttest::g_tools;

TEST(BufferToolsReplace, ReplacesOutsideTheBoundsOrCopiesForTheIdentityPair) {
  Plane<uint8_t> src(4, 1, {9, 10, 20, 21}), dst(4, 1);
  // Both bounds belong to the range: 10 and 20 stay, 9 falls below and becomes 0, 21 lies above
  // and becomes 255.
  ASSERT_TRUE(g_tools.ReplaceOutOfRange8u(src.Data(), dst.Data(), 4, 1, 10, 20, 0, 255, 4, 4));
  EXPECT_EQ(dst.Row(0), std::vector<uint8_t>({0, 10, 20, 255}));
  // The pair 0 and 255 covers every 8-bit value, so the replacements 1 and 2 must not appear and
  // the call acts as a copy.
  ASSERT_TRUE(g_tools.ReplaceOutOfRange8u(src.Data(), dst.Data(), 4, 1, 0, 255, 1, 2, 4, 4));
  EXPECT_EQ(dst.Row(0), src.Row(0));
  // Source and destination may be the same buffer.
  ASSERT_TRUE(g_tools.ReplaceOutOfRange8u(src.Data(), src.Data(), 4, 1, 10, 20, 1, 2, 4, 4));
  EXPECT_EQ(src.Row(0), std::vector<uint8_t>({1, 10, 20, 2}));
  // Reversed bounds, a zero width and a null source are each refused.
  EXPECT_FALSE(g_tools.ReplaceOutOfRange8u(src.Data(), dst.Data(), 4, 1, 20, 10, 0, 0, 4, 4));
  EXPECT_FALSE(g_tools.ReplaceOutOfRange8u(src.Data(), dst.Data(), 0, 1, 0, 10, 0, 0, 4, 4));
  EXPECT_FALSE(g_tools.ReplaceOutOfRange8u(nullptr, dst.Data(), 4, 1, 0, 10, 0, 0, 4, 4));

  Plane<uint16_t> p(3, 2, 1);
  p.Randomise(31, 0, 65535);
  const auto before = p.bytes;
  // With the full 16-bit range nothing may change, so the whole byte buffer is compared, padding
  // included.
  EXPECT_TRUE(g_tools.ReplaceOutOfRangeInPlace16u(p.Data(), 3, 2, 0, 65535, 5, 5, p.stride));
  EXPECT_EQ(p.bytes, before);
  // Replacing with the bounds themselves turns the call into a clamp to 0..4095.
  ASSERT_TRUE(g_tools.ReplaceOutOfRangeInPlace16u(p.Data(), 3, 2, 0, 4095, 0, 4095, p.stride));
  for (uint16_t v : p.Samples()) EXPECT_LE(v, 4095);
}

TEST(BufferToolsReplace, FloatMarkerPairAndNotANumber) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float tiny = std::numeric_limits<float>::min(), huge = std::numeric_limits<float>::max();
  Plane<float> p(3, 1, {-5.0f, 0.5f, nan});
  // The smallest positive normal float and the largest float together mean that nothing is
  // replaced: -5 lies below the lower bound and still survives.
  ASSERT_TRUE(g_tools.ReplaceOutOfRangeInPlace32f(p.Data(), 3, 1, tiny, huge, 7, 8, 12));
  EXPECT_EQ(p.At(0, 0), -5.0f);
  ASSERT_TRUE(g_tools.ReplaceOutOfRangeInPlace32f(p.Data(), 3, 1, 0.0f, 1.0f, 7, 8, 12));
  EXPECT_EQ(p.At(0, 0), 7.0f);
  EXPECT_EQ(p.At(1, 0), 0.5f);
  // NaN is neither below nor above a bound, so it stays as a sample; as a bound, in the next call,
  // it is refused.
  EXPECT_TRUE(std::isnan(p.At(2, 0)));
  EXPECT_FALSE(g_tools.ReplaceOutOfRangeInPlace32f(p.Data(), 3, 1, nan, 1.0f, 7, 8, 12));
  Plane<float> q(3, 1);
  // The plane now holds 7, 0.5 and NaN from the calls above. Against 1..2 the 7 becomes 9 and the
  // 0.5 becomes -1.
  ASSERT_TRUE(g_tools.ReplaceOutOfRange32f(p.Data(), q.Data(), 3, 1, 1.0f, 2.0f, -1, 9, 12, 12));
  EXPECT_EQ(q.At(0, 0), 9.0f);
  EXPECT_EQ(q.At(1, 0), -1.0f);
}

// The default limits span all 8-bit values, so callers that leave them out see unclamped results.
bool Resample8(const Plane<uint8_t>& src, Plane<uint8_t>& dst, int32_t mode, uint8_t lo = 0,
               uint8_t hi = 255) {
  return g_tools.Resample8u(src.Data(), dst.Data(), src.width, src.height, dst.width, dst.height,
                            mode, src.stride, dst.stride, lo, hi);
}

TEST(BufferToolsResample, BilinearInterpolatesAllButTheLastRowAndColumn) {
  Plane<uint8_t> src(3, 2, {0, 100, 200, 0, 100, 200}), dst(5, 2);
  ASSERT_TRUE(Resample8(src, dst, 1));
  // Five columns over three samples give a step of (3 - 1) / (5 - 1) = 0.5. The first row blends,
  // so position 0.5 gives 50; the last row takes the sample to the left, so 0.5 gives 0 and 1.5
  // gives 100.
  EXPECT_EQ(dst.Row(0), std::vector<uint8_t>({0, 50, 100, 150, 200}));
  EXPECT_EQ(dst.Row(1), std::vector<uint8_t>({0, 0, 100, 100, 200}));
  // Clamped into the caller's range.
  ASSERT_TRUE(Resample8(src, dst, 1, 40, 160));
  EXPECT_EQ(dst.Row(0), std::vector<uint8_t>({40, 50, 100, 150, 160}));
}

TEST(BufferToolsResample, NearestStartsAtHalfASample) {
  Plane<uint8_t> src(2, 2, {1, 2, 3, 4}), dst(4, 4);
  ASSERT_TRUE(Resample8(src, dst, 2));
  // Doubling gives each source sample two columns and two rows. The end-to-end step of the
  // bilinear mode, here 1/3, would give 1 1 1 2 after truncation.
  EXPECT_EQ(dst.Row(0), std::vector<uint8_t>({1, 1, 2, 2}));
  EXPECT_EQ(dst.Row(3), std::vector<uint8_t>({3, 3, 4, 4}));
}

TEST(BufferToolsResample, BicubicMapsWithItsShortenedStep) {
  // Equal sizes do not reproduce the source: the step is 8192 - 8192 / width.
  Plane<uint8_t> src(4, 1, {0, 80, 160, 240}), dst(4, 1);
  // For width 4 the step is 8192 - 2048 = 6144, or 0.75 of a sample. Column 0 still hits the first
  // sample, and column 1 reads at 0.75 and not at 1.
  ASSERT_TRUE(Resample8(src, dst, 0));
  EXPECT_EQ(dst.At(0, 0), 0);
  EXPECT_NE(dst.Row(0), src.Row(0));
  // A constant image stays within the truncation of the Q13 weights; a sample taken at a
  // whole position is exact.
  Plane<uint16_t> flat(5, 4), out(9, 7);
  flat.Fill(1234);
  ASSERT_TRUE(g_tools.Resample16u(flat.Data(), out.Data(), 5, 4, 9, 7, 0, flat.stride, out.stride,
                                  0, 65535));
  EXPECT_EQ(out.At(0, 0), 1234);
  for (uint16_t v : out.Samples()) EXPECT_NEAR(v, 1234, 1);
  // Clamped while it writes.
  ASSERT_TRUE(g_tools.Resample16u(flat.Data(), out.Data(), 5, 4, 9, 7, 0, flat.stride, out.stride,
                                  0, 1000));
  // Values near 1234 all exceed the upper limit, so each of the 9 * 7 = 63 samples must be exactly
  // 1000.
  EXPECT_EQ(out.Samples(), std::vector<uint16_t>(63, 1000));
}

TEST(BufferToolsResample, DegenerateSizesAreHandledOrRefused) {
  // Sizes of one sample no longer divide by zero or read beyond the source; sizes of zero
  // are refused.
  Plane<uint8_t> wide(6, 3, 2);
  wide.Randomise(41, 0, 255);
  for (int32_t mode : {0, 1, 2}) {
    SCOPED_TRACE(mode);
    Plane<uint8_t> column(1, 3), row(6, 1), single(1, 1), empty(1, 1);
    EXPECT_TRUE(Resample8(wide, column, mode));
    EXPECT_TRUE(Resample8(wide, row, mode));
    EXPECT_TRUE(Resample8(wide, single, mode));
    // Bicubic only has to succeed on these sizes; the other two modes must also pick the first
    // source column, and the last row for the last sample of the column.
    if (mode != 0) {
      EXPECT_EQ(single.At(0, 0), wide.At(0, 0));
      EXPECT_EQ(column.At(0, 2), wide.At(0, 2));
    }
    Plane<uint8_t> onePixel(1, 1, {77}), grown(4, 3);
    ASSERT_TRUE(Resample8(onePixel, grown, mode));
    EXPECT_EQ(grown.Samples(), std::vector<uint8_t>(12, 77));
    Plane<uint8_t> oneRow(5, 1, {10, 20, 30, 40, 50}), tall(5, 3);
    ASSERT_TRUE(Resample8(oneRow, tall, mode));
    EXPECT_EQ(tall.Row(2), tall.Row(0));
    // The 1x1 plane supplies a valid destination address, so the refusal has to come from the zero
    // size alone.
    EXPECT_FALSE(
        g_tools.Resample8u(wide.Data(), empty.Data(), 6, 3, 0, 1, mode, wide.stride, 1, 0, 255));
    EXPECT_FALSE(
        g_tools.Resample8u(wide.Data(), empty.Data(), 6, 3, 1, 0, mode, wide.stride, 1, 0, 255));
  }
  Plane<uint8_t> dst(2, 2);
  EXPECT_FALSE(Resample8(wide, dst, 3));
  // Resampling onto its own source is refused even when both sizes are equal.
  EXPECT_FALSE(g_tools.Resample8u(wide.Data(), wide.Data(), 6, 3, 6, 3, 1, wide.stride, wide.stride,
                                  0, 255));
}

}  // namespace
