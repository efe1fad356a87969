// Which of a folder's files make the volume, whichever way the folder is opened (by the folder, or
// by one of its files) and whatever the files are named: two slices at one place, localizers and
// lone images beside a stack, and the memo of the last sort against files changed under it.
#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcdatset.h>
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
#include "appcore/medical/loading/VolumeLoadingJob.h"

namespace {

namespace fs = std::filesystem;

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

}  // namespace
