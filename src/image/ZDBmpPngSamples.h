// How the BMP and PNG writers reduce samples of 8- or 16-bit storage to the bytes of an 8-bit
// file: shifted right by storage bits - 8, or by significant bits - 8 when the caller asks for
// it, and truncated to a byte.
#pragma once

#include <cstdint>
#include <cstring>

#include "image/ZDBuffer.h"

class ZDByteSampleReader {
 public:
  ZDByteSampleReader(const ZDBuffer2D& buffer, int flags)
      : storageBytes_(buffer.GetStorageBytes()),
        isUnsigned_(buffer.isUnsigned),
        shift_(((flags & kZDShiftBySignificantBits) != 0 ? buffer.bits : buffer.GetStorageBits()) -
               8) {}

  // Only 1- and 2-byte samples can be read.
  bool IsSupported() const { return storageBytes_ == 1 || storageBytes_ == 2; }

  // Sample x of a row of one plane.
  uint8_t operator()(const uint8_t* row, int32_t x) const {
    int32_t value;
    if (storageBytes_ == 1) {
      const uint8_t raw = row[x];
      value = isUnsigned_ ? raw : static_cast<int8_t>(raw);
    } else {
      uint16_t raw;
      std::memcpy(&raw, row + static_cast<size_t>(x) * 2, 2);
      value = isUnsigned_ ? raw : static_cast<int16_t>(raw);
    }
    return static_cast<uint8_t>(ShiftValue(value, shift_));
  }

 private:
  int storageBytes_;
  bool isUnsigned_;
  int shift_;
};
