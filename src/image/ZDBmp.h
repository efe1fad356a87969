// Windows bitmap files, parsed and written without a library: 1-, 4-, 8-, 16-, 24- and 32-bit
// bitmaps (and run-length coded 4- and 8-bit ones) load as 8-bit gray or RGB images; 8-bit gray
// and 24-bit colour bitmaps are written.
#pragma once

#include <string>

#include "image/ZDImageCodec.h"

class ZDImageCodec_BMP : public ZDImageCodec {
 public:
  const char* GetName() const override { return "BMP"; }
  int GetTypeId() const override { return kZDCodecBmp; }
  int GetCapabilities() const override { return kZDCodecCanRead | kZDCodecCanWrite | 1; }
  const char* const* GetExtensions() const override;
  const ZDImageSignature* GetSignatures() const override;

  bool Load(ZDImage& image, const std::string& path, ZDCodecCallback progress, void* userData,
            int flags) const override;
  bool Save(const ZDBuffer2D& buffer, const std::string& path, ZDCodecCallback progress,
            void* userData, int flags) const override {
    return WriteBmp(buffer, path, progress, userData, flags);
  }
  // Width, height, 3 components and 8 bits, also for files with a gray palette (which load as
  // one component).
  bool ReadInfo(ZDBuffer2DInfo& info, const std::string& path, int flags) const override;
  bool IsImageFile(const std::string&) const override { return false; }
  // A picture whose longer side is 120 to 239 pixels (or the picture itself when smaller),
  // sampled every max(width, height) / 120 pixels.
  bool LoadPreview(ZDImage& image, const std::string& path) const override;

  // A failed read after the allocation leaves what was read in the image.
  static bool ReadBmp(ZDImage& image, const std::string& path, ZDCodecCallback progress,
                      void* userData);
  // 1 or 3 components of 8- or 16-bit storage; deeper samples are shifted right by storage - 8,
  // or by bits - 8 with kZDShiftBySignificantBits.
  static bool WriteBmp(const ZDBuffer2D& buffer, const std::string& path, ZDCodecCallback progress,
                       void* userData, int flags);
};
