// Histogram landmarks of a 512 x 512 x 400 16-bit volume, beside one pass over the volume (the
// memory floor) and beside vtkImageAccumulate on the same image.
#include <benchmark/benchmark.h>
#include <vtkImageAccumulate.h>
#include <vtkImageData.h>
#include <vtkNew.h>
#include <vtkSmartPointer.h>

#include <algorithm>
#include <cstdint>
#include <random>

#include "presets/HistogramAnalysis.h"
#include "presets/RealistParameters.h"
#include "../support/BenchOutput.h"

namespace {

constexpr int kX = 512, kY = 512;
// The tests' quick run takes 40 slices: making the volume is most of its time.
const int kZ = benchsupport::QuickRun() ? 40 : 400;

// A CBCT-like volume: air, soft tissue, bone and enamel, as signed 16-bit samples.
vtkImageData* Volume() {
  // Built on the first call and kept by the static smart pointer, so callers share one volume and
  // must not delete it. The fixed random seed makes it the same on each run.
  static vtkSmartPointer<vtkImageData> image = [] {
    auto data = vtkSmartPointer<vtkImageData>::New();
    data->SetDimensions(kX, kY, kZ);
    data->AllocateScalars(VTK_SHORT, 1);
    auto* v = static_cast<int16_t*>(data->GetScalarPointer());
    std::mt19937 random(7);
    std::normal_distribution<float> soft(1100.f, 80.f), bone(2200.f, 200.f), enamel(3400.f, 150.f);
    std::uniform_int_distribution<int> pick(0, 99);
    const int64_t n = int64_t(kX) * kY * kZ;
    for (int64_t i = 0; i < n; ++i) {
      const int p = pick(random);
      // Of the 100 equally likely picks, 35 give air, 45 soft tissue, 17 bone and 3 enamel: 79 is
      // still soft tissue, 80 is bone and 97 is enamel.
      float value = p < 35 ? 0.f : p < 80 ? soft(random) : p < 97 ? bone(random) : enamel(random);
      // Keeps the tails of the distributions within 0 to 4095, the range of bins that
      // VtkImageAccumulate sets up.
      v[i] = static_cast<int16_t>(std::clamp(value, 0.f, 4095.f));
    }
    return data;
  }();
  return image;
}

void MemoryFloor(benchmark::State& state) {
  vtkImageData* image = Volume();
  const auto* v = static_cast<const int16_t*>(image->GetScalarPointer());
  const int64_t n = int64_t(kX) * kY * kZ;
  for (auto _ : state) {
    // The sum needs 64 bits: the full volume has 104,857,600 samples of up to 4095 each.
    int64_t sum = 0;
    for (int64_t i = 0; i < n; ++i) sum += v[i];
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(state.iterations() * n * 2);
}
BENCHMARK(MemoryFloor)->Unit(benchmark::kMillisecond);

void HistogramLandmarks(benchmark::State& state) {
  vtkImageData* image = Volume();
  R3D::RealistParameters parameters("");
  for (auto _ : state) {
    benchmark::DoNotOptimize(parameters.AnalyseImage(image));
  }
  // The counters show the landmarks left by the last pass, so a change in the result is visible
  // beside the time.
  state.counters["peak"] = parameters.GetLandmarks().peak;
  state.counters["knee"] = parameters.GetLandmarks().knee;
  state.counters["top"] = parameters.GetLandmarks().top;
}
BENCHMARK(HistogramLandmarks)->Unit(benchmark::kMillisecond);

// The literal path: halved copy, 12-bit copy, histogram of the copy.
void HistogramLandmarksLiteral(benchmark::State& state) {
  vtkImageData* image = Volume();
  const auto* v = static_cast<const int16_t*>(image->GetScalarPointer());
  for (auto _ : state) {
    // A new copy is made in each pass because the next step rewrites it in place. Its sides are
    // half the volume's, 256 x 256 x 200 in a full run, which is why the analysis gets halved
    // sizes.
    std::vector<int32_t> copy = R3D::HalveVolume(v, kX, kY, kZ);
    R3D::NormalizeTo12Bits(copy, true);
    std::vector<uint16_t> samples(copy.begin(), copy.end());
    R3D::HistogramLandmarks landmarks;
    R3D::AnalyseHistogram(samples.data(), kX / 2, kY / 2, kZ / 2, R3D::kSamplesUInt16, 50,
                          landmarks);
    benchmark::DoNotOptimize(landmarks);
  }
}
BENCHMARK(HistogramLandmarksLiteral)->Unit(benchmark::kMillisecond);

void VtkImageAccumulate(benchmark::State& state) {
  vtkImageData* image = Volume();
  for (auto _ : state) {
    // A new filter in each pass has no earlier output to reuse, so Update does the full count.
    vtkNew<vtkImageAccumulate> accumulate;
    accumulate->SetInputData(image);
    // Sets 4096 bins along the first axis only, since the samples have one component. With origin
    // 0 and spacing 1 the bin number equals the sample value, so 1100 is counted in bin 1100.
    accumulate->SetComponentExtent(0, 4095, 0, 0, 0, 0);
    accumulate->SetComponentOrigin(0, 0, 0);
    accumulate->SetComponentSpacing(1, 0, 0);
    accumulate->Update();
    benchmark::DoNotOptimize(accumulate->GetOutput()->GetScalarPointer());
  }
}
BENCHMARK(VtkImageAccumulate)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
