#include "processing/Volume3DTranspose.h"

#include <algorithm>
#include <cstring>

#include <emmintrin.h>

#include "image/ZDVolume.h"
#include "processing/Algorithm3D.h"
#include "processing/Volume3DParallel.h"

namespace {

// out column j = in row j of an 8 x 8 block of 16-bit samples, in SSE2 registers.
inline void Transpose8x8(const uint16_t* in, int64_t inRow, uint16_t* out, int64_t outRow) {
  __m128i r[8];
  for (int i = 0; i < 8; ++i)
    r[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i * inRow));
  __m128i t[8], u[8];
  for (int i = 0; i < 4; ++i) {
    t[2 * i] = _mm_unpacklo_epi16(r[2 * i], r[2 * i + 1]);
    t[2 * i + 1] = _mm_unpackhi_epi16(r[2 * i], r[2 * i + 1]);
  }
  for (int i = 0; i < 2; ++i) {
    u[4 * i] = _mm_unpacklo_epi32(t[4 * i], t[4 * i + 2]);
    u[4 * i + 1] = _mm_unpackhi_epi32(t[4 * i], t[4 * i + 2]);
    u[4 * i + 2] = _mm_unpacklo_epi32(t[4 * i + 1], t[4 * i + 3]);
    u[4 * i + 3] = _mm_unpackhi_epi32(t[4 * i + 1], t[4 * i + 3]);
  }
  for (int i = 0; i < 4; ++i) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + (2 * i) * outRow),
                     _mm_unpacklo_epi64(u[i], u[i + 4]));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + (2 * i + 1) * outRow),
                     _mm_unpackhi_epi64(u[i], u[i + 4]));
  }
}

constexpr int32_t kTile = 64;

// dst[c * dstRow + r] = src[r * srcRow + c] for the tile of rows r0 .. r0 + tr - 1 and columns
// c0 .. c0 + tc - 1 (at most kTile each). The source rows are first read whole into a small
// buffer: rows a power of two apart (a 512 x 512 slice) share cache sets, and reading them one
// sample at a time would evict them before their next sample is used. 16-bit tiles move in
// 8 x 8 register blocks.
template <class T>
void TransposeTile(const T* src, int64_t srcRow, T* dst, int64_t dstRow, int32_t r0, int32_t tr,
                   int32_t c0, int32_t tc) {
  T tile[kTile][kTile];
  for (int32_t r = 0; r < tr; ++r)
    std::memcpy(tile[r], src + (r0 + r) * srcRow + c0, static_cast<size_t>(tc) * sizeof(T));
  int32_t blockRows = 0, blockCols = 0;
  if constexpr (sizeof(T) == 2) {
    blockRows = tr - tr % 8;
    blockCols = tc - tc % 8;
    for (int32_t r = 0; r < blockRows; r += 8)
      for (int32_t c = 0; c < blockCols; c += 8)
        Transpose8x8(&tile[r][c], kTile, dst + (c0 + c) * dstRow + r0 + r, dstRow);
  }
  // What the register blocks left: the last rows of every column, then the last columns.
  for (int32_t c = 0; c < tc; ++c) {
    T* out = dst + (c0 + c) * dstRow + r0;
    for (int32_t r = c < blockCols ? blockRows : 0; r < tr; ++r) out[r] = tile[r][c];
  }
}

// The whole rows x cols block, tile by tile.
template <class T>
void TransposePlane(const T* src, int64_t srcRow, T* dst, int64_t dstRow, int32_t rows,
                    int32_t cols) {
  for (int32_t r0 = 0; r0 < rows; r0 += kTile)
    for (int32_t c0 = 0; c0 < cols; c0 += kTile)
      TransposeTile(src, srcRow, dst, dstRow, r0, std::min(rows - r0, kTile), c0,
                    std::min(cols - c0, kTile));
}

template <class T>
void TransposeXY(const T* src, T* dst, int32_t w, int32_t h, int32_t d) {
  const int64_t slice = static_cast<int64_t>(w) * h;
  ParallelForRange(d, 1, [=](int64_t z0, int64_t z1) {
    for (int64_t z = z0; z < z1; ++z) TransposePlane(src + z * slice, w, dst + z * slice, h, h, w);
  });
}

