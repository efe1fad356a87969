// Loading a 400-slice 512 x 512 16-bit CT series into the medical object's volume, beside DCMTK
// (loadFile and the pixel array of every file, assembled by position), GDCM (IPPSorter and
// ImageReader) and ITK (ImageSeriesReader with GDCMImageIO); the same volume as one raw volume
// file and as one multi-frame X-ray 3D file. The series is made at start in a temporary folder from the shared phantom's 28 slices
// with new positions, and removed at exit.
//
// Two kinds of figures: Google Benchmark's repeated loads (files in the page cache, the process
// warm), and, printed first, the first load of each reader in a fresh process (this program run
// again with --single=<reader>), with its sort and pixel phases, peak resident memory and the
// time to the first progress message.
#include <benchmark/benchmark.h>
#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcitem.h>
#include <dcmtk/dcmdata/dcmetinf.h>
#include <dcmtk/dcmdata/dcuid.h>
#include <gdcmIPPSorter.h>
#include <gdcmImageReader.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ItkSeriesReader.h"
#include "appcore/medical/MedicalObject3D.h"
#include "appcore/medical/VisuLibraryVolume.h"
#include "appcore/medical/loading/VolumeLoadingJob.h"
#include "../support/BenchOutput.h"
#include "../support/SharedTestData.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const int kSlices = benchsupport::QuickRun() ? 28 : 400;
constexpr int kSide = 512;

struct Series {
  fs::path folder;
  std::vector<std::string> files;
  std::string rawFile;
  std::string multiFrameFile;
};

// The same voxels as one X-ray 3D craniofacial file of 400 frames.
bool WriteMultiFrame(const std::string& firstSlice, const std::vector<uint16_t>& voxels,
                     const std::string& path) {
  DcmFileFormat file;
  if (file.loadFile(firstSlice.c_str()).bad()) return false;
  DcmDataset& set = *file.getDataset();
  set.putAndInsertString(DCM_SOPClassUID, UID_XRay3DCraniofacialImageStorage);
  file.getMetaInfo()->putAndInsertString(DCM_MediaStorageSOPClassUID,
                                         UID_XRay3DCraniofacialImageStorage);
  set.putAndInsertString(DCM_NumberOfFrames, std::to_string(kSlices).c_str());
  set.putAndInsertUint16Array(DCM_PixelData, voxels.data(), voxels.size());
  DcmItem* shared = nullptr;
  DcmItem* measures = nullptr;
  if (set.findOrCreateSequenceItem(DCM_SharedFunctionalGroupsSequence, shared, 0).bad() ||
      shared->findOrCreateSequenceItem(DCM_PixelMeasuresSequence, measures, 0).bad())
    return false;
  measures->putAndInsertString(DCM_PixelSpacing, "0.451171875\\0.451171875");
  measures->putAndInsertString(DCM_SliceThickness, "0.5");
  return file.saveFile(path.c_str(), EXS_LittleEndianExplicit).good();
}

// Made once; removed by the process that made it.
bool MakeSeries(const fs::path& folder, Series& made) {
  std::vector<std::string> sources;
  std::error_code ec;
  for (const auto& entry :
       fs::directory_iterator(std::string(ZD_TESTDATA_DIR) + "/ct-head-phantom-28", ec))
    if (entry.is_regular_file() && entry.path().filename().string().rfind('I', 0) == 0)
      sources.push_back(entry.path().string());
  std::sort(sources.begin(), sources.end());
  if (sources.empty()) return false;
  made.folder = folder;
  fs::create_directories(folder, ec);
  std::vector<uint16_t> raw;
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
    // Written in reverse position order, so that the name order is not the position order.
    const std::string path = (folder / ("s" + std::to_string(kSlices - i) + ".dcm")).string();
    if (file.saveFile(path.c_str(), EXS_LittleEndianExplicit).bad()) return false;
    made.files.push_back(path);
    const Uint16* pixels = nullptr;
    unsigned long count = 0;
    set->findAndGetUint16Array(DCM_PixelData, pixels, &count);
    raw.insert(raw.end(), pixels, pixels + count);
  }
  std::sort(made.files.begin(), made.files.end());
  // Beside the series, not among its files (ITK's series search reads every file of the folder).
  fs::create_directories(folder / "other", ec);
  made.multiFrameFile = (folder / "other" / "volume.dcm").string();
  if (!WriteMultiFrame(sources.front(), raw, made.multiFrameFile)) return false;
  made.rawFile = (folder / "volume.vol").string();
  std::ofstream out(made.rawFile, std::ios::binary);
  const uint32_t header[3] = {kSide, kSide, static_cast<uint32_t>(kSlices)};
  out.write(reinterpret_cast<const char*>(header), sizeof header);
  out.write(reinterpret_cast<const char*>(raw.data()), static_cast<std::streamsize>(raw.size() * 2));
  return static_cast<bool>(out);
}

