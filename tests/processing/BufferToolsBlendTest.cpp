/*
 * Checks the alpha blends for 8- and 16-bit samples. Fixed examples run on both g_tools and
 * BufferToolsMMX; then g_tools is compared with a plain per-sample formula over random planes of
 * several sizes, and BufferToolsMMX must reproduce the bytes of g_tools from identical inputs.
 * BlendRun serves both of these comparisons: it owns the inputs and the destinations and runs four
 * kinds of blend on whichever tool it is given. Other tests cover shortcuts, where the result is a
 * copy or a fill, and null operands, which must be refused with the destination untouched.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "BufferToolsTestSupport.h"

namespace {

using bttest::Plane;

using bttest::g_tools;

// Moves from b towards a by alpha / 256, adding 128 to round to the nearest step. Alpha 0 gives
// exactly b, but alpha 255 can stop short of a: for a = 255, b = 0 it yields (65025 + 128) >> 8 =
// 254.
template <class T>
T Expected(T a, T b, uint8_t alpha) {
  // Signed 32-bit copies let a - b go negative, and the largest product, 65535 * 255 = 16711425,
  // still fits.
  const int32_t ai = a, bi = b;
  return static_cast<T>(bi + (((ai - bi) * alpha + 128) >> 8));
}

TEST(BufferToolsBlend, WorkedExamples) {
  struct Case {
    uint8_t a, b, alpha, out;
  };
  // In the last case (-65025 + 128) >> 8 is -254, since the shift rounds down, and 255 - 254
  // leaves 1.
  const Case cases8[] = {{255, 0, 0, 0}, {255, 0, 128, 128}, {255, 0, 255, 254}, {0, 255, 255, 1}};
  BufferToolsMMX sse(0);
  for (BufferTools* tools :
       {static_cast<BufferTools*>(&g_tools), static_cast<BufferTools*>(&sse)}) {
    for (const Case& c : cases8) {
      SCOPED_TRACE(testing::Message() << tools->GetName() << " alpha " << int(c.alpha));
      // Nine samples: one vector step and the single-sample tail.
      Plane<uint8_t> a(9, 1), b(9, 1), alpha(9, 1), dst(9, 1);
      a.Fill(c.a);
      b.Fill(c.b);
      alpha.Fill(c.alpha);
      ASSERT_TRUE(tools->Blend8u(a.Data(), b.Data(), alpha.Data(), dst.Data(), 9, 1, a.stride,
                                 b.stride, alpha.stride, dst.stride));
      EXPECT_EQ(dst.Samples(), std::vector<uint8_t>(9, c.out));
    }
    Plane<uint16_t> a(9, 1), b(9, 1), dst(9, 1);
    Plane<uint8_t> alpha(9, 1);
    a.Fill(65535);
    alpha.Fill(255);
    ASSERT_TRUE(tools->Blend16u(a.Data(), b.Data(), alpha.Data(), dst.Data(), 9, 1, a.stride,
                                b.stride, alpha.stride, dst.stride));
    EXPECT_EQ(dst.Samples(), std::vector<uint16_t>(9, 65279));
  }
}

TEST(BufferToolsBlend, ShortcutsCopyOrFill) {
  Plane<uint8_t> a(5, 3, 1), b(5, 3, 2), dst(5, 3, 3);
  a.Randomise(1, 0, 255);
  b.Randomise(2, 0, 255);
  const uint8_t zero = 0, half = 128;
  ASSERT_TRUE(g_tools.BlendConstAlpha8u(a.Data(), b.Data(), zero, dst.Data(), 5, 3, a.stride,
                                        b.stride, dst.stride));
  EXPECT_EQ(dst.Samples(), b.Samples());
  // dst already equals b, so it is cleared to make a call that writes nothing fail.
  dst.Fill(0);
  // The same image as both operands: stepA is not used.
  ASSERT_TRUE(g_tools.BlendConstAlpha8u(b.Data(), b.Data(), half, dst.Data(), 5, 3, 999, b.stride,
                                        dst.stride));
  EXPECT_EQ(dst.Samples(), b.Samples());

  Plane<uint16_t> a16(4, 2), dst16(4, 2, 1);
  a16.Randomise(3, 0, 65535);
  const uint16_t constant = 4321;
  // A null alpha map stands for alpha 0 everywhere, so the constant second operand fills the
  // plane; the map's stride is then passed as 0.
  ASSERT_TRUE(g_tools.BlendConstSecond16u(a16.Data(), constant, nullptr, dst16.Data(), 4, 2,
                                          a16.stride, 0, dst16.stride));
  EXPECT_EQ(dst16.Samples(), std::vector<uint16_t>(8, 4321));

  dst.Fill(0);
  const uint8_t first = 7;
  ASSERT_TRUE(g_tools.BlendConstFirst8u(first, b.Data(), nullptr, dst.Data(), 5, 3, b.stride, 0,
                                        dst.stride));
  EXPECT_EQ(dst.Samples(), b.Samples());
  dst.Fill(0);
  ASSERT_TRUE(g_tools.Blend8u(a.Data(), b.Data(), nullptr, dst.Data(), 5, 3, a.stride, b.stride, 0,
                              dst.stride));
  EXPECT_EQ(dst.Samples(), b.Samples());
}

// The fill of 9 shows whether a refused call wrote anything. The alpha map is never the null
// argument here, because a null map is a valid way to ask for the second operand.
TEST(BufferToolsBlend, NullOperandsAreRefusedBeforeWriting) {
  Plane<uint8_t> a(4, 1), b(4, 1), alpha(4, 1), dst(4, 1);
  dst.Fill(9);
  const uint8_t v = 1;
  EXPECT_FALSE(g_tools.BlendConstAlpha8u(nullptr, b.Data(), v, dst.Data(), 4, 1, 4, 4, 4));
  EXPECT_FALSE(g_tools.BlendConstAlpha8u(a.Data(), nullptr, v, dst.Data(), 4, 1, 4, 4, 4));
  EXPECT_FALSE(g_tools.BlendConstAlpha8u(a.Data(), b.Data(), v, nullptr, 4, 1, 4, 4, 4));
  EXPECT_FALSE(g_tools.BlendConstSecond8u(nullptr, v, alpha.Data(), dst.Data(), 4, 1, 4, 4, 4));
  EXPECT_FALSE(g_tools.BlendConstFirst8u(v, nullptr, alpha.Data(), dst.Data(), 4, 1, 4, 4, 4));
  EXPECT_FALSE(g_tools.Blend8u(a.Data(), nullptr, alpha.Data(), dst.Data(), 4, 1, 4, 4, 4, 4));
  EXPECT_FALSE(g_tools.Blend8u(a.Data(), b.Data(), alpha.Data(), nullptr, 4, 1, 4, 4, 4, 4));
  EXPECT_EQ(dst.Samples(), std::vector<uint8_t>(4, 9));
}

// The eight blends of one variant on a given size, each into its own destination, with
// the constants and the alpha map the same for every variant.
template <class T>
struct BlendRun {
  // The planes get different paddings, so a blend that used one plane's stride for another would
  // address the wrong samples from the second row on. hi bounds the image samples, while alpha
  // runs from 0 to 255 for either sample type.
  BlendRun(int32_t w, int32_t h, int32_t pad, uint32_t seed, int64_t hi)
      : a(w, h, pad), b(w, h, pad + 1), alpha(w, h, pad + 2) {
    a.Randomise(seed, 0, hi);
    b.Randomise(seed + 1, 0, hi);
    alpha.Randomise(seed + 2, 0, 255);
    for (int i = 0; i < 4; ++i) {
      dst.emplace_back(w, h, pad + 3);
      dst.back().Randomise(seed + 3, 0, 0);
    }
  }

  // The blend of two images with a map comes last because with inPlace it overwrites a, which the
  // constant-alpha and constant-second blends still have to read. The return type is void because
  // ASSERT_TRUE needs that.
  void Run(BufferTools& tools, const T& ca, const T& cb, uint8_t constAlpha, bool inPlace) {
    const int32_t w = a.width, h = a.height;
    if constexpr (sizeof(T) == 1) {
      ASSERT_TRUE(tools.BlendConstAlpha8u(a.Data(), b.Data(), constAlpha, dst[0].Data(), w, h,
                                          a.stride, b.stride, dst[0].stride));
      ASSERT_TRUE(tools.BlendConstSecond8u(a.Data(), cb, alpha.Data(), dst[1].Data(), w, h,
                                           a.stride, alpha.stride, dst[1].stride));
      ASSERT_TRUE(tools.BlendConstFirst8u(ca, b.Data(), alpha.Data(), dst[2].Data(), w, h, b.stride,
                                          alpha.stride, dst[2].stride));
      if (inPlace) {  // the result replaces A
        ASSERT_TRUE(tools.Blend8u(a.Data(), b.Data(), alpha.Data(), a.Data(), w, h, a.stride,
                                  b.stride, alpha.stride, a.stride));
      } else {
        ASSERT_TRUE(tools.Blend8u(a.Data(), b.Data(), alpha.Data(), dst[3].Data(), w, h, a.stride,
                                  b.stride, alpha.stride, dst[3].stride));
      }
    } else {
      ASSERT_TRUE(tools.BlendConstAlpha16u(a.Data(), b.Data(), constAlpha, dst[0].Data(), w, h,
                                           a.stride, b.stride, dst[0].stride));
      ASSERT_TRUE(tools.BlendConstSecond16u(a.Data(), cb, alpha.Data(), dst[1].Data(), w, h,
                                            a.stride, alpha.stride, dst[1].stride));
      ASSERT_TRUE(tools.BlendConstFirst16u(ca, b.Data(), alpha.Data(), dst[2].Data(), w, h,
                                           b.stride, alpha.stride, dst[2].stride));
      if (inPlace) {
        ASSERT_TRUE(tools.Blend16u(a.Data(), b.Data(), alpha.Data(), a.Data(), w, h, a.stride,
                                   b.stride, alpha.stride, a.stride));
      } else {
        ASSERT_TRUE(tools.Blend16u(a.Data(), b.Data(), alpha.Data(), dst[3].Data(), w, h, a.stride,
                                   b.stride, alpha.stride, dst[3].stride));
      }
    }
  }

  Plane<T> a, b;
  Plane<uint8_t> alpha;
  // Indexed by kind of blend: 0 constant alpha, 1 constant second operand, 2 constant first
  // operand, 3 two images with a map. An in-place run leaves the last one unwritten.
  std::vector<Plane<T>> dst;
};

// Widths 1, 2, 3, 7, 9, 15 and more take every combination of the 8-, 4-, 2- and
// 1-sample steps.
template <class T>
void CheckAgainstFormula(int64_t hi) {
  const T ca = static_cast<T>(hi / 3), cb = static_cast<T>(hi - 5);
  const uint8_t constAlpha = 77;
  for (const bttest::Size& size : bttest::ComparisonSizes()) {
    SCOPED_TRACE(testing::Message() << size.width << "x" << size.height << " pad " << size.pad);
    BlendRun<T> run(size.width, size.height, size.pad, 10 + size.width, hi);
    // Not in place, since the loop below still needs the original a to work out the expected
    // values.
    run.Run(g_tools, ca, cb, constAlpha, false);
    for (int32_t y = 0; y < size.height; ++y)
      for (int32_t x = 0; x < size.width; ++x) {
        const T a = run.a.At(x, y), b = run.b.At(x, y);
        const uint8_t alpha = run.alpha.At(x, y);
        ASSERT_EQ(run.dst[0].At(x, y), Expected(a, b, constAlpha));
        ASSERT_EQ(run.dst[1].At(x, y), Expected(a, cb, alpha));
        ASSERT_EQ(run.dst[2].At(x, y), Expected(ca, b, alpha));
        ASSERT_EQ(run.dst[3].At(x, y), Expected(a, b, alpha));
      }
  }
}

TEST(BufferToolsBlend, EverySampleFollowsTheFormula) {
  CheckAgainstFormula<uint8_t>(255);
  CheckAgainstFormula<uint16_t>(65535);
}

template <class T>
void CompareVariants(int64_t hi) {
  BufferToolsMMX sse(0);
  const T ca = static_cast<T>(hi), cb = 0;
  for (uint8_t constAlpha : {uint8_t{1}, uint8_t{128}, uint8_t{255}}) {
    for (bool inPlace : {false, true}) {
      for (const bttest::Size& size : bttest::ComparisonSizes()) {
        SCOPED_TRACE(testing::Message()
                     << size.width << "x" << size.height << " pad " << size.pad << " alpha "
                     << int(constAlpha) << (inPlace ? " in place" : ""));
        BlendRun<T> expected(size.width, size.height, size.pad, 50 + size.width, hi);
        // Copied before either tool runs, so both start from the same inputs and the same
        // destination contents.
        BlendRun<T> actual = expected;
        expected.Run(g_tools, ca, cb, constAlpha, inPlace);
        actual.Run(sse, ca, cb, constAlpha, inPlace);
        // With inPlace, a holds the result of the fourth blend; without it, this confirms that a
        // is still the same for both tools.
        ASSERT_EQ(actual.a.bytes, expected.a.bytes);
        for (int i = 0; i < 4; ++i) ASSERT_EQ(actual.dst[i].bytes, expected.dst[i].bytes) << i;
      }
    }
  }
}

// The portable results are checked against the formula in the test above, so equality here extends
// that check to BufferToolsMMX, with in-place runs added.
TEST(BufferToolsBlendSse, SameResultsAsPortable) {
  CompareVariants<uint8_t>(255);
  CompareVariants<uint16_t>(65535);
}

}  // namespace
