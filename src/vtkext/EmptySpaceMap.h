// Empty-space skipping for the tiled ray loop: the range of table indices each 4 x 4 x 4 block
// of cells can interpolate to, and from the scalar-opacity table, per block, how far (in blocks,
// chessboard distance) the nearest block with a visible sample lies: 0 for such a block, so that
// a ray in a block at distance d may leap d - 1 blocks without missing a visible sample.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace VtkExtensionsAPI {

// How voxel values become indices of the 32768-entry tables: direct when the values are
// unsigned and the tables are neither shifted nor scaled, else (value + shift) * scale.
struct TableMapping {
  float Shift = 0.f;
  float Scale = 1.f;
  bool Direct = true;

  unsigned int Index(float value) const {
    const float index = (value + Shift) * Scale;
    return index <= 0.f ? 0u : (index >= 32767.f ? 32767u : static_cast<unsigned int>(index));
  }
  template <class T>
  unsigned int operator()(T v) const {
    if (Direct) return static_cast<unsigned int>(v) < 32767u ? static_cast<unsigned int>(v) : 32767u;
    return Index(static_cast<float>(v));
  }
};

class EmptySpaceMap {
 public:
  // Block b along an axis holds the cells whose lower corner lies in 4b .. 4b + 3, and so the
  // voxels 4b .. 4b + 4: the trilinear value of any sample in it lies within the block's range.
  static constexpr int kBlockShift = 2;
  // The integer weights of a sample sum to at least 32755 of 32768, so its value may fall up to
  // 14 indices below the lowest corner: the transparency test covers that much below a block.
  static constexpr unsigned int kLowMargin = 16;

  // Rebuilds the index ranges when the voxels, their dimensions, the mapping or the stamp (the
  // input's modification time) changed; the work is split over the given number of threads.
  // Returns true when the ranges were rebuilt.
  bool UpdateRanges(const uint16_t* voxels, const int dims[3], const TableMapping& mapping,
                    uint64_t stamp, int threads);
  bool UpdateRanges(const int16_t* voxels, const int dims[3], const TableMapping& mapping,
                    uint64_t stamp, int threads);

  // Recomputes the block distances when the opacity table differs from the one they were made
  // for or the ranges were rebuilt.
  void UpdateFlags(const unsigned short* opacityTable);

  // Drops everything (the next update rebuilds).
  void Reset();

  bool Valid() const { return !m_empty.empty(); }
  const TableMapping& Mapping() const { return m_mapping; }
  // Per block (x fastest): 0 where a sample may be visible, else the chessboard distance in
  // blocks to the nearest such block, at most 255.
  const uint8_t* Flags() const { return m_empty.data(); }
  int BlocksX() const { return m_blocks[0]; }
  int64_t BlocksXY() const { return static_cast<int64_t>(m_blocks[0]) * m_blocks[1]; }

 private:
  void ComputeDistances();
  template <class T>
  bool Build(const T* voxels, const int dims[3], const TableMapping& mapping, uint64_t stamp,
             int threads);

  const void* m_voxels = nullptr;
  int m_dims[3] = {0, 0, 0};
  int m_blocks[3] = {0, 0, 0};
  TableMapping m_mapping;
  uint64_t m_stamp = 0;
  int m_type = 0;
  std::vector<uint16_t> m_low, m_high;
  std::vector<uint8_t> m_empty;
  std::vector<unsigned short> m_opacity;  // the table the flags were made for
  bool m_flagsStale = true;
};

}  // namespace VtkExtensionsAPI
