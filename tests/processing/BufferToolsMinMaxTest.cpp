/*
 * Checks the sample-by-sample minimum and maximum of two planes, both as separate operations and
 * as a combined one that fills two destinations. The 16-bit results are held against literals and
 * std::max and std::min. That leaves the 8-bit vector forms to be compared with the portable form,
 * which g_tools and the buffertools templates supply. Forms8u carries the 8-bit comparisons, since
 * it runs a max, a min and a combined operation type over the same two sources. Paddings differ
 * between planes in many of the tests, so that a mixed-up stride shows as misplaced rows.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "BufferToolsTestSupport.h"
#include "processing/BufferToolsMinMax.h"

namespace {

using bttest::Plane;

using bttest::g_tools;

TEST(BufferToolsMinMax2Buffers, SameSourceTwiceIsACopyWithTheDestinationsStride) {
  // The three paddings differ, so a copy that stepped the destination by the source's stride would
  // put the second and third rows in the wrong place. Comparing Samples() works across strides.
  Plane<uint8_t> src(5, 3, 1), dst(5, 3, 4), other(5, 3, 2);
  src.Randomise(1, 0, 255);
  ASSERT_TRUE(g_tools.Max2Buffers8u(src.Data(), src.Data(), dst.Data(), 5, 3, src.stride,
                                    src.stride, dst.stride));
  EXPECT_EQ(dst.Samples(), src.Samples());

  // The minimum and maximum of a value with itself are that value, so both destinations must end
  // up as copies of the source, each laid out with its own stride.
  Plane<uint16_t> s16(6, 2, 1), lo(6, 2, 3), hi(6, 2);
  s16.Randomise(2, 0, 65535);
  ASSERT_TRUE(g_tools.MinMax2Buffers16u(s16.Data(), s16.Data(), lo.Data(), hi.Data(), 6, 2,
                                        s16.stride, s16.stride, lo.stride, hi.stride));
  EXPECT_EQ(lo.Samples(), s16.Samples());
  EXPECT_EQ(hi.Samples(), s16.Samples());

  // A null source or destination must give false. The combined operation needs both of its
  // destinations, so a missing maximum plane alone is enough for it to be refused.
  EXPECT_FALSE(g_tools.Min2Buffers8u(nullptr, src.Data(), dst.Data(), 5, 3, 5, 5, 5));
  EXPECT_FALSE(g_tools.Min2Buffers8u(src.Data(), src.Data(), nullptr, 5, 3, 5, 5, 5));
  EXPECT_FALSE(
      g_tools.MinMax2Buffers8u(src.Data(), other.Data(), dst.Data(), nullptr, 5, 3, 5, 5, 5, 5));
}

TEST(BufferToolsMinMax2Buffers, ExtremesOfTheSampleRange) {
  // Read as signed 16-bit values, 65535 would be -1 and lose to 0, so the first two columns fail
  // under a signed comparison, whichever source holds the larger value. The last column differs by
  // one, which catches a comparison that loses the lowest bit.
  Plane<uint16_t> a(3, 1, {65535, 0, 40000}), b(3, 1, {0, 65535, 40001}), lo(3, 1), hi(3, 1);
  ASSERT_TRUE(g_tools.MinMax2Buffers16u(a.Data(), b.Data(), lo.Data(), hi.Data(), 3, 1, a.stride,
                                        b.stride, lo.stride, hi.stride));
  EXPECT_EQ(lo.Row(0), (std::vector<uint16_t>{0, 0, 40000}));
  EXPECT_EQ(hi.Row(0), (std::vector<uint16_t>{65535, 65535, 40001}));
}

// The three 8-bit operations through one object type: every unsigned and every biased
// signed vector form, and the portable one.
template <class Max, class Min, class MinMax>
struct Forms8u {
  // Runs the three operations in turn and returns true only if all succeed. The && chain stops at
  // the first failure, leaving the later destinations untouched. Max fills max, Min fills min, and
  // MinMax fills lo and hi, so a caller can check the combined operation against the separate
  // ones. The size comes from a, so the other planes must be at least as large.
  static bool Run(BufferTools& tools, const Plane<uint8_t>& a, const Plane<uint8_t>& b,
                  Plane<uint8_t>& max, Plane<uint8_t>& min, Plane<uint8_t>& lo,
                  Plane<uint8_t>& hi) {
    using namespace buffertools;
    const int32_t w = a.width, h = a.height;
    return TwoBufferOperation<Max>(tools, a.Data(), b.Data(), max.Data(), w, h, a.stride, b.stride,
                                   max.stride) &&
           TwoBufferOperation<Min>(tools, a.Data(), b.Data(), min.Data(), w, h, a.stride, b.stride,
                                   min.stride) &&
           MinMaxOperation<MinMax>(tools, a.Data(), b.Data(), lo.Data(), hi.Data(), w, h, a.stride,
                                   b.stride, lo.stride, hi.stride);
  }
};

using Unsigned = Forms8u<buffertools::Max2BuffersMMX28u, buffertools::Min2BuffersMMX28u,
                         buffertools::MinMax2BuffersMMX28u>;
using Biased = Forms8u<buffertools::Max2BuffersMMX8u, buffertools::Min2BuffersMMX8u,
                       buffertools::MinMax2BuffersMMX8u>;

// The width of 27 splits into 16 + 8 + 3, which reaches the long run, the short group and the
// tail. As a signed byte 200 is -56 and would rank below 100, so a signed comparison without a
// correction swaps the results.
TEST(BufferToolsMinMax2Buffers, BytesAboveTheSignBitCompareAsUnsigned) {
  // 200 against 100 in every lane of a 16-sample run and an 8-sample group and the tail.
  Plane<uint8_t> a(27, 1), b(27, 1);
  a.Fill(200);
  b.Fill(100);
  // Column 3 reverses which source holds the larger value, so an implementation that simply copied
  // one source to each result would fail.
  a.At(3, 0) = 0;
  b.At(3, 0) = 255;
  std::vector<uint8_t> smaller(27, 100), larger(27, 200);
  smaller[3] = 0;
  larger[3] = 255;
  BufferToolsMMX sse(0);
  // Form 0 is the portable path through g_tools, form 1 the unsigned vector types and form 2 the
  // biased ones. The planes are created anew in each pass, so results from an earlier form cannot
  // satisfy the checks.
  for (int form = 0; form < 3; ++form) {
    SCOPED_TRACE(form);
    Plane<uint8_t> max(27, 1), min(27, 1), lo(27, 1), hi(27, 1);
    if (form == 0) {
      ASSERT_TRUE(g_tools.Max2Buffers8u(a.Data(), b.Data(), max.Data(), 27, 1, 27, 27, 27));
      ASSERT_TRUE(g_tools.Min2Buffers8u(a.Data(), b.Data(), min.Data(), 27, 1, 27, 27, 27));
      ASSERT_TRUE(g_tools.MinMax2Buffers8u(a.Data(), b.Data(), lo.Data(), hi.Data(), 27, 1, 27, 27,
                                           27, 27));
    } else if (form == 1) {
      ASSERT_TRUE(Unsigned::Run(sse, a, b, max, min, lo, hi));
    } else {
      ASSERT_TRUE(Biased::Run(sse, a, b, max, min, lo, hi));
    }
    EXPECT_EQ(max.Samples(), larger);
    EXPECT_EQ(min.Samples(), smaller);
    EXPECT_EQ(lo.Samples(), smaller);
    EXPECT_EQ(hi.Samples(), larger);
  }
}

TEST(BufferToolsMinMax2Buffers, PortableSixteenBitFollowsTheDefinition) {
  for (const bttest::Size& size : bttest::ComparisonSizes()) {
    SCOPED_TRACE(testing::Message() << size.width << "x" << size.height);
    Plane<uint16_t> a(size.width, size.height, size.pad), b(size.width, size.height, 1);
    // The two seeds differ by one, so the sources do not repeat the same sequence, and both follow
    // from the width, which keeps a failure reproducible.
    a.Randomise(size.width, 0, 65535);
    b.Randomise(size.width + 1, 0, 65535);
    Plane<uint16_t> max(size.width, size.height), min(size.width, size.height, 2);
    ASSERT_TRUE(g_tools.Max2Buffers16u(a.Data(), b.Data(), max.Data(), size.width, size.height,
                                       a.stride, b.stride, max.stride));
    ASSERT_TRUE(g_tools.Min2Buffers16u(a.Data(), b.Data(), min.Data(), size.width, size.height,
                                       a.stride, b.stride, min.stride));
    for (int32_t y = 0; y < size.height; ++y)
      for (int32_t x = 0; x < size.width; ++x) {
        // The expected value is worked out from the sources with the standard library, not taken
        // from another implementation under test.
        ASSERT_EQ(max.At(x, y), std::max(a.At(x, y), b.At(x, y)));
        ASSERT_EQ(min.At(x, y), std::min(a.At(x, y), b.At(x, y)));
      }
  }
}

// Both vector forms against the portable one, out of place and with the result written
// over the first source.
template <class Form>
void CompareWithPortable(int64_t lo, int64_t hi, uint32_t seed) {
  // A failed ASSERT in this helper returns from the helper only, so the calling test still goes on
  // to its next call.
  BufferToolsMMX sse(0);
  for (const bttest::Size& size : bttest::ComparisonSizes()) {
    SCOPED_TRACE(testing::Message() << size.width << "x" << size.height << " pad " << size.pad);
    const int32_t w = size.width, h = size.height;
    // The sources are padded by pad and pad + 3 and the results by pad + 1, so no two of these
    // strides agree, and swapping any two of them would show.
    Plane<uint8_t> a(w, h, size.pad), b(w, h, size.pad + 3);
    a.Randomise(seed, lo, hi);
    b.Randomise(seed + 1, lo, hi);
    Plane<uint8_t> out(w, h, size.pad + 1);
    // A range of 0 to 0 gives samples that are all zero, whatever the seed.
    out.Randomise(seed + 2, 0, 0);
    // All eight result planes start as copies of one plane, so any later difference comes from the
    // operations. The order is max, min, lo, hi, matching the parameters of Run.
    std::vector<Plane<uint8_t>> expected(4, out), actual(4, out);
    ASSERT_TRUE(
        (Forms8u<buffertools::Max2BuffersTemplate<uint8_t>,
                 buffertools::Min2BuffersTemplate<uint8_t>,
                 buffertools::MinMax2BuffersTemplate<uint8_t>>::Run(g_tools, a, b, expected[0],
                                                                    expected[1], expected[2],
                                                                    expected[3])));
    ASSERT_TRUE(Form::Run(sse, a, b, actual[0], actual[1], actual[2], actual[3]));
    // This compares bytes and not Samples(), because the planes share one layout and began equal.
    // A vector form that stored past the end of a row would then differ from the portable result.
    for (int i = 0; i < 4; ++i) ASSERT_EQ(actual[i].bytes, expected[i].bytes) << i;

    // Works on a copy, so a stays intact. The copy has the padding of a while expected[0] has one
    // more, so only Samples() can be compared.
    Plane<uint8_t> inPlace = a;
    ASSERT_TRUE(sse.Max2Buffers8u(inPlace.Data(), b.Data(), inPlace.Data(), w, h, inPlace.stride,
                                  b.stride, inPlace.stride));
    ASSERT_EQ(inPlace.Samples(), expected[0].Samples());
    // Each size uses up three seeds, seed to seed + 2, so the next size starts with fresh ones.
    seed += 3;
  }
}

TEST(BufferToolsMinMax2BuffersSse, SameResultsAsPortable) {
  CompareWithPortable<Unsigned>(0, 255, 100);
  CompareWithPortable<Biased>(0, 255, 200);
  // The range straddles 127 and 128. As signed bytes these are 127 and -128, so their order flips
  // unless the bias is applied, and the narrow range makes such close pairs frequent.
  CompareWithPortable<Biased>(120, 135, 300);  // around the sign bit
}

// Calls the operations as methods of BufferToolsMMX, where the test above passes chosen operation
// types through Forms8u. A width of 33 is two runs of 16 and one sample left over.
TEST(BufferToolsMinMax2BuffersSse, VariantOperationsMatchThePortableOnes) {
  BufferToolsMMX sse(0);
  Plane<uint8_t> a(33, 5, 3), b(33, 5);
  a.Randomise(9, 0, 255);
  b.Randomise(10, 0, 255);
  // The result planes have no padding, which is why the calls below can pass 33 as their stride.
  // Both arrays hold max, min, lo and hi in that order, so the final loop can compare them index
  // by index.
  Plane<uint8_t> e[4] = {{33, 5}, {33, 5}, {33, 5}, {33, 5}};
  Plane<uint8_t> r[4] = {{33, 5}, {33, 5}, {33, 5}, {33, 5}};
  ASSERT_TRUE(
      g_tools.Max2Buffers8u(a.Data(), b.Data(), e[0].Data(), 33, 5, a.stride, b.stride, 33));
  ASSERT_TRUE(
      g_tools.Min2Buffers8u(a.Data(), b.Data(), e[1].Data(), 33, 5, a.stride, b.stride, 33));
  ASSERT_TRUE(g_tools.MinMax2Buffers8u(a.Data(), b.Data(), e[2].Data(), e[3].Data(), 33, 5,
                                       a.stride, b.stride, 33, 33));
  ASSERT_TRUE(sse.Max2Buffers8u(a.Data(), b.Data(), r[0].Data(), 33, 5, a.stride, b.stride, 33));
  ASSERT_TRUE(sse.Min2Buffers8u(a.Data(), b.Data(), r[1].Data(), 33, 5, a.stride, b.stride, 33));
  ASSERT_TRUE(sse.MinMax2Buffers8u(a.Data(), b.Data(), r[2].Data(), r[3].Data(), 33, 5, a.stride,
                                   b.stride, 33, 33));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(r[i].bytes, e[i].bytes) << i;
}

}  // namespace
