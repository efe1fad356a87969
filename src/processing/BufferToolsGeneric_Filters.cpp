// Square-window filters and morphology, portable variant.

#include "processing/BufferTools.h"

// Not built yet: every operation of this family answers failure.

bool BufferTools::FilterBox8u(const uint8_t*, uint8_t*, const int32_t&, const int32_t&,
                              const int32_t&, const int32_t&, const int32_t&) {
  return false;
}

bool BufferTools::FilterBox16u(const uint16_t*, uint16_t*, const int32_t&, const int32_t&,
                               const int32_t&, const int32_t&, const int32_t&) {
  return false;
}

bool BufferTools::Erode8u(const uint8_t*, uint8_t*, const int32_t&, const int32_t&, const int32_t&,
                          const int32_t&, const int32_t&) {
  return false;
}

bool BufferTools::Erode16u(const uint16_t*, uint16_t*, const int32_t&, const int32_t&,
                           const int32_t&, const int32_t&, const int32_t&) {
  return false;
}

bool BufferTools::Dilate8u(const uint8_t*, uint8_t*, const int32_t&, const int32_t&, const int32_t&,
                           const int32_t&, const int32_t&) {
  return false;
}

bool BufferTools::Dilate16u(const uint16_t*, uint16_t*, const int32_t&, const int32_t&,
                            const int32_t&, const int32_t&, const int32_t&) {
  return false;
}

bool BufferTools::FilterMedian8u(const uint8_t*, uint8_t*, const int32_t&, const int32_t&,
                                 const int32_t&, const int32_t&, const int32_t&) {
  return false;
}

bool BufferTools::FilterMedian16u(const uint16_t*, uint16_t*, const int32_t&, const int32_t&,
                                  const int32_t&, const int32_t&, const int32_t&) {
  return false;
}

bool BufferTools::MorphGradient8u(const uint8_t*, uint8_t*, const int32_t&, const int32_t&,
                                  const int32_t&, const int32_t&, const int32_t&) {
  return false;
}

bool BufferTools::MorphGradient16u(const uint16_t*, uint16_t*, const int32_t&, const int32_t&,
                                   const int32_t&, const int32_t&, const int32_t&) {
  return false;
}
