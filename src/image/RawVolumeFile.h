// The raw volume file: a 12-byte header (width, height, depth, unsigned 32-bit each) followed by
// width x height x depth 16-bit samples, x fastest, slice after slice. Numbers are little-endian;
// the serializer also reads files whose header and samples are in the reverse byte order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "image/ZDVolume.h"

// The 32-bit value of 4 bytes: in the machine's (little-endian) order when `hostOrder` is true,
// otherwise byte-reversed.
uint32_t ReadUInt32(const uint8_t* bytes, bool hostOrder);

// Reads the 12 header bytes of an open file; false when they are short or a dimension does not
// fit a signed 32-bit count.
bool ReadRawVolumeHeader(FILE* file, ZDVolumeDimensions& out);

// Base of the application's volume-file loader: reads a raw volume file slab by slab (32 slices
// per read) and hands it over slice by slice. Every hook answers true in the base class.
class CVolumeSerializer {
 public:
  virtual ~CVolumeSerializer() = default;
  virtual bool Allocate(int32_t width, int32_t height, int32_t depth, int bits, void* user);
  virtual bool PutSlice(int32_t index, const uint8_t* data, size_t bytes);
  virtual bool Finish();
  virtual bool Abort();

  // Reads the header and finds the byte order: `swapped` is set when only the byte-reversed
  // reading matches the file's size. False when neither reading matches it.
  static bool ReadHeader(const std::string& path, ZDVolumeDimensions& out, bool& swapped);
  // Samples reach PutSlice in the machine's byte order whatever the file's order.
  bool Load(const std::string& path, int bytesPerSample, void* user);
};
