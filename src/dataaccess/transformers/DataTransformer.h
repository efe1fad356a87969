// Pixel-data transformers: turn the frames of a pixel description into the bytes a file stores
// under a transfer syntax (native samples, or a JPEG, JPEG 2000 or TIFF stream per frame) and
// turn such bytes back into native samples laid out as the caller asks. The codecs are the
// image library's; the transformers feed them and take their output row by row.
#pragma once

#include <cstdint>

#include "datamodel/FrameContainerDataType.h"
#include "datamodel/PointerDataType.h"
#include "datamodel/TransferSyntax.h"

namespace ZenaraDental {
namespace DataModule {

class ImageDataRow;
class ImagePixelDataType;

namespace DataTransformerModule {

class DataTransformer {
 public:
  explicit DataTransformer(int32_t encapsulation) : m_encapsulation(encapsulation) {}
  virtual ~DataTransformer() = default;
  DataTransformer(const DataTransformer&) = delete;
  DataTransformer& operator=(const DataTransformer&) = delete;

  // 1: the output is compressed data, stored encapsulated with one item per frame; 0: native
  // samples (or a whole file), stored as one value.
  int32_t GetEncapsulation() const { return m_encapsulation; }

 private:
  int32_t m_encapsulation;
};

class DataTransformerEncoder : public DataTransformer {
 public:
  using DataTransformer::DataTransformer;

  // The encoder of a transfer syntax (owned by the caller), or null for a syntax without one.
  // `interleaved` (Planar Configuration 0) keeps the samples of a pixel together in native
  // output; otherwise native output holds one plane after the other.
  static DataTransformerEncoder* Create(TransferSyntax::Enum syntax, bool interleaved);
  // The encoder for the image's frames: native output interleaved when the image's Planar
  // Configuration is 0.
  static DataTransformerEncoder* Create(const ImageDataRow& row, TransferSyntax::Enum syntax);

  // Encode of frame `frameIndex` of the image's pixel data; false when that frame does not
  // exist.
  virtual bool EncodeFrame(const ImageDataRow& row, PointerDataType& output, uint32_t frameIndex);
  bool EncodeFrame(const FrameContainerDataType& frames, PointerDataType& output,
                   uint32_t frameIndex);
  // Replaces the output by the encoded frame, which the output then owns. False on any
  // failure, the output left empty.
  virtual bool Encode(const FrameDataType& frame, PointerDataType& output) = 0;
};

// Native samples, packed rows from the top row down, interleaved or plane after plane.
class DataTransformerEncoderFlat : public DataTransformerEncoder {
 public:
  explicit DataTransformerEncoderFlat(bool interleaved)
      : DataTransformerEncoder(0), m_interleaved(interleaved) {}
  bool Encode(const FrameDataType& frame, PointerDataType& output) override;
  bool IsInterleaved() const { return m_interleaved; }

 private:
  bool m_interleaved;
};

// The codec encoders keep the transfer syntax they were made for.
class DataTransformerCodecEncoder : public DataTransformerEncoder {
 public:
  DataTransformerCodecEncoder(int32_t encapsulation, TransferSyntax::Enum syntax)
      : DataTransformerEncoder(encapsulation), m_syntax(syntax) {}
  TransferSyntax::Enum GetTransferSyntax() const { return m_syntax; }

 protected:
  TransferSyntax::Enum m_syntax;
};

// JPEG by bits stored: up to 8 the 8-bit codec, up to 12 the 12-bit one, up to 16 the 16-bit
// one (always lossless). The lossless syntaxes code losslessly with first-order prediction;
// the others lossy at the image library's quality.
class DataTransformerEncoderJpeg : public DataTransformerCodecEncoder {
 public:
  explicit DataTransformerEncoderJpeg(TransferSyntax::Enum syntax)
      : DataTransformerCodecEncoder(1, syntax) {}
  bool Encode(const FrameDataType& frame, PointerDataType& output) override;
};

// A JPEG 2000 codestream (the image library codes it losslessly for both syntaxes).
class DataTransformerEncoderJpeg2000 : public DataTransformerCodecEncoder {
 public:
  explicit DataTransformerEncoderJpeg2000(TransferSyntax::Enum syntax)
      : DataTransformerCodecEncoder(1, syntax) {}
  bool Encode(const FrameDataType& frame, PointerDataType& output) override;
};

// A whole TIFF file.
class DataTransformerEncoderTiff : public DataTransformerCodecEncoder {
 public:
  explicit DataTransformerEncoderTiff(TransferSyntax::Enum syntax)
      : DataTransformerCodecEncoder(0, syntax) {}
  bool Encode(const FrameDataType& frame, PointerDataType& output) override;
};

class DataTransformerDecoder : public DataTransformer {
 public:
  // `alignment`: its magnitude (a power of two) is the byte multiple each output row is padded
  // to; negative stores the rows bottom-up. `interlacing`: the output layout (Interlacing).
  DataTransformerDecoder(int32_t encapsulation, int32_t alignment, int32_t interlacing)
      : DataTransformer(encapsulation), m_alignment(alignment), m_interlacing(interlacing) {}

