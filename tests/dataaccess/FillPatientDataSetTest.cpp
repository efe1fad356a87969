// Filling patient data sets from real DICOM files through the own reader, checked against what
// dcmdump prints for the same files.
#include <dcmtk/dcmdata/dctk.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "DataAccessTestSupport.h"
#include "DicomTestFrames.h"
#include "FillTestSupport.h"
#include "TestData.h"
#include "dataaccess/adapters/AdapterFactory.h"
#include "dataaccess/adapters/DataAdapterError.h"
#include "dataaccess/controllers/DicomDataControllerError.h"
#include "dataaccess/controllers/DicomFileDataController.h"
#include "dataaccess/controllers/DicomFileDataControllerFactory.h"
#include "datamodel/EquipmentRows.h"
#include "datamodel/InstanceRows.h"
#include "datamodel/ModalityImageRows.h"
#include "datamodel/PatientRows.h"
#include "datamodel/SeriesRows.h"

namespace {

using namespace ZenaraDental;
using namespace ZenaraDental::DataModule;
using zdtest::DcmdumpValues;
using zdtest::FillFile;
using zdtest::FillOptions;
using zdtest::NumberValues;
namespace DicomFillOption = DataAdapterModule::DicomCodecModule::DicomFillOption;

std::string Text(const WStringDataType& value) {
  return value.GetEncodedValue(TextEncoding::Utf8);
}

std::string FamilyName(const PersonNameDataType& name) {
  return Text(name.GetComponent(PersonNameComponent::FamilyName));
}

std::string TrimmedPadding(std::string text) {
  text.erase(text.find_last_not_of(std::string(" \0", 2)) + 1);
  return text;
}

template <class List>
std::vector<double> Numbers(const List& list) {
  std::vector<double> numbers;
  for (const auto& entry : list.GetItems()) numbers.push_back(entry.second.GetValue());
  return numbers;
}

void ExpectNumbers(const std::vector<double>& expected, const std::vector<double>& actual,
                   const std::string& what) {
  ASSERT_EQ(expected.size(), actual.size()) << what;
  for (std::size_t i = 0; i < expected.size(); ++i)
    EXPECT_NEAR(expected[i], actual[i], 1e-9 * (1 + std::fabs(expected[i]))) << what << " " << i;
}

template <class Rows>
std::size_t CountOf(Rows& rows) {
  return rows.Count();
}

TEST(FillPatientDataSet, PhantomSeriesGivesOnePatientStudySeriesWithEverySlice) {
  ZD_REQUIRE_TESTDATA();
  const std::vector<std::string> files =
      zdtest::DicomFilesIn(zdtest::TestDataDir() + "/ct-head-phantom-28");
  ASSERT_EQ(files.size(), 28u);

  PatientDataSet dataSet;
  dataSet.SetComparer(std::make_unique<LoosyPatientDataSetComparer>(false));
  for (const std::string& path : files) {
    DataRow* row = FillFile(dataSet, path, FillOptions{});
    ASSERT_NE(row, nullptr) << path;
    ASSERT_EQ(row->GetRowKind(), DataRowKind::CtImage) << path;
    const auto& image = static_cast<const CtImageDataRow&>(*row);
    const auto dump = DcmdumpValues(path);
    ASSERT_FALSE(dump.empty()) << path;

    EXPECT_EQ(image.sopClass.GetValue(), SOPClass::CTImageStorage);
    EXPECT_EQ(image.sopInstanceUID.GetCString(), dump.at("(0008,0018)")) << path;
    EXPECT_EQ(image.instanceNumber.GetValue(), std::stoi(dump.at("(0020,0013)"))) << path;
    EXPECT_EQ(image.filePath.GetCString(), path);
    EXPECT_EQ(image.fileMetaInformation.transferSyntax.GetValue(),
              TransferSyntax::ExplicitVRLittleEndian);
    EXPECT_EQ(image.imagePixel.rows.GetValue(), std::stoi(dump.at("(0028,0010)")));
    EXPECT_EQ(image.imagePixel.columns.GetValue(), std::stoi(dump.at("(0028,0011)")));
    EXPECT_EQ(image.imagePixel.bitsStored.GetValue(), std::stoi(dump.at("(0028,0101)")));
    ExpectNumbers(NumberValues(dump.at("(0020,0032)")), Numbers(image.imagePositionPatient),
                  "position " + path);
    ExpectNumbers(NumberValues(dump.at("(0020,0037)")), Numbers(image.imageOrientationPatient),
                  "orientation " + path);
    ExpectNumbers(NumberValues(dump.at("(0028,0030)")), Numbers(image.pixelSpacing),
                  "spacing " + path);
    EXPECT_DOUBLE_EQ(image.sliceLocation.GetValue(), NumberValues(dump.at("(0020,1041)"))[0]);
    EXPECT_DOUBLE_EQ(image.imagePixel.modalityLut.rescale.rescaleIntercept.GetValue(),
                     NumberValues(dump.at("(0028,1052)"))[0]);
    EXPECT_DOUBLE_EQ(image.imagePixel.modalityLut.rescale.rescaleSlope.GetValue(),
                     NumberValues(dump.at("(0028,1053)"))[0]);
    // Two windows of 40/80 in the file.
    std::vector<double> centers;
    std::vector<double> widths;
    for (const auto& window : image.imagePixel.voiLut.windows.GetItems()) {
      centers.push_back(window.second.center.GetValue());
      widths.push_back(window.second.width.GetValue());
    }
    ExpectNumbers(NumberValues(dump.at("(0028,1050)")), centers, "centers " + path);
    ExpectNumbers(NumberValues(dump.at("(0028,1051)")), widths, "widths " + path);
    // Only X-ray Tube Current (mA) is in the file: the row holds it in microamperes.
    EXPECT_DOUBLE_EQ(image.xRayTubeCurrentInuA.GetValue(),
                     NumberValues(dump.at("(0018,1151)"))[0] * 1000.0);
    // A=0 reads no pixel data.
    EXPECT_EQ(image.imagePixel.frames.GetFrameCount(), 0u);
    EXPECT_TRUE(image.imagePixel.pixelData.IsNull());
  }

  DataCollection<PatientDataRow*> patients;
  ASSERT_TRUE(dataSet.GetPatients(patients));
  ASSERT_EQ(patients.Count(), 1u);
  PatientDataRow* patient = patients.First();
  const auto dump = DcmdumpValues(files.front());
  EXPECT_EQ(FamilyName(patient->patientName), dump.at("(0010,0010)"));
  EXPECT_EQ(Text(patient->patientID), dump.at("(0010,0020)"));
  EXPECT_TRUE(patient->patientBirthDate.IsPresent());  // present, without value
  EXPECT_TRUE(patient->patientBirthDate.IsUnset());

  DataCollection<StudyDataRow*> studies;
  ASSERT_TRUE(dataSet.GetStudiesOfPatient(patient, studies));
  ASSERT_EQ(studies.Count(), 1u);
  StudyDataRow* study = studies.First();
  EXPECT_EQ(study->studyInstanceUID.GetCString(), dump.at("(0020,000d)"));
  EXPECT_EQ(Text(study->studyDescription), dump.at("(0008,1030)"));

  DataCollection<SeriesDataRow*> series;
  ASSERT_TRUE(dataSet.GetSeriesOfStudy(study, series));
  ASSERT_EQ(series.Count(), 1u);
  SeriesDataRow* oneSeries = series.First();
  ASSERT_EQ(oneSeries->GetRowKind(), DataRowKind::CtSeries);
  EXPECT_EQ(oneSeries->seriesInstanceUID.GetCString(), dump.at("(0020,000e)"));
  EXPECT_EQ(oneSeries->seriesNumber.GetValue(), std::stoi(dump.at("(0020,0011)")));
  EXPECT_EQ(static_cast<CtSeriesDataRow*>(oneSeries)->frameOfReferenceUID.GetCString(),
            dump.at("(0020,0052)"));

  EquipmentDataRow* equipment = nullptr;
  ASSERT_TRUE(dataSet.GetEquipmentOfSeries(oneSeries, equipment));
  EXPECT_EQ(Text(equipment->manufacturer), dump.at("(0008,0070)"));
  EXPECT_EQ(Text(equipment->manufacturerModelName), dump.at("(0008,1090)"));

  DataCollection<InstanceDataRow*> instances;
  ASSERT_TRUE(dataSet.GetInstancesOfSeries(oneSeries, instances));
  EXPECT_EQ(instances.Count(), 28u);
}

// A file is read whole by the own reader or refused whole: every file dcmdump reads as part 10,
// or as an implicit data set starting with a group length, fills; the others fail with the
// fill error of the adapter, and nothing crashes on the way.
TEST(FillPatientDataSet, EveryTestFileFillsOrFailsWithTheFillError) {
  ZD_REQUIRE_PYDICOM();
  // Refused on loading: cut files, a header without transfer syntax, data sets without a
  // header that do not start with a group length or are explicit, syntaxes the reader does not
  // know, and files that are no DICOM at all.
  const std::set<std::string> refused = {"MR_truncated.dcm",
                                         "rtplan_truncated.dcm",
                                         "meta_missing_tsyntax.dcm",
                                         "no_meta.dcm",
                                         "ExplVR_BigEndNoMeta.dcm",
                                         "ExplVR_LitEndNoMeta.dcm",
                                         "rtstruct.dcm",
                                         "SC_rgb_jpeg.dcm",
                                         "rtplan.dump",
                                         "rtstruct.dump",
                                         "test1.json",
                                         "test_PN.json",
                                         "zipMR.gz",
                                         "HTJ2KLossless_08_RGB.dcm",
                                         "HTJ2K_08_RGB.dcm",
                                         "FileInfo.txt"};
  std::vector<std::string> files = zdtest::DicomFilesIn(zdtest::PydicomDir());
  for (const auto& file : zdtest::DicomFilesIn(zdtest::PydicomDir() + "/../charset_files"))
    files.push_back(file);
  // Without the shared test data the pydicom files are still read; the test then reports the
  // rest as skipped.
  const bool sharedData = !zdtest::TestDataDir().empty();
  if (sharedData)
    for (const char* folder :
         {"/transfer-syntaxes", "/encapsulation/single-frame", "/encapsulation/multi-frame"})
      for (const auto& file : zdtest::DicomFilesIn(zdtest::TestDataDir() + folder))
        if (file.size() > 4 && file.compare(file.size() - 4, 4, ".dcm") == 0) files.push_back(file);
  ASSERT_GT(files.size(), sharedData ? 100u : 0u);

  for (const std::string& path : files) {
    SCOPED_TRACE(path);
    const std::string name = path.substr(path.rfind('/') + 1);
    PatientDataSet dataSet;
    auto adapter = zdtest::MakeOwnReader(path);
    ASSERT_NE(adapter, nullptr);
    DataRow* row = FillFile(dataSet, path, FillOptions{}, adapter.get());
    if (refused.count(name) != 0) {
      EXPECT_EQ(row, nullptr);
      // A refusal of its own: no text of the table claims a missing connection, the record's
      // text says why.
      EXPECT_EQ(adapter->GetError().GetCode(),
                DataAdapterModule::DataAdapterErrorCode::FillRefused);
      EXPECT_EQ(DataAdapterModule::DataAdapterErrorText(adapter->GetError().GetCode()), "");
      EXPECT_NE(adapter->GetError().GetText().find(name), std::string::npos)
          << adapter->GetError().GetText();
      continue;
    }
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(adapter->GetError().GetCode(), DataAdapterModule::DataAdapterErrorCode::NoError);
    const auto& instance = static_cast<const InstanceDataRow&>(*row);
    const auto dump = DcmdumpValues(path);
    // dcmdump leaves out the padding some writers put after a UID.
    const auto uid = dump.find("(0008,0018)");
    if (uid != dump.end()) {
      EXPECT_EQ(instance.sopInstanceUID.IsUnset() ? std::string()
                                                  : TrimmedPadding(instance.sopInstanceUID.GetCString()),
                uid->second);
    }
    const auto sopClass = dump.find("(0008,0016)");
    if (sopClass != dump.end() && !sopClass->second.empty()) {
      EXPECT_EQ(instance.sopClass.ToString(), sopClass->second);
      EXPECT_EQ(instance.IsOfFamily(DataRowFamily::Image),
                !SOPClass::IsNonImage(instance.sopClass.GetValue()));
    }
  }
  if (!sharedData)
    GTEST_SKIP() << "shared test data absent (../shared/testdata): only the " << files.size()
                 << " pydicom files were read";
}

// The frames a fill reads and decodes are the pixels DCMTK gives, for native data in every
// byte order and for compressed frames, single- and multi-frame.
TEST(FillPatientDataSet, FramesAreThePixelsDcmtkReads) {
  ZD_REQUIRE_TESTDATA();
  const std::string data = zdtest::TestDataDir();
  // The file, and the uncompressed twin whose pixels DCMTK gives (empty: the file itself).
  const std::pair<std::string, std::string> files[] = {
      {data + "/ct-head-phantom-28/I10", ""},
      {data + "/encapsulation/single-frame/CT1_UNC.explicit_big_endian.dcm", ""},
      {data + "/encapsulation/single-frame/CT1_UNC.implicit_little_endian.dcm", ""},
      {data + "/encapsulation/multi-frame/CT0012.fragmented_no_bot_jpeg_lossless.57.dcm", ""},
      {data + "/transfer-syntaxes/emri_small_big_endian.dcm", ""},
      {data + "/transfer-syntaxes/emri_small_jpeg_2k_lossless.dcm",
       data + "/transfer-syntaxes/emri_small.dcm"},
      {data + "/transfer-syntaxes/US1_UNCR.dcm", ""},
  };
  for (const auto& [path, twin] : files) {
    SCOPED_TRACE(path);
    PatientDataSet dataSet;
    zdtest::DicomPixels reference;
    ASSERT_TRUE(zdtest::ReadDicomPixels(twin.empty() ? path : twin, reference));
    FillOptions options;
    options.a = DicomFillOption::AllFrames;
    options.d = reference.samples > 1 ? 1 : 0;  // colour samples interleaved, as DCMTK gives them
    DataRow* row = FillFile(dataSet, path, options);
    ASSERT_NE(row, nullptr);
    const FrameContainerDataType& frames = static_cast<ImageDataRow*>(row)->imagePixel.frames;
    ASSERT_EQ(static_cast<int>(frames.GetFrameCount()), reference.frames);
    ASSERT_FALSE(frames.IsIncomplete());
    const int bytes = reference.bitsAllocated / 8;
    std::size_t mismatches = 0;
    for (int f = 0; f < reference.frames; ++f) {
      const FrameDataType* frame = frames.GetFrame(f);
      ASSERT_NE(frame, nullptr);
      ASSERT_EQ(frame->GetFramePixelSize(), static_cast<uint64_t>(reference.rows) *
                                                reference.columns * reference.samples * bytes);
      const unsigned char* pixels = frame->GetFramePixelItem(0);
      for (int y = 0; y < reference.rows; ++y)
        for (int x = 0; x < reference.columns; ++x)
          for (int c = 0; c < reference.samples; ++c) {
            const std::size_t at =
                ((static_cast<std::size_t>(y) * reference.columns + x) * reference.samples + c) *
                bytes;
            const uint32_t ours = bytes == 1 ? pixels[at] : (pixels[at] | pixels[at + 1] << 8);
            if (ours != reference.At(c, x, y, f)) ++mismatches;
          }
    }
    EXPECT_EQ(mismatches, 0u);
  }
}

// A copy of a real file changed through DCMTK; the file meta information is kept as it was.
std::string ChangedCopy(const std::string& source, const std::string& name,
                        const std::function<void(DcmDataset&)>& change) {
  DcmFileFormat file;
  if (file.loadFile(source.c_str()).bad()) return std::string();
  change(*file.getDataset());
  const std::string path = zdtest::MakeTempDir() + "/" + name;
  if (file.saveFile(path.c_str(), EXS_LittleEndianExplicit, EET_ExplicitLength, EGL_recalcGL,
                    EPD_noChange, 0, 0, EWM_dontUpdateMeta)
          .bad())
    return std::string();
  return path;
}

TEST(FillPatientDataSet, SopClassComesFromTheCallerTheFileOrItsModality) {
  ZD_REQUIRE_TESTDATA();
  const std::string noClass = ChangedCopy(zdtest::PhantomSlice(), "noclass", [](DcmDataset& set) {
    set.findAndDeleteElement(DCM_SOPClassUID);
  });
  const std::string nothing = ChangedCopy(zdtest::PhantomSlice(), "nothing", [](DcmDataset& set) {
    set.findAndDeleteElement(DCM_SOPClassUID);
    set.findAndDeleteElement(DCM_Modality);
  });
  ASSERT_FALSE(noClass.empty());
  ASSERT_FALSE(nothing.empty());
  struct Case {
    std::string path;
    int32_t forced;
    int32_t seriesKind;
    int32_t instanceKind;
  } cases[] = {
      {noClass, 0, DataRowKind::CtSeries, DataRowKind::CtImage},  // modality CT
      {nothing, 0, DataRowKind::Series, DataRowKind::Image},      // unknown image storage
      {zdtest::PhantomSlice(), SOPClass::DigitalXRayImageStorage_ForPresentation,
       DataRowKind::DxSeries, DataRowKind::DxImage},  // forced over the file's
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    PatientDataSet dataSet;
    FillOptions options;
    options.sopClass = c.forced;
    DataRow* row = FillFile(dataSet, c.path, options);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->GetRowKind(), c.instanceKind);
    SeriesDataRow* series = nullptr;
    ASSERT_TRUE(dataSet.GetSeriesOfInstance(static_cast<InstanceDataRow*>(row), series));
    EXPECT_EQ(series->GetRowKind(), c.seriesKind);
  }
}

