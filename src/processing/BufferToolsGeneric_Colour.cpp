// Colour-space conversions of planar 8-bit images, portable variant.

#include <algorithm>
#include <cmath>
#include <mutex>
#include <utility>

#include "processing/BufferTools.h"
#include "processing/BufferToolsColour.h"
#include "processing/BufferToolsRows.h"

using buffertools::RowAt;

namespace {

// Fixed-point weights in units of 2^-20, one entry per sample value.
using WeightTable = int32_t[256];

// The first letter names the result and the second the source component, so a result is the sum of
// three lookups, as in yr[r] + yg[g] + yb[b].
struct RgbYuvTables {
  WeightTable yr, yg, yb, ur, ug, ub, vr, vg, vb;
};

// There is no table for Y, because YUV2RGB adds that component unscaled.
struct YuvRgbTables {
  WeightTable ru, rv, gu, gv, bu, bv;
};

// Each table set is written just once, under its own flag, and read afterwards without a lock.
// Read them through RgbYuv() and YuvRgb(), which make sure that the build has finished.
RgbYuvTables g_rgbYuv;
YuvRgbTables g_yuvRgb;
std::once_flag g_rgbYuvOnce;
std::once_flag g_yuvRgbOnce;

// Entries are computed in single precision and rounded to nearest, ties to even; a
// negative weight gives the negated entry of its magnitude, so the tables are exactly
// symmetric around zero.
void FillTable(WeightTable& table, float coefficient, int32_t offset) {
  const float magnitude = std::fabs(coefficient);
  for (int32_t v = 0; v < 256; ++v) {
    // At most 255 * 2^20 in magnitude, which fits int32_t and is exact in a float, so the
    // multiplication below is the first step that can round.
    const float scaled = static_cast<float>((v - offset) * (1 << 20));
    const float product = scaled * magnitude;
    const auto entry = static_cast<int32_t>(std::nearbyint(product));
    table[v] = coefficient < 0 ? -entry : entry;
  }
}

// Builds the tables on first use; a concurrent caller waits in call_once until they are complete.
const RgbYuvTables& RgbYuv() {
  BufferTools::BuildRgbYuvTables();
  return g_rgbYuv;
}

// Same on-demand access for the opposite direction, with a separate flag so that neither
// conversion builds the other's tables.
const YuvRgbTables& YuvRgb() {
  BufferTools::BuildYuvRgbTables();
  return g_yuvRgb;
}

// Accepts a triple only if it and its three plane pointers are non-null.
bool PlanesSet(const PlaneTriple* planes) {
  return planes != nullptr && planes->plane[0] && planes->plane[1] && planes->plane[2];
}

uint8_t Saturate8(int32_t v) {
  return static_cast<uint8_t>(buffertools::Clamp(v, 0, 255));
}

// Walks the region, handing each sample position's three source values to `convert`,
// which answers the three destination values. All three are read before any is written,
// so a conversion may run in place.
template <class Convert>
bool ConvertPlanes(const PlaneTriple* src, const PlaneTriple* dst, int32_t width, int32_t height,
                   int32_t srcStep, int32_t dstStep, Convert convert) {
  // Checked before any plane is touched. An empty region with valid planes returns true.
  if (!PlanesSet(src) || !PlanesSet(dst)) return false;
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* s0 = RowAt<const uint8_t>(src->plane[0], srcStep, y);
    const uint8_t* s1 = RowAt<const uint8_t>(src->plane[1], srcStep, y);
    const uint8_t* s2 = RowAt<const uint8_t>(src->plane[2], srcStep, y);
    uint8_t* d0 = RowAt(dst->plane[0], dstStep, y);
    uint8_t* d1 = RowAt(dst->plane[1], dstStep, y);
    uint8_t* d2 = RowAt(dst->plane[2], dstStep, y);
    for (int32_t x = 0; x < width; ++x) {
      // Holds the results until the three source samples have been read, as `dst` may name the
      // same planes.
      uint8_t out[3];
      convert(s0[x], s1[x], s2[x], out);
      d0[x] = out[0];
      d1[x] = out[1];
      d2[x] = out[2];
    }
  }
  return true;
}

