// Window and level of a 12-bit picture to 8-bit samples: a ZDLut filled with the window filler
// and applied with ApplyLut, beside vtkImageMapToWindowLevelColors (luminance output) on the
// same samples, on 512 x 512 and 3000 x 3000 pictures. VTK runs once on one thread and once
// with its default threading. The ratios are printed after the runs.
#include <benchmark/benchmark.h>
#include <vtkImageData.h>
#include <vtkImageMapToWindowLevelColors.h>
#include <vtkNew.h>
#include <vtkPointData.h>
#include <vtkSmartPointer.h>
#include <vtkUnsignedShortArray.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "image/ZDBuffer.h"
#include "processing/BufferTools.h"
#include "processing/ZDLut.h"
#include "../support/BenchOutput.h"

namespace {

// Shared by the table and the VTK filter so that both do the same mapping. The ramp runs from
// about 750 to 1250, with black below and white above.
constexpr double kCentre = 1000.0, kWidth = 500.0;

// A CT-like 12-bit picture: a disc of structure on a dark ground, plus noise.
struct Picture {
  ZDImage image;
  std::vector<uint16_t> packed;  // the same samples without row padding, for VTK
  vtkSmartPointer<vtkImageData> vtk;
};

// Makes the picture of a size on first use and returns the same one afterwards. The map owns the
// pictures through pointers, so a reference stays valid when another size is added.
Picture& PictureOf(int size) {
  static std::map<int, std::unique_ptr<Picture>> pictures;
  auto& slot = pictures[size];
  if (slot) return *slot;
  slot = std::make_unique<Picture>();
  Picture& p = *slot;
  p.image.AllocateImage(size, size, 1, 12, 0);
  p.packed.resize(static_cast<size_t>(size) * size);
  uint32_t seed = 12345;
  const double c = size / 2.0;
  for (int y = 0; y < size; ++y) {
    // Rows are found through RowOffset because the image may pad them, whereas the packed copy
    // puts sample (x, y) at y * size + x.
    auto* row = reinterpret_cast<uint16_t*>(p.image.planes[0] + p.image.RowOffset(y));
    for (int x = 0; x < size; ++x) {
      // Unsigned arithmetic wraps by definition, so the fixed seed gives the same noise on each
      // run. The top byte, 0 to 255, is the noise that is added.
      seed = seed * 1664525u + 1013904223u;
      const double r = std::hypot(x - c, y - c);
      // The disc lies between 400 and 1600 and the ground is 50. With noise the largest sample
      // stays under 1856, well within 12 bits, and the ground stays below 306, under the window's
      // ramp.
      const double level = r < 0.4 * size ? 1000 + 600 * std::sin(x / 17.0) * std::cos(y / 23.0)
                                          : 50;
      row[x] = static_cast<uint16_t>(level + (seed >> 24));
      p.packed[static_cast<size_t>(y) * size + x] = row[x];
    }
  }
  p.vtk = vtkSmartPointer<vtkImageData>::New();
  p.vtk->SetDimensions(size, size, 1);
  vtkNew<vtkUnsignedShortArray> samples;
  // The last argument makes VTK use the vector's memory without copying or freeing it. The vector
  // must therefore not be resized or destroyed while the image is in use.
  samples->SetArray(p.packed.data(), static_cast<vtkIdType>(p.packed.size()), 1);
  p.vtk->GetPointData()->SetScalars(samples);
  return p;
}

// With `buildTable`, the table is created and filled in every pass, as the display does for
// every new window.
void ApplyLutBench(benchmark::State& state, bool buildTable) {
  const int size = static_cast<int>(state.range(0));
  Picture& p = PictureOf(size);
  uint8_t option = 0;
  BufferTools* tools = BufferTools::GetInstance(3, option);
  ZDImage out;
  // Allocated once outside the loop, so the figures hold no allocation of the output picture.
  out.AllocateImage(size, size, 1, 8, 0);
  ZDLut lut;
  // Filling is tried only if Create succeeds. The table is built once before the loop in either
  // mode; with buildTable it is built again in each timed pass.
  auto build = [&lut] {
    return lut.Create(12, 8, 1, false) &&
           lut.FillComponent(ZDLutWindowCenterWindowWidthFiller(kCentre, kWidth, 12), 0);
  };
  // An error set before the loop keeps the loop from running at all.
  if (!build()) state.SkipWithError("table not built");
  for (auto _ : state) {
    if (buildTable) build();
    if (!ApplyLut(tools, &p.image, &out, &lut)) state.SkipWithError("ApplyLut failed");
    benchmark::DoNotOptimize(out.planes[0]);
    benchmark::ClobberMemory();
  }
  // Counts pixels, 262,144 per pass for size 512, so the report shows pixels per second.
  state.SetItemsProcessed(state.iterations() * size * size);
}

void BM_ApplyLut(benchmark::State& state) { ApplyLutBench(state, false); }
void BM_ApplyLutWithTable(benchmark::State& state) { ApplyLutBench(state, true); }

void VtkWindowLevel(benchmark::State& state, bool oneThread) {
  const int size = static_cast<int>(state.range(0));
  Picture& p = PictureOf(size);
  vtkNew<vtkImageMapToWindowLevelColors> map;
  map->SetInputData(p.vtk);
  map->SetWindow(kWidth);
  map->SetLevel(kCentre);
  map->SetOutputFormatToLuminance();
  if (oneThread) {
    // Both settings are needed: the first turns off the SMP path, and the thread count then
    // governs the older threading path.
    map->SetEnableSMP(false);
    map->SetNumberOfThreads(1);
  }
  for (auto _ : state) {
    // Without this the pipeline would find its output up to date, and from the second pass on
    // Update would do no work.
    map->Modified();
    map->Update();
    benchmark::DoNotOptimize(map->GetOutput()->GetScalarPointer());
  }
  // The comparison only holds if VTK also produced one 8-bit sample per pixel.
  if (map->GetOutput()->GetNumberOfScalarComponents() != 1 ||
      map->GetOutput()->GetScalarType() != VTK_UNSIGNED_CHAR)
    state.SkipWithError("unexpected VTK output");
  state.SetItemsProcessed(state.iterations() * size * size);
}

void BM_VtkWindowLevel(benchmark::State& state) { VtkWindowLevel(state, true); }
void BM_VtkWindowLevelThreaded(benchmark::State& state) { VtkWindowLevel(state, false); }

// Wall time is used because the main thread's CPU time would miss work done on VTK's other
// threads. Arg and UseRealTime also add "/512" and "/real_time" to the run's name, which main
// relies on to find the times.
BENCHMARK(BM_ApplyLut)->Arg(512)->Arg(3000)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_ApplyLutWithTable)->Arg(512)->Arg(3000)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_VtkWindowLevel)->Arg(512)->Arg(3000)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_VtkWindowLevelThreaded)
    ->Arg(512)
    ->Arg(3000)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

