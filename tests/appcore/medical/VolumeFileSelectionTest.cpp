// Which of a folder's files make the volume, whichever way the folder is opened (by the folder, or
// by one of its files) and whatever the files are named: two slices at one place, localizers and
// lone images beside a stack, and the memo of the last sort against files changed under it.
#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcuid.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "MedicalTestSupport.h"
#include "TestData.h"
#include "appcore/medical/MedicalObject3DInfo.h"
#include "appcore/medical/loading/VolumeFileSelection.h"
#include "appcore/medical/loading/VolumeLoadingJob.h"

namespace {

namespace fs = std::filesystem;
using medtest::RecordingCallback;
using ZenaraDental::DataModule::DataAdapterModule::IsChoiceRefusal;

constexpr int kSlices = 12;

std::string Named(int k) {
  char name[16];
  std::snprintf(name, sizeof name, "S%02d.dcm", k);
  return name;
}

// A file to put beside the twelve slices: a copy of slice `from` changed by `change` (none: the
// very bytes of the slice).
struct Extra {
  std::string name;
  int from;
  std::function<void(DcmDataset&)> change;
};

// A folder of the small series' twelve slices, named S00.dcm to S11.dcm (slice k holds the value
// 100 (k + 1), 5 mm apart from z = 100), changed by `change`, and the `extras` beside them.
std::string SeriesFolder(const std::vector<Extra>& extras,
                         const std::function<bool(int, DcmDataset&)>& change = nullptr) {
  const std::string stage = zdtest::MakeTempDir();
  const std::vector<std::string> written = medtest::WriteSmallSeries(stage, kSlices, change);
  EXPECT_EQ(written.size(), static_cast<size_t>(kSlices));
  const std::string folder = zdtest::MakeTempDir();
  for (const Extra& extra : extras) {
    const std::string source = stage + "/small" + std::to_string(extra.from) + ".dcm";
    if (!extra.change) {
      fs::copy_file(source, folder + "/" + extra.name);
      continue;
    }
    const std::string copy =
        medtest::WriteSeries(zdtest::MakeTempDir(), {source}, [&](int, DcmDataset& set) {
          extra.change(set);
          return true;
        }).at(0);
    fs::rename(copy, folder + "/" + extra.name);
  }
  for (int k = 0; k < kSlices; ++k)
    fs::rename(stage + "/small" + std::to_string(k) + ".dcm", folder + "/" + Named(k));
  return folder;
}

// The ways a user opens the folder: by the folder (its files in the order of their names), and
// by each of `chosen` (that file first, the others after it in the order of their names).
struct Opening {
  std::string how;
  std::vector<std::string> files;
  SeriesChoice choice;
};
std::vector<Opening> Openings(const std::string& folder, const std::vector<std::string>& chosen) {
  std::vector<std::string> sorted;
  for (const auto& entry : fs::directory_iterator(folder)) sorted.push_back(entry.path().string());
  std::sort(sorted.begin(), sorted.end());
  std::vector<Opening> openings{{"by the folder", sorted, SeriesChoice::ByFolder}};
  for (const std::string& name : chosen) {
    std::vector<std::string> files{folder + "/" + name};
    for (const std::string& path : sorted)
      if (path != files.front()) files.push_back(path);
    openings.push_back({"by the file " + name, files, SeriesChoice::ByFile});
  }
  return openings;
}

void LoadOpening(const Opening& opening, medtest::JobLoad& loaded) {
  loaded.target.giveSliceMemory = true;
  VolumeLoadingJob job;
  loaded.ok = job.LoadDicom(&loaded.target, opening.files, opening.choice);
  loaded.error = job.GetDicomError();
}

// The twelve slices loaded whole, in their order: slice k holds 100 (k + 1) everywhere.
void ExpectTheTwelveSlices(const medtest::JobLoad& loaded) {
  ASSERT_TRUE(loaded.ok) << loaded.error;
  ASSERT_EQ(loaded.target.depth, kSlices);
  ASSERT_EQ(loaded.target.voxels.size(), static_cast<size_t>(kSlices) * 16 * 2);
  const auto* voxels = reinterpret_cast<const uint16_t*>(loaded.target.voxels.data());
  for (int k = 0; k < kSlices; ++k)
    for (int v = 0; v < 16; ++v) ASSERT_EQ(voxels[k * 16 + v], 100 * (k + 1)) << "slice " << k;
}

void SetZ(DcmDataset& set, const char* z) {
  set.putAndInsertString(DCM_ImagePositionPatient, (std::string("-1\\-1\\") + z).c_str());
}

void RaisePixels(DcmDataset& set, Uint16 by) {
  const Uint16* pixels = nullptr;
  set.findAndGetUint16Array(DCM_PixelData, pixels);
  std::vector<Uint16> raised(pixels, pixels + 16);
  for (Uint16& value : raised) value = static_cast<Uint16>(value + by);
  set.putAndInsertUint16Array(DCM_PixelData, raised.data(), 16);
}

// A second file at the place of S05.dcm (z = 125), or 0.01 mm from it, named to sort before or
// after it: whatever its name and however the folder is opened, a file of other pixels refuses
// the load naming both, and the very same image is left out as a duplicate, the volume whole.
TEST(VolumeFileSelection, TwoSlicesAtOnePlaceGiveOneOutcomeWhateverTheirNames) {
  struct Case {
    const char* what;
    bool samePixels;
    std::function<void(DcmDataset&)> change;  // of a copy of S05.dcm; none: its very bytes
  };
  const Case cases[] = {
      {"other pixels", false, [](DcmDataset& set) { RaisePixels(set, 500); }},
      {"other pixels, 0.01 mm off", false,
       [](DcmDataset& set) {
         RaisePixels(set, 500);
         SetZ(set, "125.01");
       }},
      {"a copy", true, nullptr},
      {"the same pixels, 0.01 mm off", true, [](DcmDataset& set) { SetZ(set, "125.01"); }},
  };
  for (const Case& c : cases) {
    for (const char* name : {"A05.dcm", "Z05.dcm"}) {
      const std::string folder = SeriesFolder({{name, 5, c.change}});
      for (const Opening& opening : Openings(folder, {"S00.dcm", name})) {
        SCOPED_TRACE(std::string(c.what) + ", named " + name + ", opened " + opening.how);
        medtest::JobLoad loaded;
        LoadOpening(opening, loaded);
        if (c.samePixels) {
          ExpectTheTwelveSlices(loaded);
          EXPECT_NE(loaded.target.information.geometryNotes.find("1 duplicated slice(s)"),
                    std::string::npos)
              << loaded.target.information.geometryNotes;
          continue;
        }
        EXPECT_FALSE(loaded.ok);
        const std::string both = name[0] == 'A' ? "A05.dcm and S05.dcm" : "S05.dcm and Z05.dcm";
        EXPECT_EQ(loaded.error, "Slices " + both +
                                    " lie at the same place, and they are not the same image. "
                                    "Nothing tells which of them belongs to the volume: keep "
                                    "only the one that does in the series' folder, and load the "
                                    "series again.");
        EXPECT_EQ(loaded.target.calls, std::vector<std::string>{"reset"});
      }
    }
  }
}

// A slice made a scout of the scan: coronal, and (`typed`) said to be a localizer by its Image
// Type.
std::function<void(DcmDataset&)> Scout(bool typed, const char* series = nullptr,
                                       const char* study = nullptr) {
  return [=](DcmDataset& set) {
    set.putAndInsertString(DCM_ImageOrientationPatient, "1\\0\\0\\0\\0\\-1");
    if (typed) set.putAndInsertString(DCM_ImageType, "ORIGINAL\\PRIMARY\\LOCALIZER");
    if (series) set.putAndInsertString(DCM_SeriesInstanceUID, series);
    if (study) {
      set.putAndInsertString(DCM_StudyInstanceUID, study);
      set.putAndInsertString(DCM_PatientID, "S2");
    }
    char uid[100];
    set.putAndInsertString(DCM_SOPInstanceUID, dcmGenerateUniqueIdentifier(uid));
  };
}

// A slice that tells no series, halfway between the first two: of no series the user opened.
void NoSeries(DcmDataset& set) {
  set.putAndInsertString(DCM_SeriesInstanceUID, "");
  char uid[100];
  set.putAndInsertString(DCM_SOPInstanceUID, dcmGenerateUniqueIdentifier(uid));
  SetZ(set, "102.5");
}

// The same folders as a disc's DICOMDIR lists them, in its nested layout
// (SE000000/IM000000...): the files of each series in a folder of its own, the series of the
// files beside the twelve slices first.
Opening AsADirectoryListsThem(const std::string& folder, const std::vector<std::string>& extras) {
  const std::string disc = zdtest::MakeTempDir();
  Opening opening{"as a DICOMDIR lists them", {}, SeriesChoice::ByFolder};
  const auto put = [&](const std::string& from, int series, int image) {
    char path[64];
    std::snprintf(path, sizeof path, "/PT000000/ST000000/SE%06d/IM%06d", series, image);
    fs::create_directories(fs::path(disc + path).parent_path());
    fs::copy_file(folder + "/" + from, disc + path);
    opening.files.push_back(disc + path);
  };
  for (size_t k = 0; k < extras.size(); ++k) put(extras[k], 1, static_cast<int>(k));
  for (int k = 0; k < kSlices; ++k) put(Named(k), 0, k);
  return opening;
}

// A scout beside the twelve slices, in their series or in another of their study, said to be
// one or only lying across the others, named to sort before or after them: the twelve slices
// load, however the folder is opened and whichever file sorts first, and the scout is named in
// the notes; a scout chosen as the file opens the twelve too, saying so. Whole stacks of two
// series, and a lone slice of another patient's, still leave the folder's choice open.
TEST(VolumeFileSelection, AScoutBesideTheSlicesIsLeftOutAndTheStackOpens) {
  char other[100], otherStudy[100];
  dcmGenerateUniqueIdentifier(other, SITE_SERIES_UID_ROOT);
  dcmGenerateUniqueIdentifier(otherStudy, SITE_STUDY_UID_ROOT);
  const auto localizers = [](const std::string& name) {
    return "1 file(s) of the series' folder are localizers (scout views), no slices of a volume, "
           "and were left out: " + name + ".\n";
  };
  struct Case {
    const char* what;
    std::vector<Extra> extras;
    std::string notes;        // of the loads by the folder and by S03.dcm
    std::string chosenNotes = "";  // of the load by the first extra; empty: not opened by it
    std::string folderError = "";  // of the load by the folder; empty: it loads
  };
  const Case cases[] = {
      {"a localizer of the series", {{"A00.dcm", 0, Scout(true)}}, localizers("A00.dcm"),
       "The file chosen, A00.dcm, is a localizer (a scout view); the volume of its series was "
       "opened without it.\n"},
      {"a slice of the series across the others", {{"A00.dcm", 0, Scout(false)}},
       "Slice A00.dcm has another orientation than the series' other slices, and forms no stack "
       "with them; it was left out.\n",
       "Slice A00.dcm has another orientation than the series' other slices, and forms no stack "
       "with them; it was left out.\n"},
      {"a localizer of another series of the study, sorting first",
       {{"A00.dcm", 0, Scout(true, other)}}, localizers("A00.dcm"),
       "The file chosen, A00.dcm, is a localizer (a scout view); the volume beside it was opened "
       "without it.\n"},
      {"a localizer of another series of the study, sorting last",
       {{"SCOUT1.dcm", 0, Scout(true, other)}}, localizers("SCOUT1.dcm"),
       "The file chosen, SCOUT1.dcm, is a localizer (a scout view); the volume beside it was "
       "opened without it.\n"},
      {"a lone image of another series of the study",
       {{"A00.dcm", 0, Scout(false, other)}},
       "1 file(s) of the series' folder are of another series and were left out: A00.dcm.\n"},
      {"two slices of another series of the study",
       {{"A00.dcm", 0, Scout(false, other)}, {"A01.dcm", 1, Scout(false, other)}},
       "2 file(s) of the series' folder are of another series and were left out: A00.dcm, "
       "A01.dcm.\n",
       "",
       "The folder holds the volumes of 2 series (the 2 files A00.dcm to A01.dcm, the 12 files "
       "S00.dcm to S11.dcm); choose a file of the one to open, or put each series in a folder of "
       "its own."},
      {"a slice without a Series Instance UID, between two of the series'",
       {{"A00.dcm", 0, NoSeries}},
       "1 file(s) of the series' folder are of another series and were left out: A00.dcm.\n"},
      {"a lone image of another patient's series",
       {{"A00.dcm", 0, Scout(false, other, otherStudy)}},
       "1 file(s) of the series' folder are of another series and were left out: A00.dcm.\n", "",
       "The folder holds the volumes of 2 series (the slice A00.dcm, the 12 files S00.dcm to "
       "S11.dcm); choose a file of the one to open, or put each series in a folder of its own."},
  };
  for (const Case& c : cases) {
    const std::string folder = SeriesFolder(c.extras);
    const std::string extra = c.extras.front().name;
    std::vector<std::string> extras;
    for (const Extra& e : c.extras) extras.push_back(e.name);
    std::vector<Opening> openings = Openings(folder, {"S03.dcm"});
    if (!c.chosenNotes.empty()) openings.push_back(Openings(folder, {extra}).back());
    openings.push_back(AsADirectoryListsThem(folder, extras));
    for (const Opening& opening : openings) {
      SCOPED_TRACE(std::string(c.what) + ", opened " + opening.how);
      medtest::JobLoad loaded;
      LoadOpening(opening, loaded);
      const bool byExtra = opening.how == "by the file " + extra;
      if (opening.choice == SeriesChoice::ByFolder && !c.folderError.empty()) {
        EXPECT_FALSE(loaded.ok);
        // The directory's layout names its files otherwise: the refusal is the same but for them.
        if (opening.how == "by the folder") {
          EXPECT_EQ(loaded.error, c.folderError);
        }
        EXPECT_EQ(loaded.error.rfind("The folder holds the volumes of 2 series (", 0), 0u)
            << loaded.error;
        continue;
      }
      ExpectTheTwelveSlices(loaded);
      if (opening.how == "as a DICOMDIR lists them") continue;  // the same, by other file names
      EXPECT_EQ(loaded.target.information.geometryNotes, byExtra ? c.chosenNotes : c.notes);
    }
  }
}

// A refusal about which of a folder's volumes to open is told from one of files at fault (the
// start dialog heads them apart), also when a localizer chosen among two stacks says first what
// it is.
TEST(VolumeFileSelection, ARefusalOfTheChoiceIsToldFromAFaultOfTheFiles) {
  char other[100], scoutSeries[100];
  dcmGenerateUniqueIdentifier(other, SITE_SERIES_UID_ROOT);
  dcmGenerateUniqueIdentifier(scoutSeries, SITE_SERIES_UID_ROOT);
  const std::string stacks = SeriesFolder({{"A00.dcm", 0, Scout(false, other)},
                                           {"A01.dcm", 1, Scout(false, other)},
                                           {"L00.dcm", 2, Scout(true, scoutSeries)}});
  const std::string clash =
      SeriesFolder({{"A05.dcm", 5, [](DcmDataset& set) { RaisePixels(set, 500); }}});
  const struct {
    Opening opening;
    bool choice;
  } cases[] = {
      {Openings(stacks, {}).front(), true},
      {Openings(stacks, {"L00.dcm"}).back(), true},
      {Openings(clash, {}).front(), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.opening.how);
    medtest::JobLoad loaded;
    LoadOpening(c.opening, loaded);
    ASSERT_FALSE(loaded.ok);
    EXPECT_EQ(IsChoiceRefusal(loaded.error), c.choice) << loaded.error;
  }
}

// A localizer with no volume beside it opens nothing, by itself or by its folder, and says why.
TEST(VolumeFileSelection, ALocalizerAloneIsNoVolume) {
  const std::string folder = zdtest::MakeTempDir();
  const std::string scout =
      medtest::WriteSmallSeries(folder, 1, [](int, DcmDataset& set) {
        Scout(true)(set);
        return true;
      }).at(0);
  struct Case {
    std::vector<std::string> files;
    SeriesChoice choice;
    const char* error;
  };
  const Case cases[] = {
      {{scout}, SeriesChoice::ByFile, "The file small0.dcm is a localizer (a scout view), no volume."},
      {{scout}, SeriesChoice::ByFolder,
       "The folder holds no volume: its images are localizers (scout views), small0.dcm."},
  };
  for (const Case& c : cases) {
    medtest::JobLoad loaded;
    LoadOpening({"", c.files, c.choice}, loaded);
    EXPECT_FALSE(loaded.ok);
    EXPECT_EQ(loaded.error, c.error);
  }
}

// The start dialog's check sorts the folder, then a slice changes, keeping its size and its time
// of last change (a copy that keeps times, a rewrite within the clock's step): rewritten in place,
// or put in its place by rename. The load that follows sorts the files again, and loads them as
// they are now, where it took the check's sort and refused the changed slice, again and again.
TEST(VolumeFileSelection, AChangeThatKeepsTheSizeAndTimeIsSortedAgain) {
  for (const bool renamed : {false, true}) {
    SCOPED_TRACE(renamed ? "put in its place by rename" : "rewritten in place");
    const std::string folder = SeriesFolder({});
    const Opening opening = Openings(folder, {"S00.dcm"}).back();
    VoruzoMedicalObject3DInfo checked;
    ASSERT_TRUE(ReadDicomVolumeInformation(&checked, opening.files, true, opening.choice));
    const std::string path = folder + "/" + Named(5);
    const auto size = fs::file_size(path);
    const auto time = fs::last_write_time(path);
    // 2 mm from its place, in as many bytes.
    const std::string moved =
        medtest::WriteSeries(zdtest::MakeTempDir(), {path}, [](int, DcmDataset& set) {
          SetZ(set, "127");
          return true;
        }).at(0);
    if (renamed) {
      fs::last_write_time(moved, time);
      fs::rename(moved, path);
    } else {
      zdtest::WriteFileBytes(path, zdtest::ReadFileBytes(moved));
      fs::last_write_time(path, time);
    }
    ASSERT_EQ(fs::file_size(path), size);
    ASSERT_EQ(fs::last_write_time(path), time);
    medtest::JobLoad loaded;
    LoadOpening(opening, loaded);
    ASSERT_TRUE(loaded.ok) << loaded.error;
    EXPECT_NE(loaded.target.information.geometryNotes.find("The slice spacing was uneven"),
              std::string::npos)
        << loaded.target.information.geometryNotes;
  }
}

// The start dialog's check of a folder, the look-up of the series whose analyses it lists (which
// takes the files as chosen by one of them) and the load that follows read each header once: the
// load takes the check's sort, whatever was sorted between them.
TEST(VolumeFileSelection, TheLoadAfterTheCheckAndTheLookUpOfTheAnalysesReadsNoHeaderAgain) {
  const std::string folder = SeriesFolder({});
  const std::vector<Opening> openings = Openings(folder, {"S05.dcm"});
  const Opening& byFolder = openings.front();
  VoruzoMedicalObject3DInfo checked;
  ASSERT_TRUE(ReadDicomVolumeInformation(&checked, byFolder.files, true, byFolder.choice));
  std::string series, file;
  ASSERT_TRUE(ReadVolumeSeries(openings.back().files, openings.back().choice, series, file));
  EXPECT_EQ(series, checked.m_seriesInstanceUid);
  EXPECT_EQ(file, folder + "/S05.dcm");
  RecordingCallback target;
  VolumeLoadingJob job;
  int told = 0;
  job.SetMessageSink([&](const std::string& text, double) { told += text == "Filtering dicom frames"; });
  ASSERT_TRUE(job.LoadDicom(&target, byFolder.files, byFolder.choice)) << job.GetDicomError();
  EXPECT_EQ(told, 0);
}

// A refused load forgets the last sort: the next load reads every file again, as each file's
// progress says, and does not take the sort the refused load was given.
TEST(VolumeFileSelection, ARefusedLoadLeavesNoSortToReuse) {
  const std::string folder = SeriesFolder({});
  const Opening opening = Openings(folder, {}).front();
  VoruzoMedicalObject3DInfo checked;
  ASSERT_TRUE(ReadDicomVolumeInformation(&checked, opening.files, true, opening.choice));
  {
    RecordingCallback target;
    target.refuseCreate = true;
    VolumeLoadingJob job;
    ASSERT_FALSE(job.LoadDicom(&target, opening.files, opening.choice));
  }
  RecordingCallback target;
  VolumeLoadingJob job;
  int told = 0;
  job.SetMessageSink([&](const std::string& text, double) { told += text == "Filtering dicom frames"; });
  ASSERT_TRUE(job.LoadDicom(&target, opening.files, opening.choice)) << job.GetDicomError();
  EXPECT_EQ(told, kSlices - 1);
}

}  // namespace
