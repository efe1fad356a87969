// TIFF coders: round trips, tags written, the photometric variants read, the raw description
// and old-style JPEG data, and malformed input.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "CodecTestData.h"
#include "TestData.h"
#include "image/ZDImageCoders.h"
#include "image/ZDTiff.h"

namespace {

using codectest::FillPattern;
using codectest::MaxDifference;
using codectest::SampleAt;

std::string ReadAll(const std::string& path) { return zdtest::ReadFileBytes(path); }

// Binary mode keeps newline bytes as they are. The stream is a temporary, so the file is flushed
// and closed when the statement ends and can be read back at once.
void WriteAll(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Writes a TIFF with libtiff directly: `tags` sets the fields, rows come from `row`.
std::string WriteRawTiff(const char* mode, int width, int height,
                         const std::function<void(TIFF*)>& tags,
                         const std::function<std::vector<uint8_t>(int)>& row) {
  const std::string path = zdtest::MakeTempDir() + "/raw.tif";
  TIFF* tif = TIFFOpen(path.c_str(), mode);
  EXPECT_NE(tif, nullptr);
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  // One strip holds the whole picture, so the rows can simply be written from top to bottom.
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, height);
  // The callback has to run before the first scanline, because libtiff fixes the layout of the
  // picture once data is written. It runs after the common fields, so it may also override them.
  tags(tif);
  for (int y = 0; y < height; ++y) {
    std::vector<uint8_t> bytes = row(y);
    EXPECT_EQ(TIFFWriteScanline(tif, bytes.data(), y, 0), 1);
  }
  TIFFClose(tif);
  return path;
}

// The false asks for the pixels as well as the header. The result is returned rather than
// asserted, so that tests can use this for files that must be refused too.
bool DecodeTiffFile(const std::string& path, ZDImage& image) {
  ZDImageDecoderTiff decoder(nullptr, &image);
  return decoder.DecodeFile(path, false);
}

// Runs 2 x 3 x 3 = 18 combinations of components, bits and compression, each through a file and
// through memory, and demands identical samples both times.
TEST(TiffCoder, RoundTripsExactlyInFilesAndMemory) {
  for (int components : {1, 3})
    for (int bits : {8, 12, 16})
      for (int compression : {0, 1, 2}) {
        SCOPED_TRACE(testing::Message() << components << "x" << bits << " compression "
                                        << compression);
        ZDImage source;
        FillPattern(source, 37, 23, components, bits);
        ZDImageEncoderTiff encoder(source, nullptr);
        encoder.compression = compression;
        ZDImage fromFile, fromMemory;
        const std::string path = zdtest::MakeTempDir() + "/round.tif";
        ASSERT_TRUE(encoder.EncodeFile(path));
        ASSERT_TRUE(DecodeTiffFile(path, fromFile));
        EXPECT_EQ(MaxDifference(source, fromFile), 0);
        // The file keeps storage sizes, not significant bits: a 12-bit source comes back as 16
        // bits, an 8-bit one as 8.
        EXPECT_EQ(fromFile.bits, bits <= 8 ? 8 : 16);

        uint8_t* data = nullptr;
        size_t size = 0;
        ASSERT_TRUE(encoder.EncodeMemory(data, size));
        // Only the first four bytes are compared, the byte order mark and the version number,
        // which shows that both paths write the same kind of header.
        EXPECT_EQ(std::string(reinterpret_cast<char*>(data), size).substr(0, 4),
                  ReadAll(path).substr(0, 4));
        ZDImageDecoderTiff decoder(nullptr, &fromMemory);
        // An EXPECT is used here so that a failure still reaches the delete[] below. The block
        // made by EncodeMemory belongs to the caller.
        EXPECT_TRUE(decoder.DecodeMemory(data, size, false));
        delete[] data;
        EXPECT_EQ(MaxDifference(source, fromMemory), 0);
      }
}

TEST(TiffCoder, CompressionTagsFollowTheSetting) {
  // The process-wide compression a save through the codec sets is the starting point here, and
  // the encoders' own setting must leave it as it is.
  const int saved = GetTiffCompression();
  // The value 1 differs from the settings 2 and 0 used below, so an encoder that wrote its own
  // setting back would be noticed at the end.
  SetTiffCompression(1);
  // Setting 2 asks for LZW with the horizontal predictor, but the predictor is expected for 8-bit
  // samples only. At 16 bits the same setting gives plain LZW.
  struct Case {
    int bits, setting;
    uint16_t compression, predictor;
  } cases[] = {{8, 2, COMPRESSION_LZW, PREDICTOR_HORIZONTAL},
               {16, 2, COMPRESSION_LZW, PREDICTOR_NONE},
               {8, 1, COMPRESSION_LZW, PREDICTOR_NONE},
               {8, 0, COMPRESSION_NONE, PREDICTOR_NONE}};
  for (const Case& c : cases) {
    ZDImage source;
    FillPattern(source, 8, 8, 1, c.bits);
    ZDImageEncoderTiff encoder(source, nullptr);
    encoder.compression = c.setting;
    const std::string path = zdtest::MakeTempDir() + "/c.tif";
    ASSERT_TRUE(encoder.EncodeFile(path));
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    ASSERT_NE(tif, nullptr);
    // TIFFGetField leaves the variable alone when the tag is not available, as with uncompressed
    // data, so the predictor must start as PREDICTOR_NONE.
    uint16_t compression = 0, predictor = PREDICTOR_NONE;
    TIFFGetField(tif, TIFFTAG_COMPRESSION, &compression);
    TIFFGetField(tif, TIFFTAG_PREDICTOR, &predictor);
    TIFFClose(tif);
    EXPECT_EQ(compression, c.compression) << c.bits << " " << c.setting;
    EXPECT_EQ(predictor, c.predictor) << c.bits << " " << c.setting;
  }
  EXPECT_EQ(GetTiffCompression(), 1);
  SetTiffCompression(saved);
}

TEST(TiffCoder, SamplesAreShiftedToFillTheStorageOrIntoEightBits) {
  struct Case {
    int bits;
    bool eightBit, fill;
    // A 12-bit 0xABC becomes 0xABC0 when it fills 16-bit storage (-4) and 0xAB when reduced to
    // eight bits (4). A 4-bit 0xF becomes 0xF0 (-4), and a 16-bit 0xABCD becomes 0xAB (8).
    int shift;  // > 0 right, < 0 left
  } cases[] = {{12, false, true, -4}, {12, true, false, 4}, {4, true, false, -4}, {16, true, false, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bits);
    ZDImage source;
    FillPattern(source, 9, 5, 1, c.bits);
    const std::string path = zdtest::MakeTempDir() + "/s.tif";
    // The fill setting matters only in the other branch. The eight-bit encoder is expected to
    // shift without being told.
    if (c.eightBit) {
      ASSERT_TRUE(ZDImageEncoderTiff8(source, nullptr).EncodeFile(path));
    } else {
      ZDImageEncoderTiff encoder(source, nullptr);
      encoder.fillStorageBits = c.fill;
      ASSERT_TRUE(encoder.EncodeFile(path));
    }
    ZDImage decoded;
    ASSERT_TRUE(DecodeTiffFile(path, decoded));
    EXPECT_EQ(decoded.bits, c.eightBit ? 8 : 16);
    for (int x = 0; x < 9; ++x) {
      const uint32_t v = SampleAt(source, 0, x, 2);
      // The sign picks the direction and is removed first, because shifting by a negative count is
      // undefined in C++.
      EXPECT_EQ(SampleAt(decoded, 0, x, 2), c.shift > 0 ? v >> c.shift : v << -c.shift);
    }
  }
}

TEST(TiffCoder, ReadsWhiteIsZeroFourSamplesAndPalettes) {
  // White is zero: v reads as 255 - v.
  std::string path = WriteRawTiff(
      "w", 4, 2,
      [](TIFF* t) {
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
      },
      [](int y) { return std::vector<uint8_t>{0, 10, 200, static_cast<uint8_t>(y)}; });
  ZDImage image;
  ASSERT_TRUE(DecodeTiffFile(path, image));
  // The stored samples 10 and, in row 1, y = 1 give 255 - 10 = 245 and 255 - 1 = 254.
  EXPECT_EQ(SampleAt(image, 0, 1, 0), 245);
  EXPECT_EQ(SampleAt(image, 0, 3, 1), 254);

  // RGBA: the fourth sample is dropped.
  path = WriteRawTiff(
      "w", 3, 1,
      [](TIFF* t) {
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 4);
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 16);
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        const uint16_t extra = EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, &extra);
      },
      [](int) {
        // Sample c of pixel x is 1000 * c + x, so a swapped channel or a wrong pixel step shows up
        // in the value. The bytes are copied in the machine's own order, which is what libtiff
        // expects from a caller.
        std::vector<uint16_t> s;
        for (int x = 0; x < 3; ++x)
          for (int c = 0; c < 4; ++c) s.push_back(static_cast<uint16_t>(1000 * c + x));
        std::vector<uint8_t> bytes(s.size() * 2);
        std::memcpy(bytes.data(), s.data(), bytes.size());
        return bytes;
      });
  ZDDecoderTiff header(nullptr);
  ASSERT_TRUE(header.DecodeFile(path, true));
  EXPECT_EQ(header.components, 3);
  // The row size still counts the stored fourth sample, 3 pixels x 4 samples x 2 bytes = 24,
  // although components is 3. A row buffer sized from components would be 6 bytes short.
  EXPECT_EQ(header.GetRowBytes(), 3 * 4 * 2);
  ASSERT_TRUE(DecodeTiffFile(path, image));
  ASSERT_EQ(image.components, 3);
  for (int x = 0; x < 3; ++x)
    for (int c = 0; c < 3; ++c) EXPECT_EQ(SampleAt(image, c, x, 0), 1000u * c + x);

  // Palette: an 8-bit index takes the high byte of each 16-bit map entry.
  path = WriteRawTiff(
      "w", 2, 1,
      [](TIFF* t) {
        // For 8-bit samples libtiff reads 2^8 = 256 entries from each map, so the arrays need that
        // length even though only entry 5 is set.
        static std::vector<uint16_t> red(256, 0), green(256, 0), blue(256, 0);
        red[5] = 0xABCD;
        green[5] = 0x1234;
        blue[5] = 0xFF00;
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_PALETTE);
        TIFFSetField(t, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());
      },
      [](int) { return std::vector<uint8_t>{5, 0}; });
  ASSERT_TRUE(DecodeTiffFile(path, image));
  ASSERT_EQ(image.components, 3);
  EXPECT_EQ(SampleAt(image, 0, 0, 0), 0xAB);
  EXPECT_EQ(SampleAt(image, 1, 0, 0), 0x12);
  EXPECT_EQ(SampleAt(image, 2, 0, 0), 0xFF);
  // The second pixel has index 0, whose map entry was left at zero.
  EXPECT_EQ(SampleAt(image, 0, 1, 0), 0);
}

