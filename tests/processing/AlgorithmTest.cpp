/*
 * Checks Gaussian smoothing and image summing on small generated pictures whose results can be
 * worked out by hand. The Gaussian is run both as a plain function and through its algorithm
 * object, the sums through theirs. An algorithm object is first initialized with a picture that
 * sets the accepted format, then given inputs, then executed into an output the caller has already
 * made. Refusals are checked along the way, by return value.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "ImageOpsTestSupport.h"
#include "processing/Algorithm_Gaussian.h"
#include "processing/Algorithm_Sum.h"
#include "processing/BufferToolsGeneric.h"
#include "processing/ImageBufferOps.h"
#include "processing/ZDConvolutionKernel.h"

namespace {

using imgtest::Get;
using imgtest::GetF;
using imgtest::Make;
using imgtest::PlaneSamples;

using Rows = std::vector<std::vector<int64_t>>;

// Indexed [y][x], so an expected table in a test is laid out like the picture itself.
Rows RowsOf(const ZDBuffer2D& b, int c = 0) {
  Rows rows(static_cast<size_t>(b.height));
  for (int y = 0; y < b.height; ++y)
    for (int x = 0; x < b.width; ++x) rows[y].push_back(Get(b, c, x, y));
  return rows;
}

class Algorithms : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so no state carries over. The algorithm objects
  // take this member's address and are locals of the test body, so they are gone before it is.
  BufferToolsGeneric tools{0};
};

// sigma 0.7 on 8-bit data: taps 630, 13462, 37349, 13462, 630 (divisor 65533). At the right
// edge the row continues mirrored (255 then 0): 198; repeating the edge would give 201.
TEST_F(Algorithms, GaussianMirrorsTheEdges) {
  ZDImage row, out;
  Make(row, 6, 1, 1, 8, [](int, int x, int) { return x == 5 ? 255 : 0; });
  // Filled with 7 so that a sample the filter failed to write would show, even where the right
  // result is 0.
  Make(out, 6, 1, 1, 8, [](int, int, int) { return 7; });
  ASSERT_TRUE(GaussianFilter2D(&tools, &row, &out, 70));
  // Column 4 takes column 5 and its mirror image at 6: 255 * (13462 + 630) / 65533 = 54.8, so 55.
  // Column 3 reaches column 5 only: 255 * 630 / 65533 = 2.45, so 2.
  EXPECT_EQ(PlaneSamples(out, 0), (std::vector<int64_t>{0, 0, 0, 2, 55, 198}));

  // Both passes, against sums worked out independently.
  ZDImage img, smooth;
  Make(img, 6, 4, 1, 8,
       [](int, int x, int y) { return (x + y) % 3 ? (x * 53 + y * 97) % 256 : 255; });
  Make(smooth, 6, 4, 1, 8, [](int, int, int) { return 0; });
  ASSERT_TRUE(GaussianFilter2D(&tools, &img, &smooth, 70));
  EXPECT_EQ(RowsOf(smooth), (Rows{{188, 121, 139, 179, 157, 90},
                                  {152, 156, 151, 111, 132, 176},
                                  {189, 175, 129, 133, 183, 184},
                                  {214, 149, 145, 202, 204, 118}}));
  // With one buffer as source and target, a pass that read samples it had already overwritten
  // would differ from the two-buffer result.
  ASSERT_TRUE(GaussianFilter2D(&tools, &img, &img, 70)) << "in place";
  EXPECT_EQ(RowsOf(img), RowsOf(smooth));
}

TEST_F(Algorithms, GaussianBelowOneTapCopies) {
  ZDImage img, out;
  // The planes differ by 100, so checking plane 1 catches a copy that handles the first plane only
  // or repeats it.
  Make(img, 5, 3, 2, 8, [](int c, int x, int y) { return c * 100 + x * 10 + y; });
  Make(out, 5, 3, 2, 8, [](int, int, int) { return 0; });
  ASSERT_TRUE(GaussianFilter2D(&tools, &img, &out, 20));
  EXPECT_EQ(PlaneSamples(out, 1), PlaneSamples(img, 1));
}

// Rounded weights of sigma 1.8 for 16-bit data sum to 65539: a full-scale sample times the
// weights passes 2^32. Every sample of a constant picture must stay where it is.
TEST_F(Algorithms, GaussianKeepsFullScaleSixteenBitSamples) {
  ZDConvolutionKernel k;
  ASSERT_TRUE(k.MakeGaussian(180, 65535));
  // Guards the premise: 65535 * 65539 = 4295098365, just above 2^32 = 4294967296. With a smaller
  // divisor the picture below would no longer reach the overflow.
  ASSERT_EQ(k.GetDivisor(), 65539);
  ZDImage img, out;
  Make(img, 40, 30, 1, 16, [](int, int, int) { return 65535; });
  Make(out, 40, 30, 1, 16, [](int, int, int) { return 0; });
  ASSERT_TRUE(GaussianFilter2D(&tools, &img, &out, 180));
  EXPECT_EQ(PlaneSamples(out, 0), std::vector<int64_t>(1200, 65535));
}

TEST_F(Algorithms, GaussianAlgorithmRunsOnItsInputAndRefusesOthers) {
  ZDImage img, out, eight;
  Make(img, 6, 1, 1, 12, [](int, int x, int) { return x == 5 ? 4095 : 0; });
  Make(out, 6, 1, 1, 12, [](int, int, int) { return 0; });
  Make(eight, 6, 1, 1, 8, [](int, int, int) { return 0; });
  Algorithm_Gaussian gaussian(&tools, 70);
  EXPECT_FALSE(gaussian.Execute(&out)) << "no input yet";
  EXPECT_FALSE(gaussian.Initialize(nullptr));
  ASSERT_TRUE(gaussian.Initialize(&img));
  // A refused input leaves the object usable: the matching picture is accepted right after.
  EXPECT_FALSE(gaussian.SetInput(&eight)) << "other bits";
  ASSERT_TRUE(gaussian.SetInput(&img));
  EXPECT_FALSE(gaussian.Execute(&eight));
  ASSERT_TRUE(gaussian.Execute(&out));
  EXPECT_GT(Get(out, 0, 4, 0), 0);
  EXPECT_LT(Get(out, 0, 5, 0), 4095);
  EXPECT_FALSE(gaussian.ExecuteStored()) << "nothing stored";
  EXPECT_EQ(gaussian.GetItem1(0), 0);
  EXPECT_FALSE(gaussian.SetItem(1, 2, 0));

  Algorithm_Gaussian processWide(nullptr, 70);
  EXPECT_NE(processWide.GetTools(), nullptr);
}

TEST_F(Algorithms, SumAccumulatesInFloatsAndStartsAgainAfterExecute) {
  ZDImage a, b, out16, out8;
  Make(a, 5, 3, 1, 8, [](int, int, int) { return 100; });
  Make(b, 5, 3, 1, 8, [](int, int, int) { return 200; });
  Make(out8, 5, 3, 1, 8, [](int, int, int) { return 0; });
  Algorithm_Sum sum(&tools);
  ASSERT_TRUE(sum.Initialize(&a));
  ASSERT_TRUE(sum.SetInput(&a));
  ASSERT_TRUE(sum.SetInput(&b));
  EXPECT_EQ(sum.GetInputCount(), 2);
  // 100 + 200; the picture passed to Initialize sets the format and is not added itself. The sum
  // stays above 255 here and is clamped only on writing to the 8-bit output.
  EXPECT_EQ(GetF(sum.GetAccumulator(), 0, 4, 2), 300.0f);
  ASSERT_TRUE(sum.Execute(&out8));
  EXPECT_EQ(PlaneSamples(out8, 0), std::vector<int64_t>(15, 255)) << "saturated";
  EXPECT_EQ(sum.GetInputCount(), 0);

  // Were the old 300 still there, adding 200 would saturate to 255 again instead of giving 200.
  ASSERT_TRUE(sum.SetInput(&b));
  ASSERT_TRUE(sum.Execute(&out8));
  EXPECT_EQ(PlaneSamples(out8, 0), std::vector<int64_t>(15, 200)) << "the old sum is replaced";

  Make(out16, 5, 3, 1, 16, [](int, int, int) { return 0; });
  EXPECT_FALSE(sum.Execute(&out16)) << "other bits";
  EXPECT_FALSE(sum.SetInput(&out16));
}

TEST_F(Algorithms, SumStretchMapsTheSumOntoTheOutputRange) {
  ZDImage a, out;
  Make(a, 4, 1, 1, 12, [](int, int x, int) { return x * 10; });  // 0 10 20 30
  Make(out, 4, 1, 1, 12, [](int, int, int) { return 1; });
  Algorithm_SumStretch stretch(&tools);
  ASSERT_TRUE(stretch.Initialize(&a));
  ASSERT_TRUE(stretch.SetInput(&a));
  ASSERT_TRUE(stretch.SetInput(&a));  // 0 20 40 60
  ASSERT_TRUE(stretch.Execute(&out));
  // The sums 0 to 60 spread over 0 to 4095, so 20 becomes 20 * 4095 / 60 = 1365.
  EXPECT_EQ(PlaneSamples(out, 0), (std::vector<int64_t>{0, 1365, 2730, 4095}));

  // A minimum above 0 maps onto 0 as well.
  ZDImage b;
  Make(b, 4, 1, 1, 12, [](int, int x, int) { return 100 + x; });
  ASSERT_TRUE(stretch.SetInput(&b));
  ASSERT_TRUE(stretch.Execute(&out));
  EXPECT_EQ(PlaneSamples(out, 0), (std::vector<int64_t>{0, 1365, 2730, 4095}));

  // A constant sum leaves the output untouched and the inputs counted.
  ZDImage flat;
  Make(flat, 4, 1, 1, 12, [](int, int, int) { return 7; });
  Make(out, 4, 1, 1, 12, [](int, int, int) { return 1; });
  ASSERT_TRUE(stretch.SetInput(&flat));
  // With minimum equal to maximum there is no range to scale by; the call still reports success,
  // so the return value alone does not tell that the output was written.
  ASSERT_TRUE(stretch.Execute(&out));
  EXPECT_EQ(PlaneSamples(out, 0), std::vector<int64_t>(4, 1));
  EXPECT_EQ(stretch.GetInputCount(), 1);
}

}  // namespace
