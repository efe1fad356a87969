// Sums and differences of two buffers, with and without an offset, vectorised variant (SSE2).
// Each destination sample depends only on the samples at its own position, so these run in
// place like the portable bodies; for that reason the columns after the last whole vector go
// one at a time (a last vector overlapping the previous one would read samples already
// replaced).

#include <emmintrin.h>

#include <algorithm>
#include <cstdint>
#include <limits>

#include "processing/BufferToolsMMX.h"
#include "processing/BufferToolsRows.h"

using buffertools::RowAt;

namespace {

template <class T>
T Saturate(int64_t v) {
  return static_cast<T>(
      buffertools::Clamp<int64_t>(v, std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
}

__m128i Load(const void* p) {
  return _mm_loadu_si128(static_cast<const __m128i*>(p));
}

// dst = op(src1, src2) over the region, one vector of 16 bytes at a time; false for a null
// address, as the portable body.
template <class T, class Op>
bool Binary(const T* src1, const T* src2, T* dst, int32_t width, int32_t height, int32_t src1Stride,
            int32_t src2Stride, int32_t dstStride, Op op) {
  if (src1 == nullptr || src2 == nullptr || dst == nullptr) return false;
  constexpr int32_t kCount = 16 / sizeof(T);
  for (int32_t y = 0; y < height; ++y) {
    const T* a = RowAt(src1, src1Stride, y);
    const T* b = RowAt(src2, src2Stride, y);
    T* d = RowAt(dst, dstStride, y);
    int32_t x = 0;
    for (; x + kCount <= width; x += kCount)
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), op.Vector(Load(a + x), Load(b + x)));
    for (; x < width; ++x) d[x] = op.Sample(a[x], b[x]);
  }
  return true;
}

// The saturating instructions give the plain sums and differences directly.
template <class T, int kSign>
struct Saturating {
  __m128i Vector(__m128i a, __m128i b) const {
    if constexpr (sizeof(T) == 1) return kSign > 0 ? _mm_adds_epu8(a, b) : _mm_subs_epu8(a, b);
    return kSign > 0 ? _mm_adds_epu16(a, b) : _mm_subs_epu16(a, b);
  }
  T Sample(T a, T b) const { return Saturate<T>(a + kSign * int64_t{b}); }
};

// The offset matters only up to a bound beyond which every result saturates the same way
// (the sum or difference of two samples is within -max .. 2 max); held to that bound,
// a + b + offset or a - b + offset fits the wide lanes.
int32_t BoundedOffset(int32_t offset, int32_t bound) {
  return std::clamp(offset, -bound, bound);
}

// 8-bit samples with an offset: 16-bit lanes, saturated to 0 .. 255 by the packing.
template <int kSign>
struct WithOffset8u {
  explicit WithOffset8u(int32_t o)
      : offset(o), lanes(_mm_set1_epi16(static_cast<int16_t>(BoundedOffset(o, 4096)))) {}
  __m128i Half(__m128i a, __m128i b) const {
    const __m128i s = kSign > 0 ? _mm_add_epi16(a, b) : _mm_sub_epi16(a, b);
    return _mm_add_epi16(s, lanes);
  }
  __m128i Vector(__m128i a, __m128i b) const {
    const __m128i zero = _mm_setzero_si128();
    return _mm_packus_epi16(Half(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero)),
                            Half(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero)));
  }
  uint8_t Sample(uint8_t a, uint8_t b) const {
    return Saturate<uint8_t>(a + kSign * int64_t{b} + offset);
  }
  int32_t offset;
  __m128i lanes;
};

