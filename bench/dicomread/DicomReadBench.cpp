// Reading a 400-slice 512 x 512 CT series into a patient data set with each slice's frame,
// beside DCMTK's and GDCM's reading of the same files. The series is made at start in a
// temporary folder from the shared phantom's 28 slices, each copy with its own position and
// instance, and removed at exit.
#include <benchmark/benchmark.h>
#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcuid.h>
#include <gdcmReader.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "dataaccess/adapters/AdapterFactory.h"
#include "dataaccess/adapters/DataAdapter.h"
#include "dataaccess/fileadapter/DicomFileDataAdapter.h"
#include "datamodel/InstanceRows.h"
#include "datamodel/PatientDataSet.h"
#include "../support/BenchOutput.h"
#include "../support/SharedTestData.h"

namespace {

namespace fs = std::filesystem;
using namespace ZenaraDental::DataModule;
using namespace ZenaraDental::DataModule::DataAdapterModule;
namespace DicomFillOption = DicomCodecModule::DicomFillOption;

const int kSlices = benchsupport::QuickRun() ? 28 : 400;

// The temporary series; the folder goes when the program ends.
struct Series {
  Series() = default;
  Series(const Series&) = delete;
  Series& operator=(const Series&) = delete;
  fs::path folder;
  std::vector<std::string> files;
  ~Series() {
    std::error_code ec;
    if (!folder.empty()) fs::remove_all(folder, ec);
  }
};

// Made in place: the folder must be removed once, by the one static series.
bool MakeSeries(Series& made) {
  std::vector<std::string> sources;
  std::error_code ec;
  for (const auto& entry :
       fs::directory_iterator(std::string(ZD_TESTDATA_DIR) + "/ct-head-phantom-28", ec))
    if (entry.is_regular_file() && entry.path().filename().string().rfind('I', 0) == 0)
      sources.push_back(entry.path().string());
  std::sort(sources.begin(), sources.end());
  if (sources.empty()) return false;
  made.folder = fs::temp_directory_path() / ("zd-dicomread-" + std::to_string(::getpid()));
  fs::create_directories(made.folder, ec);
  for (int i = 0; i < kSlices; ++i) {
    DcmFileFormat file;
    if (file.loadFile(sources[i % sources.size()].c_str()).bad()) return false;
    DcmDataset* set = file.getDataset();
    char uid[100];
    dcmGenerateUniqueIdentifier(uid, SITE_INSTANCE_UID_ROOT);
    const double z = 600.0 + 0.5 * i;
    const std::string position = "-115.5\\-1.85\\" + std::to_string(z);
    set->putAndInsertString(DCM_SOPInstanceUID, uid);
    set->putAndInsertString(DCM_InstanceNumber, std::to_string(i + 1).c_str());
    set->putAndInsertString(DCM_ImagePositionPatient, position.c_str());
    set->putAndInsertString(DCM_SliceLocation, std::to_string(z).c_str());
    const std::string path = (made.folder / ("slice" + std::to_string(i) + ".dcm")).string();
    if (file.saveFile(path.c_str(), EXS_LittleEndianExplicit).bad()) return false;
    made.files.push_back(path);
  }
  return true;
}

const Series& TheSeries() {
  static Series series;
  static const bool made = MakeSeries(series);
  (void)made;
  return series;
}

// What the volume loader does per slice: the own reader fills the slice with its frame into
// the one data set of the series.
void ReadOwn(const std::vector<std::string>& files) {
  PatientDataSet dataSet;
  dataSet.SetComparer(std::make_unique<LoosyPatientDataSetComparer>(false));
  const int32_t a = DicomFillOption::SelectedFrame, b = 0, c = 1, d = 0, sopClass = 0;
  for (const std::string& path : files) {
    std::unique_ptr<DataAdapter> adapter(DataAdapter::Create(DataAdapterKind::ZediduFile, path));
    DataRowCollection rows;
    if (!adapter || !adapter->Fill(dataSet, rows, &a, &b, &c, &d, &sopClass))
      std::fprintf(stderr, "fill failed: %s\n", path.c_str());
  }
  benchmark::DoNotOptimize(dataSet);
}

// DCMTK and GDCM keep every file they read until the end of the pass, as the data set keeps
// every slice.
template <bool AllData>
void ReadDcmtk(const std::vector<std::string>& files) {
  std::vector<std::unique_ptr<DcmFileFormat>> read;
  read.reserve(files.size());
  for (const std::string& path : files) {
    read.push_back(std::make_unique<DcmFileFormat>());
    // By default values above 4 KB, Pixel Data among them, stay in the file until asked for.
    if (read.back()->loadFile(path.c_str()).bad() ||
        (AllData && read.back()->loadAllDataIntoMemory().bad()))
      std::fprintf(stderr, "DCMTK failed: %s\n", path.c_str());
  }
  benchmark::DoNotOptimize(read);
}

void ReadGdcm(const std::vector<std::string>& files) {
  std::vector<std::unique_ptr<gdcm::Reader>> read;
  read.reserve(files.size());
  for (const std::string& path : files) {
    read.push_back(std::make_unique<gdcm::Reader>());
    read.back()->SetFileName(path.c_str());
    if (!read.back()->Read()) std::fprintf(stderr, "GDCM failed: %s\n", path.c_str());
  }
  benchmark::DoNotOptimize(read);
}

double SecondsFor(void (*read)(const std::vector<std::string>&), int passes) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < passes; ++i) read(TheSeries().files);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

template <void (*Read)(const std::vector<std::string>&)>
void BM_ReadSeries(benchmark::State& state) {
  if (const std::string missing = benchsupport::MissingPhantom(ZD_TESTDATA_DIR); !missing.empty()) {
    state.SkipWithError(missing.c_str());
    return;
  }
  const std::vector<std::string>& files = TheSeries().files;
  if (files.size() != static_cast<std::size_t>(kSlices)) {
    state.SkipWithError("the phantom series could not be copied");
    return;
  }
  Read(files);  // warm file cache and one-time set-up out of the figures
  for (auto _ : state) Read(files);
  state.SetItemsProcessed(state.iterations() * kSlices);
  if (Read == &ReadOwn) {
    // How many times longer ours takes than DCMTK's and GDCM's, back to back in this run.
    const double own = SecondsFor(&ReadOwn, 3);
    state.counters["own_over_dcmtk"] = own / SecondsFor(&ReadDcmtk<true>, 3);
    state.counters["own_over_dcmtk_lazy"] = own / SecondsFor(&ReadDcmtk<false>, 3);
    state.counters["own_over_gdcm"] = own / SecondsFor(&ReadGdcm, 3);
  }
}

BENCHMARK_TEMPLATE(BM_ReadSeries, ReadOwn)
    ->Name("OwnReader_FillWithFrame")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_ReadSeries, ReadDcmtk<true>)
    ->Name("Dcmtk_loadFile_allData")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_ReadSeries, ReadDcmtk<false>)
    ->Name("Dcmtk_loadFile")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_ReadSeries, ReadGdcm)->Name("Gdcm_Reader")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
