/*
 * Tests the convolutions for 8-bit, 16-bit and float samples on small images whose results can be
 * worked out by hand. A call gives the kernel with its width and height, a divisor in the integer
 * forms, the anchor and the byte strides. The kernel is applied rotated by half a turn, the sum is
 * divided and then saturated to the sample type. Where the kernel does not fit inside the image,
 * the output is a copy of the source, and several expectations rest on that frame.
 */
#include <gtest/gtest.h>

#include "BufferToolsTestSupport.h"

namespace {

using bttest::Plane;

using bttest::g_tools;

// A 1 x 1 kernel has no margins, so every sample goes through the sum and none is copied as frame.
TEST(BufferToolsConvolve, OneByOneKernelCopiesEverything) {
  Plane<uint8_t> src(9, 4, 3), dst(9, 4);
  src.Randomise(7, 0, 255);
  const int32_t k[] = {1};
  EXPECT_TRUE(
      g_tools.Convolve8u(src.Data(), dst.Data(), 9, 4, k, 1, 1, 1, 0, 0, src.stride, dst.stride));
  EXPECT_EQ(dst.Samples(), src.Samples());
}

TEST(BufferToolsConvolve, KernelIsAppliedRotatedAndSaturatesByType) {
  Plane<uint8_t> src(3, 1, {10, 20, 30}), dst(3, 1);
  Plane<int8_t> ssrc(3, 1, {10, 20, 30}), sdst(3, 1);
  const int32_t forward[] = {1, 0, -1}, backward[] = {-1, 0, 1};
  ASSERT_TRUE(g_tools.Convolve8u(src.Data(), dst.Data(), 3, 1, forward, 3, 1, 1, 1, 0, 3, 3));
  // Rotated, the middle output is 1 * 30 - 1 * 10 = 20. Without the rotation it would be -20 and
  // saturate to 0, which is what the backward kernel gives below.
  EXPECT_EQ(dst.Row(0), std::vector<uint8_t>({10, 20, 30}));
  ASSERT_TRUE(g_tools.Convolve8u(src.Data(), dst.Data(), 3, 1, backward, 3, 1, 1, 1, 0, 3, 3));
  EXPECT_EQ(dst.At(1, 0), 0);
  ASSERT_TRUE(g_tools.Convolve8s(ssrc.Data(), sdst.Data(), 3, 1, backward, 3, 1, 1, 1, 0, 3, 3));
  EXPECT_EQ(sdst.At(1, 0), -20);
  // The frame is the source's.
  EXPECT_EQ(sdst.At(0, 0), 10);
  EXPECT_EQ(sdst.At(2, 0), 30);

  // -7 / 2 truncates toward zero.
  Plane<int8_t> s7(1, 1, {7}), d7(1, 1);
  const int32_t minusOne[] = {-1};
  ASSERT_TRUE(g_tools.Convolve8s(s7.Data(), d7.Data(), 1, 1, minusOne, 1, 1, 2, 0, 0, 1, 1));
  EXPECT_EQ(d7.At(0, 0), -3);

  Plane<uint16_t> s16(2, 1, {60000, 10}), d16(2, 1);
  // With width 2 and anchor 0, the second weight falls on the sample itself and the first on its
  // right neighbour. The last column has no such neighbour and belongs to the frame.
  const int32_t up[] = {0, 3}, down[] = {0, -5};
  ASSERT_TRUE(g_tools.Convolve16u(s16.Data(), d16.Data(), 2, 1, up, 2, 1, 2, 0, 0, 4, 4));
  EXPECT_EQ(d16.At(0, 0), 65535);  // 180000 / 2
  ASSERT_TRUE(g_tools.Convolve16u(s16.Data(), d16.Data(), 2, 1, down, 2, 1, 1, 0, 0, 4, 4));
  EXPECT_EQ(d16.At(0, 0), 0);
  Plane<int16_t> s16s(1, 1, {30000}), d16s(1, 1);
  const int32_t twice[] = {2}, minusTwice[] = {-2};
  ASSERT_TRUE(g_tools.Convolve16s(s16s.Data(), d16s.Data(), 1, 1, twice, 1, 1, 1, 0, 0, 2, 2));
  EXPECT_EQ(d16s.At(0, 0), 32767);
  ASSERT_TRUE(g_tools.Convolve16s(s16s.Data(), d16s.Data(), 1, 1, minusTwice, 1, 1, 1, 0, 0, 2, 2));
  EXPECT_EQ(d16s.At(0, 0), -32768);
}

TEST(BufferToolsConvolve, TwoDimensionalKernelOrientationAndAnchor) {
  // A 2 x 2 kernel with anchor (0, 0): output (x, y) = k0*s(x+1,y+1) + k1*s(x,y+1)
  // + k2*s(x+1,y) + k3*s(x,y).
  Plane<int16_t> src(3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9}), dst(3, 3);
  const int32_t k[] = {1000, 100, 10, 1};
  ASSERT_TRUE(
      g_tools.Convolve16s(src.Data(), dst.Data(), 3, 3, k, 2, 2, 1, 0, 0, src.stride, dst.stride));
  // The decimal weights show which sample met which weight: 5421 is 5 * 1000 + 4 * 100 + 2 * 10 +
  // 1. The last column and the last row are frame and keep 3, 6, 7, 8 and 9.
  EXPECT_EQ(dst.Row(0), std::vector<int16_t>({5421, 6532, 3}));
  EXPECT_EQ(dst.Row(1), std::vector<int16_t>({8754, 9865, 6}));
  EXPECT_EQ(dst.Row(2), std::vector<int16_t>({7, 8, 9}));

