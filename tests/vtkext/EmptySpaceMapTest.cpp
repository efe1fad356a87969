// Empty-space skipping of the tiled ray loop: the transparency flags against a brute-force scan
// of every cell's corners and against the opacity table.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstdint>
#include <random>
#include <vector>

#include "vtkext/EmptySpaceMap.h"

using namespace VtkExtensionsAPI;

namespace {

// Odd sizes put partial blocks on every far edge; one axis of one voxel has a single block.
struct Case {
  int dims[3];
  int threads;
};

template <class T>
std::vector<T> RandomVolume(const int dims[3], int low, int high, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> value(low, high);
  std::vector<T> voxels(static_cast<size_t>(dims[0]) * dims[1] * dims[2]);
  for (T& v : voxels) v = static_cast<T>(value(random));
  return voxels;
}

// The index range of every block (x fastest), by brute force: the corners of each cell (upper
// neighbour replicated on the last voxel) go to the block holding the cell.
struct BlockRanges {
  int blocks[3];
  std::vector<unsigned> low, high;
};

template <class T>
BlockRanges ScanBlockRanges(const std::vector<T>& voxels, const int dims[3],
                            const TableMapping& mapping) {
  BlockRanges r{{(dims[0] - 1) / 4 + 1, (dims[1] - 1) / 4 + 1, (dims[2] - 1) / 4 + 1}, {}, {}};
  r.low.assign(static_cast<size_t>(r.blocks[0]) * r.blocks[1] * r.blocks[2], 0xffffffffu);
  r.high.assign(r.low.size(), 0);
  auto at = [&](int x, int y, int z) {
    return mapping(voxels[x + static_cast<size_t>(y) * dims[0] +
                          static_cast<size_t>(z) * dims[0] * dims[1]]);
  };
  for (int z = 0; z < dims[2]; ++z)
    for (int y = 0; y < dims[1]; ++y)
      for (int x = 0; x < dims[0]; ++x) {
        const size_t b = x / 4 + static_cast<size_t>(y / 4) * r.blocks[0] +
                         static_cast<size_t>(z / 4) * r.blocks[0] * r.blocks[1];
        for (int k = 0; k < 8; ++k) {
          const unsigned v = at(std::min(x + (k & 1), dims[0] - 1),
                                std::min(y + ((k >> 1) & 1), dims[1] - 1),
                                std::min(z + ((k >> 2) & 1), dims[2] - 1));
          r.low[b] = std::min(r.low[b], v);
          r.high[b] = std::max(r.high[b], v);
        }
      }
  return r;
}

// Each block is seen (flag 0) exactly when a visible table entry lies within its cells' range,
// widened below by the margin: checked at both ends of the range and just beyond them.
template <class T>
void ExpectRangesCoverCells(EmptySpaceMap& map, const std::vector<T>& voxels, const int dims[3],
                            const TableMapping& mapping) {
  const BlockRanges r = ScanBlockRanges(voxels, dims, mapping);
  std::vector<unsigned short> opacity(32768, 0);
  auto seenWith = [&](size_t b, unsigned first, unsigned last) {
    std::fill(opacity.begin(), opacity.end(), 0);
    std::fill(opacity.begin() + first, opacity.begin() + last + 1, 1);
    map.UpdateFlags(opacity.data());
    return map.Flags()[b] == 0;
  };
  for (size_t b = 0; b < r.low.size(); ++b) {
    SCOPED_TRACE(testing::Message() << "block " << b);
    const unsigned lowest = r.low[b] > EmptySpaceMap::kLowMargin ? r.low[b] - EmptySpaceMap::kLowMargin : 0;
    ASSERT_TRUE(seenWith(b, r.high[b], r.high[b]));
    if (r.high[b] < 32767) {
      ASSERT_FALSE(seenWith(b, r.high[b] + 1, 32767));
    }
    ASSERT_TRUE(seenWith(b, lowest, lowest));
    if (lowest > 0) {
      ASSERT_FALSE(seenWith(b, 0, lowest - 1));
    }
  }
}

}  // namespace

