// Content detection of the adapter factory, on made-up headers and on real files.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

#include "TestData.h"
#include "dataaccess/adapters/AdapterFactory.h"
#include "dataaccess/adapters/DataAdapter.h"

using namespace ZenaraDental::DataModule::DataAdapterModule;

namespace {

// 256 bytes with `bytes` at `offset`, then the terminating zero.
std::string Header(std::size_t offset, const std::string& bytes) {
  std::string header(kDetectionBufferSize + 1, '\0');
  // Text reaching past the end makes the string grow: the 28-byte marker placed at 250 gives 278
  // bytes. The resize cuts it back to 257, and the last byte is zeroed again because a character
  // of the marker stood there.
  header.replace(offset, bytes.size(), bytes);
  header.resize(kDetectionBufferSize + 1);
  header[kDetectionBufferSize] = '\0';
  return header;
}

int32_t Detect(const std::string& header) {
  return DetectAdapterKind(reinterpret_cast<const unsigned char*>(header.data()));
}

// Part-10 header of a DICOMDIR: "DICM" and the first three meta elements.
std::string DicomDirMeta(const std::string& sopClassUid) {
  std::string meta("DICM", 4);
  meta += std::string("\x02\x00\x00\x00UL\x04\x00", 8) + std::string("\xC4\x00\x00\x00", 4);
  meta += std::string("\x02\x00\x01\x00OB\x00\x00\x02\x00\x00\x00\x00\x01", 14);
  // The UID starts at byte 166 of the header: 128, plus 4 for "DICM", 12 and 14 for the first two
  // elements, and 8 for the tag, type and length of this one. The length is fixed at 14 hex, the
  // 20 characters of the DICOMDIR UID.
  meta += std::string("\x02\x00\x02\x00UI\x14\x00", 8) + sopClassUid;
  return meta;
}

std::string WriteTemp(const std::string& name, const std::string& bytes) {
  const std::string path = zdtest::MakeTempDir() + "/" + name;
  // The unnamed stream is destroyed at the end of the statement, so the bytes are on disk before
  // the path is returned.
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

// Kind -1 means that nothing was recognised, whereas 15 means that the program's marker was found
// but its type leads to no adapter.
TEST(DetectAdapterKind, SignatureTable) {
  struct Case {
    const char* what;
    std::string header;
    int32_t kind;
  };
  const std::string dicomDirUid = "1.2.840.10008.1.3.10";
  // Signatures with zero bytes need an explicit length, as a plain literal would end at the first
  // zero. The marker search ends at a zero too, hence -1 for the 36-byte case. Of the marker
  // placed at 250 just six characters fit before byte 256, so it is not found.
  const Case cases[] = {
      {"DICOMDIR before part 10", Header(128, DicomDirMeta(dicomDirUid)), 3},
      {"other media storage class", Header(128, DicomDirMeta("1.2.840.10008.5.1.4.1")), 0},
      {"meta starting elsewhere", Header(128, std::string("DICM\x02\x00\x01\x00OB", 10)), 0},
      {"JPEG", Header(0, "\xFF\xD8\xFF\xE0"), 13},
      {"TIFF little endian", Header(0, std::string("II*\0", 4)), 14},
      {"TIFF big endian", Header(0, std::string("MM\0*", 4)), 14},
      {"raw group 0008 big endian", Header(0, std::string("\x00\x08\x00\x00", 4)), 0},
      {"raw group 0008", Header(0, std::string("\x08\x00\x00\x00", 4)), 0},
      {"raw group 0002 big endian", Header(0, std::string("\x00\x02\x00\x00", 4)), 0},
      {"raw group 0002", Header(0, std::string("\x02\x00\x00\x00", 4)), 0},
      {"raw data set without group length", Header(0, std::string("\x08\x00\x05\x00", 4)), -1},
      {"servers, small letters", Header(0, "<?xml?>\n<zedidu type=\"dicomservers\">"), 10},
      {"file copy request", Header(0, "<zedidu type=\"FileCopy\" v=\"1\">"), 9},
      {"repositories", Header(0, "<zedidu type=\"FileRepositories\">"), 11},
      {"type without adapter", Header(0, "<zedidu type=\"Acquisition\">"), 15},
      {"no closing quote", Header(0, std::string(200, ' ') + "<zedidu type=\"DicomServers"), 15},
      {"marker after a zero byte",
       Header(0, std::string("<?xml?>\0<zedidu type=\"DicomServers\">", 36)), -1},
      {"marker cut at byte 256",
       Header(0, std::string(250, ' ') + "<zedidu type=\"DicomServers\">"), -1},
      {"nothing known", Header(0, "plain text"), -1},
  };
  for (const Case& c : cases) EXPECT_EQ(Detect(c.header), c.kind) << c.what;
}

// These numbers are not adapter kinds: FileCopy is 3 here but kind 9 in the signature table. Names
// must match in full, so the plural DicomStores is unknown.
TEST(GetConfigurationSourceType, NamesAnyCaseOthersUnknown) {
  EXPECT_EQ(GetConfigurationSourceType("ImageQualityControl"), 9);
  EXPECT_EQ(GetConfigurationSourceType("dicomstore"), 2);
  EXPECT_EQ(GetConfigurationSourceType("FILECOPY"), 3);
  EXPECT_EQ(GetConfigurationSourceType("Unknown"), 0);
  EXPECT_EQ(GetConfigurationSourceType("DicomStores"), 0);
  EXPECT_EQ(GetXmlAdapterKind("<zedidu type=\"", "no marker here"), -1);
}

TEST(DetectFileAdapterKind, RealFilesAndShortOrMissingOnes) {
  ZD_REQUIRE_PYDICOM();
  const std::string pydicom = zdtest::PydicomDir();
  EXPECT_EQ(DetectFileAdapterKind(pydicom + "/CT_small.dcm"), 0);
  EXPECT_EQ(DetectFileAdapterKind(pydicom + "/dicomdirtests/DICOMDIR"), 3);
  // A data set without preamble that starts with (0008,0005), not with a group length.
  EXPECT_EQ(DetectFileAdapterKind(pydicom + "/no_meta.dcm"), -1);
  EXPECT_EQ(DetectFileAdapterKind(pydicom + "/no_such_file.dcm"), -1);
  EXPECT_EQ(DetectFileAdapterKind(zdtest::PydicomDir()), -1);

  const std::string full = zdtest::ReadFileBytes(pydicom + "/CT_small.dcm");
  // Detection needs 256 bytes. With 200 the result is -1 although "DICM" at byte 128 is there,
  // exactly 256 are enough, and the JPEG of 4 + 196 bytes fails in the same way despite its
  // signature.
  EXPECT_EQ(DetectFileAdapterKind(WriteTemp("short.dcm", full.substr(0, 200))), -1);
  EXPECT_EQ(DetectFileAdapterKind(WriteTemp("exact.dcm", full.substr(0, 256))), 0);
  EXPECT_EQ(DetectFileAdapterKind(
                WriteTemp("small.jpg", std::string("\xFF\xD8\xFF\xE0", 4) + std::string(196, 'x'))),
            -1);
}

TEST(DataAdapterCreate, KindsWithoutAdapterGiveNull) {
  for (int32_t kind : {-1, 1, 4, 5, 6, 7, 15, 18, 100})
    EXPECT_EQ(DataAdapter::Create(kind, "/nowhere"), nullptr) << kind;
  // Detected as a program document of a type no adapter reads.
  const std::string path =
      WriteTemp("acquisition.xml", Header(0, "<zedidu type=\"Acquisition\">").substr(0, 256));
  // The file was cut to 256 bytes without the terminating zero, just long enough for detection. So
  // the null below comes from kind 15 and not from a short file.
  EXPECT_EQ(DetectFileAdapterKind(path), 15);
  EXPECT_EQ(DataAdapter::CreateForFile(path), nullptr);
  EXPECT_EQ(DataAdapter::CreateForFile(path + ".missing"), nullptr);
}

}  // namespace
