/*
 * Exercises the whole-image operations that take a BufferTools object and apply it to the planes
 * of one or more images: copying, arithmetic, thresholds, filling, minimum and maximum, float
 * accumulation and filters. The images are built from a function of plane, column and row, so an
 * expected sample can be worked out by hand. Destinations are filled with a known value first,
 * which shows what an operation wrote and what it left. Many tests end with combinations that must
 * be refused by returning false.
 */
#include "processing/ImageBufferOps.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "ImageOpsTestSupport.h"
#include "image/ZDBuffer.h"
#include "processing/BufferToolsGeneric.h"
#include "processing/BufferToolsMMX.h"

namespace {

using imgtest::Get;
using imgtest::GetF;
using imgtest::Make;
using imgtest::PlaneSamples;

class ImageBufferOps : public ::testing::Test {
 protected:
  // The test framework builds a new fixture for each test, so no test sees an object used by
  // another.
  BufferToolsGeneric tools{0};
};

TEST_F(ImageBufferOps, CopyOneGrayPlaneIntoEveryDestinationPlaneOnlyByDestination) {
  ZDImage src, dst;
  Make(src, 7, 3, 1, 12, [](int, int x, int y) { return x * 100 + y; });
  // Two columns, one row and two planes larger than the source; 4000 marks the samples that no
  // copy has touched.
  Make(dst, 9, 4, 3, 12, [](int, int, int) { return 4000; });

  EXPECT_TRUE(CopyBufferWithTools(&tools, &src, &dst, false));
  EXPECT_EQ(Get(dst, 0, 6, 2), 602);
  EXPECT_EQ(Get(dst, 1, 6, 2), 4000) << "without the flag only the source's planes are copied";

  // With the flag set, the number of copied planes follows the destination, and the single source
  // plane is repeated for each. The region is still that of the source.
  EXPECT_TRUE(CopyBufferWithTools(&tools, &src, &dst, true));
  for (int c = 0; c < 3; ++c) {
    EXPECT_EQ(Get(dst, c, 6, 2), 602);
    EXPECT_EQ(Get(dst, c, 7, 2), 4000) << "outside the source's width";
    EXPECT_EQ(Get(dst, c, 0, 3), 4000) << "below the source's height";
  }
}

TEST_F(ImageBufferOps, CopyRefusesWhatDoesNotFitAndCopiesFloatPlanes) {
  ZDImage a16, b8, small, f1, f2;
  Make(a16, 4, 4, 1, 16, [](int, int x, int) { return x; });
  Make(b8, 4, 4, 1, 8, [](int, int, int) { return 0; });
  Make(small, 3, 4, 1, 16, [](int, int, int) { return 0; });
  // Copying an image onto itself counts as done. The refusals after it are for a different sample
  // size and for a destination one column too narrow.
  EXPECT_TRUE(CopyBufferWithTools(&tools, &a16, &a16, false)) << "same buffer";
  EXPECT_FALSE(CopyBufferWithTools(&tools, &a16, &b8, false));
  EXPECT_FALSE(CopyBufferWithTools(&tools, &a16, &small, false));
  EXPECT_FALSE(CopyBufferWithTools(nullptr, &a16, &small, false));

  ASSERT_TRUE(AllocateImage32(&f1, 5, 2, 1, 0));
  ASSERT_TRUE(AllocateImage32(&f2, 5, 2, 1, 0));
  imgtest::SetF(f1, 0, 4, 1, -2.75f);
  EXPECT_TRUE(CopyBufferWithTools(&tools, &f1, &f2, false));
  EXPECT_EQ(GetF(f2, 0, 4, 1), -2.75f);
}

TEST_F(ImageBufferOps, AddAndSubtractSaturateWithAndWithoutConstant) {
  ZDImage a, b, d;
  Make(a, 9, 2, 2, 8, [](int c, int, int) { return c == 0 ? 200 : 100; });
  Make(b, 9, 2, 2, 8, [](int c, int, int) { return c == 0 ? 100 : 200; });
  Make(d, 9, 2, 2, 8, [](int, int, int) { return 7; });

  struct Case {
    bool subtract;
    int32_t constant;
    int64_t plane0, plane1;
  };
  // The constant is added before the result is clamped: 200 + 100 - 50 gives 250, not 255 - 50 =
  // 205, and 100 - 200 + 128 gives 28, not 0 + 128.
  for (const Case& k : std::vector<Case>{{false, 0, 255, 255},
                                         {false, -50, 250, 250},
                                         {true, 0, 100, 0},
                                         {true, 128, 228, 28},
                                         {true, -200, 0, 0}}) {
    const bool ok = k.subtract ? SubtractBuffersWithTools(&tools, &a, &b, &d, k.constant)
                               : AddBuffersWithTools(&tools, &a, &b, &d, k.constant);
    ASSERT_TRUE(ok) << k.subtract << " " << k.constant;
    EXPECT_EQ(Get(d, 0, 8, 1), k.plane0) << k.subtract << " " << k.constant;
    EXPECT_EQ(Get(d, 1, 8, 1), k.plane1) << k.subtract << " " << k.constant;
  }

  // The same buffer as both sources gives 0, also with a constant.
  EXPECT_TRUE(SubtractBuffersWithTools(&tools, &a, &a, &d, 128));
  EXPECT_EQ(PlaneSamples(d, 0), std::vector<int64_t>(18, 0));
  EXPECT_EQ(PlaneSamples(d, 1), std::vector<int64_t>(18, 0));

  ZDImage narrow;
  Make(narrow, 8, 2, 2, 8, [](int, int, int) { return 0; });
  // The destination is one column narrower than the sources; below, one source has 16-bit samples
  // and the others 8-bit.
  EXPECT_FALSE(AddBuffersWithTools(&tools, &a, &b, &narrow, 0));
  ZDImage deep;
  Make(deep, 9, 2, 2, 16, [](int, int, int) { return 0; });
  EXPECT_FALSE(SubtractBuffersWithTools(&tools, &a, &deep, &d, 0));
}

TEST_F(ImageBufferOps, XorFlipsTheTopBitOrCopies) {
  ZDImage src, dst;
  Make(src, 5, 2, 1, 12, [](int, int x, int y) { return x * 1000 + y; });
  Make(dst, 5, 2, 1, 12, [](int, int, int) { return 1; });
  // 2048 is the top bit of a 12-bit sample: 0 becomes 2048 and 3001 becomes 953. This moves values
  // between the signed and the unsigned order.
  ASSERT_TRUE(XorWithTools(&tools, &src, &dst, 2048));
  EXPECT_EQ(Get(dst, 0, 0, 0), 2048);
  EXPECT_EQ(Get(dst, 0, 3, 1), 3001 ^ 2048);
  // A mask of 0 changes no bit, so the operation comes down to a plain copy.
  ASSERT_TRUE(XorWithTools(&tools, &src, &dst, 0));
  EXPECT_EQ(PlaneSamples(dst, 0), PlaneSamples(src, 0));
  EXPECT_FALSE(XorWithTools(&tools, &src, &dst, 4096)) << "outside the 12-bit range";
  EXPECT_FALSE(XorWithTools(&tools, &src, &dst, -1));
}

TEST_F(ImageBufferOps, ThresholdClampsBoundsAndTakesNegativeReplacementsAsTheBounds) {
  ZDImage src, dst;
  const std::vector<int64_t> values = {0, 9, 10, 20, 21, 4095, 4096, 65535};
  Make(src, 8, 1, 1, 16, [&](int, int x, int) { return values[x]; });
  Make(dst, 8, 1, 1, 16, [](int, int, int) { return 0; });

  // The arguments are the lower and upper bound, then the replacements for samples below and above
  // them. With replacements equal to the bounds this limits the image to 0..4095.
  ASSERT_TRUE(ThresholdWithTools(&tools, &src, &dst, 0, 4095, 0, 4095));
  EXPECT_EQ(PlaneSamples(dst, 0), (std::vector<int64_t>{0, 9, 10, 20, 21, 4095, 4095, 4095}));
  // -1 stands for the bound itself, so 0 and 9 become 10, while 21 and above become 20. The bounds
  // belong to the range, so 10 and 20 stay.
  ASSERT_TRUE(ThresholdWithTools(&tools, &src, &dst, 10, 20, -1, -1));
  EXPECT_EQ(PlaneSamples(dst, 0), (std::vector<int64_t>{10, 10, 10, 20, 20, 20, 20, 20}));
  // The replacement 70000 does not fit in 16 bits and is limited to 65535 rather than wrapped to
  // 4464.
  ASSERT_TRUE(ThresholdWithTools(&tools, &src, &dst, 10, 20, 1, 70000));
  EXPECT_EQ(PlaneSamples(dst, 0), (std::vector<int64_t>{1, 1, 10, 20, 65535, 65535, 65535, 65535}));

  ZDImage other;
  Make(other, 7, 1, 1, 16, [](int, int, int) { return 0; });
  EXPECT_FALSE(ThresholdWithTools(&tools, &src, &other, 0, 1, 0, 1)) << "sizes must be equal";
}

TEST_F(ImageBufferOps, BinarizeMarksTheRangeAndRefusesInvertedLevels) {
  ZDImage img, out;
  Make(img, 10, 2, 1, 8, [](int, int x, int y) { return x + 5 * y; });
  Make(out, 10, 2, 1, 8, [](int, int, int) { return 99; });
  // The last two arguments are the levels outside and inside the range. Equal bounds select a
  // single value: 7 occurs at (7, 0) and at (2, 1).
  ASSERT_TRUE(BinarizeRange(&tools, &img, &out, 7, 7, 0, 1));
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 10; ++x) EXPECT_EQ(Get(out, 0, x, y), x + 5 * y == 7 ? 1 : 0);

