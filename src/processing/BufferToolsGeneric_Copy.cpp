// Fill, copy and frame operations of the portable variant.

#include <algorithm>
#include <cstring>

#include "processing/BufferTools.h"
#include "processing/BufferToolsRows.h"

using buffertools::AddBytes;
using buffertools::RowAt;

namespace {

// Sets a rectangle to one value. A null dst fails, but an empty rectangle counts as success with
// nothing written. The stride is in bytes, while width counts samples.
template <class T>
bool FillRect(T* dst, int32_t width, int32_t height, T value, int32_t dstStride) {
  if (dst == nullptr) return false;
  if (width <= 0 || height <= 0) return true;
  const std::ptrdiff_t rowBytes = static_cast<std::ptrdiff_t>(width) * sizeof(T);
  // Rows without padding form one continuous run, so a single fill covers them. The count is
  // widened before multiplying to avoid 32-bit overflow.
  if (rowBytes == dstStride) {
    std::fill_n(dst, static_cast<std::ptrdiff_t>(width) * height, value);
    return true;
  }
  // With padding, rows are filled separately and the bytes between them stay untouched.
  for (int32_t y = 0; y < height; ++y) std::fill_n(RowAt(dst, dstStride, y), width, value);
  return true;
}

// Copies `rowBytes` bytes of each of `height` rows.
bool CopyBytes(const void* src, void* dst, std::ptrdiff_t rowBytes, int32_t height,
               int32_t srcStride, int32_t dstStride) {
  // Null is tested before equality, so two null pointers fail instead of passing as a copy onto
  // itself.
  if (src == nullptr || dst == nullptr) return false;
  if (src == dst) return true;
  if (rowBytes <= 0 || height <= 0) return true;
  const auto* s = static_cast<const uint8_t*>(src);
  auto* d = static_cast<uint8_t*>(dst);
  // Both strides must equal the row length. If just one did, source and destination rows would lie
  // at different distances and a single block move would misplace them.
  if (rowBytes == srcStride && rowBytes == dstStride) {
    // One memmove covers the plane and tolerates overlapping buffers. Casting rowBytes first makes
    // the product size_t, and height is known to be positive here.
    std::memmove(d, s, static_cast<size_t>(rowBytes) * height);
    return true;
  }
  for (int32_t y = 0; y < height; ++y) {
    std::memmove(RowAt(d, dstStride, y), RowAt(s, srcStride, y), rowBytes);
  }
  return true;
}

// Frame copy on bytes: `sampleBytes` scales width and the horizontal margins.
bool CopyFrameBytes(const void* src, void* dst, int32_t width, int32_t height, int32_t left,
                    int32_t right, int32_t top, int32_t bottom, int32_t srcStride,
                    int32_t dstStride, int32_t sampleBytes) {
  if (src == nullptr || dst == nullptr) return false;
  if (src == dst) return true;
  // The margins are this function's own copies, so clamping them does not affect the caller. A
  // true result means that no interior is left, or that the rectangle is empty, and the frame is
  // then the full rectangle.
  if (BufferTools::ClampMargins(width, height, left, right, top, bottom)) {
    return CopyBytes(src, dst, static_cast<std::ptrdiff_t>(width) * sampleBytes, height, srcStride,
                     dstStride);
  }
  const auto* s = static_cast<const uint8_t*>(src);
  auto* d = static_cast<uint8_t*>(dst);
  const std::ptrdiff_t rowBytes = static_cast<std::ptrdiff_t>(width) * sampleBytes;
  const std::ptrdiff_t leftBytes = static_cast<std::ptrdiff_t>(left) * sampleBytes;
  const std::ptrdiff_t rightBytes = static_cast<std::ptrdiff_t>(right) * sampleBytes;
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* srow = RowAt(s, srcStride, y);
    uint8_t* drow = RowAt(d, dstStride, y);
    // Rows in the top or bottom margin belong to the frame over their full width. With height 10,
    // top 2 and bottom 3 these are rows 0, 1, 7, 8 and 9.
    if (y < top || y >= height - bottom) {
      std::memmove(drow, srow, rowBytes);
    } else {
      // In the middle rows the interior of dst is left as it is. The two side pieces cannot
      // overlap, because ClampMargins returned false and so left + right is less than width.
      if (leftBytes > 0) std::memmove(drow, srow, leftBytes);
      // The right piece starts rightBytes before the end of the row: width 10, right 2 and 2-byte
      // samples give an offset of 20 - 4 = 16 bytes.
      if (rightBytes > 0)
        std::memmove(drow + rowBytes - rightBytes, srow + rowBytes - rightBytes, rightBytes);
    }
  }
  return true;
}

