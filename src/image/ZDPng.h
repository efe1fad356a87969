// PNG files through libpng: files of up to 8 bits per sample load as 8-bit images of 1, 3 or 4
// components; 8-bit gray, RGB and RGBA files are written.
#pragma once

#include <string>

#include "image/ZDImageCodec.h"

class ZDImageCodec_LibPNG : public ZDImageCodec {
 public:
  const char* GetName() const override { return "PNG"; }
  int GetTypeId() const override { return kZDCodecPng; }
  int GetCapabilities() const override { return kZDCodecCanRead | kZDCodecCanWrite | 1; }
  const char* const* GetExtensions() const override;
  const ZDImageSignature* GetSignatures() const override;

  // Palette files load as RGB (a transparency chunk is not kept), gray with alpha as four
  // components whose first three are equal; 16-bit files are refused.
  bool Load(ZDImage& image, const std::string& path, ZDCodecCallback progress, void* userData,
            int flags) const override;
  // 1, 3 or 4 components of 8- or 16-bit storage; deeper samples are shifted right by
  // storage - 8, or by bits - 8 with kZDShiftBySignificantBits.
  bool Save(const ZDBuffer2D& buffer, const std::string& path, ZDCodecCallback progress,
            void* userData, int flags) const override;
  // The file's own bit depth and component count (gray with alpha counts as one component).
  bool ReadInfo(ZDBuffer2DInfo& info, const std::string& path, int flags) const override;
  bool IsImageFile(const std::string&) const override { return false; }
  bool LoadPreview(ZDImage&, const std::string&) const override { return false; }
};
