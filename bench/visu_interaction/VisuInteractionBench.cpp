// Spline updates while a control point of a dental arch is dragged (chord-length mode, as the
// panoramic curve; index mode, as a root canal), the free unit-length re-sampling of an arch, the
// collision filter on the oriented planes' surfaces, and mouse moves over a 512 x 512 axial view
// holding 20 measures while a measure is drawn or a handle dragged (needs an X display).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <set>
#include <vector>

#include <vtkNew.h>
#include <vtkDoubleArray.h>
#include <vtkPlaneSource.h>
#include <vtkSphereSource.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>
#include <vtkTriangleFilter.h>

#include <vtkActor2D.h>
#include <vtkImageActor.h>
#include <vtkRenderWindowInteractor.h>

#include "../support/VisuBenchVolume.h"
#include "OffscreenViewWindow.h"
#include "visu/core/CVisuManager.h"
#include "visu/core/CVisuVolume.h"
#include "visu/core/VisuGuiThread.h"
#include "visu/interaction/CollisionDetectionFilter.h"
#include "visu/interaction/Line.h"
#include "visu/interaction/Measure2DDrawn.h"
#include "visu/interaction/MeasureCallback2D.h"
#include "visu/interaction/VisuCallbacks.h"
#include "visu/objects/GraphicObjectsLists.h"
#include "visu/pipelines/Pipeline2DOrtho.h"
#include "visu/pipelines/VisuLayout.h"
#include "visu/pipelines/VisuTypes.h"
#include "visu/interaction/Intersector.h"
#include "visu/interaction/PanoWorker.h"
#include "visu/interaction/Spline.h"
#include "visu/objects/GraphicItem.h"
#include "visu/pipelines/PipelineCurved.h"
#include "../support/KeepGlDriverLoaded.h"

namespace {

// An arch of `n` control points, about 120 mm long.
std::unique_ptr<CSpline> MakeArch(int n, bool chordLength) {
  std::unique_ptr<CSpline> s(CSpline::New());
  s->SetChordLengthMode(chordLength);
  for (int k = 0; k < n; ++k) {
    const double a = M_PI * k / (n - 1);
    const double p[3] = {40 * std::cos(a) + 50, 30 * std::sin(a) + 20, 30};
    s->AddPoint(p);
  }
  return s;
}

// The middle control point of an arch of range(0) points dragged back and forth.
void SplineDrag(benchmark::State& state, bool chordLength) {
  auto s = MakeArch(static_cast<int>(state.range(0)), chordLength);
  CGraphicItem* item = s->GetControlItem(s->GetControlPointCount() / 2);
  double p[3] = {item->position[0], item->position[1], item->position[2]};
  int step = 0;
  for (auto _ : state) {
    p[1] += (step++ & 1) ? 0.5 : -0.5;
    s->MovePoint(item, p);
    benchmark::DoNotOptimize(s->GetSampleCount());
  }
  state.counters["samples"] = s->GetSampleCount();
}
void BM_SplineDragChordLength(benchmark::State& state) { SplineDrag(state, true); }
void BM_SplineDragIndexMode(benchmark::State& state) { SplineDrag(state, false); }
BENCHMARK(BM_SplineDragChordLength)->Arg(8)->Arg(20)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SplineDragIndexMode)->Arg(8)->Arg(20)->Unit(benchmark::kMicrosecond);

void BM_ResampleArchByLength(benchmark::State& state) {
  auto s = MakeArch(20, true);
  vtkPoints* curve = s->GetLinePolyData()->GetPoints();
  for (auto _ : state) {
    vtkSmartPointer<vtkPolyData> out;
    out.TakeReference(ResampleCurveByLength(curve));
    benchmark::DoNotOptimize(out.Get());
  }
}
BENCHMARK(BM_ResampleArchByLength)->Unit(benchmark::kMicrosecond);

