// One frame of a DICOM file as a display-ready image, with its information record.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "../../dataaccess/DicomTestBytes.h"
#include "DicomTestFrames.h"
#include "MedicalTestSupport.h"
#include "TestData.h"
#include "appcore/medical/DicomImageBridge.h"
#include "datamodel/PatientDataSet.h"
#include "image/ZDBuffer.h"
#include "image/ZDFileUtf8.h"

namespace {

using namespace ZenaraDental::DataModule;

TEST(DicomImageBridge, PaletteSamplesOfFewerThanEightBitsReadTheirOwnEntry) {
  // A 4-bit palette-colour picture of the values 0 .. 15, one byte a sample, and a palette of 16
  // 8-bit entries per colour: red v * 10, green 255 - 16 v, blue 16 v. The picture keeps its 4
  // bits, so each entry comes out shifted down by 4.
  ImagePixelDataType pixels;
  pixels.photometricInterpretation = PhotometricInterpretation::PaletteColor;
  pixels.bitsStored = 4;
  FrameContainerDataType& frames = pixels.frames;
  frames.GetRows() = 1u;
  frames.GetColumns() = 16u;
  frames.GetRowStride() = 16;
  frames.GetBitsAllocated() = 8u;
  frames.GetBitsStored() = 4u;
  frames.GetSamplesPerPixel() = 1u;
  frames.GetInterlacing() = Interlacing::Planar;
  frames.GetEncapsulated() = false;
  frames.GetSigned() = false;
  std::vector<unsigned char> samples(16);
  for (int v = 0; v < 16; ++v) samples[v] = static_cast<unsigned char>(v);
  FrameDataType* frame = frames.AddFrame(0);
  ASSERT_NE(frame, nullptr);
  ASSERT_TRUE(frame->SetFramePixelItem(samples.data(), samples.size(), 0, false));
  for (int c = 0; c < 3; ++c) {
    auto* entries = new unsigned char[16];  // the table's data take it over
    for (int v = 0; v < 16; ++v)
      entries[v] = static_cast<unsigned char>(c == 0 ? v * 10 : c == 1 ? 255 - 16 * v : 16 * v);
    LUTDataType& table = pixels.paletteColorLuts[static_cast<PaletteColor::Enum>(c)];
    table.numberOfEntries = 16;
    table.firstMappedValue = 0;
    table.bitsAllocated = 8;
    table.bitsStored = 8;
    table.data.SetBufferWithSize(entries, 16);
  }
  ZDImage image;
  ASSERT_TRUE(ExtractImage(pixels, image, 0, 0, false));
  ASSERT_EQ(image.components, 3);
  for (int v = 0; v < 16; ++v) {
    EXPECT_EQ(image.planes[0][v], (v * 10) >> 4) << v;
    EXPECT_EQ(image.planes[1][v], 15 - v) << v;
    EXPECT_EQ(image.planes[2][v], v) << v;
  }
}

TEST(DicomImageBridge, CtSliceCopiedAsStoredAndItsInformation) {
  ZD_REQUIRE_TESTDATA();
  const std::string path = medtest::PhantomFiles().front();
  zdtest::DicomPixels reference;
  ASSERT_TRUE(zdtest::ReadDicomPixels(path, reference));
  ZDImage image;
  DicomImageInfo info;
  ASSERT_TRUE(LoadDicomImage(path, image, 0, 0, false, &info));
  ASSERT_EQ(image.width, 512);
  ASSERT_EQ(image.height, 512);
  EXPECT_EQ(image.components, 1);
  EXPECT_EQ(image.bits, 12);
  for (int y = 0; y < 512; y += 37)
    for (int x = 0; x < 512; x += 41)
      ASSERT_EQ(reinterpret_cast<const uint16_t*>(image.planes[0] + image.RowOffset(y))[x],
                reference.At(0, x, y) & 0x0FFF);
  EXPECT_EQ(info.columns, 512);
  EXPECT_EQ(info.bits, 12);
  EXPECT_EQ(info.patientName, "HEAD");
  ASSERT_FALSE(info.display.windows.empty());
  EXPECT_EQ(info.display.windows.front(), std::make_pair(40, 80));
  EXPECT_DOUBLE_EQ(info.display.rescaleIntercept, -1024);
  EXPECT_EQ(info.deviceModel, 37);  // an unknown CT maker: "Unknown CT" shown as "CT"

  // With the look-up table: rescale and window in one pass, the same size.
  ZDImage windowed;
  ASSERT_TRUE(LoadDicomImage(path, windowed, 0, 0, true, nullptr));
  EXPECT_EQ(windowed.width, 512);
  // A frame that does not exist leaves an empty image.
  EXPECT_FALSE(LoadDicomImage(path, windowed, 3, 0, true, nullptr));
  EXPECT_EQ(windowed.components, 0);
}

// A screen shot of an analysis that nests 12,000 sequences (about 400 KB, which the toolkit
// reads as implicit VR: its syntax UID is padded to 130 bytes and its first element looks
// explicit) reads as no image. The gallery reads a shot's information and frames this way,
// through the toolkit's reader with its nesting check and then the own reader, which refuses
// such a tree too; before, the toolkit overflowed its stack about 20 s after a series opened.
TEST(DicomImageBridge, AScreenShotNestedTooDeeplyReadsAsNoImage) {
  const std::string path = zdtest::MakeTempDir() + "/shot.dcm";
  zdtest::WriteFileBytes(
      path,
      dicomtest::Part10(std::string(dicomtest::kImplicitLE) + std::string(113, '\0'),
                        dicomtest::CapitalsFirstElement() + dicomtest::ImplicitNesting(12000)));
  ZenaraDental::DataModule::PatientDataSet dataSet;
  EXPECT_FALSE(ReadDicomDataSet(dataSet, path, true));
  ZDImage image;
  EXPECT_FALSE(LoadDicomImage(path, image, 0, 0, true, nullptr));
  EXPECT_FALSE(LoadDicomImage(path, image, 0, 0, false, nullptr));
}

TEST(DicomImageBridge, Utf8PathsAndTexts) {
  EXPECT_EQ(Utf8ToWide("Gr\xC3\xBC\xC3\x9F" "e"), L"Gr\u00FC\u00DF" L"e");
  EXPECT_EQ(Utf8ToWide("\xC3"), L"");
  // A UTF-8 path longer than 260 characters.
  std::string folder = zdtest::MakeTempDir();
  for (int i = 0; i < 4; ++i) {
    folder += "/" + std::string(80, 'a' + i);
    std::filesystem::create_directories(folder);
  }
  const std::string path = folder + "/\xC3\xA9t\xC3\xA9.dcm";
  ASSERT_GT(path.size(), 260u);
  std::ofstream(path) << "x";
  EXPECT_TRUE(FileIsReadable(path));
  EXPECT_FALSE(FileIsReadable(""));
  EXPECT_FALSE(FileIsReadable(path + "-missing"));
}

}  // namespace
