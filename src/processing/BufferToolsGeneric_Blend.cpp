// Alpha blending, portable variant.

#include "processing/BufferTools.h"

// Not built yet: every operation of this family answers failure.

bool BufferTools::BlendConstAlpha8u(const uint8_t*, const uint8_t*, const uint8_t&, uint8_t*,
                                    const int32_t&, const int32_t&, const int32_t&, const int32_t&,
                                    const int32_t&) {
  return false;
}

bool BufferTools::BlendConstSecond8u(const uint8_t*, const uint8_t&, const uint8_t*, uint8_t*,
                                     const int32_t&, const int32_t&, const int32_t&, const int32_t&,
                                     const int32_t&) {
  return false;
}

bool BufferTools::BlendConstFirst8u(const uint8_t&, const uint8_t*, const uint8_t*, uint8_t*,
                                    const int32_t&, const int32_t&, const int32_t&, const int32_t&,
                                    const int32_t&) {
  return false;
}

bool BufferTools::Blend8u(const uint8_t*, const uint8_t*, const uint8_t*, uint8_t*, const int32_t&,
                          const int32_t&, const int32_t&, const int32_t&, const int32_t&,
                          const int32_t&) {
  return false;
}

bool BufferTools::BlendConstAlpha16u(const uint16_t*, const uint16_t*, const uint8_t&, uint16_t*,
                                     const int32_t&, const int32_t&, const int32_t&, const int32_t&,
                                     const int32_t&) {
  return false;
}

bool BufferTools::BlendConstSecond16u(const uint16_t*, const uint16_t&, const uint8_t*, uint16_t*,
                                      const int32_t&, const int32_t&, const int32_t&,
                                      const int32_t&, const int32_t&) {
  return false;
}

bool BufferTools::BlendConstFirst16u(const uint16_t&, const uint16_t*, const uint8_t*, uint16_t*,
                                     const int32_t&, const int32_t&, const int32_t&, const int32_t&,
                                     const int32_t&) {
  return false;
}

bool BufferTools::Blend16u(const uint16_t*, const uint16_t*, const uint8_t*, uint16_t*,
                           const int32_t&, const int32_t&, const int32_t&, const int32_t&,
                           const int32_t&, const int32_t&) {
  return false;
}