TEST(TiffCoder, RefusesLayoutsItCannotRead) {
  struct Case {
    const char* name;
    uint16_t samples, bits, photometric;
  } cases[] = {{"two samples", 2, 8, PHOTOMETRIC_MINISBLACK},
               {"four bits", 1, 4, PHOTOMETRIC_MINISBLACK},
               {"separated", 4, 8, PHOTOMETRIC_SEPARATED},
               {"grey RGB", 1, 8, PHOTOMETRIC_RGB}};
  for (const Case& c : cases) {
    // The 64-byte row is longer than any case needs. The widest is 4 pixels x 4 samples of one
    // byte, 16 bytes in all.
    const std::string path = WriteRawTiff(
        "w", 4, 1,
        [&](TIFF* t) {
          TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, c.samples);
          TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, c.bits);
          TIFFSetField(t, TIFFTAG_PHOTOMETRIC, c.photometric);
        },
        [](int) { return std::vector<uint8_t>(64, 1); });
    ZDDecoderTiff decoder(nullptr);
    // Only the header is asked for, so the refusal must come from the declared layout and not from
    // a failure while reading pixels.
    EXPECT_FALSE(decoder.DecodeFile(path, true)) << c.name;
  }
}

TEST(TiffCoder, MemoryBlocksMustStartWithAHeader) {
  const std::string path = WriteRawTiff(
      "wb", 3, 2,  // big-endian
      [](TIFF* t) {
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
      },
      [](int y) { return std::vector<uint8_t>{1, 2, static_cast<uint8_t>(y)}; });
  const std::string bytes = ReadAll(path);
  // Makes sure the file really is big-endian. Otherwise the decode below would not exercise that
  // byte order.
  ASSERT_EQ(bytes.substr(0, 2), "MM");
  ZDImage image;
  ZDImageDecoderTiff decoder(nullptr, &image);
  EXPECT_TRUE(decoder.DecodeMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), false));
  EXPECT_EQ(SampleAt(image, 0, 2, 1), 1);
  // One leading byte is enough to make DecodeMemory refuse the block. Finding the header inside a
  // larger block is a separate step, done by FindTiffStart.
  const std::string shifted = " " + bytes;
  EXPECT_FALSE(decoder.DecodeMemory(reinterpret_cast<const uint8_t*>(shifted.data()),
                                    shifted.size(), true));
  const uint8_t* start = reinterpret_cast<const uint8_t*>(shifted.data());
  size_t size = shifted.size();
  EXPECT_TRUE(FindTiffStart(start, size, true));
  // The size must shrink by the one byte skipped, so that start and size together still describe a
  // range that ends with the block.
  EXPECT_EQ(size, bytes.size());
}

