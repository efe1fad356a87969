// Convolution with a rectangular kernel, portable variant.

#include "processing/BufferTools.h"

// Not built yet: every operation of this family answers failure.

bool BufferTools::Convolve8u(const uint8_t*, uint8_t*, const int32_t&, const int32_t&,
                             const int32_t*, const int32_t&, const int32_t&, const int32_t&,
                             const int32_t&, const int32_t&, const int32_t&, const int32_t&) {
  return false;
}

bool BufferTools::Convolve16u(const uint16_t*, uint16_t*, const int32_t&, const int32_t&,
                              const int32_t*, const int32_t&, const int32_t&, const int32_t&,
                              const int32_t&, const int32_t&, const int32_t&, const int32_t&) {
  return false;
}

bool BufferTools::Convolve8s(const int8_t*, int8_t*, const int32_t&, const int32_t&, const int32_t*,
                             const int32_t&, const int32_t&, const int32_t&, const int32_t&,
                             const int32_t&, const int32_t&, const int32_t&) {
  return false;
}

bool BufferTools::Convolve16s(const int16_t*, int16_t*, const int32_t&, const int32_t&,
                              const int32_t*, const int32_t&, const int32_t&, const int32_t&,
                              const int32_t&, const int32_t&, const int32_t&, const int32_t&) {
  return false;
}

bool BufferTools::Convolve32f(const float*, float*, const int32_t&, const int32_t&, const float*,
                              const int32_t&, const int32_t&, const int32_t&, const int32_t&,
                              const int32_t&, const int32_t&) {
  return false;
}
