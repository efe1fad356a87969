// Sample conversions, portable variant.

#include <cmath>
#include <cstring>
#include <limits>

#include "processing/BufferTools.h"
#include "processing/BufferToolsRows.h"

using buffertools::RowAt;

namespace {

// Subtracting half the range modulo the range flips the top bit, and is its own inverse.
template <class S, class D>
bool FlipTopBit(const S* src, D* dst, int32_t width, int32_t height, int32_t srcStride,
                int32_t dstStride) {
  using U = std::make_unsigned_t<S>;
  // The shift happens in int after promotion, so the outer cast brings the result back to U. This
  // gives 128 for 8-bit samples and 32768 for 16-bit ones.
  constexpr U kTop = static_cast<U>(U(1) << (8 * sizeof(U) - 1));
  return buffertools::MapRows(src, dst, width, height, srcStride, dstStride, [](S v) {
    // The sample is cast to U before the XOR so that a negative value is not sign-extended into
    // the higher bits of int. For 8 bits, 200 becomes 200 ^ 128 = 72, and -128, held as 0x80,
    // becomes 0.
    const U flipped = static_cast<U>(static_cast<U>(v) ^ kTop);
    D out;
    // Copying the bytes keeps the bit pattern exactly and avoids a value conversion into a signed
    // type that may not hold it. It relies on D being as wide as S, which is true of the four
    // conversions that use this helper.
    std::memcpy(&out, &flipped, sizeof(out));
    return out;
  });
}

}  // namespace

bool BufferTools::Convert8uTo16u(const uint8_t* src, uint16_t* dst, const int32_t& width,
                                 const int32_t& height, const int32_t& srcStride,
                                 const int32_t& dstStride) {
  // Values are kept as they are and not stretched to the 16-bit range: 255 stays 255.
  return buffertools::MapRows(src, dst, width, height, srcStride, dstStride,
                              [](uint8_t v) { return static_cast<uint16_t>(v); });
}

bool BufferTools::Convert16uTo8u(const uint16_t* src, uint8_t* dst, const int32_t& width,
                                 const int32_t& height, const int32_t& srcStride,
                                 const int32_t& dstStride) {
  // Saturates instead of dropping the high byte: 300 becomes 255, where a bare cast would give 300
  // - 256 = 44. No lower limit is needed because the input is unsigned.
  return buffertools::MapRows(src, dst, width, height, srcStride, dstStride,
                              [](uint16_t v) { return static_cast<uint8_t>(v > 255 ? 255 : v); });
}

// Shifts the range down by 128, so 0 becomes -128, 128 becomes 0 and 255 becomes 127. The order of
// samples is kept.
bool BufferTools::Convert8uTo8s(const uint8_t* src, int8_t* dst, const int32_t& width,
                                const int32_t& height, const int32_t& srcStride,
                                const int32_t& dstStride) {
  return FlipTopBit(src, dst, width, height, srcStride, dstStride);
}

// Undoes Convert8uTo8s by flipping the same bit again: -128 becomes 0 and 127 becomes 255.
bool BufferTools::Convert8sTo8u(const int8_t* src, uint8_t* dst, const int32_t& width,
                                const int32_t& height, const int32_t& srcStride,
                                const int32_t& dstStride) {
  return FlipTopBit(src, dst, width, height, srcStride, dstStride);
}

// The 16-bit form of the shift, by 32768: 0 becomes -32768 and 65535 becomes 32767.
bool BufferTools::Convert16uTo16s(const uint16_t* src, int16_t* dst, const int32_t& width,
                                  const int32_t& height, const int32_t& srcStride,
                                  const int32_t& dstStride) {
  return FlipTopBit(src, dst, width, height, srcStride, dstStride);
}

// Exact inverse of Convert16uTo16s, so a round trip through both restores each sample.
bool BufferTools::Convert16sTo16u(const int16_t* src, uint16_t* dst, const int32_t& width,
                                  const int32_t& height, const int32_t& srcStride,
                                  const int32_t& dstStride) {
  return FlipTopBit(src, dst, width, height, srcStride, dstStride);
}

bool BufferTools::Convert8uTo32f(const uint8_t* src, float* dst, const int32_t& width,
                                 const int32_t& height, const int32_t& srcStride,
                                 const int32_t& dstStride) {
  // The value is not scaled to 0..1: 255 becomes 255.0f.
  return buffertools::MapRows(src, dst, width, height, srcStride, dstStride,
                              [](uint8_t v) { return static_cast<float>(v); });
}

bool BufferTools::Convert16uTo32f(const uint16_t* src, float* dst, const int32_t& width,
                                  const int32_t& height, const int32_t& srcStride,
                                  const int32_t& dstStride) {
  // Exact for the whole input range, since a float represents integers up to 2^24 without
  // rounding.
  return buffertools::MapRows(src, dst, width, height, srcStride, dstStride,
                              [](uint16_t v) { return static_cast<float>(v); });
}

bool BufferTools::Convert16sTo32f(const int16_t* src, float* dst, const int32_t& width,
                                  const int32_t& height, const int32_t& srcStride,
                                  const int32_t& dstStride) {
  return buffertools::MapRows(src, dst, width, height, srcStride, dstStride,
                              [](int16_t v) { return static_cast<float>(v); });
}

bool BufferTools::Convert32fTo8u(const float* src, uint8_t* dst, const int32_t& width,
                                 const int32_t& height, const int32_t& srcStride,
                                 const int32_t& dstStride) {
  // The instantiation is chosen by the destination type, so it must change together with the type
  // of dst.
  return buffertools::MapRows(src, dst, width, height, srcStride, dstStride,
                              buffertools::RoundSaturate<uint8_t>);
}

bool BufferTools::Convert32fTo16u(const float* src, uint16_t* dst, const int32_t& width,
                                  const int32_t& height, const int32_t& srcStride,
                                  const int32_t& dstStride) {
  return buffertools::MapRows(src, dst, width, height, srcStride, dstStride,
                              buffertools::RoundSaturate<uint16_t>);
}

bool BufferTools::Convert32fTo16s(const float* src, int16_t* dst, const int32_t& width,
                                  const int32_t& height, const int32_t& srcStride,
                                  const int32_t& dstStride) {
  return buffertools::MapRows(src, dst, width, height, srcStride, dstStride,
                              buffertools::RoundSaturate<int16_t>);
}