TEST(EmptySpaceMap, BlockRangesAreThoseOfTheirCells) {
  const Case cases[] = {{{13, 9, 7}, 1}, {{16, 16, 16}, 3}, {{1, 6, 5}, 2}, {{21, 4, 9}, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dims[0] << "x" << c.dims[1] << "x" << c.dims[2]);
    const auto voxels = RandomVolume<uint16_t>(c.dims, 0, 4000, 7);
    EmptySpaceMap map;
    TableMapping direct;
    ASSERT_TRUE(map.UpdateRanges(voxels.data(), c.dims, direct, 1, c.threads));
    ExpectRangesCoverCells(map, voxels, c.dims, direct);
    // Unchanged voxels and stamp: nothing is rebuilt; a new stamp rebuilds.
    EXPECT_FALSE(map.UpdateRanges(voxels.data(), c.dims, direct, 1, c.threads));
    EXPECT_TRUE(map.UpdateRanges(voxels.data(), c.dims, direct, 2, c.threads));
  }
  // Signed voxels through a shifted, scaled mapping.
  const int dims[3] = {10, 11, 6};
  const auto voxels = RandomVolume<int16_t>(dims, -1024, 3000, 3);
  TableMapping mapping;
  mapping.Direct = false;
  mapping.Shift = 1024.f;
  mapping.Scale = 0.5f;
  EmptySpaceMap map;
  ASSERT_TRUE(map.UpdateRanges(voxels.data(), dims, mapping, 1, 2));
  ExpectRangesCoverCells(map, voxels, dims, mapping);
}

TEST(EmptySpaceMap, FlagsFollowTheOpacityTableWithAMarginBelowTheLowestCorner) {
  const int dims[3] = {8, 4, 4};  // two blocks along x
  std::vector<uint16_t> voxels(8 * 4 * 4, 1000);
  for (int z = 0; z < 4; ++z)
    for (int y = 0; y < 4; ++y)
      for (int x = 5; x < 8; ++x) voxels[x + y * 8 + z * 32] = 3000;
  // Block 0 holds voxels 0..4 (all 1000), block 1 voxels 4..7 (1000 and 3000).
  EmptySpaceMap map;
  ASSERT_TRUE(map.UpdateRanges(voxels.data(), dims, TableMapping(), 1, 1));
  std::vector<unsigned short> opacity(32768, 0);
  struct Row {
    unsigned first, last;  // non-zero opacity entries
    bool empty0, empty1;
  };
  const Row rows[] = {
      {2000, 2500, true, false},  // between the ranges: only block 1 spans it
      {3001, 32767, true, true},  // above every voxel
      {990, 995, false, false},   // just below the lowest corner: a sample may reach it
      {100, 900, true, true},     // far below
      {1000, 1000, false, false},
  };
  for (const Row& row : rows) {
    std::fill(opacity.begin(), opacity.end(), 0);
    for (unsigned i = row.first; i <= row.last; ++i) opacity[i] = 100;
    map.UpdateFlags(opacity.data());
    ASSERT_TRUE(map.Valid());
    EXPECT_EQ(map.Flags()[0] != 0, row.empty0) << row.first;
    EXPECT_EQ(map.Flags()[1] != 0, row.empty1) << row.first;
  }
}

TEST(EmptySpaceMap, DistancesAreChessboardDistancesToTheNearestVisibleBlock) {
  // Sparse bright voxels in a dark volume; only bright values are visible.
  const int dims[3] = {41, 29, 23};
  std::mt19937 random(11);
  std::uniform_int_distribution<int> chance(0, 3999);
  std::vector<uint16_t> voxels(static_cast<size_t>(dims[0]) * dims[1] * dims[2], 1000);
  for (uint16_t& v : voxels)
    if (chance(random) == 0) v = 3000;
  EmptySpaceMap map;
  ASSERT_TRUE(map.UpdateRanges(voxels.data(), dims, TableMapping(), 1, 2));
  std::vector<unsigned short> opacity(32768, 0);
  std::fill(opacity.begin() + 2900, opacity.begin() + 3001, 500);
  map.UpdateFlags(opacity.data());
  const int n[3] = {11, 8, 6};
  const BlockRanges ranges = ScanBlockRanges(voxels, dims, TableMapping());
  std::vector<std::array<int, 3>> visible;
  for (int z = 0; z < n[2]; ++z)
    for (int y = 0; y < n[1]; ++y)
      for (int x = 0; x < n[0]; ++x)
        if (ranges.high[x + y * n[0] + z * n[0] * n[1]] >= 2900) visible.push_back({x, y, z});
  ASSERT_GT(visible.size(), 3u);
  ASSERT_LT(visible.size(), 60u);
  for (int z = 0; z < n[2]; ++z)
    for (int y = 0; y < n[1]; ++y)
      for (int x = 0; x < n[0]; ++x) {
        int expected = 255;
        for (const auto& v : visible)
          expected = std::min(expected, std::max({std::abs(v[0] - x), std::abs(v[1] - y),
                                                  std::abs(v[2] - z)}));
        ASSERT_EQ(map.Flags()[x + y * n[0] + z * n[0] * n[1]], expected) << x << " " << y << " " << z;
      }
  // With nothing visible every block lies at the largest distance.
  std::fill(opacity.begin(), opacity.end(), 0);
  map.UpdateFlags(opacity.data());
  EXPECT_EQ(map.Flags()[0], 255);
}
