// Quarter-turn rotation and flips, portable variant.

#include "processing/BufferTools.h"

// Not built yet: every operation of this family answers failure.

bool BufferTools::RotateQuarter8u(const uint8_t*, uint8_t*, const int32_t&, const int32_t&,
                                  const int32_t&, const int32_t&, const int32_t&) {
  return false;
}

bool BufferTools::RotateQuarter16u(const uint16_t*, uint16_t*, const int32_t&, const int32_t&,
                                   const int32_t&, const int32_t&, const int32_t&) {
  return false;
}

bool BufferTools::Flip8u(const uint8_t*, uint8_t*, const int32_t&, const int32_t&, const int32_t&,
                         const int32_t&, const int32_t&) {
  return false;
}

bool BufferTools::Flip16u(const uint16_t*, uint16_t*, const int32_t&, const int32_t&,
                          const int32_t&, const int32_t&, const int32_t&) {
  return false;
}
