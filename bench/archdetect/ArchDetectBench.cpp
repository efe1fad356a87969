// Automatic dental arch detection on a 512 x 512 x 400 synthetic cone-beam volume: the whole
// pipeline, and its projection of the slices (the part that reads the volume) on its own. The
// argument is the number of threads the slices are spread over (0: one per processor). Also the
// whole detection on the example head CT as the demo series holds it (unsigned, teeth in the
// first slices) and signed with its slices reversed.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "ArchDetectionTestVolume.h"
#include "HeadCt.h"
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

// The head CT as loaded: form 0 unsigned HU + 1024 with the teeth in the first slices, form 1
// signed HU with them in the last slices; the scan as the automatic curve gives it.
void BM_DetectDentalArchHead(benchmark::State& state) {
  static ZDVolume head;
  static const bool loaded = headct::LoadHead(head);
  if (!loaded) {
    state.SkipWithError("the example head CT is not installed (invesalius-examples)");
    return;
  }
  const bool turned = state.range(0) == 1;
  ZDVolume volume;
  if (!volume.Allocate(head.width, head.height, head.depth, turned ? 16 : 12, !turned)) std::abort();
  for (int32_t z = 0; z < head.depth; ++z)
    for (int32_t y = 0; y < head.height; ++y) {
      const auto* from = reinterpret_cast<const uint16_t*>(
          head.RowAddress(y, turned ? head.depth - 1 - z : z));
      auto* to = reinterpret_cast<uint16_t*>(volume.RowAddress(y, z));
      for (int32_t x = 0; x < head.width; ++x)
        to[x] = turned ? static_cast<uint16_t>(static_cast<int16_t>(from[x] - 1024)) : from[x];
    }
  ArchScanInfo scan;
  scan.hasRescale = true;
  scan.intercept = turned ? 0.0 : -1024.0;
  scan.pixelSpacing = headct::kSpacing[0];
  scan.teethEnd = turned ? ArchTeethEnd::LastSlice : ArchTeethEnd::FirstSlice;
  SetVolume3DThreadCount(0);
  for (auto _ : state) {
    ArchPointList curve;
    if (!DetectDentalArch(volume, scan, curve, nullptr)) state.SkipWithError("no arch found");
    benchmark::DoNotOptimize(curve.data());
  }
}
BENCHMARK(BM_DetectDentalArchHead)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
