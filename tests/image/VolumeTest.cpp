/*
 * Checks 16-bit volumes: memory layout and ownership, copying and cutting boxes, brick order,
 * median resampling and stretching onto a bit range. Volumes are filled with values computed from
 * the coordinates, or with seeded random ones, and results are compared with hand-worked numbers
 * or with a slow reference written here. Line alignment and box centring are process-wide, so
 * tests that change them use the VolumeSettings fixture. Progress goes through the globals behind
 * Record, and ResetProgress must run before each call whose steps are checked.
 */
#include "image/ZDVolume.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

#include "VolumeSamples.h"

namespace {

using zdtest::At;
using zdtest::FillWith;

// Both bounds are included, and the fixed seed repeats the same volume on every run of one build.
// FillWith keeps the low 16 bits, so for a signed volume values above 32767 stand for negative
// samples.
void FillRandom(ZDVolumeMemory& v, unsigned seed, int lo, int hi) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> dist(lo, hi);
  FillWith(v, [&](int, int, int) { return dist(rng); });
}

// Process-wide settings are restored after each test that changes them.
class VolumeSettings : public ::testing::Test {
 protected:
  // TearDown also runs when an ASSERT ends a test early, so a changed setting cannot leak into the
  // next test.
  void TearDown() override {
    SetVolumeLineAlignment(false);
    SetVolumeBoxCentering(false);
  }
};

// Progress calls seen by the loops, and the step at which the test asks them to stop.
std::vector<std::pair<int, int>> g_steps;
// Steps count from 0, so -1 matches none and the loop runs to its end.
int g_cancelAt = -1;
void Record(int step, int last, bool* cancel) {
  // The step is stored before the cancel check, so the step that cancels is part of the list.
  g_steps.emplace_back(step, last);
  if (step == g_cancelAt) *cancel = true;
}
void ResetProgress(int cancelAt = -1) {
  g_steps.clear();
  g_cancelAt = cancelAt;
}

TEST(ZDVolume, SizesAndOffsetsOfA2GiBVolumeDoNotWrap) {
  ZDVolume v;
  ASSERT_TRUE(v.Allocate(512, 512, 4096, 16, true));
  EXPECT_EQ(v.stride, 1024);
  // 512 x 512 x 4096 is 2^30 voxels, or 2^31 bytes at two bytes each. That is one more than a
  // signed 32-bit integer holds, so sizes and offsets have to be computed in 64 bits.
  EXPECT_EQ(v.GetVoxelCount() * 2, int64_t{1} << 31);
  // The last row starts one stride, 1024 bytes, before the end of the block.
  EXPECT_EQ(v.RowAddress(511, 4095) - v.voxels, (int64_t{1} << 31) - 1024);
  At(v, 511, 511, 4095) = 4095;  // the last voxel lies inside the block

  ZDBuffer2D slice;
  ASSERT_TRUE(v.GetSliceBuffer(slice, 4095));
  EXPECT_EQ(slice.planes[0] - v.voxels, int64_t{4095} * 512 * 512 * 2);
  v.Release();
  EXPECT_EQ(v.voxels, nullptr);
  EXPECT_EQ(v.width, 0);
}

TEST(ZDVolume, AllocateKeepsVoxelsAndAttachLeavesThemToTheCaller) {
  ZDVolume v;
  ASSERT_TRUE(v.Allocate(8, 4, 2, 12, true));
  uint8_t* voxels = v.voxels;
  At(v, 7, 3, 1) = 42;
  ASSERT_TRUE(v.Allocate(8, 4, 2, 12, true));
  // Asking for the layout the volume already has keeps the same block and its contents. Code that
  // needs an empty volume cannot rely on Allocate to clear it.
  EXPECT_EQ(v.voxels, voxels);
  EXPECT_EQ(At(v, 7, 3, 1), 42);

  std::vector<uint16_t> foreign(4 * 3 * 2, 7);
  {
    // The inner scope destroys the attached volume before the vector is used again, which shows
    // that the destructor leaves foreign memory alone.
    CVolumeBuffer attached;
    attached.Attach(reinterpret_cast<uint8_t*>(foreign.data()), {4, 3, 2}, 2, 16, false);
    EXPECT_FALSE(attached.IsOwner());
    // The stride is in bytes: 4 voxels x 2 bytes.
    EXPECT_EQ(attached.stride, 8);
    EXPECT_EQ(At(attached, 3, 2, 1), 7);
  }
  foreign.back() = 9;  // still the caller's memory
  EXPECT_EQ(foreign.back(), 9);
}

