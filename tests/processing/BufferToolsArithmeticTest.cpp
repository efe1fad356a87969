/*
 * Feeds small planes to the arithmetic operations of the shared g_tools and compares the results
 * with values worked out by hand. The integer cases aim at the edges: sums past the sample range,
 * shifts that leave a half, constants that change nothing. Calls take sources, destination, an
 * optional constant or shift, then width and height in samples and one stride in bytes per buffer,
 * so a row of two 16-bit samples passes 4. A second implementation, BufferToolsIPP, takes part
 * only in the 16-bit multiplication whose intermediate sum can pass 32 bits.
 */
#include <gtest/gtest.h>

#include "BufferToolsTestSupport.h"
#include "processing/BufferToolsIPP.h"

namespace {

using bttest::Plane;

using bttest::g_tools;

TEST(BufferToolsArithmetic, SaturatingSumsDifferencesAndOffsets) {
  Plane<uint8_t> a(3, 1, {200, 100, 7}), b(3, 1, {100, 200, 7}), d(3, 1);
  ASSERT_TRUE(g_tools.Add8u(a.Data(), b.Data(), d.Data(), 3, 1, 3, 3, 3));
  EXPECT_EQ(d.Row(0), std::vector<uint8_t>({255, 255, 14}));
  ASSERT_TRUE(g_tools.Subtract8u(a.Data(), b.Data(), d.Data(), 3, 1, 3, 3, 3));
  EXPECT_EQ(d.Row(0), std::vector<uint8_t>({100, 0, 0}));
  ASSERT_TRUE(g_tools.AbsoluteDifference8u(a.Data(), b.Data(), d.Data(), 3, 1, 3, 3, 3));
  EXPECT_EQ(d.Row(0), std::vector<uint8_t>({100, 100, 0}));
  ASSERT_TRUE(g_tools.SubtractWithOffset8u(a.Data(), a.Data(), d.Data(), 128, 3, 1, 3, 3, 3));
  EXPECT_EQ(d.Row(0), std::vector<uint8_t>({128, 128, 128}));
  // 200 + 100 - 300 is exactly 0, while 7 + 7 - 300 is negative and clamps to 0.
  ASSERT_TRUE(g_tools.AddWithOffset8u(a.Data(), b.Data(), d.Data(), -300, 3, 1, 3, 3, 3));
  EXPECT_EQ(d.Row(0), std::vector<uint8_t>({0, 0, 0}));
  // The same source twice: the difference is a fill with 0.
  d.Fill(9);
  // d already held zeros from an earlier call, so without the fill of 9 a call that wrote nothing
  // would pass.
  ASSERT_TRUE(g_tools.AbsoluteDifference8u(a.Data(), a.Data(), d.Data(), 3, 1, 3, 3, 3));
  EXPECT_EQ(d.Row(0), std::vector<uint8_t>({0, 0, 0}));
  EXPECT_FALSE(g_tools.AbsoluteDifference8u(a.Data(), b.Data(), d.Data(), 0, 1, 3, 3, 3));

  Plane<uint16_t> a16(2, 1, {65000, 5}), b16(2, 1, {1000, 10}), d16(2, 1);
  ASSERT_TRUE(g_tools.Add16u(a16.Data(), b16.Data(), d16.Data(), 2, 1, 4, 4, 4));
  EXPECT_EQ(d16.Row(0), std::vector<uint16_t>({65535, 15}));
  ASSERT_TRUE(
      g_tools.SubtractWithOffset16u(a16.Data(), b16.Data(), d16.Data(), 100, 2, 1, 4, 4, 4));
  // 5 - 10 + 100 gives 95 because the offset joins before clamping; a difference cut to 0 first
  // would give 100.
  EXPECT_EQ(d16.Row(0), std::vector<uint16_t>({64100, 95}));
  ASSERT_TRUE(g_tools.AbsoluteDifference16u(a16.Data(), b16.Data(), d16.Data(), 2, 1, 4, 4, 4));
  EXPECT_EQ(d16.Row(0), std::vector<uint16_t>({64000, 5}));
}

TEST(BufferToolsArithmetic, ConstantsClampAndIdentitiesCopy) {
  Plane<uint8_t> a(3, 1, {0, 100, 255}), d(3, 1);
  ASSERT_TRUE(g_tools.AddConstant8u(a.Data(), d.Data(), -300, 3, 1, 3, 3));
  EXPECT_EQ(d.Row(0), std::vector<uint8_t>({0, 0, 0}));
  ASSERT_TRUE(g_tools.AddConstant8u(a.Data(), d.Data(), 0, 3, 1, 3, 3));
  EXPECT_EQ(d.Row(0), a.Row(0));
  EXPECT_FALSE(g_tools.AddConstant8u(nullptr, d.Data(), 0, 3, 1, 3, 3));
  Plane<int8_t> s(2, 1, {-100, 100}), sd(2, 1);
  ASSERT_TRUE(g_tools.AddConstant8s(s.Data(), sd.Data(), -100, 2, 1, 2, 2));
  EXPECT_EQ(sd.Row(0), std::vector<int8_t>({-128, 0}));
  Plane<int16_t> s16(2, 1, {-32000, 32000}), sd16(2, 1);
  // 32000 + 2147483647 does not fit in 32 signed bits, so the sum must saturate to 32767 instead
  // of wrapping to a negative number.
  ASSERT_TRUE(g_tools.AddConstant16s(s16.Data(), sd16.Data(), 2147483647, 2, 1, 4, 4));
  EXPECT_EQ(sd16.Row(0), std::vector<int16_t>({32767, 32767}));
  Plane<uint16_t> u16(2, 1, {0, 65535}), ud16(2, 1);
  ASSERT_TRUE(g_tools.XorConstant16u(u16.Data(), ud16.Data(), 32768, 2, 1, 4, 4));
  EXPECT_EQ(ud16.Row(0), std::vector<uint16_t>({32768, 32767}));
  ASSERT_TRUE(g_tools.AddConstant16u(u16.Data(), ud16.Data(), 1, 2, 1, 4, 4));
  EXPECT_EQ(ud16.Row(0), std::vector<uint16_t>({1, 65535}));
  ASSERT_TRUE(g_tools.XorConstant8u(a.Data(), d.Data(), 0x0F, 3, 1, 3, 3));
  EXPECT_EQ(d.Row(0), std::vector<uint8_t>({0x0F, 100 ^ 0x0F, 0xF0}));
}

TEST(BufferToolsArithmetic, MultiplicationsRoundHalvesDownAndMaskTheShift) {
  Plane<uint8_t> a(4, 1, {10, 16, 3, 5}), b(4, 1, {20, 16, 1, 1}), d(4, 1);
  ASSERT_TRUE(g_tools.Multiply8u(a.Data(), b.Data(), d.Data(), 0, 4, 1, 4, 4, 4));
  EXPECT_EQ(d.Row(0), std::vector<uint8_t>({200, 255, 3, 5}));
  ASSERT_TRUE(g_tools.Multiply8u(a.Data(), b.Data(), d.Data(), 1, 4, 1, 4, 4, 4));
  EXPECT_EQ(d.At(2, 0), 1);  // 1.5 rounds down
  EXPECT_EQ(d.At(3, 0), 2);  // 2.5 rounds down
  // A shift of 33 is a shift of 1.
  ASSERT_TRUE(g_tools.Multiply8u(a.Data(), b.Data(), d.Data(), 33, 4, 1, 4, 4, 4));
  EXPECT_EQ(d.At(3, 0), 2);
  Plane<int16_t> s(2, 1, {-3, 5}), one(2, 1, {1, 1}), sd(2, 1);
  // Halves go towards negative infinity, not towards zero: -3 / 2 is -1.5 and becomes -2, while
  // 2.5 becomes 2.
  ASSERT_TRUE(g_tools.Multiply16s(s.Data(), one.Data(), sd.Data(), 1, 2, 1, 4, 4, 4));
  EXPECT_EQ(sd.Row(0), std::vector<int16_t>({-2, 2}));
  // 65535 * 65535 plus the rounding term passes 32 bits: still exact, in every variant.
  Plane<uint16_t> big(1, 1, {65535}), bd(1, 1);
  BufferToolsIPP kit(0);
  for (BufferTools* tools : {static_cast<BufferTools*>(&g_tools), static_cast<BufferTools*>(&kit)})
    for (const auto& [shift, product] : {std::pair{31, 2}, std::pair{18, 16384}, std::pair{16, 65534}}) {
      // At shift 18 the product 4294836225 plus a rounding term of 2^17 - 1 is exactly 2^32, which
      // would wrap to 0 in 32 bits instead of giving 16384.
      ASSERT_TRUE(tools->Multiply16u(big.Data(), big.Data(), bd.Data(), shift, 1, 1, 2, 2, 2));
      EXPECT_EQ(bd.At(0, 0), product) << tools->GetName() << " shift " << shift;
      ASSERT_TRUE(tools->Multiply16u(big.Data(), big.Data(),
                                     big.Data(), shift, 1, 1, 2, 2, 2));
      EXPECT_EQ(big.At(0, 0), product) << tools->GetName() << " in place, shift " << shift;
      // The in-place call has overwritten the only input, so it is restored for the next shift and
      // tool, and for the constant multiplication further down.
      big.At(0, 0) = 65535;
    }
  // A factor of 4 with a shift of 2 multiplies by 1, so the samples come back unchanged.
  ASSERT_TRUE(g_tools.MultiplyConstant8u(a.Data(), d.Data(), 4, 2, 4, 1, 4, 4));
  EXPECT_EQ(d.Row(0), a.Row(0));
  ASSERT_TRUE(g_tools.MultiplyConstant8u(a.Data(), d.Data(), 3, 1, 4, 1, 4, 4));
  EXPECT_EQ(d.Row(0), std::vector<uint8_t>({15, 24, 4, 7}));
  // With no shift, 65535 * 2 = 131070 clamps to 65535.
  ASSERT_TRUE(g_tools.MultiplyConstant16u(big.Data(), bd.Data(), 2, 0, 1, 1, 2, 2));
  EXPECT_EQ(bd.At(0, 0), 65535);
  EXPECT_FALSE(g_tools.Multiply8u(nullptr, b.Data(), d.Data(), 0, 4, 1, 4, 4, 4));
}

TEST(BufferToolsArithmetic, FloatsAndInPlaceUse) {
  Plane<float> a(3, 1, {1.5f, -2.0f, 1e30f}), b(3, 1, {2.0f, 0.25f, 1e30f}), d(3, 1);
  ASSERT_TRUE(g_tools.Add32f(a.Data(), b.Data(), d.Data(), 3, 1, 12, 12, 12));
  EXPECT_EQ(d.Row(0), std::vector<float>({3.5f, -1.75f, 2e30f}));
  ASSERT_TRUE(g_tools.Subtract32f(a.Data(), b.Data(), d.Data(), 3, 1, 12, 12, 12));
  EXPECT_EQ(d.Row(0), std::vector<float>({-0.5f, -2.25f, 0.0f}));
  ASSERT_TRUE(g_tools.Multiply32f(a.Data(), b.Data(), d.Data(), 3, 1, 12, 12, 12));
  // Only the first product is checked; the third, 1e30 * 1e30, is beyond the range of a float.
  EXPECT_EQ(d.At(0, 0), 3.0f);
  ASSERT_TRUE(g_tools.MultiplyConstant32f(a.Data(), d.Data(), 1.0f, 3, 1, 12, 12));
  EXPECT_EQ(d.Row(0), a.Row(0));
  ASSERT_TRUE(g_tools.AddConstant32f(a.Data(), a.Data(), 0.5f, 3, 1, 12, 12));
  EXPECT_EQ(a.At(0, 0), 2.0f);

  Plane<uint8_t> p(17, 2, 3), q(17, 2, 3);
  p.Randomise(60, 0, 255);
  q.Randomise(61, 0, 255);
  Plane<uint8_t> expected(17, 2, 3);
  ASSERT_TRUE(g_tools.Add8u(p.Data(), q.Data(), expected.Data(), 17, 2, p.stride, q.stride,
                            expected.stride));
  // p is both first source and destination here, so the separate result has to be computed before
  // its samples are overwritten.
  ASSERT_TRUE(g_tools.Add8u(p.Data(), q.Data(), p.Data(), 17, 2, p.stride, q.stride, p.stride));
  EXPECT_EQ(p.Samples(), expected.Samples());
}

}  // namespace
