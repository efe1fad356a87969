// libFuzzer target of the image decoders on a block of memory, as a DICOM frame's pixel data or a
// TIFF's embedded stream reaches them: JPEG (8, 12 and 16 bits, lossy and lossless), JPEG 2000
// (codestream or JP2) and TIFF, each asked for the whole picture. A decoder that does not know
// the block's signature refuses it at once, so every input goes to all three.
#include <cstddef>
#include <cstdint>

#include "image/ZDJpeg.h"
#include "image/ZDJpeg2000.h"
#include "image/ZDTiff.h"

namespace {

template <typename Decoder>
void DecodeInto(const uint8_t* data, size_t size) {
  uint8_t* pixels = nullptr;
  size_t bytes = 0;
  Decoder decoder(&pixels, &bytes, nullptr);
  decoder.DecodeMemory(data, size, false);
  delete[] pixels;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  DecodeInto<ZDMemoryDecoderJpeg>(data, size);
  DecodeInto<ZDMemoryDecoderTemplate<ZDDecoderJpeg2000>>(data, size);
  DecodeInto<ZDMemoryDecoderTemplate<ZDDecoderTiff>>(data, size);
  return 0;
}
