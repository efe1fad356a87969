#include "processing/Volume3DTranspose.h"

#include <algorithm>
#include <cstring>

#include "image/ZDVolume.h"
#include "processing/Algorithm3D.h"
#include "processing/Volume3DParallel.h"

namespace {

// dst[c * dstRow + r] = src[r * srcRow + c] for a rows x cols block, in tiles small enough for
// both sides to stay in the first-level cache.
template <class T>
void TransposePlane(const T* src, int64_t srcRow, T* dst, int64_t dstRow, int32_t rows,
                    int32_t cols) {
  constexpr int32_t kTile = 32;
  for (int32_t r0 = 0; r0 < rows; r0 += kTile) {
    const int32_t r1 = std::min(rows, r0 + kTile);
    for (int32_t c0 = 0; c0 < cols; c0 += kTile) {
      const int32_t c1 = std::min(cols, c0 + kTile);
      for (int32_t c = c0; c < c1; ++c) {
        T* out = dst + c * dstRow;
        for (int32_t r = r0; r < r1; ++r) out[r] = src[r * srcRow + c];
      }
    }
  }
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

void transposeXY3d(const uint8_t* s, uint8_t* t, int32_t w, int32_t h, int32_t d) {
  TransposeXY(s, t, w, h, d);
}
void transposeXY3d(const uint16_t* s, uint16_t* t, int32_t w, int32_t h, int32_t d) {
  TransposeXY(s, t, w, h, d);
}
void transposeXY3d(const uint32_t* s, uint32_t* t, int32_t w, int32_t h, int32_t d) {
  TransposeXY(s, t, w, h, d);
}
void transposeYZ3d(const uint8_t* s, uint8_t* t, int32_t w, int32_t h, int32_t d) {
  TransposeYZ(s, t, w, h, d);
}
void transposeYZ3d(const uint16_t* s, uint16_t* t, int32_t w, int32_t h, int32_t d) {
  TransposeYZ(s, t, w, h, d);
}
void transposeYZ3d(const uint32_t* s, uint32_t* t, int32_t w, int32_t h, int32_t d) {
  TransposeYZ(s, t, w, h, d);
}
void transposeXZ3d(const uint8_t* s, uint8_t* t, int32_t w, int32_t h, int32_t d) {
  TransposeXZ(s, t, w, h, d);
}
void transposeXZ3d(const uint16_t* s, uint16_t* t, int32_t w, int32_t h, int32_t d) {
  TransposeXZ(s, t, w, h, d);
}
void transposeXZ3d(const uint32_t* s, uint32_t* t, int32_t w, int32_t h, int32_t d) {
  TransposeXZ(s, t, w, h, d);
}

bool clearVolume3d(ZDBuffer3D& volume) {
  if (sampleKind(volume) == 0 || !IsPackedVolume(volume)) return false;
  std::memset(volume.voxels, 0,
              static_cast<size_t>(volume.GetVoxelCount()) * volume.GetStorageBytes());
  return true;
}