  // The upper bound of 1000 is limited to 255, the largest 8-bit value, and is not an error.
  // Samples from 3 upwards become 200, the others 2.
  ASSERT_TRUE(BinarizeRange(&tools, &img, &img, 3, 1000, 2, 200)) << "in place, hi clamped";
  EXPECT_EQ(Get(img, 0, 2, 0), 2);
  EXPECT_EQ(Get(img, 0, 3, 0), 200);
  EXPECT_EQ(Get(img, 0, 9, 1), 200);

  EXPECT_FALSE(BinarizeRange(&tools, &img, &out, 0, 10, 1, 0)) << "inside below outside";
  EXPECT_FALSE(BinarizeRange(&tools, &img, &out, 10, 9, 0, 1)) << "hi below lo";

  ZDImage deep, deepOut;
  Make(deep, 3, 1, 1, 16, [](int, int x, int) { return 60000 + x; });
  Make(deepOut, 3, 1, 1, 16, [](int, int, int) { return 0; });
  // Here the limit is 65535: 60000 lies below the range, 60001 and 60002 lie inside it.
  ASSERT_TRUE(BinarizeRange(&tools, &deep, &deepOut, 60001, 70000, 0, 65535));
  EXPECT_EQ(PlaneSamples(deepOut, 0), (std::vector<int64_t>{0, 65535, 65535}));
}

