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

}  // namespace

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
