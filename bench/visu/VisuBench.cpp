// The 3D image build (resample, normalise) of the displayed volume beside the same filters run
// directly and beside VTK's shrink and resample filters, with the peak memory each needs beyond
// the source; and the shared 2D window/level table beside vtkImageMapToWindowLevelColors.
#include <benchmark/benchmark.h>

#include <vtkImageData.h>
#include <vtkImageMapToColors.h>
#include <vtkImageMapToWindowLevelColors.h>
#include <vtkImageReslice.h>
#include <vtkImageResample.h>
#include <vtkMatrix4x4.h>
#include <vtkImageShrink3D.h>
#include <vtkLookupTable.h>
#include <vtkNew.h>
#include <vtkPointData.h>
#include <vtkSmartPointer.h>
#include <vtkUnsignedShortArray.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <thread>
#include <unistd.h>

#include "processing/VolumeFilter.h"
#include "visu/core/CLut2D.h"
#include "visu/core/CVisuInterface.h"
#include "visu/core/Volume3DCharger.h"
#include "visu/core/VisuObserver.h"
#include "visu/context/WholeVolumeReformat.h"
#include "visu/core/CContextVolume.h"
#include "visu/core/CVisuManager.h"
#include "visu/core/CVisuVolume.h"

namespace {

// CT-like 12-bit values: air, soft tissue and a bright ring, with a little texture.
std::unique_ptr<CVolumeBuffer> MakeVolume(int n, int depth) {
  auto v = std::make_unique<CVolumeBuffer>(ZDVolumeDimensions{n, n, depth}, 2, 16, false);
  for (int z = 0; z < depth; ++z)
    for (int y = 0; y < n; ++y) {
      auto* row = reinterpret_cast<uint16_t*>(v->RowAddress(y, z));
      for (int x = 0; x < n; ++x) {
        // Distance from the slice's centre as a fraction of its width, so the pattern scales with
        // n. For n = 512, the voxel (400, 256) has r = 144 / 512 = 0.28 and gets 1000; (426, 256)
        // has 0.33 and falls in the ring.
        const double dx = x - n / 2.0, dy = y - n / 2.0, r = std::sqrt(dx * dx + dy * dy) / n;
        const int base = r < 0.3 ? 1000 : (r < 0.35 ? 3000 : 50);
        // The mask keeps the texture within 0 to 63, so the highest value is 3063, inside 12 bits.
        // It depends on the position alone, which gives every run the same input.
        row[x] = static_cast<uint16_t>(base + ((x * 7 + y * 13 + z * 3) & 63));
      }
    }
  return v;
}

// Keeps each size for the rest of the process, so the benchmarks share one source and its building
// stays out of their timed loops. The buffer sits behind a pointer, so a returned reference holds
// when the map grows. Code that writes to the source changes the input of later benchmarks.
CVolumeBuffer& Volume(int n, int depth) {
  static std::map<std::pair<int, int>, std::unique_ptr<CVolumeBuffer>> cache;
  auto& slot = cache[{n, depth}];
  if (!slot) slot = MakeVolume(n, depth);
  return *slot;
}

// The second field of statm is the resident size in pages: 25600 pages of 4096 bytes are 100 MiB.
// An unreadable file gives 0.
int64_t ResidentBytes() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return static_cast<int64_t>(resident) * sysconf(_SC_PAGESIZE);
}

// Samples the resident size while alive; Peak() is the most it rose above the start.
class PeakSampler {
 public:
  PeakSampler() : m_base(ResidentBytes()), m_peak(m_base) {
    m_thread = std::thread([this] {
      while (!m_stop.load()) {
        const int64_t now = ResidentBytes();
        // Only this thread writes m_peak after construction, so a separate load and store lose no
        // update.
        if (now > m_peak.load()) m_peak.store(now);
        std::this_thread::sleep_for(std::chrono::microseconds(500));
      }
    });
  }
  ~PeakSampler() { Stop(); }
  // Joins the thread before reading, so the figure is final and a second call returns the same. It
  // cannot be negative, since the peak starts at the base.
  double PeakMiB() {
    Stop();
    return static_cast<double>(m_peak.load() - m_base) / (1 << 20);
  }

 private:
  void Stop() {
    m_stop.store(true);
    // Stop runs twice when PeakMiB was called before the destructor; joining a thread already
    // joined would throw.
    if (m_thread.joinable()) m_thread.join();
  }
  // Must stay declared before m_peak, whose initial value is taken from it.
  int64_t m_base;
  std::atomic<int64_t> m_peak;
  std::atomic<bool> m_stop{false};
  std::thread m_thread;
};

