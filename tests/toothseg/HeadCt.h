// The example head CT of Debian's invesalius-examples (a gzip'd tar holding the raw int16
// voxels of 256 x 256 x 108 at 0.957 x 0.957 x 1.5 mm, slice 0 across the teeth), read as
// 12-bit samples (HU + 1024).
#pragma once

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "image/ZDVolume.h"

namespace headct {

constexpr const char* kProject = "/usr/share/doc/invesalius-examples/examples/Cranium.inv3";
constexpr int32_t kWidth = 256, kHeight = 256, kDepth = 108;
constexpr double kSpacing[3] = {0.95703125, 0.95703125, 1.5};

// False when the file is absent or not as expected.
inline bool LoadHead(ZDVolume& volume) {
  gzFile file = gzopen(kProject, "rb");
  if (file == nullptr) return false;
  bool loaded = false;
  char header[512];
  while (!loaded && gzread(file, header, sizeof header) == static_cast<int>(sizeof header)) {
    if (header[0] == '\0') break;
    const std::string name(header, strnlen(header, 100));
    const uint64_t size = std::strtoull(std::string(header + 124, 12).c_str(), nullptr, 8);
    const uint64_t padded = (size + 511) / 512 * 512;
    const uint64_t expected = uint64_t{kWidth} * kHeight * kDepth * 2;
    if (name.size() >= 10 && name.compare(name.size() - 10, 10, "matrix.dat") == 0 &&
        size == expected) {
      std::vector<uint8_t> bytes(padded);
      if (gzread(file, bytes.data(), static_cast<unsigned>(padded)) !=
              static_cast<int>(padded) ||
          !volume.Allocate(kWidth, kHeight, kDepth, 12, true))
        break;
      for (int32_t z = 0; z < kDepth; ++z)
        for (int32_t y = 0; y < kHeight; ++y) {
          auto* row = reinterpret_cast<uint16_t*>(volume.RowAddress(y, z));
          for (int32_t x = 0; x < kWidth; ++x) {
            const size_t i = 2 * ((static_cast<size_t>(z) * kHeight + y) * kWidth + x);
            const int hu = static_cast<int16_t>(bytes[i] | (bytes[i + 1] << 8));
            row[x] = static_cast<uint16_t>(std::clamp(hu + 1024, 0, 4095));
          }
        }
      loaded = true;
      break;
    }
    if (gzseek(file, static_cast<z_off_t>(padded), SEEK_CUR) < 0) break;
  }
  gzclose(file);
  return loaded;
}

}  // namespace headct