// A second fill of the same instance only adds what the held row lacks.
TEST(FillPatientDataSet, RefillAddsTheRawFrameOnce) {
  ZD_REQUIRE_TESTDATA();
  PatientDataSet dataSet;
  dataSet.SetComparer(std::make_unique<LoosyPatientDataSetComparer>(false));
  DataRow* first = FillFile(dataSet, zdtest::PhantomSlice(), FillOptions{});
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(FillFile(dataSet, zdtest::PhantomSlice(), FillOptions{}), nullptr);
  FillOptions raw;
  raw.a = DicomFillOption::MainImageRawFrame;
  DataRow* second = FillFile(dataSet, zdtest::PhantomSlice(), raw);
  ASSERT_EQ(second, first);
  const PointerDataType& pixels = static_cast<ImageDataRow*>(first)->imagePixel.pixelData;
  EXPECT_EQ(pixels.GetSize(), 512u * 512u * 2u);
  EXPECT_EQ(FillFile(dataSet, zdtest::PhantomSlice(), raw), nullptr);
}

TEST(FillPatientDataSet, ReadFramesTakesOneFrameOfAMultiFrameFile) {
  ZD_REQUIRE_TESTDATA();
  const std::string path =
      zdtest::TestDataDir() + "/encapsulation/multi-frame/CT0012.explicit_little_endian.dcm";
  PatientDataSet dataSet;
  DataRow* row = FillFile(dataSet, path, FillOptions{});
  ASSERT_NE(row, nullptr);
  auto* image = static_cast<ImageDataRow*>(row);
  ASSERT_EQ(image->numberOfFrames.GetValue(), 2);
  auto adapter = zdtest::MakeOwnReader(path);
  const int32_t frame = DicomFillOption::SelectedFrame;
  EXPECT_FALSE(adapter->ReadFrames(image, DicomFillOption::AllFrames, 0, 1, 0));
  EXPECT_FALSE(adapter->ReadFrames(image, frame, 2, 1, 0));  // past the last frame
  ASSERT_TRUE(adapter->ReadFrames(image, frame, 1, 1, 0));
  zdtest::DicomPixels reference;
  ASSERT_TRUE(zdtest::ReadDicomPixels(path, reference));
  const FrameDataType* read = image->imagePixel.frames.GetFrame(1);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(image->imagePixel.frames.GetFrame(0), nullptr);
  const unsigned char* pixels = read->GetFramePixelItem(0);
  std::size_t mismatches = 0;
  for (int y = 0; y < reference.rows; ++y)
    for (int x = 0; x < reference.columns; ++x) {
      const std::size_t at = (static_cast<std::size_t>(y) * reference.columns + x) * 2;
      if ((pixels[at] | pixels[at + 1] << 8) != static_cast<int>(reference.At(0, x, y, 1)))
        ++mismatches;
    }
  EXPECT_EQ(mismatches, 0u);
}

