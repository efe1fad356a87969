#include <dcmtk/dcmdata/dctk.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "CodecReference.h"
#include "CodecTestData.h"
#include "TestData.h"
#include "image/ZDDicom.h"

namespace {

std::string Pydicom(const std::string& name) {
  return zdtest::PydicomDir() + "/" + name;
}
std::string Shared(const std::string& name) {
  return zdtest::TestDataDir() + "/" + name;
}

// Offset of the pixel data element of an explicit VR little endian file.
size_t PixelDataOffset(const std::string& bytes) {
  return bytes.find(std::string("\xE0\x7F\x10\x00O", 5));
}

// What the codec must make of a DICOM file's first frame: the samples as DCMTK reads them from
// the file or from its decompressed twin, of which only the bits stored of the file's own
// description count, MONOCHROME1 inverted and signed samples given a bias of half their range.
struct Reference {
  codectest::DicomPixels pixels;
  int bitsStored = 0;
  bool isSigned = false;
  bool monochrome1 = false;

  bool Read(const std::string& path, const std::string& samplesPath) {
    DcmFileFormat file;
    if (file.loadFile(path.c_str()).bad()) return false;
    Uint16 stored = 0, representation = 0;
    OFString photometric;
    file.getDataset()->findAndGetUint16(DCM_BitsStored, stored);
    file.getDataset()->findAndGetUint16(DCM_PixelRepresentation, representation);
    file.getDataset()->findAndGetOFString(DCM_PhotometricInterpretation, photometric);
    bitsStored = stored;
    isSigned = representation != 0;
    monochrome1 = photometric == "MONOCHROME1";
    return codectest::ReadDicomPixels(samplesPath, pixels);
  }

  uint32_t Expected(int c, int x, int y) const {
    const uint32_t mask = bitsStored >= 16 ? 0xFFFF : (1u << bitsStored) - 1;
    uint32_t v = pixels.At(c, x, y) & mask;
    if (monochrome1) v = mask - v;
    if (isSigned && pixels.bitsAllocated == 16) v ^= (mask + 1) / 2;
    return v;
  }
};

::testing::AssertionResult Matches(const ZDImage& image, const Reference& reference,
                                   int tolerance) {
  const codectest::DicomPixels& p = reference.pixels;
  if (image.width != p.columns || image.height != p.rows || image.components != p.samples ||
      image.bits != reference.bitsStored)
    return ::testing::AssertionFailure()
           << "image " << image.width << "x" << image.height << "x" << image.components << "/"
           << image.bits << ", reference " << p.columns << "x" << p.rows << "x" << p.samples << "/"
           << reference.bitsStored;
  int worst = 0;
  for (int c = 0; c < image.components; ++c)
    for (int y = 0; y < image.height; ++y)
      for (int x = 0; x < image.width; ++x)
        worst = std::max(worst, std::abs(static_cast<int>(codectest::SampleAt(image, c, x, y)) -
                                         static_cast<int>(reference.Expected(c, x, y))));
  if (worst <= tolerance) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "largest difference " << worst;
}

class DicomCodec : public ::testing::Test {
 protected:
  // Loads `file` and compares it with DCMTK's reading of the samples of `reference` (the file
  // itself when empty).
  void ExpectLoadsAs(const std::string& file, const std::string& reference, int tolerance = 0) {
    SCOPED_TRACE(file);
    Reference expected;
    ASSERT_TRUE(expected.Read(file, reference.empty() ? file : reference)) << reference;
    ZDImage image;
    zdtest::RowLog log;
    ASSERT_TRUE(codec_.Load(image, file, zdtest::LogRow, &log, 0));
    const std::vector<int>& rows = log.rows;
    EXPECT_TRUE(Matches(image, expected, tolerance));
    // Progress is reported per row of the copy (per row of each plane for planar data), not
    // while decoding.
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.front(), 0);
    EXPECT_EQ(rows.back(), image.height - 1);
    EXPECT_TRUE(std::is_sorted(rows.begin(), rows.end()));
    ZDBuffer2DInfo info;
    ASSERT_TRUE(codec_.ReadInfo(info, file, 0));
    EXPECT_EQ(info.width, image.width);
    EXPECT_EQ(info.bits, image.bits);  // bits stored, not bits allocated
  }

