// One slice step of the axial, oblique and oriented geometries (one reslice per step) beside one
// plain vtkImageReslice of the same slice, the same with 3 x 3 and 5 x 5 split views, a 10 mm
// orthogonal slab beside vtkImageReslice's slab mean, and a slice step plus render of a
// 512 x 512 axial view (under an X display).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include <vtkImageData.h>
#include <vtkImageReslice.h>
#include <vtkMatrix4x4.h>
#include <vtkRenderWindow.h>
#include <vtkSmartPointer.h>

#include "OffscreenViewWindow.h"
#include "StandaloneVisu.h"
#include "visu/interaction/SlicedImageSeries.h"
#include "visu/pipelines/Pipeline2DOrtho.h"
#include "visu/pipelines/PipelineBase2D.h"
#include "visu/pipelines/PipelineOblique.h"
#include "visu/pipelines/VisuLayout.h"
#include "visu/pipelines/VisuTypes.h"
#include "../support/BenchOutput.h"
#include "../support/KeepGlDriverLoaded.h"

namespace {

constexpr int kSize = 512, kSlices = 400;
constexpr double kSpacing = 0.3;  // mm: a 10 mm slab is 33 slices

vtkImageData* Volume() {
  static vtkSmartPointer<vtkImageData> volume;
  if (!volume) {
    volume = vtkSmartPointer<vtkImageData>::New();
    volume->SetDimensions(kSize, kSize, kSlices);
    volume->SetSpacing(kSpacing, kSpacing, kSpacing);
    volume->AllocateScalars(VTK_SHORT, 1);
    auto* p = static_cast<short*>(volume->GetScalarPointer());
    for (int k = 0; k < kSlices; ++k)
      for (int j = 0; j < kSize; ++j)
        for (int i = 0; i < kSize; ++i) {
          const double r = std::hypot(i - 256.0, j - 256.0);
          *p++ = static_cast<short>(r < 200 ? 40 + ((i * 7 + j * 3 + k) % 200) : -1000);
        }
  }
  return volume;
}

const double kAxial[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

// Steps up to the top, then down to the bottom, and so on: every iteration is one step.
template <typename Step>
void Oscillate(benchmark::State& state, int low, int high, int& position, bool& up, Step step) {
  for (auto _ : state) {
    if (up && position >= high) up = false;
    if (!up && position <= low) up = true;
    step(up);
    position += up ? 1 : -1;
  }
}

// Plain axial reslices of the volume stepped through it (a slab mean of `slabSlices` slices
// when above 1).
void PlainAxialReslices(benchmark::State& state, int slabSlices) {
  vtkNew<vtkImageReslice> r;
  r->SetInputData(Volume());
  r->SetInterpolationModeToLinear();
  r->SetOutputDimensionality(2);
  r->SetResliceAxesDirectionCosines(kAxial);
  if (slabSlices > 1) {
    r->SetSlabModeToMean();
    r->SetSlabNumberOfSlices(slabSlices);
  }
  int s = 100;
  bool up = true;
  Oscillate(state, 20, 380, s, up, [&](bool) {
    r->SetResliceAxesOrigin(0, 0, s * kSpacing);
    r->Update();
  });
}

void BM_PlainReslice(benchmark::State& state) { PlainAxialReslices(state, 1); }
BENCHMARK(BM_PlainReslice)->Unit(benchmark::kMicrosecond);

void BM_AxialStep(benchmark::State& state) {
  const int split = static_cast<int>(state.range(0));
  auto g = CPipelineBase2D::New(25);
  g->SetInputData(Volume());
  g->SetResliceGeometry(kAxial);
  g->SetSplitCount(split);
  g->SetCentreSlice(100, true);
  g->Update();
  int s = 100;
  bool up = true;
  const uint64_t before = g->GetResliceRunCount();
  Oscillate(state, 20, 380, s, up, [&](bool forward) {
    forward ? g->NextSlice() : g->PreviousSlice();
  });
  state.counters["reslices_per_step"] =
      static_cast<double>(g->GetResliceRunCount() - before) / state.iterations();
}
BENCHMARK(BM_AxialStep)->Arg(1)->Arg(9)->Arg(25)->Unit(benchmark::kMicrosecond);

void BM_ObliqueStep(benchmark::State& state) {
  auto g = CPipelineOblic::New(1);
  g->SetInputData(Volume());
  g->SetResliceGeometry(kAxial);
  g->CenterOnVolume();
  g->Update();
  int s = 0;
  bool up = true;
  Oscillate(state, -150, 150, s, up, [&](bool forward) {
    forward ? g->NextSlice() : g->PreviousSlice();
  });
}
BENCHMARK(BM_ObliqueStep)->Unit(benchmark::kMicrosecond);

// The oriented images are the square of the volume's diagonal (887 x 887 here): beside them a
// plain reslice of the same plane and size.
void BM_OrientedStep(benchmark::State& state) {
  const int split = static_cast<int>(state.range(0));
  auto g = CPipelineOriented::New(25);
  g->SetInputData(Volume());
  const double centre[3] = {255 * kSpacing, 255 * kSpacing, 200 * kSpacing};
  g->SetPlaneGeometry(kAxial, centre);
  g->SetSplitCount(split);
  g->Update();
  int s = 0;
  bool up = true;
  const uint64_t before = g->GetResliceRunCount();
  Oscillate(state, -150, 150, s, up, [&](bool forward) {
    forward ? g->NextSlice() : g->PreviousSlice();
  });
  state.counters["reslices_per_step"] =
      static_cast<double>(g->GetResliceRunCount() - before) / state.iterations();
}
BENCHMARK(BM_OrientedStep)->Arg(1)->Arg(9)->Arg(25)->Unit(benchmark::kMicrosecond);

void BM_PlainResliceOrientedSize(benchmark::State& state) {
  auto g = CPipelineOriented::New(1);
  g->SetInputData(Volume());
  const double centre[3] = {255 * kSpacing, 255 * kSpacing, 200 * kSpacing};
  g->SetPlaneGeometry(kAxial, centre);
  g->Update();
  vtkImageData* like = g->GetOutput(0);
  vtkNew<vtkImageReslice> r;
  r->SetInputData(Volume());
  r->SetInterpolationModeToLinear();
  r->SetOutputDimensionality(2);
  r->TransformInputSamplingOff();
  r->SetResliceAxesDirectionCosines(kAxial);
  r->SetOutputOrigin(like->GetOrigin());
  r->SetOutputSpacing(like->GetSpacing());
  r->SetOutputExtent(like->GetExtent());
  const double* origin = g->GetOrigin();
  int s = 0;
  bool up = true;
  Oscillate(state, -150, 150, s, up, [&](bool) {
    r->SetResliceAxesOrigin(origin[0], origin[1], origin[2] + s * kSpacing);
    r->Update();
  });
}
BENCHMARK(BM_PlainResliceOrientedSize)->Unit(benchmark::kMicrosecond);

void BM_ThickSlab10mm(benchmark::State& state) {
  auto g = CPipelineBase2D::New(25);
  g->SetInputData(Volume());
  g->SetResliceGeometry(kAxial);
  g->SetCentreSlice(100, true);
  g->Update();
  const int thickness = static_cast<int>(10.0 / kSpacing) | 1;
  int s = 100;
  bool up = true;
  Oscillate(state, 20, 380, s, up, [&](bool forward) {
    forward ? g->NextSlice() : g->PreviousSlice();
    benchmark::DoNotOptimize(g->GetThickSlabOutput(thickness));
  });
}
BENCHMARK(BM_ThickSlab10mm)->Unit(benchmark::kMicrosecond);

void BM_PlainSlabMean10mm(benchmark::State& state) {
  PlainAxialReslices(state, static_cast<int>(10.0 / kSpacing) | 1);
}
BENCHMARK(BM_PlainSlabMean10mm)->Unit(benchmark::kMicrosecond);

// The benchmarks that render need an X display; without one they say so and are skipped.
bool HasDisplay(benchmark::State& state) {
  if (std::getenv("DISPLAY")) {
    benchsupport::KeepGlDriverLoaded();
    return true;
  }
  state.SkipWithError("no X display: run under xvfb-run");
  return false;
}

// A 512 x 512 axial view of the test volume, the only view of its layout (made for printing
// or not), rendered once.
struct AxialView512 {
  CStandaloneVisu visu;
  COffscreenViewWindow host{512, 512};
  std::unique_ptr<CVisuLayout> layout;
  CPipeline2DOrtho* view = nullptr;

  explicit AxialView512(bool forPrinting) {
    visu.SetImage(Volume());
    visu.SetWindowLevel(1500, 300);
    layout = CVisuLayout::New(&host);
    layout->CreateLayout(nullptr,
                         "<LayoutDescription><LayoutType type=\"LYT_3DACS\"/><Group><View "
                         "type=\"PL_Z\" posX=\"0\" posY=\"0\" sizeX=\"1\" sizeY=\"1\"/></Group>"
                         "</LayoutDescription>",
                         "", forPrinting);
    layout->SetVisuManager(&visu);
    layout->Update();
    view = dynamic_cast<CPipeline2DOrtho*>(layout->GetViews().front());
    view->Render(true);
  }
};

// One wheel step of a 512 x 512 axial view: reslice, colour through the window/level table and
// render (needs an X display; skipped without one).
void BM_AxialStepAndRender512(benchmark::State& state) {
  if (!HasDisplay(state)) return;
  AxialView512 axial(false);
  CPipeline2DOrtho* view = axial.view;
  int s = view->GetCurrentSlice();
  bool up = true;
  Oscillate(state, 20, 380, s, up, [&](bool forward) {
    forward ? view->NextSlice() : view->PreviousSlice();
    view->Render(false);
  });
}
BENCHMARK(BM_AxialStepAndRender512)->Unit(benchmark::kMillisecond);

// A print series of 200 axial slices (60 mm at 0.3 mm) cut by the sliced image series of a
// 512 x 512 axial view, each copied out and cropped to the view, beside 200 plain reslices of the
// same slices copied out (needs an X display). The tests' quick run cuts 20.
const int kSeriesSlices = benchsupport::QuickRun() ? 20 : 200;

void BM_PrintSeries200(benchmark::State& state) {
  if (!HasDisplay(state)) return;
  AxialView512 axial(true);
  CPipeline2DOrtho* view = axial.view;
  CSlicedImageSeries series;
  CVisuPositions ends[2];
  ends[0].point[2] = 100 * kSpacing;
  ends[1].point[2] = (100 + kSeriesSlices - 1) * kSpacing + 1e-6;
  size_t images = 0;
  for (auto _ : state) {
    CVisuImageContainerList list;
    series.MakeSlicedImages(view, ends, kSpacing, 0, list, nullptr);
    images = list.size();
  }
  state.counters["images"] = static_cast<double>(images);
}
BENCHMARK(BM_PrintSeries200)->Unit(benchmark::kMillisecond);

void BM_PlainReslice200(benchmark::State& state) {
  vtkNew<vtkImageReslice> r;
  r->SetInputData(Volume());
  r->SetInterpolationModeToLinear();
  r->SetOutputDimensionality(2);
  r->SetResliceAxesDirectionCosines(kAxial);
  for (auto _ : state) {
    std::vector<vtkSmartPointer<vtkImageData>> list;
    for (int s = 100; s < 100 + kSeriesSlices; ++s) {
      r->SetResliceAxesOrigin(0, 0, s * kSpacing);
      r->Update();
      auto copy = vtkSmartPointer<vtkImageData>::New();
      copy->DeepCopy(r->GetOutput());
      list.push_back(copy);
    }
  }
}
BENCHMARK(BM_PlainReslice200)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
