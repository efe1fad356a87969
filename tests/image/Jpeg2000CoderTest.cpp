// JPEG 2000 coders: lossless round trips, container formats, components the decoder refuses,
// real codestreams against their decoded references, malformed input.
#include <gtest/gtest.h>
#include <openjpeg.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "CodecTestData.h"
#include "J2kTestStreams.h"
#include "TestData.h"
#include "image/ZDCodecUtils.h"
#include "image/ZDImageCoders.h"
#include "image/ZDJpeg2000.h"

namespace {

using codectest::FillPattern;
using codectest::MaxDifference;
using codectest::SampleAt;

bool DecodeBytes(const std::string& bytes, ZDImage& image) {
  ZDImageDecoderJpeg2000 decoder(nullptr, &image);
  return decoder.DecodeMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), false);
}

std::string EncodeBytes(const ZDImage& image) {
  ZDImageEncoderJpeg2000 encoder(image, nullptr);
  uint8_t* data = nullptr;
  size_t size = 0;
  if (!encoder.EncodeMemory(data, size)) return std::string();
  std::string bytes(reinterpret_cast<char*>(data), size);
  delete[] data;
  return bytes;
}

TEST(Jpeg2000Coder, RoundTripsLosslessly) {
  for (int components : {1, 3})
    for (int bits : {8, 12, 16}) {
      SCOPED_TRACE(testing::Message() << components << "x" << bits);
      ZDImage source;
      FillPattern(source, 45, 31, components, bits);
      const std::string bytes = EncodeBytes(source);
      ASSERT_EQ(J2kDetectFormat(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()),
                kZDJ2kCodestream);
      ZDImage decoded;
      ASSERT_TRUE(DecodeBytes(bytes, decoded));
      EXPECT_EQ(decoded.bits, bits <= 8 ? 8 : 16);  // written with the storage precision
      EXPECT_EQ(MaxDifference(source, decoded), 0);
    }
  // Pictures smaller than the usual six resolutions allow.
  ZDImage tiny;
  FillPattern(tiny, 3, 2, 1, 8);
  ZDImage decoded;
  ASSERT_TRUE(DecodeBytes(EncodeBytes(tiny), decoded));
  EXPECT_EQ(MaxDifference(tiny, decoded), 0);
}

TEST(Jpeg2000Coder, FileFormatFollowsTheExtension) {
  ZDImage source;
  FillPattern(source, 20, 10, 3, 8);
  const std::string dir = zdtest::MakeTempDir();
  struct Case {
    const char* name;
    int format;
  } cases[] = {{"a.jp2", kZDJ2kJp2}, {"b.JP2", kZDJ2kJp2}, {"c.j2k", kZDJ2kCodestream},
               {"d.jpc", kZDJ2kCodestream}, {"e", kZDJ2kCodestream}};
  for (const Case& c : cases) {
    const std::string path = dir + "/" + c.name;
    ZDImageEncoderJpeg2000 encoder(source, nullptr);
    ASSERT_TRUE(encoder.EncodeFile(path)) << c.name;
    const std::string bytes = zdtest::ReadFileBytes(path);
    EXPECT_EQ(J2kDetectFormat(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()),
              c.format)
        << c.name;
    ZDDecoderJpeg2000 header(nullptr);
    ASSERT_TRUE(header.DecodeFile(path, true));
    EXPECT_EQ(header.width, 20);
    EXPECT_EQ(header.height, 10);
    EXPECT_EQ(header.components, 3);
    EXPECT_EQ(header.bits, 8);
    ZDImage decoded;
    ZDImageDecoderJpeg2000 decoder(nullptr, &decoded);
    ASSERT_TRUE(decoder.DecodeFile(path, false));
    EXPECT_EQ(MaxDifference(source, decoded), 0);
  }
  EXPECT_FALSE(ZDImageEncoderJpeg2000(source, nullptr).EncodeFile("/dev/full"));
}

