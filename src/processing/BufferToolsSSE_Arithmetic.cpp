// Sums and differences of two buffers, with and without an offset, vectorised variant (SSE2).
// Each destination sample depends only on the samples at its own position, so these run in
// place like the portable bodies; for that reason the columns after the last whole vector are
// left to the portable body (a last vector overlapping the previous one would read samples
// already replaced).

#include <emmintrin.h>

#include <algorithm>
#include <cstdint>

#include "processing/BufferToolsMMX.h"
#include "processing/BufferToolsRows.h"

using buffertools::RowAt;

namespace {

__m128i Load(const void* p) {
  return _mm_loadu_si128(static_cast<const __m128i*>(p));
}

// dst = op(src1, src2) over the whole vectors of 16 bytes of every row, then the portable body
// (a, b, d, width) over the columns that remain; false for a null address, as the portable body.
template <class T, class Op, class Portable>
bool Binary(const T* src1, const T* src2, T* dst, int32_t width, int32_t height, int32_t src1Stride,
            int32_t src2Stride, int32_t dstStride, Op op, Portable portable) {
  if (src1 == nullptr || src2 == nullptr || dst == nullptr) return false;
  constexpr int32_t kCount = 16 / sizeof(T);
  const int32_t whole = width > 0 ? width / kCount * kCount : 0;
  for (int32_t y = 0; y < height; ++y) {
    const T* a = RowAt(src1, src1Stride, y);
    const T* b = RowAt(src2, src2Stride, y);
    T* d = RowAt(dst, dstStride, y);
    for (int32_t x = 0; x < whole; x += kCount)
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), op(Load(a + x), Load(b + x)));
  }
  return whole == width || portable(src1 + whole, src2 + whole, dst + whole, width - whole);
}

// The saturating instructions give the plain sums and differences directly.
template <class T, int kSign>
struct Saturating {
  __m128i operator()(__m128i a, __m128i b) const {
    if constexpr (sizeof(T) == 1) return kSign > 0 ? _mm_adds_epu8(a, b) : _mm_subs_epu8(a, b);
    return kSign > 0 ? _mm_adds_epu16(a, b) : _mm_subs_epu16(a, b);
  }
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
  explicit WithOffset8u(int32_t offset)
      : lanes(_mm_set1_epi16(static_cast<int16_t>(BoundedOffset(offset, 4096)))) {}
  __m128i Half(__m128i a, __m128i b) const {
    const __m128i s = kSign > 0 ? _mm_add_epi16(a, b) : _mm_sub_epi16(a, b);
    return _mm_add_epi16(s, lanes);
  }
  __m128i operator()(__m128i a, __m128i b) const {
    const __m128i zero = _mm_setzero_si128();
    return _mm_packus_epi16(Half(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero)),
                            Half(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero)));
  }
  __m128i lanes;
};

// 16-bit samples with an offset: 32-bit lanes moved down by 32768, so that the signed
// saturating pack limits them to -32768 .. 32767, i.e. 0 .. 65535 once the top bit is flipped.
template <int kSign>
struct WithOffset16u {
  explicit WithOffset16u(int32_t offset)
      : lanes(_mm_set1_epi32(BoundedOffset(offset, 1 << 20) - 32768)) {}
  __m128i Half(__m128i a, __m128i b) const {
    const __m128i s = kSign > 0 ? _mm_add_epi32(a, b) : _mm_sub_epi32(a, b);
    return _mm_add_epi32(s, lanes);
  }
  __m128i operator()(__m128i a, __m128i b) const {
    const __m128i zero = _mm_setzero_si128();
    const __m128i packed =
        _mm_packs_epi32(Half(_mm_unpacklo_epi16(a, zero), _mm_unpacklo_epi16(b, zero)),
                        Half(_mm_unpackhi_epi16(a, zero), _mm_unpackhi_epi16(b, zero)));
    return _mm_xor_si128(packed, _mm_set1_epi16(static_cast<int16_t>(0x8000)));
  }
  __m128i lanes;
};

}  // namespace

bool BufferToolsMMX::Add8u(const uint8_t* src1, const uint8_t* src2, uint8_t* dst,
                           const int32_t& width, const int32_t& height, const int32_t& src1Stride,
                           const int32_t& src2Stride, const int32_t& dstStride) {
  return Binary(src1, src2, dst, width, height, src1Stride, src2Stride, dstStride,
                Saturating<uint8_t, 1>{},
                [&](const uint8_t* a, const uint8_t* b, uint8_t* d, int32_t w) {
                  return BufferTools::Add8u(a, b, d, w, height, src1Stride, src2Stride, dstStride);
                });
}