TEST(TiffCoder, RawDescriptionKeepsZeroBytes) {
  ZDImage source;
  FillPattern(source, 4, 4, 1, 8);
  ZDImageEncoderTiff encoder(source, nullptr);
  encoder.comment = "first#second";
  const std::string path = zdtest::MakeTempDir() + "/d.tif";
  ASSERT_TRUE(encoder.EncodeFile(path));
  std::string bytes = ReadAll(path);
  // The description can be found and patched in the finished file because tag values are stored
  // uncompressed. The patch keeps the length, so no offset in the file moves.
  const size_t at = bytes.find("first#second");
  ASSERT_NE(at, std::string::npos);
  // Replaces the '#' at index 5, which leaves a description with a zero byte in its middle.
  bytes[at + 5] = '\0';
  WriteAll(path, bytes);

  ZDDecoderTiff decoder(nullptr);
  ASSERT_TRUE(decoder.DecodeFile(path, true));
  EXPECT_EQ(decoder.GetTextByIndex(0), "first");
  // Text 0 ends at the first zero byte, while text 1 holds the whole stored value: 5 + 1 + 6
  // characters and the closing zero make 13. The length is passed because a plain literal would
  // stop at the inner zero.
  EXPECT_EQ(decoder.GetTextByIndex(1), std::string("first\0second\0", 13));
  ASSERT_TRUE(decoder.DecodeMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), true));
  EXPECT_EQ(decoder.GetTextByIndex(1), std::string("first\0second\0", 13));
}