TEST(ZDVolume, SliceBuffer) {
  CVolumeBuffer v({5, 4, 3}, 2, 12, false);
  ZDBuffer2D slice;
  EXPECT_FALSE(v.GetSliceBuffer(slice, 3));
  EXPECT_FALSE(v.GetSliceBuffer(slice, -1));
  ASSERT_TRUE(v.GetSliceBuffer(slice, 2));
  // Slice 2 starts after 2 slices x 4 rows x 10 bytes = 80 bytes. The slice points into the volume
  // and holds no copy, so it must not outlive the voxels.
  EXPECT_EQ(slice.planes[0], v.voxels + 2 * 4 * 10);
  EXPECT_EQ(slice.width, 5);
  EXPECT_EQ(slice.height, 4);
  EXPECT_EQ(slice.stride, 10);
  EXPECT_EQ(slice.components, 1);
  EXPECT_EQ(slice.bits, 12);
  EXPECT_TRUE(slice.isUnsigned);
  // A volume with several components has no slice buffer, even for a valid index. The field is put
  // back once this has been checked.
  v.components = 3;
  EXPECT_FALSE(v.GetSliceBuffer(slice, 0));
  v.components = 1;
}

TEST(ZDVolume, CopyToCopiesVoxelsAndLayoutAndSurvivesCopyOntoItself) {
  CVolumeBuffer source({4, 3, 2}, 2, 16, false);
  // With sizes below 10 each decimal digit is a coordinate, so voxel (3, 2, 1) holds 123 and a
  // misplaced voxel can be read off its value.
  FillWith(source, [](int x, int y, int z) { return x + 10 * y + 100 * z; });
  CVolumeBuffer copy(source);
  ASSERT_NE(copy.voxels, nullptr);
  EXPECT_TRUE(copy.HasSameLayout(source));
  EXPECT_EQ(std::memcmp(copy.voxels, source.voxels, 4 * 3 * 2 * 2), 0);

  ASSERT_TRUE(source.CopyTo(source));
  EXPECT_EQ(At(source, 3, 2, 1), 123);

  // One slice more is enough for CopyVoxels to refuse. It does not adapt either volume to the
  // other.
  CVolumeBuffer other({4, 3, 3}, 2, 16, false);
  EXPECT_FALSE(source.CopyVoxels(other));
}

TEST(ZDVolume, ExtractSubVolumeCopiesTheBoxAndRefusesBoxesOutside) {
  CVolumeBuffer source({8, 6, 4}, 2, 16, false);
  FillWith(source, [](int x, int y, int z) { return x + 10 * y + 100 * z; });
  CVolumeBuffer target({3, 2, 2}, 2, 16, false);
  ASSERT_TRUE(source.ExtractSubVolume(target, 4, 3, 1));
  // The box starts at (4, 3, 1), which holds 4 + 30 + 100 = 134. Its far corner is source voxel
  // (6, 4, 2), 6 + 40 + 200 = 246.
  EXPECT_EQ(At(target, 0, 0, 0), 134);
  EXPECT_EQ(At(target, 2, 1, 1), 246);

  // The middle cases pass the end by one voxel, as x = 6 with width 3 reaches 9 of 8. With
  // INT32_MAX, adding the box size in 32 bits would overflow, so the bound has to be checked
  // without that sum.
  struct Case {
    int x, y, z;
  } outside[] = {{-1, 0, 0}, {0, -1, 0}, {0, 0, -1},     {6, 0, 0},
                 {0, 5, 0},  {0, 0, 3},  {INT32_MAX, 0, 0}, {0, 0, INT32_MAX}};
  for (const auto& c : outside)
    EXPECT_FALSE(source.ExtractSubVolume(target, c.x, c.y, c.z)) << c.x << "," << c.y << "," << c.z;

  // The box would fit, but 12 bits against 16 makes the types differ, and samples are not
  // converted.
  CVolumeBuffer otherType({3, 2, 2}, 2, 12, false);
  EXPECT_FALSE(source.ExtractSubVolume(otherType, 0, 0, 0));
}

