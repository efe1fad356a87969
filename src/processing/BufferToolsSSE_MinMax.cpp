// Minimum and maximum of two 8-bit buffers, vectorised variant.

#include "processing/BufferToolsMMX.h"

// The vectorised bodies come with the family; until then the portable ones run.

bool BufferToolsMMX::Max2Buffers8u(const uint8_t* src1, const uint8_t* src2, uint8_t* dst,
                                   const int32_t& width, const int32_t& height,
                                   const int32_t& src1Stride, const int32_t& src2Stride,
                                   const int32_t& dstStride) {
  return BufferTools::Max2Buffers8u(src1, src2, dst, width, height, src1Stride, src2Stride,
                                    dstStride);
}

bool BufferToolsMMX::Min2Buffers8u(const uint8_t* src1, const uint8_t* src2, uint8_t* dst,
                                   const int32_t& width, const int32_t& height,
                                   const int32_t& src1Stride, const int32_t& src2Stride,
                                   const int32_t& dstStride) {
  return BufferTools::Min2Buffers8u(src1, src2, dst, width, height, src1Stride, src2Stride,
                                    dstStride);
}

bool BufferToolsMMX::MinMax2Buffers8u(const uint8_t* src1, const uint8_t* src2, uint8_t* dstMin,
                                      uint8_t* dstMax, const int32_t& width, const int32_t& height,
                                      const int32_t& src1Stride, const int32_t& src2Stride,
                                      const int32_t& dstMinStride, const int32_t& dstMaxStride) {
  return BufferTools::MinMax2Buffers8u(src1, src2, dstMin, dstMax, width, height, src1Stride,
                                       src2Stride, dstMinStride, dstMaxStride);
}
