/*
 * Tests filling and copying of whole regions, of frames along the border, and the frame that is
 * built by mirroring or repeating the interior. Sizes and margins count samples while strides
 * count bytes, and most images have padded rows to keep the two apart. The frame tests compute by
 * themselves which samples must change, or where each one must come from, and compare every sample
 * with that. Margins that are too large are clamped by the copy and fill forms but refused by the
 * mirror form.
 */
#include <gtest/gtest.h>

#include "BufferToolsTestSupport.h"

namespace {

using bttest::Plane;

using bttest::g_tools;

TEST(BufferToolsFill, FillsTheRegionOnlyWithContiguousAndPaddedRows) {
  Plane<uint8_t> contiguous(5, 3);
  EXPECT_TRUE(g_tools.Fill8u(contiguous.Data(), 5, 3, 7, contiguous.stride));
  EXPECT_EQ(contiguous.Samples(), std::vector<uint8_t>(15, 7));

  // Each row has two samples of padding, at x = 3 and 4, which the fill must step over.
  Plane<uint16_t> padded(3, 2, 2);
  padded.Randomise(1, 0, 10);
  Plane<uint16_t> before = padded;
  EXPECT_TRUE(g_tools.Fill16u(padded.Data(), 3, 2, 60000, padded.stride));
  EXPECT_EQ(padded.Samples(), std::vector<uint16_t>(6, 60000));
  for (int y = 0; y < 2; ++y)  // padding untouched
    for (int x = 3; x < 5; ++x) EXPECT_EQ(padded.At(x, y), before.At(x, y));

  EXPECT_FALSE(g_tools.Fill8u(nullptr, 5, 3, 7, contiguous.stride));
  // A width of 0 or a negative height leaves nothing to fill and counts as success, unlike a null
  // pointer.
  EXPECT_TRUE(g_tools.Fill8u(contiguous.Data(), 0, -1, 7, contiguous.stride));
}

TEST(BufferToolsCopy, CopiesBetweenStridesAndLeavesTheSameAddressAlone) {
  Plane<uint16_t> src(4, 3, 1), dst(4, 3, 3);
  src.Randomise(2, 0, 65535);
  EXPECT_TRUE(g_tools.Copy16u(src.Data(), dst.Data(), 4, 3, src.stride, dst.stride));
  EXPECT_EQ(dst.Samples(), src.Samples());

  Plane<uint8_t> a(4, 2);
  a.Randomise(3, 0, 255);
  Plane<uint8_t> before = a;
  // Source and destination are the same address, so nothing may be copied, not even with a
  // differing stride: with 99 the second row would land far outside this 4 x 2 image.
  EXPECT_TRUE(g_tools.Copy8u(a.Data(), a.Data(), 4, 2, a.stride, 99));
  EXPECT_EQ(a.bytes, before.bytes);
  EXPECT_FALSE(g_tools.Copy8u(nullptr, a.Data(), 4, 2, 4, 4));
  EXPECT_FALSE(g_tools.Copy8u(a.Data(), nullptr, 4, 2, 4, 4));

  Plane<float> f(3, 2, 1), g(3, 2);
  f.At(2, 1) = 1.5f;
  EXPECT_TRUE(g_tools.Copy32(f.Data(), g.Data(), 3, 2, f.stride, g.stride));
  EXPECT_EQ(g.At(2, 1), 1.5f);
}

// Marks of the frame: 1 where the frame copy or fill must write, 0 in the interior.
std::vector<int> FrameMask(int w, int h, int l, int r, int t, int b) {
  // The marks are laid out row by row without padding, the same order as Samples(), so both can be
  // compared by index.
  std::vector<int> mask;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) mask.push_back(x < l || x >= w - r || y < t || y >= h - b ? 1 : 0);
  return mask;
}