  // An anchor outside a 4-wide kernel behaves as anchor 1: left margin 1, right margin 2.
  Plane<uint8_t> s(6, 1, {1, 2, 3, 4, 5, 6}), d(6, 1);
  const int32_t sum4[] = {1, 1, 1, 1};
  ASSERT_TRUE(g_tools.Convolve8u(s.Data(), d.Data(), 6, 1, sum4, 4, 1, 1, -1, 0, 6, 6));
  // The first sum is 1 + 2 + 3 + 4 = 10 at x = 1. One sample on the left and two on the right are
  // copied.
  EXPECT_EQ(d.Row(0), std::vector<uint8_t>({1, 10, 14, 18, 5, 6}));
}

TEST(BufferToolsConvolve, FloatSumsAreRoundedToSinglePrecisionInKernelOrder) {
  Plane<float> src(3, 1, {1.0f, 1.0f, 1.0f}), dst(3, 1);
  // 1e8 + 1 is 1e8 in single precision, so the middle output is 0, not 1.
  const float k[] = {1e8f, 1.0f, -1e8f};
  // The float form takes no divisor. A sum kept in double precision would give 1 in the middle.
  ASSERT_TRUE(g_tools.Convolve32f(src.Data(), dst.Data(), 3, 1, k, 3, 1, 1, 0, 12, 12));
  EXPECT_EQ(dst.Row(0), std::vector<float>({1.0f, 0.0f, 1.0f}));
}

TEST(BufferToolsConvolve, RefusalsAndKernelsLargerThanTheImage) {
  Plane<uint8_t> src(4, 4, 1), dst(4, 4);
  src.Randomise(8, 0, 255);
  std::vector<int32_t> k25(25, 1);
  // No position of a 5 x 5 kernel fits in a 4 x 4 image, so all of it is frame; the call succeeds
  // and copies.
  EXPECT_TRUE(g_tools.Convolve8u(src.Data(), dst.Data(), 4, 4, k25.data(), 5, 5, 25, 2, 2,
                                 src.stride, dst.stride));
  EXPECT_EQ(dst.Samples(), src.Samples());
  EXPECT_FALSE(g_tools.Convolve8u(src.Data(), dst.Data(), 4, 4, k25.data(), 3, 3, 0, 1, 1,
                                  src.stride, dst.stride));
  EXPECT_FALSE(g_tools.Convolve8u(src.Data(), dst.Data(), 4, 4, nullptr, 3, 3, 9, 1, 1, src.stride,
                                  dst.stride));
  // Working in place is refused: results written early would overwrite samples that later sums
  // still have to read.
  EXPECT_FALSE(g_tools.Convolve8u(src.Data(), src.Data(), 4, 4, k25.data(), 3, 3, 9, 1, 1,
                                  src.stride, src.stride));
  Plane<float> f(2, 2), g(2, 2);
  f.At(1, 1) = 3.0f;
  // With all weights zero any computed output would be 0, so the surviving 3 proves that the
  // sample was copied.
  const float k9[9] = {};
  EXPECT_TRUE(g_tools.Convolve32f(f.Data(), g.Data(), 2, 2, k9, 3, 3, 1, 1, 8, 8));
  EXPECT_EQ(g.At(1, 1), 3.0f);
}

}  // namespace