Series& TheSeries() {
  static Series series;
  return series;
}

// What one load measured.
struct Figures {
  double sort = 0, pixels = 0, total = 0, firstMessage = -1;
  bool ok = false;
};

double Since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

Figures LoadOwn(const std::vector<std::string>& files) {
  Figures figures;
  VoruzoMedicalObject3D object;
  VolumeLoadingJob job;
  const auto start = Clock::now();
  job.SetMessageSink([&](const std::string& text, double) {
    if (figures.firstMessage < 0) figures.firstMessage = Since(start);
    if (text == "Creating volume") figures.sort = Since(start);
  });
  figures.ok = job.Load(&object, files);
  figures.total = Since(start);
  figures.pixels = figures.total - figures.sort;
  return figures;
}

// The same load into the visualisation library's displayed volume, the one the views show
// (its buffer is zeroed when it is laid out); the volume is handed back after.
Figures LoadDisplayed(const std::vector<std::string>& files) {
  SetVisuVolumeProvider(&VisuLibraryVolumeProvider());
  const Figures figures = LoadOwn(files);
  SetVisuVolumeProvider(nullptr);
  return figures;
}

Figures LoadDcmtk(const std::vector<std::string>& files) {
  Figures figures;
  const auto start = Clock::now();
  // Positions first (attributes only: values above 4 KB stay in the file), then the pixels of
  // each file into its place in the volume.
  std::multimap<double, std::string> byPosition;
  for (const std::string& path : files) {
    DcmFileFormat file;
    if (file.loadFile(path.c_str(), EXS_Unknown, EGL_noChange, 4096).bad()) return figures;
    Float64 z = 0;
    file.getDataset()->findAndGetFloat64(DCM_ImagePositionPatient, z, 2);
    byPosition.emplace(z, path);
  }
  figures.sort = Since(start);
  std::unique_ptr<uint16_t[]> volume(new uint16_t[size_t(kSide) * kSide * byPosition.size()]);
  size_t index = 0;
  for (const auto& entry : byPosition) {
    DcmFileFormat file;
    if (file.loadFile(entry.second.c_str()).bad()) return figures;
    const Uint16* pixels = nullptr;
    unsigned long count = 0;
    if (file.getDataset()->findAndGetUint16Array(DCM_PixelData, pixels, &count).bad()) return figures;
    std::memcpy(volume.get() + index++ * size_t(kSide) * kSide, pixels, count * 2);
  }
  benchmark::DoNotOptimize(volume.get());
  figures.total = Since(start);
  figures.pixels = figures.total - figures.sort;
  figures.ok = index == byPosition.size();
  return figures;
}

Figures LoadGdcm(const std::vector<std::string>& files) {
  Figures figures;
  const auto start = Clock::now();
  gdcm::IPPSorter sorter;
  sorter.SetComputeZSpacing(true);
  if (!sorter.Sort(files)) return figures;
  const std::vector<std::string>& sorted = sorter.GetFilenames();
  figures.sort = Since(start);
  std::unique_ptr<char[]> volume(new char[size_t(kSide) * kSide * 2 * sorted.size()]);
  size_t index = 0;
  for (const std::string& path : sorted) {
    gdcm::ImageReader reader;
    reader.SetFileName(path.c_str());
    if (!reader.Read()) return figures;
    const gdcm::Image& image = reader.GetImage();
    if (!image.GetBuffer(volume.get() + index++ * size_t(kSide) * kSide * 2)) return figures;
  }
  benchmark::DoNotOptimize(volume.get());
  figures.total = Since(start);
  figures.pixels = figures.total - figures.sort;
  figures.ok = true;
  return figures;
}

Figures LoadItk(const std::vector<std::string>&) {
  Figures figures;
  const auto start = Clock::now();
  figures.ok = ReadSeriesWithItk(TheSeries().folder.string()) == size_t(kSide) * kSide * kSlices;
  figures.total = Since(start);
  return figures;
}

