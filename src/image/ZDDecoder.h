// Base of every decoder: streams rows from a codec library into a row target. The driver
// (Decode) is fixed; the codec steps and the row target are virtual.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#include <string>

#include "image/ZDCoder.h"

class ZDDecoder : public ZDCoder {
 public:
  explicit ZDDecoder(ZDCodecProgress* progress);
  ~ZDDecoder() override;

  // With `headerOnly` only the description is read.
  virtual bool DecodeMemory(const uint8_t* data, size_t size, bool headerOnly) = 0;
  // `path` is UTF-8.
  virtual bool DecodeFile(const std::string& path, bool headerOnly) = 0;

  virtual bool ReadHeader();
  virtual bool PutRow(int row, const void* buffer, int length) { return true; }
  virtual int GetRowBytes();
  virtual bool Begin() { return true; }
  virtual bool ReadRow(int row, void* buffer, int length) { return true; }
  virtual bool End() { return true; }
  virtual bool BeginTarget() { return true; }
  virtual bool EndTarget() { return true; }
  virtual bool OnFailure() { return true; }
  // Index 0: the comment or description as the library reports it; 1: a second reading of it
  // where a codec has one. The base keeps one text for both.
  virtual const std::string& GetText(int index) const { return text; }
  virtual void SetText(const std::string& value, int index) { text = value; }
  // Clears the description and both texts.
  virtual void Reset();
  // Bytes of the memory given to the last DecodeMemory that lie after the end of the image the
  // codec read; 0 where the codec does not tell.
  virtual uint64_t GetUnreadBytes() const { return 0; }

  // Reads the header and, unless `headerOnly`, the rows, between progress 0 and 100; every
  // DecodeFile and DecodeMemory calls it once its codec library object is open.
  bool Decode(bool headerOnly);
  // Takes over the description and both texts of another decoder.
  void CopyInfo(const ZDDecoder& other);

  std::string text;

 protected:
  bool Run();
  bool DecodeRows();
};

// Decodes into a new block of interleaved rows that the caller takes over (array delete). The
// caller's pointer and size are null and 0 after any failure.
template <typename D>
class ZDMemoryDecoderTemplate : public D {
 public:
  ZDMemoryDecoderTemplate(uint8_t** data, size_t* size, ZDCodecProgress* progress)
      : D(progress), data_(data), size_(size) {
    if (data_ != nullptr) *data_ = nullptr;
    if (size_ != nullptr) *size_ = 0;
  }

  bool BeginTarget() override {
    if (data_ == nullptr || size_ == nullptr) return false;
    FreeBlock();
    const int rowBytes = this->GetRowBytes();
    if (rowBytes <= 0 || this->height <= 0) return false;
    const size_t bytes = static_cast<size_t>(rowBytes) * static_cast<size_t>(this->height);
    *data_ = new (std::nothrow) uint8_t[bytes];
    if (*data_ == nullptr) return false;
    *size_ = bytes;
    return true;
  }
  bool PutRow(int row, const void* buffer, int length) override {
    if (data_ == nullptr || *data_ == nullptr || row < 0 || length < 0) return false;
    const size_t offset = static_cast<size_t>(row) * static_cast<size_t>(length);
    if (offset > *size_ || static_cast<size_t>(length) > *size_ - offset) return false;
    std::copy(static_cast<const uint8_t*>(buffer), static_cast<const uint8_t*>(buffer) + length,
              *data_ + offset);
    return true;
  }
  bool OnFailure() override {
    FreeBlock();
    return true;
  }

 protected:
  uint8_t** data_;
  size_t* size_;

 private:
  void FreeBlock() {
    if (data_ != nullptr) {
      delete[] * data_;
      *data_ = nullptr;
    }
    if (size_ != nullptr) *size_ = 0;
  }
};