// Starts from default parameters each time and changes the draft mode alone; other settings made
// earlier are not carried over.
void SetDraft(bool draft) {
  VisuExtensionsParameters p;
  p.draftMode = draft;
  SetVisuExtensionsParameters(p);
}

void Report(benchmark::State& state, double peakMiB, const CVolumeBuffer& source) {
  state.counters["peak_extra_MiB"] = peakMiB;
  // Two bytes a voxel: 512 x 512 x 400 voxels are 200 MiB.
  state.counters["source_MiB"] = static_cast<double>(source.GetVoxelCount()) * 2 / (1 << 20);
}

// args: size, depth, draft
void BM_Build3D(benchmark::State& state) {
  CVolumeBuffer& source = Volume(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  SetDraft(state.range(2) != 0);
  double peak = 0, voxels = 0;
  for (auto _ : state) {
    // Comes first in the iteration, so its base is read before the filter and the image take
    // memory.
    PeakSampler sampler;
    VolumeNormalizerFilter normalizer(1, 12);
    VoidProgress progress;
    vtkSmartPointer<vtkImageData> image = BuildVolume3D(&normalizer, nullptr, false, source, &progress);
    benchmark::DoNotOptimize(image.GetPointer());
    voxels = image ? static_cast<double>(image->GetNumberOfPoints()) : 0;
    // Releasing the image does not lower the figure, because the sampler keeps the highest value
    // seen.
    image = nullptr;
    peak = std::max(peak, sampler.PeakMiB());
  }
  // Draft mode outlives the benchmark, so it is switched off for whatever runs next.
  SetDraft(false);
  Report(state, peak, source);
  state.counters["output_voxels"] = voxels;
}

// The same chain run directly: resample into a new volume, normalise it.
void BM_DirectChain(benchmark::State& state) {
  CVolumeBuffer& source = Volume(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  const bool draft = state.range(2) != 0;
  // Scale per axis: size 512 gives 0.5, or 0.125 in draft; size 100 gives 1.0, or 0.25. The
  // output_voxels counter shows whether BM_Build3D arrives at the same size.
  const double factor = (state.range(0) >= 512 ? 0.5 : 1.0) * (draft ? 0.25 : 1.0);
  double peak = 0;
  for (auto _ : state) {
    PeakSampler sampler;
    // New in each iteration, so its allocation is timed and counted in the peak every time.
    CVolumeBuffer target;
    if (draft) {
      VolumeTrilinearResampleFilter f(source, factor);
      f.PrepareTarget(target, true);
      f.Execute(target, nullptr);
    } else {
      VolumeMedianResampleFilter f(source, factor);
      f.Execute(target, nullptr);
    }
    VolumeNormalizerFilter normalizer(1, 12);
    // Works in place on the resampled volume, with no second target.
    normalizer.Execute(target, nullptr);
    benchmark::DoNotOptimize(target.voxels);
    state.counters["output_voxels"] = static_cast<double>(target.GetVoxelCount());
    peak = std::max(peak, sampler.PeakMiB());
  }
  Report(state, peak, source);
}

vtkSmartPointer<vtkImageData> AsImage(CVolumeBuffer& source) {
  return CreateImageImport(source);
}

void BM_VtkShrinkMedian(benchmark::State& state) {
  CVolumeBuffer& source = Volume(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  // Made before the loop and the sampler, so the cost of wrapping the source is in neither figure.
  auto image = AsImage(source);
  double peak = 0;
  for (auto _ : state) {
    PeakSampler sampler;
    vtkNew<vtkImageShrink3D> shrink;
    shrink->SetInputData(image);
    // Halves each axis, 512 x 512 x 400 to 256 x 256 x 200, each output voxel being the median of
    // a 2 x 2 x 2 block.
    shrink->SetShrinkFactors(2, 2, 2);
    shrink->MedianOn();
    shrink->Update();
    peak = std::max(peak, sampler.PeakMiB());
  }
  Report(state, peak, source);
}

void BM_VtkResample(benchmark::State& state) {
  CVolumeBuffer& source = Volume(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  auto image = AsImage(source);
  double peak = 0;
  for (auto _ : state) {
    PeakSampler sampler;
    vtkNew<vtkImageResample> resample;
    resample->SetInputData(image);
    // Halves both registered sizes, whereas BM_DirectChain keeps size 100 at full scale outside
    // draft; only the 512 runs shrink alike.
    resample->SetAxisMagnificationFactor(0, 0.5);
    resample->SetAxisMagnificationFactor(1, 0.5);
    resample->SetAxisMagnificationFactor(2, 0.5);
    resample->SetInterpolationModeToLinear();
    resample->Update();
    peak = std::max(peak, sampler.PeakMiB());
  }
  Report(state, peak, source);
}

// Wall time is the measure here, since the main thread's CPU time would leave out work done on
// other threads.
BENCHMARK(BM_Build3D)->Args({512, 400, 0})->Args({512, 400, 1})->Args({100, 100, 0})
    ->Args({100, 100, 1})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DirectChain)->Args({512, 400, 0})->Args({512, 400, 1})->Args({100, 100, 0})
    ->Args({100, 100, 1})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_VtkShrinkMedian)->Args({512, 400})->Unit(benchmark::kMillisecond)->UseRealTime()
    ->Iterations(1);
BENCHMARK(BM_VtkResample)->Args({512, 400})->Args({100, 100})->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// --- 2D window/level of a 512 x 512 16-bit slice -----------------------------------------------

vtkSmartPointer<vtkImageData> Slice() {
  auto image = vtkSmartPointer<vtkImageData>::New();
  image->SetDimensions(512, 512, 1);
  image->AllocateScalars(VTK_UNSIGNED_SHORT, 1);
  auto* p = static_cast<uint16_t*>(image->GetScalarPointer());
  // 37 is odd, so any 4096 pixels in a row take each value from 0 to 4095 once; pixel 111 gives
  // 4107 & 4095 = 11. The whole 12-bit range is therefore looked up.
  for (int i = 0; i < 512 * 512; ++i) p[i] = static_cast<uint16_t>((i * 37) & 4095);
  return image;
}

void BM_Lut2DSlice(benchmark::State& state) {
  auto image = Slice();
  std::unique_ptr<CLut2D> lut(CLut2D::Create(nullptr));
  double slope = 1, intercept = 0, level = 1000, width = 2000;
  lut->Initialize(image, slope, intercept, level, width);
  vtkNew<vtkImageMapToColors> map;
  map->SetInputData(image);
  map->SetLookupTable(lut->GetLookupTable());
  map->SetOutputFormatToLuminance();
  for (auto _ : state) {
    lut->SetLevelWidth(level, width);
    // Forces the map to run again on the unchanged image, whether or not the table reports a
    // change.
    map->Modified();
    map->Update();
    level += 1;
  }
}

void BM_VtkWindowLevelSlice(benchmark::State& state) {
  auto image = Slice();
  vtkNew<vtkImageMapToWindowLevelColors> map;
  map->SetInputData(image);
  map->SetOutputFormatToLuminance();
  double level = 1000;
  for (auto _ : state) {
    map->SetWindow(2000);
    map->SetLevel(level);
    map->Update();
    // A new level each time is what makes the filter run: setting an unchanged window or level
    // does not mark it modified, and Update would return at once.
    level += 1;
  }
}

// Both filters map rows on several threads: CPU time is the whole process's.
BENCHMARK(BM_Lut2DSlice)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_VtkWindowLevelSlice)
    ->Unit(benchmark::kMicrosecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

}  // namespace

namespace {

// Used by both reformat benchmarks, so that they cut at the same angle.
constexpr double kReformatAngle = 30.0 * 3.14159265358979323846 / 180.0;

// ---- whole-volume reformat --------------------------------------------------------------------

// The displayed volume of a 512 x 512 x 400 16-bit volume of 0.3 mm voxels, oriented planes
// turned 30 degrees about z; made once.
CVisuVolume* ReformatSource() {
  static CVisuVolume* volume = [] {
    CVisuVolume* v = CreateVisuVolume();
    CVolumeBuffer& source = Volume(512, 400);
    CVolumeBuffer* b = v->ResetVolumeMemory();
    v->AllocateVolumeBuffer(b, 512, 512, 400, 2, 12, false);
    // One copy of 524288 bytes from the start of row 0, which relies on the rows of a slice lying
    // one after another in the source.
    for (int z = 0; z < 400; ++z) v->CopyVolumeSlice(b, z, source.RowAddress(0, z), 512 * 512 * 2);
    v->LoadVolumeBuffer(b);
    const double spacing[3] = {0.3, 0.3, 0.3}, orientation[6] = {1, 0, 0, 0, 1, 0}, origin[3] = {};
    double slope = 1, intercept = -1024, level = 400, width = 2000;
    v->SetVolumeData(spacing, orientation, origin, slope, intercept, level, width, "", "");
    const double c = std::cos(kReformatAngle), s = std::sin(kReformatAngle);
    // Plane k's normal (third column) is column k of the rotation about z.
    const double normals[3][3] = {{c, s, 0}, {-s, c, 0}, {0, 0, 1}};
    for (int k = 0; k < 3; ++k) {
      double m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
      // Row-major, so the third column is at 2, 6 and 10. Plane 0 gets 0.866, 0.5 and 0 there; the
      // other columns keep their identity values.
      for (int r = 0; r < 3; ++r) m[4 * r + 2] = normals[k][r];
      v->GetManager()->GetContext()->SetOrientedMatrix(k, m);
    }
    return v;
  }();
  return volume;
}

// args: step in hundredths of a millimetre (30: the same grid, 60: half the voxels per axis)
void BM_ReformatWholeVolume(benchmark::State& state) {
  CVisuVolume* volume = ReformatSource();
  // Benchmark arguments are integers, hence hundredths: 30 becomes 0.3 mm, the volume's own
  // spacing.
  const double step = state.range(0) / 100.0;
  double peak = 0;
  for (auto _ : state) {
    CVolumeBuffer target;
    double matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    CVisuPointList positions;
    ReformatSliceRecords records;
    // Started after the empty target and lists exist, so the peak covers the reformat alone.
    PeakSampler sampler;
    if (!ReformatWholeVolume(volume, &target, step, matrix, positions, records)) {
      state.SkipWithError("reformat refused");
      break;
    }
    peak = std::max(peak, sampler.PeakMiB());
    benchmark::DoNotOptimize(target.voxels);
  }
  state.counters["peak_extra_MiB"] = peak;
}

// One plain reslicer with the same axes, spacing and output box.
void BM_PlainResliceOfTheVolume(benchmark::State& state) {
  CVisuVolume* volume = ReformatSource();
  const double step = state.range(0) / 100.0;
  vtkImageData* image = volume->GetImage2D();
  int dims[3];
  image->GetDimensions(dims);
  double spacing[3];
  image->GetSpacing(spacing);
  const double centre[3] = {(dims[0] - 1) * spacing[0] / 2, (dims[1] - 1) * spacing[1] / 2,
                            (dims[2] - 1) * spacing[2] / 2};
  const double c = std::cos(kReformatAngle), s = std::sin(kReformatAngle);
  // The rotation by 30 degrees with its second axis reversed; the determinant is -1.
  const double rw[3][3] = {{c, s, 0}, {s, -c, 0}, {0, 0, 1}};  // R W
  vtkNew<vtkMatrix4x4> axes;
  for (int r = 0; r < 3; ++r) {
    // The translation is centre - RW * centre, which maps the volume's centre onto itself and so
    // turns the box about its middle. With 512 voxels of 0.3 mm the centre is at 76.65 in x and y,
    // and the x translation is 76.65 - (66.38 + 38.33), about -28.06.
    double t = centre[r];
    for (int k = 0; k < 3; ++k) {
      axes->SetElement(r, k, rw[r][k]);
      t -= rw[r][k] * centre[k];
    }
    axes->SetElement(r, 3, t);
  }
  double peak = 0;
  for (auto _ : state) {
    PeakSampler sampler;
    vtkNew<vtkImageReslice> reslice;
    reslice->SetInputData(image);
    reslice->SetResliceAxes(axes);
    reslice->SetInterpolationModeToLinear();
    reslice->SetOutputSpacing(step, step, step);
    reslice->SetOutputOrigin(0, 0, 0);
    // The upper indices are cut down to whole steps: 511 * 0.3 / 0.6 = 255.5 gives 255, so 256
    // samples.
    reslice->SetOutputExtent(0, static_cast<int>((dims[0] - 1) * spacing[0] / step), 0,
                             static_cast<int>((dims[1] - 1) * spacing[1] / step), 0,
                             static_cast<int>((dims[2] - 1) * spacing[2] / step));
    // The turned box reaches past the volume at its corners; points there take the lowest value of
    // the image.
    reslice->SetBackgroundLevel(image->GetScalarRange()[0]);
    reslice->Update();
    peak = std::max(peak, sampler.PeakMiB());
    benchmark::DoNotOptimize(reslice->GetOutput()->GetScalarPointer());
  }
  state.counters["peak_extra_MiB"] = peak;
}

BENCHMARK(BM_ReformatWholeVolume)->Arg(30)->Arg(60)->Unit(benchmark::kMillisecond)->UseRealTime()
    ->Iterations(3);
// Same steps and fixed three iterations as BM_ReformatWholeVolume, so the rows compare one to one.
BENCHMARK(BM_PlainResliceOfTheVolume)->Arg(30)->Arg(60)->Unit(benchmark::kMillisecond)
    ->UseRealTime()->Iterations(3);

}  // namespace

// Defines main, so it has to stand outside the unnamed namespace.
BENCHMARK_MAIN();
