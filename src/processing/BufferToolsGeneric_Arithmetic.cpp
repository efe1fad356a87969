// Pixel arithmetic, portable variant.

#include "processing/BufferTools.h"

// Not built yet: every operation of this family answers failure.

bool BufferTools::Add8u(const uint8_t*, const uint8_t*, uint8_t*, const int32_t&, const int32_t&,
                        const int32_t&, const int32_t&, const int32_t&) {
  return false;
}

bool BufferTools::Add16u(const uint16_t*, const uint16_t*, uint16_t*, const int32_t&,
                         const int32_t&, const int32_t&, const int32_t&, const int32_t&) {
  return false;
}

bool BufferTools::Add32f(const float*, const float*, float*, const int32_t&, const int32_t&,
                         const int32_t&, const int32_t&, const int32_t&) {
  return false;
}

bool BufferTools::AddConstant8u(const uint8_t*, uint8_t*, const int32_t&, const int32_t&,
                                const int32_t&, const int32_t&, const int32_t&) {
  return false;
}

bool BufferTools::AddConstant16u(const uint16_t*, uint16_t*, const int32_t&, const int32_t&,
                                 const int32_t&, const int32_t&, const int32_t&) {
  return false;
}

bool BufferTools::AddConstant8s(const int8_t*, int8_t*, const int32_t&, const int32_t&,
                                const int32_t&, const int32_t&, const int32_t&) {
  return false;
}

bool BufferTools::AddConstant16s(const int16_t*, int16_t*, const int32_t&, const int32_t&,
                                 const int32_t&, const int32_t&, const int32_t&) {
  return false;
}

bool BufferTools::AddWithOffset8u(const uint8_t*, const uint8_t*, uint8_t*, const int32_t&,
                                  const int32_t&, const int32_t&, const int32_t&, const int32_t&,
                                  const int32_t&) {
  return false;
}

bool BufferTools::AddWithOffset16u(const uint16_t*, const uint16_t*, uint16_t*, const int32_t&,
                                   const int32_t&, const int32_t&, const int32_t&, const int32_t&,
                                   const int32_t&) {
  return false;
}

bool BufferTools::SubtractWithOffset8u(const uint8_t*, const uint8_t*, uint8_t*, const int32_t&,
                                       const int32_t&, const int32_t&, const int32_t&,
                                       const int32_t&, const int32_t&) {
  return false;
}

bool BufferTools::SubtractWithOffset16u(const uint16_t*, const uint16_t*, uint16_t*, const int32_t&,
                                        const int32_t&, const int32_t&, const int32_t&,
                                        const int32_t&, const int32_t&) {
  return false;
}

bool BufferTools::AddConstant32f(const float*, float*, const float&, const int32_t&, const int32_t&,
                                 const int32_t&, const int32_t&) {
  return false;
}

bool BufferTools::Subtract8u(const uint8_t*, const uint8_t*, uint8_t*, const int32_t&,
                             const int32_t&, const int32_t&, const int32_t&, const int32_t&) {
  return false;
}

bool BufferTools::Subtract16u(const uint16_t*, const uint16_t*, uint16_t*, const int32_t&,
                              const int32_t&, const int32_t&, const int32_t&, const int32_t&) {
  return false;
}

bool BufferTools::Subtract32f(const float*, const float*, float*, const int32_t&, const int32_t&,
                              const int32_t&, const int32_t&, const int32_t&) {
  return false;
}

bool BufferTools::AbsoluteDifference8u(const uint8_t*, const uint8_t*, uint8_t*, const int32_t&,
                                       const int32_t&, const int32_t&, const int32_t&,
                                       const int32_t&) {
  return false;
}

bool BufferTools::AbsoluteDifference16u(const uint16_t*, const uint16_t*, uint16_t*, const int32_t&,
                                        const int32_t&, const int32_t&, const int32_t&,
                                        const int32_t&) {
  return false;
}

bool BufferTools::MultiplyConstant8u(const uint8_t*, uint8_t*, uint8_t, int32_t, const int32_t&,
                                     const int32_t&, const int32_t&, const int32_t&) {
  return false;
}

bool BufferTools::MultiplyConstant16u(const uint16_t*, uint16_t*, uint16_t, int32_t, const int32_t&,
                                      const int32_t&, const int32_t&, const int32_t&) {
  return false;
}

bool BufferTools::Multiply8u(const uint8_t*, const uint8_t*, uint8_t*, int32_t, const int32_t&,
                             const int32_t&, const int32_t&, const int32_t&, const int32_t&) {
  return false;
}

bool BufferTools::Multiply16u(const uint16_t*, const uint16_t*, uint16_t*, int32_t, const int32_t&,
                              const int32_t&, const int32_t&, const int32_t&, const int32_t&) {
  return false;
}

bool BufferTools::Multiply16s(const int16_t*, const int16_t*, int16_t*, int32_t, const int32_t&,
                              const int32_t&, const int32_t&, const int32_t&, const int32_t&) {
  return false;
}

bool BufferTools::MultiplyConstant32f(const float*, float*, const float&, const int32_t&,
                                      const int32_t&, const int32_t&, const int32_t&) {
  return false;
}

bool BufferTools::Multiply32f(const float*, const float*, float*, const int32_t&, const int32_t&,
                              const int32_t&, const int32_t&, const int32_t&) {
  return false;
}

bool BufferTools::XorConstant8u(const uint8_t*, uint8_t*, const uint8_t&, const int32_t&,
                                const int32_t&, const int32_t&, const int32_t&) {
  return false;
}

bool BufferTools::XorConstant16u(const uint16_t*, uint16_t*, const uint16_t&, const int32_t&,
                                 const int32_t&, const int32_t&, const int32_t&) {
  return false;
}