// The maker's private attributes are read from the maker's block only: another maker's
// (0009,111B) is no pixel spacing and its (0009,1121) no acquisition program.
TEST(FillPatientDataSet, PrivateBlockIsReadUnderTheMakersCreatorsOnly) {
  ZD_REQUIRE_TESTDATA();
  struct Case {
    const char* creator;  // null: no creator element
    bool read;
  } cases[] = {
      {"ZEDIDU", true}, {"YuxoDentalPrivate", true}, {nullptr, true}, {"OTHER VENDOR", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.creator ? c.creator : "(none)");
    const std::string path = ChangedCopy(zdtest::PhantomSlice(), "dx", [&](DcmDataset& set) {
      set.putAndInsertString(DCM_SOPClassUID, UID_DigitalXRayImageStorageForPresentation);
      set.putAndInsertString(DCM_Modality, "DX");
      set.findAndDeleteElement(DCM_PixelSpacing);
      if (c.creator != nullptr) set.putAndInsertString(DcmTag(0x0009, 0x0011, EVR_LO), c.creator);
      set.putAndInsertString(DcmTag(0x0009, 0x111B, EVR_DS), "0.125\\0.25");
      set.putAndInsertUint16(DcmTag(0x0009, 0x1121, EVR_US), 7);
    });
    ASSERT_FALSE(path.empty());
    PatientDataSet dataSet;
    DataRow* row = FillFile(dataSet, path, FillOptions{});
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(row->GetRowKind(), DataRowKind::DxImage);
    const auto& image = static_cast<const DxImageDataRow&>(*row);
    SeriesDataRow* series = nullptr;
    EquipmentDataRow* equipment = nullptr;
    ASSERT_TRUE(dataSet.GetSeriesOfInstance(const_cast<DxImageDataRow*>(&image), series));
    ASSERT_TRUE(dataSet.GetEquipmentOfSeries(series, equipment));
    ASSERT_EQ(equipment->GetRowKind(), DataRowKind::DxEquipment);
    const auto& spacing = static_cast<DxEquipmentDataRow*>(equipment)->pixelSpacing;
    if (c.read) {
      EXPECT_EQ(Numbers(spacing), (std::vector<double>{0.125, 0.25}));
      EXPECT_EQ(image.acquisitionProgramNumber.GetValue(), 7);
    } else {
      EXPECT_TRUE(spacing.IsNull());
      EXPECT_TRUE(image.acquisitionProgramNumber.IsUnset());
      EXPECT_FALSE(image.acquisitionProgramNumber.IsPresent());
    }
    // The creator itself is kept as read.
    EXPECT_EQ(Text(image.privateCreator), c.creator ? c.creator : "");
  }
}