// The chrominance sums lie around zero: below -2^27 or from 2^27 on they leave the
// stored range.
uint8_t Chrominance(int32_t sum) {
  // The limits match the offset of 128 below: -2^27 >> 20 is -128 and gives 0, while 2^27 would
  // give 256. The shift rounds down, so a sum of -1 gives 127.
  if (sum < -(1 << 27)) return 0;
  if (sum >= (1 << 27)) return 255;
  return static_cast<uint8_t>((sum >> 20) + 128);
}

// One component of the HLS-to-RGB conversion; m1 and m2 in units of 1/65025.
uint8_t HueComponent(int32_t m1, int32_t m2, int32_t hue) {
  // Callers pass a hue shifted by up to 85 either way; one turn is 255 steps, so -85 becomes 170
  // and 255 becomes 0.
  if (hue < 0) hue += 255;
  if (hue > 254) hue -= 255;
  // Scaled so that a sixth of a turn is 255. The component rises from m1 to m2 below 255, stays at
  // m2 up to 765, falls back until 1020 and then stays at m1.
  const int32_t a = 6 * hue;
  int32_t v;
  if (a < 255) {
    v = (m1 * 255 + (m2 - m1) * a) / 65025;
  } else if (a < 765) {
    v = m2 / 255;
  } else if (a >= 1020) {
    v = m1 / 255;
  } else {
    // The falling edge joins the plateau: at a = 765 the factor is 255, which gives m2 / 255.
    v = (m1 * 255 + (m2 - m1) * (1020 - a)) / 65025;
  }
  return Saturate8(v);
}

}  // namespace

// May be called ahead of time to move the cost out of the first conversion; later calls do
// nothing.
void BufferTools::BuildRgbYuvTables() {
  std::call_once(g_rgbYuvOnce, [] {
    RgbYuvTables& t = g_rgbYuv;
    // The Y weights add up to 1 and the U and V weights to 0, so a grey pixel keeps its level and
    // has chrominance close to 128.
    const std::pair<WeightTable*, float> weights[] = {
        {&t.yr, 0.299f},  {&t.yg, 0.587f},  {&t.yb, 0.114f},  // Y from R, G, B
        {&t.ur, -0.147f}, {&t.ug, -0.289f}, {&t.ub, 0.436f},  // U
        {&t.vr, 0.615f},  {&t.vg, -0.515f}, {&t.vb, -0.1f},   // V
    };
    for (const auto& [table, coefficient] : weights) FillTable(*table, coefficient, 0);
  });
}

// Same one-time build, but the entries are centred: sample 128 contributes zero.
void BufferTools::BuildYuvRgbTables() {
  std::call_once(g_yuvRgbOnce, [] {
    YuvRgbTables& t = g_yuvRgb;
    // The two zero weights keep the three output formulas alike.
    const std::pair<WeightTable*, float> weights[] = {
        {&t.ru, 0.0f},    {&t.rv, 1.14f},    // R from U, V
        {&t.gu, -0.394f}, {&t.gv, -0.581f},  // G
        {&t.bu, 2.032f},  {&t.bv, 0.0f},     // B
    };
    // Chrominance is stored with an offset of 128.
    for (const auto& [table, coefficient] : weights) FillTable(*table, coefficient, 128);
  });
}

// Pure red (255, 0, 0) gives Y 76 from 76.245, U 90 from -37.485 rounded down to -38 plus 128, and
// V 255 because 156.825 lies above the stored range.
bool BufferTools::RGB2YUV(const PlaneTriple* src, const PlaneTriple* dst, const int32_t& width,
                          const int32_t& height, const int32_t& srcStep, const int32_t& dstStep) {
  const RgbYuvTables& t = RgbYuv();
  return ConvertPlanes(src, dst, width, height, srcStep, dstStep,
                       [&t](uint8_t r, uint8_t g, uint8_t b, uint8_t* out) {
                         const int32_t y = t.yr[r] + t.yg[g] + t.yb[b];
                         out[0] =
                             y < 0 ? 0 : (y >= (1 << 28) ? 255 : static_cast<uint8_t>(y >> 20));
                         out[1] = Chrominance(t.ur[r] + t.ug[g] + t.ub[b]);
                         out[2] = Chrominance(t.vr[r] + t.vg[g] + t.vb[b]);
                       });
}