TEST(BufferToolsFrame, CopyAndFillTouchOnlyTheClampedFrame) {
  struct Case {
    int l, r, t, b;      // margins passed
    int cl, cr, ct, cb;  // margins after clamping
  };
  const Case cases[] = {
      {1, 2, 1, 1, 1, 2, 1, 1}, {-3, 1, 0, -1, 0, 1, 0, 0},
      {0, 0, 2, 0, 0, 0, 2, 0}, {3, 3, 0, 0, 3, 3, 0, 0},  // covers the whole width
      {9, 0, 0, 9, 6, 0, 0, 5},                            // larger than the rectangle
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.l << " " << c.r << " " << c.t << " " << c.b);
    Plane<uint8_t> src(6, 5, 2), dst(6, 5, 1), fill(6, 5, 3);
    // The random values start at 1, so a 0 in the destination can only mean that the sample was
    // not written.
    src.Randomise(4, 1, 255);
    EXPECT_TRUE(g_tools.CopyFrame8u(src.Data(), dst.Data(), 6, 5, c.l, c.r, c.t, c.b, src.stride,
                                    dst.stride));
    EXPECT_TRUE(g_tools.FillFrame8u(fill.Data(), 6, 5, c.l, c.r, c.t, c.b, 9, fill.stride));
    // The margins cover the image as soon as they meet in one direction: 3 + 3 reaches all 6
    // columns, so no interior is left and all 30 samples are frame.
    const bool covers = c.cl + c.cr >= 6 || c.ct + c.cb >= 5;
    const auto mask = covers ? std::vector<int>(30, 1) : FrameMask(6, 5, c.cl, c.cr, c.ct, c.cb);
    const auto s = src.Samples(), d = dst.Samples(), f = fill.Samples();
    for (size_t i = 0; i < mask.size(); ++i) {
      EXPECT_EQ(d[i], mask[i] ? s[i] : 0) << i;
      EXPECT_EQ(f[i], mask[i] ? 9 : 0) << i;
    }
    // ClampMargins changes its margin arguments in place, so it gets copies. Negative margins
    // become 0 and oversized ones the full width or height, as 9 and 9 become 6 and 5 here; the
    // result tells whether the frame covers everything.
    int32_t l = c.l, r = c.r, t = c.t, b = c.b;
    EXPECT_EQ(BufferTools::ClampMargins(6, 5, l, r, t, b), covers);
    EXPECT_EQ(std::vector<int>({l, r, t, b}), std::vector<int>({c.cl, c.cr, c.ct, c.cb}));
  }
}

TEST(BufferToolsFrame, SixteenAndThirtyTwoBitFramesCountMarginsInSamples) {
  Plane<uint16_t> src(5, 4), dst(5, 4, 1), fill(5, 4);
  src.Randomise(5, 1, 65535);
  EXPECT_TRUE(
      g_tools.CopyFrame16u(src.Data(), dst.Data(), 5, 4, 2, 1, 1, 1, src.stride, dst.stride));
  // A left margin of 2 means two samples, which are four bytes here. Taken as bytes it would fill
  // just one column.
  EXPECT_TRUE(g_tools.FillFrame16u(fill.Data(), 5, 4, 2, 1, 1, 1, 40000, fill.stride));
  const auto mask = FrameMask(5, 4, 2, 1, 1, 1);
  const auto s = src.Samples(), d = dst.Samples(), f = fill.Samples();
  for (size_t i = 0; i < mask.size(); ++i) {
    EXPECT_EQ(d[i], mask[i] ? s[i] : 0) << i;
    EXPECT_EQ(f[i], mask[i] ? 40000 : 0) << i;
  }
  Plane<float> fs(4, 3), fd(4, 3);
  fs.Fill(2.5f);
  EXPECT_TRUE(g_tools.CopyFrame32(fs.Data(), fd.Data(), 4, 3, 1, 1, 1, 1, fs.stride, fd.stride));
  // In an inner row the two middle samples keep their initial 0; row 0 belongs to the frame as a
  // whole.
  EXPECT_EQ(fd.Row(1), std::vector<float>({2.5f, 0, 0, 2.5f}));
  EXPECT_EQ(fd.Row(0), std::vector<float>(4, 2.5f));
}

