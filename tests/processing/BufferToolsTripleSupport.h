#pragma once
// Three planes of one planar image for the buffer-operation tests, sharing one stride.

#include <array>

#include "BufferToolsTestSupport.h"

namespace bttest {

template <class T>
struct Triple {
  Triple(int32_t w, int32_t h, int32_t padSamples = 0)
      : planes{Plane<T>(w, h, padSamples), Plane<T>(w, h, padSamples), Plane<T>(w, h, padSamples)} {
  }

  // One pixel of each plane from a list of (c0, c1, c2) values, row by row.
  static Triple Of(int32_t w, int32_t h, std::initializer_list<std::array<T, 3>> pixels) {
    Triple t(w, h);
    int32_t i = 0;
    for (const auto& p : pixels) {
      for (int c = 0; c < 3; ++c) t.planes[c].At(i % w, i / w) = p[c];
      ++i;
    }
    return t;
  }

  PlaneTriple Pointers() {
    PlaneTriple p;
    for (int c = 0; c < 3; ++c) p.plane[c] = planes[c].bytes.data();
    return p;
  }
  std::array<T, 3> Pixel(int32_t x, int32_t y) const {
    return {planes[0].At(x, y), planes[1].At(x, y), planes[2].At(x, y)};
  }
  void Randomise(uint32_t seed, int64_t lo, int64_t hi) {
    for (int c = 0; c < 3; ++c) planes[c].Randomise(seed + c, lo, hi);
  }
  bool operator==(const Triple& o) const {
    for (int c = 0; c < 3; ++c)
      if (planes[c].bytes != o.planes[c].bytes) return false;
    return true;
  }
  int32_t Stride() const { return planes[0].stride; }

  std::array<Plane<T>, 3> planes;
};

}  // namespace bttest
