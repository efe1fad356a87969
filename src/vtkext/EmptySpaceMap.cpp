#include "vtkext/EmptySpaceMap.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <thread>
#include <type_traits>

namespace VtkExtensionsAPI {
namespace {

int BlockCount(int dim) { return dim >= 1 ? ((dim - 1) >> EmptySpaceMap::kBlockShift) + 1 : 0; }

}  // namespace

void EmptySpaceMap::Reset() {
  m_voxels = nullptr;
  m_low.clear();
  m_high.clear();
  m_empty.clear();
  m_opacity.clear();
  m_flagsStale = true;
}

bool EmptySpaceMap::UpdateRanges(const uint16_t* voxels, const int dims[3],
                                 const TableMapping& mapping, uint64_t stamp, int threads) {
  return Build(voxels, dims, mapping, stamp, threads);
}

bool EmptySpaceMap::UpdateRanges(const int16_t* voxels, const int dims[3],
                                 const TableMapping& mapping, uint64_t stamp, int threads) {
  return Build(voxels, dims, mapping, stamp, threads);
}

template <class T>
bool EmptySpaceMap::Build(const T* voxels, const int dims[3], const TableMapping& mapping,
                          uint64_t stamp, int threads) {
  const int type = std::is_signed<T>::value ? 2 : 1;
  if (voxels == m_voxels && type == m_type && stamp == m_stamp && dims[0] == m_dims[0] &&
      dims[1] == m_dims[1] && dims[2] == m_dims[2] && mapping.Shift == m_mapping.Shift &&
      mapping.Scale == m_mapping.Scale && mapping.Direct == m_mapping.Direct && !m_low.empty())
    return false;
  Reset();
  if (!voxels || dims[0] < 1 || dims[1] < 1 || dims[2] < 1) return false;
  for (int a = 0; a < 3; ++a) {
    m_dims[a] = dims[a];
    m_blocks[a] = BlockCount(dims[a]);
  }
  const int bx = m_blocks[0], by = m_blocks[1], bz = m_blocks[2];
  const size_t count = static_cast<size_t>(bx) * by * bz;
  m_low.assign(count, 0);
  m_high.assign(count, 0);
  const int64_t rowStride = dims[0];
  const int64_t sliceStride = static_cast<int64_t>(dims[0]) * dims[1];

  // One slab of blocks (one block index along z) per task: each row of the slab's slices is
  // reduced to per-block extremes, which are folded into the one or two block rows it touches.
  auto slab = [&](int z0, std::vector<T>& rowLow, std::vector<T>& rowHigh, std::vector<T>& lo,
                  std::vector<T>& hi) {
    std::fill(lo.begin(), lo.end(), std::numeric_limits<T>::max());
    std::fill(hi.begin(), hi.end(), std::numeric_limits<T>::lowest());
    const int zFirst = z0 << kBlockShift;
    const int zLast = std::min(zFirst + (1 << kBlockShift), dims[2] - 1);
    for (int z = zFirst; z <= zLast; ++z) {
      for (int y = 0; y < dims[1]; ++y) {
        const T* row = voxels + z * sliceStride + y * rowStride;
        for (int b = 0; b < bx; ++b) {
          const int xFirst = b << kBlockShift;
          const int xLast = std::min(xFirst + (1 << kBlockShift), dims[0] - 1);
          T low = row[xFirst], high = row[xFirst];
          for (int x = xFirst + 1; x <= xLast; ++x) {
            low = std::min(low, row[x]);
            high = std::max(high, row[x]);
          }
          rowLow[b] = low;
          rowHigh[b] = high;
        }
        // Row y belongs to block y >> 2, and to the block below when it is that block's top.
        const int b1 = y >> kBlockShift;
        const int b0 = (y > 0 && (y & ((1 << kBlockShift) - 1)) == 0) ? b1 - 1 : b1;
        for (int b = b0; b <= b1 && b < by; ++b) {
          T* l = lo.data() + static_cast<size_t>(b) * bx;
          T* h = hi.data() + static_cast<size_t>(b) * bx;
          for (int i = 0; i < bx; ++i) {
            l[i] = std::min(l[i], rowLow[i]);
            h[i] = std::max(h[i], rowHigh[i]);
          }
        }
      }
    }
    const size_t base = static_cast<size_t>(z0) * bx * by;
    for (size_t i = 0; i < lo.size(); ++i) {
      m_low[base + i] = static_cast<uint16_t>(mapping(lo[i]));
      m_high[base + i] = static_cast<uint16_t>(mapping(hi[i]));
    }
  };

  const int workers = std::max(1, std::min(threads, bz));
  auto work = [&](int first) {
    std::vector<T> rowLow(bx), rowHigh(bx), lo(static_cast<size_t>(bx) * by),
        hi(static_cast<size_t>(bx) * by);
    for (int z0 = first; z0 < bz; z0 += workers) slab(z0, rowLow, rowHigh, lo, hi);
  };
  if (workers == 1) {
    work(0);
  } else {
    std::vector<std::thread> pool;
    for (int t = 1; t < workers; ++t) pool.emplace_back(work, t);
    work(0);
    for (std::thread& t : pool) t.join();
  }
  m_voxels = voxels;
  m_type = type;
  m_stamp = stamp;
  m_mapping = mapping;
  m_flagsStale = true;
  return true;
}

void EmptySpaceMap::UpdateFlags(const unsigned short* opacityTable) {
  if (m_low.empty() || !opacityTable) {
    m_empty.clear();
    return;
  }
  constexpr size_t kTable = 32768;
  if (!m_flagsStale && m_opacity.size() == kTable &&
      std::memcmp(m_opacity.data(), opacityTable, kTable * sizeof(unsigned short)) == 0)
    return;
  m_opacity.assign(opacityTable, opacityTable + kTable);
  // visible[i]: entries with a non-zero opacity among the first i.
  std::vector<uint32_t> visible(kTable + 1, 0);
  for (size_t i = 0; i < kTable; ++i) visible[i + 1] = visible[i] + (opacityTable[i] ? 1 : 0);
  m_empty.resize(m_low.size());
  for (size_t i = 0; i < m_low.size(); ++i) {
    const unsigned int low = m_low[i] > kLowMargin ? m_low[i] - kLowMargin : 0u;
    m_empty[i] = visible[m_high[i] + 1u] == visible[low] ? 255 : 0;
  }
  ComputeDistances();
  m_flagsStale = false;
}

// Chessboard distance transform by two raster passes over the 26-neighbourhood (exact for this
// metric): forward with the 13 neighbours already visited, backward with the 13 others.
void EmptySpaceMap::ComputeDistances() {
  const int nx = m_blocks[0], ny = m_blocks[1], nz = m_blocks[2];
  const int64_t sy = nx, sz = static_cast<int64_t>(nx) * ny;
  uint8_t* d = m_empty.data();
  auto pass = [&](int side) {
    const int step = -side;
    const int z0 = side < 0 ? 0 : nz - 1, y0 = side < 0 ? 0 : ny - 1, x0 = side < 0 ? 0 : nx - 1;
    for (int z = z0; z >= 0 && z < nz; z += step)
      for (int y = y0; y >= 0 && y < ny; y += step)
        for (int x = x0; x >= 0 && x < nx; x += step) {
          uint8_t* here = d + x + y * sy + z * sz;
          if (!*here) continue;
          unsigned int best = *here;
          auto row = [&](int yy, int zz) {
            if (yy < 0 || yy >= ny || zz < 0 || zz >= nz) return;
            const uint8_t* r = d + yy * sy + zz * sz;
            if (x > 0) best = std::min(best, r[x - 1] + 1u);
            best = std::min(best, r[x] + 1u);
            if (x + 1 < nx) best = std::min(best, r[x + 1] + 1u);
          };
          row(y - 1, z + side);
          row(y, z + side);
          row(y + 1, z + side);
          row(y + side, z);
          if (x + side >= 0 && x + side < nx) best = std::min(best, here[side] + 1u);
          *here = static_cast<uint8_t>(std::min(best, 255u));
        }
  };
  pass(-1);
  pass(1);
}

}  // namespace VtkExtensionsAPI
