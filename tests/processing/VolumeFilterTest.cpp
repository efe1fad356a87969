/*
 * Runs volume filters alone and in chains on small volumes and checks voxels, dimensions, return
 * values, progress fractions and memory budgets. A filter's Execute changes the volume it is
 * given; the copying and resampling filters also hold a source volume, which may be that same
 * volume. Progress flows from the running filter, through the chain where there is one, to a
 * listener that may ask for a cancel. Line alignment is a setting shared by the whole process, so
 * tests that need padding switch it on and the fixture switches it off afterwards.
 */
#include "processing/VolumeFilter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "../image/VolumeSamples.h"

namespace {

using zdtest::At;
using zdtest::FillWith;

// Listener that keeps the fractions in order of arrival and asks for a cancel from the chosen
// notification on. The fraction is stored before the count is compared, so the cancelling
// notification is recorded too: with cancelAfter = 2, two fractions remain if the filter stops at
// once.
class Recorder : public FilterProgress {
 public:
  std::vector<double> fractions;
  size_t cancelAfter = SIZE_MAX;  // number of notifications after which cancel is asked
  void Notify(double* fraction, bool* cancel) override {
    fractions.push_back(*fraction);
    if (fractions.size() >= cancelAfter) *cancel = true;
  }
};

// Chain member that does no work and ends in failure, by returning false or by throwing. The run
// is counted before the throw, so both ways of failing leave runs at 1.
class Failing : public IVolumeFilter {
 public:
  bool throws = false;
  int runs = 0;
  int GetStepCount(const ZDVolumeMemory&) override { return 3; }
  bool Execute(ZDVolumeMemory&, FilterProgress*) override {
    ++runs;
    if (throws) throw std::runtime_error("member failed");
    return false;
  }
};

class VolumeFilters : public ::testing::Test {
 protected:
  // Runs after a failed assertion as well, so one test's alignment cannot change the dimensions
  // another test expects.
  void TearDown() override { SetVolumeLineAlignment(false); }
};

TEST_F(VolumeFilters, EmptyChainHasNoStepsAndSucceeds) {
  VolumeChainFilter chain;
  CVolumeBuffer v({4, 4, 4}, 2, 16, false);
  EXPECT_EQ(chain.GetStepCount(v), 0);
  Recorder listener;
  EXPECT_TRUE(chain.Execute(v, &listener));
  EXPECT_TRUE(listener.fractions.empty());
}

TEST_F(VolumeFilters, ChainScalesEachMemberIntoOneFraction) {
  CVolumeBuffer source({4, 4, 40}, 2, 16, false);
  FillWith(source, [](int x, int y, int z) { return x + 4 * y + z; });
  CVolumeBuffer volume({4, 4, 40}, 2, 16, false);
  VolumeCopyFilter copy(source);
  VolumeNormalizerFilter normalizer(1, 12);
  VolumeChainFilter chain;
  ASSERT_TRUE(chain.AddFilter(&copy));
  ASSERT_TRUE(chain.AddFilter(&normalizer));
  // The copy counts as one step and the normaliser as 80. The copy sends no fraction of its own;
  // its step shows up as the + 1 in the fractions below.
  EXPECT_EQ(chain.GetStepCount(volume), 81);

  Recorder listener;
  ASSERT_TRUE(chain.Execute(volume, &listener));
  // The normaliser reports k / 80 for k = 0 .. 79, then 1; the chain passes (80 v + 1) / 81.
  ASSERT_EQ(listener.fractions.size(), 81u);
  for (int k = 0; k < 80; ++k) EXPECT_DOUBLE_EQ(listener.fractions[k], (k + 1) / 81.0) << k;
  EXPECT_DOUBLE_EQ(listener.fractions.back(), 1.0);
  // The smallest source value, 0 at the origin, and the new depth of 12 bits show that the
  // normaliser worked on the copied data, so the members ran in the order they were added.
  EXPECT_EQ(normalizer.GetMinimum(), 0);
  EXPECT_EQ(volume.bits, 12);
}

TEST_F(VolumeFilters, ChainFractionStaysWithinOneWhenAMemberAddsSlices) {
  SetVolumeLineAlignment(true);
  CVolumeBuffer volume({32, 32, 40}, 2, 16, false);
  FillWith(volume, [](int x, int, int z) { return x + z; });
  VolumePaddingFilter padding;
  VolumeNormalizerFilter normalizer(1, 12);
  VolumeChainFilter chain;
  chain.AddFilter(&padding);
  chain.AddFilter(&normalizer);
  Recorder listener;
  ASSERT_TRUE(chain.Execute(volume, &listener));
  // Padding raises the depth from 40 to 64 while the chain is running, so the normaliser handles
  // more slices than the volume had at the start. The fractions must still not fall or pass 1, and
  // must end on it.
  EXPECT_EQ(volume.depth, 64);
  ASSERT_FALSE(listener.fractions.empty());
  for (size_t i = 0; i < listener.fractions.size(); ++i) {
    EXPECT_LE(listener.fractions[i], 1.0) << i;
    if (i > 0) {
      EXPECT_GE(listener.fractions[i], listener.fractions[i - 1]) << i;
    }
  }
  EXPECT_DOUBLE_EQ(listener.fractions.back(), 1.0);
}

TEST_F(VolumeFilters, ChainStopsAtAFailingOrThrowingMember) {
  CVolumeBuffer volume({2, 2, 2}, 2, 16, false);
  for (bool throws : {false, true}) {
    Failing failing, after;
    failing.throws = throws;
    VolumeChainFilter chain;
    chain.AddFilter(&failing);
    chain.AddFilter(&after);
    // An exception from a member does not leave the chain; it becomes the same false as an
    // ordinary failure, and the next member is not run. A null listener is accepted.
    EXPECT_FALSE(chain.Execute(volume, nullptr));
    EXPECT_EQ(failing.runs, 1);
    EXPECT_EQ(after.runs, 0);
  }
}

TEST_F(VolumeFilters, ChainRefusesToRunItselfButRunsARepeatedFilterTwice) {
  VolumeChainFilter outer, inner;
  // A chain refuses itself, a null filter and a chain that already contains it, since any such
  // cycle would recurse without end. The same plain filter may be added twice and then counts
  // twice, 3 + 3 = 6 steps.
  EXPECT_FALSE(outer.AddFilter(&outer));
  EXPECT_FALSE(outer.AddFilter(nullptr));
  ASSERT_TRUE(outer.AddFilter(&inner));
  EXPECT_FALSE(inner.AddFilter(&outer));  // would run outer inside itself

  Failing twice;
  twice.throws = false;
  VolumeChainFilter chain;
  chain.AddFilter(&twice);
  chain.AddFilter(&twice);
  CVolumeBuffer volume({2, 2, 2}, 2, 16, false);
  EXPECT_EQ(chain.GetStepCount(volume), 6);
}

TEST_F(VolumeFilters, NotifyVolumeProgressReachesOnlyALiveProgress) {
  Recorder listener;
  bool cancel = false;
  {
    // Notifications reach the listener only while this object exists, hence the inner block. Step
    // 1 of 4 gives 0.25, a total of 0 gives 1.0 instead of a division by zero, and the call after
    // the block adds nothing.
    VolumeProgress progress(&listener);
    NotifyVolumeProgress(1, 4, &cancel);
    NotifyVolumeProgress(0, 0, &cancel);
  }
  NotifyVolumeProgress(2, 4, &cancel);
  EXPECT_EQ(listener.fractions, (std::vector<double>{0.25, 1.0}));
}

TEST_F(VolumeFilters, TrilinearFactorLimit) {
  CVolumeBuffer v({4, 4, 4}, 2, 16, false);
  // The limit itself is allowed. Below it the constructor throws, so no filter object comes into
  // being.
  EXPECT_NO_THROW(VolumeTrilinearResampleFilter(v, 0.01));
  try {
    VolumeTrilinearResampleFilter(v, 0.009);
    FAIL() << "no exception";
  } catch (const ZDBuffer3DToolsException& e) {
    EXPECT_STREQ(e.what(), "Invalid resample factor (must be >= 0.01)");
  }
}

TEST_F(VolumeFilters, TrilinearFactorOneGivesTheVolumeBack) {
  CVolumeBuffer source({7, 5, 3}, 2, 12, false);
  std::mt19937 rng(5);
  FillWith(source, [&](int, int, int) { return rng() % 4096; });
  // Kept for the in-place run, after which source holds the output and can no longer serve as its
  // own reference.
  CVolumeBuffer copy(source);

  CVolumeBuffer target({1, 1, 1}, 2, 16, false);
  VolumeTrilinearResampleFilter resample(source, 1.0);
  ASSERT_TRUE(resample.Execute(target, nullptr));
  ASSERT_TRUE(target.HasSameLayout(source));
  EXPECT_EQ(std::memcmp(target.voxels, source.voxels, 7 * 5 * 3 * 2), 0);

  // In place: the filter reads the source while it writes the target.
  ASSERT_TRUE(resample.Execute(source, nullptr));
  EXPECT_EQ(std::memcmp(copy.voxels, source.voxels, 7 * 5 * 3 * 2), 0);
}

TEST_F(VolumeFilters, TrilinearSamplesAtCentreAlignedPositionsUpToTheBorders) {
  CVolumeBuffer source({8, 6, 4}, 2, 16, false);
  // The ramp is linear on each axis, so interpolation is exact, and the half positions give whole
  // numbers: output (0, 0, 0) is 50 + 500 + 5000 = 5550. The largest value, 35700, fits in 16
  // bits.
  FillWith(source, [](int x, int y, int z) { return 100 * x + 1000 * y + 10000 * z; });
  CVolumeBuffer half({1, 1, 1}, 2, 16, false);
  ASSERT_TRUE(VolumeTrilinearResampleFilter(source, 0.5).Execute(half, nullptr));
  ASSERT_EQ(half.GetDimensions(), (ZDVolumeDimensions{4, 3, 2}));
  // Output index t samples source position 2 t + 0.5 on every axis.
  for (int z = 0; z < 2; ++z)
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 4; ++x)
        EXPECT_EQ(At(half, x, y, z), 100 * (2 * x + 0.5) + 1000 * (2 * y + 0.5) + 10000 * (2 * z + 0.5))
            << x << "," << y << "," << z;

