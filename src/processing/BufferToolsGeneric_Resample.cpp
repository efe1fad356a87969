// Resampling and out-of-range replacement, portable variant.

#include <algorithm>
#include <cmath>
#include <limits>

#include "processing/BufferTools.h"
#include "processing/BufferToolsRows.h"

using buffertools::RowAt;

namespace {

// The bounds that make a replacement an identity (for floats a marker pair: with it even
// samples below the smallest normal float stay).
template <class T>
bool IsIdentityPair(T low, T high) {
  // For floats, numeric_limits::min() is the smallest positive normal value and not the most
  // negative one. Zero and negative samples therefore also stay unchanged under this pair,
  // although an ordinary comparison with low would replace them.
  if constexpr (std::numeric_limits<T>::is_iec559) {
    return low == std::numeric_limits<T>::min() && high == std::numeric_limits<T>::max();
  } else {
    // For an unsigned type this pair spans every value, 0 to 255 for bytes, so no sample could be
    // replaced.
    return low == 0 && high == std::numeric_limits<T>::max();
  }
}

// The buffers are taken as void pointers because only their nullness matters; T is deduced from
// the bounds.
template <class T>
bool ValidReplacement(const void* src, const void* dst, int32_t width, int32_t height, T low,
                      T high) {
  if (src == nullptr || dst == nullptr) return false;
  // Equal bounds are accepted and leave a single value unreplaced. A NaN bound makes the
  // comparison false, which is why the test is negated instead of written as low > high.
  if (!(low <= high)) return false;  // also refuses bounds that cannot be ordered
  // An empty rectangle counts as a failure, not as a successful no-op.
  return width > 0 && height > 0;
}

// Each output depends only on the sample at the same position, which is read before it is written.
// That lets the in-place variant pass one buffer as both source and destination.
template <class T>
void Replace(const T* src, T* dst, int32_t width, int32_t height, T low, T high, T valueLow,
             T valueHigh, int32_t srcStride, int32_t dstStride) {
  for (int32_t y = 0; y < height; ++y) {
    const T* s = RowAt(src, srcStride, y);
    T* d = RowAt(dst, dstStride, y);
    for (int32_t x = 0; x < width; ++x) {
      const T v = s[x];
      // Both comparisons are strict, so the bounds themselves are kept. With low 10, high 200 and
      // replacements 0 and 255, 9 becomes 0, 10 stays 10 and 201 becomes 255. A float NaN fails
      // both tests and passes through.
      d[x] = v < low ? valueLow : (v > high ? valueHigh : v);
    }
  }
}

template <class T>
bool ReplaceOutOfRange(BufferTools& tools, const T* src, T* dst, int32_t width, int32_t height,
                       T low, T high, T valueLow, T valueHigh, int32_t srcStride,
                       int32_t dstStride) {
  if (!ValidReplacement(src, dst, width, height, low, high)) return false;
  // Validation has to come first, since the copy path skips the bounds entirely. Under an identity
  // pair valueLow and valueHigh have no effect.
  if (IsIdentityPair(low, high)) {
    return buffertools::CopyPlane(tools, src, dst, width, height, srcStride, dstStride);
  }
  Replace(src, dst, width, height, low, high, valueLow, valueHigh, srcStride, dstStride);
  return true;
}

template <class T>
bool ReplaceOutOfRangeInPlace(T* data, int32_t width, int32_t height, T low, T high, T valueLow,
                              T valueHigh, int32_t stride) {
  if (!ValidReplacement(data, data, width, height, low, high)) return false;
  // Source and destination are the same here, so an identity needs no copy and the buffer is left
  // untouched.
  if (IsIdentityPair(low, high)) return true;
  Replace<T>(data, data, width, height, low, high, valueLow, valueHigh, stride, stride);
  return true;
}

// ---- Resampling ----

struct Region {
  // Filled by position from braces in Resample8u and Resample16u; reordering these same-typed
  // fields would mix up sizes and strides without a compile error.
  int32_t srcWidth, srcHeight, dstWidth, dstHeight, srcStride, dstStride;
};

// Bicubic convolution (a = -0.5) in Q13. Twice the 1-D kernel at offsets -1, 0, 1, 2 as
// coefficients of t^0 .. t^3.
constexpr int32_t kCubic[4][4] = {{0, -1, 2, -1}, {2, 0, -5, 3}, {0, 1, 4, -3}, {0, 0, -1, 1}};

// Weight of neighbour (row r, column q): 4 * ky(r) * kx(q) expanded into monomials x^a y^b
// evaluated in Q13, then divided by 4.
int32_t CubicWeight(int32_t r, int32_t q, const int32_t (&X)[4], const int32_t (&Y)[4]) {
  // Coefficient products reach at most 25 in magnitude and monomials at most 8192, so sixteen
  // terms stay far inside 32 bits. With x halfway (4096) and y at 0, row r = 1 gets the weights
  // -512, 4608, 4608, -512, which add up to 8192, that is 1.0.
  int32_t sum = 0;
  for (int32_t a = 0; a < 4; ++a) {
    for (int32_t b = 0; b < 4; ++b) {
      const int32_t c = kCubic[q][a] * kCubic[r][b];
      if (c == 0) continue;
      int32_t monomial;
      if (a > 0 && b > 0) {
        // The product of two Q13 values is Q26, so the shift brings it back to Q13.
        monomial = (X[a] * Y[b]) >> 13;
      } else if (a > 0) {
        monomial = X[a];
      } else if (b > 0) {
        monomial = Y[b];
      } else {
        // Both exponents are zero, so the monomial is 1, which is 8192 in Q13.
        monomial = 8192;
      }
      sum += c * monomial;
    }
  }
  return sum >> 2;
}

// Expects a Q13 fraction from 0 to 8191 and returns its powers 0 to 3 in the same scale: 4096 (one
// half) gives 8192, 4096, 2048, 1024. Each product is shifted back before the next one, which
// keeps it within 32 bits.
void Powers(int32_t fraction, int32_t (&p)[4]) {
  p[0] = 8192;
  p[1] = fraction;
  p[2] = (p[1] * p[1]) >> 13;
  p[3] = (p[1] * p[2]) >> 13;
}

// Step of the bicubic mapping; the products are formed in 64 bits so that large sizes
// cannot overflow.
int32_t CubicStep(int32_t src, int32_t dst) {
  // The step is the size ratio in Q13, reduced by one further dst-th part. For src 4 and dst 8 it
  // is 4096 - 512 = 3584, so the last position is 7 * 3584 = 25088, just past sample 3. A dst of 1
  // yields step 0.
  const int64_t scaled = static_cast<int64_t>(src) * 8192;
  const int64_t square = static_cast<int64_t>(dst) * dst;
  return static_cast<int32_t>(scaled / dst - scaled / square);
}

// Each output sample is a weighted sum of a 4 x 4 neighbourhood. The row pointers and powers of y
// are prepared once per output row, those of x once per sample. Limiting to min and max happens
// here, so this mode needs no replacement pass afterwards.
template <class T>
void Bicubic(const T* src, T* dst, const Region& g, T min, T max) {
  const int32_t stepX = CubicStep(g.srcWidth, g.dstWidth);
  const int32_t stepY = CubicStep(g.srcHeight, g.dstHeight);
  // The limits are scaled to Q13 so that they can be compared with the weighted sum before it is
  // rounded.
  const int64_t low = static_cast<int64_t>(min) * 8192, high = static_cast<int64_t>(max) * 8192;
  int64_t y = 0;
  for (int32_t i = 0; i < g.dstHeight; ++i, y += stepY) {
    const int32_t y0 = static_cast<int32_t>(y >> 13);
    int32_t Y[4];
    Powers(static_cast<int32_t>(y & 8191), Y);
    const T* rows[4];
    for (int32_t r = 0; r < 4; ++r) {
      // Neighbours outside the source repeat the border row: y0 = 0 selects rows 0, 0, 1, 2. This
      // also makes sources with fewer than four rows usable.
      rows[r] = RowAt(src, g.srcStride, std::clamp(y0 - 1 + r, 0, g.srcHeight - 1));
    }
    T* d = RowAt(dst, g.dstStride, i);
    int64_t x = 0;
    for (int32_t j = 0; j < g.dstWidth; ++j, x += stepX) {
      const int32_t x0 = static_cast<int32_t>(x >> 13);
      int32_t X[4];
      Powers(static_cast<int32_t>(x & 8191), X);
      int32_t cols[4];
      for (int32_t q = 0; q < 4; ++q) cols[q] = std::clamp(x0 - 1 + q, 0, g.srcWidth - 1);
      int64_t sum = 0;
      for (int32_t r = 0; r < 4; ++r) {
        for (int32_t q = 0; q < 4; ++q) {
          sum += static_cast<int64_t>(rows[r][cols[q]]) * CubicWeight(r, q, X, Y);
        }
      }
      // The kernel has negative weights, so the sum can leave the range of the source samples.
      // Limiting it before the cast keeps such values from wrapping in T.
      if (sum <= low) {
        d[j] = min;
      } else if (sum >= high) {
        d[j] = max;
      } else {
        // Adding half a unit rounds to nearest: 100.5 is 823296 in Q13, and (823296 + 4096) >> 13
        // gives 101.
        d[j] = static_cast<T>((sum + 4096) >> 13);
      }
    }
  }
}

// Step of the bilinear and nearest mappings; a destination of one sample keeps position 0
// instead of dividing by zero.
uint32_t LinearStep(int32_t src, int32_t dst, int32_t bits) {
  if (dst <= 1) return 0;
  // Maps first sample to first and last towards last: src 4, dst 7 and 14 bits give 49152 / 6 =
  // 8192, half a sample per step. Truncation can only shorten the step, so accumulated positions
  // never pass src - 1. The shift must fit 32 bits, which the size limits in Resample ensure.
  return (static_cast<uint32_t>(src - 1) << bits) / static_cast<uint32_t>(dst - 1);
}

template <class T>
void Bilinear(const T* src, T* dst, const Region& g) {
  const uint32_t stepX = LinearStep(g.srcWidth, g.dstWidth, 14);
  const uint32_t stepY = LinearStep(g.srcHeight, g.dstHeight, 14);
  uint32_t y = 0;
  for (int32_t i = 0; i < g.dstHeight; ++i, y += stepY) {
    const int32_t y0 = static_cast<int32_t>(y >> 14);
    const int32_t fy = static_cast<int32_t>(y & 16383);
    // A source of one row has no row below: the neighbour is clamped (its weight is 0).
    const T* top = RowAt(src, g.srcStride, y0);
    const T* below = RowAt(src, g.srcStride, std::min(y0 + 1, g.srcHeight - 1));
    T* d = RowAt(dst, g.dstStride, i);
    const bool lastRow = i == g.dstHeight - 1;
    uint32_t x = 0;
    for (int32_t j = 0; j < g.dstWidth; ++j, x += stepX) {
      const int32_t x0 = static_cast<int32_t>(x >> 14);
      if (lastRow || j == g.dstWidth - 1) {
        d[j] = top[x0];
        continue;
      }
      const int32_t fx = static_cast<int32_t>(x & 16383);
      // The clamp only takes effect for a source one column wide, where the step and therefore fx
      // are 0.
      const int32_t x1 = std::min(x0 + 1, g.srcWidth - 1);
      // Blends horizontally in Q14 and rounds: samples 10 and 20 with fx 4096 give (40960 + 163840
      // + 8192) >> 14 = 13.
      const int32_t t = ((top[x1] - top[x0]) * fx + top[x0] * 16384 + 8192) >> 14;
      const int32_t b = ((below[x1] - below[x0]) * fx + below[x0] * 16384 + 8192) >> 14;
      // The vertical blend works on the two already rounded row results, so t = 13, b = 17 and fy
      // = 8192 give 15.
      d[j] = static_cast<T>(((b - t) * fy + t * 16384 + 8192) >> 14);
    }
  }
}

template <class T>
void Nearest(const T* src, T* dst, const Region& g) {
  const uint32_t stepX = LinearStep(g.srcWidth, g.dstWidth, 16);
  const uint32_t stepY = LinearStep(g.srcHeight, g.dstHeight, 16);
  // Starting at half a sample (32768 in Q16) turns the truncating shift into rounding to nearest.
  // For src 4 and dst 7 the rows read are 0, 1, 1, 2, 2, 3, 3.
  uint32_t y = 32768;
  for (int32_t i = 0; i < g.dstHeight; ++i, y += stepY) {
    const T* s = RowAt(src, g.srcStride, static_cast<int32_t>(y >> 16));
    T* d = RowAt(dst, g.dstStride, i);
    uint32_t x = 32768;
    for (int32_t j = 0; j < g.dstWidth; ++j, x += stepX) d[j] = s[x >> 16];
  }
}

template <class T>
bool Resample(BufferTools& tools, const T* src, T* dst, const Region& g, int32_t mode, T min,
              T max) {
  // Equal pointers are refused because later outputs still read source samples that earlier writes
  // would have overwritten.
  if (src == nullptr || dst == nullptr || src == dst) return false;
  if (mode < 0 || mode > 2) return false;
  // Empty sizes are refused: they would divide by zero or address nothing sensible.
  if (g.srcWidth <= 0 || g.srcHeight <= 0 || g.dstWidth <= 0 || g.dstHeight <= 0) return false;
  if (mode == 0) {
    Bicubic(src, dst, g, min, max);
    return true;
  }
  if (mode == 1) {
    // Below 2^18 samples, (size - 1) << 14 still fits the unsigned 32-bit position.
    if (g.srcWidth >= 262144 || g.srcHeight >= 262144) return false;
    Bilinear(src, dst, g);
  } else {
    // Nearest uses 16 fraction bits, so its limit is lower: sizes below 2^16 leave room for the
    // shift and the half-sample start.
    if (g.srcWidth >= 65536 || g.srcHeight >= 65536) return false;
    Nearest(src, dst, g);
  }
  // Passing min and max both as bounds and as replacements makes this a clamp. It runs on the
  // finished destination, and its result becomes the result of the resampling. The constexpr
  // branch compiles only the call that matches T.
  if constexpr (sizeof(T) == 1) {
    return tools.ReplaceOutOfRangeInPlace8u(dst, g.dstWidth, g.dstHeight, min, max, min, max,
                                            g.dstStride);
  } else {
    return tools.ReplaceOutOfRangeInPlace16u(dst, g.dstWidth, g.dstHeight, min, max, min, max,
                                             g.dstStride);
  }
}

}  // namespace

