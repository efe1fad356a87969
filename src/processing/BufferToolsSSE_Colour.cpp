// Luminance conversion, vectorised variant.

#include "processing/BufferToolsMMX.h"

// The vectorised bodies come with the family; until then the portable ones run.

bool BufferToolsMMX::RGB2Y(const PlaneTriple* src, uint8_t* dst, const int32_t& width,
                           const int32_t& height, const int32_t& srcStep, const int32_t& dstStep) {
  return BufferTools::RGB2Y(src, dst, width, height, srcStep, dstStep);
}