// Keeps the real time of every run for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> times;

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      // Failed runs and aggregates such as means are left out. With repetitions, the last one
      // replaces the earlier ones under the same name.
      if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
      times[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
  }

  // Prints nothing when either run is absent, for example after a benchmark filter, or when the
  // divisor is not positive. The times are in each benchmark's own unit, so both must use the same
  // one. Times of 600 and 200 print 3.00: the first took three times as long.
  void PrintRatio(const std::string& label, const std::string& a, const std::string& b,
                  const char* target) const {
    const auto x = times.find(a), y = times.find(b);
    if (x == times.end() || y == times.end() || y->second <= 0) return;
    std::printf("  %-52s %6.2f   %s\n", label.c_str(), x->second / y->second, target);
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchsupport::PrintFiguresAsTheyCome();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  for (int size : {512, 3000}) PictureOf(size);  // built before any timing
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nRatios (time of the first over time of the second):\n");
  for (const char* size : {"512", "3000"}) {
    // Gives keys such as "BM_ApplyLut/512/real_time", which must match the registered names
    // exactly.
    const std::string s = std::string("/") + size + "/real_time";
    reporter.PrintRatio(std::string("VTK 1 thread / ApplyLut, ") + size, "BM_VtkWindowLevel" + s,
                        "BM_ApplyLut" + s, "(target >= 2)");
    reporter.PrintRatio(std::string("VTK threaded / ApplyLut, ") + size,
                        "BM_VtkWindowLevelThreaded" + s, "BM_ApplyLut" + s, "");
    reporter.PrintRatio(std::string("VTK 1 thread / ApplyLut with table, ") + size,
                        "BM_VtkWindowLevel" + s, "BM_ApplyLutWithTable" + s, "");
  }
  benchmark::Shutdown();
  return 0;
}
