// Series whose geometry values are damaged: each is opened right with a note, or refused with a
// reason naming what is wrong, never opened with a made-up position, normal, size or rescale.
#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcdatset.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "MedicalTestSupport.h"
#include "TestData.h"
#include "WithoutWriteOverride.h"
#include "appcore/medical/MedicalObject3DInfo.h"
#include "appcore/medical/loading/DicomVolumeReader.h"
#include "appcore/medical/loading/VolumeLoadingJob.h"

namespace {

using medtest::RecordingCallback;

constexpr int kSlices = 6;  // 5 mm apart: 25 mm from the first to the last

struct DamageCase {
  const char* name;
  std::function<bool(int, DcmDataset&)> change;
  bool loads;
  const char* noteOrError;  // a text the notes (loaded) or the error (refused) contain
};

std::function<bool(int, DcmDataset&)> OnSlice(int index, const DcmTagKey& tag, const char* text) {
  return [index, tag, text](int i, DcmDataset& set) {
    if (index < 0 || i == index) {
      if (text)
        set.putAndInsertString(tag, text);
      else
        set.findAndDeleteElement(tag);
    }
    return true;
  };
}

struct Outcome {
  bool loaded = false;
  std::string error;
  RecordingCallback target;
};

void Load(const std::vector<std::string>& files, Outcome& out) {
  VoruzoSimpleVolumeDataSetHelper reader(files.front(), &out.target);
  ASSERT_EQ(reader.ReadFirstInstance(files.front()), 1);
  out.loaded = reader.LoadSeries(files);
  out.error = reader.GetLastError();
}

void Check(const DamageCase& damage, double expectedPixel, bool sizeValid) {
  SCOPED_TRACE(damage.name);
  const std::vector<std::string> files =
      medtest::WriteSmallSeries(zdtest::MakeTempDir(), kSlices, damage.change);
  ASSERT_EQ(files.size(), static_cast<size_t>(kSlices));
  Outcome out;
  Load(files, out);
  ASSERT_EQ(out.loaded, damage.loads) << out.error;
  if (!out.loaded) {
    EXPECT_EQ(out.target.calls.back(), "reset");
    EXPECT_NE(out.error.find(damage.noteOrError), std::string::npos) << out.error;
    return;
  }
  const VolumeInformation& info = out.target.information;
  EXPECT_EQ(out.target.depth, kSlices);
  EXPECT_NE(info.geometryNotes.find(damage.noteOrError), std::string::npos) << info.geometryNotes;
  // The gap along the stack is the one the positions give, whatever happened in the plane.
  EXPECT_DOUBLE_EQ(info.voxelSize[2], 5.0);
  EXPECT_DOUBLE_EQ(info.voxelSize[0], expectedPixel);
  EXPECT_DOUBLE_EQ(info.voxelSize[1], expectedPixel);
  EXPECT_EQ(info.voxelSizeValid, sizeValid);
  // Each grid slice holds its own file's values (slice i: 100 (i + 1)), or, where a file was
  // left out, the mean of its neighbours.
  for (int k = 0; k < kSlices; ++k) {
    uint16_t value = 0;
    std::memcpy(&value, out.target.voxels.data() + static_cast<size_t>(k) * 16 * 2, 2);
    EXPECT_EQ(value, 100 * (k + 1)) << "slice " << k;
  }
  VoruzoMedicalObject3DInfo checked;
  ASSERT_TRUE(ReadDicomVolumeInformation(&checked, files, true));
  EXPECT_EQ(checked.GetGeometryNotes(), info.geometryNotes);
}

TEST(DamagedGeometry, ASliceWithoutAUsablePositionIsLeftOutByName) {
  const char* positions[] = {"nan\\nan\\nan", "inf\\-inf\\inf", nullptr, "1e308\\1e308\\1e308",
                             "1\\2"};
  for (const char* position : positions) {
    Check({position ? position : "absent", OnSlice(2, DCM_ImagePositionPatient, position), true,
           "Slice small2.dcm has "},
          0.5, true);
  }
  // A slice at the origin whose position reads is placed there, like any other.
  Check({"first slice at z = 0 is kept",
         [](int i, DcmDataset& set) {
           set.putAndInsertString(DCM_ImagePositionPatient,
                                  ("0\\0\\" + std::to_string(5 * i)).c_str());
           return true;
         },
         true, ""},
        0.5, true);
}

TEST(DamagedGeometry, TooFewPlacedSlicesRefuseTheSeries) {
  Check({"all but one unreadable",
         [](int i, DcmDataset& set) {
           if (i > 0) set.putAndInsertString(DCM_ImagePositionPatient, "nan\\nan\\nan");
           return true;
         },
         false, "Only 1 of the 6 slices"},
        0, false);
}

TEST(DamagedGeometry, OrientationWithoutANormalOrFarFromUnitCosinesRefusesTheSeries) {
  const DamageCase refused[] = {
      {"rows and columns along one axis",
       OnSlice(-1, DCM_ImageOrientationPatient, "1\\0\\0\\1\\0\\0"), false, "no slice normal"},
      {"all zero", OnSlice(-1, DCM_ImageOrientationPatient, "0\\0\\0\\0\\0\\0"), false,
       "no slice normal"},
      {"not numbers", OnSlice(-1, DCM_ImageOrientationPatient, "nan\\nan\\nan\\nan\\nan\\nan"),
       false, "Image Orientation (Patient)"},
      {"not unit length", OnSlice(-1, DCM_ImageOrientationPatient, "3\\0\\0\\0\\5\\0"), false,
       "not unit vectors"},
      {"absent", OnSlice(-1, DCM_ImageOrientationPatient, nullptr), false,
       "no Image Orientation"},
  };
  for (const DamageCase& damage : refused) Check(damage, 0, false);
  // Cosines written with few decimals are made unit vectors: the gap stays 5 mm.
  Check({"nearly unit", OnSlice(-1, DCM_ImageOrientationPatient, "1.004\\0\\0\\0\\0.997\\0"),
         true, ""},
        0.5, true);
}

TEST(DamagedGeometry, PixelSpacingThatCannotBeRightKeepsTheSliceGapAndSaysSo) {
  const char* spacings[] = {"0\\0", "-0.5\\-0.5", "nan\\nan", "0.5", "1e300\\1e300",
                            "1e-300\\1e-300"};
  for (const char* spacing : spacings)
    Check({spacing, OnSlice(-1, DCM_PixelSpacing, spacing), true, "cannot be right"}, 1.0, false);
  Check({"absent", OnSlice(-1, DCM_PixelSpacing, nullptr), true, "no Pixel Spacing"}, 1.0, false);
}

TEST(DamagedGeometry, SliceGapsAndRescalesPastAnyVolumeAreRefused) {
  Check({"gaps of 1e-9 mm",
         [](int i, DcmDataset& set) {
           char text[64];
           std::snprintf(text, sizeof text, "0\\0\\%.12g", 1e-9 * i);
           set.putAndInsertString(DCM_ImagePositionPatient, text);
           return true;
         },
         false, "apart"},
        0, false);
  Check({"rescale past any range",
         [](int, DcmDataset& set) {
           set.putAndInsertString(DCM_RescaleSlope, "1e308");
           set.putAndInsertString(DCM_RescaleIntercept, "-1e308");
           return true;
         },
         false, "damaged rescale"},
        0, false);
  Check({"one slice's rescale past any range",
         [](int i, DcmDataset& set) {
           if (i == 3) set.putAndInsertString(DCM_RescaleIntercept, "-1e300");
           return true;
         },
         false, "Slice small3.dcm has a damaged rescale"},
        0, false);
  // A slope that gives every sample one value, or no number, is no rescale to put back to 1.
  Check({"one slice's slope of 0", OnSlice(3, DCM_RescaleSlope, "0"), false,
         "Slice small3.dcm has a Rescale Slope of 0"},
        0, false);
  Check({"one slice's slope that is no number", OnSlice(3, DCM_RescaleSlope, "NaN"), false,
         "Slice small3.dcm has a Rescale Slope that gives no number"},
        0, false);
  Check({"one slice's slope that is a word", OnSlice(3, DCM_RescaleSlope, "abc"), false,
         "Slice small3.dcm has a Rescale Slope that gives no number"},
        0, false);
  // An empty slope, or one of blanks, is as none: a slope of 1, the slices' values unchanged.
  Check({"every slice's slope empty", OnSlice(-1, DCM_RescaleSlope, ""), true, ""}, 0.5, true);
  Check({"one slice's slope of blanks", OnSlice(3, DCM_RescaleSlope, "  "), true, ""}, 0.5, true);
}

// Files that do not read at all (empty, or cut short in their header) are said by name wherever
// in the series they lie: at either end nothing else would show they are gone.
TEST(DamagedGeometry, UnreadableFilesAreSaidWhereverTheyLie) {
  struct Case {
    const char* name;
    std::vector<int> damaged;
    bool empty;  // else cut short
    int depth;   // of the volume loaded
    const char* listed;
  };
  const Case cases[] = {
      {"last nine empty", {3, 4, 5, 6, 7, 8, 9, 10, 11}, true, 3,
       "9 file(s) of the series' folder could not be read (empty, cut short or damaged) and were "
       "left out: small3.dcm, small4.dcm, small5.dcm, small6.dcm, small7.dcm and 4 more."},
      {"first two cut short", {0, 1}, false, 10, "left out: small0.dcm, small1.dcm."},
      {"middle one cut short", {5}, false, 12, "left out: small5.dcm."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::string> files = medtest::WriteSmallSeries(
        zdtest::MakeTempDir(), 12, [](int, DcmDataset&) { return true; });
    ASSERT_EQ(files.size(), 12u);
    for (int index : c.damaged)
      std::filesystem::resize_file(files[static_cast<size_t>(index)], c.empty ? 0 : 200);
    RecordingCallback target;
    VolumeLoadingJob job;
    ASSERT_TRUE(job.LoadDicom(&target, files)) << job.GetDicomError();
    EXPECT_EQ(target.depth, c.depth);
    const std::string& notes = target.information.geometryNotes;
    EXPECT_NE(notes.find(c.listed), std::string::npos) << notes;
    VoruzoMedicalObject3DInfo checked;
    ASSERT_TRUE(ReadDicomVolumeInformation(&checked, files, true));
    EXPECT_EQ(checked.GetGeometryNotes(), notes);
  }
  // A slice that is there but cannot be opened is neither empty nor damaged: it is said with the
  // system's reason, in a group of its own beside a file cut short. The file a load starts from
  // (the one chosen, or the only one), whose series nothing else tells, refuses the load naming
  // it. Loaded in a process without the super-user's rights over permissions (the tests may run
  // as root): 0 when each case is said as expected, 2 when the locked slice opens after all.
  const std::vector<std::string> files =
      medtest::WriteSmallSeries(zdtest::MakeTempDir(), 12, [](int, DcmDataset&) { return true; });
  ASSERT_EQ(files.size(), 12u);
  ASSERT_EQ(::chmod(files[5].c_str(), 0), 0);
  std::filesystem::resize_file(files[7], 200);
  std::vector<std::string> chosenFirst = files;
  std::swap(chosenFirst[0], chosenFirst[5]);
  struct Locked {
    const char* name;
    std::vector<std::string> listed;
    std::vector<const char*> said;  // in the notes when it loads; else the error, whole
    int depth;                      // of the volume loaded; 0: refused
  };
  const Locked locked[] = {
      {"among the slices",
       files,
       {"1 file(s) of the series' folder could not be opened (permission denied) and were left "
        "out: small5.dcm.",
        "1 file(s) of the series' folder could not be read (empty, cut short or damaged) and were "
        "left out: small7.dcm."},
       10},
      {"the chosen file", chosenFirst, {"The file small5.dcm could not be opened (permission denied)."}, 0},
      {"the only file", {files[5]}, {"The file small5.dcm could not be opened (permission denied)."}, 0},
  };
  const int status = zdtest::RunWithoutPermissionOverrides({CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}, [&] {
    if (const int opened = ::open(files[5].c_str(), O_RDONLY); opened >= 0) {
      ::close(opened);
      return 2;
    }
    int failed = 0;
    for (const Locked& c : locked) {
      RecordingCallback target;
      VolumeLoadingJob job;
      const bool loaded = job.LoadDicom(&target, c.listed);
      const std::string& notes = target.information.geometryNotes;
      bool said = loaded == (c.depth > 0) && (!loaded || target.depth == c.depth);
      for (const char* text : c.said)
        said = said && (loaded ? notes.find(text) != std::string::npos : job.GetDicomError() == text);
      // The file check says what the load will do.
      VoruzoMedicalObject3DInfo checked;
      const bool checks = ReadDicomVolumeInformation(&checked, c.listed, true);
      said = said && checks == loaded && (!loaded || checked.GetGeometryNotes() == notes);
      if (!said) {
        std::fprintf(stderr, "%s: loaded %d (depth %d), checked %d, error \"%s\", notes: %s\n", c.name,
                     loaded, target.depth, checks, job.GetDicomError().c_str(), notes.c_str());
        ++failed;
      }
    }
    return failed > 0 ? 1 : 0;
  });
  EXPECT_NE(status, zdtest::kWriteOverrideKept) << "the child kept its rights over permissions";
  EXPECT_NE(status, 2) << "the locked slice could be opened: nothing was checked";
  EXPECT_EQ(status, 0) << "the locked slice is not said as one that cannot be opened (above)";
}

// What the user reads when the load is refused: the reason, from the loading job.
TEST(DamagedGeometry, TheLoadingJobCarriesTheReason) {
  const std::vector<std::string> files = medtest::WriteSmallSeries(
      zdtest::MakeTempDir(), kSlices, OnSlice(-1, DCM_ImageOrientationPatient, "3\\0\\0\\0\\5\\0"));
  ASSERT_EQ(files.size(), static_cast<size_t>(kSlices));
  RecordingCallback target;
  VolumeLoadingJob job;
  EXPECT_FALSE(job.Load(&target, files));
  EXPECT_NE(job.GetDicomError().find("not unit vectors"), std::string::npos) << job.GetDicomError();
}

}  // namespace
