/*
 * Creates the JPEG coder for one sample depth, chosen from the image's bits when encoding and from
 * an index when decoding.
 */
#include "image/ZDImageCoders.h"

#include <new>

ZDEncoderJpegCommon* ZDImageEncoderJpeg::CreateEncoder() {
  const int depth = image->bits;
  if (depth <= 0 || depth > 16) return nullptr;
  // The smallest sufficient depth wins: 10 bits go to the 12-bit encoder.
  if (depth <= 8) return new (std::nothrow) ZDImageEncoderJpeg8(*image, progress);
  if (depth <= 12) return new (std::nothrow) ZDImageEncoderJpeg12(*image, progress);
  return new (std::nothrow) ZDImageEncoderJpeg16(*image, progress);
}

ZDDecoder* ZDImageDecoderJpeg::CreateDecoder(int index) {
  switch (index) {
    case 0:
      return new (std::nothrow) ZDImageDecoderJpeg8(progress, image);
    case 1:
      return new (std::nothrow) ZDImageDecoderJpeg12(progress, image);
    case 2:
      return new (std::nothrow) ZDImageDecoderJpeg16(progress, image);
    default:
      // Null for an index outside 0 to 2.
      return nullptr;
  }
}
