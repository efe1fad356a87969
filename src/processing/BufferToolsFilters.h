#pragma once
// Shared pieces of the square-window filters: window margins, the fallbacks for windows
// larger than the image, and the frame completion.

#include <cstdint>

#include "processing/BufferTools.h"
#include "processing/BufferToolsRows.h"

namespace buffertools {

// Margins of an n x n window: low (left and top) and high (right and bottom); for an even
// n the window reaches one sample further right and down.
struct WindowMargins {
  int32_t low;
  int32_t high;
  static WindowMargins Of(int32_t n) { return {n - n / 2 - 1, n / 2}; }
};

template <class T>
bool FillPlane(BufferTools& tools, T* dst, int32_t width, int32_t height, T value,
               int32_t dstStep) {
  static_assert(sizeof(T) == 1 || sizeof(T) == 2);
  if constexpr (sizeof(T) == 1) {
    const uint8_t v = value;
    return tools.Fill8u(reinterpret_cast<uint8_t*>(dst), width, height, v, dstStep);
  } else {
    const uint16_t v = value;
    return tools.Fill16u(reinterpret_cast<uint16_t*>(dst), width, height, v, dstStep);
  }
}

template <class T>
bool FillFramePlane(BufferTools& tools, T* dst, int32_t width, int32_t height, int32_t left,
                    int32_t right, int32_t top, int32_t bottom, T value, int32_t dstStep) {
  static_assert(sizeof(T) == 1 || sizeof(T) == 2);
  if constexpr (sizeof(T) == 1) {
    const uint8_t v = value;
    return tools.FillFrame8u(reinterpret_cast<uint8_t*>(dst), width, height, left, right, top,
                             bottom, v, dstStep);
  } else {
    const uint16_t v = value;
    return tools.FillFrame16u(reinterpret_cast<uint16_t*>(dst), width, height, left, right, top,
                              bottom, v, dstStep);
  }
}

// The whole output when the window does not fit (or n <= 1): a copy of the source, or zeros
// for the gradient.
template <class T>
bool SquareWindowFallback(BufferTools& tools, const T* src, T* dst, int32_t width, int32_t height,
                          int32_t n, int32_t srcStep, int32_t dstStep, bool zeroFrame);

// The frame around the interior: the source's, or zeros for the gradient.
template <class T>
bool CompleteSquareWindowFrame(BufferTools& tools, const T* src, T* dst, int32_t width,
                               int32_t height, int32_t n, int32_t srcStep, int32_t dstStep,
                               bool zeroFrame);

}  // namespace buffertools