// A file without instance, series and study UIDs fills rows whose UIDs the data controllers
// then really give values, reporting each as a default used.
TEST(FillPatientDataSet, MissingUidsAreGeneratedByTheControllers) {
  ZD_REQUIRE_TESTDATA();
  const std::string path = ChangedCopy(zdtest::PhantomSlice(), "nouids", [](DcmDataset& set) {
    set.findAndDeleteElement(DCM_SOPInstanceUID);
    set.findAndDeleteElement(DCM_SeriesInstanceUID);
    set.findAndDeleteElement(DCM_StudyInstanceUID);
  });
  ASSERT_FALSE(path.empty());
  PatientDataSet dataSet;
  // With its frame: the controllers accept only images that can be written.
  FillOptions withFrame;
  withFrame.a = DicomFillOption::SelectedFrame;
  auto* image = static_cast<InstanceDataRow*>(FillFile(dataSet, path, withFrame));
  ASSERT_NE(image, nullptr);
  SeriesDataRow* series = nullptr;
  StudyDataRow* study = nullptr;
  ASSERT_TRUE(dataSet.GetSeriesOfInstance(image, series));
  ASSERT_TRUE(dataSet.GetStudyOfSeries(series, study));
  EXPECT_TRUE(image->sopInstanceUID.IsUnset());
  EXPECT_TRUE(series->seriesInstanceUID.IsUnset());
  EXPECT_TRUE(study->studyInstanceUID.IsUnset());

  auto controller = DataAdapterModule::DicomCodecModule::DicomFileDataControllerFactory().Create(
      image->sopClass.GetValue());
  ASSERT_NE(controller, nullptr);
  EXPECT_TRUE(controller->CheckInstance(*image));
  EXPECT_TRUE(controller->CheckSeries(*series));
  EXPECT_TRUE(controller->CheckStudy(*study));
  for (const UIDDataType* uid :
       {&image->sopInstanceUID, &series->seriesInstanceUID, &study->studyInstanceUID}) {
    EXPECT_FALSE(uid->IsUnset());
    EXPECT_GT(std::string(uid->GetCString()).size(), 10u);
  }
  EXPECT_NE(std::string(image->sopInstanceUID.GetCString()),
            std::string(series->seriesInstanceUID.GetCString()));
}

