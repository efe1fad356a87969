/*
 * Turns the pixel block of a parsed DICOM image into the planes of a ZDImage, in two steps.
 * DecodeDicomFrame picks a decoder by transfer syntax, and for JPEG by bit depth, then swaps the
 * decoded interleaved samples into the description. CopyDicomPixels refuses data still marked as
 * encapsulated, so a compressed frame has to be decoded first. Both change the DicomImageInfo they
 * are given.
 */
#include "image/ZDDicomPixels.h"

#include <cstring>
#include <memory>

#include "image/ZDJpeg.h"
#include "image/ZDJpeg2000.h"

namespace {

bool OneOf(const std::string& uid, std::initializer_list<const char*> values) {
  for (const char* value : values)
    if (uid == value) return true;
  return false;
}

template <typename D>
bool DecodeWith(const uint8_t* data, size_t size, const DicomImageInfo& image,
                std::vector<uint8_t>& decoded) {
  ZDDICOMDecoderTemplate<D> decoder(decoded);
  if (!decoder.DecodeMemory(data, size, false)) return false;
  // The stream must hold the picture the file describes: the copy relies on that size.
  const int storageBits = image.bitsStored <= 8 ? 8 : 16;
  // Example: a 512 x 512 grey picture with 12 stored bits needs 16-bit storage, so the block has
  // to hold 512 * 512 * 1 * 2 = 524288 bytes.
  return decoder.width == image.columns && decoder.height == image.rows &&
         decoder.components == image.samplesPerPixel && decoder.storageBits == storageBits &&
         decoded.size() == static_cast<size_t>(image.columns) * image.rows * image.samplesPerPixel *
                               (storageBits / 8);
}

}  // namespace

bool DecodeDicomFrame(const std::string& syntax, const std::vector<uint8_t>& frame,
                      DicomImageInfo& image) {
  std::vector<uint8_t> decoded;
  bool ok = false;
  if (OneOf(syntax,
            {"1.2.840.10008.1.2.4.51", "1.2.840.10008.1.2.4.57", "1.2.840.10008.1.2.4.70"})) {
    const uint8_t* data = frame.data();
    size_t size = frame.size();
    if (!FindJpegStart(data, size, true)) return false;
    // Each JPEG decoder type handles one sample depth, so other depths, such as 10 bits, are
    // refused before decoding starts.
    switch (image.bitsStored) {
      case 8:
        ok = DecodeWith<ZDDecoderJpeg8>(data, size, image, decoded);
        break;
      case 12:
        ok = DecodeWith<ZDDecoderJpeg12>(data, size, image, decoded);
        break;
      case 16:
        ok = DecodeWith<ZDDecoderJpeg16>(data, size, image, decoded);
        break;
      default:
        return false;
    }
  } else if (OneOf(syntax, {"1.2.840.10008.1.2.4.90", "1.2.840.10008.1.2.4.91"})) {
    ok = DecodeWith<ZDDecoderJpeg2000>(frame.data(), frame.size(), image, decoded);
  }
  // A syntax in neither list also ends here, because ok was never set; the image is still
  // untouched.
  if (!ok) return false;
  image.pixelData.swap(decoded);
  image.encapsulated = false;
  image.planarConfiguration = 0;  // decoders deliver interleaved rows
  return true;
}

bool ZDImageCodec_Dicom::CopyDicomPixels(DicomImageInfo& info, ZDImage& image,
                                         ZDCodecCallback progress, void* userData) {
  const int storage = image.GetStorageBytes();
  const size_t columns = info.columns, rows = info.rows, samples = info.samplesPerPixel;
  // The samples must lie in the block as the description says, else nothing is copied.
  if (info.encapsulated || image.width != info.columns || image.height != info.rows ||
      image.components != info.samplesPerPixel || (samples != 1 && samples != 3) ||
      (storage != 1 && storage != 2) || info.bitsAllocated != storage * 8 ||
      info.pixelData.size() < columns * rows * samples * static_cast<size_t>(storage))
    return false;
  uint8_t* source = info.pixelData.data();
  const size_t count = columns * rows * samples;
  const uint32_t bitsMask = info.bitsStored >= 16 ? 0xFFFFu : (1u << info.bitsStored) - 1;

  // Inverts in the source block, so both copy paths below get the result. With 12 stored bits the
  // mask is 4095: 0 becomes 4095 and 4095 becomes 0. A second call on the same block would undo
  // it.
  if (info.photometric == "MONOCHROME1") {
    for (size_t i = 0; i < count; ++i) {
      if (storage == 1) {
        source[i] = static_cast<uint8_t>(bitsMask - (source[i] & bitsMask));
      } else {
        uint16_t v;
        // The block is plain bytes, so memcpy reads the 16-bit sample without relying on
        // alignment.
        std::memcpy(&v, source + 2 * i, 2);
        v = static_cast<uint16_t>(bitsMask - (v & bitsMask));
        std::memcpy(source + 2 * i, &v, 2);
      }
    }
  }

  // A callback that returns false stops the copy and leaves the rows done so far in the image; the
  // result is then false.
  auto report = [&](size_t row) {
    return progress == nullptr || progress(&image, static_cast<int>(row), userData);
  };
  const size_t rowBytes = columns * static_cast<size_t>(storage);
  if (info.planarConfiguration != 0) {
    for (size_t c = 0; c < samples; ++c)
      for (size_t row = 0; row < rows; ++row) {
        // Scales progress over all planes to one run of rows: with 100 rows and 3 samples, row 50
        // of plane 1 reports (100 + 50) / 3 = 50.
        if (!report((c * rows + row) / samples)) return false;
        std::memcpy(image.planes[c] + image.RowOffset(static_cast<int32_t>(row)),
                    source + (c * rows + row) * rowBytes, rowBytes);
      }
    return true;
  }

  // Signed samples are shown with a bias of half their range. Only the stored bits count: the
  // bits above them hold the sign extension (or anything) in the file.
  const uint32_t signBias = info.pixelRepresentation != 0 ? (bitsMask + 1) / 2 : 0;
  for (size_t row = 0; row < rows; ++row) {
    if (!report(row)) return false;
    const uint8_t* in = source + row * rowBytes * samples;
    for (size_t c = 0; c < samples; ++c) {
      uint8_t* out = image.planes[c] + image.RowOffset(static_cast<int32_t>(row));
      for (size_t x = 0; x < columns; ++x) {
        const size_t index = x * samples + c;
        if (storage == 1) {
          out[x] = in[index];
        } else {
          uint16_t v;
          std::memcpy(&v, in + 2 * index, 2);
          // For signed 12-bit data the bias is 2048, and flipping that bit keeps the order: -2048
          // (0x800) becomes 0, 0 becomes 2048 and 2047 becomes 4095.
          v = static_cast<uint16_t>(image.Clamp(static_cast<int32_t>((v & bitsMask) ^ signBias)));
          std::memcpy(out + 2 * x, &v, 2);
        }
      }
    }
  }
  return true;
}
