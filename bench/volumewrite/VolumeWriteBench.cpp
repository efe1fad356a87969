// The DICOM volume writer saving a CT volume as a JPEG-lossless series (one 512 x 512 16-bit
// file per slice, derived from the shared series' I10): compare the time a slice with
// bench_dicomwrite's DCMTK slice (BM_DcmtkJpegLosslessSlice) run at the same time.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "appcore/medical/loading/DicomVolumeWriter.h"
#include "dcmtk/dcmdata/dcdeftag.h"
#include "dcmtk/dcmdata/dcfilefo.h"
#include "image/ZDVolume.h"
#include "../support/BenchOutput.h"
#include "../support/SharedTestData.h"

namespace {

namespace fs = std::filesystem;

std::string Source() { return std::string(ZD_TESTDATA_DIR) + "/ct-head-phantom-28/I10"; }

void BM_VolumeWriterCtSeries(benchmark::State& state) {
  if (const std::string missing = benchsupport::MissingPhantom(ZD_TESTDATA_DIR); !missing.empty()) {
    state.SkipWithError(missing.c_str());
    return;
  }
  const int depth = static_cast<int>(state.range(0));
  DcmFileFormat file;
  const Uint16* pixels = nullptr;
  unsigned long count = 0;
  if (file.loadFile(Source().c_str()).bad() ||
      file.getDataset()->findAndGetUint16Array(DCM_PixelData, pixels, &count).bad() ||
      count != 512u * 512u) {
    state.SkipWithError("the phantom slice could not be read");
    return;
  }
  ZDVolume volume;
  if (!volume.Allocate(512, 512, depth, 12, true)) {
    state.SkipWithError("no memory");
    return;
  }
  for (int z = 0; z < depth; ++z) std::memcpy(volume.RowAddress(0, z), pixels, 512 * 512 * 2);
  const fs::path folder = fs::temp_directory_path() / ("zd-bench-volume-" + std::to_string(getpid()));
  fs::create_directories(folder);
  DicomExportRequest request;
  request.sourcePath = Source();
  request.outputPath = (folder / "series.dcm").string();
  request.windowCenter = 40;
  request.windowWidth = 400;
  for (int z = 0; z < depth; ++z) {
    request.slicePositions.push_back({0.0, 0.0, 0.5 * z});
    request.sliceOrientations.push_back({1, 0, 0, 0, 1, 0});
  }
  for (auto _ : state) {
    if (WriteVolumeToDicom(volume, request).empty()) {
      state.SkipWithError("write failed");
      break;
    }
  }
  fs::remove_all(folder);
  // Seconds of wall time a slice.
  state.counters["s_per_slice"] = benchmark::Counter(
      double(state.iterations()) * depth, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
// One series written in the tests' quick run.
BENCHMARK(BM_VolumeWriterCtSeries)
    ->Arg(40)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(benchsupport::QuickRun() ? 1 : 3);

}  // namespace

BENCHMARK_MAIN();
