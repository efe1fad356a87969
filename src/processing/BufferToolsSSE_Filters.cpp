// Square-window filters and morphology, vectorised variant.

#include "processing/BufferToolsMMX.h"

// The vectorised bodies come with the family; until then the portable ones run.

bool BufferToolsMMX::FilterBox8u(const uint8_t* src, uint8_t* dst, const int32_t& width,
                                 const int32_t& height, const int32_t& n, const int32_t& srcStep,
                                 const int32_t& dstStep) {
  return BufferTools::FilterBox8u(src, dst, width, height, n, srcStep, dstStep);
}

bool BufferToolsMMX::FilterBox16u(const uint16_t* src, uint16_t* dst, const int32_t& width,
                                  const int32_t& height, const int32_t& n, const int32_t& srcStep,
                                  const int32_t& dstStep) {
  return BufferTools::FilterBox16u(src, dst, width, height, n, srcStep, dstStep);
}

bool BufferToolsMMX::Erode8u(const uint8_t* src, uint8_t* dst, const int32_t& width,
                             const int32_t& height, const int32_t& n, const int32_t& srcStep,
                             const int32_t& dstStep) {
  return BufferTools::Erode8u(src, dst, width, height, n, srcStep, dstStep);
}

bool BufferToolsMMX::Erode16u(const uint16_t* src, uint16_t* dst, const int32_t& width,
                              const int32_t& height, const int32_t& n, const int32_t& srcStep,
                              const int32_t& dstStep) {
  return BufferTools::Erode16u(src, dst, width, height, n, srcStep, dstStep);
}

bool BufferToolsMMX::Dilate8u(const uint8_t* src, uint8_t* dst, const int32_t& width,
                              const int32_t& height, const int32_t& n, const int32_t& srcStep,
                              const int32_t& dstStep) {
  return BufferTools::Dilate8u(src, dst, width, height, n, srcStep, dstStep);
}

bool BufferToolsMMX::Dilate16u(const uint16_t* src, uint16_t* dst, const int32_t& width,
                               const int32_t& height, const int32_t& n, const int32_t& srcStep,
                               const int32_t& dstStep) {
  return BufferTools::Dilate16u(src, dst, width, height, n, srcStep, dstStep);
}

bool BufferToolsMMX::FilterMedian8u(const uint8_t* src, uint8_t* dst, const int32_t& width,
                                    const int32_t& height, const int32_t& n, const int32_t& srcStep,
                                    const int32_t& dstStep) {
  return BufferTools::FilterMedian8u(src, dst, width, height, n, srcStep, dstStep);
}

bool BufferToolsMMX::FilterMedian16u(const uint16_t* src, uint16_t* dst, const int32_t& width,
                                     const int32_t& height, const int32_t& n,
                                     const int32_t& srcStep, const int32_t& dstStep) {
  return BufferTools::FilterMedian16u(src, dst, width, height, n, srcStep, dstStep);
}

bool BufferToolsMMX::MorphGradient8u(const uint8_t* src, uint8_t* dst, const int32_t& width,
                                     const int32_t& height, const int32_t& n,
                                     const int32_t& srcStep, const int32_t& dstStep) {
  return BufferTools::MorphGradient8u(src, dst, width, height, n, srcStep, dstStep);
}

bool BufferToolsMMX::MorphGradient16u(const uint16_t* src, uint16_t* dst, const int32_t& width,
                                      const int32_t& height, const int32_t& n,
                                      const int32_t& srcStep, const int32_t& dstStep) {
  return BufferTools::MorphGradient16u(src, dst, width, height, n, srcStep, dstStep);
}
