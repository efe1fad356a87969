// The cost of one plane move in a 2D view that shows fifty graphic objects: a 512 x 512 axial
// view of a panoramic layout with 24 measures (segments, polylines, angles), 25 implants
// standing across the slices along an arch and the panoramic curve of that arch. Each step moves
// the axial plane by one slice: the view reslices, the implants are cut again in that view only,
// and the view is rendered. Needs an X display (run under xvfb-run).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include <vtkCylinderSource.h>
#include <vtkNew.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>
#include <vtkTransform.h>
#include <vtkTransformPolyDataFilter.h>
#include <vtkTriangleFilter.h>

#include "../support/VisuBenchVolume.h"
#include "OffscreenViewWindow.h"
#include "visu/core/CVisuManager.h"
#include "visu/core/CVisuVolume.h"
#include "visu/core/VisuGuiThread.h"
#include "visu/objects/GraphicObjectExchange.h"
#include "visu/objects/GraphicObjectsLists.h"
#include "visu/objects/Implant.h"
#include "visu/objects/ObjectActors.h"
#include "visu/objects/ObjectContainers.h"
#include "visu/pipelines/Pipeline2D.h"
#include "visu/pipelines/VisuLayout.h"
#include "visu/pipelines/VisuTypes.h"
#include "../support/KeepGlDriverLoaded.h"

namespace {

constexpr int kSize = 512, kSlices = 120;
constexpr double kSpacing = 0.3;

// An implant body: a 10 mm cylinder of 2 mm radius standing along z, centred at the origin.
vtkSmartPointer<vtkPolyData> ImplantBody() {
  vtkNew<vtkCylinderSource> cylinder;
  cylinder->SetRadius(2.0);
  cylinder->SetHeight(10.0);
  cylinder->SetResolution(24);
  vtkNew<vtkTransform> upright;
  upright->RotateX(90);
  vtkNew<vtkTransformPolyDataFilter> turned;
  turned->SetTransform(upright);
  turned->SetInputConnection(cylinder->GetOutputPort());
  vtkNew<vtkTriangleFilter> triangles;
  triangles->SetInputConnection(turned->GetOutputPort());
  triangles->Update();
  return triangles->GetOutput();
}

// A point of the arch (voxel units) at t in [0, 1].
void Arch(double t, double p[3]) {
  const double angle = M_PI * (0.15 + 0.7 * t);
  p[0] = 256 + 170 * std::cos(angle);
  p[1] = 150 + 200 * std::sin(angle);
  p[2] = kSlices / 2.0;
}

class ObjectScene {
 public:
  bool Build() {
    volume = LoadBenchVolume(kSize, kSize, kSlices, kSpacing, 600, 1200, [](int i, int j, int z) {
      return static_cast<uint16_t>(((i ^ j) & 255) * 4 + z);
    });
    if (!volume) return false;
    manager = volume->GetManager();
    layout = CVisuLayout::New(&host);
    if (!layout->CreateLayout(nullptr,
                              "<LayoutDescription><LayoutType type=\"LYT_PANORAMIC\"/><Group>"
                              "<View type=\"PL_Z\" posX=\"0\" posY=\"0\" sizeX=\"1\" sizeY=\"1\"/>"
                              "</Group></LayoutDescription>",
                              "", false))
      return false;
    layout->SetVisuManager(manager->GetViewManager());
    if (!layout->Update()) return false;
    for (int family : {e_Measure2D, e_Resample, e_Implant}) layout->SetGOFlag(family, true);
    view = manager->FindPipeline2D(PL_Z);
    if (!view) return false;
    view->Render(true);

    // The panoramic curve along the arch.
    CVisuPointList arch;
    for (int k = 0; k < 7; ++k) {
      double p[3];
      Arch(k / 6.0, p);
      arch.emplace_back(p[0], p[1], 0.0);
    }
    if (!CreatePanoramicCurveFromContainer(volume, arch)) return false;

    // 24 measures inside the arch.
    CMeasureObjectContainerList measures;
    const int kinds[3] = {e_Measure2D_Segment, e_Measure2D_Polyline, e_Measure2D_Angle};
    for (int k = 0; k < 24; ++k) {
      CMeasureObjectContainer m;
      m.objectType = kinds[k % 3];
      m.pipelineType = PL_Z;
      const double x = 150 + 9 * k, y = 200 + 4 * (k % 6);
      m.points = {CVisuPoint(x, y, 0), CVisuPoint(x + 20, y + 6, 0)};
      if (m.objectType != e_Measure2D_Segment) m.points.emplace_back(x + 12, y + 30, 0);
      measures.push_back(m);
    }
    if (!CreateMeasureFromContainer(volume, measures)) return false;

    // 25 implants along the arch, standing across the middle slices.
    vtkSmartPointer<vtkPolyData> body = ImplantBody();
    for (int k = 0; k < 25; ++k) {
      CImplant* implant = CreateImplantObject(e_Implant_Cylinder);
      if (!implant) return false;
      implant->SetSpacing(volume->GetSpacing().data());
      implant->SetGeometry(body, 10.0, 2.0, 2.0);
      double c[3];
      Arch(k / 24.0, c);
      const double matrix[16] = {1, 0, 0, c[0], 0, 1, 0, c[1], 0, 0, 1, c[2], 0, 0, 0, 1};
      implant->SetMatrix(matrix);
      manager->GetGraphicObjectsLists()->AddImplant(implant);
      AddObjectActors(manager, implant);
    }
    int count = 0;
    for (int family : {e_Measure2D, e_Resample, e_Implant}) {
      GraphicObjectList list;
      manager->GetGraphicObjectsLists()->GetItems(family, list);
      count += int(list.size());
    }
    view->Render(true);
    return count == 50;
  }
  ~ObjectScene() {
    layout.reset();
    if (volume) ReleaseVisuVolume(volume);
    RunPendingVisuTasks(true);
  }

  COffscreenViewWindow host{kSize, kSize};
  CVisuVolume* volume = nullptr;
  CVisuManager* manager = nullptr;
  std::unique_ptr<CVisuLayout> layout;
  CPipeline2D* view = nullptr;
};

// One plane move an iteration, up and down across the slices the implants stand in.
void BM_PlaneMoveWithFiftyObjects512(benchmark::State& state) {
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("no X display: run under xvfb-run");
    return;
  }
  benchsupport::KeepGlDriverLoaded();
  ObjectScene scene;
  if (!scene.Build()) {
    state.SkipWithError("scene could not be built");
    return;
  }
  CPipeline2D* view = scene.view;
  const int centre = view->GetCurrentSlice();
  int position = centre;
  bool up = true;
  for (auto _ : state) {
    if (up && position >= centre + 12) up = false;
    if (!up && position <= centre - 12) up = true;
    if (!(up ? view->NextSlice() : view->PreviousSlice())) {
      state.SkipWithError("the view did not move");
      break;
    }
    position += up ? 1 : -1;
    view->Render(false);
  }
}
BENCHMARK(BM_PlaneMoveWithFiftyObjects512)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