template <class T>
void TransposeYZ(const T* src, T* dst, int32_t w, int32_t h, int32_t d) {
  const size_t rowBytes = static_cast<size_t>(w) * sizeof(T);
  ParallelForRange(h, 1, [=](int64_t y0, int64_t y1) {
    for (int64_t y = y0; y < y1; ++y)
      for (int64_t z = 0; z < d; ++z)
        std::memcpy(dst + (z + static_cast<int64_t>(d) * y) * w, src + (y + h * z) * w, rowBytes);
  });
}

// For each row y the (x, z) plane of the source, rows along x at a pitch of W * H, becomes the
// (z, x) plane of the destination, rows along z at a pitch of D * H.
template <class T>
void TransposeXZ(const T* src, T* dst, int32_t w, int32_t h, int32_t d) {
  const int64_t srcPitch = static_cast<int64_t>(w) * h;
  const int64_t dstPitch = static_cast<int64_t>(d) * h;
  ParallelForRange(h, 1, [=](int64_t y0, int64_t y1) {
    for (int64_t y = y0; y < y1; ++y)
      TransposePlane(src + y * w, srcPitch, dst + y * d, dstPitch, d, w);
  });
}

enum class Exchange { kXY, kYZ, kXZ };

bool Transpose(const ZDBuffer3D& source, ZDBuffer3D& destination, Exchange exchange) {
  int32_t w = source.width, h = source.height, d = source.depth;
  int32_t ew = h, eh = w, ed = d;
  if (exchange == Exchange::kYZ) ew = w, eh = d, ed = h;
  if (exchange == Exchange::kXZ) ew = d, eh = h, ed = w;
  if (destination.width != ew || destination.height != eh || destination.depth != ed)
    return false;
  if (source.GetStorageBits() != destination.GetStorageBits() ||
      source.isUnsigned != destination.isUnsigned || sampleKind(source) == 0)
    return false;
  if (!IsPackedVolume(source) || !IsPackedVolume(destination) ||
      source.voxels == destination.voxels)
    return false;
  auto run = [&](auto* src, auto* dst) {
    switch (exchange) {
      case Exchange::kXY:
        transposeXY3d(src, dst, w, h, d);
        break;
      case Exchange::kYZ:
        transposeYZ3d(src, dst, w, h, d);
        break;
      case Exchange::kXZ:
        transposeXZ3d(src, dst, w, h, d);
        break;
    }
  };
  switch (source.GetStorageBytes()) {
    case 1:
      run(reinterpret_cast<const uint8_t*>(source.voxels), destination.voxels);
      break;
    case 2:
      run(reinterpret_cast<const uint16_t*>(source.voxels),
          reinterpret_cast<uint16_t*>(destination.voxels));
      break;
    default:
      run(reinterpret_cast<const uint32_t*>(source.voxels),
          reinterpret_cast<uint32_t*>(destination.voxels));
      break;
  }
  return true;
}

}  // namespace

bool transposeXY3d(const ZDBuffer3D& source, ZDBuffer3D& destination) {
  return Transpose(source, destination, Exchange::kXY);
}
bool transposeYZ3d(const ZDBuffer3D& source, ZDBuffer3D& destination) {
  return Transpose(source, destination, Exchange::kYZ);
}
bool transposeXZ3d(const ZDBuffer3D& source, ZDBuffer3D& destination) {
  return Transpose(source, destination, Exchange::kXZ);
}

#define ZD_TRANSPOSE_MEMBERS(name, worker)                                              \
  void name(const uint8_t* s, uint8_t* t, int32_t w, int32_t h, int32_t d) {           \
    worker(s, t, w, h, d);                                                             \
  }                                                                                    \
  void name(const uint16_t* s, uint16_t* t, int32_t w, int32_t h, int32_t d) {         \
    worker(s, t, w, h, d);                                                             \
  }                                                                                    \
  void name(const uint32_t* s, uint32_t* t, int32_t w, int32_t h, int32_t d) {         \
    worker(s, t, w, h, d);                                                             \
  }

ZD_TRANSPOSE_MEMBERS(transposeXY3d, TransposeXY)
ZD_TRANSPOSE_MEMBERS(transposeYZ3d, TransposeYZ)
ZD_TRANSPOSE_MEMBERS(transposeXZ3d, TransposeXZ)
#undef ZD_TRANSPOSE_MEMBERS

bool clearVolume3d(ZDBuffer3D& volume) {
  if (sampleKind(volume) == 0 || !IsPackedVolume(volume)) return false;
  std::memset(volume.voxels, 0,
              static_cast<size_t>(volume.GetVoxelCount()) * volume.GetStorageBytes());
  return true;
}
