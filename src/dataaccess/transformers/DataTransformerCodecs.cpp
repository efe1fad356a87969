#include "dataaccess/transformers/DataTransformerCodecs.h"

#include <algorithm>
#include <initializer_list>
#include <limits>

#include "datamodel/InstanceRows.h"

namespace ZenaraDental {
namespace DataModule {
namespace DataTransformerModule {

namespace {

// Runs one encoder adapter over the frame; its block becomes the output.
template <class Adapter, typename... Arguments>
bool EncodeWith(const FrameDataType& frame, PointerDataType& output, Arguments... arguments) {
  Adapter adapter(frame, arguments...);
  uint8_t* data = nullptr;
  size_t size = 0;
  if (!adapter.EncodeMemory(data, size) || data == nullptr || size == 0 ||
      size > std::numeric_limits<uint32_t>::max()) {
    delete[] data;
    return false;
  }
  output.SetBufferWithSize(data, static_cast<uint32_t>(size));
  return true;
}

using Attempt = bool (*)(const uint8_t*, uint32_t, const DecodeTarget&, PointerDataType&);

// A frame holds one image: a codec that stops before the frame's bytes end (an end-of-image
// marker inside the data, a second stream after the first) read a damaged frame. Only the byte
// that pads a fragment to an even length (writers use zero or a blank), or zero and fill bytes,
// may follow the image.
template <class Codec>
bool DecodeWith(const uint8_t* data, uint32_t size, const DecodeTarget& target,
                PointerDataType& output) {
  DataTransformerDecoderTemplate<Codec> adapter(output, target);
  if (adapter.DecodeMemory(data, size, false)) {
    const uint64_t unread = std::min<uint64_t>(adapter.GetUnreadBytes(), size);
    if (unread <= 1 || std::all_of(data + (size - unread), data + size,
                                   [](uint8_t byte) { return byte == 0x00 || byte == 0xFF; }))
      return true;
  }
  output.Reset();
  return false;
}

// The frame's first item (the whole encoded frame) through the codecs in turn until one
// decodes it into the wanted layout.
bool DecodeFrameWith(const FrameDataType& frame, int32_t interlacing, int32_t rowStride,
                     PointerDataType& output, std::initializer_list<Attempt> attempts) {
  output.Reset();
  const uint8_t* data = frame.GetFramePixelItem(0);
  const uint32_t size = frame.GetFramePixelItemSize(0);
  DecodeTarget target;
  target.stride = rowStride;
  target.layout = static_cast<Interlacing::Enum>(interlacing);
  if (data == nullptr || size == 0 || rowStride == 0 || interlacing < Interlacing::Planar ||
      interlacing > Interlacing::InterleavedReversed || !ReadFrameShape(frame, target.shape))
    return false;
  for (const Attempt attempt : attempts)
    if (attempt(data, size, target, output)) return true;
  return false;
}

}  // namespace

bool DataTransformerEncoderJpeg::Encode(const FrameDataType& frame, PointerDataType& output) {
  output.Reset();
  if (frame.IsFrameIncomplete()) return false;
  // Process 14 with first-order prediction is a process-14 stream too, so both lossless
  // syntaxes get lossless data. The image library's lossless switch is set for the encode and
  // restored after it; the encoder carries the mode itself as well, so that a switch another
  // thread turns meanwhile never reaches it.
  const bool lossless =
      m_syntax == TransferSyntax::JPEGLosslessNonHierarchical_Process14 ||
      m_syntax == TransferSyntax::JPEGLosslessNonHierarchicalFirstOrderPrediction_Process14;
  FrameShape shape;
  if (!ReadFrameShape(frame, shape)) return false;
  const int previousMode = GetJpegMode();
  SetJpegMode(lossless ? 1 : 0);
  bool result = false;
  if (shape.bitsStored <= 8)
    result = EncodeWith<DataTransformerEncoderJpeg8>(frame, output, lossless);
  else if (shape.bitsStored <= 12)
    result =
        EncodeWith<DataTransformerEncoderJpegTemplate<ZDEncoderJpeg12>>(frame, output, lossless);
  else if (shape.bitsStored <= 16)
    result =
        EncodeWith<DataTransformerEncoderJpegTemplate<ZDEncoderJpeg16>>(frame, output, lossless);
  SetJpegMode(previousMode);
  return result;
}

bool DataTransformerEncoderJpeg2000::Encode(const FrameDataType& frame, PointerDataType& output) {
  output.Reset();
  return !frame.IsFrameIncomplete() &&
         EncodeWith<DataTransformerEncoderJpeg2000Template<ZDEncoderJpeg2000>>(frame, output);
}

bool DataTransformerEncoderTiff::Encode(const FrameDataType& frame, PointerDataType& output) {
  output.Reset();
  return !frame.IsFrameIncomplete() &&
         EncodeWith<DataTransformerEncoderTiffTemplate<ZDEncoderTiff>>(frame, output);
}

bool DataTransformerDecoderJpeg::DecodeFrame(const FrameDataType& frame, PointerDataType& output,
                                             int32_t rowStride) {
  FrameShape shape;
  if (!ReadFrameShape(frame, shape) || shape.bitsStored > 16) {
    output.Reset();
    return false;
  }
  // The codec the bits stored name first; streams whose precision disagrees with the bits
  // stored are common enough that the other codecs get their turn.
  const Attempt jpeg8 = DecodeWith<ZDDecoderJpeg8>;
  const Attempt jpeg12 = DecodeWith<ZDDecoderJpeg12>;
  const Attempt jpeg16 = DecodeWith<ZDDecoderJpeg16>;
  const uint32_t bits = shape.bitsStored;
  return DecodeFrameWith(frame, m_interlacing, rowStride, output,
                         {bits <= 8    ? jpeg8
                          : bits <= 12 ? jpeg12
                                       : jpeg16,
                          bits <= 8 ? jpeg12 : jpeg8, bits <= 12 ? jpeg16 : jpeg12});
}

bool DataTransformerDecoderTiff::Decode(ImageDataRow& row) {
  return DecodeFrames(row.imagePixel);
}

bool DataTransformerDecoderJpeg2000::DecodeFrame(const FrameDataType& frame,
                                                 PointerDataType& output, int32_t rowStride) {
  return DecodeFrameWith(frame, m_interlacing, rowStride, output, {DecodeWith<ZDDecoderJpeg2000>});
}

bool DataTransformerDecoderTiff::DecodeFrame(const FrameDataType& frame, PointerDataType& output,
                                             int32_t rowStride) {
  return DecodeFrameWith(frame, m_interlacing, rowStride, output, {DecodeWith<ZDDecoderTiff>});
}

}  // namespace DataTransformerModule
}  // namespace DataModule
}  // namespace ZenaraDental
