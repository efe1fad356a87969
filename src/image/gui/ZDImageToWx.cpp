/*
 * Turns a planar buffer with 8-bit or 16-bit storage into interleaved 8-bit RGB, a wxImage or a
 * wxBitmap. The public functions build on each other: the bitmap is made from an image, and the
 * image gets its colours from ConvertBufferToRgb, which picks a template by component count and
 * storage size. Alpha, the last of two or four components, travels separately into the image's own
 * alpha array.
 */
#include "image/gui/ZDImageToWx.h"

#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/thread.h>

#include <memory>

#include "image/ZDBuffer.h"
#include "image/ZDInterlace.h"
#include "image/ZDPixelConvert.h"
#include "image/gui/ZDTriplers.h"

namespace {

// Right shift by bits - 8 so that the top 8 significant bits are shown; buffers of fewer than
// 8 bits are shifted left instead, so that their full range still reaches white.
template <typename S>
std::unique_ptr<ConvertorTemplate<S, uint8_t>> ByteConvertor(int bits) {
  // For 12-bit samples the shift is 4, so 4095 becomes 255.
  return std::unique_ptr<ConvertorTemplate<S, uint8_t>>(CreateShiftConvertor<S, uint8_t>(bits - 8));
}

template <typename S>
bool TripleGray(const ZDBuffer2D& buffer, uint8_t* rgb, ptrdiff_t destinationStride) {
  const auto* plane = reinterpret_cast<const S*>(buffer.planes[0]);
  // Samples of 8 bits need no shift and skip the converter. The storage test matters too, since 8
  // significant bits may lie in 16-bit words, which must not be read as single bytes.
  if (sizeof(S) == 1 && buffer.bits == 8)
    return SimpleTriplerTemplate<uint8_t>().Convert(reinterpret_cast<const uint8_t*>(plane), rgb,
                                                    buffer.width, buffer.height, buffer.stride,
                                                    destinationStride);
  const auto converter = ByteConvertor<S>(buffer.bits);
  return converter != nullptr &&
         TriplerTemplateSerial<S, uint8_t>(converter.get())
             .Convert(plane, rgb, buffer.width, buffer.height, buffer.stride, destinationStride);
}

template <typename S>
bool InterlaceColour(const ZDBuffer2D& buffer, uint8_t* rgb, ptrdiff_t destinationStride) {
  const auto converter = ByteConvertor<S>(buffer.bits);
  return converter != nullptr &&
         InterlacerTemplateSerial<S, uint8_t>(converter.get())
             .InterlaceRows(reinterpret_cast<const S*>(buffer.planes[0]),
                            reinterpret_cast<const S*>(buffer.planes[1]),
                            reinterpret_cast<const S*>(buffer.planes[2]), rgb, buffer.width,
                            buffer.height, buffer.stride, destinationStride);
}

template <typename S>
bool CopyAlpha(const ZDBuffer2D& plane, uint8_t* alpha) {
  // The destination stride equals the width because wxImage keeps alpha as one byte per pixel
  // without row padding.
  const auto converter = ByteConvertor<S>(plane.bits);
  return converter != nullptr &&
         CopierTemplate<S, uint8_t>(converter.get())
             .CopyRows(reinterpret_cast<const S*>(plane.planes[0]), alpha, plane.width,
                       plane.height, plane.stride, plane.width);
}

bool HasAlpha(const ZDBuffer2D& buffer) {
  return buffer.components == 2 || buffer.components == 4;
}

}  // namespace

bool ConvertBufferToRgb(const ZDBuffer2D& buffer, uint8_t* rgb, ptrdiff_t destinationStride) {
  if (rgb == nullptr || !buffer.HasPlanes() || buffer.width <= 0 || buffer.height <= 0)
    return false;
  const int storage = buffer.GetStorageBytes();
  switch (buffer.components) {
    // Two components are drawn as grey from plane 0 and four as colour from planes 0 to 2; the
    // alpha plane is left to ConvertBufferToImage.
    case 1:
    case 2:
      if (storage == 1) return TripleGray<uint8_t>(buffer, rgb, destinationStride);
      if (storage == 2) return TripleGray<uint16_t>(buffer, rgb, destinationStride);
      return false;
    case 3:
    case 4:
      if (storage == 1) return InterlaceColour<uint8_t>(buffer, rgb, destinationStride);
      if (storage == 2) return InterlaceColour<uint16_t>(buffer, rgb, destinationStride);
      return false;
    default:
      return false;
  }
}

bool ConvertBufferToImage(wxImage& image, const ZDBuffer2D& buffer) {
  if (!buffer.IsValid()) return false;
  const bool alpha = HasAlpha(buffer);
  // An image that already fits in size and alpha is reused and overwritten. A new one is created
  // without clearing, as the conversion fills its pixels.
  if (!image.IsOk() || image.GetWidth() != buffer.width || image.GetHeight() != buffer.height ||
      image.HasAlpha() != alpha) {
    image.Destroy();
    if (buffer.width <= 0 || buffer.height <= 0 ||
        !image.Create(buffer.width, buffer.height, false))
      return false;
  }

  bool ok = ConvertBufferToRgb(buffer, image.GetData(), static_cast<ptrdiff_t>(buffer.width) * 3);
  if (ok && alpha) {
    ZDBuffer2D last;
    ok = buffer.GetPlaneBuffer(last, buffer.components - 1);
    // A newly created image has no alpha array yet, so one must be allocated before GetAlpha can
    // supply a destination.
    if (ok && !image.HasAlpha()) image.SetAlpha();
    const int storage = last.GetStorageBytes();
    ok = ok && image.HasAlpha() &&
         (storage == 1   ? CopyAlpha<uint8_t>(last, image.GetAlpha())
          : storage == 2 ? CopyAlpha<uint16_t>(last, image.GetAlpha())
                         : false);
  }
  // Destroying the image keeps a half-converted picture, such as colours without their alpha, from
  // reaching the caller.
  if (!ok) image.Destroy();
  return ok;
}

bool ConvertBufferToBitmap(wxBitmap& bitmap, const ZDBuffer2D& buffer) {
  // Resetting first means that each early return leaves a null bitmap, not the previous picture.
  // Bitmaps are GUI objects, hence the main-thread test.
  bitmap = wxNullBitmap;
  if (!wxThread::IsMain() || !buffer.IsValid()) return false;
  wxImage image;
  if (!ConvertBufferToImage(image, buffer)) return false;
  bitmap = wxBitmap(image, -1);
  return bitmap.IsOk();
}
