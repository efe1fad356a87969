// Alpha blending, portable variant.

#include "processing/BufferTools.h"
#include "processing/BufferToolsBlend.h"

namespace {

using Blends8u =
    buffertools::BlendFamily<buffertools::BlendBaseTemplate<uint8_t, uint8_t>, uint8_t>;
using Blends16u =
    buffertools::BlendFamily<buffertools::BlendBaseTemplate<uint16_t, uint8_t>, uint16_t>;

}  // namespace

// One alpha serves the whole region, so just the two images and the destination have steps. Like
// the other seven methods, this one adds no checks of its own: it passes the tool object and its
// arguments to the blend family for its sample type and returns that result.
bool BufferTools::BlendConstAlpha8u(const uint8_t* a, const uint8_t* b, const uint8_t& alpha,
                                    uint8_t* dst, const int32_t& width, const int32_t& height,
                                    const int32_t& stepA, const int32_t& stepB,
                                    const int32_t& dstStep) {
  return Blends8u::ConstAlpha(*this, a, b, alpha, dst, width, height, stepA, stepB, dstStep);
}

// The second image is a single sample value while alpha varies by position, so `alphaStep` stands
// where a step for `b` would be.
bool BufferTools::BlendConstSecond8u(const uint8_t* a, const uint8_t& b, const uint8_t* alpha,
                                     uint8_t* dst, const int32_t& width, const int32_t& height,
                                     const int32_t& stepA, const int32_t& alphaStep,
                                     const int32_t& dstStep) {
  return Blends8u::ConstSecond(*this, a, b, alpha, dst, width, height, stepA, alphaStep, dstStep);
}

// Mirror case, with the first image constant. The steps are all int32_t, so a swapped pair would
// compile; their order must follow the pointers: `b`, `alpha`, `dst`.
bool BufferTools::BlendConstFirst8u(const uint8_t& a, const uint8_t* b, const uint8_t* alpha,
                                    uint8_t* dst, const int32_t& width, const int32_t& height,
                                    const int32_t& stepB, const int32_t& alphaStep,
                                    const int32_t& dstStep) {
  return Blends8u::ConstFirst(*this, a, b, alpha, dst, width, height, stepB, alphaStep, dstStep);
}

// The general case: both images and alpha are planes, each with its own step.
bool BufferTools::Blend8u(const uint8_t* a, const uint8_t* b, const uint8_t* alpha, uint8_t* dst,
                          const int32_t& width, const int32_t& height, const int32_t& stepA,
                          const int32_t& stepB, const int32_t& alphaStep, const int32_t& dstStep) {
  return Blends8u::Map(*this, a, b, alpha, dst, width, height, stepA, stepB, alphaStep, dstStep);
}

// Alpha stays 8-bit although the samples are 16-bit, matching the second type argument in
// Blends16u; do not widen it to the sample range.
bool BufferTools::BlendConstAlpha16u(const uint16_t* a, const uint16_t* b, const uint8_t& alpha,
                                     uint16_t* dst, const int32_t& width, const int32_t& height,
                                     const int32_t& stepA, const int32_t& stepB,
                                     const int32_t& dstStep) {
  return Blends16u::ConstAlpha(*this, a, b, alpha, dst, width, height, stepA, stepB, dstStep);
}

// The constant `b` is a 16-bit sample, while the alpha plane holds one byte per position, so its
// step normally differs from the image's.
bool BufferTools::BlendConstSecond16u(const uint16_t* a, const uint16_t& b, const uint8_t* alpha,
                                      uint16_t* dst, const int32_t& width, const int32_t& height,
                                      const int32_t& stepA, const int32_t& alphaStep,
                                      const int32_t& dstStep) {
  return Blends16u::ConstSecond(*this, a, b, alpha, dst, width, height, stepA, alphaStep, dstStep);
}

// Same argument order as the 8-bit form; the family type alone selects the 16-bit arithmetic.
bool BufferTools::BlendConstFirst16u(const uint16_t& a, const uint16_t* b, const uint8_t* alpha,
                                     uint16_t* dst, const int32_t& width, const int32_t& height,
                                     const int32_t& stepB, const int32_t& alphaStep,
                                     const int32_t& dstStep) {
  return Blends16u::ConstFirst(*this, a, b, alpha, dst, width, height, stepB, alphaStep, dstStep);
}

// Three source planes of two element sizes meet here, so `alphaStep` cannot be assumed equal to
// `stepA` or `stepB`.
bool BufferTools::Blend16u(const uint16_t* a, const uint16_t* b, const uint8_t* alpha,
                           uint16_t* dst, const int32_t& width, const int32_t& height,
                           const int32_t& stepA, const int32_t& stepB, const int32_t& alphaStep,
                           const int32_t& dstStep) {
  return Blends16u::Map(*this, a, b, alpha, dst, width, height, stepA, stepB, alphaStep, dstStep);
}
