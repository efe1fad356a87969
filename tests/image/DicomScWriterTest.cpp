/*
 * Saves small generated pictures through the DICOM codec and checks the files three ways: by
 * loading them again, by reading them with DCMTK, and by comparing raw bytes. Pattern supplies the
 * samples and the fixture's Save the path that the checks then open. The UID root is state shared
 * by the whole process, so tests that change it put the program's root back for those that follow.
 */
#include <dcmtk/dcmdata/dctk.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "CodecReference.h"
#include "TestData.h"
#include "image/ZDDicom.h"
#include "image/ZDDicomUid.h"

namespace {

using zdtest::SampleAt;
using zdtest::SetSample;

// The sum is cut to the low `bits` bits, so the picture is repeatable and its components differ:
// at 8 bits, pixel (0, 0) holds 0, 3 and 6 in the first three (4099 & 255 = 3).
void Pattern(ZDImage& image, int width, int height, int components, int bits) {
  ASSERT_TRUE(image.AllocateImage(width, height, components, bits, 0));
  for (int c = 0; c < components; ++c)
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        SetSample(image, c, x, y, (x * 977 + y * 131 + c * 4099) & ((1 << bits) - 1));
}

// Joins several values with backslashes. The status is ignored: an absent element gives an empty
// text, which then fails the caller's comparison.
std::string Text(DcmItem* dataset, const DcmTagKey& key) {
  OFString value;
  dataset->findAndGetOFStringArray(key, value);
  return value.c_str();
}

// The root of the program's own UIDs until a deployment sets another.
const char kProgramUidRoot[] = "1.3.6.1.4.1.59642";

class DicomScWriter : public ::testing::Test {
 protected:
  // Runs even when an ASSERT ended the test early, so a changed root does not leak into later
  // tests.
  void TearDown() override { SetDicomUidRoot(kProgramUidRoot); }

  // A failed save is only recorded, because ASSERT macros cannot be used in a function that
  // returns a value. Calls that keep the default name overwrite the same file, so a test needing
  // two files at once must name them.
  std::string Save(const ZDBuffer2D& buffer, const std::string& name = "sc.dcm") {
    const std::string path = dir_ + "/" + name;
    EXPECT_TRUE(codec_.Save(buffer, path, nullptr, nullptr, 0));
    return path;
  }

  const ZDImageCodec_Dicom codec_;
  std::string dir_ = zdtest::MakeTempDir();
};

// Two cases have an odd number of sample bytes, 1x1x1 at 8 bits (1 byte) and 7x3x3 at 8 bits (63
// bytes), so the load also has to cope with the padding byte behind the samples.
TEST_F(DicomScWriter, RoundTripAtEveryWrittenDepth) {
  struct Case {
    int width, height, components, bits;
  } cases[] = {{1, 1, 1, 8}, {3, 3, 1, 12}, {5, 2, 1, 16}, {1, 1, 3, 8},
               {7, 3, 3, 8}, {4, 4, 3, 16}, {2, 3, 1, 10}};
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message()
                 << k.width << "x" << k.height << "x" << k.components << "/" << k.bits);
    ZDImage source, loaded;
    Pattern(source, k.width, k.height, k.components, k.bits);
    const std::string path = Save(source);
    ASSERT_TRUE(codec_.Load(loaded, path, nullptr, nullptr, 0));
    EXPECT_EQ(loaded.bits, k.bits);
    EXPECT_TRUE(zdtest::SamePixels(source, loaded));
  }
}

