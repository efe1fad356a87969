// TIFF encoders and decoder over libtiff, for files named by UTF-8 paths and for byte blocks.
// The encoder writes one strip of contiguous samples, optionally LZW-compressed; the decoder
// reads 8- and 16-bit grey, RGB, RGB with a fourth sample and palette images, and old-style
// JPEG data stored as one complete JPEG stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "image/ZDDecoder.h"
#include "image/ZDEncoder.h"

struct tiff;  // libtiff's handle (TIFF)
class tiffdecoderhandler;

// Process-wide compression of TIFF encoders: 0 none, 1 LZW, 2 LZW with horizontal
// differencing (the start value). Every encoder takes it when constructed and may be given its
// own afterwards, so a save that needs another value never changes it for other threads.
int GetTiffCompression();
void SetTiffCompression(const int& compression);

// True when the block starts with a TIFF header (either byte order); with `scan`, data and
// size are advanced to the first such header (false when there is none).
bool FindTiffStart(const uint8_t*& data, size_t& size, bool scan);

// The image description of the current directory: with `raw`, its bytes exactly as stored
// (zero bytes and the terminating zero included), read from the file's directory by our own
// reader since libtiff keeps only the text up to the first zero; otherwise that text.
std::string GetTiffDescription(tiff* handle, bool raw);

class ZDEncoderTiff : public ZDEncoder {
 public:
  explicit ZDEncoderTiff(ZDCodecProgress* progress);
  ZDEncoderTiff(int width, int height, int components, int bits, int storageBits,
                ZDCodecProgress* progress);

  bool EncodeMemory(uint8_t*& data, size_t& size) override;
  bool EncodeFile(const std::string& path) override;
  bool Prepare() override;
  bool WriteRow(int row, const void* buffer, int length) override;
  // Writes the directory, so that a failed write fails the encode.
  bool End() override;
  // With `fillStorageBits`, samples are shifted left to fill the storage width.
  int GetSampleShift() override;

  // Sets the tags of one strip of contiguous samples with `bitsPerSample` bits.
  bool WriteTags(int bitsPerSample);

  // Setting of this encoder, taken from the process-wide value at construction.
  int compression;

 protected:
  bool EncodeHandle(tiff* handle);

  tiff* handle_ = nullptr;  // the TIFF of the running call
};

// Always writes 8 bits per sample, shifting deeper or shallower samples into 8 bits.
class ZDEncoderTiff8 : public ZDEncoderTiff {
 public:
  using ZDEncoderTiff::ZDEncoderTiff;
  bool Prepare() override { return WriteTags(8); }
  int GetSampleShift() override { return bits - 8; }
};

class ZDDecoderTiff : public ZDDecoder {
 public:
  explicit ZDDecoderTiff(ZDCodecProgress* progress);
  ~ZDDecoderTiff() override;

  bool DecodeMemory(const uint8_t* data, size_t size, bool headerOnly) override;
  bool DecodeFile(const std::string& path, bool headerOnly) override;
  bool ReadHeader() override;
  int GetRowBytes() override;
  bool ReadRow(int row, void* buffer, int length) override;
  // Index 0 stores the description as libtiff gives it, any other index its raw bytes.
  void SetText(const std::string& value, int index) override;
  void Reset() override;
  // Text 0 for index 0, the raw description otherwise.
  virtual const std::string& GetTextByIndex(int index) const;

  bool DecodeTiff(tiff* handle, bool headerOnly);

  std::string secondText;

 protected:
  tiffdecoderhandler* handler = nullptr;  // of the running call
  bool invertSamples = false;
  bool dropExtraSample = false;
  bool expandPalette = false;
  const uint16_t* redMap = nullptr;  // colour maps owned by libtiff
  const uint16_t* greenMap = nullptr;
  const uint16_t* blueMap = nullptr;
};