TEST(Jpeg2000Coder, FormatDetection) {
  std::vector<uint8_t> jp2 = {0x00, 0x00, 0x00, 0x0C, 0x6A, 0x50, 0x20, 0x20, 0x0D, 0x0A, 0x87, 0x0A,
                              0x00, 0x00, 0x00, 0x14, 0x66, 0x74, 0x79, 0x70, 0x6A, 0x70, 0x32};
  EXPECT_EQ(J2kDetectFormat(jp2.data(), jp2.size()), kZDJ2kJp2);
  jp2[22] = 0x78;  // brand "jpx"
  EXPECT_EQ(J2kDetectFormat(jp2.data(), jp2.size()), kZDJ2kUnknown);
  const uint8_t codestream[] = {0xFF, 0x4F, 0x00};
  EXPECT_EQ(J2kDetectFormat(codestream, sizeof codestream), kZDJ2kCodestream);
  EXPECT_EQ(J2kDetectFormat(nullptr, 0), kZDJ2kUnknown);
  ZDDecoderJpeg2000 decoder(nullptr);
  EXPECT_FALSE(decoder.DecodeMemory(jp2.data(), jp2.size(), true));
  EXPECT_EQ(J2kFormatFromExtension("x.Jp2"), kZDJ2kJp2);
  EXPECT_EQ(J2kFormatFromExtension("dir.jp2/x"), kZDJ2kCodestream);
}

// A codestream made with OpenJPEG directly, with components the decoder cannot lay out.
std::string OddCodestream(int components, int subsampling) {
  std::vector<opj_image_cmptparm_t> parameters(components);
  for (auto& p : parameters) {
    std::memset(&p, 0, sizeof p);
    p.dx = p.dy = 1;
    p.w = 32;
    p.h = 32;
    p.prec = 8;
  }
  parameters.back().dx = parameters.back().dy = subsampling;
  parameters.back().w = parameters.back().h = 32 / subsampling;
  opj_image_t* image = opj_image_create(components, parameters.data(), OPJ_CLRSPC_UNSPECIFIED);
  image->x1 = image->y1 = 32;
  for (int c = 0; c < components; ++c)
    for (OPJ_UINT32 i = 0; i < image->comps[c].w * image->comps[c].h; ++i)
      image->comps[c].data[i] = static_cast<OPJ_INT32>((i * 7 + c) & 0xFF);
  const std::string path = zdtest::MakeTempDir() + "/odd.j2k";
  opj_cparameters_t settings;
  opj_set_default_encoder_parameters(&settings);
  settings.numresolution = 3;
  opj_codec_t* codec = opj_create_compress(OPJ_CODEC_J2K);
  opj_setup_encoder(codec, &settings, image);
  opj_stream_t* stream = opj_stream_create_default_file_stream(path.c_str(), OPJ_FALSE);
  const bool ok = opj_start_compress(codec, image, stream) && opj_encode(codec, stream) &&
                  opj_end_compress(codec, stream);
  opj_stream_destroy(stream);
  opj_destroy_codec(codec);
  opj_image_destroy(image);
  EXPECT_TRUE(ok);
  return zdtest::ReadFileBytes(path);
}

TEST(Jpeg2000Coder, RefusesComponentsItCannotLayOut) {
  struct Case {
    const char* name;
    int components, subsampling;
  } cases[] = {{"two components", 2, 1}, {"subsampled third component", 3, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string bytes = OddCodestream(c.components, c.subsampling);
    ASSERT_FALSE(bytes.empty());
    ZDDecoderJpeg2000 header(nullptr);
    EXPECT_TRUE(header.DecodeMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), true));
    EXPECT_EQ(header.components, c.components);
    ZDImage image;
    EXPECT_FALSE(DecodeBytes(bytes, image));
    EXPECT_EQ(image.components, 0);
  }
}

