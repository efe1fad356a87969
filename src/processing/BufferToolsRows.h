#pragma once
// Row addressing shared by the buffer-operation bodies: strides are in bytes, samples
// are typed.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace buffertools {

template <class T>
inline T* AddBytes(T* p, std::ptrdiff_t bytes) {
  using Byte = std::conditional_t<std::is_const_v<T>, const unsigned char, unsigned char>;
  return reinterpret_cast<T*>(reinterpret_cast<Byte*>(p) + bytes);
}

template <class T>
inline T* RowAt(T* base, int32_t stride, std::ptrdiff_t y) {
  return AddBytes(base, static_cast<std::ptrdiff_t>(stride) * y);
}

template <class T>
inline T* SampleAt(T* base, int32_t stride, std::ptrdiff_t x, std::ptrdiff_t y) {
  return RowAt(base, stride, y) + x;
}

template <class T>
inline T Clamp(T v, T lo, T hi) {
  return v < lo ? lo : (v > hi ? hi : v);
}

// The scaled product of two samples, the one answer of every variant's multiplication:
// (a * b + r) >> shift with the shift taken modulo 32 and r = 2^(shift - 1) - 1 (halves round
// down, other fractions to nearest), saturated into the sample type. The product is kept in 64
// bits: a 16-bit product plus the rounding term can pass 32 bits.
template <class T>
inline T ScaledProduct(T a, T b, int32_t shift) {
  const int32_t s = shift & 31;
  const int64_t r = s >= 1 ? (int64_t{1} << (s - 1)) - 1 : 0;
  return static_cast<T>(Clamp<int64_t>((static_cast<int64_t>(a) * b + r) >> s,
                                       std::numeric_limits<T>::min(),
                                       std::numeric_limits<T>::max()));
}

// A float sample as an integer sample, the one answer of every variant: rounded to nearest
// with ties to even, then saturated into the sample type for every magnitude (infinities
// included); not-a-number gives 0.
template <class D>
inline D RoundSaturate(float v) {
  if (std::isnan(v)) return 0;
  const float r = std::nearbyint(v);
  if (r <= static_cast<float>(std::numeric_limits<D>::min())) return std::numeric_limits<D>::min();
  if (r >= static_cast<float>(std::numeric_limits<D>::max())) return std::numeric_limits<D>::max();
  return static_cast<D>(r);
}

// dst = f(src) sample by sample, row by row; false for a null address.
template <class S, class D, class F>
bool MapRows(const S* src, D* dst, int32_t width, int32_t height, int32_t srcStride,
             int32_t dstStride, F f) {
  if (src == nullptr || dst == nullptr) return false;
  for (int32_t y = 0; y < height; ++y) {
    const S* s = RowAt(src, srcStride, y);
    D* d = RowAt(dst, dstStride, y);
    for (int32_t x = 0; x < width; ++x) d[x] = f(s[x]);
  }
  return true;
}

}  // namespace buffertools

#include "processing/BufferTools.h"

namespace buffertools {

// The copies and frame copies of the current variant by sample size (1, 2 or 4 bytes),
// used by operations whose parameters make them a copy and to complete a frame.
template <class T>
bool CopyPlane(BufferTools& tools, const T* src, T* dst, int32_t width, int32_t height,
               int32_t srcStep, int32_t dstStep) {
  static_assert(sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4);
  if constexpr (sizeof(T) == 1) {
    return tools.Copy8u(reinterpret_cast<const uint8_t*>(src), reinterpret_cast<uint8_t*>(dst),
                        width, height, srcStep, dstStep);
  } else if constexpr (sizeof(T) == 2) {
    return tools.Copy16u(reinterpret_cast<const uint16_t*>(src), reinterpret_cast<uint16_t*>(dst),
                         width, height, srcStep, dstStep);
  } else {
    return tools.Copy32(src, dst, width, height, srcStep, dstStep);
  }
}

template <class T>
bool CopyFramePlane(BufferTools& tools, const T* src, T* dst, int32_t width, int32_t height,
                    int32_t left, int32_t right, int32_t top, int32_t bottom, int32_t srcStep,
                    int32_t dstStep) {
  static_assert(sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4);
  if constexpr (sizeof(T) == 1) {
    return tools.CopyFrame8u(reinterpret_cast<const uint8_t*>(src), reinterpret_cast<uint8_t*>(dst),
                             width, height, left, right, top, bottom, srcStep, dstStep);
  } else if constexpr (sizeof(T) == 2) {
    return tools.CopyFrame16u(reinterpret_cast<const uint16_t*>(src),
                              reinterpret_cast<uint16_t*>(dst), width, height, left, right, top,
                              bottom, srcStep, dstStep);
  } else {
    return tools.CopyFrame32(src, dst, width, height, left, right, top, bottom, srcStep, dstStep);
  }
}

}  // namespace buffertools
