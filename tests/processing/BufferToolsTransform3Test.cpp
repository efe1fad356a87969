/*
 * Checks the 3x3 matrix transform of three planes in the portable implementation. Each destination
 * sample is the weighted sum of the three source samples at the same position, shifted right and
 * clamped to the sample type, so a weight of 256 with a shift of 8 stands for 1. The tests build
 * triples, send them through one helper that picks the 8-bit or 16-bit member, and compare whole
 * planes or single pixels.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "BufferToolsTestSupport.h"
#include "BufferToolsTripleSupport.h"

namespace {

using bttest::Triple;
using Matrix = std::array<int32_t, 9>;

using bttest::g_tools;

// The region comes from the first source plane, so dst must be at least that large. The strides
// are passed separately because the two triples may be padded differently.
template <class T>
bool Transform(Triple<T>& src, Triple<T>& dst, const Matrix& m, int32_t shift) {
  const PlaneTriple s = src.Pointers(), d = dst.Pointers();
  const int32_t w = src.planes[0].width, h = src.planes[0].height;
  if constexpr (sizeof(T) == 1) {
    return g_tools.Transform3Planes8u(&s, &d, m.data(), shift, w, h, src.Stride(), dst.Stride());
  } else {
    return g_tools.Transform3Planes16u(&s, &d, m.data(), shift, w, h, src.Stride(), dst.Stride());
  }
}

TEST(BufferToolsTransform3, IdentityCopiesAndNegativeResultsSaturateToZero) {
  Triple<uint16_t> src(7, 3, 2), dst(7, 3, 1);
  src.Randomise(1, 0, 65535);
  ASSERT_TRUE(Transform(src, dst, {256, 0, 0, 0, 256, 0, 0, 0, 256}, 8));
  for (int c = 0; c < 3; ++c) EXPECT_EQ(dst.planes[c].Samples(), src.planes[c].Samples());

  // -256 * v >> 8 is -v, which an unsigned sample cannot hold, so plane 0 becomes 7 x 3 = 21
  // zeros.
  ASSERT_TRUE(Transform(src, dst, {-256, 0, 0, 0, 256, 0, 0, 0, 256}, 8));
  EXPECT_EQ(dst.planes[0].Samples(), std::vector<uint16_t>(21, 0));
}

TEST(BufferToolsTransform3, SumsSaturateByTheSampleType) {
  const Matrix all256 = {256, 256, 256, 256, 256, 256, 256, 256, 256};
  Triple<uint8_t> src8 = Triple<uint8_t>::Of(1, 1, {{100, 100, 100}}), dst8(1, 1);
  // (100 + 100 + 100) * 256 >> 8 is 300, which is clamped to 255 here and kept in the 16-bit case
  // below.
  ASSERT_TRUE(Transform(src8, dst8, all256, 8));
  EXPECT_EQ(dst8.Pixel(0, 0), (std::array<uint8_t, 3>{255, 255, 255}));

  Triple<uint16_t> src16 = Triple<uint16_t>::Of(1, 1, {{100, 100, 100}}), dst16(1, 1);
  ASSERT_TRUE(Transform(src16, dst16, all256, 8));
  EXPECT_EQ(dst16.Pixel(0, 0), (std::array<uint16_t, 3>{300, 300, 300}));
}

TEST(BufferToolsTransform3, InPlaceSwapOfTheOuterPlanes) {
  Triple<uint8_t> data(9, 4, 3);
  data.Randomise(2, 0, 255);
  const Triple<uint8_t> before = data;
  // Source and destination are the same memory, so the three samples of a pixel must be read
  // before the first is written; otherwise plane 2 would receive the new value of plane 0.
  ASSERT_TRUE(Transform(data, data, {0, 0, 256, 0, 256, 0, 256, 0, 0}, 8));
  EXPECT_EQ(data.planes[0].Samples(), before.planes[2].Samples());
  EXPECT_EQ(data.planes[1].Samples(), before.planes[1].Samples());
  EXPECT_EQ(data.planes[2].Samples(), before.planes[0].Samples());
}

// A shift of 32 or more is taken modulo 32, and weights whose products leave 32 bits still
// give the exact sum rather than a wrapped one.
TEST(BufferToolsTransform3, LargeShiftsAndWeightsStayDefined) {
  Triple<uint8_t> src = Triple<uint8_t>::Of(2, 1, {{255, 255, 255}, {10, 20, 30}}), dst(2, 1);
  // 40 modulo 32 is 8, so pixel 1 gives 10 * 256 >> 8 = 10, 20 * 512 >> 8 = 40 and 30 * 128 >> 8 =
  // 15.
  ASSERT_TRUE(Transform(src, dst, {256, 0, 0, 0, 512, 0, 0, 0, 128}, 40));
  EXPECT_EQ(dst.Pixel(1, 0), (std::array<uint8_t, 3>{10, 40, 15}));

  ASSERT_TRUE(Transform(src, dst, {1 << 30, 1 << 30, 0, 0, 0, 0, 0, 0, 0}, 31));
  EXPECT_EQ(dst.Pixel(0, 0)[0], 255);  // 255 * 2^31 >> 31; a 32-bit sum would wrap
  EXPECT_EQ(dst.Pixel(1, 0)[0], 15);   // (10 + 20) * 2^30 >> 31
}

TEST(BufferToolsTransform3, MissingPlanesOrMatrixAreRefused) {
  Triple<uint8_t> src(2, 2), dst(2, 2);
  PlaneTriple s = src.Pointers(), d = dst.Pointers(), holed = d;
  holed.plane[2] = nullptr;
  const Matrix m = {256, 0, 0, 0, 256, 0, 0, 0, 256};
  EXPECT_FALSE(g_tools.Transform3Planes8u(&s, &holed, m.data(), 8, 2, 2, 2, 2));
  EXPECT_FALSE(g_tools.Transform3Planes8u(nullptr, &d, m.data(), 8, 2, 2, 2, 2));
  // One 16-bit sample fits in the 2-byte rows, so the null matrix is the only thing to refuse.
  EXPECT_FALSE(g_tools.Transform3Planes16u(&s, &d, nullptr, 8, 1, 1, 2, 2));
  EXPECT_TRUE(g_tools.Transform3Planes8u(&s, &d, m.data(), 8, 2, 0, 2, 2));  // nothing to do
}

}  // namespace