TEST(BufferToolsMirrorFrame, InteriorMustHoldTheWiderMargin) {
  Plane<uint8_t> p(10, 10);
  // Margins of 3 and 3 leave an interior of 4 columns, enough for the wider margin. With 4 and 3
  // it shrinks to 3 columns, fewer than the 4 to be filled, and the call is refused; the same
  // holds for rows.
  EXPECT_TRUE(g_tools.MirrorFrame8u(p.Data(), p.Data(), 10, 10, 3, 3, 0, 0, 1, p.stride, p.stride));
  EXPECT_FALSE(
      g_tools.MirrorFrame8u(p.Data(), p.Data(), 10, 10, 4, 3, 0, 0, 1, p.stride, p.stride));
  EXPECT_FALSE(
      g_tools.MirrorFrame8u(p.Data(), p.Data(), 10, 10, 0, 0, 4, 3, 1, p.stride, p.stride));
  EXPECT_FALSE(g_tools.MirrorFrame8u(nullptr, p.Data(), 10, 10, 1, 1, 1, 1, 1, p.stride, p.stride));
}

TEST(BufferToolsMirrorFrame, MirroredAndRepeatedBandsAndCorners) {
  // 8 x 6 image, margins L2 R1 T2 B1; interior samples are 10 * row + column.
  const int w = 8, h = 6, L = 2, R = 1, T = 2, B = 1;
  for (uint8_t mirror : {uint8_t(1), uint8_t(0)}) {
    SCOPED_TRACE(int(mirror));
    Plane<uint8_t> p(w, h, 3);
    // Just the interior is set, and it serves as the source, since the image is mirrored onto
    // itself. As a row has fewer than 10 columns, each value names one position, and the largest,
    // 46, fits in a byte.
    for (int y = T; y < h - B; ++y)
      for (int x = L; x < w - R; ++x) p.At(x, y) = static_cast<uint8_t>(10 * y + x);
    ASSERT_TRUE(
        g_tools.MirrorFrame8u(p.Data(), p.Data(), w, h, L, R, T, B, mirror, p.stride, p.stride));
    // Where every frame sample comes from, by the table of regions.
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        // Column and row are mapped independently, which also settles the corners. Mirroring
        // doubles the edge sample: columns 1 and 0 take from 2 and 3, so corner (0, 0) holds 33.
        // Repeating keeps the order: columns 0 and 1 take from 2 and 3, so the corner holds 22.
        int sx = x, sy = y;
        if (x < L) sx = mirror ? 2 * L - 1 - x : x + L;
        if (x >= w - R) sx = mirror ? 2 * (w - R) - 1 - x : x - R;
        if (y < T) sy = mirror ? 2 * T - 1 - y : y + T;
        if (y >= h - B) sy = mirror ? 2 * (h - B) - 1 - y : y - B;
        EXPECT_EQ(p.At(x, y), 10 * sy + sx) << x << "," << y;
      }
    }
  }
  // Row 3 with mirror: c b | a b c ... in the 16-bit form too.
  Plane<uint16_t> q(9, 3);
  // The interior is three columns wide and one row high, exactly as large as the margins, which is
  // the smallest size accepted.
  for (int x = 3; x < 6; ++x) q.At(x, 1) = static_cast<uint16_t>(1000 + x);
  ASSERT_TRUE(g_tools.MirrorFrame16u(q.Data(), q.Data(), 9, 3, 3, 3, 1, 1, 1, q.stride, q.stride));
  EXPECT_EQ(q.Row(1),
            std::vector<uint16_t>({1005, 1004, 1003, 1003, 1004, 1005, 1005, 1004, 1003}));
}

}  // namespace
