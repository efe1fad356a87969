// Automatic dental arch detection on a 512 x 512 x 400 synthetic cone-beam volume: the whole
// pipeline, and its projection of the slices (the part that reads the volume) on its own. The
// argument is the number of threads the slices are spread over (0: one per processor).
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "ArchDetectionTestVolume.h"
#include "image/ZDVolume.h"
#include "processing/ArchDetection.h"
#include "processing/Volume3DParallel.h"

namespace {

const ZDVolume& BenchVolume() {
  static const ZDVolume* volume = [] {
    archtest::SyntheticArch arch;
    arch.width = 512;
    arch.height = 512;
    arch.depth = 400;
    arch.halfWidth = 160;
    arch.archDepth = 180;
    arch.thickness = 40;
    arch.noise = 100;
    auto* v = new ZDVolume;
    if (!arch.Fill(*v)) std::abort();
    return v;
  }();
  return *volume;
}

void BM_DetectDentalArch(benchmark::State& state) {
  const ZDVolume& volume = BenchVolume();
  SetVolume3DThreadCount(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    ArchPointList curve;
    if (!DetectDentalArch(volume, curve, nullptr)) state.SkipWithError("no arch found");
    benchmark::DoNotOptimize(curve.data());
  }
}
BENCHMARK(BM_DetectDentalArch)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ProjectVolumeSlices(benchmark::State& state) {
  const ZDVolume& volume = BenchVolume();
  ZDImage projection;
  if (!projection.AllocateImage(volume.width, volume.height, 1, 12, 1)) std::abort();
  SetVolume3DThreadCount(static_cast<int>(state.range(0)));
  for (auto _ : state)
    if (!ProjectVolumeSlices(volume, projection)) state.SkipWithError("projection failed");
}
BENCHMARK(BM_ProjectVolumeSlices)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
