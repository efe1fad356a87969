// JPEG encoders and decoders for 8-, 12- and 16-bit samples, lossy or lossless, for files and
// byte blocks. The generic ZDEncoderJpeg picks the encoder by the bits; the generic
// ZDDecoderJpeg tries the 8-, 12- and 16-bit decoders in turn.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "image/ZDDecoder.h"
#include "image/ZDEncoder.h"

namespace zdjpeg {
class Compressor;
class Decompressor;
}  // namespace zdjpeg

// Process-wide JPEG settings. Every encoder takes them when it is constructed and may be given
// its own afterwards, so a save that needs other values never changes them for other threads.
int GetDefaultJpegQuality();  // 75
// Clamps to 0..100.
void SetJpegQuality(int quality);
int GetJpegQuality();
// 1: lossless; any other value: lossy (the start value, 0).
void SetJpegMode(const int& mode);
int GetJpegMode();

// True when the block starts with the start-of-image marker FF D8; with `scan`, data and size
// are advanced to the first such marker (false when there is none).
bool FindJpegStart(const uint8_t*& data, size_t& size, bool scan);

// What the 8-, 12- and 16-bit encoders share; `precision` is the sample size of the library
// build (8, 12 or 16).
class ZDEncoderJpegCommon : public ZDEncoder {
 public:
  ~ZDEncoderJpegCommon() override;

  bool EncodeMemory(uint8_t*& data, size_t& size) override;
  bool EncodeFile(const std::string& path) override;
  // The base check, then at least `precision` bits and a storage of at least 8 (8-bit
  // encoder) or 16 bits.
  bool IsValid() override;
  bool Prepare() override;
  bool Begin() override;
  bool WriteRow(int row, const void* buffer, int length) override;
  bool End() override;
  int GetSampleShift() override { return bits - precision; }

  // Settings of this encoder, taken from the process-wide values at construction.
  int quality;
  int mode;

 protected:
  ZDEncoderJpegCommon(int precision, ZDCodecProgress* progress);
  ZDEncoderJpegCommon(int precision, int width, int height, int components, int bits,
                      int storageBits, ZDCodecProgress* progress);

  bool Lossless() const { return precision > 12 || mode == 1; }

  const int precision;
  zdjpeg::Compressor* compressor = nullptr;  // the library object of the running call
};

class ZDEncoderJpeg8 : public ZDEncoderJpegCommon {
 public:
  explicit ZDEncoderJpeg8(ZDCodecProgress* progress) : ZDEncoderJpegCommon(8, progress) {}
  ZDEncoderJpeg8(int width, int height, int components, int bits, int storageBits,
                 ZDCodecProgress* progress)
      : ZDEncoderJpegCommon(8, width, height, components, bits, storageBits, progress) {}
};

class ZDEncoderJpeg12 : public ZDEncoderJpegCommon {
 public:
  explicit ZDEncoderJpeg12(ZDCodecProgress* progress) : ZDEncoderJpegCommon(12, progress) {}
  ZDEncoderJpeg12(int width, int height, int components, int bits, int storageBits,
                  ZDCodecProgress* progress)
      : ZDEncoderJpegCommon(12, width, height, components, bits, storageBits, progress) {}
};

// Always lossless.
class ZDEncoderJpeg16 : public ZDEncoderJpegCommon {
 public:
  explicit ZDEncoderJpeg16(ZDCodecProgress* progress) : ZDEncoderJpegCommon(16, progress) {}
  ZDEncoderJpeg16(int width, int height, int components, int bits, int storageBits,
                  ZDCodecProgress* progress)
      : ZDEncoderJpegCommon(16, width, height, components, bits, storageBits, progress) {}
};

// Chooses the encoder by the bits: up to 8 the 8-bit, 9 to 12 the 12-bit, 13 to 16 the 16-bit
// one, whose own check then lets only 8-, 12- and 16-bit samples through.
class ZDEncoderJpeg : public ZDEncoder {
 public:
  explicit ZDEncoderJpeg(ZDCodecProgress* progress);
  ZDEncoderJpeg(int width, int height, int components, int bits, int storageBits,
                ZDCodecProgress* progress);

