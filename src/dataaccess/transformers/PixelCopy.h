// Sample copies of the pixel-data transformers, built on the image library's converters and
// copiers: sign-bit flips, the stored-bits pattern of two's-complement samples and its sign
// extension, and the re-laying of three-sample pixels between planes, pixels and pixels with
// their samples reversed.
#pragma once

#include <cstddef>
#include <cstdint>

#include "image/ZDPixelConvert.h"

// Keeps the low `bits` of each sample: a sign-extended two's-complement sample becomes the
// pattern of its stored bits, the form in which codecs and DICOM streams carry it.
template <typename T>
class StoredBitsTemplate final : public ConvertorImplTemplate<StoredBitsTemplate<T>, T, T> {
 public:
  static constexpr bool kIsPlainCopy = false;
  explicit StoredBitsTemplate(int bits) : mask(bits >= 32 ? ~0u : (1u << bits) - 1u) {}
  T Apply(T value) const { return static_cast<T>(value & mask); }
  uint32_t mask;
};

// Sign-extends the two's-complement pattern held in the low `bits` (1 or more) of each sample
// over the whole sample; the bits above are ignored.
template <typename T>
class SignExtenderTemplate final : public ConvertorImplTemplate<SignExtenderTemplate<T>, T, T> {
 public:
  static constexpr bool kIsPlainCopy = false;
  explicit SignExtenderTemplate(int bits)
      : mask(bits >= 32 ? ~0u : (1u << bits) - 1u), sign(1u << ((bits - 1) & 31)) {}
  T Apply(T value) const { return static_cast<T>(((value & mask) ^ sign) - sign); }
  uint32_t mask;
  uint32_t sign;
};

// Three-sample pixels (a, b, c) and three planes: sample k of pixel i is element i of plane k.
template <typename T>
class SimpleDeinterlacerTemplate {
 public:
  void DeinterlaceRow(const T* pixels, T* plane0, T* plane1, T* plane2, size_t count) const {
    cast.Deinterleave3(pixels, plane0, plane1, plane2, count);
  }
  void InterlaceRow(const T* plane0, const T* plane1, const T* plane2, T* pixels,
                    size_t count) const {
    cast.Interleave3(plane0, plane1, plane2, pixels, count);
  }

 private:
  CastTemplate<T, T> cast;
};

// Three-sample pixels (a, b, c) into (c, b, a); source and destination may be the same row.
template <typename T>
class SimpleReinterlacerTemplate {
 public:
  void ReinterlaceRow(const T* source, T* destination, size_t count) const {
    for (size_t i = 0; i < count; ++i, source += 3, destination += 3) {
      const T first = source[0];
      destination[1] = source[1];
      destination[0] = source[2];
      destination[2] = first;
    }
  }
};

namespace ZenaraDental {
namespace DataModule {
namespace DataTransformerModule {

// Each sample XOR 1 << (bits - 1): offset binary from two's complement and back. False for a
// null pointer, bits outside 1 .. the sample width, and (16-bit) an odd byte count.
bool XorCopy8(const void* source, void* destination, uint64_t byteCount, int bits);
bool XorCopy16(const void* source, void* destination, uint64_t byteCount, int bits);
bool XorInPlace16(void* buffer, uint64_t byteCount, int bits);

}  // namespace DataTransformerModule
}  // namespace DataModule
}  // namespace ZenaraDental
