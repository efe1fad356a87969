// The codec table's entries for JPEG (8-, 12- and 16-bit samples), TIFF and JPEG 2000: thin,
// stateless adapters that bind the coders to the caller's image and apply the save settings.
#pragma once

#include <string>

#include "image/ZDImageCodec.h"

// Settings every save of these codecs applies to its own encoder, so that the process-wide
// values, which other coder users may change, never reach an image save from another thread.
constexpr int kZDCodecJpegQuality = 90;
constexpr int kZDCodecJpegMode = 0;  // lossy (16-bit samples are always lossless)
constexpr int kZDCodecTiffCompression = 2;  // LZW with horizontal differencing

// Shared by the three codecs: capabilities, the preview and probe answers, and argument checks.
class ZDImageCodec_Coders : public ZDImageCodec {
 public:
  int GetCapabilities() const override { return kZDCodecCanRead | kZDCodecCanWrite | 1; }
  bool Load(ZDImage& image, const std::string& path, ZDCodecCallback progress, void* userData,
            int flags) const override;
  bool Save(const ZDBuffer2D& buffer, const std::string& path, ZDCodecCallback progress,
            void* userData, int flags) const override;
  // The file's size, components and bits; 1 component, 8 bits and 0 x 0 when it fails.
  bool ReadInfo(ZDBuffer2DInfo& info, const std::string& path, int flags) const override;
  bool IsImageFile(const std::string&) const override { return false; }
  bool LoadPreview(ZDImage&, const std::string&) const override { return false; }

 protected:
  // Fills the image; the image is left empty when decoding fails.
  virtual bool Decode(ZDImage& image, const std::string& path, ZDCodecProgress* progress) const = 0;
  virtual bool Encode(const ZDBuffer2D& buffer, const std::string& path,
                      ZDCodecProgress* progress, int flags) const = 0;
  // Reads the header into the description fields.
  virtual bool Probe(const std::string& path, ZDBuffer2DInfo& info) const = 0;
};

// Loads with the decoder that accepts the file's depth; saves with the encoder chosen by the
// bits, or the 8-bit encoder with kZDUse8BitEncoder.
class ZDImageCodec_LibJpeg : public ZDImageCodec_Coders {
 public:
  const char* GetName() const override { return "JPEG"; }
  int GetTypeId() const override { return kZDCodecJpeg; }
  const char* const* GetExtensions() const override;
  const ZDImageSignature* GetSignatures() const override;

 protected:
  bool Decode(ZDImage& image, const std::string& path, ZDCodecProgress* progress) const override;
  bool Encode(const ZDBuffer2D& buffer, const std::string& path, ZDCodecProgress* progress,
              int flags) const override;
  bool Probe(const std::string& path, ZDBuffer2DInfo& info) const override;
};

// Saves the storage width (shifted to fill it with kZDShiftBySignificantBits), or 8 bits per
// sample with kZDUse8BitEncoder.
class ZDImageCodec_LibTiff : public ZDImageCodec_Coders {
 public:
  const char* GetName() const override { return "TIFF"; }
  int GetTypeId() const override { return kZDCodecTiff; }
  const char* const* GetExtensions() const override;
  const ZDImageSignature* GetSignatures() const override;

 protected:
  bool Decode(ZDImage& image, const std::string& path, ZDCodecProgress* progress) const override;
  bool Encode(const ZDBuffer2D& buffer, const std::string& path, ZDCodecProgress* progress,
              int flags) const override;
  bool Probe(const std::string& path, ZDBuffer2DInfo& info) const override;
};

// Always lossless; a .jp2 file is written as JP2, any other as a bare codestream. Save flags
// are ignored.
class ZDImageCodec_OpenJpeg2000 : public ZDImageCodec_Coders {
 public:
  const char* GetName() const override { return "JPEG2000"; }
  int GetTypeId() const override { return kZDCodecJpeg2000; }
  const char* const* GetExtensions() const override;
  const ZDImageSignature* GetSignatures() const override;

 protected:
  bool Decode(ZDImage& image, const std::string& path, ZDCodecProgress* progress) const override;
  bool Encode(const ZDBuffer2D& buffer, const std::string& path, ZDCodecProgress* progress,
              int flags) const override;
  bool Probe(const std::string& path, ZDBuffer2DInfo& info) const override;
};