  // Sizes that do not halve exactly: every voxel is the weighted blend of its eight neighbours.
  CVolumeBuffer odd({9, 7, 5}, 2, 16, false);
  std::mt19937 rng(8);
  FillWith(odd, [&](int, int, int) { return rng() % 65536; });
  CVolumeBuffer blended({1, 1, 1}, 2, 16, false);
  ASSERT_TRUE(VolumeTrilinearResampleFilter(odd, 0.5).Execute(blended, nullptr));
  ASSERT_EQ(blended.GetDimensions(), (ZDVolumeDimensions{4, 3, 2}));
  // Maps an output index to its lower source neighbour i and the weight w of the next one. For t =
  // 0 with 9 samples and 4 outputs the position is 0.5 * 9 / 4 - 0.5 = 0.625, so i = 0 and w =
  // 0.625. Capping i at size - 2 keeps i + 1 inside; a position on the last sample then gets w =
  // 1.
  auto axis = [](int t, int size, int outputs, int& i, long double& w) {
    const long double f = std::clamp((t + 0.5L) * size / outputs - 0.5L, 0.0L, size - 1.0L);
    i = std::min(static_cast<int>(f), size - 2);
    w = f - i;
  };
  for (int z = 0; z < 2; ++z)
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 4; ++x) {
        int ix, iy, iz;
        long double wx, wy, wz, sum = 0;
        axis(x, 9, 4, ix, wx);
        axis(y, 7, 3, iy, wy);
        axis(z, 5, 2, iz, wz);
        // The three bits of c pick the lower or upper neighbour on x, y and z: c = 5 takes the
        // upper one on x and z. The eight weights add up to 1.
        for (int c = 0; c < 8; ++c) {
          const int dx = c & 1, dy = (c >> 1) & 1, dz = c >> 2;
          sum += At(odd, ix + dx, iy + dy, iz + dz) * (dx ? wx : 1 - wx) * (dy ? wy : 1 - wy) *
                 (dz ? wz : 1 - wz);
        }
        // The blend is truncated to an integer, not rounded.
        EXPECT_EQ(At(blended, x, y, z), static_cast<uint16_t>(sum)) << x << "," << y << "," << z;
      }

  // Up-sampling clamps the outermost positions to the first and last voxel.
  CVolumeBuffer row({4, 1, 1}, 2, 16, false);
  FillWith(row, [](int x, int, int) { return 100 * x; });
  CVolumeBuffer twice({1, 1, 1}, 2, 16, false);
  ASSERT_TRUE(VolumeTrilinearResampleFilter(row, 2.0).Execute(twice, nullptr));
  ASSERT_EQ(twice.GetDimensions(), (ZDVolumeDimensions{8, 2, 2}));
  // Position 0 maps to -0.25 and is clamped to 0, position 1 to 0.25, which gives 25, and position
  // 7 to 3.25, clamped to 3. The axes of length 1 double as well, and their second layer repeats
  // the same values.
  const int expected[8] = {0, 25, 75, 125, 175, 225, 275, 300};
  for (int x = 0; x < 8; ++x) EXPECT_EQ(At(twice, x, 1, 1), expected[x]) << x;
}