TEST_F(DicomScWriter, DcmtkReadsTheFile) {
  ZDImage gray;
  Pattern(gray, 3, 3, 1, 12);
  DcmFileFormat file;
  ASSERT_TRUE(file.loadFile(Save(gray).c_str()).good());
  DcmDataset* data = file.getDataset();
  DcmMetaInfo* meta = file.getMetaInfo();
  EXPECT_EQ(Text(meta, DCM_MediaStorageSOPClassUID), "1.2.840.10008.5.1.4.1.1.7");
  EXPECT_EQ(Text(meta, DCM_TransferSyntaxUID), "1.2.840.10008.1.2.1");
  EXPECT_EQ(Text(meta, DCM_ImplementationVersionName), "ZDImage DICOM");
  // The meta header names the instance stored in the data set, so both must carry the same UID;
  // generating one for each place would break this.
  EXPECT_EQ(Text(meta, DCM_MediaStorageSOPInstanceUID), Text(data, DCM_SOPInstanceUID));
  EXPECT_EQ(Text(data, DCM_ImageType), "DERIVED\\PRIMARY");
  EXPECT_EQ(Text(data, DCM_PatientName), "Anonymized");
  EXPECT_EQ(Text(data, DCM_PatientID), "314159265");
  EXPECT_EQ(Text(data, DCM_PhotometricInterpretation), "MONOCHROME2");
  EXPECT_EQ(Text(data, DCM_Modality), "OT");
  // Only the lengths are checked, since the values depend on the clock: 8 characters for YYYYMMDD
  // and 10 for a time with three decimals, HHMMSS.FFF.
  EXPECT_EQ(Text(data, DCM_ContentDate).size(), 8u);
  EXPECT_EQ(Text(data, DCM_ContentTime).size(), 10u);
  Uint16 value = 0;
  // Twelve bits take a 16-bit cell, and the high bit counts from 0, hence 11.
  const std::pair<DcmTagKey, Uint16> numbers[] = {
      {DCM_SamplesPerPixel, 1},    {DCM_Rows, 3},        {DCM_Columns, 3},
      {DCM_BitsAllocated, 16},     {DCM_BitsStored, 12}, {DCM_HighBit, 11},
      {DCM_PixelRepresentation, 0}};
  for (const auto& n : numbers) {
    ASSERT_TRUE(data->findAndGetUint16(n.first, value).good()) << n.first.toString();
    EXPECT_EQ(value, n.second) << n.first.toString();
  }
  // The element describes how several samples per pixel are arranged, so it belongs in the colour
  // file below but not in a gray one.
  EXPECT_FALSE(data->tagExists(DCM_PlanarConfiguration));
  // Points into the data set, which keeps ownership: it must not be freed and is valid only while
  // `file` lives.
  const Uint16* pixels = nullptr;
  unsigned long count = 0;
  ASSERT_TRUE(data->findAndGetUint16Array(DCM_PixelData, pixels, &count).good());
  ASSERT_EQ(count, 9u);  // 18 bytes
  // Rows follow one another without gaps: index 5 is x = 5 % 3 = 2, y = 5 / 3 = 1.
  for (int i = 0; i < 9; ++i) EXPECT_EQ(pixels[i], SampleAt(gray, 0, i % 3, i / 3));

  ZDImage rgb;
  Pattern(rgb, 1, 1, 3, 8);
  DcmFileFormat colour;
  ASSERT_TRUE(colour.loadFile(Save(rgb, "rgb.dcm").c_str()).good());
  ASSERT_TRUE(colour.getDataset()->findAndGetUint16(DCM_PlanarConfiguration, value).good());
  EXPECT_EQ(value, 0);
  EXPECT_EQ(Text(colour.getDataset(), DCM_PhotometricInterpretation), "RGB");
}

// One RGB pixel gives 3 sample bytes, the smallest colour picture and an odd length, so the
// padding rules show in the bytes themselves. DCMTK is left out here because a reader may tolerate
// what these comparisons reject.
TEST_F(DicomScWriter, ElementEncoding) {
  ZDImage rgb;
  Pattern(rgb, 1, 1, 3, 8);
  const std::string bytes = zdtest::ReadFileBytes(Save(rgb));
  // The data set can start at 144 at the earliest: 128 bytes of preamble, 4 of "DICM" and 12 of
  // the group length element. The fixed offsets below rely on this size.
  ASSERT_GT(bytes.size(), 144u);
  EXPECT_EQ(bytes.substr(0, 128), std::string(128, '\0'));
  EXPECT_EQ(bytes.substr(128, 4), "DICM");

  // Group 0002: its length element, then elements adding up to that length.
  ASSERT_EQ(bytes.substr(132, 8), std::string("\x02\x00\x00\x00UL\x04\x00", 8));
  // Reads the low two bytes of the four-byte length, enough for a meta header below 65536 bytes.
  // The length counts from behind its own element, hence the 144 added to it.
  const uint32_t metaLength = static_cast<uint8_t>(bytes[140]) | static_cast<uint8_t>(bytes[141])
                                                                     << 8;
  EXPECT_EQ(bytes.substr(144 + metaLength, 2), std::string("\x08\x00", 2));

  // A UID of 25 characters: length 26 and a zero byte.
  const std::string sopClass = std::string("\x02\x00\x02\x00UI\x1A\x00", 8) +
                               "1.2.840.10008.5.1.4.1.1.7" + std::string(1, '\0');
  EXPECT_NE(bytes.find(sopClass), std::string::npos);
  // An odd text: padded with a space.
  EXPECT_NE(bytes.find(std::string("\x28\x00\x04\x00"
                                   "CS\x04\x00"
                                   "RGB ",
                                   12)),
            std::string::npos);
  // 3 bytes of pixel data: length 4, then a zero byte, at the very end.
  const std::string pixel = std::string("\xE0\x7F\x10\x00OW\x00\x00\x04\x00\x00\x00", 12) +
                            std::string(reinterpret_cast<const char*>(rgb.planes[0]), 1) +
                            std::string(reinterpret_cast<const char*>(rgb.planes[1]), 1) +
                            std::string(reinterpret_cast<const char*>(rgb.planes[2]), 1) +
                            std::string(1, '\0');
  // The tail is 16 bytes: 12 of tag, VR, reserved bytes and length, then 3 samples and the zero.
  // The group length in front of it must therefore be 0x10.
  EXPECT_EQ(bytes.substr(bytes.size() - pixel.size()), pixel);
  // The pixel group's length counts the padded element.
  EXPECT_EQ(bytes.substr(bytes.size() - pixel.size() - 12, 12),
            std::string("\xE0\x7F\x00\x00UL\x04\x00\x10\x00\x00\x00", 12));
}