// A little-endian TIFF of one directory whose image is the JPEG stream `jpeg`, stored as
// old-style JPEG data; `declaredLength` is what the directory claims for it.
std::string OldStyleJpegTiff(const std::string& jpeg, uint32_t width, uint32_t height,
                             uint32_t declaredLength) {
  // The fields add up to the 12 bytes of a TIFF directory entry. They are written one at a time
  // below, so padding in the struct cannot matter.
  struct Entry {
    uint16_t tag, type;
    uint32_t count, value;
  };
  const uint32_t dataOffset = 8;
  // The stream comes right after the 8-byte header and the directory right after the stream, so
  // its offset depends on the real length and never on declaredLength.
  const uint32_t directory = dataOffset + static_cast<uint32_t>(jpeg.size());
  // Entries are in ascending tag order, as TIFF requires. The stream is described twice, as a
  // strip (273, 279) and as JPEG data (513, 514), with the same offset and the same claimed
  // length.
  const std::vector<Entry> entries = {
      {256, 4, 1, width},          {257, 4, 1, height},         {258, 3, 1, 8},
      {259, 3, 1, 6},              {262, 3, 1, 1},              {273, 4, 1, dataOffset},
      {277, 3, 1, 1},              {278, 4, 1, height},         {279, 4, 1, declaredLength},
      {513, 4, 1, dataOffset},     {514, 4, 1, declaredLength},
  };
  std::string out("II*\0", 4);
  // Both helpers append a value's bytes as they lie in memory, which matches the "II" mark on a
  // little-endian machine. A 16-bit value written through put32 then has its bytes first in the
  // field, where TIFF expects them.
  auto put32 = [&](uint32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); };
  auto put16 = [&](uint16_t v) { out.append(reinterpret_cast<const char*>(&v), 2); };
  put32(directory);
  out += jpeg;
  put16(static_cast<uint16_t>(entries.size()));
  for (const Entry& e : entries) {
    put16(e.tag);
    put16(e.type);
    put32(e.count);
    put32(e.value);
  }
  // A next-directory offset of zero ends the chain.
  put32(0);
  return out;
}

