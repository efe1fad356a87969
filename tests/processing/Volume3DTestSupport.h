#pragma once
// Small owned volumes with typed sample access for the volume algorithm tests.

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <random>
#include <sstream>
#include <type_traits>
#include <vector>

#include "image/ZDVolume.h"
#include "processing/BufferTools.h"
#include "processing/Volume3DLog.h"

namespace v3test {

// The process-wide buffer tools: the current instance, or else the best one available.
inline BufferTools* Tools() {
  uint8_t option = 0;
  return BufferTools::GetInstance(3, option);
}

template <class T>
constexpr int BitsOf() {
  return static_cast<int>(sizeof(T) * 8);
}

// A packed volume of T samples (8-bit types: 8 bits; 16-bit: 16; 32-bit: 32), signedness
// from T unless given.
template <class T>
struct Volume {
  Volume(int32_t w, int32_t h, int32_t d, bool isUnsigned = std::is_unsigned_v<T>) {
    volume.Allocate(w, h, d, BitsOf<T>(), isUnsigned);
    Fill(T{});
  }
  Volume(int32_t w, int32_t h, int32_t d, std::initializer_list<T> values) : Volume(w, h, d) {
    size_t i = 0;
    for (T v : values) Data()[i++] = v;
  }

  T* Data() { return reinterpret_cast<T*>(volume.voxels); }
  const T* Data() const { return reinterpret_cast<const T*>(volume.voxels); }
  size_t Count() const { return static_cast<size_t>(volume.GetVoxelCount()); }
  T& At(int32_t x, int32_t y, int32_t z) {
    return Data()[x + static_cast<size_t>(volume.width) * (y + static_cast<size_t>(volume.height) * z)];
  }
  std::vector<T> Samples() const { return std::vector<T>(Data(), Data() + Count()); }
  void Fill(T v) {
    for (size_t i = 0; i < Count(); ++i) Data()[i] = v;
  }
  // Reproducible samples in lo .. hi.
  void Randomise(uint32_t seed, int64_t lo, int64_t hi) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int64_t> pick(lo, hi);
    for (size_t i = 0; i < Count(); ++i) Data()[i] = static_cast<T>(pick(random));
  }
  template <class F>
  void Set(F f) {
    for (int32_t z = 0; z < volume.depth; ++z)
      for (int32_t y = 0; y < volume.height; ++y)
        for (int32_t x = 0; x < volume.width; ++x) At(x, y, z) = static_cast<T>(f(x, y, z));
  }

  ZDVolume volume;
};

// Captures the volume algorithms' log for the life of the object.
struct CapturedLog {
  CapturedLog() : previous(SetVolume3DLogStream(&text)) {}
  ~CapturedLog() { SetVolume3DLogStream(previous); }
  std::ostringstream text;
  std::ostream* previous;
};

}  // namespace v3test
