/*
 * Tests quarter turns and mirror flips of 8-bit and 16-bit planes through g_tools. Hand-written
 * pictures fix the direction of each turn. A coordinate formula then checks flips sample by sample
 * over a table of sizes, and larger turns are checked by composing them. Results are compared
 * without padding, because source and destination usually have different strides; separate checks
 * cover the padding. Running in place is expected to work for flips and half turns and to be
 * refused for quarter turns.
 */
#include <gtest/gtest.h>

#include <vector>

#include "BufferToolsTestSupport.h"

namespace {

using bttest::Plane;

using bttest::g_tools;

TEST(BufferToolsRotate, QuarterTurnsOfASmallPicture) {
  const Plane<uint8_t> src(3, 2, {1, 2, 3, 4, 5, 6});
  // Width and height are those of the result, swapped for odd turns, and the rows are listed one
  // after another without padding. With one turn the right column 3 6 becomes the top row.
  struct Case {
    int32_t turns;
    int32_t w, h;
    std::vector<uint8_t> rows;
  };
  const Case cases[] = {
      {0, 3, 2, {1, 2, 3, 4, 5, 6}},
      {1, 2, 3, {3, 6, 2, 5, 1, 4}},  // counter-clockwise
      {2, 3, 2, {6, 5, 4, 3, 2, 1}},
      {3, 2, 3, {4, 1, 5, 2, 6, 3}},  // clockwise
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.turns);
    Plane<uint8_t> dst(c.w, c.h, 2);
    ASSERT_TRUE(
        g_tools.RotateQuarter8u(src.Data(), dst.Data(), 3, 2, c.turns, src.stride, dst.stride));
    EXPECT_EQ(dst.Samples(), c.rows);
  }
}

TEST(BufferToolsRotate, RefusedTurnsAndModes) {
  Plane<uint16_t> data(4, 3, 1);
  data.Randomise(1, 0, 65535);
  // This copy shows that the refused calls left the source alone, including those that were given
  // it as destination too.
  const Plane<uint16_t> before = data;
  Plane<uint16_t> dst(4, 4);
  for (int32_t turns : {1, 3})  // a quarter turn changes the shape: never in place
    EXPECT_FALSE(
        g_tools.RotateQuarter16u(data.Data(), data.Data(), 4, 3, turns, data.stride, data.stride));
  // Turn counts are not reduced modulo 4, so 4 is not a full turn and -1 is not a turn the other
  // way. Flip modes have the same range, 0 to 3.
  for (int32_t bad : {4, -1}) {
    EXPECT_FALSE(
        g_tools.RotateQuarter16u(data.Data(), dst.Data(), 4, 3, bad, data.stride, dst.stride));
    EXPECT_FALSE(g_tools.Flip16u(data.Data(), dst.Data(), 4, 3, bad, data.stride, dst.stride));
  }
  // A zero width, a null address on either side and a negative height each have to be refused.
  EXPECT_FALSE(g_tools.RotateQuarter16u(data.Data(), dst.Data(), 0, 3, 1, data.stride, dst.stride));
  EXPECT_FALSE(g_tools.RotateQuarter16u(nullptr, dst.Data(), 4, 3, 3, data.stride, dst.stride));
  EXPECT_FALSE(g_tools.Flip16u(data.Data(), nullptr, 4, 3, 1, data.stride, dst.stride));
  EXPECT_FALSE(g_tools.Flip16u(data.Data(), dst.Data(), 4, -3, 2, data.stride, dst.stride));
  EXPECT_EQ(data.bytes, before.bytes);

  // A half turn may run in place.
  ASSERT_TRUE(
      g_tools.RotateQuarter16u(data.Data(), data.Data(), 4, 3, 2, data.stride, data.stride));
  // In a 4x3 picture the half turn brings the last sample, at (3, 2), to the origin.
  EXPECT_EQ(data.At(0, 0), before.At(3, 2));
}

TEST(BufferToolsFlip, InPlaceHalfTurnAndMiddleRow) {
  Plane<uint8_t> square(3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9});
  // Mode 3 mirrors both axes, which equals a half turn. With an odd height the middle row is its
  // own partner and must be reversed within itself: 4 5 6 becomes 6 5 4.
  ASSERT_TRUE(g_tools.Flip8u(square.Data(), square.Data(), 3, 3, 3, square.stride, square.stride));
  EXPECT_EQ(square.Samples(), (std::vector<uint8_t>{9, 8, 7, 6, 5, 4, 3, 2, 1}));

  Plane<uint8_t> tall(2, 3, {1, 2, 3, 4, 5, 6});
  // Mode 2 exchanges the first and last rows, while the middle row 3 4 has no partner and stays.
  ASSERT_TRUE(g_tools.Flip8u(tall.Data(), tall.Data(), 2, 3, 2, tall.stride, tall.stride));
  EXPECT_EQ(tall.Samples(), (std::vector<uint8_t>{5, 6, 3, 4, 1, 2}));
}