// The fill counterpart of CopyFrameBytes, working in samples instead of bytes. The interior of dst
// keeps its contents.
template <class T>
bool FillFrameRect(T* dst, int32_t width, int32_t height, int32_t left, int32_t right, int32_t top,
                   int32_t bottom, T value, int32_t dstStride) {
  if (dst == nullptr) return false;
  // Margins that meet on either axis leave no interior, so the frame becomes the whole rectangle.
  if (BufferTools::ClampMargins(width, height, left, right, top, bottom)) {
    return FillRect(dst, width, height, value, dstStride);
  }
  for (int32_t y = 0; y < height; ++y) {
    T* row = RowAt(dst, dstStride, y);
    if (y < top || y >= height - bottom) {
      std::fill_n(row, width, value);
    } else {
      // A margin of 0 needs no special case, since fill_n with a count of 0 writes nothing.
      std::fill_n(row, left, value);
      std::fill_n(row + width - right, right, value);
    }
  }
  return true;
}

// Copies a w x h block from (sx, sy) of src to (dx, dy) of dst, reversed left-right
// and/or top-bottom.
template <class T>
void CopyBlock(const T* src, T* dst, int32_t sx, int32_t sy, int32_t dx, int32_t dy, int32_t w,
               int32_t h, bool reverseX, bool reverseY, int32_t srcStride, int32_t dstStride) {
  // A zero margin produces an empty strip or corner, which ends here.
  if (w <= 0 || h <= 0) return;
  for (int32_t i = 0; i < h; ++i) {
    // With reverseY and h = 3, destination rows 0, 1, 2 take source rows sy + 2, sy + 1, sy.
    const T* s = RowAt(src, srcStride, sy + (reverseY ? h - 1 - i : i)) + sx;
    T* d = RowAt(dst, dstStride, dy + i) + dx;
    if (reverseX) {
      for (int32_t j = 0; j < w; ++j) d[j] = s[w - 1 - j];
    } else {
      std::memmove(d, s, static_cast<size_t>(w) * sizeof(T));
    }
  }
}

// Builds the border of dst from the neighbouring interior bands of src, reversed when mirror is
// set and in their own order otherwise. With L = 2, destination columns 0 and 1 take source
// columns 3 and 2 when mirrored, or 2 and 3 when not, so the edge sample itself is repeated. The
// interior of dst is not written.
template <class T>
bool MirrorFrameRect(const T* src, T* dst, int32_t width, int32_t height, int32_t L, int32_t R,
                     int32_t T_, int32_t B, bool mirror, int32_t srcStride, int32_t dstStride) {
  // Negative margins count as 0 for the size check and for the regions alike: a negative
  // margin would otherwise address samples outside the rectangle.
  L = std::max(L, 0);
  R = std::max(R, 0);
  T_ = std::max(T_, 0);
  B = std::max(B, 0);
  // The interior must be at least as large as the wider margin on each axis, so that the source
  // bands lie wholly inside it. With L = 2 and R = 3 the width must be at least 2 + 3 + 3 = 8.
  if (width < L + R + std::max(L, R) || height < T_ + B + std::max(T_, B)) return false;
  if (src == nullptr || dst == nullptr) return false;
  const int32_t innerW = width - L - R;
  const int32_t innerH = height - T_ - B;
  const bool m = mirror;
  // The side strips read the same rows they write, so they are reversed just from left to right.
  CopyBlock(src, dst, L, T_, 0, T_, L, innerH, m, false, srcStride, dstStride);
  // The source band ends where the right margin begins: with width 10 and R = 2, columns 6 and 7
  // supply columns 8 and 9.
  CopyBlock(src, dst, width - 2 * R, T_, width - R, T_, R, innerH, m, false, srcStride, dstStride);
  // The top and bottom strips keep their columns and are reversed just from top to bottom.
  CopyBlock(src, dst, L, T_, L, 0, innerW, T_, false, m, srcStride, dstStride);
  CopyBlock(src, dst, L, height - 2 * B, L, height - B, innerW, B, false, m, srcStride, dstStride);
  // Corners take the nearest interior corner of src and reverse both axes. They do not read the
  // strips written above, so the order of these copies does not matter.
  CopyBlock(src, dst, L, T_, 0, 0, L, T_, m, m, srcStride, dstStride);
  CopyBlock(src, dst, width - 2 * R, T_, width - R, 0, R, T_, m, m, srcStride, dstStride);
  CopyBlock(src, dst, L, height - 2 * B, 0, height - B, L, B, m, m, srcStride, dstStride);
  CopyBlock(src, dst, width - 2 * R, height - 2 * B, width - R, height - B, R, B, m, m, srcStride,
            dstStride);
  return true;
}

}  // namespace

// Limits the margins to the rectangle, writing them back through the references, and returns true
// when no interior remains. With width 10, left 6 and right 5 cover 11 columns and give true; left
// 3 and right 3 leave four columns, and the answer then depends on the rows.
bool BufferTools::ClampMargins(const int32_t& width, const int32_t& height, int32_t& left,
                               int32_t& right, int32_t& top, int32_t& bottom) {
  // A negative size counts as 0, which keeps the clamp range valid. An empty rectangle then gives
  // 0 >= 0, so callers take their full-rectangle path.
  const int32_t w = std::max(width, 0);
  const int32_t h = std::max(height, 0);
  left = buffertools::Clamp(left, 0, w);
  right = buffertools::Clamp(right, 0, w);
  top = buffertools::Clamp(top, 0, h);
  bottom = buffertools::Clamp(bottom, 0, h);
  // One exhausted axis is enough, because the frame then covers each sample of the rectangle.
  return left + right >= w || top + bottom >= h;
}

