/*
 * Connects the JPEG, TIFF and JPEG 2000 coders to the common codec interface. The base class
 * checks the path, wraps the caller's callback in a progress receiver on its own stack and hands
 * over to a virtual Decode, Encode or Probe. Those overrides choose a coder class, build it for
 * that single file operation and return its result, so the codec objects themselves keep nothing
 * between calls. JPEG and TIFF saves do change process-wide settings, which later encodes can pick
 * up.
 */
#include "image/ZDJpegTiffJ2kCodecs.h"

#include "image/ZDImageCoders.h"

namespace {

// The decoder is tied to the image at construction, so DecodeFile needs no output argument; its
// false asks for the pixels and not just the header.
template <typename Decoder>
bool DecodeInto(ZDImage& image, const std::string& path, ZDCodecProgress* progress) {
  Decoder decoder(progress, &image);
  return decoder.DecodeFile(path, false);
}

// The settings callable runs after construction and before EncodeFile, so its values replace
// whatever the constructor put in those fields.
template <typename Encoder, typename Settings>
bool EncodeWith(const ZDBuffer2D& buffer, const std::string& path, ZDCodecProgress* progress,
                Settings settings) {
  Encoder encoder(buffer, progress);
  settings(encoder);
  return encoder.EncodeFile(path);
}

// The description is written only after the header was read successfully, so on failure the
// caller's earlier values stay. Samples are reported as unsigned whatever the file holds.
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
  // Tested before anything touches the image: with the LoadPreview of these codecs, a preview
  // request returns false and the old picture stays, unlike a failed full load.
  if ((flags & kZDLoadPreview) != 0) return LoadPreview(image, path);
  if (path.empty()) return false;
  // Must outlive the coder, which holds a pointer to it; the coder is destroyed inside Decode,
  // before this goes out of scope.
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
  // Filled in before probing because Probe leaves the description alone when it fails.
  info.components = 1;
  info.bits = 8;
  info.isUnsigned = true;
  info.width = info.height = 0;
  return Probe(path, info);
}

// ---------------------------------------------------------------------------------------------

namespace {
// The base class stores only pointers to these tables and no lengths, so they need static storage
// and a closing null entry.
const char* const kJpegExtensions[] = {"jpg", "jpeg", "jpe", nullptr};
const uint8_t kJpegStart[] = {0xFF, 0xD8};
// Each entry gives an offset, a byte count and the bytes: here two bytes at offset 0, the
// start-of-image marker, which is the same for every sample depth.
const ZDImageSignature kJpegSignatures[] = {{0, 2, kJpegStart}, {0, 0, nullptr}};
}  // namespace

ZDImageCodec_LibJpeg::ZDImageCodec_LibJpeg()
    : ZDImageCodec_Coders("JPEG", kZDCodecJpeg, kJpegExtensions, kJpegSignatures) {}

bool ZDImageCodec_LibJpeg::Decode(ZDImage& image, const std::string& path,
                                  ZDCodecProgress* progress) const {
  return DecodeInto<ZDImageDecoderJpeg>(image, path, progress);
}

bool ZDImageCodec_LibJpeg::Encode(const ZDBuffer2D& buffer, const std::string& path,
                                  ZDCodecProgress* progress, int flags) const {
  // The library's JPEG quality is left at the save's, for every later encode; the encoder is
  // given it as well, so that a setting changed meanwhile by another thread never reaches it.
  SetJpegQuality(kZDCodecJpegQuality);
  // Generic because the two encoders below are unrelated template arguments; each gets its own
  // instantiation.
  auto settings = [](auto& encoder) {
    encoder.quality = kZDCodecJpegQuality;
    encoder.mode = kZDCodecJpegMode;
  };
  return (flags & kZDUse8BitEncoder) != 0
             ? EncodeWith<ZDImageEncoderJpeg8>(buffer, path, progress, settings)
             : EncodeWith<ZDImageEncoderJpeg>(buffer, path, progress, settings);
}

// Uses the plain decoder, which is built without an image, since only header fields are wanted.
bool ZDImageCodec_LibJpeg::Probe(const std::string& path, ZDBuffer2DInfo& info) const {
  return ProbeWith<ZDDecoderJpeg>(path, info);
}

