// Panoramic images, slab images, the changed ray caster and the gradient precompute on a
// 512 x 512 x 400 16-bit volume, each beside the nearest toolkit way of doing the same.
// The render benchmarks need an X display (run under xvfb-run).
#include <benchmark/benchmark.h>
#include <vtkActor.h>
#include <vtkCamera.h>
#include <vtkColorTransferFunction.h>
#include <vtkCubeSource.h>
#include <vtkFixedPointVolumeRayCastMapper.h>
#include <vtkImageData.h>
#include <vtkImageGradient.h>
#include <vtkImageReslice.h>
#include <vtkMatrix4x4.h>
#include <vtkMultiThreader.h>
#include <vtkNew.h>
#include <vtkPiecewiseFunction.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkProbeFilter.h>
#include <vtkRenderWindow.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>
#include <vtkSmartPointer.h>
#include <vtkVolume.h>
#include <vtkVolumeProperty.h>

#include <cmath>
#include <thread>

#include "image/ZDVolume.h"
#include "vtkext/CurvedImageBuilder.h"
#include "vtkext/ExtensionParameters.h"
#include "vtkext/FixedPointRayCastMapperEx.h"
#include "vtkext/GradientData.h"
#include "vtkext/RayCastMapperOrtho.h"
#include "vtkext/RenderWindowRegistry.h"
#include "vtkext/SharedRegistries.h"

using namespace VtkExtensionsAPI;

