// Voxel access for tests of 16-bit volumes (shared by the image and processing tests).
#pragma once

#include <cstdint>

#include "image/ZDVolume.h"

namespace zdtest {

inline uint16_t& At(ZDVolumeMemory& v, int x, int y, int z) {
  return reinterpret_cast<uint16_t*>(v.RowAddress(y, z))[x];
}

// Sets every voxel to value(x, y, z).
template <class F>
void FillWith(ZDVolumeMemory& v, F value) {
  for (int z = 0; z < v.depth; ++z)
    for (int y = 0; y < v.height; ++y)
      for (int x = 0; x < v.width; ++x) At(v, x, y, z) = static_cast<uint16_t>(value(x, y, z));
}

}  // namespace zdtest
