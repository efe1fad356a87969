// 8 x 8 discrete cosine transform (orthonormal DCT-II), shared by all variants.
//
// Both directions sum samples times Q18 weights K(u, v, x, y) = round(2^18 g_u(x) g_v(y)),
// g_0 = 1/sqrt(2) and g_k(x) = cos((2x + 1) k pi / 16), and round the sum half up to
// units of 2^20. Every g_u(x) is +-cos(k pi / 16) for some k in 1..7 (g_0 is cos(4 pi / 16)),
// so the weights are signed entries of one 7 x 7 table of rounded cosine products, and
// g_u(7 - x) = (-1)^u g_u(x) lets butterflies on mirrored positions halve the work.

#include <array>
#include <cstdint>
#include <limits>

#include "processing/BufferTools.h"

namespace {

// round(2^18 cos(i pi / 16) cos(j pi / 16)) for i, j = 1..7; none lies near a half.
constexpr int32_t kCosineProducts[7][7] = {
    {252167, 237536, 213777, 181802, 142841, 98391, 50159},
    {237536, 223754, 201373, 171254, 134553, 92682, 47249},
    {213777, 201373, 181231, 154124, 121095, 83412, 42523},
    {181802, 171254, 154124, 131072, 102983, 70936, 36163},
    {142841, 134553, 121095, 102983, 80913, 55734, 28413},
    {98391, 92682, 83412, 70936, 55734, 38390, 19571},
    {50159, 47249, 42523, 36163, 28413, 19571, 9977},
};

// g_u(x) as a sign and the index k of cos(k pi / 16).
struct Cosine {
  int32_t sign;
  int32_t index;
};

constexpr Cosine BasisAt(int32_t u, int32_t x) {
  if (u == 0) return {1, 4};
  int32_t k = ((2 * x + 1) * u) % 32;
  if (k > 16) k = 32 - k;          // cos is even and 2 pi periodic
  if (k > 8) return {-1, 16 - k};  // cos(k pi/16) = -cos((16 - k) pi/16)
  return {1, k};
}

// Weights for x, y in 0..3; the mirrored positions follow from the parity of u and v.
using WeightBlock = std::array<int32_t, 8 * 8 * 4 * 4>;

constexpr WeightBlock MakeWeights() {
  WeightBlock w{};
  for (int32_t v = 0; v < 8; ++v)
    for (int32_t u = 0; u < 8; ++u)
      for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x) {
          const Cosine gu = BasisAt(u, x);
          const Cosine gv = BasisAt(v, y);
          w[((v * 8 + u) * 4 + y) * 4 + x] =
              gu.sign * gv.sign * kCosineProducts[gu.index - 1][gv.index - 1];
        }
  return w;
}

constexpr WeightBlock kWeights = MakeWeights();

constexpr int32_t Weight(int32_t u, int32_t v, int32_t x, int32_t y) {
  return kWeights[((v * 8 + u) * 4 + y) * 4 + x];
}

static_assert(Weight(0, 0, 0, 0) == 131072 && Weight(1, 0, 0, 0) == 181802 &&
              Weight(1, 3, 0, 0) == 213777 && Weight(7, 7, 0, 0) == 9977);

// S / 2^20 rounded half up. The sums are kept in 64 bits: 8-bit samples never need more
// than 32, but wider samples would overflow a 32-bit sum. Results that do not fit 16 bits
// saturate.
int16_t Descale(int64_t sum) {
  const int64_t t = sum >> 19;
  const int64_t rounded = (t >> 1) + (t & 1);
  if (rounded > std::numeric_limits<int16_t>::max()) return std::numeric_limits<int16_t>::max();
  if (rounded < std::numeric_limits<int16_t>::min()) return std::numeric_limits<int16_t>::min();
  return static_cast<int16_t>(rounded);
}

// The four butterfly quadrants of a block: for x, y in 0..3, quadrant [px][py] holds
// q(x, y) +- q(7 - x, y) (minus when px is 1) combined likewise over y and 7 - y.
using Quadrants = std::array<std::array<std::array<int64_t, 16>, 2>, 2>;

