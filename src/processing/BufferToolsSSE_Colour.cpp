// Luminance conversion, vectorised variant.

#include <emmintrin.h>

#include "processing/BufferToolsColour.h"
#include "processing/BufferToolsMMX.h"

namespace buffertools {

// Eight samples in 16-bit lanes: the weighted sum stays below 2^16, so the low halves of
// the products and a logical shift give the portable result exactly.
class RGB2YConversionMMX8u : public RGB2YConversionBaseTemplate<uint8_t> {
 public:
  void Process8(const uint8_t* r, const uint8_t* g, const uint8_t* b, uint8_t* y) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i rw =
        _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(r)), zero);
    const __m128i gw =
        _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(g)), zero);
    const __m128i bw =
        _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(b)), zero);
    __m128i sum = _mm_mullo_epi16(rw, _mm_set1_epi16(76));
    sum = _mm_add_epi16(sum, _mm_mullo_epi16(gw, _mm_set1_epi16(150)));
    sum = _mm_add_epi16(sum, _mm_mullo_epi16(bw, _mm_set1_epi16(29)));
    sum = _mm_srli_epi16(_mm_add_epi16(sum, _mm_set1_epi16(128)), 8);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(y), _mm_packus_epi16(sum, zero));
  }
};

}  // namespace buffertools

bool BufferToolsMMX::RGB2Y(const PlaneTriple* src, uint8_t* dst, const int32_t& width,
                           const int32_t& height, const int32_t& srcStep, const int32_t& dstStep) {
  return buffertools::ConvertRgbToY<buffertools::RGB2YConversionMMX8u>(src, dst, width, height,
                                                                       srcStep, dstStep);
}
