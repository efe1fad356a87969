// Gaussian smoothing and one anisotropic diffusion iteration of a 512 x 512 x 400 16-bit volume,
// beside ITK's recursive Gaussian and gradient anisotropic diffusion, at one thread and at all,
// and beside the memory floor (one copy of the volume).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "ItkReference.h"
#include "image/ZDVolume.h"
#include "processing/AnisotropicDiffusion3D.h"
#include "processing/BufferTools.h"
#include "processing/Gaussian3DSmooth.h"
#include "processing/Volume3DLog.h"
#include "processing/Volume3DParallel.h"

namespace {

// One volume is 512 * 512 * 400 = 104,857,600 voxels, or 209,715,200 bytes at 16 bits. Input()
// centres its large sphere with the literals 256, 256 and 200, so change those together with these
// sizes.
constexpr int kW = 512, kH = 512, kD = 400;
constexpr float kSigma = 1.0f;
constexpr float kTimeStep = 0.0625f;  // ITK's stability limit in 3D
constexpr float kLambda = 70.0f;

int AllThreads() {
  // hardware_concurrency() may return 0 when the count is unknown; one thread is used then.
  const unsigned n = std::thread::hardware_concurrency();
  return n == 0 ? 1 : static_cast<int>(n);
}

// The first benchmark argument is a thread count, with 0 standing for all processors.
int ThreadsOf(const benchmark::State& state) {
  return state.range(0) == 0 ? AllThreads() : static_cast<int>(state.range(0));
}

// A 12-bit phantom: soft tissue, a large and a small dense sphere, and noise.
const ZDVolume& Input() {
  // Built once on the first call and kept until the program ends, so the benchmarks all read the
  // same voxels and must not write to them.
  static ZDVolume* volume = [] {
    auto* v = new ZDVolume;
    v->Allocate(kW, kH, kD, 12, true);
    auto* s = reinterpret_cast<uint16_t*>(v->voxels);
    // The fixed seed makes the noise, and so the whole volume, identical from run to run.
    uint32_t noise = 12345;
    for (int z = 0; z < kD; ++z)
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
          const int dx = x - 256, dy = y - 256, dz = z - 200;
          const int r2 = dx * dx + dy * dy + dz * dz;
          const int sx = x - 330, sy = y - 220, sz = z - 180;
          int value = r2 < 150 * 150 ? 2500 : 1000;
          // Tested second so that it overrides the large sphere. The centres lie about 85 voxels
          // apart, and 85 + 40 is below 150, so the small sphere sits wholly inside the large one.
          if (sx * sx + sy * sy + sz * sz < 40 * 40) value = 3800;
          noise = noise * 1664525u + 1013904223u;
          // The top 7 bits give 0 to 127, so the noise runs from -64 to 63. Values stay between
          // 1000 - 64 = 936 and 3800 + 63 = 3863, within the 12-bit maximum of 4095.
          value += static_cast<int>(noise >> 25) - 64;
          *s++ = static_cast<uint16_t>(value);
        }
    return v;
  }();
  return *volume;
}

// Scratch volume shared by the benchmarks as destination; its contents are whatever the last run
// left, so a benchmark that reads it must fill it first.
ZDVolume& Work() {
  static ZDVolume* volume = [] {
    auto* v = new ZDVolume;
    v->Allocate(kW, kH, kD, 12, true);
    return v;
  }();
  return *volume;
}

size_t VolumeBytes() { return static_cast<size_t>(kW) * kH * kD * sizeof(uint16_t); }

// Milliseconds of the toolkit's runs, by operation and thread count, for the ratio counters.
std::map<std::string, double>& Reference() {
  static std::map<std::string, double> ms;
  return ms;
}

// Takes the resolved thread count, not the benchmark argument: on a machine with 8 processors,
// argument 0 gives "gaussian/8".
std::string Key(const char* operation, int threads) {
  return std::string(operation) + "/" + std::to_string(threads);
}