TEST_F(VolumeSettings, LineAlignment) {
  EXPECT_EQ(AlignVolumeLine(100), 100);
  // While the setting is off, sizes that are not multiples of 32 count as aligned too.
  EXPECT_TRUE(IsVolumeLineAligned({100, 50, 3}));
  SetVolumeLineAlignment(true);
  // Rounds up to the next multiple of 32, here 4 x 32. Multiples, zero included, stay as they are.
  EXPECT_EQ(AlignVolumeLine(100), 128);
  EXPECT_EQ(AlignVolumeLine(64), 64);
  EXPECT_EQ(AlignVolumeLine(0), 0);
  // Width and height are multiples of 32, so the depth of 50 alone decides this.
  EXPECT_FALSE(IsVolumeLineAligned({64, 64, 50}));
  EXPECT_TRUE(IsVolumeLineAligned({64, 32, 96}));
}

TEST_F(VolumeSettings, BrickLayoutRoundTrip) {
  const int w = 64, h = 32, d = 64;
  CVolumeBuffer v({w, h, d}, 2, 16, false);
  // The largest sum is 63 * 7 + 31 * 131 + 63 * 1009 = 68069, more than 16 bits hold. The mask
  // keeps the expected value equal to what FillWith stores.
  auto value = [](int x, int y, int z) { return (x * 7 + y * 131 + z * 1009) & 0xFFFF; };
  FillWith(v, value);

  ASSERT_TRUE(v.ToBrickLayout());
  EXPECT_EQ(v.GetLayoutState(), kZDVolumeBrick);
  // A volume already in bricks is refused, since reordering it a second time would scramble the
  // voxels.
  EXPECT_FALSE(v.ToBrickLayout());
  const uint16_t* bricks = reinterpret_cast<const uint16_t*>(v.voxels);
  for (int z = 0; z < d; ++z)
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // Bricks are 32 x 32 x 32 = 32768 voxels, ordered by x, then y, then z, and voxels inside
        // a brick follow the same order. Voxel (33, 5, 40) lies in the second layer, 65536, and in
        // brick 1, 32768, at (8 * 32 + 5) * 32 + 1 = 8353, which gives index 106657.
        const size_t brick = static_cast<size_t>(y / 32) * (w / 32) + x / 32;
        const size_t at = static_cast<size_t>(z / 32) * 32 * w * h + brick * 32768 +
                          ((z % 32) * 32 + y % 32) * 32 + x % 32;
        ASSERT_EQ(bricks[at], value(x, y, z)) << x << "," << y << "," << z;
      }

  ASSERT_TRUE(v.ToLinearLayout());
  EXPECT_EQ(v.GetLayoutState(), kZDVolumeLinear);
  for (int z = 0; z < d; ++z)
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) ASSERT_EQ(At(v, x, y, z), value(x, y, z));
}

TEST_F(VolumeSettings, BrickConversionRefusesSizesThatAreNotWholeBricks) {
  // A width of 40 is no multiple of 32, and the refusal must not depend on the alignment setting.
  // The checks after it show that a refused volume stays linear with its voxels in place.
  for (bool alignment : {false, true}) {
    SetVolumeLineAlignment(alignment);
    CVolumeBuffer v({40, 32, 32}, 2, 16, false);
    FillWith(v, [](int x, int y, int z) { return x + y + z; });
    EXPECT_FALSE(v.ToBrickLayout());
    EXPECT_EQ(v.GetLayoutState(), kZDVolumeLinear);
    EXPECT_EQ(At(v, 39, 31, 31), 39 + 31 + 31);
  }
}

