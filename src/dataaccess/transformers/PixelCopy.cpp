/*
 * Flips the sign bit of 8-bit or 16-bit samples through one shared template, which checks its
 * arguments before handing the samples to the image library's converter.
 */
#include "dataaccess/transformers/PixelCopy.h"

namespace ZenaraDental {
namespace DataModule {
namespace DataTransformerModule {

namespace {

template <typename T>
bool XorCopy(const void* source, void* destination, uint64_t byteCount, int bits) {
  if (source == nullptr || destination == nullptr || bits < 1 ||
      bits > static_cast<int>(8 * sizeof(T)) || byteCount % sizeof(T) != 0)
    return false;
  // The check above keeps the shift within the sample's width. With 12 bits the mask is 0x800, so
  // 0x801 becomes 0x001 and a second pass restores it.
  const XorTemplate<T> flip(1u << (bits - 1));
  return flip.ConvertN(static_cast<const T*>(source), static_cast<T*>(destination),
                       static_cast<size_t>(byteCount / sizeof(T)));
}

}  // namespace

bool XorCopy8(const void* source, void* destination, uint64_t byteCount, int bits) {
  return XorCopy<uint8_t>(source, destination, byteCount, bits);
}

bool XorCopy16(const void* source, void* destination, uint64_t byteCount, int bits) {
  return XorCopy<uint16_t>(source, destination, byteCount, bits);
}

bool XorInPlace16(void* buffer, uint64_t byteCount, int bits) {
  return XorCopy<uint16_t>(buffer, buffer, byteCount, bits);
}

}  // namespace DataTransformerModule
}  // namespace DataModule
}  // namespace ZenaraDental