TEST_F(ImageBufferOps, FillsPlanesCyclicallyWithShiftedClampedValues) {
  ZDImage img;
  Make(img, 3, 2, 3, 8, [](int, int, int) { return 0; });
  const int32_t values[] = {1, 300};
  // Two values for three planes: plane 0 takes 1, plane 1 takes 300 limited to 255, and plane 2
  // starts again with 1.
  ASSERT_TRUE(FillPlanesCyclic(&tools, &img, values, 2, 0));
  EXPECT_EQ(Get(img, 0, 2, 1), 1);
  EXPECT_EQ(Get(img, 1, 2, 1), 255) << "clamped to the type";
  EXPECT_EQ(Get(img, 2, 2, 1), 1) << "wraps to the first value";

  ASSERT_TRUE(FillWithValue(&tools, &img, 4095, 4));
  for (int c = 0; c < 3; ++c) EXPECT_EQ(Get(img, c, 0, 0), 255);

  int32_t index = 5;
  // Without values, or with a count of 0, the result is 0 whatever the index; taking the index
  // modulo the count would otherwise divide by zero.
  EXPECT_EQ(NextCyclicValue(nullptr, index, 2, img, 0), 0);
  EXPECT_EQ(NextCyclicValue(values, index, 0, img, 0), 0);
}