TEST_F(VolumeFilters, TrilinearCancelStopsAndSucceeds) {
  CVolumeBuffer source({8, 8, 8}, 2, 16, false);
  FillWith(source, [](int, int, int) { return 7; });
  CVolumeBuffer target({1, 1, 1}, 2, 16, false);
  Recorder listener;
  listener.cancelAfter = 2;
  ASSERT_TRUE(VolumeTrilinearResampleFilter(source, 1.0).Execute(target, &listener));
  // The cancel at the second notification leaves slices 0 and 1 written and slice 2 zero, yet
  // Execute returns true. The padding filter differs and returns false when cancelled.
  EXPECT_EQ(listener.fractions.size(), 2u);
  EXPECT_EQ(At(target, 0, 0, 1), 7);
  EXPECT_EQ(At(target, 0, 0, 2), 0);

  CVolumeBuffer empty;
  EXPECT_FALSE(VolumeTrilinearResampleFilter(source, 1.0).Execute(empty, nullptr));
}

TEST_F(VolumeFilters, PaddingKeepsVoxelsAtTheOriginAndZeroesTheRest) {
  CVolumeBuffer volume({100, 100, 50}, 2, 16, false);
  // Adding 1 keeps every source voxel above zero, so a zero in the result can only come from
  // padding.
  FillWith(volume, [](int x, int y, int z) { return 1 + x + y + z; });
  VolumePaddingFilter padding;
  ASSERT_TRUE(padding.Execute(volume, nullptr));  // alignment off: nothing to do
  EXPECT_EQ(volume.GetDimensions(), (ZDVolumeDimensions{100, 100, 50}));

  SetVolumeLineAlignment(true);
  Recorder listener;
  ASSERT_TRUE(padding.Execute(volume, &listener));
  ASSERT_EQ(volume.GetDimensions(), (ZDVolumeDimensions{128, 128, 64}));
  // Progress counts the 50 source slices, not the 64 of the padded volume.
  EXPECT_EQ(listener.fractions.size(), 50u);
  EXPECT_DOUBLE_EQ(listener.fractions.back(), 1.0);
  for (int z = 0; z < 64; ++z)
    for (int y = 0; y < 128; ++y)
      for (int x = 0; x < 128; ++x) {
        const int expected = (x < 100 && y < 100 && z < 50) ? 1 + x + y + z : 0;
        ASSERT_EQ(At(volume, x, y, z), expected) << x << "," << y << "," << z;
      }
}

