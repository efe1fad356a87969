// The shared operations of the DICOM adapters: controllers and pixel encoders per row, file meta
// information, pixel decoding and removal, the data-set Fill and WriteRows of the file adapters,
// and the DICOMDIR adapters' Fill and directory creation. Recording adapters stand in for the
// operations the concrete adapters provide.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "DataAccessTestSupport.h"
#include "dataaccess/controllers/DicomFileDataController.h"
#include "dataaccess/controllers/DicomFileDataControllerFactory.h"
#include "dataaccess/fileadapter/ZediduFileDataAdapter.h"
#include "datamodel/InstanceRows.h"
#include "datamodel/PatientDataSet.h"

using namespace ZenaraDental::DataModule;
using namespace ZenaraDental::DataModule::DataAdapterModule;
using namespace ZenaraDental::DataModule::DataAdapterModule::DicomCodecModule;
using zdtest::kPixelDataId;

namespace {

// A file adapter whose removals, image writes and full fills are recorded instead of done.
class RecordingFileAdapter : public ZediduFileDataAdapter {
 public:
  RecordingFileAdapter() : ZediduFileDataAdapter("/nowhere.dcm") {}

  // Logs the id before answering, so a failed removal is recorded too. Only the pixel data id can
  // fail, and only while pixelDataPresent is false.
  bool RemoveElement(const int32_t& id) override {
    removed.push_back(id);
    return id != kPixelDataId || pixelDataPresent;
  }
  bool WriteImage(DataRow* row, const TransferSyntax::Enum* syntax,
                  const int32_t& option) override {
    // The row is logged before the result is worked out, so a write that fails still counts in
    // written.
    written.push_back(row);
    // WriteRows is called here without naming a syntax, so this checks the one it supplies by
    // itself. The pointer must not be null.
    EXPECT_EQ(*syntax, TransferSyntax::ExplicitVRLittleEndian);
    EXPECT_EQ(option, 0);
    return written.size() != failAtWrite;
  }
  using ZediduFileDataAdapter::Fill;
  // Replaces the full fill that the shorter overloads end in, keeping the five numbers they pass
  // on. All five pointers are dereferenced, so each must be set.
  bool Fill(DataSet&, DataRowCollection&, const int32_t* a, const int32_t* b, const int32_t* c,
            const int32_t* d, const int32_t* sopClass) override {
    fills.push_back({*a, *b, *c, *d, *sopClass});
    return true;
  }

  std::vector<int32_t> removed;
  bool pixelDataPresent = true;
  std::vector<DataRow*> written;
  // Number of the write that fails, counted from 1. Zero never fails, because written holds at
  // least one row when it is compared.
  std::size_t failAtWrite = 0;
  std::vector<std::vector<int32_t>> fills;
};

class FileAdapterCore : public ::testing::Test {
 protected:
  // Google Test's fatal assertions need a void function, so a failed cast is only reported here
  // and the null row still reaches the caller.
  CtImageDataRow* NewCtImage() {
    auto* row = dynamic_cast<CtImageDataRow*>(patients.NewInstanceRow(SOPClass::CTImageStorage));
    EXPECT_NE(row, nullptr);
    return row;
  }

