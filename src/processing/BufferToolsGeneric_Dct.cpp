// 8 x 8 discrete cosine transform, portable variant.

#include "processing/BufferTools.h"

// Not built yet: every operation of this family answers failure.

bool BufferTools::ForwardDct8x8(const int16_t*, int16_t*) {
  return false;
}

bool BufferTools::ForwardDct8x8From8u(const uint8_t*, int16_t*, const int32_t&) {
  return false;
}

bool BufferTools::InverseDct8x8(const int16_t*, int16_t*) {
  return false;
}

bool BufferTools::InverseDct8x8To8u(const int16_t*, uint8_t*, const int32_t&) {
  return false;
}
