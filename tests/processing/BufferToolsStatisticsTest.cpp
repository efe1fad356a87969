/*
 * Pins the statistics calls of g_tools on small planes whose answers can be worked out by hand:
 * counts and percentages in a range, mean and deviation, extrema and histograms. Output variables
 * are preset to values that differ from most expected results, so a call that writes nothing is
 * noticed. Empty regions, null addresses and reversed limits are checked for the answer each call
 * gives in place of a result.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numeric>

#include "BufferToolsTestSupport.h"

namespace {

using bttest::Plane;

using bttest::g_tools;

TEST(BufferToolsStatistics, CountAndPercentClampTheirLimits) {
  Plane<uint8_t> p(5, 3, 2);
  p.Randomise(21, 0, 255);
  // Limits beyond the sample type are cut to it, so all 5 * 3 = 15 samples count.
  EXPECT_EQ(g_tools.CountInRange8u(p.Data(), 5, 3, -10, 300, p.stride), 15);
  // A count reports bad input as -1, which no real count can be. The percentage gives 0 for the
  // same reversed limits, just as it would for a range without samples.
  EXPECT_EQ(g_tools.CountInRange8u(p.Data(), 5, 3, 200, 100, p.stride), -1);
  EXPECT_EQ(g_tools.CountInRange8u(p.Data(), 0, 3, 0, 255, p.stride), -1);
  EXPECT_EQ(g_tools.CountInRange8u(nullptr, 5, 3, 0, 255, p.stride), -1);
  EXPECT_EQ(g_tools.PercentInRange8u(p.Data(), 5, 3, 200, 100, p.stride), 0.0f);

  Plane<uint16_t> q(10, 10, 1);
  q.Fill(1000);
  // Fills the first two rows and half of the third with 40000 to 40024, which makes 25 of 100
  // samples.
  for (int i = 0; i < 25; ++i) q.At(i % 10, i / 10) = static_cast<uint16_t>(40000 + i);
  // An upper limit of 70000 cut to its low 16 bits would be 4464, below the lower limit, so it has
  // to be clamped instead.
  EXPECT_EQ(g_tools.CountInRange16u(q.Data(), 10, 10, 40000, 70000, q.stride), 25);
  EXPECT_EQ(g_tools.PercentInRange16u(q.Data(), 10, 10, 40000, 70000, q.stride), 25.0f);
  EXPECT_EQ(g_tools.CountInRange16u(q.Data(), 10, 10, 1000, 1000, q.stride), 75);
}

TEST(BufferToolsStatistics, MeanAndDeviation) {
  Plane<uint8_t> two(2, 1, {1, 2});
  EXPECT_EQ(g_tools.Mean8u(two.Data(), 2, 1, 2), 1.5f);
  // The sum is 40, so the mean is 5. The squared differences add up to 32, and 32 / 8 = 4 gives a
  // deviation of 2; dividing by 7 would give about 2.14.
  Plane<uint8_t> eight(4, 2, {2, 4, 4, 4, 5, 5, 7, 9});
  float mean = -1, deviation = -1;
  ASSERT_TRUE(g_tools.MeanStdDev8u(eight.Data(), 4, 2, &mean, &deviation, 4));
  EXPECT_EQ(mean, 5.0f);
  EXPECT_EQ(deviation, 2.0f);
  // Three squares of 65535 add up to 12884508675, more than 32 bits can hold, so a narrow
  // accumulator would spoil the zero deviation.
  Plane<uint16_t> big(3, 1, {65535, 65535, 65535});
  ASSERT_TRUE(g_tools.MeanStdDev16u(big.Data(), 3, 1, &mean, &deviation, 6));
  EXPECT_EQ(mean, 65535.0f);
  EXPECT_EQ(deviation, 0.0f);
  EXPECT_EQ(g_tools.Mean16u(big.Data(), 3, 1, 6), 65535.0f);
  EXPECT_FALSE(g_tools.MeanStdDev8u(eight.Data(), 4, 2, nullptr, &deviation, 4));
  EXPECT_EQ(g_tools.Mean8u(nullptr, 4, 2, 4), 0.0f);
}

TEST(BufferToolsStatistics, EmptyRegionsHaveNoMean) {
  // No division by zero: the mean of nothing is 0 and the deviation is refused.
  Plane<uint8_t> p(4, 4);
  // The preset -1 must survive, which shows that a refused call leaves both outputs alone.
  float mean = -1, deviation = -1;
  EXPECT_EQ(g_tools.Mean8u(p.Data(), 0, 4, 4), 0.0f);
  EXPECT_EQ(g_tools.Mean16u(reinterpret_cast<const uint16_t*>(p.Data()), 2, 0, 4), 0.0f);
  EXPECT_FALSE(g_tools.MeanStdDev8u(p.Data(), 4, 0, &mean, &deviation, 4));
  EXPECT_FALSE(g_tools.MeanStdDev16u(reinterpret_cast<const uint16_t*>(p.Data()), -1, 2, &mean,
                                     &deviation, 4));
  EXPECT_EQ(mean, -1.0f);
  EXPECT_EQ(deviation, -1.0f);
}

TEST(BufferToolsStatistics, Extrema) {
  Plane<uint8_t> p(4, 2, {0, 9, 3, 255, 7, 255, 1, 2});
  uint8_t lo = 1, hi = 1;
  ASSERT_TRUE(g_tools.Min8u(p.Data(), 4, 2, &lo, 4));
  ASSERT_TRUE(g_tools.Max8u(p.Data(), 4, 2, &hi, 4));
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 255);
  // The region starts at column 1 but keeps the stride of the full plane. It sees 9 3 255 and 255
  // 1 2, so the minimum is 1; the 0 in column 0 stays outside.
  ASSERT_TRUE(g_tools.MinMax8u(p.Data() + 1, 3, 2, &lo, &hi, 4));
  EXPECT_EQ(lo, 1);
  EXPECT_EQ(hi, 255);
  EXPECT_FALSE(g_tools.Min8u(p.Data(), 0, 2, &lo, 4));
  EXPECT_FALSE(g_tools.MinMax8u(p.Data(), 4, 2, &lo, nullptr, 4));

  Plane<uint16_t> one(1, 1, {7});
  uint16_t lo16 = 0, hi16 = 0;
  ASSERT_TRUE(g_tools.MinMax16u(one.Data(), 1, 1, &lo16, &hi16, 2));
  EXPECT_EQ(lo16, 7);
  EXPECT_EQ(hi16, 7);
  Plane<uint16_t> q(3, 2, {5, 65535, 4, 3, 9, 2});
  ASSERT_TRUE(g_tools.Min16u(q.Data(), 3, 2, &lo16, 6));
  ASSERT_TRUE(g_tools.Max16u(q.Data(), 3, 2, &hi16, 6));
  EXPECT_EQ(lo16, 2);
  EXPECT_EQ(hi16, 65535);

  // The smallest positive normal float is an ordinary sample here and must lose to -5.
  Plane<float> f(2, 1, {1.1754944e-38f, -5.0f});
  float flo = 0, fhi = 0;
  ASSERT_TRUE(g_tools.Min32f(f.Data(), 2, 1, &flo, 8));
  EXPECT_EQ(flo, -5.0f);
  Plane<float> g(3, 1, {-1.0f, std::numeric_limits<float>::max(), 1e38f});
  ASSERT_TRUE(g_tools.Max32f(g.Data(), 3, 1, &fhi, 12));
  EXPECT_EQ(fhi, std::numeric_limits<float>::max());
  ASSERT_TRUE(g_tools.MinMax32f(g.Data(), 3, 1, &flo, &fhi, 12));
  EXPECT_EQ(flo, -1.0f);
  EXPECT_EQ(fhi, std::numeric_limits<float>::max());
}

TEST(BufferToolsStatistics, Histograms) {
  Plane<uint8_t> p(2, 2, {0, 0, 255, 3});
  // Counters start at 99, so the expected zeros show that the call clears them before counting.
  std::vector<int32_t> counters(256, 99);
  ASSERT_TRUE(g_tools.Histogram8u(p.Data(), 2, 2, 2, counters.data(), 256));
  std::vector<int32_t> expected(256, 0);
  expected[0] = 2;
  expected[3] = 1;
  expected[255] = 1;
  EXPECT_EQ(counters, expected);

  // Samples at or above the counter count are not counted.
  Plane<uint16_t> q(4, 1, {1, 4095, 4096, 65535});
  // With 4096 counters the last valid sample is 4095. The samples 4096 and 65535 have no counter,
  // so the total is 2 and not 4.
  std::vector<int32_t> small(4096, 7);
  ASSERT_TRUE(g_tools.Histogram16u(q.Data(), 4, 1, 8, small.data(), 4096));
  EXPECT_EQ(small[1], 1);
  EXPECT_EQ(small[4095], 1);
  EXPECT_EQ(std::accumulate(small.begin(), small.end(), 0), 2);
  EXPECT_FALSE(g_tools.Histogram16u(q.Data(), 4, 1, 8, nullptr, 4096));
}

}  // namespace