TEST(Jpeg2000Coder, TruncatedStreamsNeverReadPastTheirEnd) {
  ZDImage source;
  FillPattern(source, 40, 30, 3, 16);
  const std::string bytes = EncodeBytes(source);
  ASSERT_FALSE(bytes.empty());
  for (size_t cut = 1; cut < bytes.size(); cut += 13) {
    const std::string prefix = bytes.substr(0, cut);
    ZDImage image;
    if (!DecodeBytes(prefix, image)) {
      EXPECT_EQ(image.components, 0);
    }
  }
  ZDImage image;
  EXPECT_FALSE(DecodeBytes(bytes.substr(0, 40), image));
}

// The same codestream in a JP2 file: signature, file type, header (image and colour) and the
// contiguous codestream box.
std::string InJp2(const std::string& codestream, uint32_t width, uint32_t height) {
  std::string s;
  const auto put = [&s](uint32_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) s += static_cast<char>((value >> (8 * i)) & 0xFF);
  };
  put(12, 4);
  s += "jP  ";
  put(0x0D0A870A, 4);
  put(20, 4);
  s += "ftypjp2 ";
  put(0, 4);
  s += "jp2 ";
  put(8 + 22 + 15, 4);
  s += "jp2h";
  put(22, 4);
  s += "ihdr";
  put(height, 4);
  put(width, 4);
  put(1, 2);
  put(15, 1);
  put(7, 1);
  put(0, 1);
  put(0, 1);
  put(15, 4);
  s += "colr";
  put(1, 1);
  put(0, 1);
  put(0, 1);
  put(17, 4);  // grey
  put(8 + static_cast<uint32_t>(codestream.size()), 4);
  s += "jp2c";
  return s + codestream;
}

// An 82-byte codestream declaring 20000 x 20000 took 15.4 GB, one of 110 bytes declaring
// 1024 x 1024 in 2 x 2 precincts (so 1 x 1 code-blocks) 573 MB and six seconds, one of 100 bytes
// declaring 65,025 tiles 617 MB while OpenJPEG read its header, one of 4,314 bytes declaring 48,129
// tiles 274 MB in one block there: the tiles the header declares are checked before OpenJPEG
// reads it (a whole stream holds a tile-part of 14 bytes or more for each tile; 4,096 tiles pass
// whatever the length), and what it would allocate for the picture and the coding style it has
// read before anything is decoded, in a bare codestream and in a JP2 file; a coding
// style of the tile-part header, which the main header does not tell, counts as the costliest.
TEST(Jpeg2000Coder, APictureItsStreamCannotHoldIsRefusedBeforeDecoding) {
  const struct {
    const char* name;
    uint32_t width, height;
    int codeBlock, precincts, tilePrecincts, resolutions;
    bool read;
    uint32_t tileSide = 0;
    size_t dataBytes = 8;
  } cases[] = {
      {"20000 x 20000 in a hundred bytes", 20000, 20000, 6, -1, -1, 1, false},
      {"64 x 64 in the same form", 64, 64, 6, -1, -1, 1, true},
      {"1024 x 1024 in 2 x 2 precincts", 1024, 1024, 2, 1, -1, 6, false},
      {"the same precincts in the tile-part header", 1024, 1024, 6, -1, 1, 6, false},
      {"1024 x 1024 in the usual code-blocks", 1024, 1024, 6, -1, -1, 6, true},
      {"65280 x 65280 in 65,025 tiles", 65280, 65280, 6, -1, -1, 1, false, 256},
      {"1024 x 1024 in 16 tiles", 1024, 1024, 6, -1, -1, 6, true, 256},
      {"880 x 880 in 48,400 tiles in 4,314 bytes", 880, 880, 6, -1, -1, 1, false, 4, 4220},
      {"256 x 256 in 4,096 tiles in as many bytes", 256, 256, 6, -1, -1, 1, true, 4, 4220},
      {"260 x 256 in 4,160 tiles in as many bytes", 260, 256, 6, -1, -1, 1, false, 4, 4220},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string codestream = zdtest::J2kCodestream(
        c.width, c.height, c.codeBlock, c.precincts, c.tilePrecincts, c.resolutions, c.tileSide,
        c.dataBytes);
    ASSERT_LT(codestream.size(), 140u + c.dataBytes);
    for (const std::string& bytes : {codestream, InJp2(codestream, c.width, c.height)}) {
      ZDDecoderJpeg2000 header(nullptr);
      EXPECT_EQ(
          header.DecodeMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), true),
          c.read);
      ZDImage image;
      EXPECT_EQ(DecodeBytes(bytes, image), c.read);
      if (c.read) {
        EXPECT_EQ(image.width, static_cast<int>(c.width));
        EXPECT_EQ(SampleAt(image, 0, 1, 1), 0x8000) << "an empty first tile is mid-grey";
      } else {
        EXPECT_EQ(image.components, 0);
      }
    }
  }
}

