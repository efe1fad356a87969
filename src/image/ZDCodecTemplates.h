// Binds any encoder to an image it reads its rows from, and any decoder to an image it
// allocates and fills.
#pragma once

#include <memory>

#include "image/ZDBuffer.h"
#include "image/ZDInterlace.h"

class ZDCodecProgress;

// E is an encoder taking (width, height, components, bits, storage bits, progress).
template <typename E>
class ZDImageEncoderTemplate : public E {
 public:
  ZDImageEncoderTemplate(const ZDBuffer2D& image, ZDCodecProgress* progress)
      : E(image.width, image.height, image.components, image.bits, image.GetStorageBits(),
          progress),
        image(&image) {}

  bool IsValid() override { return image->IsValid() && E::IsValid(); }
  bool BeginSource() override {
    interlacer.reset();
    if (!image->IsValid()) return false;
    interlacer.reset(CreateImageInterlacer(*image, this->GetSampleShift()));
    return interlacer != nullptr;
  }
  bool GetRow(int row, void* buffer, int length) override {
    return interlacer != nullptr && interlacer->Interlace(row, buffer, length, 1);
  }
  bool EndSource() override {
    interlacer.reset();
    return true;
  }

  const ZDBuffer2D* image;  // not owned
  std::unique_ptr<ZDInterlacer> interlacer;
};

// D is a decoder taking (progress). The image is allocated from the decoder's description
// when the rows begin and released when decoding fails.
template <typename D>
class ZDImageDecoderTemplate : public D {
 public:
  explicit ZDImageDecoderTemplate(ZDCodecProgress* progress, ZDImageMemory* image = nullptr)
      : D(progress), image(image) {}

  bool BeginTarget() override {
    deinterlacer.reset();
    if (image == nullptr ||
        !image->AllocateImage(this->width, this->height, this->components, this->bits, 0))
      return false;
    deinterlacer.reset(CreateImageDeinterlacer(*image, 0));
    if (deinterlacer == nullptr) {
      image->Release();
      return false;
    }
    return true;
  }
  bool PutRow(int row, const void* buffer, int length) override {
    return deinterlacer != nullptr && deinterlacer->Deinterlace(row, buffer, length, 1);
  }
  bool EndTarget() override {
    deinterlacer.reset();
    return true;
  }
  bool OnFailure() override {
    if (image != nullptr) image->Release();
    return true;
  }

  ZDImageMemory* image;  // not owned; set by the codec before decoding
  std::unique_ptr<ZDDeinterlacer> deinterlacer;
};