TEST_F(VolumeFilters, PaddingCancelFailsAndLeavesNoUnsetVoxel) {
  SetVolumeLineAlignment(true);
  CVolumeBuffer volume({10, 10, 10}, 2, 16, false);
  FillWith(volume, [](int, int, int) { return 5; });
  Recorder listener;
  listener.cancelAfter = 1;
  EXPECT_FALSE(VolumePaddingFilter().Execute(volume, &listener));
  // The volume already has its padded dimensions when the cancel takes effect. Slice 0 has been
  // copied, and the slices not reached must read as zero rather than as leftover memory.
  ASSERT_EQ(volume.GetDimensions(), (ZDVolumeDimensions{32, 32, 32}));
  EXPECT_EQ(At(volume, 9, 9, 0), 5);
  EXPECT_EQ(At(volume, 9, 9, 1), 0);
}

TEST_F(VolumeFilters, MedianFilterHalvesOrCopies) {
  CVolumeBuffer source({6, 6, 6}, 2, 16, false);
  FillWith(source, [](int x, int y, int z) { return x + 6 * y + 36 * z; });

  CVolumeBuffer copied({1, 1, 1}, 2, 16, false);
  // A factor of 0.75 does not resample: the source is copied at full size. Only the 0.5 below
  // halves it.
  ASSERT_TRUE(VolumeMedianResampleFilter(source, 0.75).Execute(copied, nullptr));
  ASSERT_TRUE(copied.HasSameLayout(source));
  EXPECT_EQ(std::memcmp(copied.voxels, source.voxels, 6 * 6 * 6 * 2), 0);

  Recorder listener;
  VolumeMedianResampleFilter half(source, 0.5);
  ASSERT_TRUE(half.Execute(source, &listener));
  ASSERT_EQ(source.GetDimensions(), (ZDVolumeDimensions{3, 3, 3}));
  // Block of (0..1, 0..1, 0..1): 0 1 6 7 36 37 42 43, mean of 7 and 36.
  EXPECT_EQ(At(source, 0, 0, 0), 21);
  // One notification for each of the three output slices, running from 0 to 1 inclusive.
  EXPECT_EQ(listener.fractions, (std::vector<double>{0.0, 0.5, 1.0}));

  CVolumeBuffer empty;
  EXPECT_FALSE(VolumeMedianResampleFilter(empty, 0.5).Execute(copied, nullptr));
}