// Blank pictures are what a codestream expands most: those of the sizes real images have, made
// by OpenJPEG itself, still decode (a blank 2048 x 2048 picture of 16 bits takes 154 bytes).
TEST(Jpeg2000Coder, BlankPicturesOfRealSizesStillDecode) {
  for (int side : {512, 2048}) {
    SCOPED_TRACE(side);
    ZDImage blank;
    ASSERT_TRUE(blank.AllocateImage(side, side, 1, 16, 0));
    ASSERT_TRUE(ZeroBuffer2D(blank));
    const std::string bytes = EncodeBytes(blank);
    ASSERT_FALSE(bytes.empty());
    EXPECT_LT(bytes.size(), 200u);
    ZDImage decoded;
    ASSERT_TRUE(DecodeBytes(bytes, decoded));
    EXPECT_EQ(MaxDifference(blank, decoded), 0);
  }
}

// Real lossless codestreams against their decoded references.
TEST(Jpeg2000Coder, DecodesRealStreamsLikeTheirReferences) {
  ZD_REQUIRE_TESTDATA();
  const std::string data = zdtest::TestDataDir() + "/transfer-syntaxes/";
  struct Case {
    std::string compressed, reference;
  } cases[] = {
      {data + "693_J2KR.dcm", data + "693_UNCR.dcm"},
      {data + "US1_J2KR.dcm", data + "US1_UNCR.dcm"},
      {data + "emri_small_jpeg_2k_lossless.dcm", data + "emri_small.dcm"},
      {zdtest::PydicomDir() + "/JPEG2000.dcm", data + "JPEG2000_UNC.dcm"},
      {data + "ELSCINT1_JP2vsJ2K.dcm", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.compressed);
    if (c.compressed.rfind("/JPEG2000.dcm") != std::string::npos && zdtest::PydicomDir().empty())
      continue;
    const std::string stream = codectest::FirstFrameStream(c.compressed);
    ASSERT_FALSE(stream.empty());
    ZDImage image;
    ASSERT_TRUE(DecodeBytes(stream, image));
    if (c.reference.empty()) continue;
    codectest::DicomPixels reference;
    ASSERT_TRUE(codectest::ReadDicomPixels(c.reference, reference));
    EXPECT_EQ(MaxDifference(image, reference), 0);
  }
}

TEST(Jpeg2000Coder, FileTransfersHoldWholeFiles) {
  const std::string path = zdtest::MakeTempDir() + "/block.bin";
  const uint8_t bytes[] = {1, 2, 3, 0, 5};
  EXPECT_TRUE(ZDCodecUtils::MemoryToFile(bytes, sizeof bytes).Write(path));
  EXPECT_FALSE(ZDCodecUtils::MemoryToFile(nullptr, 5).Write(path));
  ZDCodecUtils::FileToMemory file;
  ASSERT_TRUE(file.Read(path));
  ASSERT_EQ(file.size, sizeof bytes);
  EXPECT_EQ(std::memcmp(file.data, bytes, sizeof bytes), 0);
  std::ofstream(path, std::ios::trunc).close();
  EXPECT_FALSE(file.Read(path));
  EXPECT_EQ(file.data, nullptr);
}

}  // namespace
