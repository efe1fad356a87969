// Resampling and out-of-range replacement, portable variant.

#include "processing/BufferTools.h"

// Not built yet: every operation of this family answers failure.

bool BufferTools::Resample8u(const uint8_t*, uint8_t*, const int32_t&, const int32_t&,
                             const int32_t&, const int32_t&, const int32_t&, const int32_t&,
                             const int32_t&, const uint8_t&, const uint8_t&) {
  return false;
}

bool BufferTools::Resample16u(const uint16_t*, uint16_t*, const int32_t&, const int32_t&,
                              const int32_t&, const int32_t&, const int32_t&, const int32_t&,
                              const int32_t&, const uint16_t&, const uint16_t&) {
  return false;
}

bool BufferTools::ReplaceOutOfRange8u(const uint8_t*, uint8_t*, const int32_t&, const int32_t&,
                                      uint8_t, uint8_t, uint8_t, uint8_t, const int32_t&,
                                      const int32_t&) {
  return false;
}

bool BufferTools::ReplaceOutOfRange16u(const uint16_t*, uint16_t*, const int32_t&, const int32_t&,
                                       uint16_t, uint16_t, uint16_t, uint16_t, const int32_t&,
                                       const int32_t&) {
  return false;
}

bool BufferTools::ReplaceOutOfRange32f(const float*, float*, const int32_t&, const int32_t&, float,
                                       float, float, float, const int32_t&, const int32_t&) {
  return false;
}

bool BufferTools::ReplaceOutOfRangeInPlace8u(uint8_t*, const int32_t&, const int32_t&, uint8_t,
                                             uint8_t, uint8_t, uint8_t, const int32_t&) {
  return false;
}

bool BufferTools::ReplaceOutOfRangeInPlace16u(uint16_t*, const int32_t&, const int32_t&, uint16_t,
                                              uint16_t, uint16_t, uint16_t, const int32_t&) {
  return false;
}

bool BufferTools::ReplaceOutOfRangeInPlace32f(float*, const int32_t&, const int32_t&, float, float,
                                              float, float, const int32_t&) {
  return false;
}