  // The file decompressed by an independent tool, or "" when the tool fails.
  std::string DecompressedBy(const std::string& tool, const std::string& file) {
    const std::string out = dir_ + "/decompressed.dcm";
    return zdtest::RunTool(tool + " " + zdtest::ShellQuote(file) + " " + zdtest::ShellQuote(out))
               ? out
               : std::string();
  }

  std::string Write(const std::string& bytes) { return zdtest::WriteBytes(dir_, "t.dcm", bytes); }

  const ZDImageCodec_Dicom codec_;
  std::string dir_ = zdtest::MakeTempDir();
};

TEST_F(DicomCodec, NativeFilesMatchDcmtk) {
  ZD_REQUIRE_TESTDATA();
  ZD_REQUIRE_PYDICOM();
  const std::string files[] = {
      Pydicom("CT_small.dcm"),           // signed 16-bit
      Pydicom("MR_small_implicit.dcm"),  // implicit VR
      Pydicom("MR_small_padded.dcm"),
      Pydicom("SC_rgb_small_odd.dcm"),           // RGB, odd size
      Pydicom("ExplVR_BigEnd.dcm"),              // big endian 8-bit, planar RGB
      Pydicom("SC_rgb_jpeg_dcmd.dcm"),           // implicit VR RGB
      Shared("transfer-syntaxes/693_UNCR.dcm"),  // signed, 14 bits stored
      Shared("transfer-syntaxes/US1_UNCR.dcm"),
      Shared("transfer-syntaxes/mlut_18.dcm"),  // signed 12 of 16 bits
      Shared("transfer-syntaxes/vlut_04.dcm"),
      Shared("transfer-syntaxes/emri_small.dcm"),  // enhanced multi-frame: frame 1
      Shared("transfer-syntaxes/eCT_Supplemental.dcm"),
      Shared("encapsulation/single-frame/CT1_UNC.implicit_little_endian.dcm"),
      Shared("ct-head-phantom-28/I10"),
  };
  for (const std::string& file : files) ExpectLoadsAs(file, "");
}

TEST_F(DicomCodec, JpegFilesMatchDcmtkDecoding) {
  ZD_REQUIRE_TESTDATA();
  ZD_REQUIRE_PYDICOM();
  struct Case {
    std::string file;
    int tolerance;
  } cases[] = {
      {Shared("transfer-syntaxes/JPEGLosslessP14SV1_1s_1f_u_08_08.dcm"), 0},
      {Shared("transfer-syntaxes/JPEGLosslessP14SV1_1s_1f_u_16_16.dcm"), 0},
      {Shared("transfer-syntaxes/JPEGLossless_1s_1f_u_16_12.dcm"), 0},
      {Shared("transfer-syntaxes/JPEG-LL.dcm"), 0},
      {Pydicom("SC_rgb_jpeg_gdcm.dcm"), 0},  // lossless RGB
      {Pydicom("JPEG-lossy.dcm"), 0},        // 12-bit extended: the same IJG arithmetic
      {Pydicom("JPGExtended.dcm"), 0},
      // Two frames over several fragments without offset table: the first frame.
      {Shared("encapsulation/multi-frame/CT0012.fragmented_no_bot_jpeg_lossless.57.dcm"), 0},
      {Shared("encapsulation/multi-frame/CT0012.fragmented_no_bot_jpeg_lossless.70.dcm"), 0},
      {Shared("encapsulation/multi-frame/CT0012.fragmented_no_bot_jpeg_baseline.51.dcm"), 0},
  };
  for (const Case& k : cases) ExpectLoadsAs(k.file, "", k.tolerance);
  // Lossless frames are the very pixels of the uncompressed twin.
  ExpectLoadsAs(Shared("encapsulation/multi-frame/CT0012.fragmented_no_bot_jpeg_lossless.70.dcm"),
                Shared("encapsulation/multi-frame/CT0012.explicit_little_endian.dcm"));
}

TEST_F(DicomCodec, Jpeg2000FilesMatchTheirDecodedTwins) {
  ZD_REQUIRE_TESTDATA();
  ZD_REQUIRE_PYDICOM();
  ExpectLoadsAs(Shared("transfer-syntaxes/693_J2KI.dcm"), Shared("transfer-syntaxes/693_UNCI.dcm"));
  ExpectLoadsAs(Pydicom("JPEG2000.dcm"), Shared("transfer-syntaxes/JPEG2000_UNC.dcm"));
  ExpectLoadsAs(Pydicom("MR_small_jp2klossless.dcm"), Pydicom("MR_small.dcm"));
  ExpectLoadsAs(Shared("transfer-syntaxes/emri_small_jpeg_2k_lossless.dcm"),
                Shared("transfer-syntaxes/emri_small.dcm"));
}

