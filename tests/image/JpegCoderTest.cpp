// JPEG coders: round trips at every depth, depth reduction, comments, failures and real
// compressed streams compared with DCMTK's decoding.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "CodecTestData.h"
#include "TestData.h"
#include "image/ZDImageCoders.h"
#include "image/ZDJpeg.h"
#include "image/ZDJpegBackend.h"

namespace {

using codectest::FillPattern;
using codectest::MaxDifference;
using codectest::SampleAt;

std::string EncodeToString(ZDEncoder& encoder) {
  uint8_t* data = nullptr;
  size_t size = 0;
  if (!encoder.EncodeMemory(data, size)) return std::string();
  std::string bytes(reinterpret_cast<const char*>(data), size);
  delete[] data;
  return bytes;
}

bool DecodeString(const std::string& bytes, ZDImage& image) {
  ZDImageDecoderJpeg decoder(nullptr, &image);
  return decoder.DecodeMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), false);
}

// The stream of a 48 x 40 pattern, filled into `source`, coded in `mode` (0 lossy, 1 lossless).
std::string EncodedPattern(ZDImage& source, int components, int bits, int mode) {
  FillPattern(source, 48, 40, components, bits);
  ZDImageEncoderJpeg encoder(source, nullptr);
  encoder.mode = mode;
  return EncodeToString(encoder);
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

TEST(JpegCoder, RoundTripsAtEveryDepth) {
  struct Case {
    int components, bits, mode, tolerance;
  } cases[] = {
      {1, 8, 0, 6},  {3, 8, 0, 12}, {1, 8, 1, 0},   {3, 8, 1, 0},  {1, 12, 0, 96},
      {3, 12, 1, 0}, {1, 16, 0, 0}, {3, 16, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.components << " components, " << c.bits << " bits, mode "
                                    << c.mode);
    ZDImage source;
    FillPattern(source, 67, 41, c.components, c.bits);
    ZDImageEncoderJpeg encoder(source, nullptr);
    encoder.mode = c.mode;
    const std::string bytes = EncodeToString(encoder);
    ASSERT_FALSE(bytes.empty());
    ZDImage decoded;
    ASSERT_TRUE(DecodeString(bytes, decoded));
    EXPECT_EQ(decoded.bits, c.bits);
    EXPECT_EQ(decoded.GetStorageBits(), c.bits <= 8 ? 8 : 16);
    const int difference = MaxDifference(source, decoded);
    EXPECT_GE(difference, 0);
    EXPECT_LE(difference, c.tolerance);
  }
}

TEST(JpegCoder, DeeperSamplesThroughShallowerEncodersAreShiftedRight) {
  struct Case {
    int bits, shift;
    bool generic;  // the generic encoder takes it too
  } cases[] = {{12, 4, true}, {16, 8, true}, {10, 2, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bits);
    ZDImage source;
    FillPattern(source, 20, 9, 1, c.bits);
    ZDImageEncoderJpeg generic(source, nullptr);
    EXPECT_EQ(!EncodeToString(generic).empty(), c.generic);

    ZDImageEncoderJpeg8 encoder(source, nullptr);
    encoder.mode = 1;  // lossless, so the shift is seen exactly
    ZDImage decoded;
    ASSERT_TRUE(DecodeString(EncodeToString(encoder), decoded));
    ASSERT_EQ(decoded.bits, 8);
    for (int y = 0; y < 9; ++y)
      for (int x = 0; x < 20; ++x)
        ASSERT_EQ(SampleAt(decoded, 0, x, y), SampleAt(source, 0, x, y) >> c.shift);
  }
}

TEST(JpegCoder, FileRoundTripKeepsACommentWithZeroBytes) {
  const std::string path = zdtest::MakeTempDir() + "/note.jpg";
  ZDImage source;
  FillPattern(source, 16, 16, 3, 8);
  ZDImageEncoderJpeg encoder(source, nullptr);
  encoder.comment = std::string("first\0second", 12);
  ASSERT_TRUE(encoder.EncodeFile(path));

  ZDDecoderJpeg header(nullptr);
  ASSERT_TRUE(header.DecodeFile(path, true));
  EXPECT_EQ(header.width, 16);
  EXPECT_EQ(header.components, 3);
  EXPECT_EQ(header.GetText(0), encoder.comment);

  ZDImage decoded;
  ZDImageDecoderJpeg decoder(nullptr, &decoded);
  ASSERT_TRUE(decoder.DecodeFile(path, false));
  EXPECT_LE(MaxDifference(source, decoded), 12);
}

TEST(JpegCoder, SettingsAreClampedAndPerEncoder) {
  const int before = GetJpegQuality();
  SetJpegQuality(150);
  EXPECT_EQ(GetJpegQuality(), 100);
  SetJpegQuality(-3);
  EXPECT_EQ(GetJpegQuality(), 0);
  SetJpegQuality(before);
  EXPECT_EQ(GetDefaultJpegQuality(), 75);

  ZDEncoderJpeg8 encoder(nullptr);
  EXPECT_EQ(encoder.quality, GetJpegQuality());
  encoder.quality = 10;
  EXPECT_EQ(GetJpegQuality(), before);
}

TEST(JpegCoder, RefusesWhatItCannotCode) {
  ZDImage four;
  FillPattern(four, 8, 8, 4, 8);
  ZDImageEncoderJpeg8 encoder4(four, nullptr);
  EXPECT_FALSE(encoder4.IsValid());

  ZDImage gray;
  FillPattern(gray, 8, 8, 1, 8);
  ZDImageEncoderJpeg encoder(gray, nullptr);
  // A write error of the library fails the call instead of ending the process.
  EXPECT_FALSE(encoder.EncodeFile("/dev/full"));
  EXPECT_FALSE(encoder.EncodeFile(zdtest::MakeTempDir() + "/missing/x.jpg"));

  const uint8_t notJpeg[] = {0x00, 0xFF, 0xD8, 0xFF};
  ZDDecoderJpeg decoder(nullptr);
  EXPECT_FALSE(decoder.DecodeMemory(notJpeg, sizeof notJpeg, true));
  const uint8_t* start = notJpeg;
  size_t size = sizeof notJpeg;
  EXPECT_TRUE(FindJpegStart(start, size, true));
  EXPECT_EQ(size, 3u);
  EXPECT_FALSE(decoder.DecodeFile(zdtest::MakeTempDir() + "/none.jpg", true));
}

// Every prefix of a stream is decoded without reading past it; a stream cut inside the image
// data fails and leaves the image empty, in memory and in files.
TEST(JpegCoder, TruncatedStreamsFail) {
  struct Case {
    int components, bits, mode;
  } cases[] = {{3, 8, 0}, {1, 8, 1}, {1, 12, 0}, {1, 16, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.components << "x" << c.bits << " mode " << c.mode);
    ZDImage source;
    const std::string bytes = EncodedPattern(source, c.components, c.bits, c.mode);
    ASSERT_FALSE(bytes.empty());
    for (size_t cut = 1; cut < bytes.size(); ++cut) {
      // Heap copies, so that the sanitizer sees any read past the prefix.
      const std::string prefix = bytes.substr(0, cut);
      ZDImage image;
      const bool decoded = DecodeString(prefix, image);
      if (cut < bytes.size() * 9 / 10) {
        ASSERT_FALSE(decoded) << cut;
        ASSERT_EQ(image.components, 0) << cut;
      }
    }
    const std::string path = zdtest::MakeTempDir() + "/cut.jpg";
    WriteFile(path, bytes.substr(0, bytes.size() * 2 / 3));
    ZDImage image;
    ZDImageDecoderJpeg decoder(nullptr, &image);
    EXPECT_FALSE(decoder.DecodeFile(path, false));
    EXPECT_EQ(image.components, 0);
  }
}

// An end-of-image marker put inside the last Huffman table of a stream, two bytes before the
// table's end: the table's last two values fall outside its declared length, the library warns
// of extraneous bytes before the next marker and decodes with a shifted table, its picture
// wrong. The warning fails the decode, at every depth and coding, from memory and from a file.
TEST(JpegCoder, AnEndOfImageMarkerInsideTheTablesFailsTheDecode) {
  struct Case {
    int components, bits, mode;
  } cases[] = {{3, 8, 0}, {1, 8, 1}, {1, 12, 0}, {3, 12, 0}, {1, 16, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.components << "x" << c.bits << " mode " << c.mode);
    ZDImage source;
    const std::string bytes = EncodedPattern(source, c.components, c.bits, c.mode);
    ASSERT_FALSE(bytes.empty());
    std::size_t tableEnd = 0;
    for (std::size_t at = 2; at + 4 < bytes.size() && bytes[at] == '\xFF' && bytes[at + 1] != '\xDA';) {
      const std::size_t length = std::size_t(uint8_t(bytes[at + 2])) << 8 | uint8_t(bytes[at + 3]);
      if (bytes[at + 1] == '\xC4') tableEnd = at + 2 + length;
      at += 2 + length;
    }
    ASSERT_GT(tableEnd, 0u);
    const std::string damaged =
        bytes.substr(0, tableEnd - 2) + "\xFF\xD9" + bytes.substr(tableEnd - 2);
    ZDImage image;
    EXPECT_FALSE(DecodeString(damaged, image));
    EXPECT_EQ(image.components, 0);
    const std::string path = zdtest::MakeTempDir() + "/eoi.jpg";
    WriteFile(path, damaged);
    ZDImage fromFile;
    EXPECT_FALSE(fromFile.Load(path, nullptr, nullptr, 0));
    // The stream as written still decodes, and so does one padded before its end (as some
    // writers pad a stream to an even length), though the library warns of that byte too.
    ZDImage sound;
    EXPECT_TRUE(DecodeString(bytes, sound));
    ZDImage padded;
    EXPECT_TRUE(DecodeString(bytes.substr(0, bytes.size() - 2) + '\0' + "\xFF\xD9", padded));
    EXPECT_EQ(MaxDifference(padded, sound), 0);
  }
}

// Pictures written by an independent writer (PIL, through libjpeg's own writer), with their
// pixels as PIL decodes them: a 64 x 48 grey and colour pattern, baseline and progressive.
const char kWritePictures[] = R"(
import sys
from PIL import Image
folder = sys.argv[1]
w, h = 64, 48
grey = Image.new("L", (w, h))
grey.putdata([(x * 4 + y * 3 + ((x // 8 + y // 8) % 2) * 40) % 256 for y in range(h) for x in range(w)])
colour = Image.new("RGB", (w, h))
colour.putdata([((x * 4) % 256, (y * 5) % 256, ((x + y) * 3 + ((x // 8) % 2) * 60) % 256)
                for y in range(h) for x in range(w)])
for name, picture, progressive in (("grey", grey, False), ("colour", colour, False),
                                   ("progressive", colour, True)):
    path = folder + "/" + name + ".jpg"
    picture.save(path, "JPEG", quality=90, progressive=progressive)
    with open(folder + "/" + name + ".raw", "wb") as out:
        out.write(Image.open(path).tobytes())
)";

// The folder of the written pictures (made once per run), empty when PIL is absent.
const std::string& WrittenPictures() {
  static const std::string folder = [] {
    const std::string dir = zdtest::MakeTempDir();
    WriteFile(dir + "/write.py", kWritePictures);
    const std::string command = "/usr/bin/python3 '" + dir + "/write.py' '" + dir + "'";
    return std::system(command.c_str()) == 0 ? dir : std::string();
  }();
  return folder;
}

// Where each marker segment before the first scan starts (its FF), and the scan's coded data.
struct Segments {
  std::vector<std::pair<uint8_t, std::size_t>> markers;  // code, offset
  std::size_t dataStart = 0;
};

Segments SegmentsOf(const std::string& bytes) {
  Segments found;
  for (std::size_t at = 2; at + 4 <= bytes.size() && bytes[at] == '\xFF';) {
    const uint8_t code = uint8_t(bytes[at + 1]);
    found.markers.push_back({code, at});
    const std::size_t length = std::size_t(uint8_t(bytes[at + 2])) << 8 | uint8_t(bytes[at + 3]);
    at += 2 + length;
    if (code == 0xDA) {
      found.dataStart = at;
      break;
    }
  }
  return found;
}

std::size_t FirstOf(const Segments& segments, uint8_t code) {
  for (const auto& [marker, at] : segments.markers)
    if (marker == code) return at;
  return std::string::npos;
}

// The end of the last segment of `code` before the scan.
std::size_t EndOfLast(const std::string& bytes, const Segments& segments, uint8_t code) {
  std::size_t end = std::string::npos;
  for (const auto& [marker, at] : segments.markers)
    if (marker == code)
      end = at + 2 + (std::size_t(uint8_t(bytes[at + 2])) << 8 | uint8_t(bytes[at + 3]));
  return end;
}

std::string Inserted(const std::string& bytes, std::size_t at, const std::string& what) {
  return at == std::string::npos ? std::string() : bytes.substr(0, at) + what + bytes.substr(at);
}

// Edited pictures of an independent writer, with their verdicts, decoded from memory and from a
// file. The library skips bytes between segments and decodes the whole picture, and a picture
// that lacks only its end-of-image marker has every line from its own data: these decode, to the
// pixels of the picture as written (and of the writer's own decoding). What decodes to made-up
// pixels fails: a marker put inside a table (which shifts it), data cut inside the scan or
// before the last scans of a progressive picture, a marker or codes no table holds inside the
// coded data.
TEST(JpegCoder, EditedPicturesOfAnotherWriterDecodeWholeOrFail) {
  if (WrittenPictures().empty()) GTEST_SKIP() << "python3 with PIL is absent";
  const std::string stray = std::string("\x12\x00", 2);
  struct Case {
    const char* picture;
    const char* edit;
    bool decodes;
  } cases[] = {
      {"grey", "as written", true},
      {"grey", "stray bytes before a quantisation table", true},
      {"grey", "stray bytes before a Huffman table", true},
      {"grey", "stray bytes before the scan", true},
      {"grey", "no end-of-image marker", true},
      {"colour", "stray bytes before a Huffman table", true},
      {"colour", "stray bytes before the scan", true},
      {"colour", "no end-of-image marker", true},
      {"progressive", "as written", true},
      {"progressive", "stray bytes before a Huffman table", true},
      {"progressive", "no end-of-image marker", true},
      {"grey", "end-of-image marker inside a Huffman table", false},
      {"grey", "end-of-image marker inside a quantisation table", false},
      {"colour", "end-of-image marker inside a Huffman table", false},
      {"grey", "cut inside the scan", false},
      {"colour", "cut inside the scan", false},
      {"grey", "a marker inside the coded data", false},
      {"grey", "codes no table holds", false},
      {"progressive", "cut before the last scan", false},
      {"progressive", "cut halfway through its scans", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.picture << ": " << c.edit);
    const std::string folder = WrittenPictures();
    const std::string bytes = zdtest::ReadFileBytes(folder + "/" + c.picture + ".jpg");
    const std::string raw = zdtest::ReadFileBytes(folder + "/" + c.picture + ".raw");
    ASSERT_GT(bytes.size(), 4u);
    const Segments segments = SegmentsOf(bytes);
    ASSERT_GT(segments.dataStart, 0u);
    const std::size_t dataBytes = bytes.size() - 2 - segments.dataStart;
    const std::string edit = c.edit;
    std::string edited;
    if (edit == "as written") {
      edited = bytes;
    } else if (edit == "stray bytes before a quantisation table") {
      edited = Inserted(bytes, FirstOf(segments, 0xDB), stray);
    } else if (edit == "stray bytes before a Huffman table") {
      edited = Inserted(bytes, FirstOf(segments, 0xC4), stray);
    } else if (edit == "stray bytes before the scan") {
      edited = Inserted(bytes, FirstOf(segments, 0xDA), stray);
    } else if (edit == "no end-of-image marker") {
      edited = bytes.substr(0, bytes.size() - 2);
    } else if (edit == "end-of-image marker inside a Huffman table") {
      edited = Inserted(bytes, EndOfLast(bytes, segments, 0xC4) - 2, "\xFF\xD9");
    } else if (edit == "end-of-image marker inside a quantisation table") {
      edited = Inserted(bytes, EndOfLast(bytes, segments, 0xDB) - 2, "\xFF\xD9");
    } else if (edit == "cut inside the scan" || edit == "cut halfway through its scans") {
      edited = bytes.substr(0, segments.dataStart + dataBytes / 2);
    } else if (edit == "a marker inside the coded data") {
      edited = Inserted(bytes, segments.dataStart + dataBytes / 2, "\xFF\xD9");
    } else if (edit == "codes no table holds") {
      // All ones: no Huffman table holds a code of all one bits.
      edited = bytes;
      for (std::size_t i = 0; i < 16; i += 2) edited.replace(segments.dataStart + dataBytes / 2 + i, 2, "\xFF\x00", 2);
    } else if (edit == "cut before the last scan") {
      edited = bytes.substr(0, bytes.rfind("\xFF\xDA"));
    }
    ASSERT_FALSE(edited.empty());

    ZDImage fromMemory;
    EXPECT_EQ(DecodeString(edited, fromMemory), c.decodes);
    const std::string path = zdtest::MakeTempDir() + "/edited.jpg";
    WriteFile(path, edited);
    ZDImage fromFile;
    EXPECT_EQ(fromFile.Load(path, nullptr, nullptr, 0), c.decodes);
    if (!c.decodes) {
      EXPECT_EQ(fromMemory.components, 0);
      EXPECT_EQ(fromFile.components, 0);
      continue;
    }
    ZDImage written;
    ASSERT_TRUE(DecodeString(bytes, written));
    EXPECT_EQ(MaxDifference(fromMemory, written), 0);
    EXPECT_EQ(MaxDifference(fromFile, written), 0);
    // The writer's own decoding, sample for sample (both decode with libjpeg's defaults).
    zdtest::DicomPixels writers;
    writers.columns = 64;
    writers.rows = 48;
    writers.samples = std::string(c.picture) == "grey" ? 1 : 3;
    writers.frames = 1;
    writers.values.assign(raw.begin(), raw.end());
    for (uint16_t& v : writers.values) v = uint8_t(v);
    EXPECT_EQ(writers.values.size(), std::size_t(64 * 48 * writers.samples));
    EXPECT_LE(codectest::MaxDifference(fromMemory, writers), 1);
    EXPECT_GE(codectest::MaxDifference(fromMemory, writers), 0);
  }
}

TEST(JpegCoder, CorruptDataNeverCrashes) {
  ZDImage source;
  FillPattern(source, 40, 24, 3, 8);
  ZDImageEncoderJpeg encoder(source, nullptr);
  const std::string bytes = EncodeToString(encoder);
  uint32_t state = 7;
  for (int round = 0; round < 200; ++round) {
    std::string damaged = bytes;
    for (int k = 0; k < 4; ++k) {
      state = state * 1664525u + 1013904223u;
      damaged[state % damaged.size()] = static_cast<char>(state >> 24);
    }
    ZDImage image;
    if (!DecodeString(damaged, image)) {
      EXPECT_EQ(image.components, 0);
    }
  }
}

// A stream of a few hundred bytes whose frame header declares `width` x `height` samples of one
// component: tables, the frame of `marker` at `precision`, one scan, a few bytes of data.
std::string DeclaringStream(int marker, int precision, int width, int height) {
  std::string s = "\xFF\xD8";
  s += std::string("\xFF\xDB\x00\x43\x00", 5) + std::string(64, '\x01');
  s += std::string("\xFF") + static_cast<char>(marker) + std::string("\x00\x0B", 2) +
       static_cast<char>(precision) + static_cast<char>(height >> 8) + static_cast<char>(height) +
       static_cast<char>(width >> 8) + static_cast<char>(width) + std::string("\x01\x01\x11\x00", 4);
  s += std::string("\xFF\xC4\x00\x14\x00\x01", 6) + std::string(15, '\0') + std::string(1, '\0');
  const bool lossless = marker == 0xC3;
  const bool progressive = marker == 0xC2;
  s += std::string("\xFF\xDA\x00\x08\x01\x01\x00", 7) +
       static_cast<char>(lossless ? 1 : 0) + static_cast<char>(lossless || progressive ? 0 : 63) +
       std::string(1, '\0');
  s += std::string(64, '\0') + "\xFF\xD9";
  return s;
}

// A 195-byte progressive stream declaring 35615 x 21576 made the library allocate 1.4 GiB before
// it failed. A declared frame the stream cannot hold is refused when its header is read, at
// every depth and coding that shares the start (8-bit progressive, 12-bit, 8- and 16-bit
// lossless), from memory and from a file; the same stream declaring a small frame still passes
// the header.
TEST(JpegCoder, AFrameLargerThanItsStreamCanHoldIsRefusedAtTheHeader) {
  struct Case {
    int marker, precision;
  } cases[] = {{0xC2, 8}, {0xC1, 12}, {0xC3, 8}, {0xC3, 16}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "SOF" << (c.marker - 0xC0) << ", " << c.precision << " bits");
    const std::string small = DeclaringStream(c.marker, c.precision, 16, 16);
    const std::string huge = DeclaringStream(c.marker, c.precision, 35615, 21576);
    ASSERT_LT(huge.size(), 256u);
    const auto header = [](const std::string& bytes) {
      ZDImage image;
      ZDImageDecoderJpeg decoder(nullptr, &image);
      return decoder.DecodeMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                                  true);
    };
    EXPECT_TRUE(header(small));
    EXPECT_FALSE(header(huge));
    ZDImage image;
    EXPECT_FALSE(DecodeString(huge, image));
    EXPECT_EQ(image.components, 0);
    const std::string path = zdtest::MakeTempDir() + "/huge.jpg";
    WriteFile(path, huge);
    ZDImageDecoderJpeg decoder(nullptr, &image);
    EXPECT_FALSE(decoder.DecodeFile(path, true));
  }
}

// A progressive grey stream of `precision` bits: one DC scan coding each block in one bit (its
// first `dcBytes` bytes only, when not negative), then `acScans` scans whose one run of empty
// blocks covers the 64 blocks of a 64 x 64 frame.
std::string ProgressiveStream(int width, int height, int precision, int acScans,
                              long dcBytes = -1) {
  const auto segment = [](int marker, const std::string& payload) {
    const size_t length = payload.size() + 2;
    return std::string("\xFF") + static_cast<char>(marker) + static_cast<char>(length >> 8) +
           static_cast<char>(length & 0xFF) + payload;
  };
  const long blocks = static_cast<long>((width + 7) / 8) * ((height + 7) / 8);
  std::string s = "\xFF\xD8";
  s += segment(0xDB, std::string(1, '\0') + std::string(64, '\1'));
  s += segment(0xC2, std::string{static_cast<char>(precision), static_cast<char>(height >> 8),
                                 static_cast<char>(height), static_cast<char>(width >> 8),
                                 static_cast<char>(width), 1, 1, 0x11, 0});
  // One code of one bit in each table: DC difference 0, and a run of 2^6 + 0 empty blocks.
  s += segment(0xC4, std::string(1, '\x00') + '\1' + std::string(15, '\0') + '\x00');
  s += segment(0xC4, std::string(1, '\x10') + '\1' + std::string(15, '\0') + '\x60');
  s += segment(0xDA, std::string("\1\1\0\0\0\0", 6));
  s += std::string(static_cast<size_t>(dcBytes < 0 ? blocks / 8 : dcBytes), '\0');
  for (int scan = 0; scan < acScans; ++scan)
    s += segment(0xDA, std::string("\1\1\0\1\x3f\0", 6)) + '\x01';
  return s + "\xFF\xD9";
}

// A thousand nearly empty scans cost minutes of processor time before the picture came out: a
// stream of more scans than the limit is refused as it reaches the next one, at 8 and 12 bits.
TEST(JpegCoder, AStreamOfMoreScansThanTheLimitIsRefused) {
  for (int precision : {8, 12}) {
    SCOPED_TRACE(testing::Message() << precision << " bits");
    ZDImage image;
    ASSERT_TRUE(DecodeString(ProgressiveStream(64, 64, precision, zdjpeg::kMaxScans - 1), image));
    EXPECT_EQ(image.width, 64);
    EXPECT_EQ(image.components, 1);
    ZDImage refused;
    EXPECT_FALSE(DecodeString(ProgressiveStream(64, 64, precision, zdjpeg::kMaxScans), refused));
    EXPECT_EQ(refused.components, 0);
  }
}

// A progressive stream has the library allocate the whole image's coefficients (128 bytes a block)
// before any scan is read, and every block costs at least one bit of the DC scan. A blank frame
// whose DC scan codes each block in one bit (the tightest a real encoder writes) passes; the same
// frame declared by part of that scan is refused at the header, though its samples are within
// what a stream may expand to. Real progressive pictures pass.
TEST(JpegCoder, AProgressiveFrameItsDcScanCannotHoldIsRefusedAtTheHeader) {
  const int side = 2048;  // 65,536 blocks: 8 MiB of coefficients, 8 KiB of DC scan
  const auto header = [](const std::string& bytes) {
    ZDImage image;
    ZDImageDecoderJpeg decoder(nullptr, &image);
    return decoder.DecodeMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), true);
  };
  const std::string whole = ProgressiveStream(side, side, 8, 0);
  EXPECT_TRUE(header(whole));
  ZDImage blank;
  ASSERT_TRUE(DecodeString(whole, blank));
  EXPECT_EQ(SampleAt(blank, 0, 1000, 1000), 128);
  const std::string cut = ProgressiveStream(side, side, 8, 0, 6 * 1024);
  EXPECT_GT(cut.size() * (1u << 14), static_cast<size_t>(side) * side) << "the frame alone passes";
  EXPECT_FALSE(header(cut));
  const std::string path = zdtest::MakeTempDir() + "/cut.jpg";
  WriteFile(path, cut);
  ZDImage image;
  ZDImageDecoderJpeg decoder(nullptr, &image);
  EXPECT_FALSE(decoder.DecodeFile(path, true));

  std::error_code error;
  int real = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/usr/share/doc/nodejs", error)) {
    if (entry.path().extension() != ".jpg") continue;
    SCOPED_TRACE(entry.path().string());
    ZDImage picture;
    ZDImageDecoderJpeg file(nullptr, &picture);
    EXPECT_TRUE(file.DecodeFile(entry.path().string(), false));
    ++real;
  }
  if (real == 0) std::printf("no real progressive pictures in /usr/share/doc/nodejs\n");
}

// Real streams of DICOM files, decoded by us and by DCMTK.
TEST(JpegCoder, DecodesRealStreamsLikeDcmtk) {
  ZD_REQUIRE_TESTDATA();
  struct Case {
    const char* file;
    int bits;
    int tolerance;
  } cases[] = {
      {"transfer-syntaxes/JPEGBaseline_1s_1f_u_08_08.dcm", 8, 1},
      {"transfer-syntaxes/JPEGExtended_3s_1f_u_08_08.dcm", 8, 1},
      {"transfer-syntaxes/RG2_JPLY_fixed.dcm", 12, 1},
      {"transfer-syntaxes/JPEGLosslessP14SV1_1s_1f_u_08_08.dcm", 8, 0},
      {"transfer-syntaxes/JPEGLosslessP14SV1_1s_1f_u_16_16.dcm", 16, 0},
      {"transfer-syntaxes/JPEGLossless_1s_1f_u_16_12.dcm", 12, 0},
      {"transfer-syntaxes/JPEG-LL.dcm", 16, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = zdtest::TestDataDir() + "/" + c.file;
    const std::string stream = codectest::FirstFrameStream(path);
    ASSERT_FALSE(stream.empty());
    ZDImage image;
    ASSERT_TRUE(DecodeString(stream, image));
    EXPECT_EQ(image.bits, c.bits);
    codectest::DicomPixels reference;
    ASSERT_TRUE(codectest::ReadDicomPixels(path, reference));
    const int difference = MaxDifference(image, reference);
    EXPECT_GE(difference, 0);
    EXPECT_LE(difference, c.tolerance);
  }
}

TEST(JpegCoder, KnownBadStreamFailsCleanly) {
  ZD_REQUIRE_TESTDATA();
  const std::string stream = codectest::FirstFrameStream(
      zdtest::TestDataDir() + "/transfer-syntaxes/JPEGLossless_1s_1f_i_16_16_bad.dcm");
  ASSERT_FALSE(stream.empty());
  ZDImage image;
  if (!DecodeString(stream, image)) {
    EXPECT_EQ(image.components, 0);
  }
}

}  // namespace