  PatientDataSet patients;
  RecordingFileAdapter adapter;
  const TransferSyntax::Enum explicitLittle = TransferSyntax::ExplicitVRLittleEndian;
};

// Runs several rows through one adapter, so each step also shows what becomes of the controller
// and encoder left by the step before. An image gets both, a presentation state gets a controller
// only, and a study row gets neither.
TEST_F(FileAdapterCore, ControllerAndEncoderPerRowFamily) {
  CtImageDataRow* image = NewCtImage();
  EXPECT_TRUE(adapter.CreateDataController(image, &explicitLittle));
  EXPECT_NE(adapter.GetDataController(), nullptr);
  EXPECT_NE(adapter.GetPixelEncoder(), nullptr);

  // Another family releases what the image left, and makes nothing.
  EXPECT_FALSE(adapter.CreateDataController(patients.NewStudyRow(), &explicitLittle));
  EXPECT_EQ(adapter.GetDataController(), nullptr);
  EXPECT_EQ(adapter.GetPixelEncoder(), nullptr);

  InstanceDataRow* state =
      patients.NewInstanceRow(SOPClass::GrayscaleSoftcopyPresentationStateStorageSOPClass);
  ASSERT_NE(state, nullptr);
  EXPECT_TRUE(adapter.CreateDataController(state, &explicitLittle));
  EXPECT_NE(adapter.GetDataController(), nullptr);
  // Success without an encoder: a presentation state has no pixels to encode, so the missing
  // encoder is no failure here, unlike for the image below.
  EXPECT_EQ(adapter.GetPixelEncoder(), nullptr);

  // A syntax without encoder: the controller stays, the answer is false.
  const TransferSyntax::Enum unknown = TransferSyntax::Unknown;
  EXPECT_FALSE(adapter.CreateDataController(image, &unknown));
  EXPECT_NE(adapter.GetDataController(), nullptr);
  EXPECT_EQ(adapter.GetPixelEncoder(), nullptr);
}

TEST_F(FileAdapterCore, ReleasingTheBaseLeavesNoControllerEncoderOrCharacterSet) {
  // Fill the character set first, so that the zero count below comes from the release and not from
  // a set that was never used.
  adapter.GetCharacterSet().SetCode("ISO_IR 100", "\\");
  adapter.CreateDataController(NewCtImage(), &explicitLittle);
  // The qualified name bypasses virtual dispatch and runs the base class's release alone, without
  // any override of a derived adapter.
  adapter.DicomDataAdapter::ReleaseData();
  EXPECT_EQ(adapter.GetDataController(), nullptr);
  EXPECT_EQ(adapter.GetPixelEncoder(), nullptr);
  EXPECT_EQ(adapter.GetCharacterSet().GetCount(), 0u);
  // Releasing again must cope with members that are already null.
  adapter.DicomDataAdapter::ReleaseData();
  EXPECT_EQ(adapter.GetDataController(), nullptr);
}

TEST_F(FileAdapterCore, FileMetaInformationFromTheInstanceAndTheControllersCheck) {
  CtImageDataRow* image = NewCtImage();
  image->sopInstanceUID = UIDDataType("1.2.3.4");
  image->specificCharacterSet.SetCode("ISO_IR 100", "\\");
  const TransferSyntax::Enum bigEndian = TransferSyntax::ExplicitVRBigEndian;

  // Without the check no controller is needed: none has been created yet, and the call still
  // succeeds.
  EXPECT_TRUE(adapter.PrepareFileMetaInformation(image, &bigEndian, false));
  EXPECT_EQ(image->fileMetaInformation.transferSyntax.GetValue(), bigEndian);
  EXPECT_EQ(image->fileMetaInformation.mediaStorageSOPClass.GetValue(), SOPClass::CTImageStorage);
  EXPECT_EQ(image->fileMetaInformation.mediaStorageSOPInstanceUID.ToString(), "1.2.3.4");
  // The row's own character set is emptied by the call, although it was given a code above.
  EXPECT_EQ(image->specificCharacterSet.GetCount(), 0u);

  // With the check: no controller, no file.
  EXPECT_FALSE(adapter.PrepareFileMetaInformation(image, &explicitLittle, true));
  CtImageDataRow* twin = dynamic_cast<CtImageDataRow*>(patients.NewInstanceRowFrom(image));
  ASSERT_NE(twin, nullptr);
  // The expected answer comes from a controller of its own rather than a fixed value. It checks a
  // twin because CheckInstance can fill in missing values, and the image must reach the adapter
  // unchanged by that.
  const bool expected =
      DicomFileDataControllerFactory().Create(SOPClass::CTImageStorage)->CheckInstance(*twin);
  ASSERT_TRUE(adapter.CreateDataController(image, &explicitLittle));
  EXPECT_EQ(adapter.PrepareFileMetaInformation(image, &explicitLittle, true), expected);
  EXPECT_EQ(image->fileMetaInformation.transferSyntax.GetValue(), explicitLittle);
}

TEST_F(FileAdapterCore, DecodesOnlyImagesWhoseFramesWereAskedFor) {
  CtImageDataRow* image = NewCtImage();
  const int32_t rawOnly = DicomFillOption::IconRawData | DicomFillOption::MainImageRawFrame;
  const int32_t frames = DicomFillOption::SelectedFrame;
  // A row that is no image has nothing to decode, so the call succeeds even with frames asked for.
  EXPECT_TRUE(adapter.DecodePixelData(patients.NewStudyRow(), &frames, 1, 0));
  // Raw icon and raw frame options ask for undecoded bytes, so the missing transfer syntax does
  // not matter.
  EXPECT_TRUE(adapter.DecodePixelData(image, &rawOnly, 1, 0));
  // Frames asked for, but no transfer syntax to decode them by.
  EXPECT_FALSE(adapter.DecodePixelData(image, &frames, 1, 0));
}

TEST_F(FileAdapterCore, PixelDataGoesOnlyForAnImageBringingCompleteFrames) {
  CtImageDataRow* image = NewCtImage();
  const std::vector<int32_t> extra = {10, 20};
  // The image has no frames yet, so the pixel data id is absent from the removals and only the
  // extra ids are tried, in their order.
  EXPECT_TRUE(adapter.RemovePixelData(image, &extra));
  EXPECT_EQ(adapter.removed, extra);

  FrameContainerDataType& frames = image->imagePixel.frames;
  frames.GetRows() = 1u;
  frames.GetColumns() = 2u;
  // One row of 2 columns with one 16-bit sample each takes 2 * 2 = 4 bytes, which matches both
  // this stride and the size of the pixel buffer.
  frames.GetRowStride() = 4;
  frames.GetBitsAllocated() = 16u;
  frames.GetSamplesPerPixel() = 1u;
  frames.GetInterlacing() = Interlacing::Interleaved;
  static unsigned char pixels[4] = {};
  ASSERT_NE(frames.AddFrame(0), nullptr);
  ASSERT_TRUE(frames.GetFrame(0)->SetFramePixelItem(pixels, sizeof pixels, 0, false));
  // The removals below depend on this: an incomplete container would leave the pixel data alone.
  ASSERT_FALSE(frames.IsIncomplete());

  adapter.removed.clear();
  adapter.pixelDataPresent = false;
  EXPECT_FALSE(adapter.RemovePixelData(image, &extra));
  // Pixel data goes first, and its failure does not stop the others: 10 and 20 are still tried,
  // yet the overall answer is false.
  EXPECT_EQ(adapter.removed, (std::vector<int32_t>{kPixelDataId, 10, 20}));
  adapter.pixelDataPresent = true;
  // The list of extra ids is optional, and null means pixel data only.
  EXPECT_TRUE(adapter.RemovePixelData(image, nullptr));
}

TEST_F(FileAdapterCore, WriteRowsWritesImagesUntilTheFirstFailure) {
  DataRowCollection rows;
  // An empty collection counts as success.
  EXPECT_TRUE(adapter.WriteRows(rows));
  CtImageDataRow* first = NewCtImage();
  CtImageDataRow* second = NewCtImage();
  rows.Add(first);
  // The study row sits between the images to show that it is passed over without a write and
  // without ending the loop.
  rows.Add(patients.NewStudyRow());
  rows.Add(second);
  EXPECT_TRUE(adapter.WriteRows(rows));
  EXPECT_EQ(adapter.written.size(), 2u);

  adapter.written.clear();
  adapter.failAtWrite = 1;
  EXPECT_FALSE(adapter.WriteRows(rows));
  // The first image is logged and then fails, so the size stays 1 and the second image is never
  // tried.
  EXPECT_EQ(adapter.written.size(), 1u);
}

TEST_F(FileAdapterCore, DataSetFillReadsNoPixelDataAndOnlyIntoPatientData) {
  EXPECT_TRUE(adapter.Fill(patients));
  ASSERT_EQ(adapter.fills.size(), 1u);
  // Order is a, b, c, d and SOP class. The zero for a asks for no pixel data, and the zero for the
  // class forces none, leaving it to the file.
  EXPECT_EQ(adapter.fills[0], (std::vector<int32_t>{0, 0, 1, 0, 0}));
  DataSet servers(DataSetKind::DicomServers);
  EXPECT_FALSE(adapter.Fill(servers));
  // The count is still 1: a data set of another kind is turned down before the full fill is
  // reached.
  EXPECT_EQ(adapter.fills.size(), 1u);
}

// A DICOMDIR adapter over a directory of one patient with one CT image.
class RecordingDirAdapter : public DicomDirDataAdapter {
 public:
  RecordingDirAdapter() : DicomDirDataAdapter("/nowhere/DICOMDIR") {}