vtkSmartPointer<vtkPolyData> PlaneSurface(const double o[3], const double a[3],
                                          const double b[3], int resolution) {
  vtkNew<vtkPlaneSource> plane;
  plane->SetOrigin(o[0], o[1], o[2]);
  plane->SetPoint1(a[0], a[1], a[2]);
  plane->SetPoint2(b[0], b[1], b[2]);
  plane->SetResolution(resolution, resolution);
  vtkNew<vtkTriangleFilter> t;
  t->SetInputConnection(plane->GetOutputPort());
  t->Update();
  auto out = vtkSmartPointer<vtkPolyData>::New();
  out->DeepCopy(t->GetOutput());
  return out;
}

// Two 724 mm square planes (two triangles each, as the oriented planes) or finer meshes.
void BM_CollisionOfCrossingPlanes(benchmark::State& state) {
  const int r = static_cast<int>(state.range(0));
  const double o0[3] = {256, -106, -162}, a0[3] = {256, 618, -162}, b0[3] = {256, -106, 562};
  const double o1[3] = {-106, 256, -162}, a1[3] = {618, 256, -162}, b1[3] = {-106, 256, 562};
  auto p0 = PlaneSurface(o0, a0, b0, r), p1 = PlaneSurface(o1, a1, b1, r);
  vtkNew<CCollisionDetectionFilter> f;
  f->SetInput(0, p0);
  f->SetInput(1, p1);
  for (auto _ : state) {
    f->Modified();
    f->Update();
    benchmark::DoNotOptimize(f->GetNumberOfContacts());
  }
  state.counters["contacts"] = static_cast<double>(f->GetNumberOfContacts());
}
BENCHMARK(BM_CollisionOfCrossingPlanes)->Arg(1)->Arg(32)->Unit(benchmark::kMicrosecond);

// A dental arch of 500 unit-spaced samples (a half ellipse of 60 x 45) and an implant-sized
// object of 10,000 triangles standing on it.
struct PanoScene {
  std::unique_ptr<CPipelinePano> pano = CPipelinePano::New();
  vtkNew<vtkPoints> arch;
  vtkNew<vtkSphereSource> implant;
  explicit PanoScene(double radius = 2.0) {
    const int n = 500;
    for (int i = 0; i < n; ++i) {
      const double a = 3.141592653589793 * i / (n - 1);
      arch->InsertNextPoint(100 + 60 * std::cos(a), 100 + 45 * std::sin(a), 0);
    }
    pano->SetCurve(arch);
    double p[3];
    arch->GetPoint(n / 3, p);
    implant->SetCenter(p[0], p[1], 20);
    implant->SetRadius(radius);
    implant->SetThetaResolution(100);
    implant->SetPhiResolution(52);  // 2 x 100 x 50 triangles
    implant->Update();
  }
};

// The sections of the object at all 99 offsets a worker pass visits (offset curve, normals and
// the cut), for an implant of radius 2 (cut by a few offsets) and an object of radius 55 that
// every offset cuts.
void BM_PanoSectionsAllOffsets(benchmark::State& state) {
  PanoScene scene(static_cast<double>(state.range(0)));
  OptimizedIntersector intersector;
  int sections = 0;
  for (auto _ : state) {
    for (int k = -49; k <= 49; ++k) {
      scene.pano->SetCurveOffset(k);
      vtkNew<vtkPolyData> out;
      if (intersector.DoIntersectCurve(scene.pano->GetOffsetCurve(), scene.pano->GetOffsetNormals(),
                                       scene.implant->GetOutputPort(), 1, out))
        ++sections;
    }
  }
  state.SetItemsProcessed(state.iterations() * 99);
  state.counters["sections"] = sections / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PanoSectionsAllOffsets)->Arg(2)->Arg(55)->Unit(benchmark::kMillisecond);

// What the GUI thread pays when the section is already cached.
void BM_PanoCacheHit(benchmark::State& state) {
  PanoScene scene;
  OptimizedIntersector intersector;
  PanoWorker worker(200);
  auto job = MakePanoJob(&intersector, scene.pano.get(), &worker, scene.implant->GetOutputPort(),
                         1, 0);
  worker.AddJob(job);
  vtkNew<vtkPolyData> section;
  intersector.DoIntersectCurve(scene.pano->GetOffsetCurve(), scene.pano->GetOffsetNormals(),
                               scene.implant->GetOutputPort(), 1, section);
  worker.Store(1, 0, section, worker.GetGeneration(1));
  for (auto _ : state) {
    bool cached = worker.IsCached(1, 0);
    benchmark::DoNotOptimize(cached);
    benchmark::DoNotOptimize(worker.GetResult(1, 0));
  }
}
BENCHMARK(BM_PanoCacheHit)->Unit(benchmark::kMicrosecond);


