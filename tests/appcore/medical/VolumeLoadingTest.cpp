// Loading CT series and raw volume files into a medical object: the phantom series against
// DCMTK, faulty series made from it, the loader protocol, progress and cancel.
#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcuid.h>
#include <dcmtk/dcmjpeg/djencode.h>
#include <dcmtk/dcmjpeg/djrplol.h>
#include <dcmtk/dcmjpeg/djrploss.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "MedicalTestSupport.h"
#include "TestData.h"
#include "appcore/medical/MedicalObject3D.h"
#include "appcore/medical/MedicalObject3DInfo.h"
#include "appcore/medical/MedicalObjectInfo.h"
#include "appcore/medical/MedicalObjectRegistry.h"
#include "appcore/medical/MemoryVisuVolume.h"
#include "appcore/medical/loading/DicomVolumeReader.h"
#include "appcore/medical/loading/SimpleVolumeDataSetHelper.h"
#include "appcore/medical/loading/VolumeLoadingJob.h"
#include "appcore/text/Units.h"

namespace {

using medtest::RecordingCallback;
using ZenaraDental::DataModule::DataAdapterModule::SliceRecord;

const MemoryVisuVolume* VolumeOf(const VoruzoMedicalObject3D& object) {
  return dynamic_cast<const MemoryVisuVolume*>(object.GetVisuVolume());
}

std::vector<uint16_t> Voxels16(const MemoryVisuVolume& volume) {
  std::vector<uint16_t> values(static_cast<size_t>(volume.Width()) * volume.Height() *
                               volume.Depth());
  std::memcpy(values.data(), volume.Voxels(), values.size() * 2);
  return values;
}

std::string PositionText(double x, double y, double z) {
  char text[96];
  std::snprintf(text, sizeof text, "%.6g\\%.6g\\%.6g", x, y, z);
  return text;
}

TEST(VolumeLoading, PhantomSeriesLoadsInPositionOrderWithGeometryAsDcmtkAssemblesIt) {
  ZD_REQUIRE_TESTDATA();
  const std::vector<std::string> files = medtest::PhantomFiles();
  ASSERT_EQ(files.size(), 28u);
  medtest::ReferenceVolume reference;
  ASSERT_TRUE(medtest::ReadReference(files, reference));

  VoruzoMedicalObject3D object;
  VolumeLoadingJob job;
  ASSERT_TRUE(job.Load(&object, files)) << job.GetDicomError();
  ASSERT_TRUE(object.HandOverVolume());
  const MemoryVisuVolume* volume = VolumeOf(object);
  ASSERT_NE(volume, nullptr);
  EXPECT_TRUE(volume->IsLoaded());
  ASSERT_EQ(volume->Width(), 512);
  ASSERT_EQ(volume->Height(), 512);
  ASSERT_EQ(volume->Depth(), 28);
  EXPECT_EQ(volume->BytesPerVoxel(), 2);
  EXPECT_EQ(volume->Bits(), 12);
  EXPECT_FALSE(volume->IsSigned());

  const std::vector<uint16_t> voxels = Voxels16(*volume);
  ASSERT_EQ(voxels.size(), reference.voxels.size());
  EXPECT_EQ(medtest::Checksum(voxels.data(), voxels.size()),
            medtest::Checksum(reference.voxels.data(), reference.voxels.size()));
  EXPECT_TRUE(voxels == reference.voxels);
  const auto [low, high] = std::minmax_element(voxels.begin(), voxels.end());
  const auto [refLow, refHigh] = std::minmax_element(reference.voxels.begin(), reference.voxels.end());
  EXPECT_DOUBLE_EQ(*low * object.GetRescaleSlope() + object.GetRescaleIntercept(),
                   *refLow * reference.slope + reference.intercept);
  EXPECT_DOUBLE_EQ(*high * object.GetRescaleSlope() + object.GetRescaleIntercept(),
                   *refHigh * reference.slope + reference.intercept);

  double x, y, z;
  object.GetVoxelSize(x, y, z);
  EXPECT_NEAR(x, 0.451171875, 1e-9);
  EXPECT_NEAR(y, 0.451171875, 1e-9);
  EXPECT_NEAR(z, 5.0, 1e-6);
  EXPECT_NEAR(z, (reference.positions.back() - reference.positions.front()) / 27.0, 1e-9);
  EXPECT_TRUE(object.IsVoxelSizeValid());
  EXPECT_TRUE(object.IsOrientationValid());
  EXPECT_NEAR(object.GetPosition()[2], reference.positions.front(), 1e-9);
  EXPECT_EQ(object.m_patientName, "HEAD");
  EXPECT_DOUBLE_EQ(object.GetRescaleIntercept(), -1024.0);
  EXPECT_EQ(object.GetGeometryNotes(), "");
  EXPECT_DOUBLE_EQ(volume->Data().voxelSize[2], z);
}

TEST(VolumeLoading, LoaderProtocolAndProgressMessagesOfThreeSlicesInOrder) {
  ZD_REQUIRE_TESTDATA();
  std::vector<std::string> files;
  for (const std::string& path : medtest::PhantomFiles())
    for (const char* name : {"/I10", "/I20", "/I30"})
      if (path.size() > 4 && path.compare(path.size() - std::strlen(name), std::string::npos, name) == 0)
        files.push_back(path);
  ASSERT_EQ(files.size(), 3u);
  RecordingCallback target;
  VolumeLoadControl control;
  std::vector<std::string> messages;
  control.SetMessageSink([&](const std::string& text, double value) {
    char line[96];
    std::snprintf(line, sizeof line, "%s %.3f", text.c_str(), value);
    messages.push_back(line);
  });
  VoruzoSimpleVolumeDataSetHelper reader(files.front(), &target, &control);
  ASSERT_EQ(reader.ReadFirstInstance(files.front()), 1);
  ASSERT_TRUE(reader.LoadSeries(files));
  EXPECT_EQ(target.calls, (std::vector<std::string>{"create", "slice 0", "slice 1", "slice 2",
                                                    "info"}));
  EXPECT_EQ(messages, (std::vector<std::string>{
                          "Filtering dicom frames 0.333", "Filtering dicom frames 0.667",
                          "Ready -1.000", "Creating volume -1.000", "Ready -1.000",
                          "Reading dicom frames 0.333", "Reading dicom frames 0.667",
                          "Ready -1.000", "Ready -1.000"}));
}

// One faulty series made from the phantom and what loading it must give.
struct FaultCase {
  const char* name;
  std::function<bool(int, DcmDataset&)> change;
  bool loads;
  int depth;
  const char* noteOrError;  // a text the notes (loaded) or the error (refused) contain
  const char* absent = "";  // a text the notes must not contain
  double extent = 45.0;     // mm from the first to the last slice
};

void SetZ(DcmDataset& set, double z, double x = -115.5, double y = -1.85) {
  set.putAndInsertString(DCM_ImagePositionPatient, PositionText(x, y, z).c_str());
}

TEST(VolumeLoading, FaultySeriesAreResampledWithANoteOrRefusedWithTheirProblem) {
  ZD_REQUIRE_TESTDATA();
  const std::vector<std::string> sources = medtest::PhantomFiles();
  ASSERT_EQ(sources.size(), 28u);
  // Ten slices 5 mm apart, made from the first ten files.
  const std::vector<std::string> ten(sources.begin(), sources.begin() + 10);
  const FaultCase cases[] = {
      {"regular", [](int i, DcmDataset& s) { SetZ(s, 100 + 5.0 * i); return true; }, true, 10, ""},
      {"one slice dropped",
       [](int i, DcmDataset& s) { SetZ(s, 100 + 5.0 * i); return i != 4; }, true, 10,
       "1 slice(s) missing"},
      {"uneven gaps",
       [](int i, DcmDataset& s) { SetZ(s, 100 + 5.0 * i + (i % 2 ? 0.6 : 0.0)); return true; },
       true, 10, "uneven"},
      // 5 mm x tan(18.5 degrees) a slice; the angle with its decimal.
      {"sheared (tilt)",
       [](int i, DcmDataset& s) { SetZ(s, 100 + 5.0 * i, -115.5, -1.85 + 1.67305 * i); return true; },
       true, 10, "sheared (gantry tilt of 18.5 degrees)"},
      // The image of slice 8 again, at its place.
      {"duplicated slice",
       [&](int i, DcmDataset& s) {
         SetZ(s, 100 + 5.0 * (i == 9 ? 8 : i) + (i == 9 ? 1e-4 : 0));
         return i != 9 || medtest::TakePixelsOf(ten[8], s);
       },
       true, 9, "1 duplicated slice(s) at the same position were left out: slice9.dcm.\n", "",
       40.0},
      // 0.01 mm from it, a fifth of a percent of the gap.
      {"nearly duplicated slice",
       [&](int i, DcmDataset& s) {
         SetZ(s, 100 + 5.0 * (i == 9 ? 8 : i) + (i == 9 ? 0.01 : 0));
         return i != 9 || medtest::TakePixelsOf(ten[8], s);
       },
       true, 9, "1 duplicated slice(s) were left out: slice9.dcm.\n", "", 40.0},
      // Six slices 2.5 mm apart, then four 5 mm apart: thicker slices, nothing missing.
      {"thickness changes",
       [](int i, DcmDataset& s) { SetZ(s, i < 6 ? 100 + 2.5 * i : 112.5 + 5.0 * (i - 5)); return true; },
       true, 10, "uneven", "missing", 32.5},
      // A gap of three usual gaps, alone: two slices missing.
      {"two slices dropped side by side",
       [](int i, DcmDataset& s) { SetZ(s, 100 + 5.0 * i); return i != 4 && i != 5; }, true, 10,
       "2 slice(s) missing"},
      {"other rescale",
       [](int i, DcmDataset& s) {
         SetZ(s, 100 + 5.0 * i);
         if (i == 3) s.putAndInsertString(DCM_RescaleIntercept, "-1000");
         return true;
       },
       true, 10, "rescale"},
      {"other bits stored",
       [](int i, DcmDataset& s) {
         SetZ(s, 100 + 5.0 * i);
         if (i == 6) {
           s.putAndInsertUint16(DCM_BitsStored, 16);
           s.putAndInsertUint16(DCM_HighBit, 15);
         }
         return true;
       },
       false, 0, "bits stored"},
      // A lone slice of another orientation forms no stack with the others: left out, and its
      // place filled between its neighbours. Two of them are another stack: nothing tells which
      // is the series' volume.
      {"one slice of another orientation",
       [](int i, DcmDataset& s) {
         SetZ(s, 100 + 5.0 * i);
         if (i == 2) s.putAndInsertString(DCM_ImageOrientationPatient, "0\\1\\0\\1\\0\\0");
         return true;
       },
       true, 10,
       "Slice slice2.dcm has another orientation than the series' other slices, and forms no "
       "stack with them; it was left out.\n"},
      {"two slices of another orientation",
       [](int i, DcmDataset& s) {
         SetZ(s, 100 + 5.0 * i);
         if (i == 2 || i == 7) s.putAndInsertString(DCM_ImageOrientationPatient, "0\\1\\0\\1\\0\\0");
         return true;
       },
       false, 0, "orientation"},
  };
  for (const FaultCase& fault : cases) {
    SCOPED_TRACE(fault.name);
    const std::string folder = zdtest::MakeTempDir();
    const std::vector<std::string> files = medtest::WriteSeries(folder, ten, fault.change);
    ASSERT_FALSE(files.empty());
    RecordingCallback target;
    VoruzoSimpleVolumeDataSetHelper reader(files.front(), &target);
    ASSERT_EQ(reader.ReadFirstInstance(files.front()), 1);
    const bool loaded = reader.LoadSeries(files);
    ASSERT_EQ(loaded, fault.loads) << reader.GetLastError();
    if (loaded) {
      EXPECT_EQ(target.depth, fault.depth);
      EXPECT_EQ(target.calls.back(), "info");
      const std::string& notes = target.information.geometryNotes;
      EXPECT_NE(notes.find(fault.noteOrError), std::string::npos) << notes;
      if (*fault.absent != '\0') {
        EXPECT_EQ(notes.find(fault.absent), std::string::npos) << notes;
      }
      EXPECT_TRUE(target.information.voxelSizeValid);
      // The grid spacing times the slices spans the positions of the files.
      EXPECT_NEAR(target.information.voxelSize[2] * (target.depth - 1),
                  fault.extent + (std::string(fault.name) == "uneven gaps" ? 0.6 : 0.0), 1e-6);
      // The check before the load reads the same notes from the headers alone.
      VoruzoMedicalObject3DInfo checked;
      ASSERT_TRUE(ReadDicomVolumeInformation(&checked, files, true));
      EXPECT_EQ(checked.GetGeometryNotes(), notes);
    } else {
      EXPECT_EQ(target.calls.back(), "reset");
      EXPECT_NE(reader.GetLastError().find(fault.noteOrError), std::string::npos)
          << reader.GetLastError();
    }
  }
}

// The notes of an uneven series say its lengths in the unit the user chose, where they are shown:
// in millimetres by default, in mils where the user's unit is the mil; gaps 1.5 % off their mean
// read apart in both (the display form of a voxel writes 1.97 and 2.03 mm "2.0 mm", 0.197 and
// 0.203 mm "7 mil"), and so does a length the loader makes up (pixels of a series without a Pixel
// Spacing).
TEST(VolumeLoading, TheNotesOfAnUnevenSeriesSayItsLengthsInTheUsersUnit) {
  ZD_REQUIRE_TESTDATA();
  const std::vector<std::string> sources = medtest::PhantomFiles();
  ASSERT_GE(sources.size(), 10u);
  struct Case {
    const char* name;
    std::function<bool(int, DcmDataset&)> change;
    const char* millimetres;
    const char* mils;
  };
  // Slices `gap` apart, every other one `nearer` to the one before.
  const auto inTurn = [](double gap, double nearer) {
    return [gap, nearer](int i, DcmDataset& s) {
      SetZ(s, 100 + gap * i - (i % 2 ? nearer : 0.0));
      return true;
    };
  };
  const Case cases[] = {
      // Gaps of 5.6 and 4.4 mm in turn, 40 mm in all.
      {"uneven", inTurn(5.0, -0.6),
       "The slice spacing was uneven (4.4 mm to 5.6 mm); the volume was resampled to a regular "
       "spacing of 5 mm.",
       "The slice spacing was uneven (173 mil to 220 mil); the volume was resampled to a regular "
       "spacing of 197 mil."},
      {"near", inTurn(2.0, 0.03),
       "The slice spacing was uneven (1.97 mm to 2.03 mm); the volume was resampled to a regular "
       "spacing of 2 mm.",
       "The slice spacing was uneven (77.6 mil to 79.9 mil); the volume was resampled to a "
       "regular spacing of 78.7 mil."},
      {"near_thin", inTurn(0.2, 0.003),
       "The slice spacing was uneven (197 \u00B5m to 203 \u00B5m); the volume was resampled to a "
       "regular spacing of 200 \u00B5m.",
       "The slice spacing was uneven (7.76 mil to 7.99 mil); the volume was resampled to a "
       "regular spacing of 7.87 mil."},
      {"no_pixel_spacing",
       [](int i, DcmDataset& s) {
         SetZ(s, 100 + 5.0 * i);
         s.findAndDeleteElement(DCM_PixelSpacing);
         return true;
       },
       "The slices have no Pixel Spacing; their pixels are shown 1 mm wide",
       "The slices have no Pixel Spacing; their pixels are shown 39.4 mil wide"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Eight gaps: as many of each of two gaps in turn.
    const std::vector<std::string> files = medtest::WriteSeries(
        zdtest::MakeTempDir(), std::vector<std::string>(sources.begin(), sources.begin() + 9),
        c.change);
    ASSERT_FALSE(files.empty());
    VoruzoMedicalObject3DInfo checked;
    ASSERT_TRUE(ReadDicomVolumeInformation(&checked, files, true));
    const wxString millimetres = GetMedicalObjectInfo(checked).texts[MedicalObjectInfo::kWarnings];
    EXPECT_NE(millimetres.find(wxString::FromUTF8(c.millimetres)), wxString::npos) << millimetres;
    SetLengthUnitSource([] { return 1; });
    const wxString mils = GetMedicalObjectInfo(checked).texts[MedicalObjectInfo::kWarnings];
    SetLengthUnitSource(nullptr);
    EXPECT_NE(mils.find(wxString::FromUTF8(c.mils)), wxString::npos) << mils;
  }
}

// A series longer than the sort reads at once: whatever order the headers are read in, the slices
// are taken in the list's order (of two copies of one image at one place the first stays), each
// file's progress is told once and in turn, and a cancel stops the sort at the file it answers.
TEST(VolumeLoading, ALongSeriesIsSortedInTheListsOrderWithEachFilesProgress) {
  ZD_REQUIRE_TESTDATA();
  const std::vector<std::string> sources = medtest::PhantomFiles();
  ASSERT_FALSE(sources.empty());
  constexpr int kCount = 150;
  std::vector<std::string> many;
  for (int i = 0; i < kCount; ++i) many.push_back(sources[i % sources.size()]);
  // Places scrambled through the list (37 is prime to 150); file 61, a copy of file 5's image
  // (61 = 5 + 2 x 28), at file 5's place.
  ASSERT_EQ(sources.size(), 28u);
  constexpr int kCopy = 61;
  auto place = [](int i) { return 100.0 + (i * 37) % kCount; };
  const std::string folder = zdtest::MakeTempDir();
  const std::vector<std::string> files = medtest::WriteSeries(folder, many, [&](int i, DcmDataset& s) {
    SetZ(s, place(i == kCopy ? 5 : i));
    return true;
  });
  ASSERT_EQ(files.size(), static_cast<size_t>(kCount));

  {  // Cancelled half-way, before any sort of these files is remembered.
    RecordingCallback target;
    VolumeLoadingJob job;
    int told = 0;
    job.SetMessageSink([&](const std::string& text, double value) {
      if (text != "Filtering dicom frames") return;
      ++told;
      if (value >= 0.5) job.Cancel();
    });
    EXPECT_FALSE(job.Load(&target, files));
    EXPECT_TRUE(job.IsCancelled());
    EXPECT_EQ(told, kCount / 2);
  }

  RecordingCallback target;
  VolumeLoadControl control;
  std::vector<double> told;
  control.SetMessageSink([&](const std::string& text, double value) {
    if (text == "Filtering dicom frames") told.push_back(value);
  });
  VoruzoSimpleVolumeDataSetHelper reader(files.front(), &target, &control);
  ASSERT_EQ(reader.ReadFirstInstance(files.front()), 1);
  ASSERT_TRUE(reader.LoadSeries(files)) << reader.GetLastError();
  ASSERT_EQ(told.size(), files.size() - 1);
  for (size_t i = 0; i < told.size(); ++i) {
    EXPECT_DOUBLE_EQ(told[i], static_cast<double>(i + 1) / kCount) << i;
  }
  const std::vector<SliceRecord>& slices = reader.SortedSlices();
  ASSERT_EQ(slices.size(), files.size() - 1);
  for (size_t i = 1; i < slices.size(); ++i) {
    EXPECT_LT(slices[i - 1].distance, slices[i].distance) << i;
  }
  auto kept = [&](const std::string& path) {
    return std::any_of(slices.begin(), slices.end(),
                       [&](const SliceRecord& slice) { return slice.path == path; });
  };
  EXPECT_TRUE(kept(files[5]));
  EXPECT_FALSE(kept(files[kCopy]));
  EXPECT_NE(target.information.geometryNotes.find(
                "1 duplicated slice(s) at the same position were left out: " +
                std::filesystem::path(files[kCopy]).filename().string() + ".\n"),
            std::string::npos)
      << target.information.geometryNotes;
}

// Scanners' exports: slices without extensions beside a directory file whose name sorts first.
// The directory file never stands for the series, in the check or in the load.
TEST(VolumeLoading, DirectoryFileBesideTheSlicesNeverStandsForTheSeries) {
  ZD_REQUIRE_TESTDATA();
  const std::vector<std::string> sources = medtest::PhantomFiles();
  const std::vector<std::string> five(sources.begin(), sources.begin() + 5);
  const std::string folder = zdtest::MakeTempDir();
  const std::vector<std::string> written = medtest::WriteSeries(
      folder, five, [](int i, DcmDataset& s) { SetZ(s, 5.0 * i); return true; });
  ASSERT_EQ(written.size(), 5u);
  std::vector<std::string> listing;
  for (size_t i = 0; i < written.size(); ++i) {
    listing.push_back(folder + "/I1" + std::to_string(i));
    ASSERT_EQ(std::rename(written[i].c_str(), listing.back().c_str()), 0);
  }
  DcmFileFormat directory;
  DcmDataset* set = directory.getDataset();
  char uid[100];
  set->putAndInsertString(DCM_SOPClassUID, UID_MediaStorageDirectoryStorage);
  set->putAndInsertString(DCM_SOPInstanceUID, dcmGenerateUniqueIdentifier(uid));
  set->putAndInsertString(DCM_FileSetID, "EXPORT");
  const std::string directoryPath = folder + "/DIRFILE";
  ASSERT_TRUE(directory.saveFile(directoryPath.c_str(), EXS_LittleEndianExplicit).good());
  listing.insert(listing.begin(), directoryPath);  // as a folder listing sorted by name has it

  const std::vector<std::string> series = WithVolumeReferenceFirst(listing);
  ASSERT_EQ(series.size(), 5u);
  EXPECT_EQ(series.front(), folder + "/I10");

  VoruzoMedicalObject3DInfo checked;
  ASSERT_TRUE(ReadDicomVolumeInformation(&checked, listing, true));
  EXPECT_EQ(checked.GetGeometryNotes(), "");
  RecordingCallback target;
  VolumeLoadingJob job;
  ASSERT_TRUE(job.LoadDicom(&target, listing)) << job.GetDicomError();
  EXPECT_EQ(target.depth, 5);
}

TEST(VolumeLoading, MissingSliceIsInterpolatedBetweenItsNeighbours) {
  ZD_REQUIRE_TESTDATA();
  const std::vector<std::string> sources = medtest::PhantomFiles();
  const std::vector<std::string> five(sources.begin(), sources.begin() + 5);
  const std::string folder = zdtest::MakeTempDir();
  const std::vector<std::string> files = medtest::WriteSeries(
      folder, five, [](int i, DcmDataset& s) { SetZ(s, 10.0 * i); return i != 2; });
  medtest::ReferenceVolume reference;
  ASSERT_TRUE(medtest::ReadReference(files, reference));
  RecordingCallback target;
  VoruzoSimpleVolumeDataSetHelper reader(files.front(), &target);
  ASSERT_EQ(reader.ReadFirstInstance(files.front()), 1);
  ASSERT_TRUE(reader.LoadSeries(files)) << reader.GetLastError();
  ASSERT_EQ(target.depth, 5);
  const size_t plane = 512 * 512;
  const auto* voxels = reinterpret_cast<const uint16_t*>(target.voxels.data());
  for (size_t k : {size_t(0), plane / 2 + 256, plane - 1}) {
    const double expected = 0.5 * (reference.voxels[plane + k] + reference.voxels[2 * plane + k]);
    EXPECT_NEAR(voxels[2 * plane + k], expected, 0.5 + 1e-9);
    EXPECT_EQ(voxels[3 * plane + k], reference.voxels[2 * plane + k]);
  }
}

TEST(VolumeLoading, OtherRescaleIsBroughtToTheFirstSlicesScale) {
  ZD_REQUIRE_TESTDATA();
  const std::vector<std::string> sources = medtest::PhantomFiles();
  const std::vector<std::string> three(sources.begin(), sources.begin() + 3);
  const std::string folder = zdtest::MakeTempDir();
  const std::vector<std::string> files =
      medtest::WriteSeries(folder, three, [](int i, DcmDataset& s) {
        SetZ(s, 5.0 * i);
        if (i == 1) s.putAndInsertString(DCM_RescaleIntercept, "-1000");
        return true;
      });
  medtest::ReferenceVolume reference;
  ASSERT_TRUE(medtest::ReadReference(files, reference));
  RecordingCallback target;
  VoruzoSimpleVolumeDataSetHelper reader(files.front(), &target);
  ASSERT_EQ(reader.ReadFirstInstance(files.front()), 1);
  ASSERT_TRUE(reader.LoadSeries(files)) << reader.GetLastError();
  const size_t plane = 512 * 512;
  const auto* voxels = reinterpret_cast<const uint16_t*>(target.voxels.data());
  for (size_t k = 0; k < plane; k += 997)
    ASSERT_EQ(voxels[plane + k], (reference.voxels[plane + k] & 0x0FFF) + 24) << k;
  EXPECT_DOUBLE_EQ(target.information.rescaleIntercept, -1024.0);
}

// A slice of the small series written otherwise with the same Hounsfield values: its samples
// 1000 higher, its intercept 1000 lower.
void SameValuesOtherwise(DcmDataset& set) {
  const Uint16* pixels = nullptr;
  set.findAndGetUint16Array(DCM_PixelData, pixels);
  std::vector<Uint16> raised(pixels, pixels + 16);
  for (Uint16& value : raised) value += 1000;
  set.putAndInsertUint16Array(DCM_PixelData, raised.data(), 16);
  set.putAndInsertString(DCM_RescaleIntercept, "-2024");
}

// A slice file replaced by rename while the series loads, again and again, between two versions
// of the same Hounsfield values (the second's samples 1000 higher and its intercept 1000 lower,
// and a few bytes longer): every load has each slice's values from one version whole, read on
// the volume's scale, whichever version each read met. The first slice (which gives the
// volume's scale) and a middle one in turn; the loads go through the loading job the start
// dialog runs.
TEST(VolumeLoading, ASliceReplacedByRenameDuringTheLoadsIsNeverReadFromTwoFiles) {
  const std::string folder = zdtest::MakeTempDir();
  const std::vector<std::string> files = medtest::WriteSmallSeries(folder, 12, nullptr);
  ASSERT_EQ(files.size(), 12u);
  for (const int swapped : {0, 5}) {
    SCOPED_TRACE("slice " + std::to_string(swapped) + " replaced");
    const std::string stage = zdtest::MakeTempDir();
    const std::string& path = files[static_cast<size_t>(swapped)];
    const std::vector<std::string> versions = {
        medtest::WriteSeries(stage, {path}, nullptr, "first").at(0),
        medtest::WriteSeries(
            stage, {path},
            [](int, DcmDataset& set) {
              SameValuesOtherwise(set);
              set.putAndInsertString(DCM_ImageComments, "received again");
              return true;
            },
            "second")
            .at(0)};
    constexpr int kLoads = 25;
    const medtest::ReplacedLoads done = medtest::LoadWhileReplacing(
        files, path, versions, kLoads,
        [](int load, bool loaded, const std::string& error, const RecordingCallback& target) {
          ASSERT_TRUE(loaded) << "load " << load << ": " << error;
          ASSERT_EQ(target.depth, 12);
          ASSERT_EQ(target.voxels.size(), 12u * 16u * 2u);
          const auto* voxels = reinterpret_cast<const uint16_t*>(target.voxels.data());
          const VolumeInformation& info = target.information;
          for (int slice = 0; slice < 12; ++slice)
            for (int k = 0; k < 16; ++k)
              ASSERT_DOUBLE_EQ(voxels[slice * 16 + k] * info.rescaleSlope + info.rescaleIntercept,
                               100.0 * (slice + 1) - 1024.0)
                  << "load " << load << ", slice " << slice << "; notes: " << info.geometryNotes;
        });
    EXPECT_EQ(done.stalled, 0);
    std::printf("slice %d: %ld renames, %d of %d loads noted a changed slice\n", swapped,
                done.renames, done.noted, kLoads);
  }
}

// A slice file replaced at a known step of the load: after the sort (before the first slice is
// read for the volume's rows and scale) or once the volume is made (before the pixels). A file of
// the same place and samples is read whole with its own rescale, and said; one that lies
// elsewhere, or whose rescale cannot be right, refuses the load naming the slice.
TEST(VolumeLoading, ASliceReplacedBetweenTheSortAndItsPixelsIsReadWholeOrRefused) {
  struct Case {
    const char* name;
    int replaced;
    const char* when;  // the load's message after which the file is replaced
    std::function<void(DcmDataset&)> change;
    // In the notes when it loads (none said of the slice when empty), in the error when it is
    // refused.
    const char* noteOrError;
  };
  const Case cases[] = {
      {"same values, before the pixels", 5, "Creating volume", SameValuesOtherwise,
       "Slice small5.dcm changed while the series was read (a file put in its place); it was "
       "read whole as it is now, with its new rescale.\n"},
      // The first slice's reading gives the volume its scale, which the others are brought to.
      {"same values, first slice before its rows", 0, "Ready", SameValuesOtherwise,
       "Slice small0.dcm changed while the series was read (a file put in its place); it was "
       "read whole as it is now, with its new rescale, which the volume's values are on.\n"},
      {"same values, first slice before its pixels", 0, "Creating volume", SameValuesOtherwise,
       "Slice small0.dcm changed while the series was read"},
      {"elsewhere", 5, "Creating volume",
       [](DcmDataset& set) { set.putAndInsertString(DCM_ImagePositionPatient, "-1\\-1\\127.5"); },
       "Slice small5.dcm changed while the series was read: it now lies elsewhere or holds "
       "other samples. Load the series again."},
      {"slope of 0", 5, "Creating volume",
       [](DcmDataset& set) { set.putAndInsertString(DCM_RescaleSlope, "0"); },
       "Slice small5.dcm changed while the series was read; as it is now, it has a Rescale "
       "Slope of 0"},
      // A file put in its place that leaves out a value the planned one gave is read on the
      // series' value, not on the default, which is no new rescale of it.
      {"intercept left empty", 5, "Creating volume",
       [](DcmDataset& set) { set.putAndInsertString(DCM_RescaleIntercept, ""); },
       "The Rescale Intercept of slice small5.dcm is empty; it was read with the other slices' "
       "intercept of -1024.\n"},
      {"intercept left out, first slice before its rows", 0, "Ready",
       [](DcmDataset& set) { set.findAndDeleteElement(DCM_RescaleIntercept); },
       "Slice small0.dcm has no Rescale Intercept; it was read with the other slices' intercept "
       "of -1024.\n"},
      {"rescale left out, first slice before its pixels", 0, "Creating volume",
       [](DcmDataset& set) {
         set.findAndDeleteElement(DCM_RescaleIntercept);
         set.findAndDeleteElement(DCM_RescaleSlope);
       },
       "Slice small0.dcm has no Rescale Intercept; it was read with the other slices' intercept "
       "of -1024.\n"},
      // The same values on a finer scale, which the last slices' values do not fit in 12 bits:
      // the refusal names the slice whose change gave the volume that scale.
      {"finer scale, first slice before its rows", 0, "Ready",
       [](DcmDataset& set) {
         set.putAndInsertString(DCM_RescaleSlope, "0.25");
         set.putAndInsertString(DCM_RescaleIntercept, "-949");
       },
       "The values of slice small10.dcm cannot be stored on the rescale of slice small0.dcm, "
       "which changed while the series was read (a file put in its place). Load the series "
       "again."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string folder = zdtest::MakeTempDir();
    const std::vector<std::string> files = medtest::WriteSmallSeries(folder, 12, nullptr);
    ASSERT_EQ(files.size(), 12u);
    const std::string& path = files[static_cast<size_t>(c.replaced)];
    const std::string other =
        medtest::WriteSeries(zdtest::MakeTempDir(), {path}, [&](int, DcmDataset& set) {
          c.change(set);
          return true;
        }).at(0);
    RecordingCallback target;
    VolumeLoadingJob job;
    bool renamed = false;
    job.SetMessageSink([&](const std::string& text, double) {
      if (!renamed && text == c.when) renamed = std::rename(other.c_str(), path.c_str()) == 0;
    });
    const bool loaded = job.Load(&target, files);
    ASSERT_TRUE(renamed);
    if (!loaded) {
      EXPECT_NE(job.GetDicomError().find(c.noteOrError), std::string::npos) << job.GetDicomError();
      EXPECT_STRNE(c.noteOrError, "");
      continue;
    }
    const std::string& notes = target.information.geometryNotes;
    if (*c.noteOrError == '\0')
      EXPECT_EQ(notes.find("changed"), std::string::npos) << notes;
    else
      EXPECT_NE(notes.find(c.noteOrError), std::string::npos) << notes;
    ASSERT_EQ(target.voxels.size(), 12u * 16u * 2u);
    const auto* voxels = reinterpret_cast<const uint16_t*>(target.voxels.data());
    const VolumeInformation& info = target.information;
    for (int slice = 0; slice < 12; ++slice)
      EXPECT_DOUBLE_EQ(voxels[slice * 16] * info.rescaleSlope + info.rescaleIntercept,
                       100.0 * (slice + 1) - 1024.0)
          << "slice " << slice;
  }
}

// Native slices are read straight into the volume's memory; compressed slices, and those of
// another byte order, are decoded or swapped and still end up with the same values. Series of
// little-endian, JPEG lossless and big-endian slices in turn, into the medical object's volume
// and into a target that gives no slice memory.
TEST(VolumeLoading, SlicesOfEveryEncodingGiveTheSameVolumeInPlaceOrCopied) {
  ZD_REQUIRE_TESTDATA();
  const std::vector<std::string> sources = medtest::PhantomFiles();
  const std::vector<std::string> six(sources.begin(), sources.begin() + 6);
  const std::string plainFolder = zdtest::MakeTempDir();
  const std::vector<std::string> plain =
      medtest::WriteSeries(plainFolder, six, [](int i, DcmDataset& s) {
        SetZ(s, 2.5 * i);
        return true;
      });
  ASSERT_EQ(plain.size(), 6u);
  medtest::ReferenceVolume reference;
  ASSERT_TRUE(medtest::ReadReference(plain, reference));

  DJEncoderRegistration::registerCodecs();
  const std::string folder = zdtest::MakeTempDir();
  std::vector<std::string> mixed;
  for (size_t i = 0; i < plain.size(); ++i) {
    DcmFileFormat file;
    ASSERT_TRUE(file.loadFile(plain[i].c_str()).good());
    const E_TransferSyntax syntax = i % 3 == 0   ? EXS_LittleEndianExplicit
                                    : i % 3 == 1 ? EXS_JPEGProcess14SV1
                                                 : EXS_BigEndianExplicit;
    const DJ_RPLossless lossless;
    ASSERT_TRUE(file.getDataset()->chooseRepresentation(syntax, &lossless).good());
    const std::string path = folder + "/mixed" + std::to_string(i) + ".dcm";
    ASSERT_TRUE(file.saveFile(path.c_str(), syntax).good());
    mixed.push_back(path);
  }
  DJEncoderRegistration::cleanup();

  VoruzoMedicalObject3D object;
  VolumeLoadingJob job;
  ASSERT_TRUE(job.Load(&object, mixed)) << job.GetDicomError();
  ASSERT_TRUE(object.HandOverVolume());
  const MemoryVisuVolume* volume = VolumeOf(object);
  ASSERT_NE(volume, nullptr);
  ASSERT_EQ(volume->Depth(), 6);
  EXPECT_TRUE(Voxels16(*volume) == reference.voxels);

  RecordingCallback target;
  VoruzoSimpleVolumeDataSetHelper reader(mixed.front(), &target);
  ASSERT_EQ(reader.ReadFirstInstance(mixed.front()), 1);
  ASSERT_TRUE(reader.LoadSeries(mixed)) << reader.GetLastError();
  ASSERT_EQ(target.voxels.size(), reference.voxels.size() * 2);
  EXPECT_EQ(std::memcmp(target.voxels.data(), reference.voxels.data(), target.voxels.size()), 0);
}

// Pixels in a transfer syntax the program has no decoder for are refused naming the syntax, not
// as a slice or frame that cannot be read: a series of 12-bit JPEG full-progression slices (a
// retired process, written by DCMTK), and the shared Enhanced CT file in JPEG-LS.
TEST(VolumeLoading, PixelsInATransferSyntaxWithoutADecoderAreRefusedNamingIt) {
  ZD_REQUIRE_TESTDATA();
  const std::vector<std::string> sources = medtest::PhantomFiles();
  const std::vector<std::string> three(sources.begin(), sources.begin() + 3);
  const std::vector<std::string> plain =
      medtest::WriteSeries(zdtest::MakeTempDir(), three, [](int i, DcmDataset& s) {
        SetZ(s, 5.0 * i);
        return true;
      });
  ASSERT_EQ(plain.size(), 3u);
  DJEncoderRegistration::registerCodecs();
  std::vector<std::string> progressive;
  for (const std::string& source : plain) {
    DcmFileFormat file;
    ASSERT_TRUE(file.loadFile(source.c_str()).good());
    const DJ_RPLossy lossy;
    ASSERT_TRUE(file.getDataset()->chooseRepresentation(EXS_JPEGProcess10_12, &lossy).good());
    const std::string path = source + ".jpeg";
    ASSERT_TRUE(file.saveFile(path.c_str(), EXS_JPEGProcess10_12).good());
    progressive.push_back(path);
  }
  DJEncoderRegistration::cleanup();
  const std::string syntax =
      " is stored in the transfer syntax '1.2.840.10008.1.2.4.55' (JPEG Full Progression, "
      "Non-Hierarchical (Process 10 & 12) (Retired)), which is not supported.";
  {
    RecordingCallback target;
    VolumeLoadingJob job;
    EXPECT_FALSE(job.Load(&target, progressive));
    EXPECT_NE(job.GetDicomError().find(syntax), std::string::npos) << job.GetDicomError();
    EXPECT_EQ(job.GetDicomError().rfind("Slice slice", 0), 0u) << job.GetDicomError();
  }
  RecordingCallback target;
  VolumeLoadingJob job;
  EXPECT_FALSE(job.Load(&target, {zdtest::TestDataDir() +
                                  "/encapsulation/multi-frame/CT0012.fragmented_no_bot_jpeg_ls.80.dcm"}));
  EXPECT_EQ(job.GetDicomError(),
            "The file is stored in the transfer syntax '1.2.840.10008.1.2.4.80' (JPEG-LS Lossless "
            "Image Compression), which is not supported.");
}

TEST(VolumeLoading, StudyDateIsEmptyWhenTheSeriesCarriesNone) {
  ZD_REQUIRE_TESTDATA();
  const std::vector<std::string> sources = medtest::PhantomFiles();
  ASSERT_GE(sources.size(), 2u);
  const std::vector<std::string> two(sources.begin(), sources.begin() + 2);
  struct Case {
    const char* date;  // null: no Study Date nor Study Time
    const char* expected;
  } cases[] = {{"20210305", "2021-03-05 @ 10:15:00"}, {nullptr, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.date ? c.date : "none");
    const std::string folder = zdtest::MakeTempDir();
    const std::vector<std::string> files =
        medtest::WriteSeries(folder, two, [&](int i, DcmDataset& s) {
          SetZ(s, 100 + 5.0 * i);
          s.findAndDeleteElement(DCM_StudyDate);
          s.findAndDeleteElement(DCM_StudyTime);
          if (c.date) {
            s.putAndInsertString(DCM_StudyDate, c.date);
            s.putAndInsertString(DCM_StudyTime, "101500");
          }
          return true;
        });
    RecordingCallback target;
    VoruzoSimpleVolumeDataSetHelper reader(files.front(), &target);
    ASSERT_EQ(reader.ReadFirstInstance(files.front()), 1);
    ASSERT_TRUE(reader.LoadSeries(files)) << reader.GetLastError();
    EXPECT_EQ(target.information.studyDateTime, c.expected);
  }
}

TEST(VolumeLoading, PatientNameKeepsAnInnerApostrophe) {
  EXPECT_EQ(QuoteStrippedText("O'Brien"), "O'Brien");
  EXPECT_EQ(QuoteStrippedText("'abc'"), "abc");
  EXPECT_EQ(QuoteStrippedText("abc"), "abc");
  EXPECT_EQ(QuoteStrippedText("'"), "'");
  EXPECT_EQ(QuoteStrippedText(""), "");
}

// ---------------------------------------------------------------------------------------------
// Raw volume files

std::string WriteRaw(const std::string& folder, uint32_t w, uint32_t h, uint32_t d, bool big,
                     const std::vector<uint16_t>& samples, size_t extraBytes = 0) {
  const std::string path = folder + (big ? "/big.vol" : "/little.vol");
  std::ofstream out(path, std::ios::binary);
  auto put32 = [&](uint32_t v) {
    const uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    if (big)
      for (int i = 3; i >= 0; --i) out.put(static_cast<char>(b[i]));
    else
      out.write(reinterpret_cast<const char*>(b), 4);
  };
  put32(w);
  put32(h);
  put32(d);
  for (uint16_t v : samples) {
    const char lo = static_cast<char>(v & 0xFF), hi = static_cast<char>(v >> 8);
    out.put(big ? hi : lo);
    out.put(big ? lo : hi);
  }
  for (size_t i = 0; i < extraBytes; ++i) out.put(0);
  return path;
}

TEST(VolumeLoading, RawVolumeFilesInBothByteOrdersLoadThroughTheRawLoader) {
  std::vector<uint16_t> samples(7 * 5 * 3);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<uint16_t>(i * 613 + 1);
  for (bool big : {false, true}) {
    SCOPED_TRACE(big ? "big-endian" : "little-endian");
    const std::string path = WriteRaw(zdtest::MakeTempDir(), 7, 5, 3, big, samples);
    RecordingCallback target;
    VolumeLoadingJob job;
    ASSERT_TRUE(job.Load(&target, {path}));
    EXPECT_EQ(target.calls, (std::vector<std::string>{"create", "slice 0", "slice 1", "slice 2",
                                                      "info"}));
    EXPECT_EQ(target.width, 7);
    EXPECT_EQ(target.bits, 16);
    EXPECT_EQ(std::memcmp(target.voxels.data(), samples.data(), samples.size() * 2), 0);
    EXPECT_FALSE(target.information.voxelSizeValid);
    EXPECT_EQ(target.information.patientName, "");
  }
}

TEST(VolumeLoading, RawHeaderClaimingAHugeVolumeIsRefusedBeforeAnyAllocation) {
  const std::string folder = zdtest::MakeTempDir();
  for (uint32_t side : {60000u, 65535u}) {
    const std::string path = WriteRaw(folder, side, side, side, false, {1, 2, 3});
    RecordingCallback target;
    VolumeLoadingJob job;
    EXPECT_FALSE(job.Load(&target, {path}));
    EXPECT_TRUE(target.calls.empty());
    VoruzoMedicalObject3D object;
    EXPECT_FALSE(job.Load(&object, {path}));
  }
  // A size that fits the header but not a volume we accept to allocate.
  VoruzoMedicalObject3D object;
  EXPECT_FALSE(object.CreateVolume(60000, 60000, 60000, 16, false));
}

// ---------------------------------------------------------------------------------------------
// Cancel

TEST(VolumeLoading, CancelBeforeTheLoadStartsReadsNothing) {
  ZD_REQUIRE_TESTDATA();
  RecordingCallback target;
  VolumeLoadingJob job;
  job.Cancel();
  EXPECT_FALSE(job.Load(&target, medtest::PhantomFiles()));
  EXPECT_TRUE(target.calls.empty());
  VolumeLoadingJob empty;
  EXPECT_FALSE(empty.Load(&target, {}));
}

TEST(VolumeLoading, CancelDuringTheSortOrThePixelsEndsWithoutTheRawLoader) {
  ZD_REQUIRE_TESTDATA();
  for (const char* when : {"Filtering dicom frames", "Reading dicom frames"}) {
    SCOPED_TRACE(when);
    // The sort reads the files (the last sort of the same files, by an earlier test, is not
    // reused), so that the cancel finds it running.
    ZenaraDental::DataModule::DataAdapterModule::SimpleVolumeDataSetHelper::ForgetLastSort();
    RecordingCallback target;
    VolumeLoadingJob job;
    job.SetMessageSink([&](const std::string& text, double) {
      if (text == when) job.Cancel();
    });
    EXPECT_FALSE(job.Load(&target, medtest::PhantomFiles()));
    EXPECT_TRUE(job.IsCancelled());
    EXPECT_EQ(job.GetDicomError(), "");
    if (std::string(when) == "Filtering dicom frames") {
      EXPECT_TRUE(target.calls.empty() || target.calls == std::vector<std::string>{"reset"});
    } else {
      ASSERT_FALSE(target.calls.empty());
      EXPECT_EQ(target.calls.front(), "create");
      EXPECT_EQ(target.calls.back(), "reset");
      EXPECT_LT(target.calls.size(), 10u);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Registry

TEST(MedicalObjectRegistry, OneObjectAtATimeFoundByName) {
  ClearMedicalObjects();
  VoruzoMedicalObject3D* a = GetOrCreateMedicalObject("a.vol");
  ASSERT_NE(a, nullptr);
  EXPECT_NE(a->GetVisuVolume(), nullptr);
  EXPECT_EQ(GetOrCreateMedicalObject("a.vol"), a);
  EXPECT_EQ(GetMedicalObjectName(a), "a.vol");
  VoruzoMedicalObject3D* b = GetOrCreateMedicalObject("b.vol");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(FindMedicalObject("a.vol"), nullptr);
  EXPECT_NE(b->GetVisuVolume(), nullptr);  // the single volume went from a to b
  EXPECT_EQ(GetMedicalObjectName(nullptr), "");
  RemoveMedicalObject("none");
  EXPECT_EQ(FindMedicalObject("b.vol"), b);
  ClearMedicalObjects();
  EXPECT_EQ(FindMedicalObject("b.vol"), nullptr);
  ClearMedicalObjects();
}

// A slice the loader never fills (the added second slice of a single image, a slice it gave up
// on) reads 0, never what a previous volume left in the memory.
TEST(MemoryVisuVolume, SlicesLeftUnfilledReadZero) {
  struct Case {
    int32_t width, height, depth;
  };
  const Case cases[] = {{4, 3, 2}, {4, 3, 1}, {1024, 1024, 3}};
  for (const Case& c : cases) {
    MemoryVisuVolume volume;
    ASSERT_TRUE(volume.AllocateVolumeBuffer(c.width, c.height, 3, 2, 16, false));
    const std::vector<uint8_t> stale(volume.SliceBytes(), 0x5A);
    for (int z = 0; z < 3; ++z) ASSERT_TRUE(volume.SetVolumeSlice(z, stale.data(), stale.size()));
    ASSERT_TRUE(volume.AllocateVolumeBuffer(c.width, c.height, c.depth, 2, 16, false));
    const std::vector<uint8_t> first(volume.SliceBytes(), 0x11);
    ASSERT_TRUE(volume.SetVolumeSlice(0, first.data(), first.size()));
    ASSERT_TRUE(volume.LoadVolumeBuffer());
    const uint8_t* voxels = volume.Voxels();
    EXPECT_EQ(std::memcmp(voxels, first.data(), first.size()), 0);
    const size_t rest = volume.SliceBytes() * static_cast<size_t>(volume.Depth() - 1);
    size_t nonZero = 0;
    for (size_t i = 0; i < rest; ++i) nonZero += voxels[volume.SliceBytes() + i] != 0;
    EXPECT_EQ(nonZero, 0u) << c.width << " x " << c.height << " x " << c.depth;
  }
}

TEST(MedicalObject, CallbackBitsGiveBytesPerVoxelAndResetRestoresDefaults) {
  VoruzoMedicalObject3D object;
  const MemoryVisuVolume* volume = VolumeOf(object);
  ASSERT_NE(volume, nullptr);
  const int cases[][2] = {{8, 1}, {12, 2}, {16, 2}, {32, 4}, {9, 2}, {17, 4}};
  for (const auto& c : cases) {
    ASSERT_TRUE(object.CreateVolume(4, 3, 1, c[0], false));
    EXPECT_EQ(volume->BytesPerVoxel(), c[1]) << c[0];
    EXPECT_EQ(volume->Depth(), 2);
  }
  std::vector<uint8_t> slice(4 * 3 * 4, 7);
  EXPECT_TRUE(object.SetSlice(1, slice.data(), slice.size()));
  EXPECT_FALSE(object.SetSlice(2, slice.data(), slice.size()));
  EXPECT_FALSE(object.SetSlice(0, slice.data(), slice.size() + 1));
  VolumeInformation info;
  info.patientName = "old";
  info.windowWidth = 400;
  object.SetInformation(info);
  EXPECT_EQ(object.m_patientName, "old");
  object.Reset();
  EXPECT_EQ(object.m_patientName, "");
  EXPECT_EQ(object.GetWindowWidth(), 1.0);
  EXPECT_EQ(object.GetRescaleSlope(), 1.0);
  EXPECT_EQ(object.GetMappingMatrix()[5], 1.0);
  EXPECT_EQ(volume->Voxels(), nullptr);
  VoruzoMedicalObject3DInfo infoOnly;
  EXPECT_TRUE(infoOnly.SetSlice(99, nullptr, 0));
}

}  // namespace
