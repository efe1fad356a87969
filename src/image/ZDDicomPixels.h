// Decoding of compressed DICOM pixel data through the row-streaming decoders.
#pragma once

#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "image/ZDDicom.h"

// Decodes into a block of interleaved rows (the decoder's description) that replaces nothing
// until the caller takes it; the block is emptied when decoding fails.
template <typename D>
class ZDDICOMDecoderTemplate : public D {
 public:
  explicit ZDDICOMDecoderTemplate(std::vector<uint8_t>& target) : D(nullptr), target_(target) {}

  bool BeginTarget() override {
    const int rowBytes = this->GetRowBytes();
    if (rowBytes <= 0 || this->height <= 0) return false;
    try {
      target_.assign(static_cast<size_t>(rowBytes) * static_cast<size_t>(this->height), 0);
    } catch (const std::bad_alloc&) {
      return false;
    }
    return true;
  }
  bool PutRow(int row, const void* buffer, int length) override {
    if (row < 0 || row >= this->height || length != this->GetRowBytes()) return false;
    std::memcpy(target_.data() + static_cast<size_t>(row) * static_cast<size_t>(length), buffer,
                static_cast<size_t>(length));
    return true;
  }
  bool OnFailure() override {
    std::vector<uint8_t>().swap(target_);
    return true;
  }

 private:
  std::vector<uint8_t>& target_;
};

// Decodes one frame of a JPEG or JPEG 2000 transfer syntax. On success the image's pixel data
// becomes the decoded interleaved samples; the decoded picture must have the columns, rows,
// samples per pixel and sample size that the file describes, else nothing changes and the
// result is false. Other compressed syntaxes (baseline JPEG among them) are refused.
bool DecodeDicomFrame(const std::string& transferSyntax, const std::vector<uint8_t>& frame,
                      DicomImageInfo& image);