namespace {

constexpr int kNx = 512, kNy = 512, kNz = 400;
constexpr double kSpacing = 0.25;  // mm

// A CT-like head: soft tissue, a jaw-shaped bone ring and teeth, with some noise.
vtkImageData* Volume() {
  static vtkSmartPointer<vtkImageData> volume = [] {
    auto image = vtkSmartPointer<vtkImageData>::New();
    image->SetDimensions(kNx, kNy, kNz);
    image->SetSpacing(kSpacing, kSpacing, kSpacing);
    image->AllocateScalars(VTK_UNSIGNED_SHORT, 1);
    auto* v = static_cast<uint16_t*>(image->GetScalarPointer());
    uint32_t seed = 12345;
    for (int z = 0; z < kNz; ++z)
      for (int y = 0; y < kNy; ++y)
        for (int x = 0; x < kNx; ++x) {
          const double dx = (x - 256.0) / 200.0, dy = (y - 220.0) / 170.0;
          const double r = std::sqrt(dx * dx + dy * dy);
          seed = seed * 1664525u + 1013904223u;
          double value = r < 1.0 ? 1000 : 0;
          if (r > 0.75 && r < 0.9 && y > 180 && z > 120 && z < 300) value = 2400;
          *v++ = static_cast<uint16_t>(value + (seed >> 24));
        }
    return image;
  }();
  return volume;
}

// A 400-point dental arch in the axial plane (voxel indices).
vtkSmartPointer<vtkPoints> Arch(double offset = 0) {
  auto points = vtkSmartPointer<vtkPoints>::New();
  for (int i = 0; i < 400; ++i) {
    const double t = M_PI * (0.1 + 0.8 * i / 399.0);
    points->InsertNextPoint(256 + (165 + offset) * std::cos(t), 220 + (140 + offset) * std::sin(t),
                            0);
  }
  return points;
}

// The volume is made (and its range cached by the toolkit) before timing: the first call used to
// carry the making of the 100-million-voxel test volume.
vtkImageData* ReadyVolume() {
  vtkImageData* volume = Volume();
  volume->GetScalarRange();
  return volume;
}

// The curved image along the arch, built again each iteration with the given thickness.
void BuildCurvedImages(benchmark::State& state, unsigned thickness) {
  auto curve = Arch();
  vtkImageData* volume = ReadyVolume();
  vtkImageData* output = nullptr;
  for (auto _ : state) {
    output = BuildCurvedImageUShort(&output, volume, curve, thickness, {}, false, true);
    benchmark::DoNotOptimize(output);
  }
  if (output) output->Delete();
}

void BM_PanoramicThin(benchmark::State& state) { BuildCurvedImages(state, 1); }

// What a view pays on a new curve: the cached entry point with the caches emptied first (the
// image is built, then copied into the cache and out to the caller).
void BM_PanoramicThinFirstCall(benchmark::State& state) {
  auto curve = Arch();
  vtkImageData* volume = ReadyVolume();
  vtkImageData* output = nullptr;
  for (auto _ : state) {
    ClearCurvedImageCaches();
    output = BuildCurvedImage(&output, volume, curve, curve, 0, 1, {}, 0, false, true);
    benchmark::DoNotOptimize(output);
  }
  ClearCurvedImageCaches();
  if (output) output->Delete();
}

void BM_PanoramicThick20mm(benchmark::State& state) {
  BuildCurvedImages(state, static_cast<unsigned>(20.0 / kSpacing));  // 80 samples across
}

// The toolkit's way to the thin image: probing the volume at the ribbon surface's points.
void BM_PanoramicVtkProbe(benchmark::State& state) {
  auto curve = Arch();
  vtkNew<vtkPolyData> ribbon;
  bool triangles = false;
  BuildPanoramicSurface(kNz, curve, ribbon, false, &triangles, false, 400, false);
  // The ribbon is in voxel indices: scale into world coordinates.
  vtkPoints* points = ribbon->GetPoints();
  for (vtkIdType i = 0; i < points->GetNumberOfPoints(); ++i) {
    double p[3];
    points->GetPoint(i, p);
    points->SetPoint(i, p[0] * kSpacing, p[1] * kSpacing, p[2] * kSpacing);
  }
  vtkImageData* volume = ReadyVolume();
  for (auto _ : state) {
    vtkNew<vtkProbeFilter> probe;
    probe->SetInputData(ribbon);
    probe->SetSourceData(volume);
    probe->Update();
    benchmark::DoNotOptimize(probe->GetOutput());
  }
}

vtkSmartPointer<vtkVolume> GreySlabVolume() {
  vtkNew<vtkColorTransferFunction> colour;
  colour->AddRGBPoint(0, 0, 0, 0);
  colour->AddRGBPoint(2655, 1, 1, 1);
  vtkNew<vtkPiecewiseFunction> opacity;
  opacity->AddPoint(0, 1);
  opacity->AddPoint(2655, 1);
  vtkNew<vtkVolumeProperty> property;
  property->SetColor(colour);
  property->SetScalarOpacity(opacity);
  property->SetInterpolationTypeToNearest();
  auto volume = vtkSmartPointer<vtkVolume>::New();
  volume->SetProperty(property);
  return volume;
}

void BM_SlabOrtho(benchmark::State& state) {
  const int thickness = static_cast<int>(state.range(0));
  // A second argument of 1: one thread (the work itself, less at the mercy of the machine's
  // load). The mapper takes its thread count from the multithreader it makes.
  const int defaultThreads = vtkMultiThreader::GetGlobalDefaultNumberOfThreads();
  if (state.range(1) == 1) vtkMultiThreader::SetGlobalDefaultNumberOfThreads(1);
  vtkNew<CRayCastMapperOrtho> mapper;
  vtkMultiThreader::SetGlobalDefaultNumberOfThreads(defaultThreads);
  mapper->SetInputData(Volume());
  auto volume = GreySlabVolume();
  vtkNew<vtkMatrix4x4> axes;  // an axial slab, pixels of one voxel
  for (int a = 0; a < 3; ++a) axes->SetElement(a, a, kSpacing);
  axes->SetElement(2, 3, 200 * kSpacing);
  mapper->SetResliceAxes(axes);
  mapper->SlabThickness = thickness;
  mapper->SetSampleDistance(static_cast<float>(kSpacing));

  mapper->RenderToImage(volume, kNx, kNy, true);
  int z = 150;
  for (auto _ : state) {
    axes->SetElement(2, 3, (z++ % 100 + 150) * kSpacing);
    mapper->SetResliceAxes(axes);
    mapper->RenderToImage(volume, kNx, kNy, false);
  }
}

void BM_SlabVtkResliceMean(benchmark::State& state) {
  const int thickness = static_cast<int>(state.range(0));
  vtkNew<vtkImageReslice> reslice;
  reslice->SetInputData(Volume());
  reslice->SetOutputDimensionality(2);
  reslice->SetSlabModeToMean();
  reslice->SetSlabNumberOfSlices(thickness);
  if (state.range(1) == 1) {
    reslice->SetNumberOfThreads(1);
    reslice->SetEnableSMP(false);
  }
  vtkNew<vtkMatrix4x4> axes;
  int z = 150;
  for (auto _ : state) {
    axes->SetElement(2, 3, (z++ % 100 + 150) * kSpacing);
    reslice->SetResliceAxes(axes);
    reslice->Update();
    benchmark::DoNotOptimize(reslice->GetOutput());
  }
}

vtkSmartPointer<vtkVolumeProperty> RenderProperty() {
  auto property = vtkSmartPointer<vtkVolumeProperty>::New();
  vtkNew<vtkColorTransferFunction> colour;
  colour->AddRGBPoint(0, 0, 0, 0);
  colour->AddRGBPoint(1200, 0.8, 0.5, 0.4);
  colour->AddRGBPoint(2655, 1, 1, 0.9);
  vtkNew<vtkPiecewiseFunction> opacity;
  opacity->AddPoint(0, 0);
  opacity->AddPoint(1500, 0);
  opacity->AddPoint(2400, 0.6);
  opacity->AddPoint(2655, 0.9);
  property->SetColor(colour);
  property->SetScalarOpacity(opacity);
  property->SetInterpolationTypeToLinear();
  property->ShadeOn();
  return property;
}

// A 512 x 512 window with one renderer, without multisampling as the program's views are, and
// with an interactor as an on-screen view has one (`interactive`); Show adds a volume of the
// mapper with the render property and fits the camera to it.
struct RenderScene {
  vtkNew<vtkRenderWindow> window;
  vtkNew<vtkRenderer> renderer;
  vtkNew<vtkRenderWindowInteractor> interactor;
  vtkNew<vtkVolume> volume;

