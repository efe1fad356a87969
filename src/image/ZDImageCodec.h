// The image codecs and the table that chooses one for a file, by extension or by content.
// Every file entry point of the image model (Load, Save, ReadInfo) dispatches through it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "image/ZDBuffer.h"

// A fixed byte sequence at an offset from the start of a file. Lists of records end with a
// record whose bytes are null.
struct ZDImageSignature {
  int32_t offset;
  int32_t length;
  const uint8_t* bytes;
};

// Capability bits of a codec.
enum ZDCodecCapability : int { kZDCodecCanRead = 0x02, kZDCodecCanWrite = 0x04 };

// Type ids of the formats; kZDCodecUnknown is the codec that answers for unclaimed files.
enum ZDCodecTypeId : int {
  kZDCodecJpeg = 0,
  kZDCodecJpeg2000 = 1,
  kZDCodecTiff = 2,
  kZDCodecPng = 3,
  kZDCodecBmp = 4,
  kZDCodecDicom = 5,
  kZDCodecUnknown = 6,
  // A format the program names to its user but reads with no codec (none in the table has it).
  kZDFormatGif = 7,
};

// One file format. Codecs hold no state, so one object serves every thread. Paths are UTF-8;
// an empty path makes every operation fail.
class ZDImageCodec {
 public:
  virtual ~ZDImageCodec() = default;
  virtual const char* GetName() const = 0;
  virtual int GetTypeId() const = 0;
  virtual int GetCapabilities() const = 0;
  // Lower-case extensions without the dot, ending with null.
  virtual const char* const* GetExtensions() const = 0;
  // With kZDLoadPreview in the flags, a codec answers with LoadPreview instead.
  virtual bool Load(ZDImage& image, const std::string& path, ZDCodecCallback progress,
                    void* userData, int flags) const = 0;
  virtual bool Save(const ZDBuffer2D& buffer, const std::string& path, ZDCodecCallback progress,
                    void* userData, int flags) const = 0;
  virtual bool ReadInfo(ZDBuffer2DInfo& info, const std::string& path, int flags) const = 0;
  virtual bool IsImageFile(const std::string& path) const = 0;
  virtual bool LoadPreview(ZDImage& image, const std::string& path) const = 0;
  // Signature records, or null when the format has none.
  virtual const ZDImageSignature* GetSignatures() const { return nullptr; }

  // Lookups in the current codec table.
  static const ZDImageCodec* FindById(int typeId);
  static const ZDImageCodec* FindForFile(const std::string& path, bool byContent);
  static int GetTypeIdByExtension(const std::string& path);
  static int GetTypeIdByContent(const std::string& path);
  // A codec able to read the file: by content with kZDDetectByContent, else by extension.
  static const ZDImageCodec* FindDecoder(const std::string& path, int flags);
  // A codec able to write the file; always chosen by extension.
  static const ZDImageCodec* FindEncoder(const std::string& path);

  static bool CanRead(const ZDImageCodec* codec);
  static bool CanWrite(const ZDImageCodec* codec);
  // True when the record's bytes stand at its offset from the file's current position; the
  // position is restored.
  static bool MatchSignature(const ZDImageSignature* record, FILE* file);
};

// The codec for files no other codec claims: no capabilities, every operation fails.
class ZDImageCodec_Default : public ZDImageCodec {
 public:
  const char* GetName() const override { return "Unknown"; }
  int GetTypeId() const override { return kZDCodecUnknown; }
  int GetCapabilities() const override { return 0; }
  const char* const* GetExtensions() const override;
  bool Load(ZDImage&, const std::string&, ZDCodecCallback, void*, int) const override {
    return false;
  }
  bool Save(const ZDBuffer2D&, const std::string&, ZDCodecCallback, void*, int) const override {
    return false;
  }
  bool ReadInfo(ZDBuffer2DInfo&, const std::string&, int) const override { return false; }
  bool IsImageFile(const std::string&) const override { return false; }
  bool LoadPreview(ZDImage&, const std::string&) const override { return false; }
};

// An ordered list of codecs searched first match wins: the entries up to a null pointer, and
// behind the null the codec that answers for a file no entry claims.
class ZDImageCodecTable {
 public:
  explicit ZDImageCodecTable(const ZDImageCodec* const* entries) : entries_(entries) {}

  // The program's built-in table.
  static const ZDImageCodecTable& Standard();
  // The table every lookup of ZDImageCodec and the file entry points use: Standard() unless
  // replaced. Replacing is for tests that need a codec with given answers; it returns the
  // previous table, and null restores Standard().
  static const ZDImageCodecTable& Current();
  static const ZDImageCodecTable* Replace(const ZDImageCodecTable* table);

  const ZDImageCodec* FindById(int typeId) const;
  // Null for an empty path. By extension: the text after the last "." of the whole path,
  // compared without case; the fallback codec when none matches. By content: null when the
  // file cannot be opened or no signature matches.
  const ZDImageCodec* FindForFile(const std::string& path, bool byContent) const;
  int GetTypeIdByExtension(const std::string& path) const;
  int GetTypeIdByContent(const std::string& path) const;
  const ZDImageCodec* FindDecoder(const std::string& path, int flags) const;
  const ZDImageCodec* FindEncoder(const std::string& path) const;
  const ZDImageCodec* Fallback() const;

 private:
  const ZDImageCodec* const* entries_;
};

// A picture format as the program names it to its user ("This is a GIF image"): a codec of the
// table by its type id, or a format recognised by its extension and signature without being read.
struct ZDPictureFormat {
  const char* name;
  int typeId;

  // Every format named, in the order a list of them is written ("JPEG, PNG and BMP").
  static const ZDPictureFormat* List(int& count);
  // The format of a file by its first bytes, else by its extension, through the current codec
  // table; null for none (a DICOM file is a slice or a volume, not a picture).
  static const ZDPictureFormat* ForFile(const std::string& path);
};

// Progress receiver of the row-streaming coders, in percent; false asks the coder to stop.
class ZDCodecProgress {
 public:
  virtual bool OnProgress(int /*percent*/) { return true; }
  virtual ~ZDCodecProgress() = default;
};

// Turns a coder's percentages into rows of the buffer for a codec-level callback.
class ZDImageProgress : public ZDCodecProgress {
 public:
  ZDImageProgress(const ZDBuffer2D* buffer, ZDCodecCallback callback, void* userData)
      : buffer_(buffer), callback_(callback), userData_(userData) {}

  // The height is read at each call: a decoder may allocate the image after its first report.
  bool OnProgress(int percent) override;

 private:
  const ZDBuffer2D* buffer_;
  ZDCodecCallback callback_;
  void* userData_;
};
