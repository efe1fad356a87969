// Region statistics, portable variant.

#include "processing/BufferTools.h"

// Not built yet: every operation of this family answers failure.

int32_t BufferTools::CountInRange8u(const uint8_t*, const int32_t&, const int32_t&, const int32_t&,
                                    const int32_t&, const int32_t&) {
  return -1;
}

int32_t BufferTools::CountInRange16u(const uint16_t*, const int32_t&, const int32_t&,
                                     const int32_t&, const int32_t&, const int32_t&) {
  return -1;
}

float BufferTools::PercentInRange8u(const uint8_t*, const int32_t&, const int32_t&, const int32_t&,
                                    const int32_t&, const int32_t&) {
  return 0.0f;
}

float BufferTools::PercentInRange16u(const uint16_t*, const int32_t&, const int32_t&,
                                     const int32_t&, const int32_t&, const int32_t&) {
  return 0.0f;
}

float BufferTools::Mean8u(const uint8_t*, const int32_t&, const int32_t&, const int32_t&) {
  return 0.0f;
}

float BufferTools::Mean16u(const uint16_t*, const int32_t&, const int32_t&, const int32_t&) {
  return 0.0f;
}

bool BufferTools::MeanStdDev8u(const uint8_t*, const int32_t&, const int32_t&, float*, float*,
                               const int32_t&) {
  return false;
}

bool BufferTools::MeanStdDev16u(const uint16_t*, const int32_t&, const int32_t&, float*, float*,
                                const int32_t&) {
  return false;
}

bool BufferTools::Min8u(const uint8_t*, const int32_t&, const int32_t&, uint8_t*, const int32_t&) {
  return false;
}

bool BufferTools::Min16u(const uint16_t*, const int32_t&, const int32_t&, uint16_t*,
                         const int32_t&) {
  return false;
}

bool BufferTools::Min32f(const float*, const int32_t&, const int32_t&, float*, const int32_t&) {
  return false;
}

bool BufferTools::Max8u(const uint8_t*, const int32_t&, const int32_t&, uint8_t*, const int32_t&) {
  return false;
}

bool BufferTools::Max16u(const uint16_t*, const int32_t&, const int32_t&, uint16_t*,
                         const int32_t&) {
  return false;
}

bool BufferTools::Max32f(const float*, const int32_t&, const int32_t&, float*, const int32_t&) {
  return false;
}

bool BufferTools::MinMax8u(const uint8_t*, const int32_t&, const int32_t&, uint8_t*, uint8_t*,
                           const int32_t&) {
  return false;
}

bool BufferTools::MinMax16u(const uint16_t*, const int32_t&, const int32_t&, uint16_t*, uint16_t*,
                            const int32_t&) {
  return false;
}

bool BufferTools::MinMax32f(const float*, const int32_t&, const int32_t&, float*, float*,
                            const int32_t&) {
  return false;
}

bool BufferTools::Histogram8u(const uint8_t*, const int32_t&, const int32_t&, const int32_t&,
                              int32_t*, int32_t) {
  return false;
}

bool BufferTools::Histogram16u(const uint16_t*, const int32_t&, const int32_t&, const int32_t&,
                               int32_t*, int32_t) {
  return false;
}
