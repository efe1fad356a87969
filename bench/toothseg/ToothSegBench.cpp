// Wall time and peak memory of one tooth segmented from a seed point: initial contour, region
// statistics and the propagation to the closed surface.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <vtkActor.h>
#include <vtkCamera.h>
#include <vtkNew.h>
#include <vtkPNGWriter.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <vtkSmartPointer.h>
#include <vtkWindowToImageFilter.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "HeadCt.h"
#include "ToothPhantom.h"
#include "toothseg/ToothObject3D.h"
#include "toothseg/ToothSeed.h"
#include "toothseg/ToothSegmentation.h"
#include "../support/BenchOutput.h"

namespace {

// Times the segmentation of one tooth from a seed point on two volumes, a made-up jaw and a head
// CT, and reports the memory high-water mark with it. Each registered benchmark names a source
// function that loads its Case on first use, then runs SegmentOne once an iteration. After the
// loop the last surface can be drawn to a PNG named after the case. The snapshot folder is shared
// state: main has to set it before the benchmarks run.
std::string g_snapshotFolder;

struct Case {
  const char* name = "";
  ZDVolume volume;
  double spacing[3] = {1, 1, 1};
  double seed[3] = {0, 0, 0};
  bool loaded = false;
};

// The function-local static loads the volume on the first call, outside the timed loop, and a
// benchmark filtered out on the command line never loads its own.
Case& Phantom() {
  static Case c;
  static const bool made = [] {
    c.name = "phantom";
    for (int i = 0; i < 3; ++i) c.spacing[i] = toothphantom::kSpacing;
    c.seed[0] = toothphantom::kToothX[1], c.seed[1] = toothphantom::kToothY, c.seed[2] = 21.5;
    c.loaded = toothphantom::MakeJaw(c.volume);
    return true;
  }();
  (void)made;
  return c;
}

Case& Head() {
  static Case c;
  static const bool made = [] {
    c.name = "head_ct";
    for (int i = 0; i < 3; ++i) c.spacing[i] = headct::kSpacing[i];
    // Voxel indices times spacing give millimetres from voxel 0: column 159 at a spacing of 0.5
    // would be 79.5. The third value is in millimetres already.
    c.seed[0] = 159 * headct::kSpacing[0], c.seed[1] = 179 * headct::kSpacing[1], c.seed[2] = 3.0;
    c.loaded = headct::LoadHead(c.volume);
    return true;
  }();
  (void)made;
  return c;
}

// The whole chain from the seed; the surface document, empty on failure.
std::string SegmentOne(Case& c) {
  const double identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  const std::string seed =
      toothseg::WriteObject3DXml(identity, toothseg::WriteSeedPoint(c.seed[0], c.seed[1], c.seed[2]));
  std::string contour, surface;
  int minimum = 0, maximum = 0, level = 0;
  bool towardLower = false;
  // The order is fixed: the contour of the first step and the limits, direction and level of the
  // second are inputs of the third. The first failure ends the chain.
  if (!toothseg::ComputeInitialToothContour(c.volume, c.spacing, seed, contour, nullptr) ||
      !toothseg::AnalyzeToothRegion(c.volume, c.spacing, seed, minimum, maximum, towardLower,
                                    level) ||
      !toothseg::SegmentTooth(&c.volume, c.spacing, contour, towardLower, minimum, maximum, level,
                              surface, nullptr))
    return {};
  return surface;
}

void Snapshot(const std::string& document, const std::string& path) {
  vtkSmartPointer<vtkPolyData> surface;
  // Takes over the reference the reader hands out without adding one, so the surface is freed on
  // return.
  surface.TakeReference(toothseg::ReadObject3DPolyData(document));
  if (!surface) return;
  vtkNew<vtkPolyDataMapper> mapper;
  mapper->SetInputData(surface);
  vtkNew<vtkActor> actor;
  actor->SetMapper(mapper);
  actor->GetProperty()->SetColor(0.93, 0.89, 0.80);
  vtkNew<vtkRenderer> renderer;
  renderer->AddActor(actor);
  renderer->SetBackground(0.15, 0.18, 0.22);
  renderer->GetActiveCamera()->Elevation(-60);
  renderer->GetActiveCamera()->Azimuth(30);
  // Fits the distance to the actor's bounds, so it follows AddActor and the two camera turns.
  renderer->ResetCamera();
  vtkNew<vtkRenderWindow> window;
  window->SetOffScreenRendering(1);
  window->SetSize(400, 400);
  window->AddRenderer(renderer);
  window->Render();
  vtkNew<vtkWindowToImageFilter> grab;
  grab->SetInput(window);
  vtkNew<vtkPNGWriter> writer;
  writer->SetInputConnection(grab->GetOutputPort());
  writer->SetFileName(path.c_str());
  writer->Write();
}

void BM_SegmentTooth(benchmark::State& state, Case& (*source)()) {
  Case& c = source();
  if (!c.loaded) {
    state.SkipWithError("volume not available");
    return;
  }
  // Kept outside the loop so that the last iteration's surface is still there for the snapshot.
  std::string surface;
  for (auto _ : state) {
    surface = SegmentOne(c);
    if (surface.empty()) {
      state.SkipWithError("segmentation failed");
      return;
    }
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // Linux gives ru_maxrss in KiB: 524288 becomes 512 MiB. It is the whole process's mark, input
  // volume included, and never falls between benchmarks.
  state.counters["peak_rss_MiB"] = usage.ru_maxrss / 1024.0;
  if (!g_snapshotFolder.empty()) Snapshot(surface, g_snapshotFolder + "/" + c.name + ".png");
}

BENCHMARK_CAPTURE(BM_SegmentTooth, phantom, &Phantom)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SegmentTooth, head_ct, &Head)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchsupport::PrintFiguresAsTheyCome();
  // 11 is the length of "--snapshot=". The option can stay in argv, since Initialize takes out
  // only the flags it knows.
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], "--snapshot=", 11) == 0) g_snapshotFolder = argv[i] + 11;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