  // The decoder of a transfer syntax (owned by the caller), or null for a syntax without one.
  static DataTransformerDecoder* Create(TransferSyntax::Enum syntax, int32_t alignment,
                                        int32_t interlacing);
  // The decoder for the transfer syntax of the image's file meta information; null when it is
  // unset or has none.
  static DataTransformerDecoder* Create(const ImageDataRow& row, int32_t alignment,
                                        int32_t interlacing);

  // Decodes the frames of one pixel description (DecodeContainer).
  virtual bool DecodeFrames(ImagePixelDataType& pixels);
  // Decodes the image's frames and those of its icon.
  virtual bool Decode(ImageDataRow& row) = 0;

  // The output row stride for frames of the container: columns x bytes per sample (x samples
  // per pixel when they stay together), padded to the alignment, negative for bottom-up rows.
  // 0 when there is none: an alignment that is not a power of two, samples of no whole byte,
  // a stride beyond 32 bits.
  int32_t GetOutputRowStride(const FrameContainerDataType& frames) const;

  // Replaces the items of every complete frame below the frame count by its decoded samples
  // (one item, or one per plane for planar output) and records the output's row stride and
  // interlacing in the container, which then holds native samples. Stops with false at the
  // first frame that fails.
  bool DecodeContainer(FrameContainerDataType& frames);
  // Decodes one frame into a new buffer of rows x |rowStride| bytes (x samples per pixel for
  // planar output), which the output then owns. False on any failure, the output left empty.
  virtual bool DecodeFrame(const FrameDataType& frame, PointerDataType& output,
                           int32_t rowStride) = 0;
  // Whether DecodeContainer may leave the frame's item as it is instead of decoding it: the
  // item the frame alone holds already is what DecodeFrame would make of it.
  virtual bool KeepsFrame(const FrameDataType&, int32_t) const { return false; }

  int32_t GetAlignment() const { return m_alignment; }
  int32_t GetInterlacing() const { return m_interlacing; }
  // Memory of the caller that frames were read into (not owned): a frame whose one item is
  // exactly that memory may be kept as a frame alone holding its bytes would be (it stays the
  // caller's). Null: only items that the frame alone holds and owns are kept.
  void SetCallerMemory(const unsigned char* memory) { m_callerMemory = memory; }

 protected:
  // The frame's item 0 may be handed on as it is: its own bytes, or the caller's memory.
  bool HoldsItemAlone(const FrameDataType& frame) const;

  int32_t m_alignment;
  int32_t m_interlacing;
  const unsigned char* m_callerMemory = nullptr;
};

// Native samples as stored, re-laid when the wanted interlacing differs from the frame's.
// Only one or three samples per pixel, three only as RGB, and samples kept together only for
// three.
class DataTransformerDecoderFlat : public DataTransformerDecoder {
 public:
  DataTransformerDecoderFlat(int32_t alignment, int32_t interlacing)
      : DataTransformerDecoder(0, alignment, interlacing) {}
  // True without work for frames that are not all there.
  bool DecodeFrames(ImagePixelDataType& pixels) override;
  bool Decode(ImageDataRow& row) override;
  bool DecodeFrame(const FrameDataType& frame, PointerDataType& output, int32_t rowStride) override;
  // A frame read into one item that nothing else shares, already in the output layout: its
  // bytes are handed on as they are rather than copied.
  bool KeepsFrame(const FrameDataType& frame, int32_t rowStride) const override;
};

// Decoders of compressed frames stored encapsulated.
class DataTransformerEncapsulatedDecoder : public DataTransformerDecoder {
 public:
  DataTransformerEncapsulatedDecoder(int32_t alignment, int32_t interlacing)
      : DataTransformerDecoder(1, alignment, interlacing) {}
  // The icon with this decoder when its frames are encapsulated, else as native samples.
  bool Decode(ImageDataRow& row) override;
};

// The codec by bits stored, as the encoder chooses it; a stream of another precision is
// handed to the codec of its own precision.
class DataTransformerDecoderJpeg : public DataTransformerEncapsulatedDecoder {
 public:
  using DataTransformerEncapsulatedDecoder::DataTransformerEncapsulatedDecoder;
  bool DecodeFrame(const FrameDataType& frame, PointerDataType& output, int32_t rowStride) override;
};

class DataTransformerDecoderJpeg2000 : public DataTransformerEncapsulatedDecoder {
 public:
  using DataTransformerEncapsulatedDecoder::DataTransformerEncapsulatedDecoder;
  bool DecodeFrame(const FrameDataType& frame, PointerDataType& output, int32_t rowStride) override;
};

// The frame's item is a whole TIFF file.
class DataTransformerDecoderTiff : public DataTransformerDecoder {
 public:
  DataTransformerDecoderTiff(int32_t alignment, int32_t interlacing)
      : DataTransformerDecoder(0, alignment, interlacing) {}
  // The image only; an icon is not taken from a TIFF file.
  bool Decode(ImageDataRow& row) override;
  bool DecodeFrame(const FrameDataType& frame, PointerDataType& output, int32_t rowStride) override;
};

}  // namespace DataTransformerModule
}  // namespace DataModule
}  // namespace ZenaraDental
