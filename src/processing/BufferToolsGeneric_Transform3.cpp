// Three-plane matrix transform, shared by all variants.

#include <cstdint>

#include "processing/BufferTools.h"
#include "processing/BufferToolsRows.h"

using buffertools::RowAt;

namespace {

// Output component i = clamp((row i of the matrix . (p0, p1, p2)) >> shift). The shift is
// taken modulo 32 and the products are summed in 64 bits, so large matrices cannot
// overflow. All three source samples are read before any result is written, so the
// destination planes may be the source planes.
template <class T>
bool TransformPlanes(const PlaneTriple* src, const PlaneTriple* dst, const int32_t* matrix,
                     int32_t shift, int32_t width, int32_t height, int32_t srcStride,
                     int32_t dstStride) {
  if (src == nullptr || dst == nullptr || matrix == nullptr) return false;
  for (int32_t c = 0; c < 3; ++c) {
    if (src->plane[c] == nullptr || dst->plane[c] == nullptr) return false;
  }
  constexpr int64_t kMax = (int64_t{1} << (8 * sizeof(T))) - 1;
  const int32_t bits = shift & 31;
  for (int32_t y = 0; y < height; ++y) {
    const T* s[3];
    T* d[3];
    for (int32_t c = 0; c < 3; ++c) {
      s[c] = RowAt(reinterpret_cast<const T*>(src->plane[c]), srcStride, y);
      d[c] = RowAt(reinterpret_cast<T*>(dst->plane[c]), dstStride, y);
    }
    for (int32_t x = 0; x < width; ++x) {
      const int64_t p0 = s[0][x], p1 = s[1][x], p2 = s[2][x];
      for (int32_t i = 0; i < 3; ++i) {
        const int32_t* m = matrix + 3 * i;
        const int64_t v = (m[0] * p0 + m[1] * p1 + m[2] * p2) >> bits;
        d[i][x] = static_cast<T>(v < 0 ? 0 : (v > kMax ? kMax : v));
      }
    }
  }
  return true;
}

}  // namespace

bool BufferTools::Transform3Planes8u(const PlaneTriple* src, const PlaneTriple* dst,
                                     const int32_t* matrix, int32_t shift, const int32_t& width,
                                     const int32_t& height, const int32_t& srcStride,
                                     const int32_t& dstStride) {
  return TransformPlanes<uint8_t>(src, dst, matrix, shift, width, height, srcStride, dstStride);
}

bool BufferTools::Transform3Planes16u(const PlaneTriple* src, const PlaneTriple* dst,
                                      const int32_t* matrix, int32_t shift, const int32_t& width,
                                      const int32_t& height, const int32_t& srcStride,
                                      const int32_t& dstStride) {
  return TransformPlanes<uint16_t>(src, dst, matrix, shift, width, height, srcStride, dstStride);
}