TEST(TiffCoder, OldStyleJpegIsDecodedFromItsStreamAndBounded) {
  ZDImage source;
  FillPattern(source, 24, 16, 1, 8);
  ZDImageEncoderJpeg8 jpegEncoder(source, nullptr);
  jpegEncoder.mode = 1;  // lossless, so the pixels compare exactly
  uint8_t* data = nullptr;
  size_t size = 0;
  ASSERT_TRUE(jpegEncoder.EncodeMemory(data, size));
  const std::string jpeg(reinterpret_cast<char*>(data), size);
  delete[] data;

  const std::string dir = zdtest::MakeTempDir();
  WriteAll(dir + "/ok.tif", OldStyleJpegTiff(jpeg, 24, 16, static_cast<uint32_t>(jpeg.size())));
  ZDImage image;
  ASSERT_TRUE(DecodeTiffFile(dir + "/ok.tif", image));
  EXPECT_EQ(MaxDifference(source, image), 0);

  // A directory that disagrees with the JPEG picture, or a stream said to run past the end of
  // the file, is refused.
  ZDImage refused;
  // Only the declared height changes, 40 rows against the 16 in the stream, so the refusal comes
  // from comparing the two.
  WriteAll(dir + "/taller.tif", OldStyleJpegTiff(jpeg, 24, 40, static_cast<uint32_t>(jpeg.size())));
  EXPECT_FALSE(DecodeTiffFile(dir + "/taller.tif", refused));
  WriteAll(dir + "/long.tif", OldStyleJpegTiff(jpeg, 24, 16, 0x7FFFFFF0u));
  EXPECT_FALSE(DecodeTiffFile(dir + "/long.tif", refused));
  // Both refusals used the same image, and neither may leave a partly set up picture in it.
  EXPECT_EQ(refused.components, 0);
}

TEST(TiffCoder, TruncatedAndDamagedFilesFailCleanly) {
  ZDImage source;
  FillPattern(source, 30, 20, 3, 16);
  ZDImageEncoderTiff encoder(source, nullptr);
  uint8_t* data = nullptr;
  size_t size = 0;
  ASSERT_TRUE(encoder.EncodeMemory(data, size));
  const std::string bytes(reinterpret_cast<char*>(data), size);
  delete[] data;
  // Tries prefixes of 1, 8, 15 and so on bytes, so the cuts fall at varied places in the header,
  // the pixel data and the directory.
  for (size_t cut = 1; cut < bytes.size(); cut += 7) {
    const std::string prefix = bytes.substr(0, cut);
    ZDImage image;
    ZDImageDecoderTiff decoder(nullptr, &image);
    // A prefix is not required to fail. What is required is that a failed decode leaves the image
    // without components.
    if (!decoder.DecodeMemory(reinterpret_cast<const uint8_t*>(prefix.data()), prefix.size(), false)) {
      EXPECT_EQ(image.components, 0);
    }
  }
  ZDDecoderTiff decoder(nullptr);
  EXPECT_FALSE(decoder.DecodeFile(zdtest::MakeTempDir() + "/none.tif", true));
  // On Linux every write to /dev/full fails for lack of space, so EncodeFile has to report an
  // error that shows up only while writing.
  EXPECT_FALSE(ZDImageEncoderTiff(source, nullptr).EncodeFile("/dev/full"));
}

}  // namespace

