// Compressed frames made by hand to cost gigabytes: a JPEG 2000 codestream of a hundred bytes
// declaring 20000 x 20000 samples, wrapped as the one frame of a CT slice and read as the volume
// loader reads a slice (the own reader, then the frame decoded); the same slice with a real
// codestream is read to its pixels.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "../support/TestData.h"
#include "DicomTestBytes.h"
#include "J2kTestStreams.h"
#include "dataaccess/adapters/AdapterFactory.h"
#include "dataaccess/adapters/DataAdapter.h"
#include "dataaccess/fileadapter/DicomFileDataAdapter.h"
#include "datamodel/InstanceRows.h"
#include "datamodel/PatientDataSet.h"

namespace {

using namespace dicomtest;
using namespace ZenaraDental::DataModule;
using namespace ZenaraDental::DataModule::DataAdapterModule;
using DicomCodecModule::DicomFileDataAdapter;
using DicomCodecModule::DicomFillOption::SelectedFrame;

constexpr const char* kJpeg2000Lossless = "1.2.840.10008.1.2.4.90";

std::string Ui(const std::string& uid) {
  return uid.size() % 2 ? uid + std::string(1, '\0') : uid;
}

// A CT slice of rows x columns 16-bit samples whose one frame is `frame`, encapsulated.
std::string JpegTwoThousandCtSlice(uint16_t rows, uint16_t columns, std::string frame) {
  if (frame.size() % 2) frame.push_back('\0');
  DicomBytes data;
  data.Explicit(0x0008, 0x0016, "UI", Ui("1.2.840.10008.5.1.4.1.1.2"))
      .Explicit(0x0008, 0x0018, "UI", Ui("1.2.826.0.1.3680043.2.1143.62.1"))
      .Explicit(0x0008, 0x0060, "CS", "CT")
      .Explicit(0x0010, 0x0010, "PN", "Hostile^Frame")
      .Explicit(0x0010, 0x0020, "LO", "62")
      .Explicit(0x0020, 0x000D, "UI", Ui("1.2.826.0.1.3680043.2.1143.62.2"))
      .Explicit(0x0020, 0x000E, "UI", Ui("1.2.826.0.1.3680043.2.1143.62.3"))
      .Explicit(0x0028, 0x0002, "US", data.U16Value(1))
      .Explicit(0x0028, 0x0004, "CS", "MONOCHROME2 ")
      .Explicit(0x0028, 0x0010, "US", data.U16Value(rows))
      .Explicit(0x0028, 0x0011, "US", data.U16Value(columns))
      .Explicit(0x0028, 0x0100, "US", data.U16Value(16))
      .Explicit(0x0028, 0x0101, "US", data.U16Value(16))
      .Explicit(0x0028, 0x0102, "US", data.U16Value(15))
      .Explicit(0x0028, 0x0103, "US", data.U16Value(0))
      .Explicit(0x7FE0, 0x0010, "OB", "", kUndefined)
      .Item(0)
      .Item(static_cast<uint32_t>(frame.size()))
      .Raw(frame)
      .SequenceEnd();
  return Part10(kJpeg2000Lossless, data.str());
}

// Reads the file as the volume loader reads a slice; the frame's bytes, or "" when it cannot.
std::string ReadSlice(const std::string& path) {
  std::unique_ptr<DataAdapter> adapter(DataAdapter::Create(DataAdapterKind::ZediduFile, path));
  auto* file = dynamic_cast<DicomFileDataAdapter*>(adapter.get());
  if (file == nullptr) return "<no adapter>";
  PatientDataSet dataSet;
  DataRowCollection rows;
  const int32_t a = 0, b = 0, c = 1, d = 0, sop = 0;
  if (!file->Fill(dataSet, rows, &a, &b, &c, &d, &sop) || rows.Count() != 1) return "<no row>";
  auto* image = dynamic_cast<ImageDataRow*>(rows.First());
  if (image == nullptr || !file->ReadFrames(image, SelectedFrame, 0, 1, 0)) return std::string();
  FrameDataType* frame = image->imagePixel.frames.GetFrame(0);
  if (frame == nullptr || frame->IsFrameIncomplete()) return std::string();
  return std::string(reinterpret_cast<const char*>(frame->GetFramePixelItem(0)),
                     frame->GetFramePixelSize());
}

TEST(HostileFrames, AJpegTwoThousandFrameItsStreamCannotHoldIsRefusedAsACtSlice) {
  const std::string dir = zdtest::MakeTempDir();
  const std::string huge = zdtest::J2kCodestream(20000, 20000, 6, -1, -1, 1);
  ASSERT_LT(huge.size(), 100u);
  const std::string hostile = dir + "/hostile.dcm";
  zdtest::WriteFileBytes(hostile, JpegTwoThousandCtSlice(20000, 20000, huge));
  EXPECT_EQ(ReadSlice(hostile), "");
  // The same slice declaring 64 x 64 is read: an empty picture, mid-grey.
  const std::string small = dir + "/small.dcm";
  zdtest::WriteFileBytes(
      small, JpegTwoThousandCtSlice(64, 64, zdtest::J2kCodestream(64, 64, 6, -1, -1, 1)));
  const std::string pixels = ReadSlice(small);
  ASSERT_EQ(pixels.size(), 64u * 64u * 2u);
  EXPECT_EQ(static_cast<uint8_t>(pixels[2 * 100 + 1]), 0x80);
}

}  // namespace