// Number of Frames is the file's word only: a count the pixel data cannot hold reads no frame at
// all instead of as many empty ones.
TEST(FillPatientDataSet, FramesPastThePixelDataAreNotRead) {
  ZD_REQUIRE_TESTDATA();
  const std::string path = ChangedCopy(zdtest::PhantomSlice(), "frames", [](DcmDataset& set) {
    set.putAndInsertString(DCM_NumberOfFrames, "100000");
  });
  ASSERT_FALSE(path.empty());
  PatientDataSet dataSet;
  FillOptions allFrames;
  allFrames.a = DicomFillOption::AllFrames;
  EXPECT_EQ(FillFile(dataSet, path, allFrames), nullptr);
  // Its first frame is there.
  FillOptions firstFrame;
  firstFrame.a = DicomFillOption::SelectedFrame;
  DataRow* row = FillFile(dataSet, path, firstFrame);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(static_cast<ImageDataRow*>(row)->imagePixel.frames.GetFrameCount(), 1u);
}

// A file declaring 2000 frames of 4096 x 4096 16-bit samples with 16 bytes of Pixel Data: a
// frame whose bytes are not in the file is refused by the fill that asks for it (one selected
// frame, the icon-or-frame fill, all frames) and by a later frame read, with the fill's code and
// a reason naming the frame. No row reaches the data set, so nothing later (the decoder, the
// volume, the views) ever meets an image without its pixels. Both file adapters agree.
TEST(FillPatientDataSet, AFrameWhoseBytesAreNotInTheFileIsRefused) {
  ZD_REQUIRE_TESTDATA();
  const std::string path = ChangedCopy(zdtest::PhantomSlice(), "hugeframes", [](DcmDataset& set) {
    set.putAndInsertUint16(DCM_Rows, 4096);
    set.putAndInsertUint16(DCM_Columns, 4096);
    set.putAndInsertString(DCM_NumberOfFrames, "2000");
    const Uint16 pixels[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    set.putAndInsertUint16Array(DCM_PixelData, pixels, 8);
  });
  ASSERT_FALSE(path.empty());
  namespace DataAdapterKind = DataAdapterModule::DataAdapterKind;
  namespace fill = DataAdapterModule::DicomCodecModule::DicomFillOption;
  for (const int32_t kind : {DataAdapterKind::EtiamFile, DataAdapterKind::ZediduFile}) {
    for (const int32_t option : {int32_t(fill::SelectedFrame), int32_t(fill::IconOrSelectedFrame),
                                 int32_t(fill::AllFrames)}) {
      SCOPED_TRACE(testing::Message() << "kind " << kind << ", option " << option);
      auto adapter = zdtest::MakeAdapter(kind, path);
      ASSERT_NE(adapter, nullptr);
      PatientDataSet dataSet;
      FillOptions options;
      options.a = option;
      EXPECT_EQ(FillFile(dataSet, path, options, adapter.get()), nullptr);
      EXPECT_EQ(adapter->GetError().GetCode(),
                DataAdapterModule::DataAdapterErrorCode::FillRefused);
      if (option != fill::AllFrames) {
        EXPECT_NE(adapter->GetError().GetText().find("frame 0 of 33554432 bytes"), std::string::npos)
            << adapter->GetError().GetText();
      }
      DataCollection<InstanceDataRow*> instances;
      dataSet.GetInstances(instances);
      EXPECT_EQ(instances.Count(), 0u);
    }
    // The frame read after a fill without frames refuses it as well.
    auto adapter = zdtest::MakeAdapter(kind, path);
    PatientDataSet dataSet;
    DataRow* row = FillFile(dataSet, path, FillOptions{}, adapter.get());
    ASSERT_NE(row, nullptr) << "a fill without frames reads only the attributes";
    const int32_t selected = fill::SelectedFrame;
    EXPECT_FALSE(adapter->ReadFrames(static_cast<ImageDataRow*>(row), selected, 0, 1, 0));
    EXPECT_EQ(static_cast<ImageDataRow*>(row)->imagePixel.frames.GetFrameCount(), 0u);
  }
}

// Names are decoded with the file's Specific Character Set, whatever its repertoires.
TEST(FillPatientDataSet, NamesAreReadInTheFilesCharacterSet) {
  ZD_REQUIRE_PYDICOM();
  const std::vector<std::string> files =
      zdtest::DicomFilesIn(zdtest::PydicomDir() + "/../charset_files");
  int compared = 0;
  for (const std::string& path : files) {
    SCOPED_TRACE(path);
    // dcmdump in UTF-8; it cannot convert every repertoire, and those files are left out.
    const auto dump = zdtest::DcmdumpValues(path, true);
    const auto name = dump.find("(0010,0010)");
    if (name == dump.end() || name->second.empty()) continue;
    PatientDataSet dataSet;
    DataRow* row = FillFile(dataSet, path, FillOptions{});
    ASSERT_NE(row, nullptr);
    PatientDataRow* patient = nullptr;
    ASSERT_TRUE(dataSet.GetPatientOfInstance(static_cast<InstanceDataRow*>(row), patient));
    const auto withoutEmptyGroups = [](std::string text) {
      text.erase(text.find_last_not_of('=') + 1);
      return text;
    };
    EXPECT_EQ(withoutEmptyGroups(patient->patientName.ToString("^", "=", TextEncoding::Utf8)),
              withoutEmptyGroups(name->second));
    ++compared;
  }
  EXPECT_GE(compared, 10);
}

// The LUT sequences of real files, as dcmdump shows them: a modality LUT whose first mapped
// value is negative (the descriptor stored as SS) and a VOI LUT.
TEST(FillPatientDataSet, LookUpTablesOfRealFiles) {
  ZD_REQUIRE_TESTDATA();
  const std::string folder = zdtest::TestDataDir() + "/transfer-syntaxes/";
  PatientDataSet modalityData;
  auto* modality =
      static_cast<ImageDataRow*>(FillFile(modalityData, folder + "mlut_18.dcm", FillOptions{}));
  ASSERT_NE(modality, nullptr);
  const LUTDataType& modalityLut = modality->imagePixel.modalityLut.lut;
  EXPECT_TRUE(modalityLut.IsPresent());
  EXPECT_EQ(modalityLut.numberOfEntries.GetValue(), 4096);
  EXPECT_EQ(modalityLut.firstMappedValue.GetValue(), -2048);
  EXPECT_EQ(modalityLut.bitsStored.GetValue(), 16);
  EXPECT_EQ(modalityLut.data.GetSize(), 8192u);
  EXPECT_EQ(modalityLut.lutType.ToString(), "US");

  PatientDataSet voiData;
  auto* voi = static_cast<ImageDataRow*>(FillFile(voiData, folder + "vlut_04.dcm", FillOptions{}));
  ASSERT_NE(voi, nullptr);
  ASSERT_EQ(voi->imagePixel.voiLut.luts.GetCount(), 1u);
  const LUTDataType& voiLut = voi->imagePixel.voiLut.luts.Get(0);
  EXPECT_EQ(voiLut.numberOfEntries.GetValue(), 256);
  EXPECT_EQ(voiLut.firstMappedValue.GetValue(), 0);
  EXPECT_EQ(voiLut.bitsAllocated.GetValue(), 16);
  ASSERT_EQ(voiLut.data.GetSize(), 512u);
  // The second entry is 257, as dcmdump prints it.
  EXPECT_EQ(voiLut.data.GetData()[2] | voiLut.data.GetData()[3] << 8, 257);
}

}  // namespace

