// Spline updates while a control point of a dental arch is dragged (chord-length mode, as the
// panoramic curve; index mode, as a root canal), the free unit-length re-sampling of an arch, and
// the collision filter on the oriented planes' surfaces.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include <vtkNew.h>
#include <vtkDoubleArray.h>
#include <vtkPlaneSource.h>
#include <vtkSphereSource.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>
#include <vtkTriangleFilter.h>

#include "visu/interaction/CollisionDetectionFilter.h"
#include "visu/interaction/Intersector.h"
#include "visu/interaction/PanoWorker.h"
#include "visu/interaction/Spline.h"
#include "visu/objects/GraphicItem.h"
#include "visu/pipelines/PipelineCurved.h"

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

void BM_SplineDragChordLength(benchmark::State& state) {
  auto s = MakeArch(static_cast<int>(state.range(0)), true);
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
BENCHMARK(BM_SplineDragChordLength)->Arg(8)->Arg(20)->Unit(benchmark::kMicrosecond);

void BM_SplineDragIndexMode(benchmark::State& state) {
  auto s = MakeArch(static_cast<int>(state.range(0)), false);
  CGraphicItem* item = s->GetControlItem(s->GetControlPointCount() / 2);
  double p[3] = {item->position[0], item->position[1], item->position[2]};
  int step = 0;
  for (auto _ : state) {
    p[1] += (step++ & 1) ? 0.5 : -0.5;
    s->MovePoint(item, p);
  }
  state.counters["samples"] = s->GetSampleCount();
}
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

}  // namespace

BENCHMARK_MAIN();