// Y 100, U 128, V 138 gives R 100 + 11 = 111, G 100 - 6 = 94 and B 100.
bool BufferTools::YUV2RGB(const PlaneTriple* src, const PlaneTriple* dst, const int32_t& width,
                          const int32_t& height, const int32_t& srcStep, const int32_t& dstStep) {
  const YuvRgbTables& t = YuvRgb();
  return ConvertPlanes(src, dst, width, height, srcStep, dstStep,
                       [&t](uint8_t y, uint8_t u, uint8_t v, uint8_t* out) {
                         // The two weights are added before the shift so that their fractions
                         // combine and rounding down happens once.
                         out[0] = Saturate8(y + ((t.ru[u] + t.rv[v]) >> 20));
                         out[1] = Saturate8(y + ((t.gu[u] + t.gv[v]) >> 20));
                         out[2] = Saturate8(y + ((t.bu[u] + t.bv[v]) >> 20));
                       });
}

// Writes one plane and goes through ConvertRgbToY, not through the tables of RGB2YUV.
bool BufferTools::RGB2Y(const PlaneTriple* src, uint8_t* dst, const int32_t& width,
                        const int32_t& height, const int32_t& srcStep, const int32_t& dstStep) {
  return buffertools::ConvertRgbToY<buffertools::RGB2YConversionBaseTemplate<uint8_t>>(
      src, dst, width, height, srcStep, dstStep);
}

// The destination planes are hue, lightness and saturation, in that order. Pure green (0, 255, 0)
// gives 85, 127, 255.
bool BufferTools::RGB2HLS(const PlaneTriple* src, const PlaneTriple* dst, const int32_t& width,
                          const int32_t& height, const int32_t& srcStep, const int32_t& dstStep) {
  return ConvertPlanes(src, dst, width, height, srcStep, dstStep,
                       [](int32_t r, int32_t g, int32_t b, uint8_t* out) {
                         const int32_t mx = std::max({r, g, b});
                         const int32_t mn = std::min({r, g, b});
                         out[1] = static_cast<uint8_t>((mx + mn) >> 1);
                         // Greys have no hue; leaving here also avoids dividing by d = 0 below.
                         if (mx == mn) {
                           out[0] = 0;
                           out[2] = 0;
                           return;
                         }
                         const int32_t d = mx - mn;
                         int32_t s = mx + mn;
                         // Folds the sum for light colours. As mx and mn differ, the divisor is at
                         // least 1 and never below d, so saturation stays within 255.
                         if (s >= 256) s = 510 - s;
                         out[2] = static_cast<uint8_t>(d * 255 / s);
                         // A full turn of hue is 1530 d before the division by 6 d; red
                         // wins a tie with green.
                         int32_t n;
                         if (r == mx) {
                           // The full turn added for g < b keeps n positive: (255, 0, 128) gives
                           // hue 233.
                           n = (g - b) * 255 + (g < b ? 1530 * d : 0);
                         } else if (g == mx) {
                           n = (b - r) * 255 + 510 * d;
                         } else {
                           n = (r - g) * 255 + 1020 * d;
                         }
                         out[0] = static_cast<uint8_t>(n / (6 * d));
                       });
}

// Takes hue, lightness and saturation in the order RGB2HLS writes them. Integer steps make the
// round trip inexact: 85, 127, 255 returns (0, 254, 0), not (0, 255, 0).
bool BufferTools::HLS2RGB(const PlaneTriple* src, const PlaneTriple* dst, const int32_t& width,
                          const int32_t& height, const int32_t& srcStep, const int32_t& dstStep) {
  return ConvertPlanes(src, dst, width, height, srcStep, dstStep,
                       [](int32_t h, int32_t l, int32_t s, uint8_t* out) {
                         // Without saturation the hue has no effect, and the three outputs equal
                         // the lightness.
                         if (s == 0) {
                           out[0] = out[1] = out[2] = static_cast<uint8_t>(l);
                           return;
                         }
                         const int32_t m2 = l >= 128 ? s * 255 + (255 - s) * l : l * (s + 255);
                         // Chosen so that m1 and m2 average to l * 255, which centres the
                         // components on the lightness.
                         const int32_t m1 = 510 * l - m2;
                         // Red and blue read the same curve a third of a turn, 85 steps, to either
                         // side of green.
                         out[0] = HueComponent(m1, m2, h + 85);
                         out[1] = HueComponent(m1, m2, h);
                         out[2] = HueComponent(m1, m2, h - 85);
                       });
}
