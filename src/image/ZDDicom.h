// Single-frame DICOM pictures read with a small part-10 parser of our own (independent of the
// program's full DICOM layer), and plain pictures written as anonymous secondary-capture files.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "image/ZDImageCodec.h"

// The image pixel description of one picture (group 0028) and its pixel data.
struct DicomImageInfo {
  uint16_t columns = 0;
  uint16_t rows = 0;
  uint16_t samplesPerPixel = 0;
  uint16_t bitsAllocated = 0;
  uint16_t bitsStored = 0;
  uint16_t highBit = 0;
  uint16_t pixelRepresentation = 0;  // 0 unsigned, 1 signed
  uint16_t planarConfiguration = 0;  // 0 interleaved, 1 planar
  std::string photometric;           // at most 15 characters
  // The pixel data value as stored (native), or the decoded interleaved samples after a
  // compressed stream was decoded.
  std::vector<uint8_t> pixelData;
  bool hasPixelData = false;
  // The pixel data is encapsulated (undefined length): `pixelData` holds its items (basic
  // offset table, then fragments, then the sequence delimiter) as stored.
  bool encapsulated = false;
};

// What one parse keeps of a file.
struct DicomFileInfo {
  std::string transferSyntax;  // at most 63 characters
  DicomImageInfo image;
  DicomImageInfo icon;  // first item of the icon image sequence (0088,0200)
};

class ZDImageCodec_Dicom : public ZDImageCodec {
 public:
  const char* GetName() const override { return "DICOM"; }
  int GetTypeId() const override { return kZDCodecDicom; }
  int GetCapabilities() const override { return kZDCodecCanRead | kZDCodecCanWrite | 1; }
  const char* const* GetExtensions() const override;
  const ZDImageSignature* GetSignatures() const override;

  bool Load(ZDImage& image, const std::string& path, ZDCodecCallback progress, void* userData,
            int flags) const override;
  bool Save(const ZDBuffer2D& buffer, const std::string& path, ZDCodecCallback progress,
            void* userData, int flags) const override {
    return SaveDicom(buffer, path, progress, userData, flags);
  }
  // Columns, rows, samples per pixel and bits stored, without validation.
  bool ReadInfo(ZDBuffer2DInfo& info, const std::string& path, int flags) const override;
  bool IsImageFile(const std::string&) const override { return false; }
  // The icon image of the file, when it has one.
  bool LoadPreview(ZDImage& image, const std::string& path) const override;

  // Walks the data elements once. Every value length is bounded by what remains of the file;
  // true when the main picture is described (and, when asked for, its pixel data is present).
  static bool ParseDicomFile(FILE* file, DicomFileInfo& info, bool readPixelData,
                             bool readIconPixelData);
  // Copies the samples of `info` (native, or decoded interleaved) into the allocated image.
  static bool CopyDicomPixels(DicomImageInfo& info, ZDImage& image, ZDCodecCallback progress,
                              void* userData);

  static bool SaveDicom(const ZDBuffer2D& buffer, const std::string& path, ZDCodecCallback progress,
                        void* userData, int flags);
  // Writes an explicit VR little endian secondary-capture file of 1 or 3 components with 1- or
  // 2-byte samples; each file gets new study, series and instance UIDs.
  static bool WriteSecondaryCapture(void* userData, FILE* file, const ZDBuffer2D& buffer,
                                    ZDCodecCallback progress);
};