  explicit RenderScene(bool interactive) {
    window->SetMultiSamples(0);
    window->SetSize(512, 512);
    window->AddRenderer(renderer);
    if (interactive) interactor->SetRenderWindow(window);
  }
  void Show(vtkVolumeMapper* mapper) {
    volume->SetMapper(mapper);
    volume->SetProperty(RenderProperty());
    renderer->AddVolume(volume);
    renderer->ResetCamera();
  }
};

// One 512 x 512 frame: range(0) 1 = changed mapper, 0 = toolkit's; range(1) 1 = interactive
// (doubled sample distance); range(2) threads (0: all).
void BM_RayCast(benchmark::State& state) {
  const bool changed = state.range(0) != 0;
  const bool interactive = state.range(1) != 0;
  const int threads = state.range(2) ? static_cast<int>(state.range(2))
                                     : static_cast<int>(std::thread::hardware_concurrency());
  VtkExtensionsParameters parameters;
  parameters.CacheRayCast = false;
  SetVtkExtensionsParameters(parameters);
  vtkSmartPointer<vtkFixedPointVolumeRayCastMapper> mapper;
  if (changed)
    mapper.TakeReference(vtkFixedPointVolumeRayCastMapperEx::New());
  else
    mapper = vtkSmartPointer<vtkFixedPointVolumeRayCastMapper>::New();
  mapper->SetInputData(Volume());
  mapper->AutoAdjustSampleDistancesOff();
  mapper->SetImageSampleDistance(1.0f);
  mapper->SetSampleDistance(static_cast<float>(kSpacing * (interactive ? 2 : 1)));
  mapper->SetNumberOfThreads(threads);
  RenderScene scene(false);
  scene.window->SetOffScreenRendering(1);
  vtkRenderWindow* window = scene.window;
  vtkRenderer* renderer = scene.renderer;
  scene.Show(mapper);
  window->Render();  // gradients and tables outside the timing
  for (auto _ : state) {
    renderer->GetActiveCamera()->Azimuth(1);
    window->Render();
  }
  InitVtkExtensionsParameters(parameters);
  SetVtkExtensionsParameters(parameters);
}

// An opaque box in the middle of the volume.
void AddBox(vtkRenderer* renderer) {
  vtkNew<vtkCubeSource> box;
  box->SetCenter(kNx * kSpacing / 2, kNy * kSpacing / 2, kNz * kSpacing / 2);
  box->SetXLength(kNx * kSpacing / 4);
  box->SetYLength(kNy * kSpacing / 4);
  box->SetZLength(kNz * kSpacing / 4);
  vtkNew<vtkPolyDataMapper> mapper;
  mapper->SetInputConnection(box->GetOutputPort());
  vtkNew<vtkActor> actor;
  actor->SetMapper(mapper);
  renderer->AddActor(actor);
}

// An unchanged view redrawn: the changed mapper shows its cached image. With range(0) 1 an
// opaque box stands in the volume, as the 3D view's planes and crop box do: a cast then reads
// the depth buffer back.
void BM_RayCastCachedRedraw(benchmark::State& state) {
  VtkExtensionsParameters parameters;
  SetVtkExtensionsParameters(parameters);
  vtkNew<vtkFixedPointVolumeRayCastMapperEx> mapper;
  mapper->SetInputData(Volume());
  mapper->AutoAdjustSampleDistancesOff();
  mapper->SetSampleDistance(static_cast<float>(kSpacing));
  RenderScene scene(true);
  vtkRenderWindow* window = scene.window;
  if (state.range(0) == 1) AddBox(scene.renderer);
  scene.Show(mapper);
  RegisterRenderWindow(window);
  window->Render();
  double mapperSeconds = 0;
  for (auto _ : state) {
    window->Render();
    mapperSeconds += mapper->GetTimeToDraw();
  }
  state.counters["cached"] = mapper->CachedCount();
  // The mapper's own share of a frame (the rest is the window's drawing and buffer swap).
  state.counters["mapper_ms"] =
      state.iterations() ? 1000.0 * mapperSeconds / static_cast<double>(state.iterations()) : 0.0;
  UnregisterRenderWindow(window);
  ReleaseRenderWindowRegistry();
}

// The floor of any redraw: the same window and renderer with nothing in it (clearing, drawing
// nothing and swapping the buffers through the display server); with range(0) 1 the box alone.
void BM_EmptyWindowRedraw(benchmark::State& state) {
  RenderScene scene(true);
  if (state.range(0) == 1) {
    AddBox(scene.renderer);
    scene.renderer->ResetCamera();
  }
  scene.window->Render();
  for (auto _ : state) scene.window->Render();
}

void BM_GradientPrecompute(benchmark::State& state) {
  ZDVolumeMemory volume;
  volume.Attach(static_cast<uint8_t*>(Volume()->GetScalarPointer()), {kNx, kNy, kNz}, 2, 16, false);
  VtkVolumeGradientDir filter;
  for (auto _ : state) filter.Execute(volume, nullptr);
  ReleaseGradientData(volume);
}

void BM_VtkImageGradient(benchmark::State& state) {
  for (auto _ : state) {
    vtkNew<vtkImageGradient> gradient;
    gradient->SetInputData(Volume());
    gradient->SetDimensionality(3);
    gradient->Update();
    benchmark::DoNotOptimize(gradient->GetOutput());
  }
}

}  // namespace

// CPU time of these is the whole process's (every worker thread counted), wall time beside it.
void WallAndProcessCpu(benchmark::internal::Benchmark* b) {
  b->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
}
BENCHMARK(BM_PanoramicThin)->Apply(WallAndProcessCpu);
BENCHMARK(BM_PanoramicThinFirstCall)->Apply(WallAndProcessCpu);
BENCHMARK(BM_PanoramicThick20mm)->Apply(WallAndProcessCpu);
BENCHMARK(BM_PanoramicVtkProbe)->Apply(WallAndProcessCpu);
// Slab thickness, then 0 for the usual threads or 1 for one thread.
BENCHMARK(BM_SlabOrtho)->ArgsProduct({{5, 21, 41}, {0, 1}})->Apply(WallAndProcessCpu);
BENCHMARK(BM_SlabVtkResliceMean)->ArgsProduct({{5, 21, 41}, {0, 1}})->Apply(WallAndProcessCpu);
BENCHMARK(BM_RayCast)
    ->ArgsProduct({{0, 1}, {0, 1}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_RayCastCachedRedraw)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EmptyWindowRedraw)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GradientPrecompute)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_VtkImageGradient)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