namespace {

// A little-endian TIFF of one 8-bit grey strip, written by hand so that its directory may
// declare what it likes.
std::string HandMadeTiff(uint32_t width, uint32_t height, uint16_t compression,
                         uint32_t stripBytes) {
  // There is no count field because each entry holds one value. The loop below writes the 1
  // itself.
  struct Entry {
    uint16_t tag, type;
    uint32_t value;
  };
  const Entry entries[] = {{256, 4, width}, {257, 4, height}, {258, 3, 8}, {259, 3, compression},
                           {262, 3, 1},     {273, 4, 0},      {277, 3, 1}, {278, 4, height},
                           {279, 4, stripBytes}};
  const uint32_t count = sizeof entries / sizeof entries[0];
  // Header, entry count, nine entries and the next-directory offset give 8 + 2 + 108 + 4 = 122,
  // where the strip begins. Entry 273 holds a zero until this is known, and the loop puts the
  // offset in its place.
  const uint32_t dataOffset = 8 + 2 + 12 * count + 4;
  std::string bytes("II*\0\x08\0\0\0", 8);
  auto put = [&bytes](uint32_t value, int size) {
    // Writes the lowest byte first by shifting, so the result does not depend on the machine's
    // byte order.
    for (int i = 0; i < size; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
  };
  put(count, 2);
  for (const Entry& e : entries) {
    put(e.tag, 2);
    put(e.type, 2);
    put(1, 4);
    put(e.tag == 273 ? dataOffset : e.value, 4);
  }
  put(0, 4);
  // Padding to 200 bytes leaves 200 - 122 = 78 bytes for the strip, whatever stripBytes claims.
  bytes += std::string(200 - bytes.size(), '\0');
  return bytes;
}

}  // namespace

// The declared frame is checked against what the file stores before anything is allocated for
// it, by one check whether the TIFF comes from a file or from memory (as a DICOM frame does), for
// the header alone or the pixels: 243 bytes of old-style JPEG strips declaring 16384 x 16384 made
// the memory path allocate 256 MiB before it failed.
TEST(TiffCoder, DeclaredSizesBeyondTheFileAreRefusedBeforeDecoding) {
  struct Case {
    const char* name;
    uint32_t width, height;
    uint16_t compression;
    uint32_t stripBytes;
    // The readable case needs 8 x 8 = 64 bytes and the strip has room for 78. The strip case needs
    // 100 x 100 = 10,000 bytes but declares only 64, and 60000 x 60000 needs 3,600,000,000, which
    // still fits in 32 unsigned bits.
    bool read;
  } cases[] = {
      {"small and whole", 8, 8, COMPRESSION_NONE, 64, true},
      {"60000 x 60000 stored in 200 bytes", 60000, 60000, COMPRESSION_NONE, 3600000000u, false},
      {"60000 x 60000 deflated into 60 bytes", 60000, 60000, COMPRESSION_ADOBE_DEFLATE, 60, false},
      {"rows beyond the stored strip", 100, 100, COMPRESSION_NONE, 64, false},
      {"16384 x 16384 in old-style JPEG strips", 16384, 16384, COMPRESSION_OJPEG, 60, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string bytes = HandMadeTiff(c.width, c.height, c.compression, c.stripBytes);
    const std::string path = zdtest::MakeTempDir() + "/declared.tif";
    WriteAll(path, bytes);
    for (const bool headerOnly : {true, false}) {
      SCOPED_TRACE(headerOnly ? "header" : "pixels");
      ZDDecoderTiff file(nullptr);
      EXPECT_EQ(file.DecodeFile(path, headerOnly), c.read);
      uint8_t* pixels = nullptr;
      size_t size = 0;
      // This decoder hands its result out through pixels and size, and the test then owns the
      // block. Both start empty for each run, so leftovers cannot hide a wrong result.
      ZDMemoryDecoderTemplate<ZDDecoderTiff> memory(&pixels, &size, nullptr);
      EXPECT_EQ(memory.DecodeMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                                    headerOnly),
                c.read);
      // The size stays 0 after a refusal and also after a header-only read. The product is taken
      // in size_t so that large declared sizes are not multiplied in 32 bits.
      EXPECT_EQ(size, c.read && !headerOnly ? size_t{c.width} * c.height : 0u);
      delete[] pixels;
    }
  }
}
