/*
 * Checks the PNG codec against files from four sources: those it saves itself, those DCMTK's
 * dcm2pnm writes, those built directly with libpng, and damaged copies of a good file. Each test
 * gets a new fixture holding a codec and a directory for its files. Expected pixels are computed
 * from the source samples, read from a PNM of the same picture, or spelled out as numbers. The
 * fixture's Load writes every described file to the same t.png, so a ReadInfo on that path
 * describes the file loaded last.
 */
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <string>
#include <vector>

#include "CodecReference.h"
#include "TestData.h"
#include "image/ZDPng.h"

namespace {

using zdtest::SampleAt;
using zdtest::SetSample;

// Writes a PNG with libpng directly, for the colour types and chunks the codec never writes.
struct PngFile {
  int width = 3;
  int height = 2;
  int depth = 8;
  int colourType = PNG_COLOR_TYPE_GRAY;
  std::vector<png_color> palette;
  std::vector<png_byte> paletteAlpha;  // tRNS of a palette file
  bool grayTransparent = false;        // tRNS of a gray or RGB file (value 0)
  std::vector<std::string> rows;       // packed as the file stores them

  // Needs one entry in rows for each of the height rows, each long enough for width pixels at this
  // depth. libpng gets only a pointer to a row and would read past a shorter string.
  bool Write(const std::string& path) const {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // With no error callbacks given, a libpng error jumps back here, and this branch frees the
    // write struct and closes the file. The setjmp must come before the calls below that can fail
    // this way.
    if (setjmp(png_jmpbuf(png))) {
      png_destroy_write_struct(&png, &info);
      std::fclose(file);
      return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, depth, colourType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!palette.empty()) png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    // Left all zero, so the transparent gray or RGB value is 0.
    png_color_16 transparent = {};
    if (!paletteAlpha.empty())
      png_set_tRNS(png, info, paletteAlpha.data(), static_cast<int>(paletteAlpha.size()), nullptr);
    else if (grayTransparent)
      png_set_tRNS(png, info, nullptr, 0, &transparent);
    // Writes the header chunks, so the palette and transparency must be set before this call and
    // the rows can only follow it.
    png_write_info(png, info);
    for (const std::string& row : rows)
      png_write_row(png, reinterpret_cast<png_const_bytep>(row.data()));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Closing flushes buffered bytes, so a late write error still makes Write fail.
    return std::fclose(file) == 0;
  }
};

// Gives one value per component, so comparing the result with a literal vector checks the
// component count as well as the values.
std::vector<int> Pixel(const ZDImage& image, int x, int y) {
  std::vector<int> v;
  for (int c = 0; c < image.components; ++c) v.push_back(SampleAt(image, c, x, y));
  return v;
}

class PngCodec : public ::testing::Test {
 protected:
  bool Load(const PngFile& file, ZDImage& image) {
    const std::string path = dir_ + "/t.png";
    return file.Write(path) && codec_.Load(image, path, nullptr, nullptr, 0);
  }

  const ZDImageCodec_LibPNG codec_;
  std::string dir_ = zdtest::MakeTempDir();
};

TEST_F(PngCodec, RoundTripAtEveryWrittenDepth) {
  struct Case {
    // The shift is what each sample is expected to go through on its way to 8 bits. With the flag
    // it is bits - 8, so 12 gives 4 and 10 gives 2. Without it, samples deeper than 8 bits are
    // treated as 16-bit ones and the shift is 8, even for 12-bit data.
    int components, bits, flags, shift;
  } cases[] = {
      {1, 8, 0, 0},
      {3, 8, 0, 0},
      {4, 8, 0, 0},
      {1, 12, 0, 8},
      {1, 12, kZDShiftBySignificantBits, 4},
      {3, 16, 0, 8},
      {4, 10, kZDShiftBySignificantBits, 2},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message() << k.components << "x" << k.bits << " flags " << k.flags);
    ZDImage source;
    ASSERT_TRUE(source.AllocateImage(5, 4, k.components, k.bits, 0));
    // Each axis and component has its own multiplier, so swapped axes or channels show up as wrong
    // values. The mask keeps samples within the depth: at 12 bits, x 4, y 3, c 2 gives 4761,
    // stored as 665.
    for (int c = 0; c < k.components; ++c)
      for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
          SetSample(source, c, x, y, (x * 611 + y * 97 + c * 1013) & ((1 << k.bits) - 1));
    const std::string path = dir_ + "/rt.png";
    ASSERT_TRUE(codec_.Save(source, path, nullptr, nullptr, k.flags));

    ZDBuffer2DInfo info;
    ASSERT_TRUE(codec_.ReadInfo(info, path, 0));
    // The file holds 8 bits per sample whatever the depth of the source.
    EXPECT_EQ(info.bits, 8);
    EXPECT_EQ(info.components, k.components);
    ZDImage loaded;
    ASSERT_TRUE(codec_.Load(loaded, path, nullptr, nullptr, 0));
    ASSERT_EQ(loaded.components, k.components);
    for (int c = 0; c < k.components; ++c)
      for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
          ASSERT_EQ(SampleAt(loaded, c, x, y),
                    static_cast<uint8_t>(ShiftValue(SampleAt(source, c, x, y), k.shift)));
  }
}

