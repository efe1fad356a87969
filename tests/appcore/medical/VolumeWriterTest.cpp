// The DICOM volume writer: a volume loaded from the phantom series written as a new CT series
// (read back by the program's own volume reader and by DCMTK, checked by dciodvfy) and as an
// X-Ray 3D multi-frame file (read back by both); a failure part-way leaves no file of the series
// behind.
#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcitem.h>
#include <dcmtk/dcmdata/dcmetinf.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "DicomTestFrames.h"
#include "MedicalTestSupport.h"
#include "TestData.h"
#include "appcore/medical/loading/DicomVolumeWriter.h"
#include "appcore/medical/loading/VolumeLoadingJob.h"
#include "image/ZDVolume.h"

namespace {

using zdtest::TagText;

namespace fs = std::filesystem;
using medtest::RecordingCallback;

// The phantom as the program loads it, cut to its first `depth` slices.
bool LoadPhantom(int depth, RecordingCallback& loaded, ZDVolume& volume) {
  const std::vector<std::string> files = medtest::PhantomFiles();
  VolumeLoadingJob job;
  if (files.empty() || !job.Load(&loaded, files)) return false;
  depth = std::min(depth, loaded.depth);
  if (!volume.Allocate(loaded.width, loaded.height, depth, loaded.bits, !loaded.isSigned))
    return false;
  const size_t plane = static_cast<size_t>(loaded.width) * loaded.height * 2;
  for (int z = 0; z < depth; ++z)
    for (int y = 0; y < loaded.height; ++y)
      std::memcpy(volume.RowAddress(y, z), loaded.voxels.data() + z * plane + y * loaded.width * 2,
                  loaded.width * 2);
  return true;
}

DicomExportRequest Request(const std::string& output, int depth) {
  DicomExportRequest request;
  request.sourcePath = medtest::PhantomFiles().front();
  request.outputPath = output;
  request.reformatKind = DicomExportRequest::Planar;
  request.planeOrientation = DicomExportRequest::Axial;
  request.spacing[0] = 0.5;
  request.spacing[1] = 0.6;
  request.spacing[2] = 0.8;
  request.doseAreaProductPerSlice = 1.5;
  request.windowCenter = 40;
  request.windowWidth = 400;
  request.seriesDescription = "Planar reformat";
  for (int z = 0; z < depth; ++z) {
    request.slicePositions.push_back({-10.0, -20.0, 5.0 + 0.8 * z});
    request.sliceOrientations.push_back({1, 0, 0, 0, 1, 0});
  }
  return request;
}


// dciodvfy's errors for a written file. The fourth Image Type and Frame Type value "RESAMPLED"
// that the program writes into its multi-frame images is not among the validator's defined
// terms: that finding is left out.
std::string ValidatorErrors(const std::string& path) {
  return zdtest::DicomValidatorErrors(path, {"Unrecognized enumerated value <RESAMPLED> for value 4"});
}

std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(DicomVolumeWriter, CtSeriesReadsBackWithItsVoxelsGeometryAndSource) {
  ZD_REQUIRE_TESTDATA();
  const int depth = 6;
  RecordingCallback loaded;
  ZDVolume volume;
  ASSERT_TRUE(LoadPhantom(depth, loaded, volume));
  const std::string folder = zdtest::MakeTempDir();
  const DicomExportRequest request = Request(folder + "/reformat.dcm", depth);

  const std::string first = WriteVolumeToDicom(volume, request);
  ASSERT_EQ(first, folder + "/reformat1.dcm");
  std::vector<std::string> expected;
  for (int z = 1; z <= depth; ++z) expected.push_back("reformat" + std::to_string(z) + ".dcm");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(FilesIn(folder), expected);  // no probe file beside the series

  // The program's own reader: same voxels, the requested geometry.
  std::vector<std::string> files;
  for (int z = 1; z <= depth; ++z)
    files.push_back(folder + "/reformat" + std::to_string(z) + ".dcm");
  RecordingCallback back;
  VolumeLoadingJob job;
  ASSERT_TRUE(job.Load(&back, files)) << job.GetDicomError();
  ASSERT_EQ(back.depth, depth);
  ASSERT_EQ(back.width, loaded.width);
  ASSERT_EQ(back.height, loaded.height);
  const size_t bytes = static_cast<size_t>(loaded.width) * loaded.height * 2 * depth;
  ASSERT_EQ(back.voxels.size(), bytes);
  EXPECT_EQ(std::memcmp(back.voxels.data(), loaded.voxels.data(), bytes), 0);
  EXPECT_DOUBLE_EQ(back.information.voxelSize[0], 0.5);
  EXPECT_DOUBLE_EQ(back.information.voxelSize[1], 0.6);
  EXPECT_NEAR(back.information.voxelSize[2], 0.8, 1e-9);
  EXPECT_DOUBLE_EQ(back.information.position[2], 5.0);
  EXPECT_EQ(back.information.patientId, loaded.information.patientId);
  EXPECT_DOUBLE_EQ(back.information.rescaleIntercept, loaded.information.rescaleIntercept);
  EXPECT_DOUBLE_EQ(back.information.windowWidth, 400);
  EXPECT_NE(back.information.seriesInstanceUid, loaded.information.seriesInstanceUid);

  // DCMTK: the source's patient, study and frame of reference, one new series, numbered
  // instances whose UIDs continue the first one's, the pixels of each slice.
  DcmFileFormat source;
  ASSERT_TRUE(source.loadFile(request.sourcePath.c_str()).good());
  std::string series, baseUid;
  for (int z = 0; z < depth; ++z) {
    SCOPED_TRACE(files[z]);
    DcmFileFormat file;
    ASSERT_TRUE(file.loadFile(files[z].c_str()).good());
    DcmDataset& set = *file.getDataset();
    EXPECT_EQ(TagText(*file.getMetaInfo(), DCM_TransferSyntaxUID), "1.2.840.10008.1.2.4.70");
    EXPECT_EQ(TagText(set, DCM_SOPClassUID), "1.2.840.10008.5.1.4.1.1.2");
    for (const DcmTagKey& tag : {DCM_PatientID, DCM_PatientName, DCM_StudyInstanceUID,
                                 DCM_FrameOfReferenceUID, DCM_PatientPosition})
      EXPECT_EQ(TagText(set, tag), TagText(*source.getDataset(), tag)) << DcmTag(tag).getTagName();
    EXPECT_EQ(TagText(set, DCM_ImageType), "DERIVED\\PRIMARY\\AXIAL");
    EXPECT_EQ(TagText(set, DCM_SeriesDescription), "Planar reformat");
    EXPECT_EQ(TagText(set, DCM_InstanceNumber), std::to_string(z + 1));
    if (z == 0) {
      series = TagText(set, DCM_SeriesInstanceUID);
      const std::string uid = TagText(set, DCM_SOPInstanceUID);
      baseUid = uid.substr(0, uid.rfind('.'));
    }
    EXPECT_EQ(TagText(set, DCM_SeriesInstanceUID), series);
    EXPECT_EQ(TagText(set, DCM_SOPInstanceUID), baseUid + "." + std::to_string(z + 1));
    zdtest::DicomPixels pixels;
    ASSERT_TRUE(zdtest::ReadDicomPixels(files[z], pixels));
    const auto* voxels = reinterpret_cast<const uint16_t*>(loaded.voxels.data()) +
                         static_cast<size_t>(z) * loaded.width * loaded.height;
    ASSERT_EQ(pixels.values.size(), static_cast<size_t>(loaded.width) * loaded.height);
    EXPECT_TRUE(std::equal(pixels.values.begin(), pixels.values.end(), voxels));
  }
  EXPECT_NE(series, TagText(*source.getDataset(), DCM_SeriesInstanceUID));
  EXPECT_EQ(ValidatorErrors(files[0]), "");
}

TEST(DicomVolumeWriter, XRay3DImagesFormOneMultiFrameFileWithTheTotalDose) {
  ZD_REQUIRE_TESTDATA();
  const int depth = 4;
  RecordingCallback loaded;
  ZDVolume volume;
  ASSERT_TRUE(LoadPhantom(depth, loaded, volume));
  const std::string folder = zdtest::MakeTempDir();
  DicomExportRequest request = Request(folder + "/shots.dcm", depth);
  request.images = true;
  request.reformatKind = DicomExportRequest::VolumeRendering;
  const double mapping[16] = {0, 1, 0, 2, -1, 0, 0, 3, 0, 0, 1, 4.5, 0, 0, 0, 1};
  std::copy(std::begin(mapping), std::end(mapping), request.imageToEquipmentMatrix);

  const std::string written = WriteVolumeToDicom(volume, request);
  ASSERT_EQ(written, folder + "/shots.dcm");
  EXPECT_EQ(FilesIn(folder), std::vector<std::string>{"shots.dcm"});

  RecordingCallback back;
  VolumeLoadingJob job;
  ASSERT_TRUE(job.Load(&back, {written})) << job.GetDicomError();
  ASSERT_EQ(back.depth, depth);
  const size_t bytes = static_cast<size_t>(loaded.width) * loaded.height * 2 * depth;
  ASSERT_EQ(back.voxels.size(), bytes);
  EXPECT_EQ(std::memcmp(back.voxels.data(), loaded.voxels.data(), bytes), 0);
  EXPECT_DOUBLE_EQ(back.information.voxelSize[0], 0.5);
  EXPECT_DOUBLE_EQ(back.information.voxelSize[1], 0.6);
  EXPECT_DOUBLE_EQ(back.information.dose, 1.5 * depth);
  // The image-to-equipment matrix is written and read back as its 16 values.
  for (int i = 0; i < 16; ++i) EXPECT_DOUBLE_EQ(back.information.mappingMatrix[i], mapping[i]) << i;

  DcmFileFormat file;
  ASSERT_TRUE(file.loadFile(written.c_str()).good());
  DcmDataset& set = *file.getDataset();
  EXPECT_EQ(TagText(set, DCM_SOPClassUID), "1.2.840.10008.5.1.4.1.1.13.1.2");
  EXPECT_EQ(TagText(set, DCM_NumberOfFrames), std::to_string(depth));
  EXPECT_EQ(TagText(set, DCM_ImageType), "DERIVED\\PRIMARY\\VOLUME\\RESAMPLED");
  EXPECT_EQ(TagText(set, DCM_VolumeBasedCalculationTechnique), "VOLUME_RENDER");
  DcmFileFormat source;
  ASSERT_TRUE(source.loadFile(request.sourcePath.c_str()).good());
  EXPECT_EQ(TagText(set, DCM_StudyInstanceUID), TagText(*source.getDataset(), DCM_StudyInstanceUID));
  EXPECT_EQ(TagText(set, DCM_ContentQualification), "PRODUCT");
  EXPECT_EQ(TagText(set, DCM_PixelPresentation), "MONOCHROME");
  EXPECT_EQ(TagText(set, DCM_BurnedInAnnotation), "NO");
  EXPECT_EQ(ValidatorErrors(written), "");
}

// A multi-frame volume whose frames run against their normal (evenly spaced) reads as the same
// volume: the slices along the normal, the first slice at the last frame's position.
TEST(DicomVolumeWriter, XRay3DFramesAgainstTheirNormalReadBackAlongIt) {
  ZD_REQUIRE_TESTDATA();
  const int depth = 4;
  RecordingCallback loaded;
  ZDVolume volume;
  ASSERT_TRUE(LoadPhantom(depth, loaded, volume));
  // The volume's slices written last first, each at its own place: the file's frames descend.
  ZDVolume reversed;
  ASSERT_TRUE(reversed.Allocate(loaded.width, loaded.height, depth, loaded.bits, !loaded.isSigned));
  for (int z = 0; z < depth; ++z)
    for (int y = 0; y < loaded.height; ++y)
      std::memcpy(reversed.RowAddress(y, z), volume.RowAddress(y, depth - 1 - z), loaded.width * 2);
  const std::string folder = zdtest::MakeTempDir();
  DicomExportRequest request = Request(folder + "/down.dcm", depth);
  request.images = true;
  std::reverse(request.slicePositions.begin(), request.slicePositions.end());
  const std::string written = WriteVolumeToDicom(reversed, request);
  ASSERT_FALSE(written.empty());

  RecordingCallback back;
  VolumeLoadingJob job;
  ASSERT_TRUE(job.Load(&back, {written})) << job.GetDicomError();
  ASSERT_EQ(back.depth, depth);
  const size_t bytes = static_cast<size_t>(loaded.width) * loaded.height * 2 * depth;
  ASSERT_EQ(back.voxels.size(), bytes);
  EXPECT_EQ(std::memcmp(back.voxels.data(), loaded.voxels.data(), bytes), 0) << "slices not along the normal";
  EXPECT_NEAR(back.information.voxelSize[2], 0.8, 1e-9);
  EXPECT_DOUBLE_EQ(back.information.position[2], 5.0);
}

// The shared Pixel Value Transformation of a written multi-frame file (intercept, slope, type).
std::vector<std::string> SharedTransformation(const std::string& path) {
  DcmFileFormat file;
  DcmItem* shared = nullptr;
  DcmItem* transformation = nullptr;
  if (!file.loadFile(path.c_str()).good() ||
      !file.getDataset()->findAndGetSequenceItem(DCM_SharedFunctionalGroupsSequence, shared, 0).good() ||
      !shared->findAndGetSequenceItem(DCM_PixelValueTransformationSequence, transformation, 0).good())
    return {};
  return {TagText(*transformation, DCM_RescaleIntercept), TagText(*transformation, DCM_RescaleSlope),
          TagText(*transformation, DCM_RescaleType)};
}

// An X-Ray 3D file written from an X-Ray 3D source carries the scale of the source volume's
// values, as a screen shot carries the identity: the identity for a source that gives none (the
// validator requires one), a frame's own transformation, with its type, where the source gives
// only those.
TEST(DicomVolumeWriter, XRay3DSourceWithoutASharedTransformationStillGivesOne) {
  ZD_REQUIRE_TESTDATA();
  if (!zdtest::HasDicomValidator()) GTEST_SKIP() << "dciodvfy is not installed";
  const int depth = 4;
  RecordingCallback loaded;
  ZDVolume volume;
  ASSERT_TRUE(LoadPhantom(depth, loaded, volume));
  const std::string folder = zdtest::MakeTempDir();
  DicomExportRequest request = Request(folder + "/shots.dcm", depth);
  request.images = true;
  const std::string shots = WriteVolumeToDicom(volume, request);
  ASSERT_FALSE(shots.empty());
  EXPECT_EQ(SharedTransformation(shots), (std::vector<std::string>{"0", "1", "US"}));

  // The same file without its shared transformation, then with one of its own in every frame.
  DcmFileFormat source;
  ASSERT_TRUE(source.loadFile(shots.c_str()).good());
  DcmDataset& set = *source.getDataset();
  DcmItem* shared = nullptr;
  ASSERT_TRUE(set.findAndGetSequenceItem(DCM_SharedFunctionalGroupsSequence, shared, 0).good());
  ASSERT_TRUE(shared->findAndDeleteElement(DCM_PixelValueTransformationSequence).good());
  const std::string bare = folder + "/bare.dcm";
  ASSERT_TRUE(source.saveFile(bare.c_str(), set.getOriginalXfer()).good());
  for (int f = 0; f < depth; ++f) {
    DcmItem* frame = nullptr;
    ASSERT_TRUE(set.findAndGetSequenceItem(DCM_PerFrameFunctionalGroupsSequence, frame, f).good());
    DcmItem* own = nullptr;
    ASSERT_TRUE(frame->findOrCreateSequenceItem(DCM_PixelValueTransformationSequence, own, 0).good());
    own->putAndInsertString(DCM_RescaleIntercept, "-1000");
    own->putAndInsertString(DCM_RescaleSlope, "1");
    own->putAndInsertString(DCM_RescaleType, "HU");
  }
  const std::string perFrame = folder + "/perframe.dcm";
  ASSERT_TRUE(source.saveFile(perFrame.c_str(), set.getOriginalXfer()).good());

  const struct {
    const std::string& source;
    const char* intercept;
    const char* type;
  } cases[] = {{bare, "0", "US"}, {perFrame, "-1000", "HU"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    DicomExportRequest again = Request(folder + "/from-" + fs::path(c.source).filename().string(), depth);
    again.sourcePath = c.source;
    const std::string written = WriteVolumeToDicom(volume, again);
    ASSERT_FALSE(written.empty());
    EXPECT_EQ(SharedTransformation(written), (std::vector<std::string>{c.intercept, "1", c.type}));
    EXPECT_EQ(ValidatorErrors(written), "");
  }
}

TEST(DicomVolumeWriter, AFailedSliceLeavesNoFileOfTheSeries) {
  ZD_REQUIRE_TESTDATA();
  const int depth = 4;
  RecordingCallback loaded;
  ZDVolume volume;
  ASSERT_TRUE(LoadPhantom(depth, loaded, volume));
  const std::string folder = zdtest::MakeTempDir();
  // The third slice's name is taken by a folder: its save fails after two slices are written.
  ASSERT_EQ(::mkdir((folder + "/reformat3.dcm").c_str(), 0755), 0);
  EXPECT_EQ(WriteVolumeToDicom(volume, Request(folder + "/reformat.dcm", depth)), "");
  EXPECT_TRUE(FilesIn(folder).empty());

  // An unreadable source and an output folder that does not exist write nothing either.
  DicomExportRequest request = Request(folder + "/other.dcm", depth);
  request.sourcePath = folder + "/missing.dcm";
  EXPECT_EQ(WriteVolumeToDicom(volume, request), "");
  EXPECT_EQ(WriteVolumeToDicom(volume, Request(folder + "/no/such/x.dcm", depth)), "");
  EXPECT_TRUE(FilesIn(folder).empty());
}

}  // namespace