TEST_F(DicomScWriter, EveryFileGetsNewUids) {
  ZDImage image;
  Pattern(image, 2, 2, 1, 8);
  // The order matters to the index checks below: 0 study, 1 series, 2 instance, 3 implementation
  // class.
  auto uids = [&](const std::string& path) {
    DcmFileFormat file;
    EXPECT_TRUE(file.loadFile(path.c_str()).good());
    DcmDataset* data = file.getDataset();
    return std::vector<std::string>{
        Text(data, DCM_StudyInstanceUID), Text(data, DCM_SeriesInstanceUID),
        Text(data, DCM_SOPInstanceUID), Text(file.getMetaInfo(), DCM_ImplementationClassUID)};
  };
  const auto first = uids(Save(image, "a.dcm"));
  const auto second = uids(Save(image, "b.dcm"));
  const std::string root = kProgramUidRoot;
  // Index 3 is left out because the implementation class UID is the bare root and is the same in
  // both files.
  for (int i = 0; i < 3; ++i) {
    EXPECT_NE(first[i], second[i]);
    EXPECT_TRUE(IsValidDicomUid(first[i])) << first[i];
    // The dot is part of the comparison, so a longer number that merely begins with the root's
    // digits does not pass.
    EXPECT_EQ(first[i].compare(0, root.size() + 1, root + "."), 0) << first[i];
  }
  EXPECT_EQ(first[3], root);
  EXPECT_EQ(second[3], root);

  // Another configured root: study, series and instance types 4, 3 and 2 under it.
  ASSERT_TRUE(SetDicomUidRoot("1.2.3.44"));
  const auto rooted = uids(Save(image, "c.dcm"));
  EXPECT_EQ(rooted[0].compare(0, 11, "1.2.3.44.4."), 0) << rooted[0];
  EXPECT_EQ(rooted[1].compare(0, 11, "1.2.3.44.3."), 0) << rooted[1];
  EXPECT_EQ(rooted[2].compare(0, 11, "1.2.3.44.2."), 0) << rooted[2];
  EXPECT_EQ(rooted[3], "1.2.3.44");
  for (const std::string& uid : rooted) EXPECT_TRUE(IsValidDicomUid(uid)) << uid;
}