TEST_F(DicomCodec, Jpeg2000FilesMatchGdcmDecoding) {
  ZD_REQUIRE_TESTDATA();
  ZD_REQUIRE_PYDICOM();
  ZD_REQUIRE_TOOL("gdcmconv");
  const std::string files[] = {
      Shared("transfer-syntaxes/693_J2KR.dcm"),
      Shared("transfer-syntaxes/ELSCINT1_JP2vsJ2K.dcm"),  // JP2 header around the codestream
      Shared("transfer-syntaxes/MAROTECH_CT_JP2Lossy.dcm"),
      Shared("transfer-syntaxes/TOSHIBA_J2K_OpenJPEGv2Regression.dcm"),
      Shared("transfer-syntaxes/TOSHIBA_J2K_SIZ1_PixRep0.dcm"),
      Pydicom("SC_rgb_gdcm_KY.dcm"),
  };
  for (const std::string& file : files) {
    const std::string reference = DecompressedBy("gdcmconv --raw", file);
    ASSERT_FALSE(reference.empty()) << file;
    ExpectLoadsAs(file, reference);
  }
}

TEST_F(DicomCodec, FilesThatCannotBeShownFail) {
  ZD_REQUIRE_TESTDATA();
  ZD_REQUIRE_PYDICOM();
  const std::string files[] = {
      Shared("transfer-syntaxes/JPEGBaseline_1s_1f_u_08_08.dcm"),  // baseline JPEG
      Shared("transfer-syntaxes/CT1_JLSN.dcm"),                    // JPEG-LS
      Shared("transfer-syntaxes/emri_small_RLE.dcm"),              // run-length
      Shared("transfer-syntaxes/HTJ2KLossless_08_RGB.dcm"),        // high-throughput J2K
      Shared("transfer-syntaxes/US1_J2KR.dcm"),                    // YBR_RCT
      Shared("transfer-syntaxes/emri_small_big_endian.dcm"),       // big endian 16-bit
      Shared("transfer-syntaxes/bad_sequence.dcm"),  // 16-bit precision stream, 12 bits stored
      Shared("encapsulation/single-frame/CT1_UNC.fragmented_bot_jpeg_ls.80.dcm"),
      Pydicom("SC_ybr_full_422_uncompressed.dcm"),
      Pydicom("liver_1frame.dcm"),   // 1-bit samples
      Pydicom("rtdose_1frame.dcm"),  // 32-bit samples
      Pydicom("image_dfl.dcm"),      // deflated data set
      Pydicom("rtplan.dcm"),         // no picture at all
      Pydicom("JPEG2000-embedded-sequence-delimiter.dcm"),
  };
  for (const std::string& file : files) {
    ZDImage image;
    EXPECT_FALSE(codec_.Load(image, file, nullptr, nullptr, 0)) << file;
    EXPECT_FALSE(image.IsValid()) << file;
  }
  // A damaged lossless stream either decodes to something or fails, but never reads past it.
  ZDImage image;
  codec_.Load(image, Shared("transfer-syntaxes/JPEGLossless_1s_1f_i_16_16_bad.dcm"), nullptr,
              nullptr, 0);
}

TEST_F(DicomCodec, TruncatedFilesFail) {
  ZD_REQUIRE_TESTDATA();
  ZD_REQUIRE_PYDICOM();
  ZDImage image;
  EXPECT_FALSE(codec_.Load(image, Pydicom("MR_truncated.dcm"), nullptr, nullptr, 0));
  const std::string files[] = {
      Pydicom("MR_small.dcm"), Pydicom("MR_small_jp2klossless.dcm"),
      Shared("encapsulation/multi-frame/CT0012.fragmented_no_bot_jpeg_lossless.70.dcm"),
      Pydicom("SC_rgb_jpeg_gdcm.dcm")};
  for (const std::string& file : files) {
    const std::string bytes = zdtest::ReadFileBytes(file);
    ASSERT_FALSE(bytes.empty()) << file;
    // Cuts in the preamble, the meta header, the description, the pixel data element's header,
    // its items and its samples.
    const size_t pixel = PixelDataOffset(bytes);
    ASSERT_NE(pixel, std::string::npos) << file;
    for (size_t cut : {size_t{0}, size_t{100}, size_t{133}, size_t{300}, pixel + 6, pixel + 13,
                       pixel + 22, pixel + 40, (pixel + bytes.size()) / 2}) {
      ZDImage partial;
      EXPECT_FALSE(codec_.Load(partial, Write(bytes.substr(0, cut)), nullptr, nullptr, 0))
          << file << " cut at " << cut;
    }
  }
}