TEST_F(PngCodec, ReadsFilesWrittenByDcmtk) {
  ZD_REQUIRE_TESTDATA();
  ZD_REQUIRE_TOOL("dcm2pnm");
  const std::string files[] = {"transfer-syntaxes/693_UNCR.dcm", "transfer-syntaxes/US1_UNCR.dcm"};
  for (const std::string& name : files) {
    const std::string dicom = zdtest::ShellQuote(zdtest::TestDataDir() + "/" + name);
    const std::string pnm = dir_ + "/ref.pnm";
    // The same tool renders the same picture as PNM and as PNG, so a difference in pixels points
    // to the PNG path.
    ASSERT_TRUE(zdtest::RunTool("dcm2pnm +op " + dicom + " " + zdtest::ShellQuote(pnm)));
    ZDImage reference;
    ASSERT_TRUE(zdtest::ReadPnm(pnm, reference));
    for (const char* interlace : {"+il", "-il"}) {
      SCOPED_TRACE(name + " " + interlace);
      const std::string png = dir_ + "/ref.png";
      ASSERT_TRUE(zdtest::RunTool("dcm2pnm +on " + std::string(interlace) + " " + dicom + " " +
                                  zdtest::ShellQuote(png)));
      ZDImage loaded;
      zdtest::RowLog log;
      ASSERT_TRUE(codec_.Load(loaded, png, zdtest::LogRow, &log, 0));
      const std::vector<int>& rows = log.rows;
      EXPECT_TRUE(zdtest::SamePixels(reference, loaded));
      // Interlaced files are read in 7 passes; the rows reported rise over the whole picture.
      const int passes = interlace[0] == '+' ? 7 : 1;
      ASSERT_EQ(rows.size(), static_cast<size_t>(passes * reference.height));
      EXPECT_EQ(rows.front(), 0);
      // Equals height - 1 in both cases. With 10 rows and 7 passes, 69 / 7 gives 9; with one pass,
      // 9 / 1 gives 9.
      EXPECT_EQ(rows.back(), (passes * reference.height - 1) / passes);
    }
  }
  // 16-bit files are described but not loaded.
  const std::string png16 = dir_ + "/ref16.png";
  ASSERT_TRUE(zdtest::RunTool("dcm2pnm +on2 " +
                              zdtest::ShellQuote(zdtest::TestDataDir() + "/" + files[0]) + " " +
                              zdtest::ShellQuote(png16)));
  ZDBuffer2DInfo info;
  ASSERT_TRUE(codec_.ReadInfo(info, png16, 0));
  EXPECT_EQ(info.bits, 16);
  ZDImage image;
  EXPECT_FALSE(codec_.Load(image, png16, nullptr, nullptr, 0));
}