// This test has no fixture and so no TearDown; its last line restores the root. It also expects to
// start with the program's root, which is why other tests must put it back.
TEST(DicomUid, Generation) {
  const struct {
    const char* uid;
    bool valid;
  } cases[] = {{"1.2.3", true}, {"0.1", true}, {"1.02", false}, {"1..2", false}, {"1.2.", false},
               {".1", false},   {"", false},   {"1.a", false},  {"2.25.1", true}};
  for (const auto& k : cases) EXPECT_EQ(IsValidDicomUid(k.uid), k.valid) << k.uid;
  // One character over the 64 that a UID may have.
  EXPECT_FALSE(IsValidDicomUid(std::string(65, '1')));

  EXPECT_EQ(GetDicomUidRoot(), kProgramUidRoot);
  EXPECT_FALSE(SetDicomUidRoot("1.2.x"));
  EXPECT_FALSE(SetDicomUidRoot(""));
  // A refused root leaves the previous one in force.
  EXPECT_EQ(GetDicomUidRoot(), kProgramUidRoot);
  // A root so long that the dated form cannot fit: still a valid UID, derived from a UUID.
  ASSERT_TRUE(SetDicomUidRoot("1.2.3.4.5.6.7.8.9.10.11.12.13.14.15.16.17.18.19.20.21.22.23"));
  // The root takes 59 characters, leaving 5 of the 64 for the type, the date and the rest.
  const std::string fallback = GenerateDicomUid(kZDUidStudy);
  EXPECT_TRUE(IsValidDicomUid(fallback)) << fallback;
  EXPECT_EQ(fallback.compare(0, 5, "2.25."), 0) << fallback;
  ASSERT_TRUE(SetDicomUidRoot("1.2.3"));

  // Each thread fills its own list, so the generator is the only thing they share. The lists are
  // read after the joins.
  std::vector<std::string> made[4];
  std::vector<std::thread> threads;
  for (auto& list : made)
    threads.emplace_back([&list] {
      for (int i = 0; i < 500; ++i) list.push_back(GenerateDicomUid(kZDUidInstance));
    });
  for (auto& t : threads) t.join();
  std::set<std::string> unique;
  for (const auto& list : made)
    for (const std::string& uid : list) {
      EXPECT_TRUE(IsValidDicomUid(uid)) << uid;
      EXPECT_EQ(uid.compare(0, 8, "1.2.3.2."), 0) << uid;
      unique.insert(uid);
    }
  // 4 threads of 500 UIDs; a single duplicate would make the set smaller.
  EXPECT_EQ(unique.size(), 2000u);
  SetDicomUidRoot(kProgramUidRoot);
}

TEST_F(DicomScWriter, RefusedBuffersAndStops) {
  ZDImage four, wide, gray;
  Pattern(four, 2, 2, 4, 8);
  // Left unfilled: the depth alone must cause the refusal, and SetSample handles only samples of 1
  // or 2 bytes.
  ASSERT_TRUE(wide.AllocateImage(2, 2, 1, 24, 0));
  Pattern(gray, 4, 5, 1, 8);
  EXPECT_FALSE(codec_.Save(four, dir_ + "/four.dcm", nullptr, nullptr, 0));
  EXPECT_EQ(zdtest::ReadFileBytes(dir_ + "/four.dcm"), "");
  // The gray picture has 5 rows, so the stop at row 2 falls in the middle of it. The stopped save
  // leaves the stop.dcm examined next.
  zdtest::ExpectRefusalsAndStops(codec_, {&wide}, gray, dir_, "dcm", false);
  // The pixel data element is not written after a stop.
  EXPECT_EQ(zdtest::ReadFileBytes(dir_ + "/stop.dcm").find(std::string("\xE0\x7F\x10\x00", 4)),
            std::string::npos);
}

