// The writer's data set: default rows for the SOP class and frames that refer to the volume;
// the defaults as a DICOM file of a new CT or X-ray 3D image says them, read back by DCMTK.
#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcsequen.h>
#include <gtest/gtest.h>

#include <ctime>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "DicomTestFrames.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>

#include <dcmtk/dcmdata/dcuid.h>

#include "MedicalTestSupport.h"
#include "TestData.h"
#include "appcore/medical/loading/VolumeDataSet.h"
#include "dataaccess/adapters/AdapterFactory.h"
#include "dataaccess/adapters/DataAdapter.h"
#include "datamodel/DataRow.h"
#include "datamodel/InstanceRows.h"
#include "datamodel/SeriesRows.h"
#include "image/ZDBuffer.h"
#include "image/ZDVolume.h"

namespace {

using zdtest::TagText;

using ZenaraDental::DataModule::DataAdapterModule::SimpleVolumeDataSetHelper;
using ZenaraDental::DataModule::DataAdapterModule::VolumeDataSet;
namespace dm = ZenaraDental::DataModule;

// The number 52 gives CT image and CT series rows as soon as the data set is built. The rest of
// the test adds a three-slice volume in the order a caller needs: the geometry first, then the
// slices as frames, then the values worked out from the pixels.
TEST(VolumeDataSet, CtRowsMadeForTheSopClassAndSlicesReferToTheVolume) {
  VolumeDataSet dataSet(52);
  ASSERT_TRUE(dataSet.IsValid());
  // Fatal, unlike the checks below, because the next lines dereference this row.
  ASSERT_NE(dataSet.GetInstanceRow(), nullptr);
  EXPECT_EQ(dataSet.GetInstanceRow()->GetRowKind(), dm::DataRowKind::CtImage);
  EXPECT_EQ(dataSet.GetSeriesRow()->GetRowKind(), dm::DataRowKind::CtSeries);
  EXPECT_FALSE(dataSet.GetSeriesRow()->seriesInstanceUID.GetValue().empty());

  ZDVolume volume;
  ASSERT_TRUE(volume.Allocate(8, 6, 3, 16, true));
  // Describes one slice (depth 1) with the volume's own stride, so that rows of the description
  // and of the volume are the same number of bytes apart. The slice count, 3, goes to SetGeometry
  // separately.
  ZDBuffer2D description(8, 6, 1, 16, volume.stride, true);
  ASSERT_TRUE(dataSet.SetGeometry(description, 3, volume.stride));
  ASSERT_TRUE(dataSet.AddVolumeSlices(volume));
  auto* image = static_cast<dm::ImageDataRow*>(dataSet.GetInstanceRow());
  EXPECT_EQ(image->numberOfFrames.GetValue(), 3);
  EXPECT_EQ(image->imagePixel.bitsAllocated.GetValue(), 16);
  EXPECT_EQ(image->imagePixel.frames.GetFrameCount(), 3u);
  // Compares addresses, not pixel values: frame 2 must start two slices into the volume's own
  // memory. The frames are therefore references and not copies, and the volume has to outlive any
  // use of them.
  EXPECT_EQ(image->imagePixel.frames.GetFrame(2)->GetFramePixelItem(0),
            volume.voxels + 2 * volume.SliceBytes());
  // Slice 1 now stands at frame 0, so the address expected below is one SliceBytes past the start
  // of the voxels, where AddVolumeSlices had put slice 0.
  ASSERT_TRUE(dataSet.SetSliceFrame(image, 1));
  EXPECT_EQ(image->imagePixel.frames.GetFrame(0)->GetFramePixelItem(0),
            volume.voxels + volume.SliceBytes());
  // After this call the row holds exactly one display window.
  ASSERT_TRUE(dataSet.FillFramesFromBuffer(image));
  EXPECT_EQ(image->imagePixel.voiLut.windows.GetCount(), 1u);

  // A list with nothing in it is refused, and so is one with a null entry, even though its first
  // entry is a usable buffer.
  EXPECT_FALSE(dataSet.AddImages({}));
  EXPECT_FALSE(dataSet.AddImages({&description, nullptr}));
}

// The data set is still valid for a class with no rows of its own. It gets an instance UID,
// instance number 1 and the manufacturer, while the fields checked as unset stay so instead of
// taking CT values.
TEST(VolumeDataSet, AnotherSopClassGetsGenericRowsOnly) {
  VolumeDataSet dataSet(62);
  ASSERT_TRUE(dataSet.IsValid());
  EXPECT_NE(dataSet.GetSeriesRow()->GetRowKind(), dm::DataRowKind::CtSeries);
  EXPECT_NE(dataSet.GetSeriesRow()->GetRowKind(), dm::DataRowKind::XRay3DCraniofacialSeries);
  // The common defaults only: no pixel description of a CT image, no rescale.
  auto* image = static_cast<dm::ImageDataRow*>(dataSet.GetInstanceRow());
  EXPECT_FALSE(image->sopInstanceUID.GetValue().empty());
  EXPECT_EQ(image->instanceNumber.GetValue(), 1);
  EXPECT_TRUE(image->imagePixel.bitsAllocated.IsUnset());
  EXPECT_TRUE(image->imagePixel.modalityLut.rescale.rescaleIntercept.IsUnset());
  EXPECT_EQ(dataSet.GetEquipmentRow()->manufacturer.GetValue(), "Zenara-Zedidu");
}


// The first item of a sequence, or null.
DcmItem* Item(DcmItem& parent, const DcmTagKey& sequence) {
  // Stays null if the sequence is missing or has no first item. A found item still belongs to its
  // parent, so it can be used only while the loaded file is alive and must not be deleted.
  DcmItem* item = nullptr;
  return parent.findAndGetSequenceItem(sequence, item, 0).good() ? item : nullptr;
}

// A one-slice data set of the SOP class written as a DICOM file; its data set, or null.
std::unique_ptr<DcmFileFormat> WriteDefaults(int32_t sopClass, std::string& creationDate) {
  VolumeDataSet dataSet(sopClass);
  if (!dataSet.IsValid()) return nullptr;
  // Eight digits and the terminating null. The date comes from the data set's own creation time
  // instead of a second look at the clock, so a run that crosses midnight still compares equal
  // dates.
  char date[9] = {};
  std::strftime(date, sizeof date, "%Y%m%d", &dataSet.GetCreationTime());
  creationDate = date;
  ZDVolume volume;
  // The last argument is false for 52 and true for other classes, and the description below must
  // be given the same value. The tests read back a pixel representation of 1 for 52 and of 0 for
  // 87.
  if (!volume.Allocate(8, 6, 1, 16, sopClass != 52)) return nullptr;
  ZDBuffer2D description(8, 6, 1, 16, volume.stride, sopClass != 52);
  auto* image = static_cast<dm::ImageDataRow*>(dataSet.GetInstanceRow());
  // The steps run from left to right and stop at the first failure: geometry, then the frames that
  // point into the volume, then the values taken from those frames. The volume is a local of this
  // function, so the image has to be written before it returns.
  if (!dataSet.SetGeometry(description, volume.depth, volume.stride) ||
      !dataSet.AddVolumeSlices(volume) || !dataSet.FillFramesFromBuffer(image))
    return nullptr;
  const std::string path = zdtest::MakeTempDir() + "/defaults.dcm";
  std::unique_ptr<dm::DataAdapterModule::DataAdapter> adapter(
      dm::DataAdapterModule::DataAdapter::Create(dm::DataAdapterModule::DataAdapterKind::EtiamFile,
                                                 path));
  const dm::TransferSyntax::Enum syntax = dm::TransferSyntax::ExplicitVRLittleEndian;
  if (!adapter || !adapter->WriteImage(image, &syntax, 0)) return nullptr;
  auto file = std::make_unique<DcmFileFormat>();
  // The move is needed because a unique_ptr can't be copied into the result. A file that DCMTK
  // can't read back gives null, which the callers' ASSERT_NE reports.
  return file->loadFile(path.c_str()).good() ? std::move(file) : nullptr;
}

// Compares the file as DCMTK reads it back, so a default that is set on the rows but lost in
// writing fails here too.
TEST(VolumeDataSet, NewCtImageSaysWhatItIsAndWhenItWasMade) {
  std::string today;
  const std::unique_ptr<DcmFileFormat> file = WriteDefaults(52, today);
  ASSERT_NE(file, nullptr);
  DcmDataset& set = *file->getDataset();
  // The doubled backslash is a single one in the string, the separator DICOM puts between the
  // values of one element: the image type here is three values, ORIGINAL, PRIMARY and AXIAL.
  const std::vector<std::pair<DcmTagKey, std::string>> expected = {
      {DCM_SpecificCharacterSet, "ISO_IR 100"},
      {DCM_ImageType, "ORIGINAL\\PRIMARY\\AXIAL"},
      {DCM_InstanceCreationDate, today},
      {DCM_StudyDate, today},
      {DCM_SeriesDate, today},
      {DCM_ContentDate, today},
      {DCM_AcquisitionDate, today},
      {DCM_Manufacturer, "Zenara-Zedidu"},
      {DCM_SoftwareVersions, "7.0.0.0"},
      {DCM_SeriesNumber, "1"},
      {DCM_InstanceNumber, "1"},
      {DCM_AcquisitionNumber, "1"},
      {DCM_PhotometricInterpretation, "MONOCHROME2"},
      {DCM_BitsAllocated, "16"},
      {DCM_BitsStored, "16"},
      {DCM_HighBit, "15"},
      {DCM_PixelRepresentation, "1"},
      {DCM_RescaleIntercept, "-1024"},
      {DCM_RescaleSlope, "1"},
      {DCM_RescaleType, "HU"},
  };
  // EXPECT and not ASSERT, so one run reports each tag that differs, by name.
  for (const auto& [tag, value] : expected) EXPECT_EQ(TagText(set, tag), value) << DcmTag(tag).getTagName();
  // The frame of reference needs a UID of its own; one borrowed from the series or the study would
  // fail the two comparisons below.
  const std::string frame = TagText(set, DCM_FrameOfReferenceUID);
  EXPECT_FALSE(frame.empty());
  EXPECT_NE(frame, TagText(set, DCM_SeriesInstanceUID));
  EXPECT_NE(frame, TagText(set, DCM_StudyInstanceUID));
  // A CT image holds the region at the top level of the data set. The X-ray 3D image in the next
  // test holds it inside the shared functional groups.
  DcmItem* region = Item(set, DCM_AnatomicRegionSequence);
  ASSERT_NE(region, nullptr);
  EXPECT_EQ(TagText(*region, DCM_CodeValue), "T-D1213");
  EXPECT_EQ(TagText(*region, DCM_CodingSchemeDesignator), "SRT");
  EXPECT_EQ(TagText(*region, DCM_CodeMeaning), "Jaw region");
  EXPECT_FALSE(region->tagExists(DCM_AnatomicRegionModifierSequence));
}

TEST(VolumeDataSet, NewXRay3DImageCarriesThisProgramsReconstructionAndAcquisition) {
  std::string today;
  const std::unique_ptr<DcmFileFormat> file = WriteDefaults(87, today);
  ASSERT_NE(file, nullptr);
  DcmDataset& set = *file->getDataset();
  const std::vector<std::pair<DcmTagKey, std::string>> expected = {
      {DCM_SpecificCharacterSet, "ISO_IR 100"},
      {DCM_ImageType, "ORIGINAL\\PRIMARY\\VOLUME\\NONE"},
      {DCM_InstanceCreationDate, today},
      {DCM_ContentDate, today},
      {DCM_PixelPresentation, "MONOCHROME"},
      {DCM_VolumetricProperties, "VOLUME"},
      {DCM_VolumeBasedCalculationTechnique, "NONE"},
      {DCM_ContentQualification, "PRODUCT"},
      {DCM_QualityControlImage, "NO"},
      {DCM_BurnedInAnnotation, "NO"},
      {DCM_LossyImageCompression, "00"},
      {DCM_PresentationLUTShape, "IDENTITY"},
      {DCM_PixelRepresentation, "0"},
      {DCM_BitsStored, "16"},
  };
  for (const auto& [tag, value] : expected) EXPECT_EQ(TagText(set, tag), value) << DcmTag(tag).getTagName();
  EXPECT_FALSE(TagText(set, DCM_FrameOfReferenceUID).empty());
  // Present and empty.
  EXPECT_TRUE(set.tagExists(DCM_PositionReferenceIndicator));
  EXPECT_EQ(TagText(set, DCM_PositionReferenceIndicator), "");

  // The reconstruction is this program's module; a reconstruction item must name its maker and
  // its algorithm, which stay those of the defaults.
  DcmItem* reconstruction = Item(set, DCM_XRay3DReconstructionSequence);
  ASSERT_NE(reconstruction, nullptr);
  EXPECT_EQ(TagText(*reconstruction, DCM_ApplicationName), "Ovisa 3D module");
  EXPECT_EQ(TagText(*reconstruction, DCM_ApplicationVersion), "2.4");
  EXPECT_EQ(TagText(*reconstruction, DCM_ApplicationManufacturer), "Zenara-Zedidu");
  EXPECT_EQ(TagText(*reconstruction, DCM_AlgorithmType), "FILTER_BACK_PROJ");
  // Counts from 1 in DICOM, so it names the first item of the acquisition sequence, the one Item
  // fetches below with index 0.
  EXPECT_EQ(TagText(*reconstruction, DCM_AcquisitionIndex), "1");
  DcmItem* acquisition = Item(set, DCM_XRay3DAcquisitionSequence);
  ASSERT_NE(acquisition, nullptr);
  // A DICOM date-time begins with the date as YYYYMMDD, so its first eight characters can be
  // compared with today's date; the time after them differs from run to run. An empty value gives
  // an empty string here and fails the comparison without throwing.
  EXPECT_EQ(TagText(*acquisition, DCM_StartAcquisitionDateTime).substr(0, 8), today);

  // Values that hold for all frames of a multi-frame image stand once in this sequence, so the
  // anatomy and the frame type are looked up through it and not at the top level.
  DcmItem* shared = Item(set, DCM_SharedFunctionalGroupsSequence);
  ASSERT_NE(shared, nullptr);
  DcmItem* anatomy = Item(*shared, DCM_FrameAnatomySequence);
  ASSERT_NE(anatomy, nullptr);
  EXPECT_EQ(TagText(*anatomy, DCM_FrameLaterality), "U");
  DcmItem* region = Item(*anatomy, DCM_AnatomicRegionSequence);
  ASSERT_NE(region, nullptr);
  EXPECT_EQ(TagText(*region, DCM_CodeValue), "T-D1213");
  DcmItem* frameType = Item(*shared, DCM_XRay3DFrameTypeSequence);
  ASSERT_NE(frameType, nullptr);
  // The frame type and the two values after it repeat what the top level of the data set says, so
  // a change to those defaults has to be made in both places.
  EXPECT_EQ(TagText(*frameType, DCM_FrameType), "ORIGINAL\\PRIMARY\\VOLUME\\NONE");
  EXPECT_EQ(TagText(*frameType, DCM_VolumetricProperties), "VOLUME");
  EXPECT_EQ(TagText(*frameType, DCM_VolumeBasedCalculationTechnique), "NONE");
  EXPECT_EQ(TagText(*frameType, DCM_ReconstructionIndex), "1");
}

// Sorting a CT list by position along the normal: four phantom slices, one of them changed.
TEST(VolumeDataSet, SortKeepsTheUsableSlicesOfTheFirstFilesSeriesInPositionOrder) {
  ZD_REQUIRE_TESTDATA();
  std::vector<std::string> sources = medtest::PhantomFiles();
  // Checked before the resize, which would fill a shorter list up to four with empty paths.
  ASSERT_GE(sources.size(), 4u);
  sources.resize(4);
  const std::string folder = zdtest::MakeTempDir();
  // The position of source 1, to give source 2 the same place (and, with its pixels, the same
  // image).
  std::string position1;
  {
    DcmFileFormat file;
    ASSERT_TRUE(file.loadFile(sources[1].c_str()).good());
    OFString text;
    // Takes all three coordinates as one backslash-separated string, ready to be put into another
    // file unchanged.
    file.getDataset()->findAndGetOFStringArray(DCM_ImagePositionPatient, text);
    position1 = text.c_str();
  }
  // Writes the four sources under names that start with the given prefix and edits the one at
  // index changed; -1 matches no index and leaves all four as they are. Different prefixes keep
  // the cases apart in the shared folder, and using a prefix again overwrites its files.
  auto series = [&](const std::string& name, int changed,
                    const std::function<void(DcmDataset&)>& change) {
    return medtest::WriteSeries(folder, sources, [&](int i, DcmDataset& set) {
      if (i == changed) change(set);
      return true;
    }, name);
  };
  // One edit of file 2 and the outcome expected of the sort. A kept of 3 also means that file 2 is
  // the one missing, which the loop below relies on.
  struct Case {
    const char* what;
    std::function<void(DcmDataset&)> change;
    bool skipUnusable;
    bool result;
    size_t kept;
  };
  const Case cases[] = {
      {"plain", [](DcmDataset&) {}, false, true, 4},
      {"same image at the place of an earlier file",
       [&](DcmDataset& set) {
         // Both the place and the pixels are taken from file 1. The case passes skipUnusable as
         // false and still expects success with three files: a repeated image is dropped without
         // that flag, while a file of another series ends the sort.
         set.putAndInsertString(DCM_ImagePositionPatient, position1.c_str());
         ASSERT_TRUE(medtest::TakePixelsOf(sources[1], set));
       },
       false, true, 3},
      {"another series, skipped",
       [](DcmDataset& set) { set.putAndInsertString(DCM_SeriesInstanceUID, "1.2.3.4"); }, true,
       true, 3},
      {"another series, stops",
       [](DcmDataset& set) { set.putAndInsertString(DCM_SeriesInstanceUID, "1.2.3.4"); }, false,
       false, 0},
      {"X-ray 3D image, skipped",
       [](DcmDataset& set) {
         // Just the class is changed; the series UID, position and pixels stay those of the CT
         // slice, so the class alone makes the file unusable.
         set.putAndInsertString(DCM_SOPClassUID, UID_XRay3DCraniofacialImageStorage);
       },
       true, true, 3},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<std::string> files = series("c" + std::to_string(n++) + "_", 2, c.change);
    ASSERT_EQ(files.size(), 4u);
    SimpleVolumeDataSetHelper helper(false, 0);
    // Starts with an entry that must be gone afterwards, also in the case that fails, where the
    // list has to come back empty.
    std::vector<std::string> sorted = {"stale"};
    EXPECT_EQ(helper.SortInstances(files, sorted, c.skipUnusable), c.result);
    ASSERT_EQ(sorted.size(), c.kept);
    if (c.kept == 3) {
      // The changed file is the one left out; the file at the shared place kept is the first.
      EXPECT_EQ(std::count(sorted.begin(), sorted.end(), files[2]), 0);
      EXPECT_EQ(std::count(sorted.begin(), sorted.end(), files[1]), 1);
    }
    const auto& slices = helper.SortedSlices();
    ASSERT_EQ(slices.size(), c.kept);
    // Strictly less, so two slices at the same distance would fail as well as two in the wrong
    // order. Starting at 1 makes the loop do nothing for the empty list of the failing case.
    for (size_t i = 1; i < slices.size(); ++i) EXPECT_LT(slices[i - 1].distance, slices[i].distance);
  }

  // A first file that is no DICOM image ends the sort, even when unusable files are skipped.
  const std::string text = folder + "/notes.dcm";
  // The stream is a temporary that closes at the end of this statement, so the text is on disk
  // before the sort opens the file.
  std::ofstream(text) << "not an image";
  std::vector<std::string> files = series("d_", -1, [](DcmDataset&) {});
  files.insert(files.begin(), text);
  SimpleVolumeDataSetHelper helper(false, 0);
  std::vector<std::string> sorted;
  EXPECT_FALSE(helper.SortInstances(files, sorted, true));
  EXPECT_TRUE(sorted.empty());
  // The same file later in the list is only skipped.
  std::rotate(files.begin(), files.begin() + 1, files.end());
  // The rotation has moved the text file from the front to the end, so the first file is now a CT
  // slice that can set the series. The helper is the one whose last sort failed, which must not
  // affect this one.
  EXPECT_TRUE(helper.SortInstances(files, sorted, true));
  EXPECT_EQ(sorted.size(), 4u);

  // The same files sorted again by another reader (the load after the start dialog's check) get
  // the same records; once a file changed they are read again: file 2 rewritten at file 1's
  // place, as the same image, drops out as a duplicate.
  const std::vector<std::string> again = series("e_", -1, [](DcmDataset&) {});
  SimpleVolumeDataSetHelper check(false, 0);
  ASSERT_TRUE(check.SortInstances(again, sorted, true));
  ASSERT_EQ(sorted.size(), 4u);
  SimpleVolumeDataSetHelper load(false, 0);
  std::vector<std::string> loaded;
  ASSERT_TRUE(load.SortInstances(again, loaded, true));
  EXPECT_EQ(loaded, sorted);
  // Fatal, because slice 2 is indexed in the next line.
  ASSERT_EQ(load.SortedSlices().size(), 4u);
  EXPECT_EQ(load.SortedSlices()[2].distance, check.SortedSlices()[2].distance);
  // Taken before the rewrite, so that one second more is later than the time the file had when the
  // two sorts above read it.
  const auto stamp = std::filesystem::last_write_time(again[2]);
  // The prefix is the one used for again, so its files are overwritten in place and the returned
  // paths aren't needed.
  series("e_", 2, [&](DcmDataset& set) {
    set.putAndInsertString(DCM_ImagePositionPatient, position1.c_str());
    ASSERT_TRUE(medtest::TakePixelsOf(sources[1], set));
  });
  // Within the file system's clock step a rewrite keeps its time: the step is not waited for.
  std::filesystem::last_write_time(again[2], stamp + std::chrono::seconds(1));
  SimpleVolumeDataSetHelper reload(false, 0);
  ASSERT_TRUE(reload.SortInstances(again, loaded, true));
  // The list still held four paths from the load above, so three shows that it was replaced and
  // that file 2 was judged by its new content.
  EXPECT_EQ(loaded.size(), 3u);
  EXPECT_EQ(std::count(loaded.begin(), loaded.end(), again[2]), 0);
}

}  // namespace
