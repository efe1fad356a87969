#pragma once
// Row addressing shared by the buffer-operation bodies: strides are in bytes, samples
// are typed.

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace buffertools {

template <class T>
inline T* AddBytes(T* p, std::ptrdiff_t bytes) {
  using Byte = std::conditional_t<std::is_const_v<T>, const unsigned char, unsigned char>;
  return reinterpret_cast<T*>(reinterpret_cast<Byte*>(p) + bytes);
}

template <class T>
inline T* RowAt(T* base, int32_t stride, std::ptrdiff_t y) {
  return AddBytes(base, static_cast<std::ptrdiff_t>(stride) * y);
}

template <class T>
inline T* SampleAt(T* base, int32_t stride, std::ptrdiff_t x, std::ptrdiff_t y) {
  return RowAt(base, stride, y) + x;
}

template <class T>
inline T Clamp(T v, T lo, T hi) {
  return v < lo ? lo : (v > hi ? hi : v);
}

}  // namespace buffertools
