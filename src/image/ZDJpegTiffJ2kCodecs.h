// The codec table's entries for JPEG (8-, 12- and 16-bit samples), TIFF and JPEG 2000: thin,
// stateless adapters that bind the coders to the caller's image and apply the save settings.
#pragma once

#include <string>

#include "image/ZDImageCodec.h"

// Settings every save of these codecs applies: a JPEG or TIFF save leaves them as the coders'
// process-wide quality and compression, and gives them to its own encoder as well, so that a
// value another thread sets meanwhile never reaches the save.
constexpr int kZDCodecJpegQuality = 90;
constexpr int kZDCodecJpegMode = 0;         // lossy (16-bit samples are always lossless)
constexpr int kZDCodecTiffCompression = 2;  // LZW with horizontal differencing

// What the three codecs share: identity as data, capabilities, the preview and probe answers,
// argument checks and the progress adapter. Derived codecs say which coders they use.
class ZDImageCodec_Coders : public ZDImageCodec {
 public:
  const char* GetName() const override { return name_; }
  int GetTypeId() const override { return typeId_; }
  int GetCapabilities() const override { return kZDCodecCanRead | kZDCodecCanWrite | 1; }
  const char* const* GetExtensions() const override { return extensions_; }
  const ZDImageSignature* GetSignatures() const override { return signatures_; }
  bool Load(ZDImage& image, const std::string& path, ZDCodecCallback progress, void* userData,
            int flags) const override;
  bool Save(const ZDBuffer2D& buffer, const std::string& path, ZDCodecCallback progress,
            void* userData, int flags) const override;
  // The file's size, components and bits; 1 component, 8 bits and 0 x 0 when it fails.
  bool ReadInfo(ZDBuffer2DInfo& info, const std::string& path, int flags) const override;
  bool IsImageFile(const std::string&) const override { return false; }
  bool LoadPreview(ZDImage&, const std::string&) const override { return false; }

 protected:
  ZDImageCodec_Coders(const char* name, int typeId, const char* const* extensions,
                      const ZDImageSignature* signatures)
      : name_(name), typeId_(typeId), extensions_(extensions), signatures_(signatures) {}

  // Fills the image (left for Load to empty when this fails).
  virtual bool Decode(ZDImage& image, const std::string& path, ZDCodecProgress* progress) const = 0;
  virtual bool Encode(const ZDBuffer2D& buffer, const std::string& path,
                      ZDCodecProgress* progress, int flags) const = 0;
  // Reads the header into the description's size, components and bits.
  virtual bool Probe(const std::string& path, ZDBuffer2DInfo& info) const = 0;

 private:
  const char* name_;
  int typeId_;
  const char* const* extensions_;
  const ZDImageSignature* signatures_;
};

// Loads with the decoder that accepts the file's depth; saves with the encoder chosen by the
// bits, or the 8-bit encoder with kZDUse8BitEncoder.
class ZDImageCodec_LibJpeg : public ZDImageCodec_Coders {
 public:
  ZDImageCodec_LibJpeg();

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
  ZDImageCodec_LibTiff();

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
  ZDImageCodec_OpenJpeg2000();

 protected:
  bool Decode(ZDImage& image, const std::string& path, ZDCodecProgress* progress) const override;
  bool Encode(const ZDBuffer2D& buffer, const std::string& path, ZDCodecProgress* progress,
              int flags) const override;
  bool Probe(const std::string& path, ZDBuffer2DInfo& info) const override;
};
