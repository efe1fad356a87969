// Browsing a DICOMDIR of many sibling patient records (1,000 to 100,000): opened and browsed
// through the DICOM access layer, and filled into a patient data set through the directory
// adapter, as the start dialog does. The files are made at start in a temporary folder.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../support/BenchOutput.h"
#include "DicomDirFixtures.h"
#include "dataaccess/adapters/AdapterFactory.h"
#include "dataaccess/adapters/DataAdapter.h"
#include "dataaccess/vendor/DcmAccess.h"
#include "datamodel/PatientDataSet.h"

namespace {

namespace fs = std::filesystem;
using namespace ZenaraDental::DataModule;
using namespace ZenaraDental::DataModule::DataAdapterModule;
namespace DcmAcc = DicomCodecModule::DcmAcc;

// One folder per record count, removed at exit.
class Directories {
 public:
  ~Directories() {
    std::error_code ec;
    if (!m_root.empty()) fs::remove_all(m_root, ec);
  }
  const std::string& PathFor(int count) {
    if (m_root.empty()) {
      m_root = fs::temp_directory_path() / ("zd-bench-dicomdir-" + std::to_string(getpid()));
      fs::create_directories(m_root);
    }
    std::string& path = m_paths[count];
    if (path.empty()) {
      const fs::path folder = m_root / std::to_string(count);
      fs::create_directories(folder);
      path = (folder / "DICOMDIR").string();
      std::ofstream(path, std::ios::binary) << dicomdirfixture::SiblingPatientsDirectory(count);
    }
    return path;
  }

 private:
  fs::path m_root;
  std::map<int, std::string> m_paths;
};

Directories& Files() {
  static Directories files;
  return files;
}

void BM_BrowseSiblingRecords(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const std::string& path = Files().PathFor(count);
  for (auto _ : state) {
    DcmAcc::DicomDir* dir = DcmAcc::dcAccOpenDicomDir(path.c_str(), 0);
    const int32_t browsed = dir != nullptr ? DcmAcc::dcAccDirBrowse(dir, 0, 0) : 0;
    const int32_t patients = DcmAcc::dcAccListGetCount(DcmAcc::dcAccDirGetPatientList(dir));
    DcmAcc::dcAccCloseDicomDir(dir);
    if (browsed == 0 || patients != count) {
      state.SkipWithError("the directory was not browsed whole");
      break;
    }
  }
  state.counters["records"] = count;
}

void BM_FillSiblingRecords(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const std::string& path = Files().PathFor(count);
  for (auto _ : state) {
    std::unique_ptr<DataAdapter> adapter(DataAdapter::Create(DataAdapterKind::EtiamDir, path));
    PatientDataSet dataSet;
    if (!adapter || !adapter->Fill(dataSet)) {
      state.SkipWithError("the directory was not filled");
      break;
    }
  }
  state.counters["records"] = count;
}

// A folder per case of image records (made once, removed at exit): `files` files on disk in
// lower case, and the DICOMDIR's records naming `ids`.
class ImageRecordFolders {
 public:
  ~ImageRecordFolders() {
    std::error_code ec;
    for (const auto& entry : m_paths) fs::remove_all(fs::path(entry.second).parent_path(), ec);
  }
  const std::string& PathFor(const std::string& name, int files,
                             const std::vector<std::string>& ids) {
    std::string& path = m_paths[name];
    if (path.empty()) {
      const fs::path folder =
          fs::temp_directory_path() / ("zd-bench-dicomdir-" + name + "-" + std::to_string(getpid()));
      fs::create_directories(folder / "images");
      for (int i = 0; i < files; ++i)
        std::ofstream((folder / "images" / ("img" + std::to_string(i))).string()) << "i";
      path = (folder / "DICOMDIR").string();
      std::ofstream(path, std::ios::binary) << dicomdirfixture::ImageRecordsDirectory(ids);
    }
    return path;
  }

 private:
  std::map<std::string, std::string> m_paths;
};

ImageRecordFolders& RecordFolders() {
  static ImageRecordFolders folders;
  return folders;
}

// Fills a patient data set from the directory at `path`; false when the fill fails or keeps
// another number of instances than `kept`.
bool FillKeeping(const std::string& path, std::size_t kept) {
  std::unique_ptr<DataAdapter> adapter(DataAdapter::Create(DataAdapterKind::EtiamDir, path));
  PatientDataSet dataSet;
  DataRowCollection rows;
  return adapter && adapter->Fill(dataSet, rows, nullptr, nullptr, nullptr, nullptr, nullptr) &&
         rows.Count() == kept;
}

// Records in upper case over files in lower case (a disc mounted in lower case): each name is
// matched without regard to case.
void BM_FillCaseFoldedRecords(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  std::vector<std::string> ids;
  for (int i = 0; i < count; ++i) ids.push_back("IMAGES\\IMG" + std::to_string(i));
  const std::string& path =
      RecordFolders().PathFor("folded" + std::to_string(count), count, ids);
  for (auto _ : state) {
    if (!FillKeeping(path, ids.size())) {
      state.SkipWithError("the directory was not filled with every record");
      break;
    }
  }
  state.counters["records"] = count;
}

// Records naming files that are not there, beside 1,000 that are: each is left out.
void BM_FillRecordsNamingNothing(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  std::vector<std::string> ids;
  for (int i = 0; i < count; ++i) ids.push_back("IMAGES\\NONE" + std::to_string(i));
  const std::string& path =
      RecordFolders().PathFor("nothing" + std::to_string(count), 1000, ids);
  for (auto _ : state) {
    if (!FillKeeping(path, 0)) {
      state.SkipWithError("the directory was not filled, or kept a record");
      break;
    }
  }
  state.counters["records"] = count;
}

// 100 records whose file IDs have this many components each (10,000: a 3 MB DICOMDIR), over
// a folder of 1,000 files: each is refused before its look-up.
void BM_FillLongFileIds(benchmark::State& state) {
  const int components = static_cast<int>(state.range(0));
  std::string id = "IMAGES";
  for (int i = 1; i < components; ++i) id += "\\\\AB";
  const std::vector<std::string> ids(100, id);
  const std::string& path =
      RecordFolders().PathFor("long" + std::to_string(components), 1000, ids);
  for (auto _ : state) {
    if (!FillKeeping(path, 0)) {
      state.SkipWithError("the directory was not filled, or kept a record");
      break;
    }
  }
  state.counters["components"] = components;
}

}  // namespace

BENCHMARK(BM_FillCaseFoldedRecords)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillRecordsNamingNothing)->Arg(1000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillLongFileIds)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BrowseSiblingRecords)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(40000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillSiblingRecords)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(40000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  benchsupport::PrintFiguresAsTheyCome();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