TEST_F(VolumeFilters, ResampleFactorForABudget) {
  ZDVolume v;
  v.width = v.height = v.depth = 100;  // 2,000,000 bytes
  struct Case {
    int64_t budget;
    double budgetFactor;
    int64_t budgetAfterFactor;
    double chosen;
    int64_t budgetAfterChoice;
  } cases[] = {
      {4000000, 1.0, 2000000, 1.0, 2000000},
      {1000000, std::cbrt(0.5), 79 * 79 * 79 * 2, 1.0, 2000000},
      {500000, std::cbrt(0.25), 62 * 62 * 62 * 2, 0.5, 250000},
      {100000, std::cbrt(0.05), 36 * 36 * 36 * 2, std::cbrt(0.05), 36 * 36 * 36 * 2},
  };
  // The budget goes in as the bytes allowed and comes back as the bytes the factor needs. Half the
  // size gives cbrt(0.5) = 0.794, so 79 samples a side. Choosing may round to 1 or 0.5 and so
  // exceed the request: 1000000 comes back as 2000000. The last factor, 0.368, is below the 0.45
  // passed in and stays as computed.
  for (const auto& c : cases) {
    int64_t budget = c.budget;
    EXPECT_DOUBLE_EQ(ComputeResampleBudgetFactor(v, budget), c.budgetFactor) << c.budget;
    EXPECT_EQ(budget, c.budgetAfterFactor) << c.budget;
    // Reset because the call above overwrote it with its own result.
    budget = c.budget;
    EXPECT_DOUBLE_EQ(ChooseResampleFactor(v, budget, 0.45), c.chosen) << c.budget;
    EXPECT_EQ(budget, c.budgetAfterChoice) << c.budget;
  }
}

TEST_F(VolumeFilters, PrepareTargetLaysOutWithoutOrWithABlock) {
  CVolumeBuffer source({10, 9, 8}, 2, 12, false);
  CVolumeBuffer target;
  // Without the second argument only the layout is set: 9 halves to 4, and a line of 5 two-byte
  // samples takes 10 bytes, but voxels stays null. Passing true also allocates the block, which
  // starts out zeroed.
  VolumeMedianResampleFilter(source, 0.5).PrepareTarget(target);
  EXPECT_EQ(target.GetDimensions(), (ZDVolumeDimensions{5, 4, 4}));
  EXPECT_EQ(target.voxels, nullptr);
  EXPECT_EQ(target.stride, 10);
  ASSERT_TRUE(VolumeTrilinearResampleFilter(source, 0.5).PrepareTarget(target, true));
  EXPECT_NE(target.voxels, nullptr);
  EXPECT_EQ(target.bits, 16);
  EXPECT_EQ(At(target, 4, 3, 3), 0);
}

}  // namespace
