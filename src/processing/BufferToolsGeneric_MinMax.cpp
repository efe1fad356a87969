// Minimum and maximum of two buffers, portable variant.

#include "processing/BufferTools.h"
#include "processing/BufferToolsMinMax.h"

using buffertools::Max2BuffersTemplate;
using buffertools::Min2BuffersTemplate;
using buffertools::MinMax2BuffersTemplate;

// The kernel is chosen at compile time: the template argument fixes the sample type and the
// operation, while the driver takes this object, the three buffers and their strides. Its bool is
// returned unchanged, so success and failure are decided there and not here.
bool BufferTools::Max2Buffers8u(const uint8_t* src1, const uint8_t* src2, uint8_t* dst,
                                const int32_t& width, const int32_t& height,
                                const int32_t& src1Stride, const int32_t& src2Stride,
                                const int32_t& dstStride) {
  return buffertools::TwoBufferOperation<Max2BuffersTemplate<uint8_t>>(
      *this, src1, src2, dst, width, height, src1Stride, src2Stride, dstStride);
}

// Sample width is part of the kernel type, so the uint16_t argument must match the pointer types
// here.
bool BufferTools::Max2Buffers16u(const uint16_t* src1, const uint16_t* src2, uint16_t* dst,
                                 const int32_t& width, const int32_t& height,
                                 const int32_t& src1Stride, const int32_t& src2Stride,
                                 const int32_t& dstStride) {
  return buffertools::TwoBufferOperation<Max2BuffersTemplate<uint16_t>>(
      *this, src1, src2, dst, width, height, src1Stride, src2Stride, dstStride);
}

// Takes the same driver and argument order as Max2Buffers8u; only the kernel differs, so a change
// to the driver reaches the minimum and maximum forms alike.
bool BufferTools::Min2Buffers8u(const uint8_t* src1, const uint8_t* src2, uint8_t* dst,
                                const int32_t& width, const int32_t& height,
                                const int32_t& src1Stride, const int32_t& src2Stride,
                                const int32_t& dstStride) {
  return buffertools::TwoBufferOperation<Min2BuffersTemplate<uint8_t>>(
      *this, src1, src2, dst, width, height, src1Stride, src2Stride, dstStride);
}

bool BufferTools::Min2Buffers16u(const uint16_t* src1, const uint16_t* src2, uint16_t* dst,
                                 const int32_t& width, const int32_t& height,
                                 const int32_t& src1Stride, const int32_t& src2Stride,
                                 const int32_t& dstStride) {
  return buffertools::TwoBufferOperation<Min2BuffersTemplate<uint16_t>>(
      *this, src1, src2, dst, width, height, src1Stride, src2Stride, dstStride);
}

// One call fills two destinations, each with its own stride. The minimum comes before the maximum
// in both the pointers and the strides; as the types are identical, a swapped pair would still
// compile and silently exchange the results.
bool BufferTools::MinMax2Buffers8u(const uint8_t* src1, const uint8_t* src2, uint8_t* dstMin,
                                   uint8_t* dstMax, const int32_t& width, const int32_t& height,
                                   const int32_t& src1Stride, const int32_t& src2Stride,
                                   const int32_t& dstMinStride, const int32_t& dstMaxStride) {
  return buffertools::MinMaxOperation<MinMax2BuffersTemplate<uint8_t>>(
      *this, src1, src2, dstMin, dstMax, width, height, src1Stride, src2Stride, dstMinStride,
      dstMaxStride);
}

// Keep this argument order in step with the 8-bit form, because both go through MinMaxOperation
// and differ only in the kernel's sample type.
bool BufferTools::MinMax2Buffers16u(const uint16_t* src1, const uint16_t* src2, uint16_t* dstMin,
                                    uint16_t* dstMax, const int32_t& width, const int32_t& height,
                                    const int32_t& src1Stride, const int32_t& src2Stride,
                                    const int32_t& dstMinStride, const int32_t& dstMaxStride) {
  return buffertools::MinMaxOperation<MinMax2BuffersTemplate<uint16_t>>(
      *this, src1, src2, dstMin, dstMax, width, height, src1Stride, src2Stride, dstMinStride,
      dstMaxStride);
}
