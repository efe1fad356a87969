// Pixel-data transformers on made-up frames: the choice by transfer syntax, native layouts, row
// alignment and order, and every codec round trip with what the codec is handed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "PixelTransformerTestSupport.h"
#include "dataaccess/transformers/DataTransformer.h"
#include "dataaccess/transformers/DataTransformerCodecs.h"
#include "datamodel/InstanceRows.h"
#include "image/ZDJpeg.h"

namespace {

using namespace ZenaraDental::DataModule;
using namespace ZenaraDental::DataModule::DataTransformerModule;
using pixeltest::Description;

// ---------------------------------------------------------------------------------------------
// Samples of made-up frames: value (frame, row, column, sample) as a number, stored in bits
// allocated (two's complement sign-extended when signed).

struct Picture : Description {
  // Two frames let a test work on frame 1, whose values differ from those of frame 0, and use
  // index 2 as the first one out of range.
  uint32_t frameCount = 2;
  bool negativeOnly = false;  // signed values below zero only (for lossy codecs)
};

// A slope over the whole range plus a texture of 0 to 3. In 12 unsigned bits at 23 x 37 and two
// frames, the span is 37 + 46 + 120 + 18 = 221; frame 1, row 22, column 36 has position 36 + 44 +
// 9 = 89, so 4095 * 89 / 221 = 1649, plus texture 2, gives 1651.
int64_t Value(const Picture& p, uint32_t f, uint32_t r, uint32_t c, uint32_t s) {
  const int64_t range = int64_t{1} << p.bitsStored;
  const int64_t lo = p.isSigned ? -range / 2 : 0;
  const int64_t hi = p.isSigned ? (p.negativeOnly ? -1 : range / 2 - 1) : range - 1;
  const int64_t position = c + 2 * r + 40 * s + 9 * f;
  const int64_t span = p.columns + 2 * p.rows + 120 + 9 * p.frameCount;
  const int64_t texture = ((c * 7 + r * 13 + s) % 4);
  // The product needs 64 bits when 32 bits are stored. The minimum keeps the texture from pushing
  // a value past the top of the range, which would wrap when stored.
  return std::min(hi, lo + (hi - lo) * position / span + texture);
}

uint64_t Stored(int64_t value, uint32_t bitsAllocated) {
  // A shift by 64 is undefined, so full-width samples get their mask directly. Masking a negative
  // value gives its two's complement: -1 in 16 bits becomes 0xFFFF.
  const uint64_t mask = bitsAllocated >= 64 ? ~0ull : (uint64_t{1} << bitsAllocated) - 1;
  return static_cast<uint64_t>(value) & mask;
}

// Samples are laid down low byte first, whatever the byte order of the machine. The string must
// already be long enough, as nothing is appended.
void PutSample(std::string& bytes, size_t offset, uint64_t sample, uint32_t sampleBytes) {
  for (uint32_t b = 0; b < sampleBytes; ++b)
    bytes[offset + b] = static_cast<char>((sample >> (8 * b)) & 0xFF);
}

// The inverse of PutSample(): each byte is widened to 64 bits before the shift, so that bytes
// above the fourth are not lost.
uint64_t GetSample(const unsigned char* data, size_t offset, uint32_t sampleBytes) {
  uint64_t sample = 0;
  for (uint32_t b = 0; b < sampleBytes; ++b)
    sample |= static_cast<uint64_t>(data[offset + b]) << (8 * b);
  return sample;
}

// Byte offset of (row, column, sample) inside its item, for a layout and a row stride (0:
// packed; negative: bottom-up).
size_t OffsetOf(const Description& d, uint32_t r, uint32_t c, uint32_t s, int64_t stride) {
  const uint32_t bytes = d.bitsAllocated / 8;
  // With one sample per pixel, planar and interleaved describe the same bytes, so such frames are
  // treated as one interleaved item.
  const bool planar = d.interlacing == Interlacing::Planar && d.samples > 1;
  const int64_t packed = static_cast<int64_t>(d.columns) * bytes * (planar ? 1 : d.samples);
  if (stride == 0) stride = packed;
  // In a bottom-up item the top row is stored last: with 23 rows, row 0 is found 22 strides into
  // the item. The magnitude of the stride gives the distance, and its sign only the order.
  const uint32_t row = stride < 0 ? d.rows - 1 - r : r;
  // A plane has its own item, chosen by the caller, so the sample adds nothing to the offset. In
  // reversed pixels sample 0 comes third and sample 2 first.
  const uint32_t slot = planar ? 0
                        : d.interlacing == Interlacing::InterleavedReversed && d.samples == 3
                            ? 2 - s
                            : s;
  return static_cast<size_t>(row * std::llabs(stride)) +
         (static_cast<size_t>(c) * (planar ? 1 : d.samples) + slot) * bytes;
}

// The frames of the picture in the picture's own layout.
void Fill(FrameContainerDataType& frames, const Picture& p) {
  pixeltest::Describe(frames, p);
  const uint32_t bytes = p.bitsAllocated / 8;
  const bool planar = p.interlacing == Interlacing::Planar && p.samples > 1;
  const size_t rowBytes = static_cast<size_t>(p.columns) * bytes * (planar ? 1 : p.samples);
  // The last row is counted at its full stride too, so an item with padded rows ends in padding. A
  // stride of 0 stands for packed rows.
  const size_t itemBytes =
      static_cast<size_t>(p.rows) * (p.rowStride == 0 ? rowBytes : std::abs(p.rowStride));
  for (uint32_t f = 0; f < p.frameCount; ++f)
    for (uint32_t item = 0; item < (planar ? p.samples : 1); ++item) {
      std::string data(itemBytes, '\x5A');  // padding that must never be read as samples
      for (uint32_t r = 0; r < p.rows; ++r)
        for (uint32_t c = 0; c < p.columns; ++c)
          for (uint32_t s = 0; s < p.samples; ++s)
            if (!planar || s == item)
              PutSample(data, OffsetOf(p, r, c, s, p.rowStride),
                        Stored(Value(p, f, r, c, s), p.bitsAllocated), bytes);
      // A planar picture yields one item per sample, each filled only with its own plane; other
      // layouts yield a single item per frame.
      pixeltest::SetItem(frames, f, item, data);
    }
}

// Sample (row, column, sample) of a frame as its container now describes it, read as a signed
// number of bits allocated when the container says signed.
int64_t ReadValue(const FrameContainerDataType& frames, uint32_t f, uint32_t r, uint32_t c,
                  uint32_t s) {
  // Everything is taken from the container and not from the picture, so a decoder that writes one
  // layout but describes another is caught as a wrong value.
  Description d;
  d.rows = frames.GetRows().GetValue();
  d.columns = frames.GetColumns().GetValue();
  d.samples = frames.GetSamplesPerPixel().GetValue();
  d.bitsAllocated = frames.GetBitsAllocated().GetValue();
  d.interlacing = frames.GetInterlacing().GetValue();
  const bool planar = d.interlacing == Interlacing::Planar && d.samples > 1;
  const FrameDataType* frame = frames.GetFrame(f);
  const unsigned char* data = frame->GetFramePixelItem(planar ? s : 0);
  const uint64_t raw =
      GetSample(data, OffsetOf(d, r, c, s, frames.GetRowStride().GetValue()), d.bitsAllocated / 8);
  // At 64 bits the cast alone brings back the sign, and unsigned samples need no conversion.
  if (!frames.GetSigned().GetValue() || d.bitsAllocated >= 64) return static_cast<int64_t>(raw);
  // The sign is taken at the top of the bits allocated, not of the bits stored. For 16 bits 0xF800
  // reads as -2048, but an unextended 0x0800 reads as 2048, so missing sign extension shows up as
  // a difference of 4096.
  const uint64_t sign = uint64_t{1} << (d.bitsAllocated - 1);
  return static_cast<int64_t>(raw ^ sign) - static_cast<int64_t>(sign);
}

// Largest difference between the picture and what the container now holds.
int64_t MaxDifference(const Picture& p, const FrameContainerDataType& frames) {
  // The loops follow the picture's size, so the container must hold at least that many frames,
  // rows and columns.
  int64_t worst = 0;
  for (uint32_t f = 0; f < p.frameCount; ++f)
    for (uint32_t r = 0; r < p.rows; ++r)
      for (uint32_t c = 0; c < p.columns; ++c)
        for (uint32_t s = 0; s < p.samples; ++s)
          worst = std::max<int64_t>(
              worst, std::llabs(ReadValue(frames, f, r, c, s) - Value(p, f, r, c, s)));
  return worst;
}

Picture MakePicture(unsigned bitsAllocated, unsigned bitsStored, unsigned samples, bool isSigned,
                    Interlacing::Enum interlacing = Interlacing::Interleaved) {
  Picture p;
  // Odd sizes make rows that rarely fit an alignment: 37 pixels of three 8-bit samples take 111
  // bytes, which an alignment of 8 pads to 112. The stride is left at its default.
  p.rows = 23;
  p.columns = 37;
  p.samples = samples;
  p.bitsAllocated = bitsAllocated;
  p.bitsStored = bitsStored;
  p.isSigned = isSigned;
  p.interlacing = interlacing;
  return p;
}

// The picture is taken by value, so the caller's own stays as it was. Value() depends on rows,
// columns and frame count, so a resized picture holds other numbers, not a cut-out of the first.
Picture Sized(Picture p, unsigned rows, unsigned columns, uint32_t frameCount) {
  p.rows = rows;
  p.columns = columns;
  p.frameCount = frameCount;
  return p;
}

// Every frame through the syntax's encoder into an encoded container, as a file would store
// it, which the syntax's decoder then decodes in place.
bool EncodeAll(const FrameContainerDataType& source, TransferSyntax::Enum syntax,
               FrameContainerDataType& encoded) {
  // The flag asks for interleaved native output. A planar source is therefore also encoded into
  // one item per frame, which is what the loop below stores.
  std::unique_ptr<DataTransformerEncoder> encoder(DataTransformerEncoder::Create(syntax, true));
  if (!encoder) return false;
  Description d;
  d.rows = source.GetRows().GetValue();
  d.columns = source.GetColumns().GetValue();
  d.samples = source.GetSamplesPerPixel().GetValue();
  d.bitsAllocated = source.GetBitsAllocated().GetValue();
  d.bitsStored = source.GetBitsStored().GetValue();
  d.isSigned = source.GetSigned().GetValue();
  // Native encoders report 0 and codecs 1; the container must say which, as the decoder works from
  // this description.
  d.encapsulated = encoder->GetEncapsulation() == 1;
  pixeltest::Describe(encoded, d);
  for (uint32_t f = 0; f < source.GetFrameCount(); ++f) {
    PointerDataType output;
    // An encoder that reports success but yields no bytes counts as a failure. The frames done so
    // far remain in the container, so a caller must not use it after false.
    if (!encoder->EncodeFrame(source, output, f) || output.GetSize() == 0) return false;
    pixeltest::SetItem(encoded, f, 0, output.ToString());
  }
  return true;
}

// ---------------------------------------------------------------------------------------------

TEST(PixelTransformer, TransformersByTransferSyntax) {
  struct Case {
    TransferSyntax::Enum syntax;
    int32_t encapsulation;  // -1: no transformer
  };
  const Case cases[] = {
      {TransferSyntax::ImplicitVRLittleEndian, 0},
      {TransferSyntax::ExplicitVRLittleEndian, 0},
      {TransferSyntax::ExplicitVRBigEndian, 0},
      {TransferSyntax::JPEGBaseline_Process1, 1},
      {TransferSyntax::JPEGExtended_Process2_4, 1},
      {TransferSyntax::JPEGLosslessNonHierarchical_Process14, 1},
      {TransferSyntax::JPEGLosslessNonHierarchicalFirstOrderPrediction_Process14, 1},
      {TransferSyntax::JPEG2000ImageCompressionLosslessOnly, 1},
      {TransferSyntax::JPEG2000ImageCompression, 1},
      {TransferSyntax::Tiff, 0},
      {TransferSyntax::Unknown, -1},
      {TransferSyntax::DeflatedExplicitVRLittleEndian, -1},
      {TransferSyntax::JPEGExtended_Process3_5, -1},
      {TransferSyntax::JPEGLSLosslessImageCompression, -1},
      {TransferSyntax::MPEG2MainProfileMainLevel, -1},
      {TransferSyntax::RLELossless, -1},
  };
  for (const Case& c : cases) {
    std::unique_ptr<DataTransformerEncoder> encoder(DataTransformerEncoder::Create(c.syntax, true));
    std::unique_ptr<DataTransformerDecoder> decoder(DataTransformerDecoder::Create(c.syntax, 1, 1));
    // A syntax without a transformer must give null from both factories; there is then nothing to
    // ask for its encapsulation.
    if (c.encapsulation < 0) {
      EXPECT_EQ(encoder, nullptr) << c.syntax;
      EXPECT_EQ(decoder, nullptr) << c.syntax;
      continue;
    }
    ASSERT_NE(encoder, nullptr) << c.syntax;
    ASSERT_NE(decoder, nullptr) << c.syntax;
    EXPECT_EQ(encoder->GetEncapsulation(), c.encapsulation) << c.syntax;
    EXPECT_EQ(decoder->GetEncapsulation(), c.encapsulation) << c.syntax;
  }
  std::unique_ptr<DataTransformerEncoder> planar(
      DataTransformerEncoder::Create(TransferSyntax::ExplicitVRLittleEndian, false));
  // The type is checked first, because the static cast on the next line is valid only for the flat
  // encoder.
  ASSERT_NE(dynamic_cast<DataTransformerEncoderFlat*>(planar.get()), nullptr);
  EXPECT_FALSE(static_cast<DataTransformerEncoderFlat*>(planar.get())->IsInterleaved());
}

// Native output from every layout, row order and sample size: packed rows from the top row,
// interleaved or plane after plane.
TEST(PixelTransformer, FlatEncoderLaysOutEverySourceLayout) {
  struct Case {
    unsigned bitsAllocated;
    unsigned samples;
    Interlacing::Enum source;
    int rowStride;
    bool interleaved;
  };
  // The strides are those of 37 columns plus padding: 240 is 222 + 18 bytes for three 16-bit
  // samples, 40 is 37 + 3, and 80 is 74 + 6. The negative ones also put the rows bottom-up.
  const Case cases[] = {
      {8, 3, Interlacing::Planar, 0, true},
      {8, 3, Interlacing::Planar, 0, false},
      {16, 3, Interlacing::Interleaved, 0, false},
      {16, 3, Interlacing::InterleavedReversed, 0, true},
      {8, 3, Interlacing::InterleavedReversed, 0, false},
      {16, 3, Interlacing::Interleaved, -240, true},
      {8, 1, Interlacing::Interleaved, 40, true},
      {16, 1, Interlacing::Planar, -80, false},
      {32, 1, Interlacing::Interleaved, 0, true},
      {32, 3, Interlacing::Planar, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bitsAllocated << " bits, " << c.samples << " samples, "
                                    << c.source << " stride " << c.rowStride << " -> "
                                    << (c.interleaved ? "interleaved" : "planar"));
    Picture p = MakePicture(c.bitsAllocated, c.bitsAllocated, c.samples, false, c.source);
    p.rowStride = c.rowStride;
    FrameContainerDataType source;
    Fill(source, p);
    DataTransformerEncoderFlat encoder(c.interleaved);
    PointerDataType output;
    // Frame 1 is encoded, since its values differ from frame 0 by the frame term of Value(); an
    // encoder that ignored the index would fail.
    ASSERT_TRUE(encoder.EncodeFrame(source, output, 1));
    FrameContainerDataType native;
    // The output is described as packed in a second container, so that ReadValue() can look up its
    // samples in the same way as those of any other frame.
    Picture packed = p;
    packed.rowStride = 0;
    packed.interlacing = c.interleaved ? Interlacing::Interleaved : Interlacing::Planar;
    pixeltest::Describe(native, packed);
    const size_t planeBytes = static_cast<size_t>(p.rows) * p.columns * (c.bitsAllocated / 8);
    // Source padding must not reach the output: three 8-bit samples at 23 x 37 take exactly 3 *
    // 851 = 2553 bytes.
    ASSERT_EQ(output.GetSize(), planeBytes * c.samples);
    const std::string bytes = output.ToString();
    // One sample per pixel gives one item even for planar output. Otherwise the planes follow each
    // other in the output and are cut apart, since a planar container keeps each in its own item.
    if (c.interleaved || c.samples == 1) {
      pixeltest::SetItem(native, 1, 0, bytes);
    } else {
      for (unsigned s = 0; s < c.samples; ++s)
        pixeltest::SetItem(native, 1, s, bytes.substr(s * planeBytes, planeBytes));
    }
    for (uint32_t r = 0; r < p.rows; ++r)
      for (uint32_t x = 0; x < p.columns; ++x)
        for (uint32_t s = 0; s < p.samples; ++s)
          ASSERT_EQ(ReadValue(native, 1, r, x, s), Value(p, 1, r, x, s))
              << r << " " << x << " " << s;
  }
}

TEST(PixelTransformer, EncodersRefuseWhatTheFrameDoesNotHold) {
  Picture p = MakePicture(16, 12, 1, false);
  FrameContainerDataType frames;
  Fill(frames, p);
  PointerDataType output;
  // The output starts with old content to show that a refused encoding clears it; a caller could
  // otherwise take the last frame's bytes for this one's.
  output.SetFromString("stale");
  std::unique_ptr<DataTransformerEncoder> jpeg(DataTransformerEncoder::Create(
      TransferSyntax::JPEGLosslessNonHierarchicalFirstOrderPrediction_Process14, true));
  DataTransformerEncoderFlat flat(true);
  // No such frame.
  EXPECT_FALSE(flat.EncodeFrame(frames, output, 2));
  EXPECT_TRUE(output.IsNull());
  EXPECT_FALSE(jpeg->EncodeFrame(frames, output, 2));
  // An item one byte short of its rows, and a row stride shorter than a row.
  pixeltest::SetItem(frames, 0, 0, std::string(23 * 37 * 2 - 1, '\0'));
  EXPECT_FALSE(flat.EncodeFrame(frames, output, 0));
  EXPECT_FALSE(jpeg->EncodeFrame(frames, output, 0));
  // A row needs 37 * 2 = 74 bytes, so with a stride of 70 the rows would overlap. Frame 1 is used
  // because the item of frame 0 has just been shortened.
  frames.GetRowStride() = 70;
  EXPECT_FALSE(flat.EncodeFrame(frames, output, 1));
  // Samples of no whole byte, and bits stored beyond the JPEG codecs.
  frames.GetRowStride() = 0;
  frames.GetBitsAllocated() = 12;
  EXPECT_FALSE(flat.EncodeFrame(frames, output, 1));
  frames.GetBitsAllocated() = 32;
  frames.GetBitsStored() = 17;
  EXPECT_FALSE(jpeg->EncodeFrame(frames, output, 1));
  EXPECT_TRUE(output.IsNull());
}

TEST(PixelTransformer, DecodedRowsPaddedToTheAlignmentBottomUp) {
  // 3 columns of 8-bit samples, alignment -4: rows of 4 bytes, the last row first.
  const Picture p = Sized(MakePicture(8, 8, 1, false), 2, 3, 1);
  for (TransferSyntax::Enum syntax :
       {TransferSyntax::ExplicitVRLittleEndian,
        TransferSyntax::JPEGLosslessNonHierarchicalFirstOrderPrediction_Process14,
        TransferSyntax::JPEG2000ImageCompressionLosslessOnly, TransferSyntax::Tiff}) {
    SCOPED_TRACE(syntax);
    FrameContainerDataType source, frames;
    Fill(source, p);
    ASSERT_TRUE(EncodeAll(source, syntax, frames));
    std::unique_ptr<DataTransformerDecoder> decoder(DataTransformerDecoder::Create(syntax, -4, 0));
    // The stride can be asked for while the frames are still encoded. Three bytes round up to 4,
    // and the sign of the alignment carries over to the stride.
    EXPECT_EQ(decoder->GetOutputRowStride(frames), -4);
    ASSERT_TRUE(decoder->DecodeContainer(frames));
    EXPECT_EQ(frames.GetRowStride().GetValue(), -4);
    EXPECT_FALSE(frames.GetRowStride().IsUnset());
    // Interlacing 0 asked for planes, and the container says so even with one sample per pixel.
    // The description must be updated along with the bytes, or later readers would use the encoded
    // frame's layout.
    EXPECT_EQ(frames.GetInterlacing().GetValue(), Interlacing::Planar);
    EXPECT_FALSE(frames.GetEncapsulated().GetValue());
    const std::string bytes = pixeltest::ItemBytes(frames, 0, 0);
    // Row 1 comes before row 0, and the fourth byte of each row is zero. The padding is thus
    // written and not left as whatever the memory held.
    const std::string expected = {
        static_cast<char>(Value(p, 0, 1, 0, 0)), static_cast<char>(Value(p, 0, 1, 1, 0)),
        static_cast<char>(Value(p, 0, 1, 2, 0)), '\0',
        static_cast<char>(Value(p, 0, 0, 0, 0)), static_cast<char>(Value(p, 0, 0, 1, 0)),
        static_cast<char>(Value(p, 0, 0, 2, 0)), '\0'};
    EXPECT_EQ(bytes, expected);
  }
}

TEST(PixelTransformer, OutputRowStrides) {
  FrameContainerDataType frames;
  Description d;
  d.columns = 5;
  d.samples = 3;
  d.bitsAllocated = 16;
  pixeltest::Describe(frames, d);
  struct Case {
    int32_t alignment;
    int32_t interlacing;
    int32_t stride;
  };
  // A row is 5 * 3 * 2 = 30 bytes interleaved, or 10 as a plane; rounded up, 30 gives 32 and 10
  // gives 16. Alignments 3, 0 and -6 are no powers of two and give 0. As 30 is a multiple of 3 and
  // 6, that 0 is a refusal and not a rounding result.
  const Case cases[] = {{1, 1, 30},  {4, 1, 32}, {-8, 2, -32}, {1, 0, 10},
                        {16, 0, 16}, {3, 1, 0},  {0, 1, 0},    {-6, 1, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(DataTransformerDecoderFlat(c.alignment, c.interlacing).GetOutputRowStride(frames),
              c.stride)
        << c.alignment << " " << c.interlacing;
  // One bit per sample makes no whole number of bytes, so no stride can be given, even with a
  // valid alignment.
  frames.GetBitsAllocated() = 1;
  EXPECT_EQ(DataTransformerDecoderFlat(1, 1).GetOutputRowStride(frames), 0);
}

// Native frames re-laid by the flat decoder into every wanted layout, planes split into items.
TEST(PixelTransformer, FlatDecoderRelaysIntoTheWantedLayout) {
  const Interlacing::Enum layouts[] = {Interlacing::Planar, Interlacing::Interleaved,
                                       Interlacing::InterleavedReversed};
  for (unsigned bits : {8u, 16u, 32u})
    for (Interlacing::Enum from : layouts)
      for (Interlacing::Enum to : layouts) {
        SCOPED_TRACE(testing::Message() << bits << " bits " << from << " -> " << to);
        // The 16-bit pictures are signed and the others unsigned, so that re-laying is also shown
        // to leave negative samples intact.
        const Picture p = MakePicture(bits, bits, 3, bits == 16, from);
        FrameContainerDataType frames;
        Fill(frames, p);
        // Alignment 8 pads every one of these rows, for example 111 to 112 bytes interleaved or 37
        // to 40 for an 8-bit plane. No case can thus pass by leaving the item as it was.
        DataTransformerDecoderFlat decoder(8, to);
        ASSERT_TRUE(decoder.DecodeContainer(frames));
        EXPECT_EQ(frames.GetInterlacing().GetValue(), to);
        EXPECT_EQ(frames.GetFrame(0)->GetFramePixelItemCount(),
                  to == Interlacing::Planar ? 3u : 1u);
        EXPECT_EQ(MaxDifference(p, frames), 0);
      }
}

// A native frame already in the wanted layout keeps its item when the frame alone holds it, or
// when it is the caller's memory that the decoder was told of (still not owned by the frame);
// shared or outside-owned bytes, and any re-lay or padding, are copied. The bytes are the same
// either way.
TEST(PixelTransformer, FlatDecoderHandsOnAFrameItAloneHolds) {
  // Caller: outside-owned bytes that are the decoder's caller memory; OtherCaller: the decoder
  // knows of other caller memory than the item's.
  enum class Holder { Frame, Shared, Outside, Caller, OtherCaller };
  struct Case {
    const char* name;
    unsigned samples;
    Holder holder;
    int32_t alignment;
    int32_t interlacing;
    int sourceStride;
    // Whether the decoder may leave the item where it is. That takes both the wanted layout with
    // the wanted stride and memory that the frame holds alone or that was announced as the
    // caller's.
    bool kept;
  };
  // 2 rows of 4 columns of 8-bit samples.
  const Case cases[] = {
      {"grey, packed", 1, Holder::Frame, 4, 1, 0, true},
      {"grey, any interlacing", 1, Holder::Frame, 1, 0, 0, true},
      {"grey, bottom-up both", 1, Holder::Frame, -4, 1, -4, true},
      {"rgb pixels", 3, Holder::Frame, 4, 1, 0, true},
      {"shared", 1, Holder::Shared, 4, 1, 0, false},
      {"owned outside", 1, Holder::Outside, 4, 1, 0, false},
      {"caller's memory", 1, Holder::Caller, 4, 1, 0, true},
      {"caller's memory, rgb pixels", 3, Holder::Caller, 4, 1, 0, true},
      {"other caller memory", 1, Holder::OtherCaller, 4, 1, 0, false},
      {"caller's memory, rows turned", 1, Holder::Caller, -4, 1, 0, false},
      {"caller's memory, rgb planes", 3, Holder::Caller, 4, 0, 0, false},
      {"padded rows", 1, Holder::Frame, 8, 1, 0, false},
      {"rows turned", 1, Holder::Frame, -4, 1, 0, false},
      {"rgb reversed", 3, Holder::Frame, 4, 2, 0, false},
      {"rgb planes", 3, Holder::Frame, 4, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Description d;
    d.rows = 2;
    d.columns = 4;
    d.samples = c.samples;
    d.rowStride = c.sourceStride;
    FrameContainerDataType frames;
    pixeltest::Describe(frames, d);
    std::string bytes;
    // The bytes count from 1, so no sample can be mistaken for zero padding.
    for (unsigned i = 0; i < 8 * c.samples; ++i) bytes += static_cast<char>(i + 1);
    pixeltest::SetItem(frames, 0, 0, bytes);
    // The address is noted before decoding, as the item may be replaced.
    const unsigned char* before = frames.GetFrame(0)->GetFramePixelItem(0);
    std::unique_ptr<FrameContainerDataType> sharer;
    // A copy of the container becomes a second holder of the same item. It lives until the end of
    // the case, so the shared bytes stay alive for the address comparison below.
    if (c.holder == Holder::Shared) sharer.reset(new FrameContainerDataType(frames));
    const bool outside = c.holder == Holder::Outside || c.holder == Holder::Caller ||
                         c.holder == Holder::OtherCaller;
    // From here on the test is responsible for the bytes and has to release them at the end of the
    // case.
    if (outside) frames.SetOwnsPixelData(false);

    DataTransformerDecoderFlat decoder(c.alignment, c.interlacing);
    unsigned char other[1] = {0};
    if (c.holder == Holder::Caller) decoder.SetCallerMemory(before);
    // Announcing some other address must not make the item count as the caller's: the decoder has
    // to compare addresses, not just note that an address was given.
    if (c.holder == Holder::OtherCaller) decoder.SetCallerMemory(other);
    ASSERT_TRUE(decoder.DecodeContainer(frames));
    const FrameDataType& frame = *frames.GetFrame(0);
    // Ownership is judged by the bytes, never by where the allocator puts a new block: a kept
    // item is the very memory the frame held (a byte written through the old address shows);
    // shared or outside-owned bytes stay alive, so a copy has an address of its own.
    if (c.kept) {
      unsigned char* held = const_cast<unsigned char*>(before);
      // The top bit is flipped through the old address and looked for through the frame, then
      // flipped back, so that the byte comparison further down still holds.
      held[0] ^= 0x80;
      EXPECT_EQ(frame.GetFramePixelItem(0)[0], held[0]);
      held[0] ^= 0x80;
    } else if (c.holder != Holder::Frame) {
      EXPECT_NE(frame.GetFramePixelItem(0), before);
    }
    // The caller's memory stays the caller's; everything else ends up owned by the frame.
    EXPECT_EQ(frame.IsFramePixelItemUnique(0), !(c.kept && c.holder == Holder::Caller));
    // (The frame's and the caller's cases that are not kept are re-laid.)
    if (c.kept || (c.holder != Holder::Frame && c.holder != Holder::Caller)) {
      EXPECT_EQ(pixeltest::ItemBytes(frames, 0, 0), bytes);
    }
    // The other holder must still see the original bytes, so the decoder may not write into a
    // shared item.
    if (sharer) {
      EXPECT_EQ(pixeltest::ItemBytes(*sharer, 0, 0), bytes);
    }
    if (outside) {
      // The frames are dropped before the bytes are released, because a kept item still points at
      // them. A copy made by the decoder goes with the frames, so the old address is released
      // exactly once.
      frames.ClearFrames();
      delete[] before;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Round trips through every transformer.

struct RoundTripCase {
  TransferSyntax::Enum syntax;
  unsigned bitsAllocated;
  unsigned bitsStored;
  unsigned samples;
  bool isSigned;
  int64_t tolerance;  // 0: exact
};

// Each picture is encoded into a container, decoded there in place and compared sample by sample
// with Value(). Colour pictures run twice, and the source layout is also the layout asked of the
// decoder, so planes are gathered for the encoder and split again afterwards.
TEST(PixelTransformer, RoundTripsThroughEveryTransformer) {
  const TransferSyntax::Enum lossless =
      TransferSyntax::JPEGLosslessNonHierarchicalFirstOrderPrediction_Process14;
  const RoundTripCase cases[] = {
      {TransferSyntax::ImplicitVRLittleEndian, 8, 8, 1, false, 0},
      {TransferSyntax::ExplicitVRLittleEndian, 16, 12, 1, true, 0},
      {TransferSyntax::ExplicitVRBigEndian, 16, 16, 3, false, 0},
      {TransferSyntax::ExplicitVRLittleEndian, 32, 32, 1, true, 0},
      {lossless, 8, 8, 1, false, 0},
      {lossless, 8, 8, 3, false, 0},
      {lossless, 16, 10, 1, false, 0},
      {lossless, 16, 12, 1, true, 0},
      {lossless, 16, 14, 1, true, 0},
      {lossless, 16, 16, 1, false, 0},
      {lossless, 16, 16, 1, true, 0},
      {lossless, 16, 8, 1, true, 0},
      {TransferSyntax::JPEGLosslessNonHierarchical_Process14, 16, 12, 1, false, 0},
      {TransferSyntax::JPEGBaseline_Process1, 8, 8, 1, false, 12},
      {TransferSyntax::JPEGBaseline_Process1, 8, 8, 3, false, 16},
      {TransferSyntax::JPEGExtended_Process2_4, 16, 12, 1, false, 64},
      {TransferSyntax::JPEGExtended_Process2_4, 16, 12, 1, true, 64},
      // The 16-bit codec codes losslessly under every syntax.
      {TransferSyntax::JPEGExtended_Process2_4, 16, 16, 1, false, 0},
      {TransferSyntax::JPEG2000ImageCompressionLosslessOnly, 16, 16, 1, true, 0},
      {TransferSyntax::JPEG2000ImageCompressionLosslessOnly, 16, 12, 1, true, 0},
      {TransferSyntax::JPEG2000ImageCompressionLosslessOnly, 8, 8, 3, false, 0},
      {TransferSyntax::JPEG2000ImageCompression, 16, 12, 1, false, 0},
      {TransferSyntax::Tiff, 8, 8, 1, false, 0},
      {TransferSyntax::Tiff, 8, 8, 3, false, 0},
      {TransferSyntax::Tiff, 16, 16, 1, false, 0},
  };
  for (const RoundTripCase& c : cases)
    for (Interlacing::Enum layout : {Interlacing::Interleaved, Interlacing::Planar}) {
      // With one sample per pixel both layouts are the same bytes, so the second pass would repeat
      // the first.
      if (c.samples == 1 && layout == Interlacing::Planar) continue;
      SCOPED_TRACE(testing::Message() << "syntax " << c.syntax << ", " << c.bitsAllocated << "/"
                                      << c.bitsStored << (c.isSigned ? " signed, " : ", ")
                                      << c.samples << " samples, layout " << layout);
      Picture p = MakePicture(c.bitsAllocated, c.bitsStored, c.samples, c.isSigned, layout);
      // Lossy coding of two's-complement patterns is only close away from zero.
      p.negativeOnly = c.tolerance > 0 && c.isSigned;
      FrameContainerDataType source, frames;
      Fill(source, p);
      ASSERT_TRUE(EncodeAll(source, c.syntax, frames));
      std::unique_ptr<DataTransformerDecoder> decoder(
          DataTransformerDecoder::Create(c.syntax, 1, layout));
      ASSERT_TRUE(decoder->DecodeContainer(frames));
      EXPECT_LE(MaxDifference(p, frames), c.tolerance);
      if (c.tolerance > 0) {
        // A lossy case must differ somewhere. An exact result would mean that a lossless coding
        // was used under the lossy syntax.
        EXPECT_GT(MaxDifference(p, frames), 0);
      }
    }
}

// ---------------------------------------------------------------------------------------------
// What the JPEG codecs are handed.

// The frame marker (C0 .. CF) and sample precision of a JPEG stream.
std::pair<int, int> FrameHeader(const std::string& stream) {
  // The walk starts behind the two-byte start-of-image marker. A segment is FF, the marker and a
  // two-byte length that counts itself, hence the step of 2 plus the length. C4, C8 and CC lie in
  // the range but are no frame headers. In a frame header the byte after the length is the sample
  // precision.
  for (size_t i = 2; i + 4 < stream.size();) {
    const auto marker = static_cast<unsigned char>(stream[i + 1]);
    if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)
      return {marker, static_cast<unsigned char>(stream[i + 4])};
    i += 2 + (static_cast<unsigned char>(stream[i + 2]) << 8 |
              static_cast<unsigned char>(stream[i + 3]));
  }
  return {-1, -1};
}

std::string EncodeFirstFrame(const Picture& p, TransferSyntax::Enum syntax) {
  FrameContainerDataType source, frames;
  Fill(source, p);
  // A failed encoding gives an empty string, so callers that compare two results have to rule out
  // that both are empty.
  if (!EncodeAll(source, syntax, frames)) return std::string();
  return pixeltest::ItemBytes(frames, 0, 0);
}

// A TIFF stream carries the time it was written ("YYYY:MM:DD HH:MM:SS"): two codings of the same
// samples a second apart differ there alone, so the time is blanked before streams are compared.
std::string WithoutWritingTime(std::string stream) {
  // The replacement is as long as the match, 19 characters, so the length of the stream and the
  // position of everything after the time stay the same. The expression is static and is built
  // only once.
  static const std::regex time("[0-9]{4}:[0-9]{2}:[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}");
  return std::regex_replace(stream, time, "0000:00:00 00:00:00");
}

// A frame whose item already holds packed interleaved rows is coded from the item itself; one
// laid out otherwise (padded or bottom-up rows, planes, reversed samples) is packed first. The
// codec must receive the same samples either way: every layout gives the packed frame's stream.
TEST(PixelTransformer, EveryRowLayoutCodesToThePackedFramesStream) {
  struct Case {
    TransferSyntax::Enum syntax;
    unsigned bitsAllocated, bitsStored, samples;
    bool isSigned;
  };
  const Case cases[] = {
      {TransferSyntax::JPEGLosslessNonHierarchicalFirstOrderPrediction_Process14, 16, 12, 1, false},
      {TransferSyntax::JPEGLosslessNonHierarchicalFirstOrderPrediction_Process14, 16, 12, 1, true},
      {TransferSyntax::JPEGLosslessNonHierarchicalFirstOrderPrediction_Process14, 8, 8, 3, false},
      {TransferSyntax::JPEGBaseline_Process1, 8, 6, 1, false},
      {TransferSyntax::JPEG2000ImageCompressionLosslessOnly, 16, 16, 1, true},
      {TransferSyntax::Tiff, 8, 8, 3, false},
  };
  struct Layout {
    Interlacing::Enum interlacing;
    int rowStrideExtra;  // bytes past each packed row; the sign puts the rows bottom-up
  };
  // Extra 6 pads a row, for example from 74 to 80 bytes. For -1 only the sign counts: the rows
  // stay packed and run bottom-up. The last two change the order of the samples instead of the
  // rows.
  const Layout layouts[] = {{Interlacing::Interleaved, 6},
                            {Interlacing::Interleaved, -1},
                            {Interlacing::Planar, 0},
                            {Interlacing::InterleavedReversed, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "syntax " << c.syntax << ", " << c.bitsAllocated << "/"
                                    << c.bitsStored << (c.isSigned ? " signed, " : ", ")
                                    << c.samples << " samples");
    const Picture packed = MakePicture(c.bitsAllocated, c.bitsStored, c.samples, c.isSigned);
    const std::string reference = WithoutWritingTime(EncodeFirstFrame(packed, c.syntax));
    // Without this check an encoder that failed for every layout would pass, since empty strings
    // compare equal.
    ASSERT_FALSE(reference.empty());
    for (const Layout& l : layouts) {
      // Planes and reversed pixels mean nothing for one sample, so grey pictures try only the two
      // row layouts.
      if (c.samples == 1 && l.interlacing != Interlacing::Interleaved) continue;
      Picture p = packed;
      p.interlacing = l.interlacing;
      const int rowBytes = static_cast<int>(p.columns * p.samples * p.bitsAllocated / 8);
      if (l.rowStrideExtra > 0) p.rowStride = rowBytes + l.rowStrideExtra;
      if (l.rowStrideExtra < 0) p.rowStride = -rowBytes;
      EXPECT_EQ(WithoutWritingTime(EncodeFirstFrame(p, c.syntax)), reference)
          << "layout " << l.interlacing << ", row stride " << p.rowStride;
    }
  }
}

TEST(PixelTransformer, TwelveBitDataLosslessOnlyUnderTheLosslessSyntaxes) {
  const Picture p = MakePicture(16, 12, 1, false);
  struct Case {
    TransferSyntax::Enum syntax;
    int marker;
  };
  // C3 marks a lossless frame and C1 an extended sequential one. Baseline frames, C0, hold 8-bit
  // samples only, so 12-bit data get C1 under the baseline syntax too.
  const Case cases[] = {
      {TransferSyntax::JPEGLosslessNonHierarchicalFirstOrderPrediction_Process14, 0xC3},
      {TransferSyntax::JPEGLosslessNonHierarchical_Process14, 0xC3},
      {TransferSyntax::JPEGBaseline_Process1, 0xC1},
      {TransferSyntax::JPEGExtended_Process2_4, 0xC1},
  };
  // The setting is read before any encoding and compared after each one, so an encoder that
  // changes it for its own use has to put it back.
  const int mode = GetJpegMode();
  for (const Case& c : cases) {
    EXPECT_EQ(FrameHeader(EncodeFirstFrame(p, c.syntax)), std::make_pair(c.marker, 12)) << c.syntax;
    EXPECT_EQ(GetJpegMode(), mode);  // the process-wide setting stays as it was
  }
}

// Decodes a JPEG stream with the image library alone: the samples the codec was handed.
std::vector<uint16_t> CodecSamples(const std::string& stream) {
  uint8_t* data = nullptr;
  size_t size = 0;
  // The decoder allocates the samples and hands them over through the two pointers; they are
  // released below with delete[], which does nothing if decoding left the pointer null.
  ZDMemoryDecoderJpeg decoder(&data, &size, nullptr);
  std::vector<uint16_t> samples;
  if (decoder.DecodeMemory(reinterpret_cast<const uint8_t*>(stream.data()), stream.size(), false)) {
    // Each step is one stored sample, one or two bytes, with the low byte first. If decoding fails
    // the result is empty, which the callers notice by its size.
    for (size_t i = 0; i < size; i += decoder.storageBits / 8)
      samples.push_back(decoder.storageBits == 8 ? data[i] : data[i] | data[i + 1] << 8);
  }
  delete[] data;
  return samples;
}

TEST(PixelTransformer, SignedSamplesReachTheCodecAsTheirStoredBitsPattern) {
  // -2048 .. 2047 in 16 bits, sign-extended: the 12-bit codec sees the 12-bit pattern, never
  // the sign bit flipped.
  const Picture p = MakePicture(16, 12, 1, true);
  const std::vector<uint16_t> samples = CodecSamples(EncodeFirstFrame(
      p, TransferSyntax::JPEGLosslessNonHierarchicalFirstOrderPrediction_Process14));
  ASSERT_EQ(samples.size(), size_t{p.rows} * p.columns);
  // The first sample is -2048 and has to arrive as 0x800. A flipped sign bit would make it 0, and
  // an uncut sample would show 0xF800.
  for (uint32_t r = 0; r < p.rows; ++r)
    for (uint32_t c = 0; c < p.columns; ++c)
      ASSERT_EQ(samples[r * p.columns + c], Value(p, 0, r, c, 0) & 0x0FFF) << r << " " << c;
}

TEST(PixelTransformer, FewerThanEightBitsAreScaledIntoTheEightBitCodec) {
  const Picture p = MakePicture(8, 6, 1, false);
  const std::vector<uint16_t> samples = CodecSamples(EncodeFirstFrame(
      p, TransferSyntax::JPEGLosslessNonHierarchicalFirstOrderPrediction_Process14));
  ASSERT_EQ(samples.size(), size_t{p.rows} * p.columns);
  // Six bits are moved up by 8 - 6 = 2, so that 63 becomes 252. At column 36 of the first row the
  // value is 63 * 36 / 221 = 10, and the codec gets 40.
  for (uint32_t c = 0; c < p.columns; ++c) EXPECT_EQ(samples[c], Value(p, 0, 0, c, 0) << 2);
}

// ---------------------------------------------------------------------------------------------
// Decoders facing data that do not fit the container.

TEST(PixelTransformer, DecodersRefuseStreamsOfAnotherGeometry) {
  const Picture p = MakePicture(16, 12, 1, false);
  for (TransferSyntax::Enum syntax :
       {TransferSyntax::JPEGLosslessNonHierarchicalFirstOrderPrediction_Process14,
        TransferSyntax::JPEG2000ImageCompressionLosslessOnly, TransferSyntax::Tiff}) {
    SCOPED_TRACE(syntax);
    // One decoder serves all the checks of a syntax, so a refusal must not keep it from judging
    // the next container.
    std::unique_ptr<DataTransformerDecoder> decoder(DataTransformerDecoder::Create(syntax, 1, 1));
    FrameContainerDataType source, frames;
    Fill(source, p);
    ASSERT_TRUE(EncodeAll(source, syntax, frames));
    // More columns, more rows, other samples per pixel, 8 bits allocated for 16-bit samples.
    const auto check = [&](auto change) {
      FrameContainerDataType copy;
      copy = frames;
      change(copy);
      EXPECT_FALSE(decoder->DecodeContainer(copy));
      EXPECT_NE(pixeltest::ItemBytes(copy, 0, 0), std::string());
    };
    check([](FrameContainerDataType& f) { f.GetColumns() = 38u; });
    check([](FrameContainerDataType& f) { f.GetRows() = 24u; });
    check([](FrameContainerDataType& f) { f.GetSamplesPerPixel() = 3u; });
    check([](FrameContainerDataType& f) {
      f.GetBitsAllocated() = 8u;
      f.GetBitsStored() = 8u;
    });
    // A damaged stream.
    FrameContainerDataType damaged;
    damaged = frames;
    // Only frame 1 is cut, to 40 bytes, while frame 0 still decodes. One bad frame is enough to
    // fail the whole container.
    pixeltest::SetItem(damaged, 1, 0, pixeltest::ItemBytes(frames, 1, 0).substr(0, 40));
    EXPECT_FALSE(decoder->DecodeContainer(damaged));
  }
}

TEST(PixelTransformer, EightBitStreamsWidenedIntoSixteenBitSamples) {
  Picture p = MakePicture(8, 8, 3, false);
  FrameContainerDataType source, frames;
  Fill(source, p);
  ASSERT_TRUE(EncodeAll(
      source, TransferSyntax::JPEGLosslessNonHierarchicalFirstOrderPrediction_Process14, frames));
  // The description changes after encoding, so the container asks for 16-bit samples while the
  // stream still holds 8-bit ones. The opposite case, 16-bit samples for 8 bits allocated, is
  // refused in the test above.
  frames.GetBitsAllocated() = 16u;
  // Interlacing 2 has the samples reversed as well, so widening and reordering happen in the same
  // decoding.
  DataTransformerDecoderJpeg decoder(1, 2);
  ASSERT_TRUE(decoder.DecodeContainer(frames));
  p.bitsAllocated = 16;
  // Value() depends on the bits stored, still 8, so the expected numbers are unchanged: a sample
  // of 200 has to read as 200 from its two bytes, not as 200 * 256.
  EXPECT_EQ(MaxDifference(p, frames), 0);
}

// ---------------------------------------------------------------------------------------------
// Image rows: the image's frames and its icon's.

// An image row whose image and icon hold the pictures in the syntax's encoding, as a reader
// leaves them.
void FillRow(ImageDataRow& row, TransferSyntax::Enum syntax, const Picture& image,
             const Picture& icon, PhotometricInterpretation::Enum photometric) {
  row.fileMetaInformation.transferSyntax = syntax;
  FrameContainerDataType imageSource, iconSource;
  Fill(imageSource, image);
  Fill(iconSource, icon);
  // These assertions leave only this function when they fail; the calling test goes on with a row
  // that is partly filled.
  ASSERT_TRUE(EncodeAll(imageSource, syntax, row.imagePixel.frames));
  // Icons are stored native, whatever the image's encoding.
  ASSERT_TRUE(EncodeAll(iconSource, TransferSyntax::ExplicitVRLittleEndian, row.iconImage.frames));
  row.imagePixel.photometricInterpretation = photometric;
  row.iconImage.photometricInterpretation = photometric;
}

TEST(PixelTransformerRows, TransformersChosenForTheImage) {
  ImageDataRow row;
  // A row without a transfer syntax gives null and no default decoder, so callers have to check
  // the result before using it.
  EXPECT_EQ(std::unique_ptr<DataTransformerDecoder>(DataTransformerDecoder::Create(row, 1, 0)),
            nullptr);  // no transfer syntax
  row.fileMetaInformation.transferSyntax = TransferSyntax::RLELossless;
  EXPECT_EQ(std::unique_ptr<DataTransformerDecoder>(DataTransformerDecoder::Create(row, 1, 0)),
            nullptr);
  row.fileMetaInformation.transferSyntax = TransferSyntax::JPEG2000ImageCompression;
  std::unique_ptr<DataTransformerDecoder> decoder(DataTransformerDecoder::Create(row, -4, 2));
  ASSERT_NE(dynamic_cast<DataTransformerDecoderJpeg2000*>(decoder.get()), nullptr);
  EXPECT_EQ(decoder->GetAlignment(), -4);
  EXPECT_EQ(decoder->GetInterlacing(), 2);

  for (PlanarConfiguration::Enum planar :
       {PlanarConfiguration::ColorByPixel, PlanarConfiguration::ColorByPlane}) {
    // For native output the row's own planar configuration decides between interleaved samples and
    // planes; the other choice, the codec or the flat encoder, comes from the target syntax.
    row.imagePixel.planarConfiguration = planar;
    std::unique_ptr<DataTransformerEncoder> encoder(
        DataTransformerEncoder::Create(row, TransferSyntax::ExplicitVRBigEndian));
    auto* flat = dynamic_cast<DataTransformerEncoderFlat*>(encoder.get());
    ASSERT_NE(flat, nullptr);
    EXPECT_EQ(flat->IsInterleaved(), planar == PlanarConfiguration::ColorByPixel);
  }
  // With the configuration unset the encoder falls back to planes.
  row.imagePixel.planarConfiguration.Reset();
  std::unique_ptr<DataTransformerEncoder> encoder(
      DataTransformerEncoder::Create(row, TransferSyntax::ImplicitVRLittleEndian));
  EXPECT_FALSE(static_cast<DataTransformerEncoderFlat*>(encoder.get())->IsInterleaved());
}

TEST(PixelTransformerRows, ImageAndIconDecodedTogether) {
  const Picture image = MakePicture(16, 12, 1, true);
  const Picture icon = Sized(MakePicture(8, 8, 1, false), 4, 6, 1);
  for (TransferSyntax::Enum syntax :
       {TransferSyntax::ExplicitVRLittleEndian,
        TransferSyntax::JPEGLosslessNonHierarchicalFirstOrderPrediction_Process14,
        TransferSyntax::JPEG2000ImageCompressionLosslessOnly}) {
    SCOPED_TRACE(syntax);
    ImageDataRow row;
    FillRow(row, syntax, image, icon, PhotometricInterpretation::Monochrome2);
    // Interlacing 0 is needed for the native syntax, whose decoder refuses a grey image row with
    // any other. Alignment 2 changes neither picture, as rows of 74 and 6 bytes are even already.
    std::unique_ptr<DataTransformerDecoder> decoder(DataTransformerDecoder::Create(row, 2, 0));
    ASSERT_TRUE(decoder->Decode(row));
    EXPECT_EQ(MaxDifference(image, row.imagePixel.frames), 0);
    EXPECT_EQ(MaxDifference(icon, row.iconImage.frames), 0);
    // The icon's stride follows from its own 6 columns and 8 bits, not from the 37 columns of 16
    // bits in the image.
    EXPECT_EQ(row.iconImage.frames.GetRowStride().GetValue(), 6);
  }
  // An icon stored in the image's own encoding goes through the image's decoder.
  ImageDataRow row;
  const TransferSyntax::Enum jpeg =
      TransferSyntax::JPEGLosslessNonHierarchicalFirstOrderPrediction_Process14;
  FillRow(row, jpeg, image, icon, PhotometricInterpretation::Monochrome2);
  FrameContainerDataType iconSource;
  Fill(iconSource, icon);
  // FillRow() has stored the icon as native; this replaces it with a JPEG stream, and the icon
  // container then describes itself as encapsulated.
  ASSERT_TRUE(EncodeAll(iconSource, jpeg, row.iconImage.frames));
  ASSERT_TRUE(DataTransformerDecoderJpeg(1, 0).Decode(row));
  EXPECT_EQ(MaxDifference(icon, row.iconImage.frames), 0);
}

TEST(PixelTransformerRows, TiffDecodesTheImageOnly) {
  const Picture image = MakePicture(8, 8, 3, false);
  const Picture icon = MakePicture(8, 8, 1, false);
  ImageDataRow row;
  FillRow(row, TransferSyntax::Tiff, image, icon, PhotometricInterpretation::RGB);
  // The bytes are taken before decoding, so that the icon can be shown to come through unchanged
  // while the image next to it is decoded.
  const std::string iconBytes = pixeltest::ItemBytes(row.iconImage.frames, 0, 0);
  ASSERT_TRUE(DataTransformerDecoderTiff(1, 1).Decode(row));
  EXPECT_EQ(MaxDifference(image, row.imagePixel.frames), 0);
  EXPECT_EQ(pixeltest::ItemBytes(row.iconImage.frames, 0, 0), iconBytes);
}

TEST(PixelTransformerRows, NativeSamplesKeptTogetherOnlyForRgb) {
  struct Case {
    unsigned samples;
    PhotometricInterpretation::Enum photometric;
    int32_t interlacing;
    bool decodes;
  };
  // Planes are accepted for grey and RGB alike. Samples kept together, in either order, are
  // accepted only for three RGB samples, so grey rows and YBR rows that ask for them fail.
  const Case cases[] = {
      {1, PhotometricInterpretation::Monochrome2, 0, true},
      {1, PhotometricInterpretation::Monochrome2, 1, false},
      {1, PhotometricInterpretation::Monochrome1, 2, false},
      {3, PhotometricInterpretation::RGB, 0, true},
      {3, PhotometricInterpretation::RGB, 2, true},
      {3, PhotometricInterpretation::YBRFull, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.samples << " samples, interlacing " << c.interlacing);
    ImageDataRow row;
    const Picture p = MakePicture(8, 8, c.samples, false);
    FillRow(row, TransferSyntax::ExplicitVRLittleEndian, p, p, c.photometric);
    EXPECT_EQ(DataTransformerDecoderFlat(1, c.interlacing).Decode(row), c.decodes);
  }
  // Frames that are not all there: nothing to do.
  ImageDataRow row;
  // An empty row counts as success, so a caller cannot conclude from true that there are pixels.
  EXPECT_TRUE(DataTransformerDecoderFlat(1, 1).Decode(row));
}

TEST(PixelTransformerRows, EncodesTheImagesFrame) {
  const Picture p = MakePicture(16, 16, 1, false);
  ImageDataRow row;
  Fill(row.imagePixel.frames, p);
  std::unique_ptr<DataTransformerEncoder> encoder(
      DataTransformerEncoder::Create(row, TransferSyntax::JPEG2000ImageCompressionLosslessOnly));
  PointerDataType output;
  ASSERT_TRUE(encoder->EncodeFrame(row, output, 1));
  EXPECT_EQ(output.ToString().substr(0, 2), "\xFF\x4F");  // a JPEG 2000 codestream
  // The output still holds frame 1 from the successful call. Asking for a third frame has to fail
  // and also drop those bytes.
  EXPECT_FALSE(encoder->EncodeFrame(row, output, 2));
  EXPECT_TRUE(output.IsNull());
}

}  // namespace

// A frame holds one image: data after the first image's end-of-image marker (a second stream,
// or an end-of-image marker put inside the data) make a damaged frame, never the first image's
// values; fragment padding after the marker is no data.
TEST(PixelTransformer, AFrameWhoseDecoderStopsBeforeItsDataEndsIsDamaged) {
  const Picture p = Sized(MakePicture(16, 12, 1, false), 23, 37, 1);
  const TransferSyntax::Enum syntax =
      TransferSyntax::JPEGLosslessNonHierarchicalFirstOrderPrediction_Process14;
  FrameContainerDataType source, frames, otherSource, otherFrames;
  Fill(source, p);
  ASSERT_TRUE(EncodeAll(source, syntax, frames));
  const std::string stream = pixeltest::ItemBytes(frames, 0, 0);
  Fill(otherSource, Sized(MakePicture(16, 12, 1, true), 23, 37, 1));
  ASSERT_TRUE(EncodeAll(otherSource, syntax, otherFrames));
  const std::string second = pixeltest::ItemBytes(otherFrames, 0, 0);
  // The second stream has the same geometry but other samples. Were the two equal, the case that
  // joins them could not show whose values were returned.
  ASSERT_NE(stream, second);
  struct Case {
    const char* name;
    std::string frame;
    bool decodes;
  };
  // The padding is built from a count and a character, since a "\0" literal would add nothing. The
  // last case drops two bytes, writes FF D9 and repeats the stream's last 8 bytes, so the decoder
  // meets the marker with 8 bytes still to come.
  const Case cases[] = {
      {"one stream", stream, true},
      {"padded", stream + std::string(1, '\0'), true},
      {"a second stream after the first", stream + second, false},
      {"an end-of-image marker before the last bytes",
       stream.substr(0, stream.size() - 2) + "\xFF\xD9" + stream.substr(stream.size() - 8), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<DataTransformerDecoder> decoder(DataTransformerDecoder::Create(syntax, 1, 1));
    FrameContainerDataType damaged;
    damaged = frames;
    // The frame is replaced in a copy, so each case starts from the intact container and its
    // description.
    pixeltest::SetItem(damaged, 0, 0, c.frame);
    ASSERT_EQ(decoder->DecodeContainer(damaged), c.decodes);
    if (c.decodes) { EXPECT_EQ(MaxDifference(p, damaged), 0); }
  }
}

// A codec that hands over fewer rows than the frame holds read a damaged frame.
class HalfFrameCodec : public ZDDecoder {
 public:
  explicit HalfFrameCodec(ZDCodecProgress* progress) : ZDDecoder(progress) {}
  bool DecodeFile(const std::string&, bool) override { return false; }
  // The input is ignored. The codec announces 4 x 4 samples of 8 bits, which agrees with the
  // target, and delivers rows 0 and 1 only; the missing rows are thus the one thing wrong with it.
  bool DecodeMemory(const uint8_t*, size_t, bool) override {
    width = 4;
    height = 4;
    components = 1;
    bits = storageBits = 8;
    const uint8_t row[4] = {1, 2, 3, 4};
    if (!BeginTarget()) return false;
    for (int r = 0; r < 2; ++r)
      if (!PutRow(r, row, 4)) return false;
    return EndTarget();
  }
};

TEST(PixelTransformer, ACodecYieldingFewerRowsThanTheFrameHoldsFails) {
  // The target wants four rows of 4 bytes, 16 in all, of which the codec fills 8. The wrapper has
  // to report the failure, or the lower half of the frame would pass for decoded pixels.
  DecodeTarget target;
  target.shape.rows = 4;
  target.shape.columns = 4;
  target.shape.samples = 1;
  target.shape.sampleBytes = 1;
  target.shape.bitsStored = 8;
  target.stride = 4;
  PointerDataType output;
  DataTransformerDecoderTemplate<HalfFrameCodec> decoder(output, target);
  const uint8_t data[1] = {0};
  EXPECT_FALSE(decoder.DecodeMemory(data, 1, false));
}
