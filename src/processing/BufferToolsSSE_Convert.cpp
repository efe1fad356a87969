// Sample widening, vectorised variant.

#include "processing/BufferToolsMMX.h"

// The vectorised bodies come with the family; until then the portable ones run.

bool BufferToolsMMX::Convert8uTo16u(const uint8_t* src, uint16_t* dst, const int32_t& width,
                                    const int32_t& height, const int32_t& srcStride,
                                    const int32_t& dstStride) {
  return BufferTools::Convert8uTo16u(src, dst, width, height, srcStride, dstStride);
}