  bool EncodeMemory(uint8_t*& data, size_t& size) override;
  bool EncodeFile(const std::string& path) override;
  // Null for 0 or more than 16 bits. The caller owns the result.
  virtual ZDEncoderJpegCommon* CreateEncoder();

  int quality;
  int mode;

 protected:
  // The created encoder with this encoder's comment and settings; null when none fits.
  std::unique_ptr<ZDEncoderJpegCommon> CreateConfigured();
};

// What the 8-, 12- and 16-bit decoders share; a file is accepted only when its sample
// precision is exactly the decoder's.
class ZDDecoderJpegCommon : public ZDDecoder {
 public:
  ~ZDDecoderJpegCommon() override;

  bool DecodeMemory(const uint8_t* data, size_t size, bool headerOnly) override;
  bool DecodeFile(const std::string& path, bool headerOnly) override;
  bool ReadHeader() override;
  bool Begin() override;
  bool ReadRow(int row, void* buffer, int length) override;
  bool End() override;
  uint64_t GetUnreadBytes() const override { return unreadBytes; }

 protected:
  ZDDecoderJpegCommon(int precision, ZDCodecProgress* progress);

  const int precision;
  zdjpeg::Decompressor* decompressor = nullptr;  // the library object of the running call
  uint64_t sourceBytes = 0;                      // the size of the stream being decoded
  uint64_t unreadBytes = 0;  // of the last memory decode, after its end-of-image marker

 private:
  bool DecodeWith(zdjpeg::Decompressor* library, bool headerOnly);
};

class ZDDecoderJpeg8 : public ZDDecoderJpegCommon {
 public:
  explicit ZDDecoderJpeg8(ZDCodecProgress* progress) : ZDDecoderJpegCommon(8, progress) {}
};

class ZDDecoderJpeg12 : public ZDDecoderJpegCommon {
 public:
  explicit ZDDecoderJpeg12(ZDCodecProgress* progress) : ZDDecoderJpegCommon(12, progress) {}
};

class ZDDecoderJpeg16 : public ZDDecoderJpegCommon {
 public:
  explicit ZDDecoderJpeg16(ZDCodecProgress* progress) : ZDDecoderJpegCommon(16, progress) {}
};

// Offers the data to the 8-, 12- and 16-bit decoders in this order; the first that decodes it
// wins and its description is taken over.
class ZDDecoderJpeg : public ZDDecoder {
 public:
  explicit ZDDecoderJpeg(ZDCodecProgress* progress) : ZDDecoder(progress) {}

  bool DecodeMemory(const uint8_t* data, size_t size, bool headerOnly) override;
  bool DecodeFile(const std::string& path, bool headerOnly) override;
  // Index 0, 1, 2: a new 8-, 12-, 16-bit decoder with this progress receiver; null otherwise.
  // The caller owns the result.
  virtual ZDDecoder* CreateDecoder(int index);

 private:
  template <typename Attempt>
  bool TryDecoders(bool headerOnly, Attempt attempt);
};

// Decoders into a new block of interleaved rows (see ZDMemoryDecoderTemplate).
using ZDMemoryDecoderJpeg8 = ZDMemoryDecoderTemplate<ZDDecoderJpeg8>;
using ZDMemoryDecoderJpeg12 = ZDMemoryDecoderTemplate<ZDDecoderJpeg12>;
using ZDMemoryDecoderJpeg16 = ZDMemoryDecoderTemplate<ZDDecoderJpeg16>;

class ZDMemoryDecoderJpeg : public ZDMemoryDecoderTemplate<ZDDecoderJpeg> {
 public:
  using ZDMemoryDecoderTemplate<ZDDecoderJpeg>::ZDMemoryDecoderTemplate;
  // The depth decoders deliver into the same block.
  ZDDecoder* CreateDecoder(int index) override;
};
