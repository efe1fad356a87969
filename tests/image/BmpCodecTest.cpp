/*
 * Checks a bitmap codec from both sides: images it saves must load back with the expected samples,
 * and files made elsewhere must load, or be refused, according to their bytes. Hand-made cases
 * fill a BmpFile, whose Bytes() serialises the headers, palette and pixels. The fixture writes
 * those bytes to one temporary file and hands it to the codec, and Row() flattens the loaded
 * samples so they compare against a literal list. Because that file name is shared, a case must be
 * loaded before the next one is written. Other cases compare with a DCMTK rendering or with an
 * image saved by the codec itself.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "CodecReference.h"
#include "TestData.h"
#include "image/ZDBmp.h"

namespace {

using zdtest::SampleAt;
using zdtest::SetSample;

// A bitmap file built field by field, so that each case states only what it is about.
struct BmpFile {
  int32_t width = 2;
  int32_t height = 2;  // negative: rows top-down
  uint16_t bits = 24;
  uint32_t compression = 0;
  uint32_t coloursUsed = 0;
  std::vector<uint32_t> palette;  // or the three bit-field masks
  std::string pixels;             // as stored, from the pixel offset on

  // Serialises in file order: a 14-byte file header, a 40-byte info header, then the palette
  // entries or masks, then the pixels. Nothing is checked or padded here, so a case must supply
  // row padding itself and can describe a file that contradicts its own pixel data.
  std::string Bytes() const {
    std::string b;
    // Emits the low byte first whatever the host's byte order; u32 builds on it by sending the low
    // half before the high half.
    auto u16 = [&](uint32_t v) { b += char(v & 0xFF), b += char((v >> 8) & 0xFF); };
    auto u32 = [&](uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); };
    // 54 is 14 + 40 header bytes, so a 256-entry palette puts the pixels at 54 + 1024 = 1078.
    const uint32_t offset = 54 + 4 * static_cast<uint32_t>(palette.size());
    b += "BM";
    u32(offset + static_cast<uint32_t>(pixels.size()));
    u32(0);
    u32(offset);
    u32(40);
    // The cast keeps the two's complement bits, so a height of -2 is stored as FE FF FF FF.
    u32(static_cast<uint32_t>(width));
    u32(static_cast<uint32_t>(height));
    u16(1);
    u16(bits);
    u32(compression);
    u32(0), u32(0), u32(0);
    u32(coloursUsed);
    u32(0);
    for (uint32_t entry : palette) u32(entry);
    return b + pixels;
  }
};

// Equal red, green and blue need a step with three equal bytes and no carry between them: 256
// entries at 0x010101 end at 0xFFFFFF, as do 16 entries at 0x111111.
std::vector<uint32_t> GrayRamp(int n, uint32_t step) {
  std::vector<uint32_t> p;
  for (int i = 0; i < n; ++i) p.push_back(static_cast<uint32_t>(i) * step);
  return p;
}

class BmpCodec : public ::testing::Test {
 protected:
  std::string Write(const std::string& bytes) { return zdtest::WriteBytes(dir_, "t.bmp", bytes); }
  bool Load(const BmpFile& file, ZDImage& image) {
    return codec_.Load(image, Write(file.Bytes()), nullptr, nullptr, 0);
  }
  // The gray or RGB samples of row y, components one after another.
  static std::vector<int> Row(const ZDImage& image, int y) {
    std::vector<int> v;
    for (int x = 0; x < image.width; ++x)
      for (int c = 0; c < image.components; ++c) v.push_back(SampleAt(image, c, x, y));
    return v;
  }

  const ZDImageCodec_BMP codec_;
  std::string dir_ = zdtest::MakeTempDir();
};

TEST_F(BmpCodec, RoundTripAtEveryWrittenDepth) {
  struct Case {
    int components, bits, flags, width;
    int shift;  // expected right shift of the stored samples
  } cases[] = {
      {1, 8, 0, 5, 0},
      {3, 8, 0, 1, 0},
      {3, 8, 0, 6, 0},
      {1, 12, 0, 3, 8},
      {1, 12, kZDShiftBySignificantBits, 3, 4},
      {3, 16, 0, 7, 8},
      {1, 4, kZDShiftBySignificantBits, 2, -4},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message() << k.components << "x" << k.bits << " flags " << k.flags);
    ZDImage source;
    ASSERT_TRUE(source.AllocateImage(k.width, 3, k.components, k.bits, 0));
    // The mask keeps samples within the declared depth. In the 12-bit cases the sample at x 2, y 2
    // is 74 + 202 = 276, which loads as 1 with shift 8 and as 17 with shift 4. In the 4-bit case x
    // 1, y 0 holds 37 & 15 = 5, and shift -4 moves it left to 80.
    for (int c = 0; c < k.components; ++c)
      for (int y = 0; y < 3; ++y)
        for (int x = 0; x < k.width; ++x)
          SetSample(source, c, x, y, (x * 37 + y * 101 + c * 53) & ((1 << k.bits) - 1));
    const std::string path = dir_ + "/rt.bmp";
    ASSERT_TRUE(codec_.Save(source, path, nullptr, nullptr, k.flags));

    const std::string bytes = zdtest::ReadFileBytes(path);
    // Stored rows are rounded up to a multiple of 4 bytes: 6 RGB pixels take 18 bytes and occupy
    // 20. One byte per sample is enough here because deeper sources are written as 8-bit.
    const size_t row = (static_cast<size_t>(k.width) * k.components + 3) / 4 * 4;
    EXPECT_EQ(bytes.size(), (k.components == 1 ? 1078u : 54u) + 3 * row);

    ZDImage loaded;
    ASSERT_TRUE(codec_.Load(loaded, path, nullptr, nullptr, 0));
    ASSERT_EQ(loaded.components, k.components);
    ASSERT_EQ(loaded.bits, 8);
    for (int c = 0; c < k.components; ++c)
      for (int y = 0; y < 3; ++y)
        for (int x = 0; x < k.width; ++x)
          ASSERT_EQ(SampleAt(loaded, c, x, y),
                    static_cast<uint8_t>(ShiftValue(SampleAt(source, c, x, y), k.shift)))
              << c << " " << x << " " << y;
  }
}

TEST_F(BmpCodec, ReadsBitmapsWrittenByDcmtk) {
  ZD_REQUIRE_TESTDATA();
  ZD_REQUIRE_TOOL("dcm2pnm");
  struct Case {
    const char* dicom;
    const char* option;
  } cases[] = {
      {"transfer-syntaxes/693_UNCR.dcm", "+obp"},  // 8-bit gray palette
      {"transfer-syntaxes/693_UNCR.dcm", "+obt"},  // 24-bit
      {"transfer-syntaxes/US1_UNCR.dcm", "+obt"},
      {"transfer-syntaxes/US1_UNCR.dcm", "+obr"},  // 32-bit
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.dicom) + " " + k.option);
    const std::string dicom = zdtest::TestDataDir() + "/" + k.dicom;
    const std::string bmp = dir_ + "/ref.bmp", pnm = dir_ + "/ref.pnm";
    ASSERT_TRUE(zdtest::RunTool("dcm2pnm " + std::string(k.option) + " " +
                                zdtest::ShellQuote(dicom) + " " + zdtest::ShellQuote(bmp)));
    // The same tool renders the same picture a second time as PNM, so a difference points to the
    // reading of the bitmap and not to the rendering.
    ASSERT_TRUE(zdtest::RunTool("dcm2pnm +op " + zdtest::ShellQuote(dicom) + " " +
                                zdtest::ShellQuote(pnm)));
    ZDImage reference, loaded;
    ASSERT_TRUE(zdtest::ReadPnm(pnm, reference));
    ASSERT_TRUE(codec_.Load(loaded, bmp, nullptr, nullptr, 0));
    if (reference.components == 1 && loaded.components == 3) {
      // A 24- or 32-bit bitmap of a gray picture holds the gray value three times.
      for (int c = 0; c < 3; ++c) {
        ZDBuffer2D plane;
        ASSERT_TRUE(loaded.GetPlaneBuffer(plane, c));
        EXPECT_TRUE(zdtest::SamePixels(reference, plane)) << "plane " << c;
      }
    } else {
      EXPECT_TRUE(zdtest::SamePixels(reference, loaded));
    }
  }
}

TEST_F(BmpCodec, TopDownAndBottomUpRowsGiveTheSameImage) {
  BmpFile up;
  up.width = 1;  // 3 data bytes and 1 padding byte per row
  up.height = 2;
  // Pixels are stored blue, green, red, so 01 02 03 reads back as 3, 2, 1. With a positive height
  // the first stored row is the bottom one, which is why row 0 comes from 04 05 06.
  up.pixels = std::string("\x01\x02\x03\x00\x04\x05\x06\x00", 8);
  BmpFile down = up;
  down.height = -2;
  down.pixels = std::string("\x04\x05\x06\x00\x01\x02\x03\x00", 8);
  ZDImage a, b;
  ASSERT_TRUE(Load(up, a));
  ASSERT_TRUE(Load(down, b));
  EXPECT_EQ(Row(a, 0), (std::vector<int>{6, 5, 4}));
  EXPECT_EQ(Row(a, 1), (std::vector<int>{3, 2, 1}));
  EXPECT_TRUE(zdtest::SamePixels(a, b));
}

TEST_F(BmpCodec, GrayPalettesLoadAsOneComponent) {
  BmpFile ramp;
  ramp.bits = 8;
  ramp.palette = GrayRamp(256, 0x010101);
  ramp.pixels = std::string("\x00\x80\x00\x00\xFF\x01\x00\x00", 8);
  ZDImage image;
  ASSERT_TRUE(Load(ramp, image));
  EXPECT_EQ(image.components, 1);
  EXPECT_EQ(Row(image, 0), (std::vector<int>{255, 1}));
  EXPECT_EQ(Row(image, 1), (std::vector<int>{0, 128}));

  ramp.palette[1] = 0x00010203;  // no longer gray: 3 components, R G B from bytes 2 1 0
  ASSERT_TRUE(Load(ramp, image));
  EXPECT_EQ(image.components, 3);
  EXPECT_EQ(Row(image, 0), (std::vector<int>{255, 255, 255, 1, 2, 3}));

  // The header still says 8 bits, so the component count has to come from the palette here too;
  // otherwise ReadInfo would disagree with Load.
  ZDBuffer2DInfo info;
  ASSERT_TRUE(codec_.ReadInfo(info, Write(ramp.Bytes()), 0));
  EXPECT_EQ(info.components, 3);
  EXPECT_EQ(info.width, 2);

  BmpFile mono;  // palette white, black: bits of 1 show as 255 all the same
  mono.bits = 1;
  mono.width = 9;
  mono.height = 1;
  mono.palette = {0xFFFFFF, 0x000000};
  // The highest bit is the leftmost pixel: A0 is 1010 0000, and the ninth pixel is the top bit of
  // 80. Two data bytes are padded to four.
  mono.pixels = std::string("\xA0\x80\x00\x00", 4);
  ASSERT_TRUE(Load(mono, image));
  EXPECT_EQ(image.components, 1);
  EXPECT_EQ(Row(image, 0), (std::vector<int>{255, 0, 255, 0, 0, 0, 0, 0, 255}));

  BmpFile nibbles;  // 4-bit gray ramp with only 3 colours used
  nibbles.bits = 4;
  nibbles.width = 3;
  nibbles.height = 1;
  // Only three entries are stored, so the pixels start at 54 + 12 = 66 instead of after a full
  // 16-entry table. In the byte 21 the high nibble comes first, giving indices 2, 1 and then 0.
  nibbles.coloursUsed = 3;
  nibbles.palette = GrayRamp(3, 0x111111);
  nibbles.pixels = std::string("\x21\x00\x00\x00", 4);
  ASSERT_TRUE(Load(nibbles, image));
  EXPECT_EQ(Row(image, 0), (std::vector<int>{34, 17, 0}));
}

TEST_F(BmpCodec, BitFieldPixels) {
  BmpFile b16;
  b16.bits = 16;
  b16.width = 2;
  b16.height = 1;
  // Without masks, 16-bit pixels are read as 5-5-5. A full field of 31 becomes 31 << 3 = 248, not
  // 255: the low bits are left at zero.
  b16.pixels = std::string("\xFF\x7F\x1F\x00", 4);  // 0x7FFF, 0x001F in 5-5-5
  ZDImage image;
  ASSERT_TRUE(Load(b16, image));
  EXPECT_EQ(Row(image, 0), (std::vector<int>{248, 248, 248, 0, 0, 248}));

  BmpFile b565 = b16;  // explicit 5-6-5 masks
  b565.compression = 3;
  // The masks go where a palette would, in the order red, green, blue. Green has six bits here, so
  // its maximum is 63 << 2 = 252.
  b565.palette = {0xF800, 0x07E0, 0x001F};
  b565.pixels = std::string("\xE0\x07\x00\xF8", 4);
  ASSERT_TRUE(Load(b565, image));
  EXPECT_EQ(Row(image, 0), (std::vector<int>{0, 252, 0, 248, 0, 0}));

  BmpFile wide;  // 10-bit fields keep their top 8 bits
  wide.bits = 32;
  wide.width = 1;
  wide.height = 1;
  wide.compression = 3;
  wide.palette = {0x3FF00000, 0x000FFC00, 0x000003FF};
  // Dropping the two low bits of each field gives 1023 >> 2 = 255, 512 >> 2 = 128 and 3 >> 2 = 0.
  const uint32_t pixel = (1023u << 20) | (512u << 10) | 3u;
  wide.pixels = std::string(reinterpret_cast<const char*>(&pixel), 4);
  ASSERT_TRUE(Load(wide, image));
  EXPECT_EQ(Row(image, 0), (std::vector<int>{255, 128, 0}));

  wide.palette = {0xFFFFFFFF, 0, 0x80000001};  // a full-width mask and a broken one
  // Odd masks do not make the file unreadable. Only green is compared: its mask is 0, so it has no
  // bits to take and reads as 0.
  ASSERT_TRUE(Load(wide, image));
  EXPECT_EQ(Row(image, 0)[1], 0);
}

TEST_F(BmpCodec, RunLengthData) {
  // The run and the literal block together hold five pixels for a row of four, so the literal's
  // last value, 3, is dropped. After the end of line the position is x 0 in the middle row; the
  // delta moves it to x 1 in the top row, where the 9 lands. Pixels that no command touches stay
  // 0.
  BmpFile rle;
  rle.bits = 8;
  rle.compression = 1;
  rle.width = 4;
  rle.height = 3;
  rle.palette = GrayRamp(256, 0x010101);
  // bottom row: run of 2 x 7, literal 3 bytes (padded), end of line; delta (1, 1); run 1 x 9;
  // end of picture. File rows are bottom-up.
  rle.pixels = std::string(
      "\x02\x07"
      "\x00\x03\x01\x02\x03\x00"
      "\x00\x00"
      "\x00\x02\x01\x01"
      "\x01\x09"
      "\x00\x01",
      18);
  ZDImage image;
  ASSERT_TRUE(Load(rle, image));
  EXPECT_EQ(Row(image, 2), (std::vector<int>{7, 7, 1, 2}));
  EXPECT_EQ(Row(image, 1), (std::vector<int>{0, 0, 0, 0}));
  EXPECT_EQ(Row(image, 0), (std::vector<int>{0, 9, 0, 0}));

  BmpFile rle4;
  rle4.bits = 4;
  rle4.compression = 2;
  rle4.width = 3;
  rle4.height = 1;
  rle4.palette = GrayRamp(16, 0x111111);
  // A 4-bit run alternates the two nibbles of its value byte: three pixels of 1F are 1, F, 1,
  // hence 17, 255, 17.
  rle4.pixels = std::string("\x03\x1F\x00\x01", 4);
  ASSERT_TRUE(Load(rle4, image));
  EXPECT_EQ(image.components, 1);
  // Gray 4-bit samples take the palette's value, as uncompressed 4-bit files do.
  EXPECT_EQ(Row(image, 0), (std::vector<int>{17, 255, 17}));
}

TEST_F(BmpCodec, RunLengthCommandsOutsideThePictureWriteNothing) {
  // Running past the right edge must not wrap into the next row, so the top row stays 0. The
  // literal's five bytes and its padding byte still have to be consumed, or the commands after
  // them would be misread. The stream has no end-of-picture command; the delta of 255 rows down
  // finishes it.
  BmpFile rle;
  rle.bits = 8;
  rle.compression = 1;
  rle.width = 2;
  rle.height = 2;
  rle.palette = GrayRamp(256, 0x010101);
  // A run longer than the row, a literal block past the row, a delta far right, a delta below
  // the picture (which ends it) and data that must never be reached.
  rle.pixels = std::string(
      "\xFF\x05"
      "\x00\x05\x01\x02\x03\x04\x05\x00"
      "\x00\x02\xFF\x00"
      "\x01\x06"
      "\x00\x02\x00\xFF"
      "\x02\x08",
      22);
  ZDImage image;
  ASSERT_TRUE(Load(rle, image));
  EXPECT_EQ(Row(image, 1), (std::vector<int>{5, 5}));
  EXPECT_EQ(Row(image, 0), (std::vector<int>{0, 0}));

  // The run 02 05 is complete, but the 00 after it needs a second byte to say which command it is.
  rle.pixels = std::string("\x02\x05\x00", 3);  // the stream ends inside a command
  EXPECT_FALSE(Load(rle, image));
}

TEST_F(BmpCodec, RefusedFiles) {
  BmpFile good;
  // Two rows of 2 x 3 bytes, each padded to 8, make 16. Loading this file first shows that each
  // refusal below comes from the change made to it.
  good.pixels = std::string(16, '\0');
  ZDImage image;
  ASSERT_TRUE(Load(good, image));

  struct Case {
    const char* what;
    // Position of the patched field, counted from the start of the file. The replacement is as
    // long as what it overwrites, so the file size and the other fields stay as they were.
    size_t offset;
    std::string bytes;
  } cases[] = {
      {"type", 0, "BA"},
      {"pixel offset 0", 10, std::string(4, '\0')},
      {"header size", 14, std::string("\x0C\x00\x00\x00", 4)},
      {"width 0", 18, std::string(4, '\0')},
      {"negative width", 18, std::string("\xFF\xFF\xFF\xFF", 4)},
      {"height 0", 22, std::string(4, '\0')},
      {"height INT32_MIN", 22, std::string("\x00\x00\x00\x80", 4)},
      {"planes", 26, std::string("\x02\x00", 2)},
      {"bits", 28, std::string("\x02\x00", 2)},
      {"compression", 30, std::string("\x01\x00", 2)},
  };
  for (const Case& k : cases) {
    std::string bytes = good.Bytes();
    bytes.replace(k.offset, k.bytes.size(), k.bytes);
    EXPECT_FALSE(codec_.Load(image, Write(bytes), nullptr, nullptr, 0)) << k.what;
  }
  const std::string bytes = good.Bytes();
  // Cuts at nothing, one byte, one byte short of the 54 header bytes, and one byte short of the
  // last pixel row.
  for (size_t size : {size_t{0}, size_t{1}, size_t{53}, bytes.size() - 1})
    EXPECT_FALSE(codec_.Load(image, Write(bytes.substr(0, size)), nullptr, nullptr, 0)) << size;
  EXPECT_FALSE(codec_.Load(image, dir_ + "/missing.bmp", nullptr, nullptr, 0));
  EXPECT_FALSE(codec_.Load(image, "", nullptr, nullptr, 0));
}

// A picture the file's bytes cannot hold is refused before memory is taken for it: a short
// run-length file declaring 16000 x 16000 pixels, and rows the file does not hold.
TEST_F(BmpCodec, DeclaredPictureMustComeFromTheFilesBytes) {
  BmpFile rle;
  rle.bits = 8;
  rle.compression = 1;
  rle.width = 16000;
  rle.height = 16000;
  rle.palette = GrayRamp(256, 0x010101);
  // 500 runs of one pixel each, then end of picture.
  rle.pixels = std::string(1000, '\x01') + std::string("\x00\x01", 2);
  ZDImage image;
  EXPECT_FALSE(Load(rle, image));
  EXPECT_EQ(image.width, 0);
  // The same data for a picture they can stand for loads.
  rle.width = 400;
  rle.height = 400;
  // The runs set far fewer than the 160,000 pixels, so the limit must not demand that the data
  // fill the picture.
  ASSERT_TRUE(Load(rle, image));
  EXPECT_EQ(image.width, 400);

  BmpFile plain;
  plain.width = 20000;
  plain.height = 10000;
  plain.pixels = std::string(64, '\0');
  EXPECT_FALSE(Load(plain, image));
  // A preview needs less memory than the whole picture, but the missing rows must still lead to a
  // refusal.
  EXPECT_FALSE(codec_.Load(image, Write(plain.Bytes()), nullptr, nullptr, kZDLoadPreview));
}

TEST_F(BmpCodec, RefusedBuffersAndStops) {
  // The first two have a component count and a sample depth that the round trip does not cover;
  // the third is plain 8-bit gray.
  ZDImage four, wide, gray;
  ASSERT_TRUE(four.AllocateImage(2, 2, 4, 8, 0));
  ASSERT_TRUE(wide.AllocateImage(2, 2, 1, 24, 0));
  ASSERT_TRUE(gray.AllocateImage(2, 4, 1, 8, 0));
  zdtest::ExpectRefusalsAndStops(codec_, {&four, &wide}, gray, dir_, "bmp", true);
}

TEST_F(BmpCodec, Preview) {
  struct Case {
    int width, height, previewWidth, previewHeight;
  } cases[] = {{1000, 600, 125, 75}, {100, 80, 100, 80}, {240, 30, 120, 15}};
  for (const Case& k : cases) {
    ZDImage source;
    ASSERT_TRUE(source.AllocateImage(k.width, k.height, 1, 8, 0));
    for (int y = 0; y < k.height; ++y)
      for (int x = 0; x < k.width; ++x) SetSample(source, 0, x, y, (x + 3 * y) & 0xFF);
    const std::string path = dir_ + "/p.bmp";
    ASSERT_TRUE(codec_.Save(source, path, nullptr, nullptr, 0));
    ZDImage preview;
    ASSERT_TRUE(codec_.Load(preview, path, nullptr, nullptr, kZDLoadPreview));
    EXPECT_EQ(preview.width, k.previewWidth);
    EXPECT_EQ(preview.height, k.previewHeight);
    // Width and height shrink by the same whole factor: 8, 1 and 2 in these cases. A preview pixel
    // is one picked source sample, not an average: at factor 8, (7, 5) must equal the source at
    // (56, 40), which is 56 + 120 = 176.
    const int factor = k.width / k.previewWidth;
    EXPECT_EQ(SampleAt(preview, 0, 7, 5), SampleAt(source, 0, 7 * factor, 5 * factor));
  }
}

}  // namespace