TEST_F(PngCodec, ColourTypesTheCodecDoesNotWrite) {
  ZDImage image;
  PngFile palette;
  palette.colourType = PNG_COLOR_TYPE_PALETTE;
  // Two pixels share a byte, high nibble first, so three pixels take two bytes and the last nibble
  // is padding. The rows below hold indices 0, 1, 0 and 1, 0, 0. Their length is passed explicitly
  // because they contain zero bytes.
  palette.depth = 4;
  palette.palette = {{10, 20, 30}, {40, 50, 60}};
  palette.rows = {std::string("\x01\x00", 2), std::string("\x10\x00", 2)};
  ASSERT_TRUE(Load(palette, image));
  EXPECT_EQ(image.components, 3);
  EXPECT_EQ(Pixel(image, 0, 0), (std::vector<int>{10, 20, 30}));
  EXPECT_EQ(Pixel(image, 1, 0), (std::vector<int>{40, 50, 60}));
  EXPECT_EQ(Pixel(image, 0, 1), (std::vector<int>{40, 50, 60}));

  palette.paletteAlpha = {0, 128};  // the alpha libpng adds is not kept
  ASSERT_TRUE(Load(palette, image));
  EXPECT_EQ(image.components, 3);
  EXPECT_EQ(Pixel(image, 1, 0), (std::vector<int>{40, 50, 60}));

  PngFile grayAlpha;
  grayAlpha.colourType = PNG_COLOR_TYPE_GRAY_ALPHA;
  grayAlpha.width = 1;
  grayAlpha.height = 1;
  grayAlpha.rows = {std::string("\x64\xC8", 2)};
  ASSERT_TRUE(Load(grayAlpha, image));
  // Gray 0x64 is repeated in three colour components and alpha 0xC8 becomes the fourth, so two
  // file channels load as four components.
  EXPECT_EQ(Pixel(image, 0, 0), (std::vector<int>{100, 100, 100, 200}));
  ZDBuffer2DInfo info;
  ASSERT_TRUE(codec_.ReadInfo(info, dir_ + "/t.png", 0));
  // ReadInfo reports one component for this file although Load produces four, so its count can't
  // be used to predict the loaded layout here.
  EXPECT_EQ(info.components, 1);

  PngFile gray2;  // 2-bit gray with a transparent value: expanded, alpha dropped
  gray2.depth = 2;
  gray2.width = 4;
  gray2.height = 1;
  gray2.grayTransparent = true;
  // 0x1B is 00 01 10 11 in binary, one gray level for each of the four pixels.
  gray2.rows = {std::string("\x1B", 1)};  // 0, 1, 2, 3
  ASSERT_TRUE(Load(gray2, image));
  EXPECT_EQ(image.components, 1);
  // Levels 0 to 3 are stretched over 0 to 255, so level 1 becomes 255 / 3 = 85 and level 3 becomes
  // 255.
  EXPECT_EQ(Pixel(image, 1, 0)[0], 85);
  EXPECT_EQ(Pixel(image, 3, 0)[0], 255);
  ASSERT_TRUE(codec_.ReadInfo(info, dir_ + "/t.png", 0));
  // The info gives the depth stored in the file, not that of the expanded pixels.
  EXPECT_EQ(info.bits, 2);
}

TEST_F(PngCodec, DamagedFilesFailCleanly) {
  ZDImage source;
  ASSERT_TRUE(source.AllocateImage(40, 30, 3, 8, 0));
  ASSERT_TRUE(source.Fill(77));
  const std::string path = dir_ + "/good.png";
  ASSERT_TRUE(codec_.Save(source, path, nullptr, nullptr, 0));
  const std::string bytes = zdtest::ReadFileBytes(path);

  std::string flipped = bytes;
  flipped[bytes.size() / 2] ^= 0x55;  // inside the image data: a CRC or zlib error
  // The cuts leave the 8-byte signature alone, then the signature and the 25-byte IHDR chunk with
  // 7 bytes of what follows, then a file without its 12-byte IEND chunk and the 8 bytes before it.
  const std::string damaged[] = {bytes.substr(0, 8), bytes.substr(0, 40),
                                 bytes.substr(0, bytes.size() - 20), flipped};
  for (const std::string& content : damaged) {
    const std::string bad = zdtest::WriteBytes(dir_, "bad.png", content);
    ZDImage image;
    EXPECT_FALSE(codec_.Load(image, bad, nullptr, nullptr, 0)) << content.size();
  }
  ZDImage image;
  EXPECT_FALSE(codec_.Load(image, dir_ + "/missing.png", nullptr, nullptr, 0));
  // This is the undamaged file; a request for a preview is refused all the same.
  EXPECT_FALSE(codec_.Load(image, path, nullptr, nullptr, kZDLoadPreview));
}

TEST_F(PngCodec, RefusedBuffersAndStops) {
  // The first two are the buffers to be refused, one for its two components and the other for its
  // 32-bit samples. The gray one has a layout the codec can write.
  ZDImage two, wide, gray;
  ASSERT_TRUE(two.AllocateImage(2, 2, 2, 8, 0));
  ASSERT_TRUE(wide.AllocateImage(2, 2, 3, 32, 0));
  ASSERT_TRUE(gray.AllocateImage(3, 5, 1, 8, 0));
  zdtest::ExpectRefusalsAndStops(codec_, {&two, &wide}, gray, dir_, "png", true);
}

}  // namespace
