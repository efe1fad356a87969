// Sample conversions, portable variant.

#include "processing/BufferTools.h"

// Not built yet: every operation of this family answers failure.

bool BufferTools::Convert8uTo16u(const uint8_t*, uint16_t*, const int32_t&, const int32_t&,
                                 const int32_t&, const int32_t&) {
  return false;
}

bool BufferTools::Convert16uTo8u(const uint16_t*, uint8_t*, const int32_t&, const int32_t&,
                                 const int32_t&, const int32_t&) {
  return false;
}

bool BufferTools::Convert8uTo8s(const uint8_t*, int8_t*, const int32_t&, const int32_t&,
                                const int32_t&, const int32_t&) {
  return false;
}

bool BufferTools::Convert8sTo8u(const int8_t*, uint8_t*, const int32_t&, const int32_t&,
                                const int32_t&, const int32_t&) {
  return false;
}

bool BufferTools::Convert16uTo16s(const uint16_t*, int16_t*, const int32_t&, const int32_t&,
                                  const int32_t&, const int32_t&) {
  return false;
}

bool BufferTools::Convert16sTo16u(const int16_t*, uint16_t*, const int32_t&, const int32_t&,
                                  const int32_t&, const int32_t&) {
  return false;
}

bool BufferTools::Convert8uTo32f(const uint8_t*, float*, const int32_t&, const int32_t&,
                                 const int32_t&, const int32_t&) {
  return false;
}

bool BufferTools::Convert16uTo32f(const uint16_t*, float*, const int32_t&, const int32_t&,
                                  const int32_t&, const int32_t&) {
  return false;
}

bool BufferTools::Convert16sTo32f(const int16_t*, float*, const int32_t&, const int32_t&,
                                  const int32_t&, const int32_t&) {
  return false;
}

bool BufferTools::Convert32fTo8u(const float*, uint8_t*, const int32_t&, const int32_t&,
                                 const int32_t&, const int32_t&) {
  return false;
}

bool BufferTools::Convert32fTo16u(const float*, uint16_t*, const int32_t&, const int32_t&,
                                  const int32_t&, const int32_t&) {
  return false;
}

bool BufferTools::Convert32fTo16s(const float*, int16_t*, const int32_t&, const int32_t&,
                                  const int32_t&, const int32_t&) {
  return false;
}
