#include "image/ZDJpegTiffJ2kCodecs.h"

#include "image/ZDImageCoders.h"

namespace {

template <typename Decoder>
bool DecodeInto(ZDImage& image, const std::string& path, ZDCodecProgress* progress) {
  Decoder decoder(progress, &image);
  return decoder.DecodeFile(path, false);
}

template <typename Decoder>
bool ProbeWith(const std::string& path, ZDBuffer2DInfo& info) {
  Decoder decoder(nullptr);
  if (!decoder.DecodeFile(path, true)) return false;
  info.width = decoder.width;
  info.height = decoder.height;
  info.components = decoder.components;
  info.bits = decoder.bits;
  info.isUnsigned = true;
  return true;
}

}  // namespace

bool ZDImageCodec_Coders::Load(ZDImage& image, const std::string& path, ZDCodecCallback progress,
                               void* userData, int flags) const {
  if ((flags & kZDLoadPreview) != 0) return LoadPreview(image, path);
  if (path.empty()) return false;
  ZDImageProgress receiver(&image, progress, userData);
  if (Decode(image, path, &receiver)) return true;
  // Also when the file was refused before any row: a failed load leaves no old picture behind.
  image.Release();
  return false;
}

bool ZDImageCodec_Coders::Save(const ZDBuffer2D& buffer, const std::string& path,
                               ZDCodecCallback progress, void* userData, int flags) const {
  if (path.empty()) return false;
  ZDImageProgress receiver(&buffer, progress, userData);
  return Encode(buffer, path, &receiver, flags);
}

bool ZDImageCodec_Coders::ReadInfo(ZDBuffer2DInfo& info, const std::string& path,
                                   int flags) const {
  if (path.empty()) return false;
  info.components = 1;
  info.bits = 8;
  info.isUnsigned = true;
  info.width = info.height = 0;
  return Probe(path, info);
}

// ---------------------------------------------------------------------------------------------

const char* const* ZDImageCodec_LibJpeg::GetExtensions() const {
  static const char* const kExtensions[] = {"jpg", "jpeg", "jpe", nullptr};
  return kExtensions;
}

const ZDImageSignature* ZDImageCodec_LibJpeg::GetSignatures() const {
  static const uint8_t kStart[] = {0xFF, 0xD8};
  static const ZDImageSignature kSignatures[] = {{0, 2, kStart}, {0, 0, nullptr}};
  return kSignatures;
}

bool ZDImageCodec_LibJpeg::Decode(ZDImage& image, const std::string& path,
                                  ZDCodecProgress* progress) const {
  return DecodeInto<ZDImageDecoderJpeg>(image, path, progress);
}

bool ZDImageCodec_LibJpeg::Encode(const ZDBuffer2D& buffer, const std::string& path,
                                  ZDCodecProgress* progress, int flags) const {
  if ((flags & kZDUse8BitEncoder) != 0) {
    ZDImageEncoderJpeg8 encoder(buffer, progress);
    encoder.quality = kZDCodecJpegQuality;
    encoder.mode = kZDCodecJpegMode;
    return encoder.EncodeFile(path);
  }
  ZDImageEncoderJpeg encoder(buffer, progress);
  encoder.quality = kZDCodecJpegQuality;
  encoder.mode = kZDCodecJpegMode;
  return encoder.EncodeFile(path);
}

bool ZDImageCodec_LibJpeg::Probe(const std::string& path, ZDBuffer2DInfo& info) const {
  return ProbeWith<ZDDecoderJpeg>(path, info);
}

// ---------------------------------------------------------------------------------------------

const char* const* ZDImageCodec_LibTiff::GetExtensions() const {
  static const char* const kExtensions[] = {"tif", "tiff", nullptr};
  return kExtensions;
}

const ZDImageSignature* ZDImageCodec_LibTiff::GetSignatures() const {
  static const uint8_t kLittle[] = {0x49, 0x49, 0x2A, 0x00};
  static const uint8_t kBig[] = {0x4D, 0x4D, 0x00, 0x2A};
  static const ZDImageSignature kSignatures[] = {{0, 4, kLittle}, {0, 4, kBig}, {0, 0, nullptr}};
  return kSignatures;
}

bool ZDImageCodec_LibTiff::Decode(ZDImage& image, const std::string& path,
                                  ZDCodecProgress* progress) const {
  return DecodeInto<ZDImageDecoderTiff>(image, path, progress);
}

bool ZDImageCodec_LibTiff::Encode(const ZDBuffer2D& buffer, const std::string& path,
                                  ZDCodecProgress* progress, int flags) const {
  const int compression = kZDCodecTiffCompression;
  if ((flags & kZDUse8BitEncoder) != 0) {
    ZDImageEncoderTiff8 encoder(buffer, progress);
    encoder.compression = compression;
    return encoder.EncodeFile(path);
  }
  ZDImageEncoderTiff encoder(buffer, progress);
  encoder.compression = compression;
  encoder.fillStorageBits = (flags & kZDShiftBySignificantBits) != 0;
  return encoder.EncodeFile(path);
}

bool ZDImageCodec_LibTiff::Probe(const std::string& path, ZDBuffer2DInfo& info) const {
  return ProbeWith<ZDDecoderTiff>(path, info);
}

// ---------------------------------------------------------------------------------------------

const char* const* ZDImageCodec_OpenJpeg2000::GetExtensions() const {
  static const char* const kExtensions[] = {"j2k", "jp2", nullptr};
  return kExtensions;
}

const ZDImageSignature* ZDImageCodec_OpenJpeg2000::GetSignatures() const {
  static const uint8_t kCodestream[] = {0xFF, 0x4F, 0xFF, 0x51};
  static const uint8_t kJp2[] = {0x00, 0x00, 0x00, 0x0C, 0x6A, 0x50, 0x20, 0x20};
  static const ZDImageSignature kSignatures[] = {
      {0, 4, kCodestream}, {0, 8, kJp2}, {0, 0, nullptr}};
  return kSignatures;
}

bool ZDImageCodec_OpenJpeg2000::Decode(ZDImage& image, const std::string& path,
                                       ZDCodecProgress* progress) const {
  return DecodeInto<ZDImageDecoderJpeg2000>(image, path, progress);
}

bool ZDImageCodec_OpenJpeg2000::Encode(const ZDBuffer2D& buffer, const std::string& path,
                                       ZDCodecProgress* progress, int) const {
  ZDImageEncoderJpeg2000 encoder(buffer, progress);
  return encoder.EncodeFile(path);
}

bool ZDImageCodec_OpenJpeg2000::Probe(const std::string& path, ZDBuffer2DInfo& info) const {
  return ProbeWith<ZDDecoderJpeg2000>(path, info);
}