Quadrants Butterflies(const int16_t* block) {
  int64_t rows[2][8][4];  // [parity of x][y][x]
  for (int32_t y = 0; y < 8; ++y)
    for (int32_t x = 0; x < 4; ++x) {
      const int64_t a = block[8 * y + x];
      const int64_t b = block[8 * y + 7 - x];
      rows[0][y][x] = a + b;
      rows[1][y][x] = a - b;
    }
  Quadrants q{};
  for (int32_t px = 0; px < 2; ++px)
    for (int32_t y = 0; y < 4; ++y)
      for (int32_t x = 0; x < 4; ++x) {
        q[px][0][4 * y + x] = rows[px][y][x] + rows[px][7 - y][x];
        q[px][1][4 * y + x] = rows[px][y][x] - rows[px][7 - y][x];
      }
  return q;
}

}  // namespace

bool BufferTools::ForwardDct8x8(const int16_t* src, int16_t* dst) {
  if (src == nullptr || dst == nullptr) return false;
  const Quadrants q = Butterflies(src);
  int16_t out[64];
  for (int32_t v = 0; v < 8; ++v)
    for (int32_t u = 0; u < 8; ++u) {
      const auto& part = q[u & 1][v & 1];
      int64_t sum = 0;
      for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x) sum += part[4 * y + x] * Weight(u, v, x, y);
      out[8 * v + u] = Descale(sum);
    }
  for (int32_t i = 0; i < 64; ++i) dst[i] = out[i];
  return true;
}

bool BufferTools::InverseDct8x8(const int16_t* src, int16_t* dst) {
  if (src == nullptr || dst == nullptr) return false;
  // Sums over the frequencies of each parity class for x, y in 0..3; a mirrored position
  // takes the odd classes of its axis negated.
  int64_t part[2][2][16] = {};
  for (int32_t v = 0; v < 8; ++v)
    for (int32_t u = 0; u < 8; ++u) {
      const int64_t f = src[8 * v + u];
      if (f == 0) continue;
      int64_t* p = part[u & 1][v & 1];
      for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x) p[4 * y + x] += f * Weight(u, v, x, y);
    }
  int16_t out[64];
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 4; ++x) {
      const int32_t i = 4 * y + x;
      const int64_t ee = part[0][0][i], oe = part[1][0][i], eo = part[0][1][i], oo = part[1][1][i];
      out[8 * y + x] = Descale(ee + oe + eo + oo);
      out[8 * y + 7 - x] = Descale(ee - oe + eo - oo);
      out[8 * (7 - y) + x] = Descale(ee + oe - eo - oo);
      out[8 * (7 - y) + 7 - x] = Descale(ee - oe - eo + oo);
    }
  // Negative samples become 0; there is no upper limit here (the 8-bit form saturates).
  for (int32_t i = 0; i < 64; ++i) dst[i] = out[i] < 0 ? 0 : out[i];
  return true;
}

bool BufferTools::ForwardDct8x8From8u(const uint8_t* src, int16_t* dst, const int32_t& srcStride) {
  if (src == nullptr || dst == nullptr) return false;
  uint16_t block[64];
  const int32_t size = 8;
  const int32_t blockStride = 16;
  if (!Convert8uTo16u(src, block, size, size, srcStride, blockStride)) return false;
  int16_t samples[64];
  for (int32_t i = 0; i < 64; ++i) samples[i] = static_cast<int16_t>(block[i]);
  return ForwardDct8x8(samples, dst);
}

bool BufferTools::InverseDct8x8To8u(const int16_t* src, uint8_t* dst, const int32_t& dstStride) {
  if (src == nullptr || dst == nullptr) return false;
  int16_t samples[64];
  if (!InverseDct8x8(src, samples)) return false;
  uint16_t block[64];
  for (int32_t i = 0; i < 64; ++i) block[i] = static_cast<uint16_t>(samples[i]);
  const int32_t size = 8;
  const int32_t blockStride = 16;
  return Convert16uTo8u(block, dst, size, size, blockStride, dstStride);
}
