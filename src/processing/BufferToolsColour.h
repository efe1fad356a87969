#pragma once
// The luminance conversion of planar RGB images, shared by the portable and vectorised
// variants: a conversion object handles eight samples at a time and the row driver does
// the rest of each row with the same formula.

#include <cstdint>

#include "processing/BufferTools.h"
#include "processing/BufferToolsRows.h"

namespace buffertools {

// Y = (76 R + 150 G + 29 B + 128) >> 8. The weights add up to 255, so white gives 254;
// every intermediate value stays below 2^16, which the vectorised form relies on.
template <class Sample>
class RGB2YConversionBaseTemplate {
 public:
  static Sample Convert(Sample r, Sample g, Sample b) {
    return static_cast<Sample>((76 * r + 150 * g + 29 * b + 128) >> 8);
  }
  void Begin() {}
  void End() {}
  void Process8(const Sample* r, const Sample* g, const Sample* b, Sample* y) {
    for (int i = 0; i < 8; ++i) y[i] = Convert(r[i], g[i], b[i]);
  }
};

template <class Conversion>
bool ConvertRgbToY(const PlaneTriple* src, uint8_t* dst, int32_t width, int32_t height,
                   int32_t srcStep, int32_t dstStep) {
  if (src == nullptr || dst == nullptr) return false;
  if (!src->plane[0] || !src->plane[1] || !src->plane[2]) return false;
  Conversion conversion;
  conversion.Begin();
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* r = RowAt<const uint8_t>(src->plane[0], srcStep, y);
    const uint8_t* g = RowAt<const uint8_t>(src->plane[1], srcStep, y);
    const uint8_t* b = RowAt<const uint8_t>(src->plane[2], srcStep, y);
    uint8_t* out = RowAt(dst, dstStep, y);
    int32_t x = 0;
    for (; x + 8 <= width; x += 8) conversion.Process8(r + x, g + x, b + x, out + x);
    for (; x < width; ++x) out[x] = Conversion::Convert(r[x], g[x], b[x]);
  }
  conversion.End();
  return true;
}

}  // namespace buffertools