// ---------------------------------------------------------------------------------------------

namespace {
const char* const kTiffExtensions[] = {"tif", "tiff", nullptr};
// Byte order mark, then the number 42 in that order: 2A 00 for little-endian, 00 2A for
// big-endian.
const uint8_t kTiffLittle[] = {0x49, 0x49, 0x2A, 0x00};
const uint8_t kTiffBig[] = {0x4D, 0x4D, 0x00, 0x2A};
const ZDImageSignature kTiffSignatures[] = {
    {0, 4, kTiffLittle}, {0, 4, kTiffBig}, {0, 0, nullptr}};
}  // namespace

ZDImageCodec_LibTiff::ZDImageCodec_LibTiff()
    : ZDImageCodec_Coders("TIFF", kZDCodecTiff, kTiffExtensions, kTiffSignatures) {}

bool ZDImageCodec_LibTiff::Decode(ZDImage& image, const std::string& path,
                                  ZDCodecProgress* progress) const {
  return DecodeInto<ZDImageDecoderTiff>(image, path, progress);
}

bool ZDImageCodec_LibTiff::Encode(const ZDBuffer2D& buffer, const std::string& path,
                                  ZDCodecProgress* progress, int flags) const {
  // As the JPEG quality: the library's compression is left at the save's, and the encoder is
  // given it too.
  static_assert(kZDCodecTiffCompression >= 0 && kZDCodecTiffCompression <= 2,
                "none, LZW or LZW with horizontal differencing");
  SetTiffCompression(kZDCodecTiffCompression);
  // The 8-bit encoder's shift is fixed, so the fill option changes nothing there.
  auto settings = [flags](auto& encoder) {
    // Assigned from the constant, not read back from the process-wide value set above.
    encoder.compression = kZDCodecTiffCompression;
    encoder.fillStorageBits = (flags & kZDShiftBySignificantBits) != 0;
  };
  return (flags & kZDUse8BitEncoder) != 0
             ? EncodeWith<ZDImageEncoderTiff8>(buffer, path, progress, settings)
             : EncodeWith<ZDImageEncoderTiff>(buffer, path, progress, settings);
}

bool ZDImageCodec_LibTiff::Probe(const std::string& path, ZDBuffer2DInfo& info) const {
  return ProbeWith<ZDDecoderTiff>(path, info);
}

// ---------------------------------------------------------------------------------------------

namespace {
const char* const kJ2kExtensions[] = {"j2k", "jp2", nullptr};
const uint8_t kJ2kCodestream[] = {0xFF, 0x4F, 0xFF, 0x51};  // start of codestream, SIZ
const uint8_t kJ2kJp2[] = {0x00, 0x00, 0x00, 0x0C, 0x6A, 0x50, 0x20, 0x20};  // signature box
// The JP2 entry compares 8 bytes, the box length (0x0C = 12) and its type, leaving the last 4
// bytes of that box unchecked.
const ZDImageSignature kJ2kSignatures[] = {
    {0, 4, kJ2kCodestream}, {0, 8, kJ2kJp2}, {0, 0, nullptr}};
}  // namespace

ZDImageCodec_OpenJpeg2000::ZDImageCodec_OpenJpeg2000()
    : ZDImageCodec_Coders("JPEG2000", kZDCodecJpeg2000, kJ2kExtensions, kJ2kSignatures) {}

bool ZDImageCodec_OpenJpeg2000::Decode(ZDImage& image, const std::string& path,
                                       ZDCodecProgress* progress) const {
  return DecodeInto<ZDImageDecoderJpeg2000>(image, path, progress);
}

bool ZDImageCodec_OpenJpeg2000::Encode(const ZDBuffer2D& buffer, const std::string& path,
                                       ZDCodecProgress* progress, int) const {
  // No settings to apply, so EncodeWith is not needed; the path alone decides the container.
  ZDImageEncoderJpeg2000 encoder(buffer, progress);
  return encoder.EncodeFile(path);
}

bool ZDImageCodec_OpenJpeg2000::Probe(const std::string& path, ZDBuffer2DInfo& info) const {
  return ProbeWith<ZDDecoderJpeg2000>(path, info);
}
