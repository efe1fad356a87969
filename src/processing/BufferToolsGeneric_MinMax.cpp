// Minimum and maximum of two buffers, portable variant.

#include "processing/BufferTools.h"

// Not built yet: every operation of this family answers failure.

bool BufferTools::Max2Buffers8u(const uint8_t*, const uint8_t*, uint8_t*, const int32_t&,
                                const int32_t&, const int32_t&, const int32_t&, const int32_t&) {
  return false;
}

bool BufferTools::Max2Buffers16u(const uint16_t*, const uint16_t*, uint16_t*, const int32_t&,
                                 const int32_t&, const int32_t&, const int32_t&, const int32_t&) {
  return false;
}

bool BufferTools::Min2Buffers8u(const uint8_t*, const uint8_t*, uint8_t*, const int32_t&,
                                const int32_t&, const int32_t&, const int32_t&, const int32_t&) {
  return false;
}

bool BufferTools::Min2Buffers16u(const uint16_t*, const uint16_t*, uint16_t*, const int32_t&,
                                 const int32_t&, const int32_t&, const int32_t&, const int32_t&) {
  return false;
}

bool BufferTools::MinMax2Buffers8u(const uint8_t*, const uint8_t*, uint8_t*, uint8_t*,
                                   const int32_t&, const int32_t&, const int32_t&, const int32_t&,
                                   const int32_t&, const int32_t&) {
  return false;
}

bool BufferTools::MinMax2Buffers16u(const uint16_t*, const uint16_t*, uint16_t*, uint16_t*,
                                    const int32_t&, const int32_t&, const int32_t&, const int32_t&,
                                    const int32_t&, const int32_t&) {
  return false;
}