bool BufferTools::Resample8u(const uint8_t* src, uint8_t* dst, const int32_t& srcWidth,
                             const int32_t& srcHeight, const int32_t& dstWidth,
                             const int32_t& dstHeight, const int32_t& mode,
                             const int32_t& srcStride, const int32_t& dstStride, const uint8_t& min,
                             const uint8_t& max) {
  // The braces follow the field order of Region: source size, destination size, then strides.
  return Resample(*this, src, dst, {srcWidth, srcHeight, dstWidth, dstHeight, srcStride, dstStride},
                  mode, min, max);
}

bool BufferTools::Resample16u(const uint16_t* src, uint16_t* dst, const int32_t& srcWidth,
                              const int32_t& srcHeight, const int32_t& dstWidth,
                              const int32_t& dstHeight, const int32_t& mode,
                              const int32_t& srcStride, const int32_t& dstStride,
                              const uint16_t& min, const uint16_t& max) {
  return Resample(*this, src, dst, {srcWidth, srcHeight, dstWidth, dstHeight, srcStride, dstStride},
                  mode, min, max);
}

bool BufferTools::ReplaceOutOfRange8u(const uint8_t* src, uint8_t* dst, const int32_t& width,
                                      const int32_t& height, uint8_t low, uint8_t high,
                                      uint8_t valueLow, uint8_t valueHigh, const int32_t& srcStride,
                                      const int32_t& dstStride) {
  return ReplaceOutOfRange(*this, src, dst, width, height, low, high, valueLow, valueHigh,
                           srcStride, dstStride);
}