bool BufferTools::Fill8u(uint8_t* dst, const int32_t& width, const int32_t& height,
                         const uint8_t& value, const int32_t& dstStride) {
  return FillRect(dst, width, height, value, dstStride);
}

bool BufferTools::Fill16u(uint16_t* dst, const int32_t& width, const int32_t& height,
                          const uint16_t& value, const int32_t& dstStride) {
  return FillRect(dst, width, height, value, dstStride);
}

bool BufferTools::Copy8u(const uint8_t* src, uint8_t* dst, const int32_t& width,
                         const int32_t& height, const int32_t& srcStride,
                         const int32_t& dstStride) {
  // For 8-bit samples the width is already the row length in bytes.
  return CopyBytes(src, dst, width, height, srcStride, dstStride);
}

bool BufferTools::Copy16u(const uint16_t* src, uint16_t* dst, const int32_t& width,
                          const int32_t& height, const int32_t& srcStride,
                          const int32_t& dstStride) {
  // The width is widened before it is scaled to bytes, so the product cannot overflow 32 bits. The
  // strides are in bytes already and are passed on unscaled.
  return CopyBytes(src, dst, static_cast<std::ptrdiff_t>(width) * 2, height, srcStride, dstStride);
}

// Takes untyped pointers because the samples are moved as raw 4-byte units without being
// interpreted, so float and 32-bit integer planes can both use it.
bool BufferTools::Copy32(const void* src, void* dst, const int32_t& width, const int32_t& height,
                         const int32_t& srcStride, const int32_t& dstStride) {
  return CopyBytes(src, dst, static_cast<std::ptrdiff_t>(width) * 4, height, srcStride, dstStride);
}

bool BufferTools::CopyFrame8u(const uint8_t* src, uint8_t* dst, const int32_t& width,
                              const int32_t& height, const int32_t& left, const int32_t& right,
                              const int32_t& top, const int32_t& bottom, const int32_t& srcStride,
                              const int32_t& dstStride) {
  // The last argument is the sample size in bytes; it scales the width and the side margins, but
  // not the strides or row counts.
  return CopyFrameBytes(src, dst, width, height, left, right, top, bottom, srcStride, dstStride, 1);
}

bool BufferTools::CopyFrame16u(const uint16_t* src, uint16_t* dst, const int32_t& width,
                               const int32_t& height, const int32_t& left, const int32_t& right,
                               const int32_t& top, const int32_t& bottom, const int32_t& srcStride,
                               const int32_t& dstStride) {
  return CopyFrameBytes(src, dst, width, height, left, right, top, bottom, srcStride, dstStride, 2);
}

bool BufferTools::CopyFrame32(const void* src, void* dst, const int32_t& width,
                              const int32_t& height, const int32_t& left, const int32_t& right,
                              const int32_t& top, const int32_t& bottom, const int32_t& srcStride,
                              const int32_t& dstStride) {
  // Four bytes per sample, moved without interpretation as in Copy32.
  return CopyFrameBytes(src, dst, width, height, left, right, top, bottom, srcStride, dstStride, 4);
}

bool BufferTools::FillFrame8u(uint8_t* dst, const int32_t& width, const int32_t& height,
                              const int32_t& left, const int32_t& right, const int32_t& top,
                              const int32_t& bottom, const uint8_t& value,
                              const int32_t& dstStride) {
  // The margins arrive as const references and are copied into value parameters, so the clamping
  // inside does not reach the caller's variables.
  return FillFrameRect(dst, width, height, left, right, top, bottom, value, dstStride);
}

bool BufferTools::FillFrame16u(uint16_t* dst, const int32_t& width, const int32_t& height,
                               const int32_t& left, const int32_t& right, const int32_t& top,
                               const int32_t& bottom, const uint16_t& value,
                               const int32_t& dstStride) {
  return FillFrameRect(dst, width, height, left, right, top, bottom, value, dstStride);
}

bool BufferTools::MirrorFrame8u(const uint8_t* src, uint8_t* dst, const int32_t& width,
                                const int32_t& height, const int32_t& left, const int32_t& right,
                                const int32_t& top, const int32_t& bottom, const uint8_t& mirror,
                                const int32_t& srcStride, const int32_t& dstStride) {
  // Any nonzero mirror value selects the reversed border; 0 repeats the bands in their original
  // order.
  return MirrorFrameRect(src, dst, width, height, left, right, top, bottom, mirror != 0, srcStride,
                         dstStride);
}

bool BufferTools::MirrorFrame16u(const uint16_t* src, uint16_t* dst, const int32_t& width,
                                 const int32_t& height, const int32_t& left, const int32_t& right,
                                 const int32_t& top, const int32_t& bottom, const uint8_t& mirror,
                                 const int32_t& srcStride, const int32_t& dstStride) {
  return MirrorFrameRect(src, dst, width, height, left, right, top, bottom, mirror != 0, srcStride,
                         dstStride);
}
