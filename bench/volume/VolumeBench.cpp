// Volume preparation for display on a 512 x 512 x 400 16-bit volume: 2 x 2 x 2 median and
// trilinear resampling to 0.5, padding to multiples of 32 and normalisation, beside the memory
// floor (one memcpy of the volume) and the nearest VTK filters on one thread. The ratios are
// printed after the runs.
#include <benchmark/benchmark.h>
#include <vtkImageData.h>
#include <vtkImageResample.h>
#include <vtkImageShrink3D.h>
#include <vtkNew.h>
#include <vtkPointData.h>
#include <vtkUnsignedShortArray.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "processing/VolumeFilter.h"
#include "../support/BenchOutput.h"

namespace {

constexpr int kWidth = 512, kHeight = 512, kDepth = 400;

// A CT-like 12-bit volume: smooth structures plus noise, built once.
const CVolumeBuffer& Source() {
  static CVolumeBuffer* volume = [] {
    auto* v = new CVolumeBuffer({kWidth, kHeight, kDepth}, 2, 12, false);
    uint32_t seed = 12345;
    for (int z = 0; z < kDepth; ++z)
      for (int y = 0; y < kHeight; ++y) {
        uint16_t* row = reinterpret_cast<uint16_t*>(v->RowAddress(y, z));
        for (int x = 0; x < kWidth; ++x) {
          seed = seed * 1664525u + 1013904223u;
          const double r = std::hypot(x - 256.0, y - 256.0);
          const double level = r < 200 ? 1200 + 600 * std::sin(x / 17.0) * std::cos(z / 23.0) : 50;
          row[x] = static_cast<uint16_t>(level + (seed >> 26));
        }
      }
    return v;
  }();
  return *volume;
}

size_t VolumeBytes() { return static_cast<size_t>(kWidth) * kHeight * kDepth * 2; }

vtkImageData* SourceImage() {
  static vtkImageData* image = [] {
    vtkImageData* img = vtkImageData::New();
    img->SetDimensions(kWidth, kHeight, kDepth);
    vtkNew<vtkUnsignedShortArray> samples;
    // Shares the voxels (save flag 1: VTK never frees them).
    samples->SetArray(reinterpret_cast<unsigned short*>(Source().voxels),
                      static_cast<vtkIdType>(VolumeBytes() / 2), 1);
    img->GetPointData()->SetScalars(samples);
    return img;
  }();
  return image;
}

void BM_MemoryFloor(benchmark::State& state) {
  std::vector<uint8_t> target(VolumeBytes(), 1);
  for (auto _ : state) {
    std::memcpy(target.data(), Source().voxels, VolumeBytes());
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
  }
}

void BM_Median2x2x2(benchmark::State& state) {
  VolumeMedianResampleFilter median(Source(), 0.5);
  CVolumeBuffer target({1, 1, 1}, 2, 16, false);
  for (auto _ : state) {
    if (!median.Execute(target, nullptr)) state.SkipWithError("median failed");
    benchmark::DoNotOptimize(target.voxels);
  }
}

void BM_VtkShrink3DMedian(benchmark::State& state) {
  vtkNew<vtkImageShrink3D> shrink;
  shrink->SetInputData(SourceImage());
  shrink->SetShrinkFactors(2, 2, 2);
  shrink->MedianOn();
  shrink->SetEnableSMP(false);
  shrink->SetNumberOfThreads(1);
  for (auto _ : state) {
    shrink->Modified();
    shrink->Update();
    benchmark::DoNotOptimize(shrink->GetOutput()->GetScalarPointer());
  }
}

void BM_Trilinear05(benchmark::State& state) {
  VolumeTrilinearResampleFilter trilinear(Source(), 0.5);
  CVolumeBuffer target({1, 1, 1}, 2, 16, false);
  for (auto _ : state) {
    if (!trilinear.Execute(target, nullptr)) state.SkipWithError("trilinear failed");
    benchmark::DoNotOptimize(target.voxels);
  }
}

// VTK's default output grid starts on the first voxel, so at 0.5 every sample lands on a voxel:
// VTK interpolates nothing and reads a quarter of the rows. Moving its reslice axes by half a
// voxel makes it sample where the program's filter samples (2 i + 0.5, all eight neighbours
// weighted 1/8): that is the like-for-like comparison; the default grid is measured as well.
void VtkResample(benchmark::State& state, bool centreAligned) {
  vtkNew<vtkImageResample> resample;
  resample->SetInputData(SourceImage());
  for (int axis = 0; axis < 3; ++axis) resample->SetAxisMagnificationFactor(axis, 0.5);
  if (centreAligned) resample->SetResliceAxesOrigin(0.5, 0.5, 0.5);
  resample->SetInterpolationModeToLinear();
  resample->SetEnableSMP(false);
  resample->SetNumberOfThreads(1);
  for (auto _ : state) {
    resample->Modified();
    resample->Update();
    benchmark::DoNotOptimize(resample->GetOutput()->GetScalarPointer());
  }
  int extent[6];
  resample->GetOutput()->GetExtent(extent);
  if (extent[1] - extent[0] + 1 != kWidth / 2) state.SkipWithError("unexpected VTK output size");
}

void BM_VtkImageResample(benchmark::State& state) { VtkResample(state, true); }
void BM_VtkImageResampleOnVoxels(benchmark::State& state) { VtkResample(state, false); }

// Padding and normalisation change the volume in place: each pass starts from a fresh copy,
// made outside the timing.
void BM_Padding(benchmark::State& state) {
  SetVolumeLineAlignment(true);
  VolumePaddingFilter padding;
  CVolumeBuffer volume;
  for (auto _ : state) {
    state.PauseTiming();
    Source().CopyTo(volume);
    state.ResumeTiming();
    if (!padding.Execute(volume, nullptr)) state.SkipWithError("padding failed");
  }
  SetVolumeLineAlignment(false);
}

void BM_Normalize(benchmark::State& state) {
  VolumeNormalizerFilter normalizer(1, 12);
  CVolumeBuffer volume;
  for (auto _ : state) {
    state.PauseTiming();
    Source().CopyTo(volume);
    state.ResumeTiming();
    if (!normalizer.Execute(volume, nullptr)) state.SkipWithError("normalize failed");
  }
}

BENCHMARK(BM_MemoryFloor)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Median2x2x2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_VtkShrink3DMedian)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Trilinear05)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_VtkImageResample)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_VtkImageResampleOnVoxels)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Padding)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Normalize)->Unit(benchmark::kMillisecond)->UseRealTime();