bool BufferToolsMMX::Add16u(const uint16_t* src1, const uint16_t* src2, uint16_t* dst,
                            const int32_t& width, const int32_t& height, const int32_t& src1Stride,
                            const int32_t& src2Stride, const int32_t& dstStride) {
  return Binary(src1, src2, dst, width, height, src1Stride, src2Stride, dstStride,
                Saturating<uint16_t, 1>{},
                [&](const uint16_t* a, const uint16_t* b, uint16_t* d, int32_t w) {
                  return BufferTools::Add16u(a, b, d, w, height, src1Stride, src2Stride, dstStride);
                });
}

bool BufferToolsMMX::Subtract8u(const uint8_t* src1, const uint8_t* src2, uint8_t* dst,
                                const int32_t& width, const int32_t& height,
                                const int32_t& src1Stride, const int32_t& src2Stride,
                                const int32_t& dstStride) {
  return Binary(
      src1, src2, dst, width, height, src1Stride, src2Stride, dstStride, Saturating<uint8_t, -1>{},
      [&](const uint8_t* a, const uint8_t* b, uint8_t* d, int32_t w) {
        return BufferTools::Subtract8u(a, b, d, w, height, src1Stride, src2Stride, dstStride);
      });
}

bool BufferToolsMMX::Subtract16u(const uint16_t* src1, const uint16_t* src2, uint16_t* dst,
                                 const int32_t& width, const int32_t& height,
                                 const int32_t& src1Stride, const int32_t& src2Stride,
                                 const int32_t& dstStride) {
  return Binary(
      src1, src2, dst, width, height, src1Stride, src2Stride, dstStride, Saturating<uint16_t, -1>{},
      [&](const uint16_t* a, const uint16_t* b, uint16_t* d, int32_t w) {
        return BufferTools::Subtract16u(a, b, d, w, height, src1Stride, src2Stride, dstStride);
      });
}

bool BufferToolsMMX::AddWithOffset8u(const uint8_t* src1, const uint8_t* src2, uint8_t* dst,
                                     const int32_t& offset, const int32_t& width,
                                     const int32_t& height, const int32_t& src1Stride,
                                     const int32_t& src2Stride, const int32_t& dstStride) {
  return Binary(src1, src2, dst, width, height, src1Stride, src2Stride, dstStride,
                WithOffset8u<1>(offset),
                [&](const uint8_t* a, const uint8_t* b, uint8_t* d, int32_t w) {
                  return BufferTools::AddWithOffset8u(a, b, d, offset, w, height, src1Stride,
                                                      src2Stride, dstStride);
                });
}

bool BufferToolsMMX::AddWithOffset16u(const uint16_t* src1, const uint16_t* src2, uint16_t* dst,
                                      const int32_t& offset, const int32_t& width,
                                      const int32_t& height, const int32_t& src1Stride,
                                      const int32_t& src2Stride, const int32_t& dstStride) {
  return Binary(src1, src2, dst, width, height, src1Stride, src2Stride, dstStride,
                WithOffset16u<1>(offset),
                [&](const uint16_t* a, const uint16_t* b, uint16_t* d, int32_t w) {
                  return BufferTools::AddWithOffset16u(a, b, d, offset, w, height, src1Stride,
                                                       src2Stride, dstStride);
                });
}

bool BufferToolsMMX::SubtractWithOffset8u(const uint8_t* src1, const uint8_t* src2, uint8_t* dst,
                                          const int32_t& offset, const int32_t& width,
                                          const int32_t& height, const int32_t& src1Stride,
                                          const int32_t& src2Stride, const int32_t& dstStride) {
  return Binary(src1, src2, dst, width, height, src1Stride, src2Stride, dstStride,
                WithOffset8u<-1>(offset),
                [&](const uint8_t* a, const uint8_t* b, uint8_t* d, int32_t w) {
                  return BufferTools::SubtractWithOffset8u(a, b, d, offset, w, height, src1Stride,
                                                           src2Stride, dstStride);
                });
}

bool BufferToolsMMX::SubtractWithOffset16u(const uint16_t* src1, const uint16_t* src2,
                                           uint16_t* dst, const int32_t& offset,
                                           const int32_t& width, const int32_t& height,
                                           const int32_t& src1Stride, const int32_t& src2Stride,
                                           const int32_t& dstStride) {
  return Binary(src1, src2, dst, width, height, src1Stride, src2Stride, dstStride,
                WithOffset16u<-1>(offset),
                [&](const uint16_t* a, const uint16_t* b, uint16_t* d, int32_t w) {
                  return BufferTools::SubtractWithOffset16u(a, b, d, offset, w, height, src1Stride,
                                                            src2Stride, dstStride);
                });
}
