// Minimum and maximum of two 8-bit buffers, vectorised variant.

#include "processing/BufferToolsMMX.h"
#include "processing/BufferToolsMinMax.h"

using namespace buffertools;

// Picks, on each call, which of two kernels computes the minimum, the maximum or both of two 8-bit
// buffers. The methods hold no pixel loop: they hand the buffers, size and strides to a shared
// driver template, with the kernel as its template argument. The driver's bool goes back to the
// caller unchanged.
bool BufferToolsMMX::Max2Buffers8u(const uint8_t* src1, const uint8_t* src2, uint8_t* dst,
                                   const int32_t& width, const int32_t& height,
                                   const int32_t& src1Stride, const int32_t& src2Stride,
                                   const int32_t& dstStride) {
  // A template argument is fixed at compile time, so the run-time choice needs two full
  // instantiations; the conditional runs just one of them. Keep both argument lists identical, or
  // results would depend on the processor.
  return IsSseAvailable()
             ? TwoBufferOperation<Max2BuffersMMX28u>(*this, src1, src2, dst, width, height,
                                                     src1Stride, src2Stride, dstStride)
             : TwoBufferOperation<Max2BuffersMMX8u>(*this, src1, src2, dst, width, height,
                                                    src1Stride, src2Stride, dstStride);
}

bool BufferToolsMMX::Min2Buffers8u(const uint8_t* src1, const uint8_t* src2, uint8_t* dst,
                                   const int32_t& width, const int32_t& height,
                                   const int32_t& src1Stride, const int32_t& src2Stride,
                                   const int32_t& dstStride) {
  return IsSseAvailable()
             ? TwoBufferOperation<Min2BuffersMMX28u>(*this, src1, src2, dst, width, height,
                                                     src1Stride, src2Stride, dstStride)
             : TwoBufferOperation<Min2BuffersMMX8u>(*this, src1, src2, dst, width, height,
                                                    src1Stride, src2Stride, dstStride);
}

// Gets both results from one driver call, using a driver that takes two destinations, each with
// its own stride.
bool BufferToolsMMX::MinMax2Buffers8u(const uint8_t* src1, const uint8_t* src2, uint8_t* dstMin,
                                      uint8_t* dstMax, const int32_t& width, const int32_t& height,
                                      const int32_t& src1Stride, const int32_t& src2Stride,
                                      const int32_t& dstMinStride, const int32_t& dstMaxStride) {
  // The minimum comes before the maximum in both pointers and strides; the types match, so a swap
  // would still compile.
  return IsSseAvailable()
             ? MinMaxOperation<MinMax2BuffersMMX28u>(*this, src1, src2, dstMin, dstMax, width,
                                                     height, src1Stride, src2Stride, dstMinStride,
                                                     dstMaxStride)
             : MinMaxOperation<MinMax2BuffersMMX8u>(*this, src1, src2, dstMin, dstMax, width,
                                                    height, src1Stride, src2Stride, dstMinStride,
                                                    dstMaxStride);
}