  bool IsDicomDir() override { return true; }
  bool OpenDirectory(const int32_t& mode) override {
    calls.push_back("open " + std::to_string(mode));
    return openSucceeds;
  }
  bool CloseDirectory() override {
    calls.push_back("close");
    return true;
  }
  // Adds each parent before its child, since every Add call names the row above it. The chain
  // stops at the first failure and returns false. The reference cast throws for a data set that
  // holds no patient data.
  bool FillPatients(DataSet& dataSet) override {
    calls.push_back("fill");
    auto& patients = dynamic_cast<PatientDataSet&>(dataSet);
    PatientDataRow* patient = patients.NewPatientRow();
    StudyDataRow* study = patients.NewStudyRow();
    SeriesDataRow* series = patients.NewSeriesRow(SOPClass::CTImageStorage);
    InstanceDataRow* instance = patients.NewInstanceRow(SOPClass::CTImageStorage);
    return patients.AddPatient(patient, false) && patients.AddStudy(patient, study, false) &&
           patients.AddSeries(study, series, false) &&
           patients.AddInstance(series, instance, false);
  }
  bool CreateDicomDir(const int32_t& profile) override {
    calls.push_back("create " + std::to_string(profile));
    return true;
  }

  std::vector<std::string> calls;
  bool openSucceeds = true;
};

TEST(DicomDirAdapter, FillsPatientDataSetsAndCollectsTheirInstances) {
  RecordingDirAdapter adapter;
  PatientDataSet patients;
  DataRowCollection rows;
  const int32_t none = 0;
  // A second fill starts from emptied tables.
  for (int pass = 0; pass < 2; ++pass) {
    EXPECT_TRUE(adapter.Fill(patients, rows, &none, &none, &none, &none, &none));
    // Still 1 on the second pass, so rows is not added to from one fill to the next.
    EXPECT_EQ(rows.Count(), 1u);
    DataCollection<InstanceDataRow*> instances;
    patients.GetInstances(instances);
    // Compares pointers: the collected row must be the very one held in the patient tables, not a
    // copy.
    EXPECT_TRUE(instances.Contains(static_cast<InstanceDataRow*>(rows.First())));
  }
  EXPECT_EQ(adapter.calls,
            (std::vector<std::string>{"open 0", "fill", "close", "open 0", "fill", "close"}));

  adapter.calls.clear();
  DataSet servers(DataSetKind::DicomServers);
  EXPECT_FALSE(adapter.Fill(servers));
  // The wrong kind of data set is refused before the directory is even opened.
  EXPECT_TRUE(adapter.calls.empty());
}

TEST(DicomDirAdapter, CreatesADirectoryBetweenAWriteOpenAndAClose) {
  RecordingDirAdapter adapter;
  EXPECT_TRUE(adapter.CreateDirectory(7));
  // Mode 1 opens for writing, where the fills above use 0, and the profile number 7 arrives
  // unchanged.
  EXPECT_EQ(adapter.calls, (std::vector<std::string>{"open 1", "create 7", "close"}));
  adapter.calls.clear();
  adapter.openSucceeds = false;
  EXPECT_FALSE(adapter.CreateDirectory(7));
  // When the open fails, nothing is created and there is no close to match it.
  EXPECT_EQ(adapter.calls, (std::vector<std::string>{"open 1"}));
  // Unlike the file adapter, which answers false for a row it has no controller for, a directory
  // adapter accepts even a null row and syntax.
  EXPECT_TRUE(adapter.CreateDataController(nullptr, nullptr));
}

}  // namespace
