// Sample widening, vectorised variant (SSE2): sixteen samples a step, the rest of each row
// one by one.

#include <emmintrin.h>

#include "processing/BufferToolsMMX.h"
#include "processing/BufferToolsRows.h"

using buffertools::RowAt;

// Returns false only for a null pointer; a width or height of zero or less writes nothing and
// returns true.
bool BufferToolsMMX::Convert8uTo16u(const uint8_t* src, uint16_t* dst, const int32_t& width,
                                    const int32_t& height, const int32_t& srcStride,
                                    const int32_t& dstStride) {
  if (src == nullptr || dst == nullptr) return false;
  const __m128i zero = _mm_setzero_si128();
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* s = RowAt(src, srcStride, y);
    uint16_t* d = RowAt(dst, dstStride, y);
    int32_t x = 0;
    // The bound keeps each load and store inside the row: for width 20 one step covers columns 0
    // to 15 and the scalar loop 16 to 19.
    for (; x + 16 <= width; x += 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x));
      // Interleaving with zero puts the sample in the low byte, so 200 stays 200.
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), _mm_unpacklo_epi8(v, zero));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x + 8), _mm_unpackhi_epi8(v, zero));
    }
    for (; x < width; ++x) d[x] = s[x];
  }
  return true;
}