bool BufferTools::ReplaceOutOfRange16u(const uint16_t* src, uint16_t* dst, const int32_t& width,
                                       const int32_t& height, uint16_t low, uint16_t high,
                                       uint16_t valueLow, uint16_t valueHigh,
                                       const int32_t& srcStride, const int32_t& dstStride) {
  return ReplaceOutOfRange(*this, src, dst, width, height, low, high, valueLow, valueHigh,
                           srcStride, dstStride);
}

// Only this sample type has the marker pair of IsIdentityPair; passing it turns the call into a
// plain copy.
bool BufferTools::ReplaceOutOfRange32f(const float* src, float* dst, const int32_t& width,
                                       const int32_t& height, float low, float high, float valueLow,
                                       float valueHigh, const int32_t& srcStride,
                                       const int32_t& dstStride) {
  return ReplaceOutOfRange(*this, src, dst, width, height, low, high, valueLow, valueHigh,
                           srcStride, dstStride);
}

// Resample calls this on its own output for modes 1 and 2, so a change in what it accepts also
// changes which resampling calls succeed.
bool BufferTools::ReplaceOutOfRangeInPlace8u(uint8_t* data, const int32_t& width,
                                             const int32_t& height, uint8_t low, uint8_t high,
                                             uint8_t valueLow, uint8_t valueHigh,
                                             const int32_t& stride) {
  return ReplaceOutOfRangeInPlace(data, width, height, low, high, valueLow, valueHigh, stride);
}

bool BufferTools::ReplaceOutOfRangeInPlace16u(uint16_t* data, const int32_t& width,
                                              const int32_t& height, uint16_t low, uint16_t high,
                                              uint16_t valueLow, uint16_t valueHigh,
                                              const int32_t& stride) {
  return ReplaceOutOfRangeInPlace(data, width, height, low, high, valueLow, valueHigh, stride);
}

bool BufferTools::ReplaceOutOfRangeInPlace32f(float* data, const int32_t& width,
                                              const int32_t& height, float low, float high,
                                              float valueLow, float valueHigh,
                                              const int32_t& stride) {
  return ReplaceOutOfRangeInPlace(data, width, height, low, high, valueLow, valueHigh, stride);
}