// Wall-clock time of one call, so work done on other threads counts as elapsed time, not as a sum
// over threads.
template <class F>
double TimeMs(F f) {
  const auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

// Call after the timing loop, when state.iterations() holds the final count. A reference run
// stores its mean time; the other runs look up the mean stored under the same operation and thread
// count.
void Finish(benchmark::State& state, const char* operation, double totalMs, bool reference) {
  const double ms = totalMs / static_cast<double>(state.iterations());
  const int threads = ThreadsOf(state);
  state.counters["threads"] = threads;
  if (reference) {
    Reference()[Key(operation, threads)] = ms;
    return;
  }
  const auto it = Reference().find(Key(operation, threads));
  // Above 1 means ours is faster: 900 ms for ITK against 300 ms gives 3. The counter is left out
  // when the matching ITK run has not taken place, for example when a filter on the command line
  // excluded it.
  if (it != Reference().end()) state.counters["itk_over_ours"] = it->second / ms;
}

void BM_MemoryFloor(benchmark::State& state) {
  const int threads = ThreadsOf(state);
  SetVolume3DThreadCount(threads);
  // Fetching both pointers here builds the volumes before any timing starts.
  const uint8_t* src = Input().voxels;
  uint8_t* dst = Work().voxels;
  for (auto _ : state) {
    const double ms = TimeMs([&] {
      ParallelForRange(static_cast<int64_t>(VolumeBytes()), 1 << 20,
                       [&](int64_t begin, int64_t end) {
                         std::memcpy(dst + begin, src + begin, static_cast<size_t>(end - begin));
                       });
    });
    // Manual time is given in seconds, hence the division; it takes effect because the benchmarks
    // are registered with UseManualTime().
    state.SetIterationTime(ms / 1000.0);
  }
  // Counts the volume once per iteration, although a copy both reads and writes it.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * VolumeBytes());
}

void BM_ItkGaussian(benchmark::State& state) {
  double total = 0;
  for (auto _ : state) {
    // The measured time includes wrapping the input and copying the result out, as both happen
    // inside SmoothGaussian.
    const double ms = TimeMs([&] {
      itkref::SmoothGaussian(reinterpret_cast<const uint16_t*>(Input().voxels),
                             reinterpret_cast<uint16_t*>(Work().voxels), kW, kH, kD, kSigma,
                             ThreadsOf(state));
    });
    total += ms;
    state.SetIterationTime(ms / 1000.0);
  }
  Finish(state, "gaussian", total, true);
}

// range(1): 0 plain loops, 1 slice by slice through BufferTools.
void BM_Gaussian(benchmark::State& state) {
  SetVolume3DThreadCount(ThreadsOf(state));
  uint8_t option = 0;
  BufferTools* tools = state.range(1) == 1 ? BufferTools::GetInstance(3, option) : nullptr;
  double total = 0;
  for (auto _ : state) {
    // A new filter object for each iteration, set up outside the timed call; only Execute is
    // measured.
    gaussianSmooth3D smooth(tools);
    smooth.SetInput(&Input());
    smooth.axes = 123;
    smooth.sigma = kSigma;
    bool ok = false;
    const double ms = TimeMs([&] { ok = smooth.Execute(&Work()); });
    if (!ok) state.SkipWithError("smoothing failed");
    total += ms;
    state.SetIterationTime(ms / 1000.0);
  }
  Finish(state, "gaussian", total, false);
}

void BM_ItkDiffusion(benchmark::State& state) {
  // Allocated once, ahead of the loop, so its cost stays out of the timings.
  std::vector<float> out(static_cast<size_t>(kW) * kH * kD);
  double total = 0;
  for (auto _ : state) {
    const double ms = TimeMs([&] {
      itkref::DiffusionIteration(reinterpret_cast<const uint16_t*>(Input().voxels), out.data(),
                                 kW, kH, kD, kTimeStep, 1.0, ThreadsOf(state));
    });
    total += ms;
    state.SetIterationTime(ms / 1000.0);
  }
  Finish(state, "diffusion", total, true);
}

void BM_Diffusion(benchmark::State& state) {
  SetVolume3DThreadCount(ThreadsOf(state));
  // The stream returned here is handed back after the loop, so logging is changed only for this
  // benchmark.
  std::ostream* log = SetVolume3DLogStream(nullptr);
  uint8_t option = 0;
  BufferTools* tools = state.range(1) == 1 ? BufferTools::GetInstance(3, option) : nullptr;
  double total = 0;
  for (auto _ : state) {
    // The filter is given Work() as its only volume, so each iteration starts from a fresh copy of
    // the phantom. Without it, later iterations would not start from the same input. The copy is
    // not timed.
    std::memcpy(Work().voxels, Input().voxels, VolumeBytes());
    anisotropicDiffusion3DFilter filter(tools);
    filter.SetParameters(&Work(), 1, kSigma, 8.0f, kLambda, kTimeStep);
    bool ok = false;
    const double ms = TimeMs([&] { ok = filter.Run(nullptr); });
    if (!ok) state.SkipWithError("diffusion failed");
    total += ms;
    state.SetIterationTime(ms / 1000.0);
  }
  SetVolume3DLogStream(log);
  Finish(state, "diffusion", total, false);
}

// Thread counts: 1 and 0 (all processors). The toolkit runs first so that the ratio counters
// of our runs can name it.
BENCHMARK(BM_MemoryFloor)->Arg(1)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ItkGaussian)->Arg(1)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond)
    ->Iterations(2);
// Each pair is thread argument, then path: {0, 1} runs on all processors through BufferTools.
BENCHMARK(BM_Gaussian)
    ->Args({1, 0})->Args({0, 0})->Args({1, 1})->Args({0, 1})
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ItkDiffusion)->Arg(1)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK(BM_Diffusion)
    ->Args({1, 0})->Args({0, 0})->Args({1, 1})->Args({0, 1})
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
