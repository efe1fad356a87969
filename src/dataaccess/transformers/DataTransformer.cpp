/*
 * Chooses the encoder or decoder for a transfer syntax and drives frames through it. Create looks
 * the syntax up in one table shared by both directions. A decoder then works out the output row
 * stride, decodes each frame that is not already in the wanted layout, swaps the frame's items for
 * the result and finally records the new layout in the container. The flat classes only copy
 * samples between layouts; the compressed kinds supply their own frame decoding and share the
 * container loop.
 */
#include "dataaccess/transformers/DataTransformer.h"

#include <cstring>
#include <limits>
#include <new>

#include "dataaccess/transformers/FrameLayout.h"
#include "datamodel/InstanceRows.h"

namespace ZenaraDental {
namespace DataModule {
namespace DataTransformerModule {

namespace {

// Several syntaxes share one kind, and each kind stands for one encoder class and one decoder
// class.
enum class CodecKind { Flat, Jpeg, Jpeg2000, Tiff };

struct SyntaxCodec {
  TransferSyntax::Enum syntax;
  CodecKind kind;
};

// The syntaxes with a transformer; every other one has neither encoder nor decoder.
constexpr SyntaxCodec kSyntaxCodecs[] = {
    {TransferSyntax::ImplicitVRLittleEndian, CodecKind::Flat},
    {TransferSyntax::ExplicitVRLittleEndian, CodecKind::Flat},
    {TransferSyntax::ExplicitVRBigEndian, CodecKind::Flat},
    {TransferSyntax::JPEGBaseline_Process1, CodecKind::Jpeg},
    {TransferSyntax::JPEGExtended_Process2_4, CodecKind::Jpeg},
    {TransferSyntax::JPEGLosslessNonHierarchical_Process14, CodecKind::Jpeg},
    {TransferSyntax::JPEGLosslessNonHierarchicalFirstOrderPrediction_Process14, CodecKind::Jpeg},
    {TransferSyntax::JPEG2000ImageCompressionLosslessOnly, CodecKind::Jpeg2000},
    {TransferSyntax::JPEG2000ImageCompression, CodecKind::Jpeg2000},
    {TransferSyntax::Tiff, CodecKind::Tiff},
};

// `kind` is written only on success, so callers must test the result before using it.
bool FindCodec(TransferSyntax::Enum syntax, CodecKind& kind) {
  for (const SyntaxCodec& entry : kSyntaxCodecs)
    if (entry.syntax == syntax) {
      kind = entry.kind;
      return true;
    }
  return false;
}

// Hands a decoded frame's block to the frame as its items: the whole block as item 0, or one
// new item per plane of `planeBytes` bytes.
bool StoreDecoded(FrameDataType& frame, PointerDataType& decoded, uint32_t planes,
                  uint64_t planeBytes) {
  // The old items go first, so a failure further down leaves the frame without its former pixel
  // data.
  frame.ClearFrameItems();
  if (planes <= 1) {
    // The frame takes the block over when it accepts it. Ownership is given up beforehand so that
    // the block never has two owners, and taken back on refusal so that `decoded` still frees it.
    decoded.SetOwnership(false);
    if (frame.SetFramePixelItem(decoded.GetData(), decoded.GetSize(), 0, true)) return true;
    decoded.SetOwnership(true);
    return false;
  }
  // Keeps the copies below inside the block: 3 planes of 30400 bytes need at least 91200 decoded
  // bytes.
  if (planeBytes * planes > decoded.GetSize()) return false;
  for (uint32_t p = 0; p < planes; ++p) {
    // Each plane gets an allocation of its own because the frame owns its items one by one.
    uint8_t* plane = AllocatePixelItem(planeBytes, false);
    if (plane == nullptr) return false;
    std::memcpy(plane, decoded.GetData() + p * planeBytes, planeBytes);
    if (!frame.SetFramePixelItem(plane, planeBytes, p, true)) {
      // A refused plane still belongs to this function; planes accepted earlier stay with the
      // frame.
      delete[] plane;
      return false;
    }
  }
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Encoders

DataTransformerEncoder* DataTransformerEncoder::Create(TransferSyntax::Enum syntax,
                                                       bool interleaved) {
  CodecKind kind;
  // Null means a syntax without a transformer or, through nothrow, a lack of memory; otherwise the
  // caller owns the new object.
  if (!FindCodec(syntax, kind)) return nullptr;
  switch (kind) {
    case CodecKind::Flat:
      return new (std::nothrow) DataTransformerEncoderFlat(interleaved);
    case CodecKind::Jpeg:
      // The compressed encoders are told the syntax because one class writes several;
      // `interleaved` matters to the flat encoder alone.
      return new (std::nothrow) DataTransformerEncoderJpeg(syntax);
    case CodecKind::Jpeg2000:
      return new (std::nothrow) DataTransformerEncoderJpeg2000(syntax);
    case CodecKind::Tiff:
      return new (std::nothrow) DataTransformerEncoderTiff(syntax);
  }
  return nullptr;
}

DataTransformerEncoder* DataTransformerEncoder::Create(const ImageDataRow& row,
                                                       TransferSyntax::Enum syntax) {
  return Create(syntax,
                row.imagePixel.planarConfiguration.GetValue() == PlanarConfiguration::ColorByPixel);
}

bool DataTransformerEncoder::EncodeFrame(const ImageDataRow& row, PointerDataType& output,
                                         uint32_t frameIndex) {
  return EncodeFrame(row.imagePixel.frames, output, frameIndex);
}

bool DataTransformerEncoder::EncodeFrame(const FrameContainerDataType& frames,
                                         PointerDataType& output, uint32_t frameIndex) {
  const FrameDataType* frame = frames.GetFrame(frameIndex);
  if (frame == nullptr) {
    // Clears what an earlier call may have left, so a missing frame cannot pass for encoded data.
    output.Reset();
    return false;
  }
  return Encode(*frame, output);
}

bool DataTransformerEncoderFlat::Encode(const FrameDataType& frame, PointerDataType& output) {
  output.Reset();
  // Tested after the reset, so an incomplete frame gives false and an empty output.
  if (frame.IsFrameIncomplete()) return false;
  return CopyFrame(frame, m_interleaved ? Interlacing::Interleaved : Interlacing::Planar, 0,
                   output);
}

// ---------------------------------------------------------------------------------------------
// Decoders

DataTransformerDecoder* DataTransformerDecoder::Create(TransferSyntax::Enum syntax,
                                                       int32_t alignment, int32_t interlacing) {
  CodecKind kind;
  if (!FindCodec(syntax, kind)) return nullptr;
  switch (kind) {
    case CodecKind::Flat:
      return new (std::nothrow) DataTransformerDecoderFlat(alignment, interlacing);
    case CodecKind::Jpeg:
      // Unlike the encoders, decoders get no syntax, only the layout wanted for the output.
      return new (std::nothrow) DataTransformerDecoderJpeg(alignment, interlacing);
    case CodecKind::Jpeg2000:
      return new (std::nothrow) DataTransformerDecoderJpeg2000(alignment, interlacing);
    case CodecKind::Tiff:
      return new (std::nothrow) DataTransformerDecoderTiff(alignment, interlacing);
  }
  return nullptr;
}

DataTransformerDecoder* DataTransformerDecoder::Create(const ImageDataRow& row, int32_t alignment,
                                                       int32_t interlacing) {
  const CodedStringDataType<TransferSyntax::Enum>& syntax = row.fileMetaInformation.transferSyntax;
  // Without a transfer syntax there is nothing to choose a decoder by, so the caller gets null.
  if (syntax.IsUnset()) return nullptr;
  return Create(syntax.GetValue(), alignment, interlacing);
}

bool DataTransformerDecoder::DecodeFrames(ImagePixelDataType& pixels) {
  return DecodeContainer(pixels.frames);
}

bool DataTransformerEncapsulatedDecoder::Decode(ImageDataRow& row) {
  if (!DecodeFrames(row.imagePixel)) return false;
  // The icon may be stored natively although the main image is compressed. Only an icon explicitly
  // marked as encapsulated goes through this decoder; an unset or false flag sends it to a flat
  // one with the same alignment and interlacing.
  const CoreDataType<bool>& encapsulated = row.iconImage.frames.GetEncapsulated();
  if (!encapsulated.IsUnset() && encapsulated.GetValue()) return DecodeFrames(row.iconImage);
  DataTransformerDecoderFlat native(m_alignment, m_interlacing);
  return native.DecodeFrames(row.iconImage);
}

// Bytes per output row, or 0 when the layout is not possible. With 101 columns of 8 bits, 3
// interleaved samples and alignment 4, a row has 303 bytes and the stride is 304; alignment -4
// gives -304, and planar output gives 104.
int32_t DataTransformerDecoder::GetOutputRowStride(const FrameContainerDataType& frames) const {
  // Widened before the negation, as the lowest 32-bit value has no positive counterpart in 32
  // bits.
  const uint64_t alignment =
      m_alignment < 0 ? -static_cast<int64_t>(m_alignment) : static_cast<uint64_t>(m_alignment);
  const uint32_t bitsAllocated = frames.GetBitsAllocated().GetValue();
  // The rounding mask below works only for powers of two, and samples must fill whole bytes.
  if (alignment == 0 || (alignment & (alignment - 1)) != 0 || bitsAllocated == 0 ||
      bitsAllocated % 8 != 0)
    return 0;
  const uint32_t samples = frames.GetSamplesPerPixel().GetValue();
  // Planar output keeps each sample in a plane of its own, so its rows hold one sample per pixel.
  uint64_t stride = static_cast<uint64_t>(frames.GetColumns().GetValue()) * (bitsAllocated / 8) *
                    (m_interlacing != Interlacing::Planar && samples >= 2 ? samples : 1);
  stride = (stride + alignment - 1) & ~(alignment - 1);
  // Zero columns end here as 0, and the upper limit makes the casts and the negation below fit.
  if (stride == 0 || stride > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return 0;
  return m_alignment < 0 ? -static_cast<int32_t>(stride) : static_cast<int32_t>(stride);
}

bool DataTransformerDecoder::DecodeContainer(FrameContainerDataType& frames) {
  // m_interlacing is a plain integer that is cast to the enum later, so its range is checked
  // first.
  if (m_interlacing < Interlacing::Planar || m_interlacing > Interlacing::InterleavedReversed)
    return false;
  const int32_t stride = GetOutputRowStride(frames);
  if (stride == 0) return false;
  const uint32_t samples = frames.GetSamplesPerPixel().GetValue();
  const uint32_t planes = m_interlacing == Interlacing::Planar && samples > 1 ? samples : 1;
  // The sign of the stride does not affect the size: 100 rows at -304 take 30400 bytes.
  const uint64_t planeBytes =
      static_cast<uint64_t>(frames.GetRows().GetValue()) *
      static_cast<uint64_t>(stride < 0 ? -static_cast<int64_t>(stride) : stride);
  const uint32_t count = frames.GetFrameCount();
  for (uint32_t index = 0; index < count; ++index) {
    FrameDataType* frame = frames.GetFrame(index);
    // Incomplete frames are passed over without an error, and frames already in the wanted layout
    // keep their items.
    if (frame == nullptr || frame->IsFrameIncomplete() || KeepsFrame(*frame, stride)) continue;
    PointerDataType decoded;
    // The first failure ends the loop; frames before it already hold their new items.
    if (!DecodeFrame(*frame, decoded, stride) || !StoreDecoded(*frame, decoded, planes, planeBytes))
      return false;
  }
  // Set only after the loop has finished, so a failed run leaves the container's layout fields
  // unchanged.
  frames.GetRowStride() = stride;
  frames.GetInterlacing() = static_cast<Interlacing::Enum>(m_interlacing);
  // The items now hold native samples; a writer must not store them as compressed fragments.
  if (!frames.GetEncapsulated().IsUnset()) frames.GetEncapsulated() = false;
  return true;
}

bool DataTransformerDecoderFlat::DecodeFrames(ImagePixelDataType& pixels) {
  const FrameContainerDataType& frames = pixels.frames;
  // Incomplete pixel data counts as success and stays as it is, so an icon in that state does not
  // make Decode fail.
  if (frames.IsIncomplete()) return true;
  const uint32_t samples = frames.GetSamplesPerPixel().GetValue();
  // The condition splits at the "?": interleaved output requires exactly 3 samples, while planar
  // output takes 1 or 3. Single-sample images must therefore be requested as planar.
  if (m_interlacing != Interlacing::Planar ? samples != 3 : samples != 1 && samples != 3)
    return false;
  // Samples are copied without colour conversion, so three of them are accepted only if they are
  // already RGB.
  if (samples == 3 && pixels.photometricInterpretation.GetValue() != PhotometricInterpretation::RGB)
    return false;
  return DecodeContainer(pixels.frames);
}

bool DataTransformerDecoderFlat::Decode(ImageDataRow& row) {
  // The icon is not touched when the main image fails.
  return DecodeFrames(row.imagePixel) && DecodeFrames(row.iconImage);
}

bool DataTransformerDecoderFlat::DecodeFrame(const FrameDataType& frame, PointerDataType& output,
                                             int32_t rowStride) {
  output.Reset();
  // Repeats the checks of DecodeContainer so that the cast below does not depend on the caller.
  if (m_interlacing < Interlacing::Planar || m_interlacing > Interlacing::InterleavedReversed ||
      rowStride == 0)
    return false;
  return CopyFrame(frame, static_cast<Interlacing::Enum>(m_interlacing), rowStride, output);
}

// Tells whether the frame may keep its item in place. Besides an item the frame reports as unique,
// a lone item qualifies when it is the very block at m_callerMemory; the null test comes first so
// that a null item cannot match an unset pointer.
bool DataTransformerDecoder::HoldsItemAlone(const FrameDataType& frame) const {
  if (frame.IsFramePixelItemUnique(0)) return true;
  return m_callerMemory != nullptr && frame.GetFramePixelItemCount() == 1 &&
         frame.GetFramePixelItem(0) == m_callerMemory;
}

// Saves a copy when the frame already has the requested interlacing and stride. The range test
// precedes the cast to the enum.
bool DataTransformerDecoderFlat::KeepsFrame(const FrameDataType& frame, int32_t rowStride) const {
  return m_interlacing >= Interlacing::Planar && m_interlacing <= Interlacing::InterleavedReversed &&
         rowStride != 0 && HoldsItemAlone(frame) &&
         IsFrameLaidOut(frame, static_cast<Interlacing::Enum>(m_interlacing), rowStride);
}

}  // namespace DataTransformerModule
}  // namespace DataModule
}  // namespace ZenaraDental
