// Quarter-turn rotation and flips, portable variant.

#include <algorithm>
#include <cstring>
#include <utility>

#include "processing/BufferTools.h"
#include "processing/BufferToolsRows.h"

using buffertools::RowAt;

namespace {

// Modes 1 (left-right), 2 (top-bottom) and 3 (both). In place, pairs of samples are
// swapped, so the middle column or row of an odd size stays where it is.
template <class T>
bool FlipRect(const T* src, T* dst, int32_t width, int32_t height, int32_t mode, int32_t srcStride,
              int32_t dstStride) {
  // Expects mode 1 to 3, which Flip checks beforehand; any other value would be treated as
  // mirroring both ways.
  if (src == nullptr || dst == nullptr) return false;
  if (width <= 0 || height <= 0) return false;
  const bool mirrorX = mode != 2;
  const bool mirrorY = mode != 1;
  // In place, rows are addressed with dstStride alone and srcStride is ignored.
  if (src == dst) {
    T* data = dst;
    const int32_t stride = dstStride;
    if (!mirrorY) {
      for (int32_t y = 0; y < height; ++y)
        std::reverse(RowAt(data, stride, y), RowAt(data, stride, y) + width);
      return true;
    }
    // Row y trades places with row height - 1 - y, reversed when mirroring left-right too;
    // an odd height leaves a middle row that only needs its own reversal.
    for (int32_t y = 0; y < height / 2; ++y) {
      // Only the upper half is visited, because each step finishes two rows; going over the full
      // height would swap them back.
      T* top = RowAt(data, stride, y);
      T* bottom = RowAt(data, stride, height - 1 - y);
      if (mirrorX) {
        // Crossing the column index while swapping rows gives a half turn in one pass: at width 3,
        // top[0] trades with bottom[2].
        for (int32_t x = 0; x < width; ++x) std::swap(top[x], bottom[width - 1 - x]);
      } else {
        std::swap_ranges(top, top + width, bottom);
      }
    }
    if (mirrorX && height % 2 == 1) {
      T* middle = RowAt(data, stride, height / 2);
      std::reverse(middle, middle + width);
    }
    return true;
  }
  for (int32_t y = 0; y < height; ++y) {
    const T* s = RowAt(src, srcStride, y);
    // With mirrorY, source row 0 of a height of 4 lands in destination row 3; otherwise rows keep
    // their index.
    T* d = RowAt(dst, dstStride, mirrorY ? height - 1 - y : y);
    if (mirrorX) {
      std::reverse_copy(s, s + width, d);
    } else {
      // Copies only the width samples of the row, so anything between rows in the destination
      // stays as it was. memcpy requires that the two rows do not overlap.
      std::memcpy(d, s, static_cast<size_t>(width) * sizeof(T));
    }
  }
  return true;
}

template <class T>
bool Flip(BufferTools& tools, const T* src, T* dst, int32_t width, int32_t height, int32_t mode,
          int32_t srcStride, int32_t dstStride) {
  // Mode 0 has to be handled before the range test hands over to FlipRect, which has no case for
  // an unchanged copy.
  if (mode == 0)
    return buffertools::CopyPlane(tools, src, dst, width, height, srcStride, dstStride);
  if (mode < 0 || mode > 3) return false;
  return FlipRect(src, dst, width, height, mode, srcStride, dstStride);
}

// Turns 1 (counter-clockwise) and 3 (clockwise): each source row becomes a destination
// column, so the destination is height samples wide and width rows high.
template <class T>
bool TurnQuarter(const T* src, T* dst, int32_t width, int32_t height, bool counterClockwise,
                 int32_t srcStride, int32_t dstStride) {
  // A quarter turn cannot run in place here: writes would land on source samples not yet read, and
  // the two shapes generally differ.
  if (src == nullptr || dst == nullptr || src == dst) return false;
  if (width <= 0 || height <= 0) return false;
  for (int32_t y = 0; y < height; ++y) {
    const T* s = RowAt(src, srcStride, y);
    if (counterClockwise) {
      // Sample (x, y) goes to row width - 1 - x, column y. In a 3 x 2 source, the last sample of
      // row 0 becomes the top left one.
      for (int32_t x = 0; x < width; ++x) RowAt(dst, dstStride, width - 1 - x)[y] = s[x];
    } else {
      // Clockwise, the first source row becomes the last destination column, so in a 3 x 2 source
      // row 0 fills column 1 from top to bottom.
      const int32_t column = height - 1 - y;
      for (int32_t x = 0; x < width; ++x) RowAt(dst, dstStride, x)[column] = s[x];
    }
  }
  return true;
}

// The flip is passed in as a member pointer because the 8-bit and 16-bit versions have different
// names; the template itself cannot pick one from T.
template <class T>
bool RotateQuarter(BufferTools& tools, const T* src, T* dst, int32_t width, int32_t height,
                   int32_t quarterTurns, int32_t srcStride, int32_t dstStride,
                   bool (BufferTools::*flip)(const T*, T*, const int32_t&, const int32_t&,
                                             const int32_t&, const int32_t&, const int32_t&)) {
  switch (quarterTurns) {
    case 0:
      return buffertools::CopyPlane(tools, src, dst, width, height, srcStride, dstStride);
    case 1:
    case 3:
      return TurnQuarter(src, dst, width, height, quarterTurns == 1, srcStride, dstStride);
    case 2:
      // A half turn equals mirroring both ways, so mode 3 does the work. Unlike the quarter turns,
      // it also accepts src == dst.
      return (tools.*flip)(src, dst, width, height, 3, srcStride, dstStride);
    // Turns are not reduced modulo four: 4 or -1 is refused.
    default:
      return false;
  }
}

}  // namespace

// Width and height describe the source. For 1 and 3 turns, dstStride must suit rows of height
// samples, and dst needs width rows.
bool BufferTools::RotateQuarter8u(const uint8_t* src, uint8_t* dst, const int32_t& width,
                                  const int32_t& height, const int32_t& quarterTurns,
                                  const int32_t& srcStride, const int32_t& dstStride) {
  return RotateQuarter(*this, src, dst, width, height, quarterTurns, srcStride, dstStride,
                       &BufferTools::Flip8u);
}

bool BufferTools::RotateQuarter16u(const uint16_t* src, uint16_t* dst, const int32_t& width,
                                   const int32_t& height, const int32_t& quarterTurns,
                                   const int32_t& srcStride, const int32_t& dstStride) {
  return RotateQuarter(*this, src, dst, width, height, quarterTurns, srcStride, dstStride,
                       &BufferTools::Flip16u);
}

// Besides being called directly, this performs the half turn of RotateQuarter8u, so its mode 3
// must keep mirroring both axes.
bool BufferTools::Flip8u(const uint8_t* src, uint8_t* dst, const int32_t& width,
                         const int32_t& height, const int32_t& flipMode, const int32_t& srcStride,
                         const int32_t& dstStride) {
  return Flip(*this, src, dst, width, height, flipMode, srcStride, dstStride);
}

// RotateQuarter16u takes the address of this method, so its parameter list must match the member
// pointer type in RotateQuarter.
bool BufferTools::Flip16u(const uint16_t* src, uint16_t* dst, const int32_t& width,
                          const int32_t& height, const int32_t& flipMode, const int32_t& srcStride,
                          const int32_t& dstStride) {
  return Flip(*this, src, dst, width, height, flipMode, srcStride, dstStride);
}