// The median of eight samples as the resampling defines it: keys of signed samples are offset
// by 0x8000, the result is the integer mean of the 4th and 5th smallest keys.
int16_t ReferenceMedianEight(std::vector<int> values, bool isSigned) {
  // The cast reads the 16 bits as a signed sample, and the offset moves -32768 .. 32767 onto 0 ..
  // 65535 without changing the order.
  for (int& v : values) v = isSigned ? static_cast<int16_t>(v) + 0x8000 : v;
  std::sort(values.begin(), values.end());
  // Keys are never negative, so the division rounds down for signed samples too. For -8 .. -1 the
  // middle keys are 32763 and 32764, their mean is 32763, and the result is -5 rather than -4.
  const int key = (values[3] + values[4]) / 2;
  return static_cast<int16_t>(isSigned ? key - 0x8000 : key);
}

TEST(ZDVolumeMedian, HalvingExamples) {
  struct Case {
    bool isSigned;
    int first;
    int expected;
  } cases[] = {{false, 1, 4}, {true, -8, -5}};
  for (const auto& c : cases) {
    CVolumeBuffer source({2, 2, 2}, 2, 16, c.isSigned);
    // The offsets 0 .. 7 make eight consecutive values. For 1 .. 8 the middle ones are 4 and 5,
    // and 9 / 2 gives 4.
    FillWith(source, [&](int x, int y, int z) { return c.first + x + 2 * y + 4 * z; });
    CVolumeBuffer target;
    ASSERT_TRUE(target.ResampleFrom(source, 0.5, nullptr));
    EXPECT_EQ(target.GetDimensions(), (ZDVolumeDimensions{1, 1, 1}));
    EXPECT_EQ(static_cast<int16_t>(At(target, 0, 0, 0)), c.expected) << c.first;
    EXPECT_EQ(target.isUnsigned, !c.isSigned);
  }
}

TEST(ZDVolumeMedian, HalvingMatchesTheDefinitionOnRandomVolumes) {
  // 37 columns: two groups of eight output voxels at once plus two single ones.
  for (bool isSigned : {false, true}) {
    CVolumeBuffer source({37, 6, 5}, 2, 16, isSigned);
    FillRandom(source, isSigned ? 3 : 4, 0, 65535);
    CVolumeBuffer target;
    ResetProgress();
    ASSERT_TRUE(target.ResampleFrom(source, 0.5, Record));
    // Sizes are rounded down, so the last column of 37 and the last slice of 5 have no partner and
    // do not contribute.
    ASSERT_EQ(target.GetDimensions(), (ZDVolumeDimensions{18, 3, 2}));
    // There is one call per output slice, carrying its index and the index of the last slice.
    EXPECT_EQ(g_steps, (std::vector<std::pair<int, int>>{{0, 1}, {1, 1}}));
    for (int k = 0; k < 2; ++k)
      for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 18; ++i) {
          std::vector<int> eight;
          for (int dz = 0; dz < 2; ++dz)
            for (int dy = 0; dy < 2; ++dy)
              for (int dx = 0; dx < 2; ++dx)
                eight.push_back(At(source, 2 * i + dx, 2 * j + dy, 2 * k + dz));
          ASSERT_EQ(static_cast<int16_t>(At(target, i, j, k)),
                    ReferenceMedianEight(eight, isSigned))
              << "signed " << isSigned << " at " << i << "," << j << "," << k;
        }
  }
}

TEST(ZDVolumeMedian, CancelKeepsTheSlicesDone) {
  CVolumeBuffer source({8, 8, 8}, 2, 16, false);
  FillWith(source, [](int, int, int) { return 9; });
  CVolumeBuffer target;
  // Cancelling at step 1 still finishes that slice, so slices 0 and 1 hold results and slice 2
  // stays zero. ResampleFrom returns true all the same, so a caller has to keep track of the
  // cancel itself.
  ResetProgress(1);
  ASSERT_TRUE(target.ResampleFrom(source, 0.5, Record));
  EXPECT_EQ(g_steps.size(), 2u);
  EXPECT_EQ(At(target, 3, 3, 1), 9);
  EXPECT_EQ(At(target, 3, 3, 2), 0);
}

