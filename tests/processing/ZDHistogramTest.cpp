/*
 * Checks histogram storage and the functions that fill and reshape it. Create sets the bins from a
 * bit depth and the number of components; ComputeHistogram then clears the counters and shifts
 * each sample by the difference between image depth and histogram depth to find its bin. The peak
 * search, the removal of small counts and the moving average work on those counters. Bad ranges,
 * components or missing tools make a call return false.
 */
#include "processing/ZDHistogram.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "ImageOpsTestSupport.h"
#include "processing/BufferToolsGeneric.h"

namespace {

using imgtest::Make;

// Starts from a nonzero value, so a counter that was not written cannot pass for an empty bin.
uint32_t Count(const ZDHistogram& h, int32_t i, int comp = 0) {
  uint32_t v = 0xDEADu;
  EXPECT_TRUE(h.GetCount(i, &v, comp)) << i;
  return v;
}

class Histograms : public ::testing::Test {
 protected:
  BufferToolsGeneric tools{0};
};

TEST_F(Histograms, CreateAndCountersAccess) {
  ZDHistogram h;
  EXPECT_FALSE(h.IsValid());
  EXPECT_FALSE(h.Create(7, 1));
  EXPECT_FALSE(h.Create(8, 5));
  ASSERT_TRUE(h.Create(12, 2));
  EXPECT_EQ(h.GetBinCount(), 4096);
  EXPECT_EQ(h.GetInputBits(), 12);
  EXPECT_EQ(Count(h, 4095, 1), 0u);
  uint32_t v;
  EXPECT_FALSE(h.GetCount(4096, &v, 0));
  EXPECT_FALSE(h.SetCount(0, 1, 2)) << "no third component";
  ASSERT_TRUE(h.SetCount(7, 9, 1));
  // The first argument is the component read and the second the one written.
  ASSERT_TRUE(h.CopyComponent(1, 0));
  EXPECT_EQ(Count(h, 7, 0), 9u);
  ASSERT_TRUE(h.ZeroComponent(0));
  EXPECT_EQ(Count(h, 7, 0), 0u);

  ZDImage img;
  Make(img, 2, 2, 3, 10, [](int, int, int) { return 0; });
  ASSERT_TRUE(h.CreateFor(img));
  EXPECT_EQ(h.GetBinCount(), 1024);
  EXPECT_EQ(h.GetComponents(), 3);
}

TEST_F(Histograms, CountsWithAndWithoutShift) {
  ZDImage img;
  // The first row holds 0, 16, 32, 48 and 64, the second five times 4095. Shifted right by 4,
  // these fall into bins 0 to 4 and bin 255.
  Make(img, 5, 2, 1, 12, [](int, int x, int y) { return y == 0 ? x * 16 : 4095; });
  ZDHistogram same, coarse;
  ASSERT_TRUE(same.Create(12, 1));
  ASSERT_TRUE(same.SetCount(3, 50, 0));
  ASSERT_TRUE(ComputeHistogram(&tools, &img, &same));
  EXPECT_EQ(Count(same, 3), 0u) << "counters cleared first";
  EXPECT_EQ(Count(same, 16), 1u);
  EXPECT_EQ(Count(same, 4095), 5u);

  ASSERT_TRUE(coarse.Create(8, 1));  // shift 4
  ASSERT_TRUE(ComputeHistogram(&tools, &img, &coarse));
  EXPECT_EQ(Count(coarse, 0), 1u);
  EXPECT_EQ(Count(coarse, 1), 1u);
  EXPECT_EQ(Count(coarse, 4), 1u);
  EXPECT_EQ(Count(coarse, 255), 5u);

  ZDImage small;
  Make(small, 3, 1, 1, 8, [](int, int x, int) { return x * 100; });
  ZDHistogram fine;
  ASSERT_TRUE(fine.Create(10, 2));  // shift -2; component 1 copies component 0
  ASSERT_TRUE(ComputeHistogram(&tools, &small, &fine));
  // A negative shift goes left: 100 becomes 400 and 200 becomes 800, leaving the bins between
  // unused.
  EXPECT_EQ(Count(fine, 400), 1u);
  EXPECT_EQ(Count(fine, 800, 1), 1u);
}

TEST_F(Histograms, SampleBeyondTheBinsFails) {
  ZDImage img;
  // The sample 65535 is larger than its declared 13 bits allow. Shifted by 1 it is 32767, so the
  // bin has to be checked rather than derived from the image depth.
  Make(img, 2, 1, 1, 13, [](int, int x, int) { return x == 0 ? 10 : 65535; });
  ZDHistogram h;
  ASSERT_TRUE(h.Create(12, 1));
  EXPECT_FALSE(ComputeHistogram(&tools, &img, &h)) << "65535 >> 1 is past 4096 bins";
  EXPECT_FALSE(ComputeHistogram(nullptr, &img, &h));
  ZDHistogram empty;
  EXPECT_FALSE(ComputeHistogram(&tools, &img, &empty));
}

TEST_F(Histograms, PeakIsTheFirstLargestCounterOfTheRange) {
  ZDHistogram h;
  ASSERT_TRUE(h.Create(8, 1));
  for (auto [i, v] : {std::pair{3, 7u}, std::pair{9, 12u}, std::pair{20, 12u}, std::pair{255, 1u}})
    ASSERT_TRUE(h.SetCount(i, v, 0));
  int32_t at = -1;
  // The range is a first bin and a count. Bins 9 and 20 tie at 12 and the lower one wins; starting
  // at 10 leaves only the second.
  ASSERT_TRUE(h.ArgMax(&at, 0, 256, 0));
  EXPECT_EQ(at, 9);
  ASSERT_TRUE(h.ArgMax(&at, 10, 246, 0));
  EXPECT_EQ(at, 20);
  EXPECT_EQ(h.MaxCount(0, 9, 0), 7u);
  // 200 + 57 ends one past the 256 bins, and a start of 257 is refused even with a count of 0.
  EXPECT_FALSE(h.ArgMax(&at, 200, 57, 0));
  EXPECT_FALSE(h.ArgMax(&at, 257, 0, 0));
  EXPECT_EQ(h.MaxCount(0, 0, 0), 0u);
}

TEST_F(Histograms, ClearSmallCountsOnlyBelowAReachableMinimum) {
  ZDHistogram h;
  ASSERT_TRUE(h.Create(8, 1));
  ASSERT_TRUE(h.SetCount(1, 12, 0));
  ASSERT_TRUE(h.SetCount(2, 3, 0));
  ASSERT_TRUE(ClearSmallCounts(&tools, 15, &h, 0));
  EXPECT_EQ(Count(h, 1), 12u) << "largest counter below the minimum: nothing changes";
  EXPECT_EQ(Count(h, 2), 3u);
  ASSERT_TRUE(h.SetCount(3, 40, 0));
  // The largest counter, 40, now reaches the minimum of 15, so the smaller counters 12 and 3 are
  // cleared.
  ASSERT_TRUE(ClearSmallCounts(&tools, 15, &h, 0));
  EXPECT_EQ(Count(h, 1), 0u);
  EXPECT_EQ(Count(h, 2), 0u);
  EXPECT_EQ(Count(h, 3), 40u);
  EXPECT_FALSE(ClearSmallCounts(&tools, 15, &h, 1));
  EXPECT_FALSE(ClearSmallCounts(nullptr, 15, &h, 0));
}

TEST_F(Histograms, MovingAverageInPlaceOrIntoAnother) {
  ZDHistogram src, dst;
  ASSERT_TRUE(src.Create(8, 1));
  ASSERT_TRUE(dst.Create(8, 1));
  for (int i = 0; i < 256; ++i) ASSERT_TRUE(src.SetCount(i, static_cast<uint32_t>(i * i % 97), 0));
  ASSERT_TRUE(MovingAverageHistogram(&src, &dst, 5));
  // Bin i averages bins i to i + 4, truncated. Bin 251 is the last with a full window, ending at
  // 255.
  for (int i = 0; i <= 251; ++i) {
    uint32_t sum = 0;
    for (int k = 0; k < 5; ++k) sum += static_cast<uint32_t>((i + k) * (i + k) % 97);
    ASSERT_EQ(Count(dst, i), sum / 5) << i;
  }
  for (int i = 252; i < 256; ++i) EXPECT_EQ(Count(dst, i), 0u) << "last four cleared";

  // Averaging in place must give the result already in dst, so no bin may be overwritten while a
  // later window still needs it.
  ASSERT_TRUE(MovingAverageHistogram(&src, &src, 5));
  for (int i = 0; i < 256; ++i) ASSERT_EQ(Count(src, i), Count(dst, i)) << i;
  EXPECT_FALSE(MovingAverageHistogram(&src, &dst, 0));
  EXPECT_FALSE(MovingAverageHistogram(&src, &dst, 257));
}

}  // namespace