// 16-bit samples with an offset: 32-bit lanes moved down by 32768, so that the signed
// saturating pack limits them to -32768 .. 32767, i.e. 0 .. 65535 once the top bit is flipped.
template <int kSign>
struct WithOffset16u {
  explicit WithOffset16u(int32_t o)
      : offset(o), lanes(_mm_set1_epi32(BoundedOffset(o, 1 << 20) - 32768)) {}
  __m128i Half(__m128i a, __m128i b) const {
    const __m128i s = kSign > 0 ? _mm_add_epi32(a, b) : _mm_sub_epi32(a, b);
    return _mm_add_epi32(s, lanes);
  }
  __m128i Vector(__m128i a, __m128i b) const {
    const __m128i zero = _mm_setzero_si128();
    const __m128i packed =
        _mm_packs_epi32(Half(_mm_unpacklo_epi16(a, zero), _mm_unpacklo_epi16(b, zero)),
                        Half(_mm_unpackhi_epi16(a, zero), _mm_unpackhi_epi16(b, zero)));
    return _mm_xor_si128(packed, _mm_set1_epi16(static_cast<int16_t>(0x8000)));
  }
  uint16_t Sample(uint16_t a, uint16_t b) const {
    return Saturate<uint16_t>(a + kSign * int64_t{b} + offset);
  }
  int32_t offset;
  __m128i lanes;
};

}  // namespace

bool BufferToolsMMX::Add8u(const uint8_t* src1, const uint8_t* src2, uint8_t* dst,
                           const int32_t& width, const int32_t& height, const int32_t& src1Stride,
                           const int32_t& src2Stride, const int32_t& dstStride) {
  return Binary(src1, src2, dst, width, height, src1Stride, src2Stride, dstStride,
                Saturating<uint8_t, 1>{});
}

bool BufferToolsMMX::Add16u(const uint16_t* src1, const uint16_t* src2, uint16_t* dst,
                            const int32_t& width, const int32_t& height, const int32_t& src1Stride,
                            const int32_t& src2Stride, const int32_t& dstStride) {
  return Binary(src1, src2, dst, width, height, src1Stride, src2Stride, dstStride,
                Saturating<uint16_t, 1>{});
}

bool BufferToolsMMX::Subtract8u(const uint8_t* src1, const uint8_t* src2, uint8_t* dst,
                                const int32_t& width, const int32_t& height,
                                const int32_t& src1Stride, const int32_t& src2Stride,
                                const int32_t& dstStride) {
  return Binary(src1, src2, dst, width, height, src1Stride, src2Stride, dstStride,
                Saturating<uint8_t, -1>{});
}

bool BufferToolsMMX::Subtract16u(const uint16_t* src1, const uint16_t* src2, uint16_t* dst,
                                 const int32_t& width, const int32_t& height,
                                 const int32_t& src1Stride, const int32_t& src2Stride,
                                 const int32_t& dstStride) {
  return Binary(src1, src2, dst, width, height, src1Stride, src2Stride, dstStride,
                Saturating<uint16_t, -1>{});
}

bool BufferToolsMMX::AddWithOffset8u(const uint8_t* src1, const uint8_t* src2, uint8_t* dst,
                                     const int32_t& offset, const int32_t& width,
                                     const int32_t& height, const int32_t& src1Stride,
                                     const int32_t& src2Stride, const int32_t& dstStride) {
  return Binary(src1, src2, dst, width, height, src1Stride, src2Stride, dstStride,
                WithOffset8u<1>(offset));
}

bool BufferToolsMMX::AddWithOffset16u(const uint16_t* src1, const uint16_t* src2, uint16_t* dst,
                                      const int32_t& offset, const int32_t& width,
                                      const int32_t& height, const int32_t& src1Stride,
                                      const int32_t& src2Stride, const int32_t& dstStride) {
  return Binary(src1, src2, dst, width, height, src1Stride, src2Stride, dstStride,
                WithOffset16u<1>(offset));
}

bool BufferToolsMMX::SubtractWithOffset8u(const uint8_t* src1, const uint8_t* src2, uint8_t* dst,
                                          const int32_t& offset, const int32_t& width,
                                          const int32_t& height, const int32_t& src1Stride,
                                          const int32_t& src2Stride, const int32_t& dstStride) {
  return Binary(src1, src2, dst, width, height, src1Stride, src2Stride, dstStride,
                WithOffset8u<-1>(offset));
}

bool BufferToolsMMX::SubtractWithOffset16u(const uint16_t* src1, const uint16_t* src2,
                                           uint16_t* dst, const int32_t& offset,
                                           const int32_t& width, const int32_t& height,
                                           const int32_t& src1Stride, const int32_t& src2Stride,
                                           const int32_t& dstStride) {
  return Binary(src1, src2, dst, width, height, src1Stride, src2Stride, dstStride,
                WithOffset16u<-1>(offset));
}