TEST_F(VolumeSettings, BlockMedianTakesTheLowerMedianOfEachBlock) {
  struct Case {
    ZDVolumeDimensions source;
    double factor;
    bool alignment;
    bool isSigned;
    ZDVolumeDimensions computed;
    // With alignment on, the 4 x 4 x 10 voxels computed lie in a volume rounded up to 32 x 32 x
    // 32.
    ZDVolumeDimensions laid;
  } cases[] = {
      {{16, 16, 40}, 0.25, false, false, {4, 4, 10}, {4, 4, 10}},
      {{16, 16, 40}, 0.25, true, true, {4, 4, 10}, {32, 32, 32}},
      {{9, 7, 5}, 0.3, false, false, {2, 2, 1}, {2, 2, 1}},
      // Blocks of 8,000 samples: more distinct keys than are worth sorting.
      {{40, 40, 40}, 0.05, false, false, {2, 2, 2}, {2, 2, 2}},
  };
  for (const auto& c : cases) {
    SetVolumeLineAlignment(c.alignment);
    CVolumeBuffer source(c.source, 2, 16, c.isSigned);
    FillRandom(source, 11, 0, 65535);
    CVolumeBuffer target;
    ResetProgress();
    ASSERT_TRUE(target.ResampleFrom(source, c.factor, Record));
    ASSERT_EQ(target.GetDimensions(), c.laid);
    // Progress follows the slices computed, not the padded depth.
    EXPECT_EQ(g_steps.size(), static_cast<size_t>(c.computed.depth));
    auto range = [&](int t, int size) {
      // Block edges are t / factor rounded to the nearest integer. With factor 0.3 they are 0, 3
      // and 7, so neighbouring blocks share no voxel but differ in size, 3 and 4 columns.
      const int b = static_cast<int>(std::floor(t / c.factor + 0.5));
      const int e = static_cast<int>(std::floor((t + 1) / c.factor + 0.5));
      return std::make_pair(std::min(b, size), std::min(e, size));
    };
    for (int z = 0; z < c.laid.depth; ++z)
      for (int y = 0; y < c.laid.height; ++y)
        for (int x = 0; x < c.laid.width; ++x) {
          if (x >= c.computed.width || y >= c.computed.height || z >= c.computed.depth) {
            // Voxels that exist only because of the alignment must be zero.
            ASSERT_EQ(At(target, x, y, z), 0) << x << "," << y << "," << z;
            continue;
          }
          std::vector<int> block;
          const auto rx = range(x, c.source.width), ry = range(y, c.source.height),
                     rz = range(z, c.source.depth);
          for (int sz = rz.first; sz < rz.second; ++sz)
            for (int sy = ry.first; sy < ry.second; ++sy)
              for (int sx = rx.first; sx < rx.second; ++sx) {
                const int v = At(source, sx, sy, sz);
                block.push_back(c.isSigned ? static_cast<int16_t>(v) : v);
              }
          std::sort(block.begin(), block.end());
          // For an even count this takes the lower of the two middle values without averaging: 64
          // samples give index 31. For 27 samples it is index 13, the true middle.
          const int lowerMedian = block[(block.size() + 1) / 2 - 1];
          const int got = c.isSigned ? static_cast<int16_t>(At(target, x, y, z))
                                     : At(target, x, y, z);
          ASSERT_EQ(got, lowerMedian) << c.factor << " at " << x << "," << y << "," << z;
        }
  }
}

