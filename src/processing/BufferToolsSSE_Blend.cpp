// Alpha blending, vectorised variant.

#include "processing/BufferToolsMMX.h"

// The vectorised bodies come with the family; until then the portable ones run.

bool BufferToolsMMX::BlendConstAlpha8u(const uint8_t* a, const uint8_t* b, const uint8_t& alpha,
                                       uint8_t* dst, const int32_t& width, const int32_t& height,
                                       const int32_t& stepA, const int32_t& stepB,
                                       const int32_t& dstStep) {
  return BufferTools::BlendConstAlpha8u(a, b, alpha, dst, width, height, stepA, stepB, dstStep);
}

bool BufferToolsMMX::BlendConstSecond8u(const uint8_t* a, const uint8_t& b, const uint8_t* alpha,
                                        uint8_t* dst, const int32_t& width, const int32_t& height,
                                        const int32_t& stepA, const int32_t& alphaStep,
                                        const int32_t& dstStep) {
  return BufferTools::BlendConstSecond8u(a, b, alpha, dst, width, height, stepA, alphaStep,
                                         dstStep);
}

bool BufferToolsMMX::BlendConstFirst8u(const uint8_t& a, const uint8_t* b, const uint8_t* alpha,
                                       uint8_t* dst, const int32_t& width, const int32_t& height,
                                       const int32_t& stepB, const int32_t& alphaStep,
                                       const int32_t& dstStep) {
  return BufferTools::BlendConstFirst8u(a, b, alpha, dst, width, height, stepB, alphaStep, dstStep);
}

bool BufferToolsMMX::Blend8u(const uint8_t* a, const uint8_t* b, const uint8_t* alpha, uint8_t* dst,
                             const int32_t& width, const int32_t& height, const int32_t& stepA,
                             const int32_t& stepB, const int32_t& alphaStep,
                             const int32_t& dstStep) {
  return BufferTools::Blend8u(a, b, alpha, dst, width, height, stepA, stepB, alphaStep, dstStep);
}

bool BufferToolsMMX::BlendConstAlpha16u(const uint16_t* a, const uint16_t* b, const uint8_t& alpha,
                                        uint16_t* dst, const int32_t& width, const int32_t& height,
                                        const int32_t& stepA, const int32_t& stepB,
                                        const int32_t& dstStep) {
  return BufferTools::BlendConstAlpha16u(a, b, alpha, dst, width, height, stepA, stepB, dstStep);
}

bool BufferToolsMMX::BlendConstSecond16u(const uint16_t* a, const uint16_t& b, const uint8_t* alpha,
                                         uint16_t* dst, const int32_t& width, const int32_t& height,
                                         const int32_t& stepA, const int32_t& alphaStep,
                                         const int32_t& dstStep) {
  return BufferTools::BlendConstSecond16u(a, b, alpha, dst, width, height, stepA, alphaStep,
                                          dstStep);
}

bool BufferToolsMMX::BlendConstFirst16u(const uint16_t& a, const uint16_t* b, const uint8_t* alpha,
                                        uint16_t* dst, const int32_t& width, const int32_t& height,
                                        const int32_t& stepB, const int32_t& alphaStep,
                                        const int32_t& dstStep) {
  return BufferTools::BlendConstFirst16u(a, b, alpha, dst, width, height, stepB, alphaStep,
                                         dstStep);
}

bool BufferToolsMMX::Blend16u(const uint16_t* a, const uint16_t* b, const uint8_t* alpha,
                              uint16_t* dst, const int32_t& width, const int32_t& height,
                              const int32_t& stepA, const int32_t& stepB, const int32_t& alphaStep,
                              const int32_t& dstStep) {
  return BufferTools::Blend16u(a, b, alpha, dst, width, height, stepA, stepB, alphaStep, dstStep);
}
