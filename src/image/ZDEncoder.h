// Base of every encoder: streams rows from a row source into a codec library. The driver
// (Encode) is fixed; the codec steps and the row source are virtual.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "image/ZDCoder.h"

class ZDEncoder : public ZDCoder {
 public:
  explicit ZDEncoder(ZDCodecProgress* progress);
  ZDEncoder(int width, int height, int components, int bits, int storageBits,
            ZDCodecProgress* progress);

  // Encodes into a new block that the caller takes over (array delete); null and 0 on failure.
  virtual bool EncodeMemory(uint8_t*& data, size_t& size) = 0;
  // `path` is UTF-8.
  virtual bool EncodeFile(const std::string& path) = 0;

  // 1 or 3 components, 1 to 16 bits within a storage width of at most 16 bits.
  virtual bool IsValid();
  virtual bool Prepare() { return true; }
  // Without a bound source: pseudo-random test samples within the bits.
  virtual bool GetRow(int row, void* buffer, int length);
  virtual bool Begin() { return true; }
  virtual bool BeginSource() { return true; }
  virtual bool WriteRow(int row, const void* buffer, int length) { return true; }
  virtual bool EndSource() { return true; }
  virtual bool End() { return true; }
  virtual bool OnFailure() { return true; }
  virtual int GetRowBytes();
  // Applied by the row source: > 0 shifts samples right, < 0 left.
  virtual int GetSampleShift() { return 0; }

  // `storageBits`, or 8 / 16 derived from `bits` when it is 0 (0 above 16 bits).
  int GetStorageBits() const;

  // Runs Prepare and the rows between progress 0 and 100; every EncodeFile and EncodeMemory
  // calls it once its codec library object is open.
  bool Encode();

  std::string comment;          // written into the file (comment marker, image description)
  bool fillStorageBits = false;  // TIFF: shift samples left to fill the storage width

 protected:
  bool Run();
  bool EncodeRows();
};