TEST(ZDVolumeMedian, QuarterOfTheStandardVolumeCountsBlocksOf64) {
  // 256 x 256 x 200 gives 64 x 64 x 50 voxels, each the 32nd smallest of 64: with the values of a
  // block being 0..63 in some order the result is 31.
  CVolumeBuffer source({256, 256, 200}, 2, 16, false);
  // The three terms number the voxels of a 4 x 4 x 4 block from 0 to 63. Shifting z by one changes
  // their order but not the set of values.
  FillWith(source, [](int x, int y, int z) { return (x % 4) + 4 * (y % 4) + 16 * ((z + 1) % 4); });
  CVolumeBuffer target;
  ASSERT_TRUE(target.ResampleFrom(source, 0.25, nullptr));
  EXPECT_EQ(target.GetDimensions(), (ZDVolumeDimensions{64, 64, 50}));
  EXPECT_EQ(At(target, 0, 0, 0), 31);
  EXPECT_EQ(At(target, 63, 63, 49), 31);

  ASSERT_TRUE(source.ResampleInPlace(0.5, nullptr));
  EXPECT_EQ(source.GetDimensions(), (ZDVolumeDimensions{128, 128, 100}));
}

TEST(ZDVolumeMedian, RefusesFactorsAndVolumesItCannotResample) {
  CVolumeBuffer source({8, 8, 8}, 2, 16, false);
  CVolumeBuffer target;
  EXPECT_FALSE(target.ResampleFrom(source, 0, nullptr));
  EXPECT_FALSE(target.ResampleFrom(source, -0.5, nullptr));
  // 8 * 0.01 is less than one voxel, so the target would be empty.
  EXPECT_FALSE(target.ResampleFrom(source, 0.01, nullptr));  // no output voxel
  // The factor is valid here. It is the single byte per voxel that is refused.
  CVolumeBuffer bytes({8, 8, 8}, 1, 8, false);
  EXPECT_FALSE(target.ResampleFrom(bytes, 0.5, nullptr));
}

TEST_F(VolumeSettings, NormalizeStretchesOntoTheRequestedBits) {
  CVolumeBuffer v({32, 32, 1}, 2, 16, false);
  FillWith(v, [](int x, int y, int) { return 100 + x + 32 * y; });  // 100 .. 1123
  int32_t minimum = 0;
  double scale = 0;
  ResetProgress();
  ASSERT_TRUE(v.Normalize(true, v.GetDimensions(), 12, minimum, scale, Record));
  EXPECT_EQ(minimum, 100);
  // The samples cover 1024 values, and the reported scale is 4096 / 1024 = 4. The samples
  // themselves are stretched by 4095 / 1024, so multiplying by the reported scale does not
  // reproduce them exactly.
  EXPECT_DOUBLE_EQ(scale, 4.0);
  EXPECT_EQ(At(v, 0, 0, 0), 0);
  EXPECT_EQ(At(v, 31, 31, 0), 4091);  // 1023 * 4095 / 1024, truncated
  EXPECT_EQ(At(v, 1, 0, 0), 3);       // 4095 / 1024
  EXPECT_EQ(v.bits, 12);
  EXPECT_TRUE(v.isUnsigned);
  EXPECT_EQ(g_steps, (std::vector<std::pair<int, int>>{{0, 2}, {1, 2}, {1, 1}}));
}

TEST_F(VolumeSettings, NormalizeLeavesAnExactRangeAndClampsInModeFalse) {
  CVolumeBuffer exact({64, 64, 1}, 2, 16, false);
  FillWith(exact, [](int x, int y, int) { return x + 64 * y; });  // 0 .. 4095
  int32_t minimum = 0;
  double scale = 0;
  ASSERT_TRUE(exact.Normalize(true, exact.GetDimensions(), 12, minimum, scale, nullptr));
  // The 4096 values present fill 12 bits exactly, so no stretching takes place and 4095 stays 4095
  // instead of being rounded.
  EXPECT_EQ(scale, 1.0);
  EXPECT_EQ(At(exact, 63, 63, 0), 4095);

  CVolumeBuffer clamp({3, 1, 1}, 2, 16, true);
  // At gives unsigned access, so the cast stores the bit pattern of -5, which is 65531. The volume
  // was created as signed and reads it as -5.
  At(clamp, 0, 0, 0) = static_cast<uint16_t>(-5);
  At(clamp, 1, 0, 0) = 100;
  At(clamp, 2, 0, 0) = 300;
  ASSERT_TRUE(clamp.Normalize(false, clamp.GetDimensions(), 8, minimum, scale, nullptr));
  // The minimum is reported but not subtracted in this mode: 100 stays 100, -5 is raised to 0 and
  // 300 is cut to 255.
  EXPECT_EQ(minimum, -5);
  EXPECT_EQ(At(clamp, 0, 0, 0), 0);
  EXPECT_EQ(At(clamp, 1, 0, 0), 100);
  EXPECT_EQ(At(clamp, 2, 0, 0), 255);
  EXPECT_TRUE(clamp.isUnsigned);
}