// A 512 x 512 x 40 volume (0.3 mm voxels) in one 512 x 512 axial view with the measure
// callback on its interactor and 20 measures (distances, polylines, angles) drawn by mouse.
class MeasureScene {
 public:
  bool Build() {
    volume = LoadBenchVolume(512, 512, 40, 0.3, 500, 1000, [](int i, int j, int z) {
      return static_cast<uint16_t>((i ^ j) + z);
    });
    if (!volume) return false;
    manager = volume->GetManager();
    layout = CVisuLayout::New(&host);
    if (!layout->CreateLayout(nullptr,
                              "<LayoutDescription><LayoutType type=\"LYT_3DACS\"/><Group><View "
                              "type=\"PL_Z\" posX=\"0\" posY=\"0\" sizeX=\"1\" sizeY=\"1\"/>"
                              "</Group></LayoutDescription>",
                              "", false))
      return false;
    layout->SetVisuManager(manager->GetViewManager());
    if (!layout->Update()) return false;
    layout->GetGOFlag(e_Measure2D);
    layout->SetGOFlag(e_Measure2D, true);
    view = dynamic_cast<CPipeline2DOrtho*>(manager->FindPipeline2D(PL_Z));
    if (!view) return false;
    view->Render(true);
    // The manager's own measure callback, on the view since the family is shown.
    callback = manager->GetCallbacks()->Get<CMeasureCallback2D>(VisuCallbackKind::Measure2D);
    if (!callback) return false;
    const int kinds[3] = {e_Measure2D_Segment, e_Measure2D_Polyline, e_Measure2D_Angle};
    for (int k = 0; k < 20; ++k) {
      const int kind = kinds[k % 3];
      manager->SetMode(kind);
      callback->SetAction(e_Create);
      const double x = 0.1 + 0.04 * k, y = 0.15 + 0.035 * k;
      Click(x, y);
      Click(x + 0.08, y + 0.02);
      if (kind != e_Measure2D_Segment) Click(x + 0.05, y + 0.09);
      if (kind == e_Measure2D_Polyline) Event(vtkCommand::LeftButtonDoubleClickEvent, x + 0.05, y + 0.09);
    }
    GraphicObjectList list;
    manager->GetGraphicObjectsLists()->GetItems(e_Measure2D, list);
    return list.size() == 20;
  }
  ~MeasureScene() {
    if (callback && view) callback->RemoveObservers(view->GetInteractor());
    callback = nullptr;
    layout.reset();
    if (volume) ReleaseVisuVolume(volume);
    RunPendingVisuTasks(true);
  }
  // Raises an event at a fraction of the image's extent.
  void Event(unsigned long event, double fx, double fy) {
    double b[6];
    view->GetImageActor()->GetDisplayBounds(b);
    const double p[3] = {b[0] + fx * (b[1] - b[0]), b[2] + fy * (b[3] - b[2]), 0};
    double d[3];
    view->WorldToDisplay(p, d);
    vtkRenderWindowInteractor* i = view->GetInteractor();
    i->SetEventInformation(static_cast<int>(d[0]), static_cast<int>(d[1]), 0, 0);
    i->InvokeEvent(event, nullptr);
  }
  void Click(double fx, double fy) {
    Event(vtkCommand::LeftButtonPressEvent, fx, fy);
    Event(vtkCommand::LeftButtonReleaseEvent, fx, fy);
  }

  COffscreenViewWindow host{512, 512};
  CVisuVolume* volume = nullptr;
  CVisuManager* manager = nullptr;
  std::unique_ptr<CVisuLayout> layout;
  CPipeline2DOrtho* view = nullptr;
  vtkSmartPointer<CMeasureCallback2D> callback;
};