TEST_F(ImageBufferOps, MinMaxOfOneComponent) {
  ZDImage img;
  Make(img, 6, 3, 2, 16, [](int c, int x, int y) { return c == 1 ? 1000 + x * y : 5; });
  int32_t lo = -1, hi = -1;
  // Only plane 1 counts: its largest sample is 1000 + 5 * 2 = 1010, and the 5 of plane 0 would
  // show up as the minimum if it were included.
  ASSERT_TRUE(MinMaxOfComponent(&tools, &img, &lo, &hi, 1));
  EXPECT_EQ(lo, 1000);
  EXPECT_EQ(hi, 1010);
  // Components are numbered from 0, so 2 is one past the end.
  EXPECT_FALSE(MinMaxOfComponent(&tools, &img, &lo, &hi, 2));
}

TEST_F(ImageBufferOps, FloatAccumulatorRoundTrip) {
  ZDImage a, b, sum, out;
  Make(a, 5, 3, 2, 8, [](int c, int x, int) { return 100 + c + x; });
  Make(b, 5, 3, 2, 16, [](int c, int x, int) { return 60000 + c * 10 + x; });
  ASSERT_TRUE(AllocateImage32(&sum, 5, 3, 2, 0));
  EXPECT_TRUE(IsImage32(sum));
  EXPECT_TRUE(sum.isUnsigned);

  ZDImage tmp;
  ASSERT_TRUE(AllocateImage32(&tmp, 5, 3, 2, 0));
  ASSERT_TRUE(ConvertTo32(&tools, &a, &sum));
  ASSERT_TRUE(ConvertTo32(&tools, &b, &tmp));
  // The sum is also the first operand, so the addition has to work in place. At plane 1, column 4
  // this is 105 + 60014.
  ASSERT_TRUE(Add32(&tools, &sum, &tmp, &sum));
  EXPECT_EQ(GetF(sum, 1, 4, 2), 105.0f + 60014.0f);

  float lo = 0, hi = 0;
  ASSERT_TRUE(MinMax32(&tools, &sum, &lo, &hi));
  EXPECT_EQ(lo, 60100.0f);
  EXPECT_EQ(hi, 60119.0f) << "the maximum lies in the second component";

  // 60100 * 0.5 - 30000 is 50, and 60119 * 0.5 - 30000 is 59.5, a tie that the conversion below
  // has to round.
  ASSERT_TRUE(ScaleAdd32(&tools, &sum, &sum, 0.5f, -30000.0f));
  EXPECT_EQ(GetF(sum, 0, 0, 0), 50.0f);
  EXPECT_EQ(GetF(sum, 1, 4, 2), 59.5f);

  // Ties round to even; the clamp pass keeps a 12-bit destination inside its 12 bits.
  imgtest::SetF(sum, 0, 1, 0, 2.5f);
  imgtest::SetF(sum, 0, 2, 0, 5000.0f);
  Make(out, 5, 3, 2, 12, [](int, int, int) { return 0; });
  // 2.5 goes to 2 and 59.5 to 60, the even neighbour each time. Without the clamp pass 5000 is
  // kept, because it fits the 16-bit storage although it exceeds 12 bits.
  ASSERT_TRUE(ConvertFrom32(&tools, &sum, &out, false));
  EXPECT_EQ(Get(out, 0, 1, 0), 2);
  EXPECT_EQ(Get(out, 1, 4, 2), 60);
  EXPECT_EQ(Get(out, 0, 2, 0), 5000);
  ASSERT_TRUE(ConvertFrom32(&tools, &sum, &out, true));
  EXPECT_EQ(Get(out, 0, 2, 0), 4095);

  ZDImage signed12;
  Make(signed12, 5, 3, 2, 12, [](int, int, int) { return 0; }, false);
  EXPECT_TRUE(ConvertFrom32(&tools, &sum, &signed12, false));
  // The same conversion works without the clamp pass, so it is the flag that makes it fail for
  // this signed destination.
  EXPECT_FALSE(ConvertFrom32(&tools, &sum, &signed12, true)) << "no clamp pass for signed 16-bit";

  EXPECT_FALSE(ConvertTo32(&tools, &sum, &tmp)) << "float into float";
  EXPECT_FALSE(ConvertFrom32(&tools, &a, &out, false)) << "integer source";
  ZDImage one;
  ASSERT_TRUE(AllocateImage32(&one, 5, 3, 1, 0));
  EXPECT_FALSE(ConvertTo32(&tools, &a, &one)) << "component counts differ";
}