// A volume spanning exactly 2^bits values keeps its scale of 1, but its samples still start at
// 0: mode true moves them down by the minimum (signed Hounsfield units -1024 .. 3071 become
// 0 .. 4095, as the 3D models read them back through the minimum), mode false clamps them.
TEST_F(VolumeSettings, NormalizeOfAnExactRangeStartsItAtZero) {
  struct Case {
    bool mode;
    int first;  // the samples are first .. first + 4095
    // In mode false from 1000, the last sample, 5095, is cut to 4095 and sample 1024 stays 2024.
    // From -1024, sample 1024 is 0 and the last is 3071.
    int lowest, highest, middle;  // what the first, the last and sample 1024 become
  } cases[] = {
      {true, 0, 0, 4095, 1024},
      {true, -1024, 0, 4095, 1024},
      {true, 1000, 0, 4095, 1024},
      {false, -1024, 0, 3071, 0},
      {false, 1000, 1000, 4095, 2024},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", from " << c.first);
    CVolumeBuffer v({64, 64, 1}, 2, 16, true);
    FillWith(v, [&](int x, int y, int) { return static_cast<uint16_t>(c.first + x + 64 * y); });
    int32_t minimum = 0;
    double scale = 0;
    ASSERT_TRUE(v.Normalize(c.mode, v.GetDimensions(), 12, minimum, scale, nullptr));
    EXPECT_EQ(minimum, c.first);
    EXPECT_EQ(scale, 1.0);
    EXPECT_EQ(At(v, 0, 0, 0), c.lowest);
    EXPECT_EQ(At(v, 63, 63, 0), c.highest);
    // Row 16 starts at sample 16 * 64 = 1024.
    EXPECT_EQ(At(v, 0, 16, 0), c.middle);
    EXPECT_EQ(v.bits, 12);
    EXPECT_TRUE(v.isUnsigned);
  }
}

TEST_F(VolumeSettings, NormalizeOfACentredBoxTouchesOnlyTheBox) {
  SetVolumeBoxCentering(true);
  CVolumeBuffer v({4, 4, 4}, 2, 16, false);
  // Voxels outside the box hold values below and above the box's range.
  FillWith(v, [](int x, int y, int z) {
    // A centred box of 2 in a volume of 4 starts at (4 - 2) / 2 = 1, so it covers the indices 1
    // and 2 on each axis.
    const bool inside = x >= 1 && x <= 2 && y >= 1 && y <= 2 && z >= 1 && z <= 2;
    return inside ? 1000 + x : (x == 0 ? 5 : 3000);
  });
  int32_t minimum = 0;
  double scale = 0;
  ASSERT_TRUE(v.Normalize(true, {2, 2, 2}, 8, minimum, scale, nullptr));
  // The box holds 1001 and 1002 only. Had the surrounding 5 or 3000 been counted, the minimum or
  // the scale would differ.
  EXPECT_EQ(minimum, 1001);
  EXPECT_EQ(At(v, 1, 1, 1), 0);
  EXPECT_EQ(At(v, 2, 2, 2), 127);  // 1 * 255 / 2
  EXPECT_EQ(At(v, 0, 0, 0), 5);
  EXPECT_EQ(At(v, 3, 3, 3), 3000);

  // Refused because the box is wider than the volume. The next call is refused because 17 bits do
  // not fit a 16-bit voxel.
  EXPECT_FALSE(v.Normalize(true, {5, 4, 4}, 8, minimum, scale, nullptr));
  EXPECT_FALSE(v.Normalize(true, {4, 4, 4}, 17, minimum, scale, nullptr));
}

}  // namespace