// Builds the scene of the measure benchmarks; false (the benchmark skipped with the reason) when
// there is no display or the scene cannot be built.
bool OpenScene(benchmark::State& state, MeasureScene& scene) {
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("no X display: run under xvfb-run");
    return false;
  }
  benchsupport::KeepGlDriverLoaded();
  if (!scene.Build()) {
    state.SkipWithError("scene could not be built");
    return false;
  }
  return true;
}

// One mouse move an iteration, from (fx, fy) along (dx, dy) in a hundred steps, over and over.
void MoveAcross(benchmark::State& state, MeasureScene& scene, double fx, double fy, double dx,
                double dy) {
  int step = 0;
  for (auto _ : state) {
    const double t = (step++ % 100) / 100.0;
    scene.Event(vtkCommand::MouseMoveEvent, fx + dx * t, fy + dy * t);
  }
}

// One mouse move while a polyline is drawn: the point under the cursor, the rubber band and a
// render of the view.
void BM_MeasureRubberBandMove512(benchmark::State& state) {
  MeasureScene scene;
  if (!OpenScene(state, scene)) return;
  scene.manager->SetMode(e_Measure2D_Polyline);
  scene.callback->SetAction(e_Create);
  scene.Click(0.5, 0.5);
  MoveAcross(state, scene, 0.3, 0.7, 0.4, -0.2);
  scene.callback->CancelCreation();
}
BENCHMARK(BM_MeasureRubberBandMove512)->Unit(benchmark::kMillisecond)->UseRealTime();

// A plain mouse move over the same view with no measure under way: what the view's other
// observers (pixel read-out, cut lines, interactor style) cost on their own.
void BM_MeasureSceneHover512(benchmark::State& state) {
  MeasureScene scene;
  if (!OpenScene(state, scene)) return;
  scene.callback->SetAction(e_Inactive);
  MoveAcross(state, scene, 0.3, 0.7, 0.4, -0.2);
}
BENCHMARK(BM_MeasureSceneHover512)->Unit(benchmark::kMillisecond)->UseRealTime();

// The render alone of the same view, the floor under both moves above and below.
void BM_MeasureSceneRenderOnly512(benchmark::State& state) {
  MeasureScene scene;
  if (!OpenScene(state, scene)) return;
  for (auto _ : state) scene.view->Render(true);
}
BENCHMARK(BM_MeasureSceneRenderOnly512)->Unit(benchmark::kMillisecond)->UseRealTime();

// One mouse move while a measure's handle is dragged in edit mode: the point moves, the line
// follows and the view renders.
void BM_MeasureHandleDrag512(benchmark::State& state) {
  MeasureScene scene;
  if (!OpenScene(state, scene)) return;
  GraphicObjectList list;
  scene.manager->GetGraphicObjectsLists()->GetItems(e_Measure2D, list);
  auto* measure = dynamic_cast<CMeasure2DDrawn*>(list.front());
  scene.manager->GetGraphicObjectsLists()->ShowObjectHandles(measure, true, false);
  CGraphicItem* handle = measure->GetLine()->GetControlItem(1);
  scene.manager->SetMode(e_Measure2D_Segment);
  scene.callback->SetAction(e_Edit);
  Actor2DMap* actors = nullptr;
  Actor2DViewMap* views = nullptr;
  std::set<vtkActor2D*> found;
  if (!scene.manager->GetGraphicObjectsLists()->GetMeasureMapsOfItem(handle, actors, views) ||
      !actors->Find(handle, found)) {
    state.SkipWithError("no handle actor");
    return;
  }
  scene.callback->BeginInteraction(*found.begin(), handle, handle->position);
  scene.Event(vtkCommand::LeftButtonPressEvent, 0.18, 0.17);
  MoveAcross(state, scene, 0.18, 0.17, 0.2, 0.1);
  scene.Event(vtkCommand::LeftButtonReleaseEvent, 0.3, 0.2);
}
BENCHMARK(BM_MeasureHandleDrag512)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
