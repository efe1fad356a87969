/*
 * Makes repeatable test pictures and measures how far decoded results lie apart, so that lossy
 * coders can be checked against a tolerance. FillPattern supplies the source; both MaxDifference
 * overloads walk the samples and keep the largest gap.
 */
#include "CodecTestData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace codectest {

void FillPattern(ZDImage& image, int width, int height, int components, int bits) {
  ASSERT_TRUE(image.AllocateImage(width, height, components, bits, 0));
  const uint32_t max = (1u << bits) - 1;
  // The seed restarts on each call, so equal arguments give equal pictures.
  uint32_t noise = 12345;
  for (int c = 0; c < components; ++c)
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        noise = noise * 1103515245u + 12345u;
        const double smooth = (x + 2.0 * y + 40.0 * c) / (width + 2.0 * height + 120.0);
        uint32_t v = static_cast<uint32_t>(smooth * max) + ((noise >> 16) & 3);
        // Texture may lift the top of the ramp past the range: at 8 bits 254 + 3 is cut to 255
        // instead of wrapping to 1.
        v = std::min(v, max);
        if (image.GetStorageBytes() == 1)
          image.planes[c][image.RowOffset(y) + x] = static_cast<uint8_t>(v);
        else
          reinterpret_cast<uint16_t*>(image.planes[c] + image.RowOffset(y))[x] =
              static_cast<uint16_t>(v);
      }
}

int MaxDifference(const ZDBuffer2D& a, const ZDBuffer2D& b) {
  // Bit depths are not compared. A caller must also rule out -1, which would pass a bare upper
  // limit.
  if (a.width != b.width || a.height != b.height || a.components != b.components) return -1;
  int worst = 0;
  for (int c = 0; c < a.components; ++c)
    for (int y = 0; y < a.height; ++y)
      for (int x = 0; x < a.width; ++x)
        worst = std::max(worst, std::abs(static_cast<int>(SampleAt(a, c, x, y)) -
                                         static_cast<int>(SampleAt(b, c, x, y))));
  return worst;
}

int MaxDifference(const ZDBuffer2D& image, const DicomPixels& pixels) {
  if (image.width != pixels.columns || image.height != pixels.rows ||
      image.components != pixels.samples)
    return -1;
  int worst = 0;
  for (int c = 0; c < image.components; ++c)
    for (int y = 0; y < image.height; ++y)
      for (int x = 0; x < image.width; ++x)
        worst = std::max(worst, std::abs(static_cast<int>(SampleAt(image, c, x, y)) -
                                         static_cast<int>(pixels.At(c, x, y))));
  return worst;
}

}  // namespace codectest