// Offset of the first occurrence of a tag's bytes (little endian) followed by `vr`.
size_t FindElement(const std::string& bytes, uint16_t group, uint16_t element, const char* vr) {
  std::string tag;
  tag += static_cast<char>(group & 0xFF), tag += static_cast<char>(group >> 8);
  tag += static_cast<char>(element & 0xFF), tag += static_cast<char>(element >> 8);
  return bytes.find(tag + vr);
}

TEST_F(DicomCodec, LengthsPastTheEndFail) {
  ZD_REQUIRE_PYDICOM();
  const std::string bytes = zdtest::ReadFileBytes(Pydicom("MR_small_jp2klossless.dcm"));
  const size_t pixel = PixelDataOffset(bytes);
  ASSERT_NE(pixel, std::string::npos);
  struct Case {
    const char* what;
    size_t offset;
    std::string value;
  } cases[] = {
      // The fragment item's length (behind the empty offset table) far past the end.
      {"fragment length", pixel + 12 + 8 + 4, std::string("\xF0\xFF\xFF\x7F", 4)},
      // The offset table's length past the end.
      {"offset table length", pixel + 12 + 4, std::string("\x00\x00\x00\x40", 4)},
      // An item tag that is no item: the walk of the encapsulated data must fail.
      {"broken item tag", pixel + 12 + 8, std::string("\xFE\xFF\x0D\xE0", 4)},
      // A description element whose length runs far past the end.
      {"rows length", FindElement(bytes, 0x0028, 0x0010, "US") + 6, std::string("\xFF\xFF", 2)},
  };
  for (const Case& k : cases) {
    std::string damaged = bytes;
    damaged.replace(k.offset, k.value.size(), k.value);
    ZDImage image;
    EXPECT_FALSE(codec_.Load(image, Write(damaged), nullptr, nullptr, 0)) << k.what;
  }

  // A sequence of undefined length nested far deeper than any real file: refused, no stack
  // exhaustion.
  std::string nested = bytes.substr(0, FindElement(bytes, 0x0028, 0x0002, "US"));
  for (int i = 0; i < 100000; ++i)
    nested +=
        std::string("\x09\x00\x10\x00SQ\0\0\xFF\xFF\xFF\xFF\xFE\xFF\x00\xE0\xFF\xFF\xFF\xFF", 20);
  ZDImage image;
  EXPECT_FALSE(codec_.Load(image, Write(nested), nullptr, nullptr, 0));
}

TEST_F(DicomCodec, FileWithoutPreambleOrMetaHeader) {
  ZD_REQUIRE_PYDICOM();
  const std::string bytes = zdtest::ReadFileBytes(Pydicom("MR_small.dcm"));
  // Behind the meta header: its group length element and the length it gives.
  ASSERT_EQ(bytes.substr(132, 6), std::string("\x02\x00\x00\x00UL", 6));
  const size_t dataSet =
      144 + static_cast<uint8_t>(bytes[140]) + 256 * static_cast<uint8_t>(bytes[141]);
  ASSERT_EQ(bytes.substr(dataSet, 2), std::string("\x08\x00", 2));
  ZDImage withMeta, without;
  ASSERT_TRUE(codec_.Load(withMeta, Pydicom("MR_small.dcm"), nullptr, nullptr, 0));
  ASSERT_TRUE(codec_.Load(without, Write(bytes.substr(dataSet)), nullptr, nullptr, 0));
  EXPECT_TRUE(zdtest::SamePixels(withMeta, without));

  // Anything else at byte 0 is no DICOM data.
  EXPECT_FALSE(
      codec_.Load(without, Write("\x10\x00" + bytes.substr(dataSet + 2)), nullptr, nullptr, 0));
}

}  // namespace