Figures LoadRaw(const std::vector<std::string>&) {
  Figures figures;
  VoruzoMedicalObject3D object;
  VolumeLoadingJob job;
  const auto start = Clock::now();
  figures.ok = job.LoadVolumeFile(&object, TheSeries().rawFile);
  figures.total = Since(start);
  return figures;
}

Figures LoadMultiFrame(const std::vector<std::string>&) {
  Figures figures;
  VoruzoMedicalObject3D object;
  VolumeLoadingJob job;
  const auto start = Clock::now();
  job.SetMessageSink([&](const std::string&, double) {
    if (figures.firstMessage < 0) figures.firstMessage = Since(start);
  });
  figures.ok = job.Load(&object, {TheSeries().multiFrameFile});
  figures.total = Since(start);
  return figures;
}

using Loader = Figures (*)(const std::vector<std::string>&);
const std::map<std::string, Loader>& Loaders() {
  static const std::map<std::string, Loader> loaders = {
      {"own", &LoadOwn}, {"displayed", &LoadDisplayed}, {"dcmtk", &LoadDcmtk}, {"gdcm", &LoadGdcm},
      {"itk", &LoadItk}, {"raw", &LoadRaw}, {"multiframe", &LoadMultiFrame}};
  return loaders;
}

template <Loader Load>
void BM_Load(benchmark::State& state) {
  if (const std::string missing = benchsupport::MissingPhantom(ZD_TESTDATA_DIR); !missing.empty()) {
    state.SkipWithError(missing.c_str());
    return;
  }
  const std::vector<std::string>& files = TheSeries().files;
  if (files.size() != static_cast<size_t>(kSlices)) {
    state.SkipWithError("the phantom series could not be made");
    return;
  }
  Figures last;
  for (auto _ : state) {
    last = Load(files);
    if (!last.ok) state.SkipWithError("the load failed");
  }
  state.counters["sort_ms"] = last.sort;
  state.counters["pixels_ms"] = last.pixels;
}

BENCHMARK_TEMPLATE(BM_Load, LoadOwn)->Name("Own_Series")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Load, LoadDisplayed)->Name("Own_Series_DisplayedVolume")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Load, LoadDcmtk)->Name("Dcmtk_Series")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Load, LoadGdcm)->Name("Gdcm_Series")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Load, LoadItk)->Name("Itk_Series")->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK_TEMPLATE(BM_Load, LoadRaw)->Name("Own_RawFile")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Load, LoadMultiFrame)->Name("Own_MultiFrameFile")->Unit(benchmark::kMillisecond);

// One load in this fresh process, then a second: both printed on one line.
int RunSingle(const std::string& which, const std::string& folder) {
  Series& series = TheSeries();
  series.folder = folder;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().extension() == ".dcm") series.files.push_back(entry.path().string());
  std::sort(series.files.begin(), series.files.end());
  series.rawFile = (fs::path(folder) / "volume.vol").string();
  series.multiFrameFile = (fs::path(folder) / "other" / "volume.dcm").string();
  const auto found = Loaders().find(which);
  if (found == Loaders().end()) return 2;
  rusage before{};
  getrusage(RUSAGE_SELF, &before);
  const Figures first = found->second(series.files);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const double peakMb = usage.ru_maxrss / 1024.0;
  // What the load itself added to the process's peak (the libraries' own start-up left out).
  const double growthMb = (usage.ru_maxrss - before.ru_maxrss) / 1024.0;
  // Page faults and CPU of the first load alone: on a virtual machine the first touch of each
  // fresh page costs far more than the copy into it.
  const long faults = usage.ru_minflt - before.ru_minflt;
  auto ms = [](const timeval& a, const timeval& b) {
    return (b.tv_sec - a.tv_sec) * 1e3 + (b.tv_usec - a.tv_usec) / 1e3;
  };
  const double user = ms(before.ru_utime, usage.ru_utime);
  const double system = ms(before.ru_stime, usage.ru_stime);
  const Figures second = found->second(series.files);
  std::printf("%-10s first: total %7.1f ms (sort %6.1f, pixels %6.1f, first message %5.1f) "
              "faults %6ld, cpu user %6.1f + sys %6.1f ms, peak %4.0f MB (load %4.0f MB) | second: "
              "%7.1f ms%s\n",
              which.c_str(), first.total, first.sort, first.pixels, first.firstMessage, faults,
              user, system, peakMb, growthMb, second.total, first.ok && second.ok ? "" : "  FAILED");
  return first.ok ? 0 : 1;
}