namespace {

// An image whose SOP Class UID the program does not know fills by its modality, with its frames,
// into the series of the files beside it; a directory file is refused with a code and a reason;
// every refusal says why.
TEST(FillPatientDataSet, UnknownClassesDirectoriesAndRefusalsThatSayWhy) {
  ZD_REQUIRE_TESTDATA();
  std::vector<std::string> files =
      zdtest::DicomFilesIn(zdtest::TestDataDir() + "/ct-head-phantom-28");
  ASSERT_EQ(files.size(), 28u);
  const std::string folder = zdtest::MakeTempDir();
  {
    DcmFileFormat file;
    ASSERT_TRUE(file.loadFile(files[5].c_str()).good());
    ASSERT_TRUE(file.getDataset()->putAndInsertString(DCM_SOPClassUID, "1.2.3.4.5.6.7").good());
    ASSERT_TRUE(file.getMetaInfo()->putAndInsertString(DCM_MediaStorageSOPClassUID,
                                                       "1.2.3.4.5.6.7").good());
    files[5] = folder + "/unknown-class.dcm";
    ASSERT_TRUE(file.saveFile(files[5].c_str(), EXS_LittleEndianExplicit).good());
  }

  PatientDataSet dataSet;
  dataSet.SetComparer(std::make_unique<LoosyPatientDataSetComparer>(false));
  FillOptions options;
  options.a = DicomFillOption::AllFrames;
  for (const std::string& path : files) {
    SCOPED_TRACE(path);
    DataRow* row = FillFile(dataSet, path, options);
    ASSERT_NE(row, nullptr);
    const auto* image = dynamic_cast<const ImageDataRow*>(row);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->imagePixel.frames.GetFrameCount(), 1u);
  }
  DataCollection<PatientDataRow*> patients;
  ASSERT_TRUE(dataSet.GetPatients(patients));
  ASSERT_EQ(patients.Count(), 1u);
  DataCollection<StudyDataRow*> studies;
  ASSERT_TRUE(dataSet.GetStudiesOfPatient(patients.First(), studies));
  ASSERT_EQ(studies.Count(), 1u);
  DataCollection<SeriesDataRow*> series;
  ASSERT_TRUE(dataSet.GetSeriesOfStudy(studies.First(), series));
  ASSERT_EQ(series.Count(), 1u);
  DataCollection<InstanceDataRow*> instances;
  ASSERT_TRUE(dataSet.GetInstancesOfSeries(series.First(), instances));
  EXPECT_EQ(instances.Count(), 28u);

  // Refusals: a directory, a file that is no DICOM at all, a file cut short.
  std::vector<std::string> refused = {folder + "/not-dicom.dcm"};
  {
    std::FILE* f = std::fopen(refused[0].c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("plain text, no DICOM here", f);
    std::fclose(f);
  }
  if (!zdtest::PydicomDir().empty())
    refused.push_back(zdtest::PydicomDir() + "/dicomdirtests/DICOMDIR");
  for (const std::string& path : refused) {
    SCOPED_TRACE(path);
    PatientDataSet other;
    auto adapter = zdtest::MakeOwnReader(path);
    ASSERT_NE(adapter, nullptr);
    EXPECT_EQ(FillFile(other, path, options, adapter.get()), nullptr);
    EXPECT_EQ(adapter->GetError().GetCode(),
              DataAdapterModule::DataAdapterErrorCode::FillRefused);
    EXPECT_FALSE(adapter->GetError().GetText().empty());
    if (path.find("DICOMDIR") != std::string::npos) {
      EXPECT_NE(adapter->GetError().GetText().find("directory"), std::string::npos)
          << adapter->GetError().GetText();
    }
  }
}

}  // namespace