// Keeps the real time of every run (all in milliseconds) for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> milliseconds;

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
      const std::string name = run.benchmark_name();
      milliseconds[name.substr(0, name.find('/'))] = run.GetAdjustedRealTime();
    }
  }

  void PrintRatio(const char* label, const char* a, const char* b, const char* target) const {
    const auto x = milliseconds.find(a), y = milliseconds.find(b);
    if (x == milliseconds.end() || y == milliseconds.end() || y->second <= 0) return;
    std::printf("  %-56s %6.2f   %s\n", label, x->second / y->second, target);
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchsupport::PrintFiguresAsTheyCome();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // The volume and its VTK view are built before any timing.
  Source();
  SourceImage();
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nRatios (time of the first over time of the second):\n");
  reporter.PrintRatio("median 2x2x2 / memory floor", "BM_Median2x2x2", "BM_MemoryFloor",
                      "(target <= 20)");
  reporter.PrintRatio("median 2x2x2 / vtkImageShrink3D median", "BM_Median2x2x2",
                      "BM_VtkShrink3DMedian", "");
  reporter.PrintRatio("trilinear 0.5 / vtkImageResample centred (1 thread)", "BM_Trilinear05",
                      "BM_VtkImageResample", "(target <= 1)");
  reporter.PrintRatio("trilinear 0.5 / vtkImageResample on voxels (1 thread)", "BM_Trilinear05",
                      "BM_VtkImageResampleOnVoxels", "(VTK interpolates nothing there)");
  reporter.PrintRatio("trilinear 0.5 / memory floor", "BM_Trilinear05", "BM_MemoryFloor", "");
  reporter.PrintRatio("padding to 32 / memory floor", "BM_Padding", "BM_MemoryFloor", "");
  reporter.PrintRatio("normalize / memory floor", "BM_Normalize", "BM_MemoryFloor", "");
  benchmark::Shutdown();
  return 0;
}
