// JPEG 2000 encoder and decoder over OpenJPEG, for JP2 files and bare codestreams. Both work
// on whole images: the encoder collects the rows and encodes at the end (always lossless), the
// decoder decodes the whole picture and then hands out the rows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "image/ZDDecoder.h"
#include "image/ZDEncoder.h"

class openjpeg_encoder_handler;
class openjpeg_decoder_handler;

// Container formats of JPEG 2000 data.
enum ZDJ2kFormat : int { kZDJ2kUnknown = -1, kZDJ2kCodestream = 0, kZDJ2kJp2 = 2 };

// kZDJ2kJp2 for a path whose extension is "jp2" (any case), else kZDJ2kCodestream.
int J2kFormatFromExtension(const std::string& path);
// A block starting FF 4F is a codestream; a JP2 signature box followed by a file-type box of
// brand "jp2" is JP2; anything else is unknown.
int J2kDetectFormat(const uint8_t* block, size_t size);

// Process-wide switches of the library's error, warning and information messages; off unless
// someone turns them on.
extern bool J2kLogErrors;
extern bool J2kLogWarnings;
extern bool J2kLogInfo;

class ZDEncoderJpeg2000 : public ZDEncoder {
 public:
  explicit ZDEncoderJpeg2000(ZDCodecProgress* progress);
  ZDEncoderJpeg2000(int width, int height, int components, int bits, int storageBits,
                    ZDCodecProgress* progress);
  ~ZDEncoderJpeg2000() override;

  bool EncodeMemory(uint8_t*& data, size_t& size) override;
  // JP2 for a path ending in .jp2, a bare codestream otherwise.
  bool EncodeFile(const std::string& path) override;
  bool Begin() override;
  bool WriteRow(int row, const void* buffer, int length) override;
  // Encodes the collected image.
  bool End() override;

 protected:
  bool EncodeInto(uint8_t** data, size_t* size, int format);

  openjpeg_encoder_handler* handler = nullptr;  // of the running call
};

class ZDDecoderJpeg2000 : public ZDDecoder {
 public:
  explicit ZDDecoderJpeg2000(ZDCodecProgress* progress);
  ~ZDDecoderJpeg2000() override;

  bool DecodeMemory(const uint8_t* data, size_t size, bool headerOnly) override;
  bool DecodeFile(const std::string& path, bool headerOnly) override;
  // The main header only: size, components and the precision of the first component.
  bool ReadHeader() override;
  // Decodes the whole picture; false unless every component has the picture's size and no
  // subsampling, since rows are read at offsets computed from the picture's width.
  bool Begin() override;
  bool ReadRow(int row, void* buffer, int length) override;

 protected:
  openjpeg_decoder_handler* handler = nullptr;  // of the running call
};
