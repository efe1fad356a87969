/*
 * Tests the sample format conversions: 16-bit to 8-bit, unsigned to signed and back, and float to
 * and from integers. The parameterised tests run the same literal expectations against three
 * variants, which the fixture fetches from ToolsOf, so the variants are held to one behaviour.
 * Widening from 8 to 16 bits is checked by comparing the SSE variant with g_tools over many image
 * sizes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "BufferToolsTestSupport.h"
#include "processing/BufferToolsIPP.h"

namespace {

using bttest::Plane;

using bttest::g_tools;

// Every variant gives the same conversions: the portable loops, the vectorised variant and
// the kit variant (the program's instance), whose entries are another library's.
enum class Variant { Portable, Vectorised, Kit };

// The two extra variants are function-local statics: they are built on the first call and live
// until the program ends, so the reference held by each fixture stays valid.
BufferTools& ToolsOf(Variant variant) {
  static BufferToolsMMX vectorised(0);
  static BufferToolsIPP kit(0);
  switch (variant) {
    case Variant::Vectorised: return vectorised;
    case Variant::Kit: return kit;
    default: return g_tools;
  }
}

class BufferToolsConvert : public testing::TestWithParam<Variant> {
 protected:
  BufferTools& tools = ToolsOf(GetParam());
};

INSTANTIATE_TEST_SUITE_P(Variants, BufferToolsConvert,
                         testing::Values(Variant::Portable, Variant::Vectorised, Variant::Kit),
                         [](const testing::TestParamInfo<Variant>& info) {
                           // The returned text becomes the suffix of the test name, so it has to
                           // be unique for each variant and made of letters, digits or
                           // underscores.
                           return std::string(info.param == Variant::Kit ? "Kit"
                                              : info.param == Variant::Vectorised
                                                  ? "Vectorised"
                                                  : "Portable");
                         });

TEST_P(BufferToolsConvert, NarrowingSaturatesAndTheSignedPairsFlipTheTopBit) {
  Plane<uint16_t> wide(4, 1, {0, 255, 256, 65535});
  Plane<uint8_t> narrow(4, 1);
  // Strides are in bytes while the width is in samples: four 16-bit samples make a stride of 8,
  // four 8-bit ones a stride of 4.
  ASSERT_TRUE(tools.Convert16uTo8u(wide.Data(), narrow.Data(), 4, 1, 8, 4));
  EXPECT_EQ(narrow.Row(0), std::vector<uint8_t>({0, 255, 255, 255}));

  Plane<uint8_t> u(3, 1, {0, 128, 255}), back(3, 1);
  Plane<int8_t> s(3, 1);
  ASSERT_TRUE(tools.Convert8uTo8s(u.Data(), s.Data(), 3, 1, 3, 3));
  // Flipping the top bit equals subtracting 128: 0 becomes -128, 128 becomes 0 and 255 becomes
  // 127. The same flip leads back.
  EXPECT_EQ(s.Row(0), std::vector<int8_t>({-128, 0, 127}));
  ASSERT_TRUE(tools.Convert8sTo8u(s.Data(), back.Data(), 3, 1, 3, 3));
  EXPECT_EQ(back.Row(0), u.Row(0));

  Plane<uint16_t> u16(3, 1, {0, 32768, 65535}), back16(3, 1);
  Plane<int16_t> s16(3, 1);
  ASSERT_TRUE(tools.Convert16uTo16s(u16.Data(), s16.Data(), 3, 1, 6, 6));
  EXPECT_EQ(s16.Row(0), std::vector<int16_t>({-32768, 0, 32767}));
  ASSERT_TRUE(tools.Convert16sTo16u(s16.Data(), back16.Data(), 3, 1, 6, 6));
  EXPECT_EQ(back16.Row(0), u16.Row(0));
}

TEST_P(BufferToolsConvert, FloatsRoundHalfToEvenThenSaturate) {
  const float inf = std::numeric_limits<float>::infinity();
  Plane<float> f(8, 1, {-0.6f, 254.5f, 255.5f, 1000.0f, 2.5f, 3.5f, -inf, std::nanf("")});
  Plane<uint8_t> d8(8, 1);
  ASSERT_TRUE(tools.Convert32fTo8u(f.Data(), d8.Data(), 8, 1, 32, 8));
  // 254.5 and 2.5 go down to the even neighbour, 3.5 goes up to 4, and 255.5 rounds to 256 and is
  // then cut to 255. NaN gives 0.
  EXPECT_EQ(d8.Row(0), std::vector<uint8_t>({0, 254, 255, 255, 2, 4, 0, 0}));
  Plane<float> g(5, 1, {-40000.0f, 0.5f, -1.5f, 32767.5f, inf});
  Plane<int16_t> d16s(5, 1);
  ASSERT_TRUE(tools.Convert32fTo16s(g.Data(), d16s.Data(), 5, 1, 20, 10));
  EXPECT_EQ(d16s.Row(0), std::vector<int16_t>({-32768, 0, -2, 32767, 32767}));
  Plane<uint16_t> d16(5, 1);
  ASSERT_TRUE(tools.Convert32fTo16u(g.Data(), d16.Data(), 5, 1, 20, 10));
  // 32767.5 rounds to 32768, which fits here but was cut to 32767 in the signed form above.
  EXPECT_EQ(d16.Row(0), std::vector<uint16_t>({0, 0, 0, 32768, 65535}));

  // Saturation holds for every magnitude, beyond what a 32-bit integer holds too.
  Plane<float> huge(5, 1, {inf, 2147483648.0f, 3.0e9f, 1.0e30f, -3.0e9f});
  Plane<uint8_t> h8(5, 1);
  ASSERT_TRUE(tools.Convert32fTo8u(huge.Data(), h8.Data(), 5, 1, 20, 5));
  EXPECT_EQ(h8.Row(0), std::vector<uint8_t>({255, 255, 255, 255, 0}));
  Plane<uint16_t> h16(5, 1);
  ASSERT_TRUE(tools.Convert32fTo16u(huge.Data(), h16.Data(), 5, 1, 20, 10));
  EXPECT_EQ(h16.Row(0), std::vector<uint16_t>({65535, 65535, 65535, 65535, 0}));
  Plane<int16_t> h16s(5, 1);
  ASSERT_TRUE(tools.Convert32fTo16s(huge.Data(), h16s.Data(), 5, 1, 20, 10));
  EXPECT_EQ(h16s.Row(0), std::vector<int16_t>({32767, 32767, 32767, 32767, -32768}));

  Plane<int16_t> s(2, 1, {-32768, 32767});
  Plane<float> out(2, 1);
  ASSERT_TRUE(tools.Convert16sTo32f(s.Data(), out.Data(), 2, 1, 4, 8));
  EXPECT_EQ(out.Row(0), std::vector<float>({-32768.0f, 32767.0f}));
  EXPECT_FALSE(tools.Convert16sTo32f(nullptr, out.Data(), 2, 1, 4, 8));
  // A height of 0 is a success with nothing to do, whereas the null source above is refused.
  EXPECT_TRUE(tools.Convert16sTo32f(s.Data(), out.Data(), 2, 0, 4, 8));
}

TEST(BufferToolsConvertSse, WideningMatchesPortable) {
  BufferToolsMMX sse(0);
  uint32_t seed = 50;
  for (const bttest::Size& size : bttest::ComparisonSizes()) {
    Plane<uint8_t> src(size.width, size.height, size.pad);
    src.Randomise(seed++, 0, 255);
    Plane<uint16_t> expected(size.width, size.height, size.pad + 2);
    // With both bounds 0 the samples start as zeros. The copy below gives both variants the same
    // starting buffer, so comparing all bytes also covers what lies outside the image.
    expected.Randomise(seed, 0, 0);
    Plane<uint16_t> actual = expected;
    ASSERT_TRUE(g_tools.Convert8uTo16u(src.Data(), expected.Data(), size.width, size.height,
                                       src.stride, expected.stride));
    ASSERT_TRUE(sse.Convert8uTo16u(src.Data(), actual.Data(), size.width, size.height, src.stride,
                                   actual.stride));
    ASSERT_EQ(actual.bytes, expected.bytes) << size.width;
  }
}

}  // namespace