TEST_F(ImageBufferOps, PairOperationRunsTheMorphologyModeOnEveryPlane) {
  ZDImage src, dst, expected;
  Make(src, 11, 9, 2, 16, [](int c, int x, int y) { return (x * 37 + y * 101 + c * 7) % 4096; });
  Make(dst, 11, 9, 2, 16, [](int, int, int) { return 0; });
  Make(expected, 11, 9, 2, 16, [](int, int, int) { return 0; });
  // Mode 6 with size 5 must match the 5-sample median called directly on each plane. The planes
  // hold different data, so a repeated or skipped plane would show.
  ASSERT_TRUE(ApplyPairOperation(&src, &tools, &dst, 6, 5));
  for (int c = 0; c < 2; ++c) {
    ASSERT_TRUE(tools.FilterMedian16u(reinterpret_cast<const uint16_t*>(src.planes[c]),
                                      reinterpret_cast<uint16_t*>(expected.planes[c]), 11, 9, 5,
                                      src.stride, expected.stride));
    EXPECT_EQ(PlaneSamples(dst, c), PlaneSamples(expected, c));
  }
  // A neighbourhood filter still needs the original samples around a pixel it has already
  // replaced, so working in place is refused here, unlike in the binarization.
  EXPECT_FALSE(ApplyPairOperation(&src, &tools, &src, 6, 5)) << "same buffer";
  ZDImage oneComponent;
  Make(oneComponent, 11, 9, 1, 16, [](int, int, int) { return 0; });
  EXPECT_FALSE(ApplyPairOperation(&src, &tools, &oneComponent, 6, 5));
}

TEST_F(ImageBufferOps, UnsupportedSampleSizesFail) {
  ZDImage f, g;
  ASSERT_TRUE(AllocateImage32(&f, 3, 3, 1, 0));
  ASSERT_TRUE(AllocateImage32(&g, 3, 3, 1, 0));
  // Float planes are refused by the integer operations, although the plain copy accepts them.
  EXPECT_FALSE(AddBuffersWithTools(&tools, &f, &f, &g, 0));
  EXPECT_FALSE(FillWithValue(&tools, &f, 1, 0));
  int32_t lo, hi;
  EXPECT_FALSE(MinMaxOfComponent(&tools, &f, &lo, &hi, 0));
}

// The operations reach the variant through its virtual members: the vectorised one gives the
// same whole-buffer results.
TEST_F(ImageBufferOps, VectorisedVariantGivesTheSameResults) {
  BufferToolsMMX sse(0);
  ZDImage a, b, d1, d2;
  // A width of 33 leaves one sample after two blocks of 16, so the vectorised code has to handle
  // the rest of a row as well.
  Make(a, 33, 5, 1, 8, [](int, int x, int y) { return (x * 13 + y * 71) % 256; });
  Make(b, 33, 5, 1, 8, [](int, int x, int y) { return (x * 29 + y * 5) % 256; });
  Make(d1, 33, 5, 1, 8, [](int, int, int) { return 0; });
  Make(d2, 33, 5, 1, 8, [](int, int, int) { return 0; });
  ASSERT_TRUE(ApplyPairOperation(&a, &tools, &d1, 0, 3));
  ASSERT_TRUE(ApplyPairOperation(&a, &sse, &d2, 0, 3));
  EXPECT_EQ(PlaneSamples(d1, 0), PlaneSamples(d2, 0));
  ASSERT_TRUE(SubtractBuffersWithTools(&tools, &a, &b, &d1, 7));
  ASSERT_TRUE(SubtractBuffersWithTools(&sse, &a, &b, &d2, 7));
  EXPECT_EQ(PlaneSamples(d1, 0), PlaneSamples(d2, 0));
}

}  // namespace
