// Codecs with the names, ids, extensions and signatures of the program's formats that read and
// write nothing but record how they were called, so that detection and dispatch are tested
// apart from any file format.
#pragma once

#include <string>

#include "image/ZDImageCodec.h"

namespace zdtest {

struct CodecCall {
  std::string codec;     // GetName of the codec reached, empty when none was
  std::string path;
  int flags = -1;
  bool preview = false;
};

class StubCodec : public ZDImageCodec {
 public:
  StubCodec(const char* name, int typeId, const char* const* extensions,
            const ZDImageSignature* signatures, CodecCall* record)
      : name_(name), typeId_(typeId), extensions_(extensions), signatures_(signatures),
        record_(record) {}

  const char* GetName() const override { return name_; }
  int GetTypeId() const override { return typeId_; }
  int GetCapabilities() const override { return kZDCodecCanRead | kZDCodecCanWrite | 1; }
  const char* const* GetExtensions() const override { return extensions_; }
  const ZDImageSignature* GetSignatures() const override { return signatures_; }
  bool Load(ZDImage& image, const std::string& path, ZDCodecCallback, void*,
            int flags) const override {
    Record(path, flags);
    return image.AllocateImage(4, 3, 1, 8, 0);
  }
  bool Save(const ZDBuffer2D&, const std::string& path, ZDCodecCallback, void*,
            int flags) const override {
    Record(path, flags);
    return true;
  }
  bool ReadInfo(ZDBuffer2DInfo& info, const std::string& path, int flags) const override {
    Record(path, flags);
    info = ZDBuffer2DInfo(640, 480, 3, 12, false);
    return true;
  }
  bool IsImageFile(const std::string&) const override { return false; }
  bool LoadPreview(ZDImage&, const std::string& path) const override {
    Record(path, 0);
    record_->preview = true;
    return true;
  }

 private:
  void Record(const std::string& path, int flags) const {
    record_->codec = name_;
    record_->path = path;
    record_->flags = flags;
  }

  const char* name_;
  int typeId_;
  const char* const* extensions_;
  const ZDImageSignature* signatures_;
  CodecCall* record_;
};

// The program's six formats in search order, the null end and the unknown codec behind it.
// While alive it is the table every lookup uses.
class StubCodecTable {
 public:
  StubCodecTable();
  ~StubCodecTable();
  StubCodecTable(const StubCodecTable&) = delete;
  StubCodecTable& operator=(const StubCodecTable&) = delete;

  const ZDImageCodecTable& table() const { return table_; }
  CodecCall call;

 private:
  StubCodec jpeg_, tiff_, png_, bmp_, dicom_, jpeg2000_;
  ZDImageCodec_Default unknown_;
  const ZDImageCodec* entries_[8];
  ZDImageCodecTable table_;
  const ZDImageCodecTable* previous_;
};

}  // namespace zdtest
