// Multi-frame volumes read frame by frame: the shared Enhanced CT files against DCMTK, and an
// X-Ray 3D craniofacial volume made by the test from the phantom slices.
#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcitem.h>
#include <dcmtk/dcmdata/dcmetinf.h>
#include <dcmtk/dcmdata/dcsequen.h>
#include <dcmtk/dcmdata/dcuid.h>
#include <gtest/gtest.h>

#include <cstring>

#include "DicomTestFrames.h"
#include "MedicalTestSupport.h"
#include "TestData.h"
#include "appcore/medical/loading/DicomVolumeReader.h"
#include "appcore/medical/loading/VolumeLoadingJob.h"

namespace {

using medtest::RecordingCallback;

// Loads multi-frame DICOM files and checks the voxels and geometry that a RecordingCallback
// receives. The first test sends files through VolumeLoadingJob and compares them with a separate
// decode of the same file. The second builds one four-frame file in memory from single slices,
// saves it, and drives VoruzoSimpleVolumeDataSetHelper directly, with ReadFirstInstance before
// LoadMultiFrame each time. It then keeps rewriting the orientation in that same in-memory file
// and saves it again, to check which cosines are accepted.
TEST(MultiFrameLoading, EnhancedCtFilesLoadFrameByFrameAsDcmtkDecodesThem) {
  ZD_REQUIRE_TESTDATA();
  const std::string root = zdtest::TestDataDir();
  const std::vector<std::string> files = {
      root + "/transfer-syntaxes/eCT_Supplemental.dcm",
      root + "/encapsulation/multi-frame/CT0012.explicit_little_endian.dcm",
      root + "/encapsulation/multi-frame/CT0012.fragmented_no_bot_jpeg_lossless.57.dcm"};
  for (const std::string& path : files) {
    SCOPED_TRACE(path);
    zdtest::DicomPixels reference;
    ASSERT_TRUE(zdtest::ReadDicomPixels(path, reference));
    // With a single frame the reversed order checked below would look the same as file order.
    ASSERT_GE(reference.frames, 2);
    EXPECT_TRUE(IsVolumeSopClass(path));
    RecordingCallback target;
    VolumeLoadingJob job;
    ASSERT_TRUE(job.Load(&target, {path})) << job.GetDicomError();
    ASSERT_EQ(target.depth, reference.frames);
    ASSERT_EQ(target.width, reference.columns);
    ASSERT_EQ(target.height, reference.rows);
    // A successful load ends with the "info" call, so nothing may be reported after the volume's
    // information.
    EXPECT_EQ(target.calls.back(), "info");
    const auto* voxels = reinterpret_cast<const uint16_t*>(target.voxels.data());
    // Widened before multiplying, so the frame offsets below are computed in size_t and not in
    // int.
    const size_t plane = static_cast<size_t>(reference.rows) * reference.columns;
    // The frames run against their normal (z -159 then -149 for the normal (0, 0, -1)): the
    // volume holds them last frame first.
    for (int f = 0; f < reference.frames; ++f)
      for (size_t k = 0; k < plane; k += 131)
        ASSERT_EQ(voxels[(reference.frames - 1 - f) * plane + k], reference.values[f * plane + k])
            << f << " " << k;
    // The functional groups give the geometry.
    const VolumeInformation& info = target.information;
    EXPECT_TRUE(info.voxelSizeValid);
    EXPECT_NEAR(info.voxelSize[0], 0.388672, 1e-9);
    // The distance between the frame positions, from -159 to -149.
    EXPECT_NEAR(info.voxelSize[2], 10.0, 1e-9);
    EXPECT_TRUE(info.orientationValid);
    // The position belongs to the volume's first slice, which is the file's last frame, hence -149
    // and not -159.
    EXPECT_DOUBLE_EQ(info.position[2], -149.0);
    EXPECT_DOUBLE_EQ(info.rescaleIntercept, -1024.0);
    EXPECT_EQ(info.geometryNotes, "");
  }
}

TEST(MultiFrameLoading, XRay3DVolumeMadeFromThePhantomReadsBackItsVoxelsAndGeometry) {
  ZD_REQUIRE_TESTDATA();
  std::vector<std::string> slices = medtest::PhantomFiles();
  slices.resize(4);
  // The first slice becomes the multi-frame file: what is not replaced or removed below, such as
  // its rows and columns, stays as the slice had it.
  DcmFileFormat first;
  ASSERT_TRUE(first.loadFile(slices[0].c_str()).good());
  DcmDataset& set = *first.getDataset();
  std::vector<Uint16> all;
  for (const std::string& path : slices) {
    DcmFileFormat file;
    ASSERT_TRUE(file.loadFile(path.c_str()).good());
    // Points into memory owned by the file object, which ends with this round of the loop, so the
    // samples are copied into the vector before then.
    const Uint16* pixels = nullptr;
    unsigned long count = 0;
    ASSERT_TRUE(file.getDataset()->findAndGetUint16Array(DCM_PixelData, pixels, &count).good());
    all.insert(all.end(), pixels, pixels + count);
  }
  const char* sop = UID_XRay3DCraniofacialImageStorage;
  set.putAndInsertString(DCM_SOPClassUID, sop);
  // A DICOM file names its class both in the data set and in the meta header; the two are kept
  // equal.
  first.getMetaInfo()->putAndInsertString(DCM_MediaStorageSOPClassUID, sop);
  set.putAndInsertString(DCM_Modality, "CT");
  // Must agree with the four slices gathered above and the four per-frame items added below.
  set.putAndInsertString(DCM_NumberOfFrames, "4");
  set.putAndInsertUint16Array(DCM_PixelData, all.data(), all.size());
  // With the slice's own geometry gone from the top level, the values checked later can come only
  // from the functional groups. remove() hands the element over to the caller, so it is deleted
  // here.
  for (const DcmTagKey& tag : {DCM_PixelSpacing, DCM_SliceThickness, DCM_ImagePositionPatient,
                               DCM_ImageOrientationPatient})
    delete set.remove(tag);
  DcmItem* shared = nullptr;
  ASSERT_TRUE(set.findOrCreateSequenceItem(DCM_SharedFunctionalGroupsSequence, shared, 0).good());
  DcmItem* measures = nullptr;
  ASSERT_TRUE(shared->findOrCreateSequenceItem(DCM_PixelMeasuresSequence, measures, 0).good());
  // The two spacings differ, so exchanging rows and columns would fail the voxel size checks.
  measures->putAndInsertString(DCM_PixelSpacing, "0.2\\0.3");
  measures->putAndInsertString(DCM_SliceThickness, "0.25");
  // Stays owned by the data set; the pointer is used again at the end to rewrite the cosines.
  DcmItem* orientation = nullptr;
  ASSERT_TRUE(shared->findOrCreateSequenceItem(DCM_PlaneOrientationSequence, orientation, 0).good());
  orientation->putAndInsertString(DCM_ImageOrientationPatient, "1\\0\\0\\0\\1\\0");
  DcmItem* acquisition = nullptr;
  ASSERT_TRUE(set.findOrCreateSequenceItem(DCM_XRay3DAcquisitionSequence, acquisition, 0).good());
  acquisition->putAndInsertString(DCM_KVP, "90");
  acquisition->putAndInsertString(DCM_XRayTubeCurrentInmA, "8.5");
  acquisition->putAndInsertString(DCM_ExposureTimeInms, "15.9");
  acquisition->putAndInsertString(DCM_ImageAndFluoroscopyAreaDoseProduct, "2.5");
  for (int f = 0; f < 4; ++f) {
    DcmItem* frame = nullptr;
    ASSERT_TRUE(set.findOrCreateSequenceItem(DCM_PerFrameFunctionalGroupsSequence, frame, f).good());
    DcmItem* position = nullptr;
    ASSERT_TRUE(frame->findOrCreateSequenceItem(DCM_PlanePositionSequence, position, 0).good());
    // The positions rise along the normal (0, 0, 1) of the cosines above: 0, 0.25, 0.5, 0.75. The
    // frames therefore keep their file order, and the volume can be compared with the gathered
    // samples directly.
    const std::string text = "0\\0\\" + std::to_string(0.25 * f);
    position->putAndInsertString(DCM_ImagePositionPatient, text.c_str());
  }
  const std::string path = zdtest::MakeTempDir() + "/volume.dcm";
  ASSERT_TRUE(first.saveFile(path.c_str(), EXS_LittleEndianExplicit).good());

  // Frames copied from bytes of their own, and read straight into the volume's slices.
  for (bool inPlace : {false, true}) {
    SCOPED_TRACE(inPlace ? "into the volume" : "copied");
    RecordingCallback target;
    target.giveSliceMemory = inPlace;
    VoruzoSimpleVolumeDataSetHelper reader(path, &target);
    ASSERT_EQ(reader.ReadFirstInstance(path), 4);
    ASSERT_TRUE(reader.LoadMultiFrame(path)) << reader.GetLastError();
    ASSERT_EQ(target.depth, 4);
    // The voxels are held as bytes, two per sample. The size is asserted first so that memcmp
    // cannot read past the end.
    ASSERT_EQ(target.voxels.size() / 2, all.size());
    EXPECT_EQ(std::memcmp(target.voxels.data(), all.data(), all.size() * 2), 0);
    EXPECT_EQ(target.slicesInPlace, inPlace ? 4 : 0);
  }
  RecordingCallback target;
  VoruzoSimpleVolumeDataSetHelper reader(path, &target);
  ASSERT_EQ(reader.ReadFirstInstance(path), 4);
  ASSERT_TRUE(reader.LoadMultiFrame(path)) << reader.GetLastError();
  const VolumeInformation& info = target.information;
  EXPECT_DOUBLE_EQ(info.voxelSize[0], 0.3);  // the second Pixel Spacing value steps along a row
  EXPECT_DOUBLE_EQ(info.voxelSize[1], 0.2);
  EXPECT_DOUBLE_EQ(info.voxelSize[2], 0.25);
  EXPECT_TRUE(info.voxelSizeValid);
  EXPECT_TRUE(info.orientationValid);
  EXPECT_DOUBLE_EQ(info.kvp, 90);
  // The file gives 8.5 mA, and the information holds a thousand times that number.
  EXPECT_DOUBLE_EQ(info.tubeCurrent, 8500);
  // The file's 15.9 ms arrives cut to whole milliseconds, not rounded to 16.
  EXPECT_DOUBLE_EQ(info.exposureTime, 15);
  EXPECT_DOUBLE_EQ(info.dose, 2.5);

  // Cosines without a normal or far from unit vectors refuse the volume with the reason;
  // near-unit cosines keep the 0.25 mm the positions give.
  struct Damage {
    const char* orientation;
    const char* error;  // empty: loads
  };
  // The first row is perpendicular but has lengths 3 and 5; the second has unit lengths but
  // parallel directions, so their cross product is zero. The third has a cross product of length
  // 1.003 * 0.998 = 1.000994: unless the normal is brought to unit length, the spacing would come
  // out as 0.2502485 and fail the check for 0.25.
  const Damage damages[] = {{"3\\0\\0\\0\\5\\0", "not unit vectors"},
                            {"1\\0\\0\\1\\0\\0", "no slice normal"},
                            {"1.003\\0\\0\\0\\0.998\\0", ""}};
  for (const Damage& damage : damages) {
    SCOPED_TRACE(damage.orientation);
    // Overwrites the previous round's cosines, so each saved file differs from the good one in its
    // orientation alone.
    orientation->putAndInsertString(DCM_ImageOrientationPatient, damage.orientation);
    const std::string damaged = zdtest::MakeTempDir() + "/damaged.dcm";
    ASSERT_TRUE(first.saveFile(damaged.c_str(), EXS_LittleEndianExplicit).good());
    RecordingCallback refused;
    VoruzoSimpleVolumeDataSetHelper damagedReader(damaged, &refused);
    // The frame count is still read from a damaged file; the refusal comes only from
    // LoadMultiFrame.
    ASSERT_EQ(damagedReader.ReadFirstInstance(damaged), 4);
    const bool loaded = damagedReader.LoadMultiFrame(damaged);
    EXPECT_EQ(loaded, *damage.error == '\0') << damagedReader.GetLastError();
    if (loaded)
      EXPECT_DOUBLE_EQ(refused.information.voxelSize[2], 0.25);
    else
      EXPECT_NE(damagedReader.GetLastError().find(damage.error), std::string::npos)
          << damagedReader.GetLastError();
  }
}

}  // namespace
