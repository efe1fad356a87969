// Pixel arithmetic, portable variant. Integer results saturate into the sample type;
// every destination sample depends only on the samples at its own position, so any
// operation may run in place.

#include <algorithm>
#include <limits>

#include "processing/BufferTools.h"
#include "processing/BufferToolsFilters.h"
#include "processing/BufferToolsRows.h"

using buffertools::RowAt;

namespace {

// The value arrives as a 64-bit integer so that a caller's sum or product is still exact when it
// is clamped. Saturate<uint8_t>(300) gives 255 and Saturate<int8_t>(-200) gives -128.
template <class T>
T Saturate(int64_t v) {
  return static_cast<T>(
      buffertools::Clamp<int64_t>(v, std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
}

// Common walk of the two-source operations: `f` receives the two samples at one position and its
// answer goes to the same position in `dst`. The three planes have separate strides, so their row
// layouts may differ. A region with zero or negative width or height writes nothing and still
// returns true.
template <class T, class F>
bool Binary(const T* src1, const T* src2, T* dst, int32_t width, int32_t height, int32_t src1Stride,
            int32_t src2Stride, int32_t dstStride, F f) {
  // Tested ahead of the loop, so a null plane fails even when the region is empty.
  if (src1 == nullptr || src2 == nullptr || dst == nullptr) return false;
  for (int32_t y = 0; y < height; ++y) {
    const T* a = RowAt(src1, src1Stride, y);
    const T* b = RowAt(src2, src2Stride, y);
    T* d = RowAt(dst, dstStride, y);
    for (int32_t x = 0; x < width; ++x) d[x] = f(a[x], b[x]);
  }
  return true;
}

// Shift counts are taken modulo 32, as the operations define them.
int32_t ShiftCount(int32_t shift) {
  // The mask also folds negative counts into 0..31: 33 becomes 1 and -1 becomes 31.
  return shift & 31;
}

// Float results are computed in double and stored as float.
float ToFloat(double v) {
  // The product of two floats fits a double exactly, so Multiply32f rounds once, here.
  return static_cast<float>(v);
}

// The four integer AddConstant methods end here. `value` is a full 32-bit signed number whatever
// the sample type, so it may be negative or far larger than a sample.
template <class T>
bool AddConstant(BufferTools& tools, const T* src, T* dst, int32_t value, int32_t width,
                 int32_t height, int32_t srcStride, int32_t dstStride) {
  // Adding zero changes no sample, so the work is handed to the plane copy.
  if (value == 0)
    return buffertools::CopyPlane(tools, src, dst, width, height, srcStride, dstStride);
  return buffertools::MapRows(src, dst, width, height, srcStride, dstStride, [value](T a) {
    // Widened before the addition, because a sample plus a `value` near the 32-bit limit would
    // overflow int32_t. With int8_t samples, 100 + 100 = 200 is stored as 127.
    return Saturate<T>(static_cast<int64_t>(a) + value);
  });
}

// Shared by the 8-bit and 16-bit versions; it needs `tools` just for the fill in the same-source
// case.
template <class T>
bool AbsoluteDifference(BufferTools& tools, const T* src1, const T* src2, T* dst, int32_t width,
                        int32_t height, int32_t src1Stride, int32_t src2Stride, int32_t dstStride) {
  // Two null sources also compare equal; the second test keeps them away from the fill, so they
  // end in a false result further down.
  if (src1 == src2 && src1 != nullptr) {
    return buffertools::FillPlane<T>(tools, dst, width, height, 0, dstStride);
  }
  // An empty region is refused here, whereas Binary alone would report success for it.
  if (width <= 0 || height <= 0) return false;
  // Subtracting the smaller sample from the larger keeps the result within the unsigned type, so
  // no saturation is needed: 10 and 250 give 240 in either order.
  return Binary(src1, src2, dst, width, height, src1Stride, src2Stride, dstStride,
                [](T a, T b) { return static_cast<T>(a > b ? a - b : b - a); });
}

// Each result is sample * value / 2^shift, rounded down by the shift and then saturated. With
// value 3 and shift 1, a sample of 5 gives 15 >> 1 = 7, and a sample of 200 gives 300, stored as
// 255 in 8 bits.
template <class T>
bool MultiplyConstant(BufferTools& tools, const T* src, T* dst, T value, int32_t shift,
                      int32_t width, int32_t height, int32_t srcStride, int32_t dstStride) {
  // Must come before the comparison below and the lambda's capture, since both shift by this count
  // and need it in 0..31.
  shift = ShiftCount(shift);
  // A value equal to 2^shift is a factor of exactly one, such as 16 with shift 4, so a copy gives
  // the same samples. The 64-bit one keeps the power positive for shift 31.
  if (static_cast<int64_t>(value) == (int64_t(1) << shift)) {
    return buffertools::CopyPlane(tools, src, dst, width, height, srcStride, dstStride);
  }
  return buffertools::MapRows(src, dst, width, height, srcStride, dstStride, [value, shift](T a) {
    // The 64-bit product matters for 16-bit samples: 65535 * 65535 = 4294836225 does not fit
    // int32_t. The shift precedes the saturation, so a large product can still scale back into
    // range.
    return Saturate<T>((static_cast<int64_t>(a) * value) >> shift);
  });
}

// Scaling of each pair is left to ScaledProduct, which receives `shift` as the caller gave it;
// ShiftCount is not applied on this path.
template <class T>
bool Multiply(const T* src1, const T* src2, T* dst, int32_t shift, int32_t width, int32_t height,
              int32_t src1Stride, int32_t src2Stride, int32_t dstStride) {
  return Binary(src1, src2, dst, width, height, src1Stride, src2Stride, dstStride,
                [shift](T a, T b) { return buffertools::ScaledProduct(a, b, shift); });
}

}  // namespace

// The operands are promoted to int before the addition, so 200 + 100 reaches Saturate as 300 and
// is stored as 255 instead of wrapping to 44.
bool BufferTools::Add8u(const uint8_t* src1, const uint8_t* src2, uint8_t* dst,
                        const int32_t& width, const int32_t& height, const int32_t& src1Stride,
                        const int32_t& src2Stride, const int32_t& dstStride) {
  return Binary(src1, src2, dst, width, height, src1Stride, src2Stride, dstStride,
                [](uint8_t a, uint8_t b) { return Saturate<uint8_t>(a + b); });
}

// The largest sum, 65535 + 65535 = 131070, fits int, so it is exact before it is limited to 65535.
bool BufferTools::Add16u(const uint16_t* src1, const uint16_t* src2, uint16_t* dst,
                         const int32_t& width, const int32_t& height, const int32_t& src1Stride,
                         const int32_t& src2Stride, const int32_t& dstStride) {
  return Binary(src1, src2, dst, width, height, src1Stride, src2Stride, dstStride,
                [](uint16_t a, uint16_t b) { return Saturate<uint16_t>(a + b); });
}

// Widening the first operand makes the whole addition run in double. Float results are not limited
// to any sample range.
bool BufferTools::Add32f(const float* src1, const float* src2, float* dst, const int32_t& width,
                         const int32_t& height, const int32_t& src1Stride,
                         const int32_t& src2Stride, const int32_t& dstStride) {
  return Binary(src1, src2, dst, width, height, src1Stride, src2Stride, dstStride,
                [](float a, float b) { return ToFloat(static_cast<double>(a) + b); });
}

// A negative `value` darkens: 10 with -20 gives -10, stored as 0.
bool BufferTools::AddConstant8u(const uint8_t* src, uint8_t* dst, const int32_t& value,
                                const int32_t& width, const int32_t& height,
                                const int32_t& srcStride, const int32_t& dstStride) {
  return AddConstant(*this, src, dst, value, width, height, srcStride, dstStride);
}

// The limits follow from the sample type, so results stop at 0 and 65535.
bool BufferTools::AddConstant16u(const uint16_t* src, uint16_t* dst, const int32_t& value,
                                 const int32_t& width, const int32_t& height,
                                 const int32_t& srcStride, const int32_t& dstStride) {
  return AddConstant(*this, src, dst, value, width, height, srcStride, dstStride);
}

// Signed samples saturate at both ends: -100 with -100 gives -200, stored as -128.
bool BufferTools::AddConstant8s(const int8_t* src, int8_t* dst, const int32_t& value,
                                const int32_t& width, const int32_t& height,
                                const int32_t& srcStride, const int32_t& dstStride) {
  return AddConstant(*this, src, dst, value, width, height, srcStride, dstStride);
}

// Same path with the limits -32768 and 32767: 32000 with 1000 is stored as 32767.
bool BufferTools::AddConstant16s(const int16_t* src, int16_t* dst, const int32_t& value,
                                 const int32_t& width, const int32_t& height,
                                 const int32_t& srcStride, const int32_t& dstStride) {
  return AddConstant(*this, src, dst, value, width, height, srcStride, dstStride);
}

// The offset joins the sum before the single saturation. 200 + 100 with offset -50 gives 250;
// limiting the sum to 255 first would give 205.
bool BufferTools::AddWithOffset8u(const uint8_t* src1, const uint8_t* src2, uint8_t* dst,
                                  const int32_t& offset, const int32_t& width,
                                  const int32_t& height, const int32_t& src1Stride,
                                  const int32_t& src2Stride, const int32_t& dstStride) {
  // The 64-bit copy makes the final addition 64-bit, so an offset near the int32_t limits cannot
  // overflow. The same holds for the other offset methods.
  const int64_t o = offset;
  return Binary(src1, src2, dst, width, height, src1Stride, src2Stride, dstStride,
                [o](uint8_t a, uint8_t b) { return Saturate<uint8_t>(a + b + o); });
}

// As in the 8-bit version, the sum of the samples may pass 65535 and be brought back by a negative
// offset without loss.
bool BufferTools::AddWithOffset16u(const uint16_t* src1, const uint16_t* src2, uint16_t* dst,
                                   const int32_t& offset, const int32_t& width,
                                   const int32_t& height, const int32_t& src1Stride,
                                   const int32_t& src2Stride, const int32_t& dstStride) {
  const int64_t o = offset;
  return Binary(src1, src2, dst, width, height, src1Stride, src2Stride, dstStride,
                [o](uint16_t a, uint16_t b) { return Saturate<uint16_t>(a + b + o); });
}

// The offset lets negative differences survive in an unsigned result: 10 - 20 with offset 128
// gives 118, where Subtract8u would store 0.
bool BufferTools::SubtractWithOffset8u(const uint8_t* src1, const uint8_t* src2, uint8_t* dst,
                                       const int32_t& offset, const int32_t& width,
                                       const int32_t& height, const int32_t& src1Stride,
                                       const int32_t& src2Stride, const int32_t& dstStride) {
  const int64_t o = offset;
  return Binary(src1, src2, dst, width, height, src1Stride, src2Stride, dstStride,
                [o](uint8_t a, uint8_t b) { return Saturate<uint8_t>(a - b + o); });
}

// The difference lies in -65535..65535 before the offset is added; whatever still falls outside
// 0..65535 is then limited: 0 - 65535 + 32768 = -32767 is stored as 0.
bool BufferTools::SubtractWithOffset16u(const uint16_t* src1, const uint16_t* src2, uint16_t* dst,
                                        const int32_t& offset, const int32_t& width,
                                        const int32_t& height, const int32_t& src1Stride,
                                        const int32_t& src2Stride, const int32_t& dstStride) {
  const int64_t o = offset;
  return Binary(src1, src2, dst, width, height, src1Stride, src2Stride, dstStride,
                [o](uint16_t a, uint16_t b) { return Saturate<uint16_t>(a - b + o); });
}

// Float counterpart of the integer constant addition, without saturation.
bool BufferTools::AddConstant32f(const float* src, float* dst, const float& value,
                                 const int32_t& width, const int32_t& height,
                                 const int32_t& srcStride, const int32_t& dstStride) {
  // Negative zero also compares equal to 0.0f and takes this path. The copy leaves a sample of
  // -0.0 as it is, while adding +0.0 would turn it into +0.0.
  if (value == 0.0f) return Copy32(src, dst, width, height, srcStride, dstStride);
  // Holding the constant as a double makes the addition in the lambda run in double precision.
  const double v = value;
  return buffertools::MapRows(src, dst, width, height, srcStride, dstStride,
                              [v](float a) { return ToFloat(a + v); });
}

// The order of the sources matters: `src2` is taken from `src1`, and a negative difference such as
// 10 - 20 becomes 0.
bool BufferTools::Subtract8u(const uint8_t* src1, const uint8_t* src2, uint8_t* dst,
                             const int32_t& width, const int32_t& height, const int32_t& src1Stride,
                             const int32_t& src2Stride, const int32_t& dstStride) {
  return Binary(src1, src2, dst, width, height, src1Stride, src2Stride, dstStride,
                [](uint8_t a, uint8_t b) { return Saturate<uint8_t>(a - b); });
}

// Promotion to int keeps the difference signed, so 0 - 1 reaches Saturate as -1 and becomes 0
// instead of 65535.
bool BufferTools::Subtract16u(const uint16_t* src1, const uint16_t* src2, uint16_t* dst,
                              const int32_t& width, const int32_t& height,
                              const int32_t& src1Stride, const int32_t& src2Stride,
                              const int32_t& dstStride) {
  return Binary(src1, src2, dst, width, height, src1Stride, src2Stride, dstStride,
                [](uint16_t a, uint16_t b) { return Saturate<uint16_t>(a - b); });
}

// Computed as `src1` minus `src2` in double; negative results are kept, unlike in the unsigned
// versions.
bool BufferTools::Subtract32f(const float* src1, const float* src2, float* dst,
                              const int32_t& width, const int32_t& height,
                              const int32_t& src1Stride, const int32_t& src2Stride,
                              const int32_t& dstStride) {
  return Binary(src1, src2, dst, width, height, src1Stride, src2Stride, dstStride,
                [](float a, float b) { return ToFloat(static_cast<double>(a) - b); });
}

// The order of the sources does not affect the result. Passing one pointer for both fills `dst`
// with zeros.
bool BufferTools::AbsoluteDifference8u(const uint8_t* src1, const uint8_t* src2, uint8_t* dst,
                                       const int32_t& width, const int32_t& height,
                                       const int32_t& src1Stride, const int32_t& src2Stride,
                                       const int32_t& dstStride) {
  return AbsoluteDifference(*this, src1, src2, dst, width, height, src1Stride, src2Stride,
                            dstStride);
}

// The same rules apply as for 8 bits, including the false result for an empty region with two
// different sources.
bool BufferTools::AbsoluteDifference16u(const uint16_t* src1, const uint16_t* src2, uint16_t* dst,
                                        const int32_t& width, const int32_t& height,
                                        const int32_t& src1Stride, const int32_t& src2Stride,
                                        const int32_t& dstStride) {
  return AbsoluteDifference(*this, src1, src2, dst, width, height, src1Stride, src2Stride,
                            dstStride);
}

// `value` and `shift` together form a fractional factor: 192 with shift 8 scales by 0.75, so 100
// becomes 75.
bool BufferTools::MultiplyConstant8u(const uint8_t* src, uint8_t* dst, uint8_t value, int32_t shift,
                                     const int32_t& width, const int32_t& height,
                                     const int32_t& srcStride, const int32_t& dstStride) {
  return MultiplyConstant(*this, src, dst, value, shift, width, height, srcStride, dstStride);
}

// The wider `value` allows finer factors, for example 49152 with shift 16 for 0.75.
bool BufferTools::MultiplyConstant16u(const uint16_t* src, uint16_t* dst, uint16_t value,
                                      int32_t shift, const int32_t& width, const int32_t& height,
                                      const int32_t& srcStride, const int32_t& dstStride) {
  return MultiplyConstant(*this, src, dst, value, shift, width, height, srcStride, dstStride);
}

// Both factors are samples here, so no factor of one can be detected in advance and no copy
// shortcut exists.
bool BufferTools::Multiply8u(const uint8_t* src1, const uint8_t* src2, uint8_t* dst, int32_t shift,
                             const int32_t& width, const int32_t& height, const int32_t& src1Stride,
                             const int32_t& src2Stride, const int32_t& dstStride) {
  return Multiply(src1, src2, dst, shift, width, height, src1Stride, src2Stride, dstStride);
}

// The sample type is deduced from the pointers, so ScaledProduct is called with two uint16_t
// values.
bool BufferTools::Multiply16u(const uint16_t* src1, const uint16_t* src2, uint16_t* dst,
                              int32_t shift, const int32_t& width, const int32_t& height,
                              const int32_t& src1Stride, const int32_t& src2Stride,
                              const int32_t& dstStride) {
  return Multiply(src1, src2, dst, shift, width, height, src1Stride, src2Stride, dstStride);
}

// The signed version: ScaledProduct sees int16_t operands, so their signs reach the product.
bool BufferTools::Multiply16s(const int16_t* src1, const int16_t* src2, int16_t* dst, int32_t shift,
                              const int32_t& width, const int32_t& height,
                              const int32_t& src1Stride, const int32_t& src2Stride,
                              const int32_t& dstStride) {
  return Multiply(src1, src2, dst, shift, width, height, src1Stride, src2Stride, dstStride);
}

// Float scaling takes no shift, since `value` can itself be a fraction.
bool BufferTools::MultiplyConstant32f(const float* src, float* dst, const float& value,
                                      const int32_t& width, const int32_t& height,
                                      const int32_t& srcStride, const int32_t& dstStride) {
  // Placed before the shortcut so that null planes give false whichever path `value` selects.
  if (src == nullptr || dst == nullptr) return false;
  // Multiplying by exactly one leaves the samples unchanged, so a plain copy serves.
  if (value == 1.0f) return Copy32(src, dst, width, height, srcStride, dstStride);
  // The double operand makes the product in the lambda run in double, before ToFloat narrows it.
  const double v = value;
  return buffertools::MapRows(src, dst, width, height, srcStride, dstStride,
                              [v](float a) { return ToFloat(a * v); });
}

// Sample-by-sample product in double, stored without a shift or a limit.
bool BufferTools::Multiply32f(const float* src1, const float* src2, float* dst,
                              const int32_t& width, const int32_t& height,
                              const int32_t& src1Stride, const int32_t& src2Stride,
                              const int32_t& dstStride) {
  return Binary(src1, src2, dst, width, height, src1Stride, src2Stride, dstStride,
                [](float a, float b) { return ToFloat(static_cast<double>(a) * b); });
}

// Flips the bits that are set in `value`; 255 inverts a sample, so 15 becomes 240. Applying the
// same value twice restores the source.
bool BufferTools::XorConstant8u(const uint8_t* src, uint8_t* dst, const uint8_t& value,
                                const int32_t& width, const int32_t& height,
                                const int32_t& srcStride, const int32_t& dstStride) {
  // XOR with zero changes nothing, so this is a copy.
  if (value == 0) return Copy8u(src, dst, width, height, srcStride, dstStride);
  // `value` is a reference and could refer to a sample inside `dst`; the local copy keeps the
  // constant fixed while rows are written.
  const uint8_t v = value;
  return buffertools::MapRows(src, dst, width, height, srcStride, dstStride,
                              [v](uint8_t a) { return static_cast<uint8_t>(a ^ v); });
}

// XOR cannot set bits outside the 16-bit type, so the cast back from int loses nothing and no
// saturation is needed.
bool BufferTools::XorConstant16u(const uint16_t* src, uint16_t* dst, const uint16_t& value,
                                 const int32_t& width, const int32_t& height,
                                 const int32_t& srcStride, const int32_t& dstStride) {
  if (value == 0) return Copy16u(src, dst, width, height, srcStride, dstStride);
  // A local copy for the same reason as in the 8-bit version: writes to `dst` cannot change it.
  const uint16_t v = value;
  return buffertools::MapRows(src, dst, width, height, srcStride, dstStride,
                              [v](uint16_t a) { return static_cast<uint16_t>(a ^ v); });
}
