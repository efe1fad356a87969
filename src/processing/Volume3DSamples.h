#pragma once
// Typed access to the samples of a volume for the voxel loops: the sample kind picks the C++
// type the loops read and write.

#include <cstdint>
#include <type_traits>

#include "image/ZDVolume.h"
#include "processing/Algorithm3D.h"

namespace volume3d {

enum class Axis { kX, kY, kZ };

template <class T>
struct SampleTag {
  using type = T;
};

// Calls f(SampleTag<T>{}) with the type the loops use for the volume's samples and returns its
// answer; false for sample kind 0. 8-bit volumes are read as their unsigned flag says (an
// unsigned 200 stays 200); 4-byte samples are signed 32-bit integers.
template <class F>
bool WithSampleType(const ZDBuffer3D& volume, F&& f) {
  switch (sampleKind(volume)) {
    case 1:
      return volume.isUnsigned ? f(SampleTag<uint8_t>{}) : f(SampleTag<int8_t>{});
    case 2:
      return f(SampleTag<uint16_t>{});
    case 3:
      return f(SampleTag<int16_t>{});
    case 4:
      return f(SampleTag<int32_t>{});
    default:
      return false;
  }
}

template <class T>
T* Samples(const ZDBuffer3D& volume) {
  return reinterpret_cast<T*>(volume.voxels);
}

// The low bits of an integer that fit T (the stores of the volume loops keep the low bits).
template <class T>
inline T LowBits(int64_t v) {
  using U = std::make_unsigned_t<T>;
  return static_cast<T>(static_cast<U>(static_cast<uint64_t>(v)));
}

// A float truncated toward zero, stored as the low bits that fit T. Sums over 8- and 16-bit
// samples stay far inside the 32-bit range and those over 32-bit samples inside the 64-bit
// range, so the conversion is defined (and the narrow one vectorises).
template <class T>
inline T TruncateToLowBits(float v) {
  if constexpr (sizeof(T) < 4) {
    return LowBits<T>(static_cast<int32_t>(v));
  } else {
    return LowBits<T>(static_cast<int64_t>(v));
  }
}

}  // namespace volume3d