// Where (x, y) of the source lands for each flip mode.
void FlipTarget(int32_t mode, int32_t w, int32_t h, int32_t x, int32_t y, int32_t& tx,
                int32_t& ty) {
  // Mode 1 mirrors x, mode 2 mirrors y, mode 3 does both and mode 0 neither. For a width of 5,
  // column 1 lands in column 3.
  tx = (mode == 1 || mode == 3) ? w - 1 - x : x;
  ty = (mode == 2 || mode == 3) ? h - 1 - y : y;
}

// Every mode on odd and even sizes, out of place and in place, for both sample sizes:
// in place gives the out-of-place result, and padding is never written.
template <class T>
void CheckFlips() {
  for (const bttest::Size& size : bttest::ComparisonSizes()) {
    // Heights 1 and 2 are added to the height of the table: one row has no partner in a vertical
    // flip, and two rows have no middle.
    for (int32_t h : {1, 2, size.height}) {
      const int32_t w = size.width;
      for (int32_t mode = 0; mode < 4; ++mode) {
        SCOPED_TRACE(testing::Message()
                     << w << "x" << h << " pad " << size.pad << " mode " << mode);
        Plane<T> src(w, h, size.pad);
        src.Randomise(w * 7 + h, 0, 60000);
        // The destination has one more padding sample per row than the source, so mixing up the
        // two strides would show.
        Plane<T> dst(w, h, size.pad + 1);
        dst.Randomise(5, 0, 0);
        // Taken before the flip, this copy records the padding that must still be there
        // afterwards.
        const Plane<T> padding = dst;
        bool ok;
        if constexpr (sizeof(T) == 1) {
          ok = g_tools.Flip8u(src.Data(), dst.Data(), w, h, mode, src.stride, dst.stride);
        } else {
          ok = g_tools.Flip16u(src.Data(), dst.Data(), w, h, mode, src.stride, dst.stride);
        }
        ASSERT_TRUE(ok);
        // The loop walks the source, but since the mapping sends each position to a different
        // target inside the same area, it covers the whole destination as well.
        for (int32_t y = 0; y < h; ++y) {
          for (int32_t x = 0; x < w; ++x) {
            int32_t tx, ty;
            FlipTarget(mode, w, h, x, y, tx, ty);
            ASSERT_EQ(dst.At(tx, ty), src.At(x, y));
          }
          // Columns from w onwards are the padding of the destination row.
          for (int32_t x = w; x < w + size.pad + 1; ++x) ASSERT_EQ(dst.At(x, y), padding.At(x, y));
        }
        // The in-place run starts from an untouched copy of the source and is measured against the
        // destination, which the loop above has already checked.
        Plane<T> inPlace = src;
        if constexpr (sizeof(T) == 1) {
          ok = g_tools.Flip8u(inPlace.Data(), inPlace.Data(), w, h, mode, inPlace.stride,
                              inPlace.stride);
        } else {
          ok = g_tools.Flip16u(inPlace.Data(), inPlace.Data(), w, h, mode, inPlace.stride,
                               inPlace.stride);
        }
        ASSERT_TRUE(ok);
        ASSERT_EQ(inPlace.Samples(), dst.Samples());
      }
    }
  }
}

// A fatal assertion inside the helper only leaves that helper, so the 16-bit run still takes place
// after an 8-bit failure.
TEST(BufferToolsFlip, EveryModeMovesEverySampleOnce) {
  CheckFlips<uint8_t>();
  CheckFlips<uint16_t>();
}

// A quarter turn one way and then the other gives the picture back; two quarter turns
// make the half turn.
TEST(BufferToolsRotate, TurnsComposeOnEverySize) {
  for (const bttest::Size& size : bttest::ComparisonSizes()) {
    SCOPED_TRACE(testing::Message() << size.width << "x" << size.height);
    const int32_t w = size.width, h = size.height;
    Plane<uint16_t> src(w, h, size.pad);
    src.Randomise(w + 100, 0, 65535);
    // The single turn needs a plane with width and height exchanged. The paddings 1, 2, 0 and 3
    // give the results different row layouts, so only their samples can be compared.
    Plane<uint16_t> once(h, w, 1), back(w, h, 2), twice(w, h), half(w, h, 3);
    ASSERT_TRUE(
        g_tools.RotateQuarter16u(src.Data(), once.Data(), w, h, 1, src.stride, once.stride));
    // The input is now the turned picture, so its size is passed as h by w. Three turns after one
    // make a full turn.
    ASSERT_TRUE(
        g_tools.RotateQuarter16u(once.Data(), back.Data(), h, w, 3, once.stride, back.stride));
    EXPECT_EQ(back.Samples(), src.Samples());
    ASSERT_TRUE(
        g_tools.RotateQuarter16u(once.Data(), twice.Data(), h, w, 1, once.stride, twice.stride));
    ASSERT_TRUE(
        g_tools.RotateQuarter16u(src.Data(), half.Data(), w, h, 2, src.stride, half.stride));
    EXPECT_EQ(twice.Samples(), half.Samples());
  }
}

}  // namespace
