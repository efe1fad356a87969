// The program's codec table. A new format is one codec object here and one entry in the list.
#include <cstdint>

#include "image/ZDBmp.h"
#include "image/ZDDicom.h"
#include "image/ZDImageCodec.h"
#include "image/ZDJpegTiffJ2kCodecs.h"
#include "image/ZDPng.h"

namespace {

// A GIF file is recognised and named, never read: it answers no operation.
class ZDImageFormat_Gif : public ZDImageCodec_Default {
 public:
  const char* GetName() const override { return "GIF"; }
  int GetTypeId() const override { return kZDFormatGif; }
  const char* const* GetExtensions() const override {
    static const char* const extensions[] = {"gif", nullptr};
    return extensions;
  }
  // "GIF87a" and "GIF89a".
  const ZDImageSignature* GetSignatures() const override {
    static const uint8_t gif[] = {'G', 'I', 'F', '8'};
    static const ZDImageSignature records[] = {{0, 4, gif}, {0, 0, nullptr}};
    return records;
  }
};

// The formats that are named without a codec, searched as a codec table is.
const ZDImageCodecTable& NamedOnlyFormats() {
  static const ZDImageFormat_Gif gif;
  static const ZDImageCodec_Default unknown;
  static const ZDImageCodec* const entries[] = {&gif, nullptr, &unknown};
  static const ZDImageCodecTable table(entries);
  return table;
}

}  // namespace

const ZDImageCodecTable& ZDImageCodecTable::Standard() {
  static const ZDImageCodec_LibJpeg jpeg;
  static const ZDImageCodec_LibTiff tiff;
  static const ZDImageCodec_LibPNG png;
  static const ZDImageCodec_BMP bmp;
  static const ZDImageCodec_Dicom dicom;
  static const ZDImageCodec_OpenJpeg2000 jpeg2000;
  static const ZDImageCodec_Default unknown;
  static const ZDImageCodec* const entries[] = {
      // Searched in this order; the first codec whose extension or signature matches wins.
      &jpeg,
      &tiff,
      &png,
      &bmp,
      &dicom,
      &jpeg2000,
      nullptr,
      // Answers for every file no codec above claims.
      &unknown,
  };
  static const ZDImageCodecTable table(entries);
  return table;
}

const ZDPictureFormat* ZDPictureFormat::List(int& count) {
  // The names as a user reads them (a codec's own name may differ: "JPEG2000"); DICOM is none.
  static const ZDPictureFormat formats[] = {
      {"JPEG", kZDCodecJpeg}, {"PNG", kZDCodecPng}, {"TIFF", kZDCodecTiff},
      {"GIF", kZDFormatGif},  {"BMP", kZDCodecBmp}, {"JPEG 2000", kZDCodecJpeg2000},
  };
  count = static_cast<int>(sizeof formats / sizeof formats[0]);
  return formats;
}

const ZDPictureFormat* ZDPictureFormat::ForFile(const std::string& path) {
  int count = 0;
  const ZDPictureFormat* formats = List(count);
  const ZDImageCodecTable* const tables[] = {&ZDImageCodecTable::Current(), &NamedOnlyFormats()};
  for (const bool byContent : {true, false})
    for (const ZDImageCodecTable* table : tables) {
      const ZDImageCodec* codec = table->FindForFile(path, byContent);
      if (codec == nullptr || codec == table->Fallback()) continue;
      for (int i = 0; i < count; ++i)
        if (formats[i].typeId == codec->GetTypeId()) return &formats[i];
    }
  return nullptr;
}
