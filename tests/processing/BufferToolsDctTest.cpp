/*
 * Tests the 8 x 8 forward and inverse cosine transform on 16-bit blocks, and the forms that read
 * or write 8-bit samples. The fast transforms must equal a slow reference that sums the definition
 * directly, first on blocks simple enough to work out by hand and then on random ones. The 8-bit
 * forms are checked in two ways: a subclass counts and fails the conversions they call, and both
 * variants are compared with the plain 16-bit transform of the same samples.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <vector>

#include "BufferToolsTestSupport.h"

namespace {

using Block = std::array<int16_t, 64>;

using bttest::g_tools;

// Runs the portable transform and returns the block by value. The 8-bit tests further down take
// this result as their expected coefficients.
Block Forward(const Block& in) {
  Block out{};
  EXPECT_TRUE(g_tools.ForwardDct8x8(in.data(), out.data()));
  return out;
}

Block Inverse(const Block& in) {
  Block out{};
  EXPECT_TRUE(g_tools.InverseDct8x8(in.data(), out.data()));
  return out;
}

// The transform by its definition: weights round(2^18 g_u(x) g_v(y)) computed in double
// precision, exact integer sums, and the sum rounded half up to units of 2^20.
int64_t Weight(int u, int v, int x, int y) {
  const double pi = std::acos(-1.0);
  auto g = [pi](int k, int i) {
    return k == 0 ? std::sqrt(0.5) : std::cos((2 * i + 1) * k * pi / 16);
  };
  const double w = std::ldexp(g(u, x) * g(v, y), 18);
  // Rounding the magnitude and putting the sign back gives w and -w exactly opposite weights.
  return w < 0 ? -std::llround(-w) : std::llround(w);
}

int16_t Descaled(int64_t sum) {
  // The shift by 19 leaves one fraction bit, and adding that bit after the last shift rounds half
  // up. A sum of 1.5 units gives t = 3 and 1 + 1 = 2; a sum of -1.5 units gives t = -3 and -2 + 1
  // = -1.
  const int64_t t = sum >> 19;
  return static_cast<int16_t>((t >> 1) + (t & 1));
}

Block Reference(const Block& in, bool inverse) {
  Block out{};
  for (int a = 0; a < 8; ++a)
    for (int b = 0; b < 8; ++b) {
      int64_t sum = 0;
      for (int c = 0; c < 8; ++c)
        for (int d = 0; d < 8; ++d)
          sum += in[8 * c + d] * (inverse ? Weight(d, c, b, a) : Weight(b, a, d, c));
      // The inverse replaces negative samples by 0, so the reference has to do the same to stay
      // comparable.
      const int16_t v = Descaled(sum);
      out[8 * a + b] = inverse && v < 0 ? 0 : v;
    }
  return out;
}

TEST(BufferToolsDct, FlatBlockAndRamp) {
  Block flat;
  flat.fill(100);
  Block expected{};
  // The first coefficient is 8 times the mean of the block: 64 * 100 * 2^17 is 800 units of 2^20.
  // All the others vanish for a flat block.
  expected[0] = 800;
  EXPECT_EQ(Forward(flat), expected);
  EXPECT_EQ(Inverse(expected), flat);

  Block ramp{};
  for (int i = 0; i < 64; ++i) ramp[i] = static_cast<int16_t>(i % 8);
  const Block coefficients = Forward(ramp);
  const std::vector<int16_t> firstRow(coefficients.begin(), coefficients.begin() + 8);
  // The mean of 0 to 7 is 3.5, which gives 28. The ramp is antisymmetric about that mean, so the
  // even coefficients after the first are 0.
  EXPECT_EQ(firstRow, (std::vector<int16_t>{28, -18, 0, -2, 0, -1, 0, 0}));
  for (int i = 8; i < 64; ++i) EXPECT_EQ(coefficients[i], 0) << i;  // nothing varies with y
}

TEST(BufferToolsDct, InverseReplacesNegativeSamplesByZero) {
  Block dark{};
  dark[0] = -80;  // -10 everywhere
  EXPECT_EQ(Inverse(dark), Block{});
}

// Every coefficient and every sample equals the definition exactly, so the butterflies
// change nothing; and the round trip stays within the rounding of both directions.
TEST(BufferToolsDct, ButterfliesGiveTheExactSumsOfTheDefinition) {
  std::mt19937 rng(3);
  std::uniform_int_distribution<int> sample(-255, 255);
  for (int trial = 0; trial < 40; ++trial) {
    Block in;
    for (auto& s : in) s = static_cast<int16_t>(trial % 2 ? sample(rng) : std::abs(sample(rng)));
    const Block f = Forward(in);
    ASSERT_EQ(f, Reference(in, false));
    const Block back = Inverse(f);
    ASSERT_EQ(back, Reference(f, true));
    // Odd trials contain negative samples, which the inverse turns into 0, so the round trip is
    // compared just for the even, non-negative trials.
    if (trial % 2) continue;
    for (int i = 0; i < 64; ++i) ASSERT_NEAR(back[i], in[i], 2) << i;
  }
}

TEST(BufferToolsDct, NullBlocksAreRefused) {
  Block b{};
  uint8_t samples[64] = {};
  EXPECT_FALSE(g_tools.ForwardDct8x8(nullptr, b.data()));
  EXPECT_FALSE(g_tools.InverseDct8x8(b.data(), nullptr));
  EXPECT_FALSE(g_tools.ForwardDct8x8From8u(nullptr, b.data(), 8));
  EXPECT_FALSE(g_tools.InverseDct8x8To8u(b.data(), nullptr, 8));
  EXPECT_FALSE(g_tools.ForwardDct8x8From8u(samples, nullptr, 8));
}

// The 8-bit forms widen and narrow through the variant's own conversions.
class CountingConversions : public BufferToolsGeneric {
 public:
  CountingConversions() : BufferToolsGeneric(0) {}
  bool Convert8uTo16u(const uint8_t* src, uint16_t* dst, const int32_t& width,
                      const int32_t& height, const int32_t& srcStride,
                      const int32_t& dstStride) override {
    ++widened;
    EXPECT_EQ(dstStride, 16);
    // The stride is in bytes and dst points to 16-bit samples, hence the division by 2.
    for (int32_t y = 0; y < height; ++y)
      for (int32_t x = 0; x < width; ++x) dst[y * dstStride / 2 + x] = src[y * srcStride + x];
    // With fail set the samples are still converted, so a caller can notice the failure by the
    // return value alone.
    return !fail;
  }
  bool Convert16uTo8u(const uint16_t* src, uint8_t* dst, const int32_t& width,
                      const int32_t& height, const int32_t& srcStride,
                      const int32_t& dstStride) override {
    ++narrowed;
    EXPECT_EQ(srcStride, 16);
    for (int32_t y = 0; y < height; ++y)
      for (int32_t x = 0; x < width; ++x) {
        const uint16_t v = src[y * srcStride / 2 + x];
        dst[y * dstStride + x] = static_cast<uint8_t>(v > 255 ? 255 : v);
      }
    return !fail;
  }
  int widened = 0;
  int narrowed = 0;
  bool fail = false;
};

TEST(BufferToolsDct, EightBitFormsUseTheVariantsConversions) {
  CountingConversions tools;
  bttest::Plane<uint8_t> samples(8, 8, 5);
  samples.Randomise(4, 0, 255);
  Block widened{};
  for (int i = 0; i < 64; ++i) widened[i] = samples.At(i % 8, i / 8);
  Block coefficients{};
  ASSERT_TRUE(tools.ForwardDct8x8From8u(samples.Data(), coefficients.data(), samples.stride));
  EXPECT_EQ(coefficients, Forward(widened));
  EXPECT_EQ(tools.widened, 1);

  // Back to 8 bits, saturating above 255: a flat 300 block.
  Block bright{};
  // 2400 / 8 puts 300 into every sample, which fits in 16 bits and has to be cut to 255 on
  // narrowing.
  bright[0] = 2400;
  bttest::Plane<uint8_t> out(8, 8, 3);
  ASSERT_TRUE(tools.InverseDct8x8To8u(bright.data(), out.Data(), out.stride));
  EXPECT_EQ(out.Samples(), std::vector<uint8_t>(64, 255));
  EXPECT_EQ(tools.narrowed, 1);

  // From here on both conversions report failure, and each 8-bit form must pass that on to its
  // caller.
  tools.fail = true;
  EXPECT_FALSE(tools.ForwardDct8x8From8u(samples.Data(), coefficients.data(), samples.stride));
  EXPECT_FALSE(tools.InverseDct8x8To8u(bright.data(), out.Data(), out.stride));
}

// With the variants' own conversions, the 8-bit forms equal the plain transforms of the
// widened samples, and the inverse saturates at 255.
TEST(BufferToolsDct, EightBitFormsOfBothVariants) {
  BufferToolsMMX sse(0);
  bttest::Plane<uint8_t> samples(8, 8, 7);
  samples.Randomise(6, 0, 255);
  Block widened{};
  for (int i = 0; i < 64; ++i) widened[i] = samples.At(i % 8, i / 8);
  const Block expected = Forward(widened);
  Block bright = expected;
  // The first coefficient is 8 times the mean, so adding 320 lifts the whole block by 40 and
  // pushes samples that were above about 215 past the 8-bit range.
  bright[0] = static_cast<int16_t>(bright[0] + 8 * 40);  // every sample 40 brighter
  for (BufferTools* tools :
       {static_cast<BufferTools*>(&g_tools), static_cast<BufferTools*>(&sse)}) {
    SCOPED_TRACE(tools->GetName());
    Block coefficients{};
    ASSERT_TRUE(tools->ForwardDct8x8From8u(samples.Data(), coefficients.data(), samples.stride));
    EXPECT_EQ(coefficients, expected);
    bttest::Plane<uint8_t> out(8, 8, 2);
    ASSERT_TRUE(tools->InverseDct8x8To8u(bright.data(), out.Data(), out.stride));
    const Block back = Inverse(bright);
    // Inverse returns samples that are not limited at the top, so the expected value is cut to 255
    // here. No lower limit is needed, as negative samples are already 0.
    for (int i = 0; i < 64; ++i) ASSERT_EQ(out.At(i % 8, i / 8), std::min<int>(back[i], 255)) << i;
  }
}

}  // namespace
