/*
 * Checks how a file finds its codec, by extension or by leading bytes, and the small helpers
 * around that: UTF-8 file opening, signature matching and progress reporting. The lookups by name
 * and by content fail differently: an unknown extension gives the Unknown codec, while unmatched
 * content gives null. FindDecoder and FindEncoder return null in both cases, because the Unknown
 * codec has no capabilities. Most table tests use a stub table with named codecs, and the
 * signature tests write their own small files into a temporary directory.
 */
#include "image/ZDImageCodec.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "PipeWatch.h"
#include "StubCodecs.h"
#include "TestData.h"
#include "image/ZDFileUtf8.h"

namespace {

// The stream is a temporary, so it is flushed and closed before the path is returned and the file
// can be read at once. Binary mode and the string's own length keep newlines and zero bytes as
// given.
std::string WriteFile(const std::string& dir, const std::string& name, const std::string& bytes) {
  const std::string path = dir + "/" + name;
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

// Keeps a null result apart from the codec that is itself called Unknown, a difference the tests
// below rely on.
std::string NameOf(const ZDImageCodec* codec) { return codec ? codec->GetName() : "(null)"; }

TEST(ZDImageCodecTable, ProgramTableHoldsTheUnknownCodec) {
  const ZDImageCodecTable& table = ZDImageCodecTable::Standard();
  EXPECT_EQ(&ZDImageCodecTable::Current(), &table);
  const ZDImageCodec* unknown = ZDImageCodec::FindById(kZDCodecUnknown);
  ASSERT_NE(unknown, nullptr);
  EXPECT_STREQ(unknown->GetName(), "Unknown");
  EXPECT_EQ(unknown->GetCapabilities(), 0);
  EXPECT_EQ(unknown->GetExtensions()[0], nullptr);
  EXPECT_EQ(unknown->GetSignatures(), nullptr);
  // An id without a codec of its own falls back to the Unknown codec, so this lookup does not give
  // null here.
  EXPECT_EQ(ZDImageCodec::FindById(7), unknown);
  EXPECT_EQ(ZDImageCodec::FindForFile("a.xyz", false), unknown);
  EXPECT_EQ(ZDImageCodec::FindDecoder("a.xyz", 0), nullptr);
  EXPECT_EQ(ZDImageCodec::FindEncoder("a.xyz"), nullptr);
  EXPECT_EQ(ZDImageCodec::GetTypeIdByExtension(""), kZDCodecUnknown);
  // A file that cannot be opened matches no signature.
  EXPECT_EQ(ZDImageCodec::FindForFile("/no/such/file.dcm", true), nullptr);
  EXPECT_EQ(ZDImageCodec::GetTypeIdByContent("/no/such/file.dcm"), kZDCodecUnknown);
}

TEST(ZDImageCodecTable, DetectionByExtension) {
  zdtest::StubCodecTable stubs;
  const ZDImageCodecTable& table = stubs.table();
  // The comparison ignores case and uses only the part after the last dot of the file name:
  // archive.tar.dcm is DICOM, and the dot in dir.old/file belongs to the directory. The extension
  // must match as a whole, so neither x.jpgx nor x.dc is accepted. An empty path gives null, not
  // Unknown.
  struct Case {
    const char* path;
    const char* codec;
  } cases[] = {
      {"photo.JPG", "JPEG"},         {"/a/b/photo.jpe", "JPEG"},  {"scan.tiff", "TIFF"},
      {"x.Png", "PNG"},              {"x.bmp", "BMP"},            {"archive.tar.dcm", "DICOM"},
      {"pano.crPano", "DICOM"},      {"x.sc", "DICOM"},           {"x.jp2", "JPEG2000"},
      {"x.j2k", "JPEG2000"},         {"dir.old/file", "Unknown"},  {"noextension", "Unknown"},
      {"x.", "Unknown"},             {"x.jpgx", "Unknown"},       {"x.dc", "Unknown"},
      {"", "(null)"},
  };
  for (const auto& c : cases) EXPECT_EQ(NameOf(table.FindForFile(c.path, false)), c.codec) << c.path;

  EXPECT_EQ(table.GetTypeIdByExtension("a.bmp"), kZDCodecBmp);
  EXPECT_EQ(table.GetTypeIdByExtension(""), kZDCodecUnknown);
  EXPECT_EQ(NameOf(table.FindById(kZDCodecJpeg2000)), "JPEG2000");
  EXPECT_EQ(NameOf(table.FindById(6)), "Unknown");
  EXPECT_EQ(NameOf(table.FindById(7)), "Unknown");
  EXPECT_EQ(NameOf(table.FindEncoder("out.tif")), "TIFF");
  // An unknown extension reaches the unknown codec, which can neither read nor write.
  EXPECT_EQ(table.FindDecoder("dir.old/file", 0), nullptr);
  EXPECT_EQ(table.FindEncoder("out.txt"), nullptr);
}

TEST(ZDImageCodecTable, DetectionByContentOfRealDicomFiles) {
  ZD_REQUIRE_TESTDATA();
  zdtest::StubCodecTable stubs;
  const ZDImageCodecTable& table = stubs.table();
  const std::string data = zdtest::TestDataDir();
  // Files without any extension, and files whose pixels are JPEG or JPEG 2000 inside.
  for (const char* name : {"/ct-head-phantom-28/I10", "/transfer-syntaxes/JPEGBaseline_1s_1f_u_08_08.dcm",
                           "/transfer-syntaxes/US1_J2KR.dcm"}) {
    EXPECT_EQ(NameOf(table.FindForFile(data + name, true)), "DICOM") << name;
    EXPECT_EQ(table.GetTypeIdByContent(data + name), kZDCodecDicom);
  }

  // A DICOM file named .jpg is read as DICOM only when detection by content is asked for.
  const std::string dir = zdtest::MakeTempDir();
  const std::string jpgNamed =
      WriteFile(dir, "slice.jpg", zdtest::ReadFileBytes(data + "/ct-head-phantom-28/I10"));
  // One file gives two answers: the name says JPEG, and the signature behind the 128-byte preamble
  // says DICOM. The flag alone decides which is believed.
  EXPECT_EQ(NameOf(table.FindDecoder(jpgNamed, 0)), "JPEG");
  EXPECT_EQ(NameOf(table.FindDecoder(jpgNamed, kZDDetectByContent)), "DICOM");
  ZDImage image;
  ASSERT_TRUE(image.Read(jpgNamed, kZDDetectByContent));
  EXPECT_EQ(stubs.call.codec, "DICOM");
  // The path reaches the codec unchanged, so detection does not rename or copy the file.
  EXPECT_EQ(stubs.call.path, jpgNamed);
}

TEST(ZDImageCodecTable, DicomFilesWithoutTheDicmSignature) {
  ZD_REQUIRE_PYDICOM();
  zdtest::StubCodecTable stubs;
  const std::string noMeta = zdtest::PydicomDir() + "/no_meta.dcm";
  EXPECT_EQ(stubs.table().FindForFile(noMeta, true), nullptr);
  EXPECT_EQ(stubs.table().GetTypeIdByContent(noMeta), kZDCodecUnknown);
  // Detection by content does not fall back to the extension: the file is named .dcm, yet no
  // decoder is found until the flag is left out.
  EXPECT_EQ(stubs.table().FindDecoder(noMeta, kZDDetectByContent), nullptr);
  EXPECT_EQ(NameOf(stubs.table().FindDecoder(noMeta, 0)), "DICOM");
  // This file's preamble is a TIFF header: TIFF comes first in the table and wins.
  EXPECT_EQ(NameOf(stubs.table().FindForFile(zdtest::PydicomDir() + "/CT_small.dcm", true)),
            "TIFF");
}

TEST(ZDImageCodecTable, DetectionBySignature) {
  zdtest::StubCodecTable stubs;
  const ZDImageCodecTable& table = stubs.table();
  const std::string dir = zdtest::MakeTempDir();
  // A DICOM file starts with a 128-byte preamble followed by DICM, so 132 bytes are the least that
  // can match. The case cut to 131 bytes checks a read that ends inside the signature.
  const std::string dicomLike = std::string(128, '\0') + "DICM";
  struct Case {
    std::string bytes;
    const char* codec;
  } cases[] = {
      {"\xFF\xD8\xFF\xE0rest", "JPEG"},
      {std::string("II*\0", 4) + "rest", "TIFF"},
      {std::string("MM\0*", 4) + "rest", "TIFF"},
      {"\x89PNG\r\n\x1A\nrest", "PNG"},
      {"BM rest", "BMP"},
      {dicomLike, "DICOM"},
      {dicomLike.substr(0, 131), "(null)"},  // one byte short of the signature
      {"\xFF\x4F\xFF\x51rest", "JPEG2000"},
      {std::string("\0\0\0\x0C" "jP  \r\n\x87\n", 12), "JPEG2000"},
      {"\xFF", "(null)"},
      {"", "(null)"},
      {"plain text", "(null)"},
  };
  int n = 0;
  for (const auto& c : cases) {
    // The extension .bin belongs to no codec, so only the bytes can decide. The counter has
    // already moved on when a failure is printed: file0.bin is reported as 1.
    const std::string path = WriteFile(dir, "file" + std::to_string(n++) + ".bin", c.bytes);
    EXPECT_EQ(NameOf(table.FindForFile(path, true)), c.codec) << n;
  }
  EXPECT_EQ(table.FindForFile(dir + "/absent.jpg", true), nullptr);
  EXPECT_EQ(table.FindForFile("", true), nullptr);
}

TEST(ZDImageCodec, MatchSignatureRestoresThePosition) {
  const std::string dir = zdtest::MakeTempDir();
  const std::string path = WriteFile(dir, "f", "abcdefgh");
  FILE* file = OpenFileUtf8(path, "rb");
  ASSERT_NE(file, nullptr);
  const uint8_t de[] = {'d', 'e'};
  // The fields are offset, length and bytes. In abcdefgh the pair d, e starts at offset 3; at 4
  // the bytes are e, f, and at 7 only h is left, too few for a length of 2.
  const ZDImageSignature atThree{3, 2, de}, atFour{4, 2, de}, beyond{7, 2, de};
  const ZDImageSignature noBytes{3, 2, nullptr}, noLength{3, 0, de};
  EXPECT_TRUE(ZDImageCodec::MatchSignature(&atThree, file));
  EXPECT_FALSE(ZDImageCodec::MatchSignature(&atFour, file));
  EXPECT_FALSE(ZDImageCodec::MatchSignature(&beyond, file));
  EXPECT_FALSE(ZDImageCodec::MatchSignature(&noBytes, file));
  EXPECT_FALSE(ZDImageCodec::MatchSignature(&noLength, file));
  EXPECT_FALSE(ZDImageCodec::MatchSignature(nullptr, file));
  EXPECT_FALSE(ZDImageCodec::MatchSignature(&atThree, nullptr));
  // The position is checked after matches, mismatches and a read past the end alike. It has to be
  // back at the start so that several signatures can be tried on one open file.
  EXPECT_EQ(std::ftell(file), 0);
  // Offsets count from the current position.
  std::fseek(file, 1, SEEK_SET);
  // Starting from position 1, an offset of 2 lands on byte 3, where d, e begins. Afterwards the
  // position is 1 again, not 0.
  const ZDImageSignature twoOn{2, 2, de};
  EXPECT_TRUE(ZDImageCodec::MatchSignature(&twoOn, file));
  EXPECT_EQ(std::ftell(file), 1);
  std::fclose(file);
}

TEST(ZDFileUtf8, OpensUtf8Paths) {
  const std::string dir = zdtest::MakeTempDir();
  // The name mixes a two-byte and a three-byte UTF-8 character with a space.
  const std::string path = WriteFile(dir, "r\xC3\xB6ntgen \xE6\xAD\xAF.dcm", "x");
  EXPECT_TRUE(FileIsReadable(path));
  EXPECT_FALSE(FileIsReadable(dir + "/missing"));
  EXPECT_FALSE(FileIsReadable(""));
  // An empty mode or a null path gives a null result, so callers need only one check.
  EXPECT_EQ(OpenFileUtf8(path, ""), nullptr);
  EXPECT_EQ(FOpenUtf8(nullptr, "rb"), nullptr);
  FILE* file = OpenFileUtf8(path, "rb");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(std::fgetc(file), 'x');
  std::fclose(file);
}

// A pipe named like a picture of each format: every decoder and the header probe refuse it at
// once (opening a pipe to read waits for a writer, for ever).
TEST(ZDFileUtf8, PipesAreRefusedWithoutBeingOpened) {
  const std::string dir = zdtest::MakeTempDir();
  // Each name goes through the same four steps: the readable check, loading by extension, loading
  // by content and the header probe. The images are temporaries, so no state passes from one
  // attempt to the next.
  for (const char* name : {"a.png", "a.tif", "a.jpg", "a.j2k", "a.bmp", "a.dcm", "a.vol"}) {
    SCOPED_TRACE(name);
    const std::string pipe = dir + "/" + name;
    ASSERT_TRUE(zdtest::MakePipe(pipe));
    EXPECT_FALSE(zdtest::ReadWithoutWaitingOn(pipe, [&] { return FileIsReadable(pipe); },
                                              "the readable check"));
    EXPECT_FALSE(zdtest::ReadWithoutWaitingOn(
        pipe, [&] { return ZDImage().Load(pipe, nullptr, nullptr, 0); }, "the load by name"));
    EXPECT_FALSE(zdtest::ReadWithoutWaitingOn(
        pipe, [&] { return ZDImage().Load(pipe, nullptr, nullptr, kZDDetectByContent); },
        "the load by content"));
    EXPECT_FALSE(zdtest::ReadWithoutWaitingOn(
        pipe, [&] { return ZDBuffer2DInfo().ReadInfo(pipe, 0); }, "the header probe"));
  }
}

// Collects the rows reported, and answer is what the callback returns, which lets the test ask for
// a stop.
struct Progress {
  std::vector<int> rows;
  bool answer = true;
};

// The user pointer must be a Progress, since it is cast back without a check.
bool RecordRow(const ZDBuffer2D*, int row, void* user) {
  auto* p = static_cast<Progress*>(user);
  p->rows.push_back(row);
  return p->answer;
}

TEST(ZDImageProgress, PercentToRows) {
  ZDImage image;
  Progress progress;
  ZDImageProgress receiver(&image, &RecordRow, &progress);
  // The receiver keeps the buffer's address and reads the height at each call, so it may be
  // created before the image is allocated. The callback runs even now and reports row 0.
  EXPECT_TRUE(receiver.OnProgress(50));  // before allocation the height is 0
  ASSERT_TRUE(image.AllocateImage(10, 333, 1, 8, 0));
  EXPECT_TRUE(receiver.OnProgress(0));
  EXPECT_TRUE(receiver.OnProgress(50));
  EXPECT_TRUE(receiver.OnProgress(99));
  EXPECT_TRUE(receiver.OnProgress(100));
  // The row is height * percent / 100 rounded down: 333 * 50 / 100 gives 166 and 99 percent gives
  // 329. At 100 percent it equals the height, one past the last row, so it must not be used as a
  // row index.
  EXPECT_EQ(progress.rows, (std::vector<int>{0, 0, 166, 329, 333}));
  progress.answer = false;
  // The callback's refusal is passed on to the caller as false; the row is still recorded, as the
  // sixth entry.
  EXPECT_FALSE(receiver.OnProgress(10));

  // Without a callback or without a buffer there is nothing to report, and the answer is to carry
  // on. The count staying at 6 shows that RecordRow was not called.
  ZDImageProgress noCallback(&image, nullptr, &progress);
  EXPECT_TRUE(noCallback.OnProgress(10));
  ZDImageProgress noBuffer(nullptr, &RecordRow, &progress);
  EXPECT_TRUE(noBuffer.OnProgress(10));
  EXPECT_EQ(progress.rows.size(), 6u);
  // The base class also answers true, so a receiver that does not override OnProgress never stops
  // the work.
  ZDCodecProgress base;
  EXPECT_TRUE(base.OnProgress(3));
}

}  // namespace
