// Convolution with a rectangular kernel, portable variant.

#include <limits>

#include "processing/BufferTools.h"
#include "processing/BufferToolsConvolve.h"
#include "processing/BufferToolsRows.h"

using buffertools::KernelMargins;
using buffertools::RowAt;

namespace {

// The first weight multiplies the bottom-right sample of the window (a true convolution);
// terms are added in kernel order. Integer sums are kept in 64 bits whatever the sample
// size, so that no kernel can make them overflow.
template <class T, class Sum, class K>
Sum WindowSum(const T* src, int32_t srcStep, int32_t x, int32_t y, const K* kernel, int32_t kw,
              int32_t kh, const KernelMargins& m) {
  Sum sum = 0;
  for (int32_t r = 0; r < kh; ++r) {
    // Kernel rows run downwards while source rows run upwards from y + bottom, which flips the
    // window vertically. With margins of 1 and a 3 x 3 kernel, r = 0 reads row y + 1 and r = 2
    // reads row y - 1. The pointer starts at the rightmost column, x + right.
    const T* s = RowAt(src, srcStep, y + m.bottom - r) + x + m.right;
    // The product is formed in ptrdiff_t so that a large kernel does not overflow a 32-bit index.
    const K* k = kernel + static_cast<std::ptrdiff_t>(r) * kw;
    // The negative index walks left from the right edge, which flips the window horizontally. Both
    // factors are cast to Sum before multiplying; casting the product afterwards would be too late
    // to prevent a 32-bit overflow.
    for (int32_t i = 0; i < kw; ++i) sum += static_cast<Sum>(k[i]) * static_cast<Sum>(s[-i]);
  }
  return sum;
}

// Common body of the public convolutions. It computes the samples whose whole window lies inside
// the image, then copies the remaining frame from src. Integer sums are divided and saturated,
// while float sums are stored as they come.
template <class T, class K>
bool Convolve(BufferTools& tools, const T* src, T* dst, int32_t width, int32_t height,
              const K* kernel, int32_t kw, int32_t kh, int32_t divisor, int32_t ax, int32_t ay,
              int32_t srcStep, int32_t dstStep) {
  constexpr bool kFloat = std::numeric_limits<T>::is_iec559;
  if (src == nullptr || dst == nullptr || kernel == nullptr) return false;
  // In-place use is refused because later windows still read source samples that earlier results
  // would have overwritten.
  if (static_cast<const void*>(src) == static_cast<const void*>(dst)) return false;
  // The divisor is ignored for float samples, so it is checked just for the integer types.
  if (!kFloat && divisor <= 0) return false;
  // When the kernel is empty or larger than the image, no sample has a full window, and the result
  // is a plain copy of the source.
  if (width < kw || height < kh || kw <= 0 || kh <= 0) {
    return buffertools::CopyPlane(tools, src, dst, width, height, srcStep, dstStep);
  }
  const KernelMargins m = KernelMargins::Of(kw, kh, ax, ay);
  // The loop bounds keep y - top and y + bottom inside the image, and the inner loop does the same
  // for columns.
  for (int32_t y = m.top; y < height - m.bottom; ++y) {
    T* d = RowAt(dst, dstStep, y);
    for (int32_t x = m.left; x < width - m.right; ++x) {
      if constexpr (kFloat) {
        d[x] = WindowSum<T, float>(src, srcStep, x, y, kernel, kw, kh, m);
      } else {
        int64_t sum = WindowSum<T, int64_t>(src, srcStep, x, y, kernel, kw, kh, m);
        // Integer division truncates toward zero, so -7 / 2 gives -3. It must come before the
        // clamp: an 8-bit sum of 600 with divisor 3 gives 200, while clamping first would give 85.
        if (divisor > 1) sum /= divisor;
        d[x] = static_cast<T>(buffertools::Clamp<int64_t>(sum, std::numeric_limits<T>::min(),
                                                          std::numeric_limits<T>::max()));
      }
    }
  }
  // Fills the border that the loops skipped. The overall result is that of this copy, so a failure
  // here is reported even though the interior is already written.
  return buffertools::CopyFramePlane(tools, src, dst, width, height, m.left, m.right, m.top,
                                     m.bottom, srcStep, dstStep);
}

}  // namespace

bool BufferTools::Convolve8u(const uint8_t* src, uint8_t* dst, const int32_t& width,
                             const int32_t& height, const int32_t* kernel, const int32_t& kw,
                             const int32_t& kh, const int32_t& divisor, const int32_t& ax,
                             const int32_t& ay, const int32_t& srcStep, const int32_t& dstStep) {
  // The kernel stays 32-bit whatever the sample type; T and K are deduced from the pointers.
  return Convolve(*this, src, dst, width, height, kernel, kw, kh, divisor, ax, ay, srcStep,
                  dstStep);
}

bool BufferTools::Convolve16u(const uint16_t* src, uint16_t* dst, const int32_t& width,
                              const int32_t& height, const int32_t* kernel, const int32_t& kw,
                              const int32_t& kh, const int32_t& divisor, const int32_t& ax,
                              const int32_t& ay, const int32_t& srcStep, const int32_t& dstStep) {
  return Convolve(*this, src, dst, width, height, kernel, kw, kh, divisor, ax, ay, srcStep,
                  dstStep);
}

bool BufferTools::Convolve8s(const int8_t* src, int8_t* dst, const int32_t& width,
                             const int32_t& height, const int32_t* kernel, const int32_t& kw,
                             const int32_t& kh, const int32_t& divisor, const int32_t& ax,
                             const int32_t& ay, const int32_t& srcStep, const int32_t& dstStep) {
  return Convolve(*this, src, dst, width, height, kernel, kw, kh, divisor, ax, ay, srcStep,
                  dstStep);
}

bool BufferTools::Convolve16s(const int16_t* src, int16_t* dst, const int32_t& width,
                              const int32_t& height, const int32_t* kernel, const int32_t& kw,
                              const int32_t& kh, const int32_t& divisor, const int32_t& ax,
                              const int32_t& ay, const int32_t& srcStep, const int32_t& dstStep) {
  return Convolve(*this, src, dst, width, height, kernel, kw, kh, divisor, ax, ay, srcStep,
                  dstStep);
}

bool BufferTools::Convolve32f(const float* src, float* dst, const int32_t& width,
                              const int32_t& height, const float* kernel, const int32_t& kw,
                              const int32_t& kh, const int32_t& ax, const int32_t& ay,
                              const int32_t& srcStep, const int32_t& dstStep) {
  // The 1 just fills the divisor parameter, which the float path does not use.
  return Convolve(*this, src, dst, width, height, kernel, kw, kh, 1, ax, ay, srcStep, dstStep);
}
