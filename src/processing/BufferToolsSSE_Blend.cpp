// Alpha blending, vectorised variant.

#include <emmintrin.h>

#include "processing/BufferToolsBlend.h"
#include "processing/BufferToolsMMX.h"

namespace buffertools {

// Eight 8-bit samples in 16-bit lanes: (A - B) * alpha + B * 256 + 128 wraps modulo 2^16,
// but its true value lies in 0 .. 65535 (the result is between A and B), so the wrapped
// lane is exact and a logical shift by 8 gives the portable result.
class BlendMMX8u8u : public BlendBaseTemplate<uint8_t, uint8_t> {
 public:
  // Reads eight bytes from each input and writes eight to dst, so each pointer needs eight
  // accessible samples. The inputs are loaded before the store, so dst may be the same address as
  // one of them.
  void Process8(const uint8_t* a, const uint8_t* b, const uint8_t* alpha, uint8_t* dst) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i aw = _mm_unpacklo_epi8(Load8(a), zero);
    const __m128i bw = _mm_unpacklo_epi8(Load8(b), zero);
    const __m128i alphaw = _mm_unpacklo_epi8(Load8(alpha), zero);
    // With a = 10, b = 200 and alpha = 128 the product is -24320, held as 41216; adding 200 * 256
    // wraps to 26880, and line by line the rounding and shift then give 105.
    __m128i t = _mm_mullo_epi16(_mm_sub_epi16(aw, bw), alphaw);
    t = _mm_add_epi16(t, _mm_slli_epi16(bw, 8));
    // The shift must be logical: an arithmetic one would turn lanes from 32768 up negative, and
    // the pack would clamp them to 0. Alpha 0 returns b exactly, but alpha 255 with a = 255 and b
    // = 0 gives 254.
    t = _mm_srli_epi16(_mm_add_epi16(t, _mm_set1_epi16(128)), 8);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(dst), _mm_packus_epi16(t, zero));
  }

 private:
  // Loads exactly eight bytes with no alignment requirement and zeroes the upper half of the
  // register.
  static __m128i Load8(const uint8_t* p) {
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
  }
};

}  // namespace buffertools

namespace {

using Blends8u = buffertools::BlendFamily<buffertools::BlendMMX8u8u, uint8_t>;

}  // namespace

bool BufferToolsMMX::BlendConstAlpha8u(const uint8_t* a, const uint8_t* b, const uint8_t& alpha,
                                       uint8_t* dst, const int32_t& width, const int32_t& height,
                                       const int32_t& stepA, const int32_t& stepB,
                                       const int32_t& dstStep) {
  return Blends8u::ConstAlpha(*this, a, b, alpha, dst, width, height, stepA, stepB, dstStep);
}

// The steps are all int32_t, so swapping stepA and alphaStep would still compile.
bool BufferToolsMMX::BlendConstSecond8u(const uint8_t* a, const uint8_t& b, const uint8_t* alpha,
                                        uint8_t* dst, const int32_t& width, const int32_t& height,
                                        const int32_t& stepA, const int32_t& alphaStep,
                                        const int32_t& dstStep) {
  return Blends8u::ConstSecond(*this, a, b, alpha, dst, width, height, stepA, alphaStep, dstStep);
}

// Not replaceable by swapping the operands of BlendConstSecond8u: b has weight 256 - alpha, which
// does not fit a byte when alpha is 0.
bool BufferToolsMMX::BlendConstFirst8u(const uint8_t& a, const uint8_t* b, const uint8_t* alpha,
                                       uint8_t* dst, const int32_t& width, const int32_t& height,
                                       const int32_t& stepB, const int32_t& alphaStep,
                                       const int32_t& dstStep) {
  return Blends8u::ConstFirst(*this, a, b, alpha, dst, width, height, stepB, alphaStep, dstStep);
}

bool BufferToolsMMX::Blend8u(const uint8_t* a, const uint8_t* b, const uint8_t* alpha, uint8_t* dst,
                             const int32_t& width, const int32_t& height, const int32_t& stepA,
                             const int32_t& stepB, const int32_t& alphaStep,
                             const int32_t& dstStep) {
  return Blends8u::Map(*this, a, b, alpha, dst, width, height, stepA, stepB, alphaStep, dstStep);
}