// The first-load total that a --single child printed; negative when it printed none.
double RunChild(const std::string& which, const std::string& folder) {
  int out[2];
  if (pipe(out) != 0) return -1;
  const pid_t child = fork();
  if (child == 0) {
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    close(out[1]);
    const std::string arg = "--single=" + which;
    execl("/proc/self/exe", "bench_volumeload", arg.c_str(), folder.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  close(out[1]);
  std::string text;
  char chunk[512];
  for (ssize_t n; (n = read(out[0], chunk, sizeof chunk)) > 0;) text.append(chunk, size_t(n));
  close(out[0]);
  int status = 0;
  waitpid(child, &status, 0);
  std::fputs(text.c_str(), stdout);
  std::fflush(stdout);
  double total = -1;
  const size_t at = text.find("total");
  if (at == std::string::npos || std::sscanf(text.c_str() + at, "total %lf", &total) != 1 ||
      text.find("FAILED") != std::string::npos)
    return -1;
  return total;
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Each round starts every reader once in a fresh process, in turn, so that the readers of one
// round share the machine's load; with several rounds the medians and the median of each
// round's own-over-DCMTK ratio close the list.
void RunFreshProcesses(const std::string& folder, int rounds, const std::vector<std::string>& readers) {
  std::printf("Fresh process per reader (volume %.0f MB), %d round(s):\n",
              double(kSide) * kSide * kSlices * 2 / (1024.0 * 1024.0), rounds);
  std::fflush(stdout);
  std::map<std::string, std::vector<double>> totals;
  std::vector<double> ratios;
  for (int round = 0; round < rounds; ++round) {
    std::map<std::string, double> thisRound;
    for (const std::string& which : readers) {
      const double total = RunChild(which, folder);
      if (total > 0) totals[which].push_back(thisRound[which] = total);
    }
    if (thisRound.count("own") && thisRound.count("dcmtk"))
      ratios.push_back(thisRound["own"] / thisRound["dcmtk"]);
  }
  if (rounds < 2) return;
  for (const auto& entry : totals)
    std::printf("median first load %-10s %7.1f ms over %zu run(s)\n", entry.first.c_str(),
                Median(entry.second), entry.second.size());
  if (!ratios.empty())
    std::printf("own over dcmtk, median of the rounds: %.2f (from %.2f to %.2f)\n",
                Median(ratios), *std::min_element(ratios.begin(), ratios.end()),
                *std::max_element(ratios.begin(), ratios.end()));
}

// Takes the fresh-process options out of the arguments left for Google Benchmark.
struct FreshOptions {
  int rounds = 1;
  std::vector<std::string> readers;
  bool only = false;
};
FreshOptions TakeFreshOptions(int& argc, char** argv) {
  FreshOptions options;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--fresh_rounds=", 0) == 0) {
      options.rounds = std::max(1, std::atoi(arg.c_str() + 15));
    } else if (arg.rfind("--fresh_readers=", 0) == 0) {
      std::string list = arg.substr(16);
      for (size_t at = 0; at <= list.size();) {
        const size_t comma = std::min(list.find(',', at), list.size());
        if (comma > at) options.readers.push_back(list.substr(at, comma - at));
        at = comma + 1;
      }
    } else if (arg == "--fresh_only") {
      options.only = true;
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  if (options.readers.empty())
    for (const auto& entry : Loaders()) options.readers.push_back(entry.first);
  return options;
}

}  // namespace

int main(int argc, char** argv) {
  benchsupport::PrintFiguresAsTheyCome();
  if (argc >= 3 && std::strncmp(argv[1], "--single=", 9) == 0)
    return RunSingle(argv[1] + 9, argv[2]);
  const FreshOptions fresh = TakeFreshOptions(argc, argv);
  const fs::path folder = fs::temp_directory_path() / ("zd-volumeload-" + std::to_string(getpid()));
  if (const std::string missing = benchsupport::MissingPhantom(ZD_TESTDATA_DIR); !missing.empty()) {
    std::printf("%s\n", missing.c_str());
    return 0;
  }
  const bool made = MakeSeries(folder, TheSeries());
  if (!made) std::printf("the phantom series could not be made in %s\n", folder.c_str());
  if (made) RunFreshProcesses(folder.string(), fresh.rounds, fresh.readers);
  if (!fresh.only) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
  }
  std::error_code ec;
  fs::remove_all(folder, ec);
  return 0;
}