TEST_F(DicomScWriter, SignedAndMonochrome1SamplesAreReadBack) {
  ZDImage signedImage;
  ASSERT_TRUE(signedImage.AllocateImage(3, 1, 1, 16, 0));
  signedImage.isUnsigned = false;
  const int16_t values[] = {-32768, 0, 32767};
  // The cast keeps the bit pattern as a non-negative int: -32768 is passed as 0x8000.
  for (int x = 0; x < 3; ++x) SetSample(signedImage, 0, x, 0, static_cast<uint16_t>(values[x]));
  const std::string path = dir_ + "/signed.dcm";
  ASSERT_TRUE(signedImage.Save(path, nullptr, nullptr, kZDAllowSigned));
  ZDImage loaded;
  ASSERT_TRUE(codec_.Load(loaded, path, nullptr, nullptr, 0));
  // Loading adds half the range, 32768, so that -32768, 0 and 32767 keep their order as unsigned
  // samples.
  EXPECT_EQ(SampleAt(loaded, 0, 0, 0), 0);
  EXPECT_EQ(SampleAt(loaded, 0, 1, 0), 32768);
  EXPECT_EQ(SampleAt(loaded, 0, 2, 0), 65535);

  // A signed 12-bit picture: -1 and -2048 stored sign-extended in 16 bits.
  ASSERT_TRUE(signedImage.AllocateImage(2, 1, 1, 12, 0));
  signedImage.isUnsigned = false;
  SetSample(signedImage, 0, 0, 0, 0xFFFF);
  SetSample(signedImage, 0, 1, 0, 0xF800);
  ASSERT_TRUE(signedImage.Save(path, nullptr, nullptr, kZDAllowSigned));
  ASSERT_TRUE(codec_.Load(loaded, path, nullptr, nullptr, 0));
  // Only the 12 stored bits count, then the bias of 2048 is added: -1 gives 2047 and -2048 gives
  // 0. Keeping the sign extension would give values outside 12 bits.
  EXPECT_EQ(SampleAt(loaded, 0, 0, 0), 2047);
  EXPECT_EQ(SampleAt(loaded, 0, 1, 0), 0);

  ZDImage gray;
  Pattern(gray, 4, 3, 1, 12);
  std::string bytes = zdtest::ReadFileBytes(Save(gray));
  // Changing the last character, at index 10, keeps the text's length, so no length field in the
  // file needs an update.
  const size_t photometric = bytes.find("MONOCHROME2");
  ASSERT_NE(photometric, std::string::npos);
  bytes[photometric + 10] = '1';
  const std::string inverted = zdtest::WriteBytes(dir_, "mono1.dcm", bytes);
  ASSERT_TRUE(codec_.Load(loaded, inverted, nullptr, nullptr, 0));
  // The inversion spans the 12 stored bits, not the 16 allocated: pixel (1, 0) is saved as 977 and
  // loads as 3118.
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(SampleAt(loaded, 0, x, y), 4095 - SampleAt(gray, 0, x, y));
}

TEST_F(DicomScWriter, PreviewIsTheIconImage) {
  ZDImage image;
  Pattern(image, 8, 8, 1, 8);
  const std::string plain = Save(image);
  ZDImage preview;
  // Without an icon the preview load fails rather than falling back to the main picture.
  EXPECT_FALSE(codec_.Load(preview, plain, nullptr, nullptr, kZDLoadPreview));

  // The same file with an icon of 64 x 64 8-bit samples, added by DCMTK.
  DcmFileFormat file;
  ASSERT_TRUE(file.loadFile(plain.c_str()).good());
  DcmItem* icon = nullptr;
  // The item belongs to the data set and needs a complete picture description of its own, separate
  // from that of the main picture.
  ASSERT_TRUE(file.getDataset()->findOrCreateSequenceItem(DCM_IconImageSequence, icon).good());
  std::vector<Uint8> pixels(64 * 64);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<Uint8>(i * 7);
  icon->putAndInsertUint16(DCM_SamplesPerPixel, 1);
  icon->putAndInsertString(DCM_PhotometricInterpretation, "MONOCHROME2");
  icon->putAndInsertUint16(DCM_Rows, 64);
  icon->putAndInsertUint16(DCM_Columns, 64);
  icon->putAndInsertUint16(DCM_BitsAllocated, 8);
  icon->putAndInsertUint16(DCM_BitsStored, 8);
  icon->putAndInsertUint16(DCM_HighBit, 7);
  icon->putAndInsertUint16(DCM_PixelRepresentation, 0);
  icon->putAndInsertUint8Array(DCM_PixelData, pixels.data(), pixels.size());
  const std::string withIcon = dir_ + "/icon.dcm";
  // Items of defined length: an icon item of undefined length is not examined.
  ASSERT_TRUE(file.saveFile(withIcon.c_str(), EXS_LittleEndianExplicit, EET_ExplicitLength).good());

  ASSERT_TRUE(codec_.Load(preview, withIcon, nullptr, nullptr, kZDLoadPreview));
  EXPECT_EQ(preview.width, 64);
  EXPECT_EQ(preview.height, 64);
  // Pixel (5, 1) is index 69, and 69 * 7 = 483 is stored as 227 in a byte. Row 1 also shows that
  // the row length is right.
  EXPECT_EQ(SampleAt(preview, 0, 5, 1), static_cast<uint8_t>((64 + 5) * 7));
  // The full load is the main picture, not the icon.
  ZDImage full;
  // The icon's sequence comes before the main pixel data in tag order, so a loader taking the
  // first pixel data element it meets would return the 64 x 64 icon here.
  ASSERT_TRUE(codec_.Load(full, withIcon, nullptr, nullptr, 0));
  EXPECT_TRUE(zdtest::SamePixels(image, full));
}

}  // namespace
