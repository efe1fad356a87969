// Sections of solid objects with planes and with the vertical surface on a curve (straight,
// turning both ways), the curve change detector, and the background worker's cache under its
// thread: every offset around the centre filled, stale results refused, stop at once.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <thread>

#include <vtkCubeSource.h>
#include <vtkDoubleArray.h>
#include <vtkImageData.h>
#include <vtkNew.h>
#include <vtkPlane.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkSphereSource.h>
#include <vtkTransform.h>
#include <vtkTransformPolyDataFilter.h>

#include "visu/interaction/Intersector.h"
#include "visu/interaction/IntersectorInfo.h"
#include "visu/interaction/PanoWorker.h"
#include "visu/interaction/VisuHandler.h"
#include "visu/pipelines/PipelineCurved.h"

namespace {

constexpr double kPi = 3.141592653589793;

// A curve with its normals as the panoramic data computes them (left of the direction of travel).
struct Curve {
  std::unique_ptr<CPipelinePano> pano = CPipelinePano::New();
  vtkNew<vtkPoints> points;
  vtkDoubleArray* normals = nullptr;
  void Finish() {
    pano->SetCurve(points);
    normals = pano->GetNormals();
  }
};

// Points one unit apart on the x axis.
void MakeStraight(Curve& c, int n) {
  for (int i = 0; i < n; ++i) c.points->InsertNextPoint(i, 0, 0);
  c.Finish();
}

// An S: a half circle of radius r turning left, then one turning right, sampled at unit steps.
// `arc` receives the position along the curve (in samples) of each point.
void MakeS(Curve& c, double r) {
  const int half = static_cast<int>(kPi * r);
  for (int i = 0; i <= half; ++i) {
    const double a = -kPi / 2 + kPi * i / half;  // from the bottom round the right side
    c.points->InsertNextPoint(r * std::cos(a), r + r * std::sin(a), 0);
  }
  for (int i = 1; i <= half; ++i) {
    const double a = -kPi / 2 - kPi * i / half;  // the upper circle, turning the other way
    c.points->InsertNextPoint(r * std::cos(a), 3 * r + r * std::sin(a), 0);
  }
  c.Finish();
}

vtkSmartPointer<vtkSphereSource> Sphere(const double centre[3], double radius) {
  auto s = vtkSmartPointer<vtkSphereSource>::New();
  s->SetCenter(centre[0], centre[1], centre[2]);
  s->SetRadius(radius);
  s->SetThetaResolution(48);
  s->SetPhiResolution(48);
  return s;
}

}  // namespace

TEST(Intersector, StraightCurveAtOffsetZeroMatchesThePlaneCut) {
  Curve curve;
  MakeStraight(curve, 41);
  const double centre[3] = {17.5, 0.0, 6.0};
  auto sphere = Sphere(centre, 4.0);
  OriginalIntersector intersector;

  vtkNew<vtkPlane> plane;  // the vertical plane through the curve
  plane->SetOrigin(0, 0, 0);
  plane->SetNormal(0, 1, 0);
  vtkNew<vtkPolyDataMapper> mapper;
  ASSERT_TRUE(intersector.IntersectPlane(plane, sphere->GetOutputPort(), 1, mapper));
  mapper->Update();
  vtkPolyData* flat = mapper->GetInput();

  vtkNew<vtkPolyData> section;
  ASSERT_TRUE(intersector.IntersectCurve(curve.points, curve.normals, sphere->GetOutputPort(), 1,
                                         section));
  ASSERT_EQ(section->GetNumberOfPoints(), flat->GetNumberOfPoints());
  EXPECT_EQ(section->GetNumberOfLines(), flat->GetNumberOfLines());
  // Unrolling a straight curve from x = 0 at unit steps maps (x, y, z) to (x, z, 0).
  for (vtkIdType i = 0; i < section->GetNumberOfPoints(); ++i) {
    double p[3], q[3];
    section->GetPoint(i, p);
    flat->GetPoint(i, q);
    EXPECT_NEAR(p[0], q[0], 1e-6);
    EXPECT_NEAR(p[1], q[2], 1e-6);
    EXPECT_DOUBLE_EQ(p[2], 0.0);
  }
}

TEST(Intersector, CurveTurningBothWaysGivesEachObjectItsCircleAlongTheCurve) {
  Curve curve;
  const double r = 20.0;
  MakeS(curve, r);
  const vtkIdType n = curve.points->GetNumberOfPoints();
  OriginalIntersector intersector;
  // Spheres centred on the surface at several places (both turns, near the inflection), one
  // beside it.
  for (vtkIdType at : {n / 8, n / 4, n / 2 - 3, n / 2 + 4, (3 * n) / 4, n - 12}) {
    double c[3];
    curve.points->GetPoint(at, c);
    c[2] = 10.0;
    const double radius = 2.5;
    auto sphere = Sphere(c, radius);
    vtkNew<vtkPolyData> section;
    ASSERT_TRUE(intersector.IntersectCurve(curve.points, curve.normals,
                                           sphere->GetOutputPort(), 7, section))
        << "point " << at;
    ASSERT_GT(section->GetNumberOfPoints(), 20) << "point " << at;
    // Unrolled, the section is (nearly) a circle around (at, 10) of the sphere's radius: the
    // curve's radius is eight times the sphere's.
    for (vtkIdType i = 0; i < section->GetNumberOfPoints(); ++i) {
      double p[3];
      section->GetPoint(i, p);
      const double d = std::hypot(p[0] - at, p[1] - 10.0);
      EXPECT_NEAR(d, radius, 0.35) << "point " << at << " sample " << i;
    }
  }
  double c[3];
  curve.points->GetPoint(n / 4, c);
  vtkNew<vtkPolyData> untouched;
  const double beside[3] = {c[0] + 10, c[1], 5};
  EXPECT_FALSE(intersector.IntersectCurve(curve.points, curve.normals,
                                          Sphere(beside, 2.0)->GetOutputPort(), 7, untouched));
}

TEST(Intersector, RefusesBadArgumentsAndKeepsTheMapperOnAMiss) {
  Curve curve;
  MakeStraight(curve, 10);
  const double centre[3] = {5, 0, 0};
  auto sphere = Sphere(centre, 1.0);
  OptimizedIntersector intersector;
  vtkNew<vtkPolyData> out;
  vtkNew<vtkDoubleArray> shortNormals;
  shortNormals->SetNumberOfComponents(3);
  shortNormals->SetNumberOfTuples(9);
  shortNormals->FillValue(0.0);
  EXPECT_FALSE(intersector.IntersectCurve(curve.points, shortNormals, sphere->GetOutputPort(), 1,
                                          out));
  EXPECT_FALSE(intersector.IntersectCurve(nullptr, curve.normals, sphere->GetOutputPort(), 1, out));
  EXPECT_FALSE(intersector.IntersectCurve(curve.points, curve.normals, nullptr, 1, out));

  vtkNew<vtkPolyDataMapper> mapper;
  vtkNew<vtkPlane> far;
  far->SetOrigin(0, 50, 0);
  far->SetNormal(0, 1, 0);
  vtkNew<vtkPolyData> previous;
  mapper->SetInputData(previous);
  EXPECT_FALSE(intersector.IntersectPlane(far, sphere->GetOutputPort(), 1, mapper));
  EXPECT_EQ(mapper->GetInput(), previous.GetPointer());
  EXPECT_FALSE(intersector.IntersectPlane(nullptr, sphere->GetOutputPort(), 1, mapper));
  EXPECT_FALSE(intersector.Intersect(nullptr, nullptr, sphere->GetOutputPort(), 1, mapper));
}

TEST(Intersector, CurveSignatureSeesAnEditAnywhere) {
  vtkNew<vtkPoints> one;
  one->InsertNextPoint(1, 2, 3);
  EXPECT_EQ(CurveSignature(one), -1);
  EXPECT_EQ(CurveSignature(nullptr), -1);
  vtkNew<vtkPoints> a, b;
  for (int i = 0; i < 500; ++i) {
    a->InsertNextPoint(i, std::sin(i * 0.01), 0);
    b->InsertNextPoint(i, std::sin(i * 0.01), 0);
  }
  EXPECT_EQ(CurveSignature(a), CurveSignature(b));
  EXPECT_GE(CurveSignature(a), 0);
  // Every single-point edit is seen, not only at sampled points.
  for (vtkIdType i : {0, 137, 251, 499}) {
    double p[3];
    b->GetPoint(i, p);
    b->SetPoint(i, p[0], p[1] + 0.001, p[2]);
    EXPECT_NE(CurveSignature(a), CurveSignature(b)) << i;
    b->SetPoint(i, p);
  }
  EXPECT_EQ(CurveSignature(a), CurveSignature(b));
}

TEST(ReferenceHandles, ReleaseOnlyWhatTheyOwn) {
  { VisuHandler<vtkPolyData> empty; }  // holding nothing: nothing to release
  vtkPolyData* held = vtkPolyData::New();
  held->Register(nullptr);  // a second reference, to watch the holder give its own back
  {
    VisuHandler<vtkPolyData> holder(held);
    EXPECT_EQ(held->GetReferenceCount(), 2);
    vtkPolyData* other = vtkPolyData::New();
    EXPECT_FALSE(holder.Set(other));  // already holding: refused, the object stays the caller's
    other->Delete();
  }
  EXPECT_EQ(held->GetReferenceCount(), 1);
  held->Delete();

  int borrowed = 42;
  {
    AutoRef<int> ref(false);
    EXPECT_EQ(ref.get(), nullptr);
    ref.reset(&borrowed);  // pointed at an object it did not make: never deleted
    EXPECT_FALSE(ref.owns());
  }
  VisuAutoRef<int> made;
  EXPECT_TRUE(made.owns());
  EXPECT_NE(made.get(), nullptr);
}

// --- the worker -----------------------------------------------------------------------------

namespace {

// An object on a straight curve: it crosses the panoramic surfaces of offsets -3 .. 3 only.
struct WorkerFixture : ::testing::Test {
  Curve curve;
  vtkSmartPointer<vtkSphereSource> sphere;
  OptimizedIntersector intersector;
  void SetUp() override {
    MakeStraight(curve, 30);
    const double centre[3] = {12, 0, 4};
    sphere = Sphere(centre, 3.5);
    sphere->SetThetaResolution(12);
    sphere->SetPhiResolution(12);
  }
  // Generous: the machine may be busy; only a broken worker ever waits this long.
  template <typename Pred>
  static bool WaitUntil(Pred pred, int seconds = 300) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
      if (pred()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return pred();
  }
};

}  // namespace

TEST_F(WorkerFixture, FillsEveryOffsetAroundTheCentreWithSectionsOrEmptyResults) {
  PanoWorker worker(2, false);
  worker.Start();
  auto job = MakePanoJob(&intersector, curve.pano.get(), &worker, sphere->GetOutputPort(), 5, 10);
  ASSERT_NE(job, nullptr);
  EXPECT_EQ(worker.GetCentre(), 10);
  worker.AddJob(job);
  ASSERT_TRUE(WaitUntil([&] { return worker.IsCached(5, 10 - 49) && worker.IsCached(5, 10 + 49); }));
  for (int offset = 10 - 49; offset <= 10 + 49; ++offset) ASSERT_TRUE(worker.IsCached(5, offset));
  EXPECT_FALSE(worker.IsCached(5, 10 + 50));
  // Offsets 0 and +-3 cut the sphere; 5 and beyond miss it and hold an empty result. Below zero
  // is visited like any other offset.
  for (int offset : {-3, 0, 3}) EXPECT_GT(worker.GetResult(5, offset)->GetNumberOfPoints(), 0);
  for (int offset : {-5, 5, 40}) EXPECT_EQ(worker.GetResult(5, offset)->GetNumberOfPoints(), 0);
  vtkNew<vtkPolyData> direct;
  ASSERT_TRUE(intersector.DoIntersectCurve(curve.points, curve.normals, sphere->GetOutputPort(),
                                           5, direct));
  EXPECT_EQ(worker.GetResult(5, 0)->GetNumberOfPoints(), direct->GetNumberOfPoints());
  worker.Stop();
  EXPECT_FALSE(worker.IsRunning());
}

TEST_F(WorkerFixture, OffsetsStepByTheVoxelSpacingAsInTheView) {
  // Quarter-millimetre voxels: offset 8 stands 2 mm off the curve, inside the sphere's 3.5 mm.
  vtkNew<vtkImageData> image;
  image->SetDimensions(40, 8, 16);
  image->SetSpacing(0.25, 0.25, 0.5);
  curve.pano->SetInputData(image);
  PanoWorker worker(2, false);
  worker.Start();
  worker.AddJob(MakePanoJob(&intersector, curve.pano.get(), &worker, sphere->GetOutputPort(), 5, 8));
  ASSERT_TRUE(WaitUntil([&] { return worker.IsCached(5, 8) && worker.IsCached(5, 15); }));
  worker.Stop();
  for (int offset : {8, 13, 15}) {
    ASSERT_TRUE(curve.pano->SetCurveOffset(offset));
    vtkNew<vtkPolyData> direct;
    const bool cuts = intersector.DoIntersectCurve(curve.pano->GetOffsetCurve(),
                                                   curve.pano->GetOffsetNormals(),
                                                   sphere->GetOutputPort(), 5, direct);
    EXPECT_EQ(worker.GetResult(5, offset)->GetNumberOfPoints(),
              cuts ? direct->GetNumberOfPoints() : 0)
        << offset;
  }
  EXPECT_GT(worker.GetResult(5, 8)->GetNumberOfPoints(), 0);
  EXPECT_EQ(worker.GetResult(5, 15)->GetNumberOfPoints(), 0);
}

TEST_F(WorkerFixture, ResultsOfAnInvalidatedObjectAreNeverStored) {
  PanoWorker worker(2);  // no thread: the GUI side alone
  auto job = MakePanoJob(&intersector, curve.pano.get(), &worker, sphere->GetOutputPort(), 3, 0);
  ASSERT_NE(job, nullptr);
  worker.AddJob(job);
  const uint64_t old = worker.GetGeneration(3);
  vtkNew<vtkPolyData> section;
  ASSERT_TRUE(worker.Store(3, 0, section, old));
  EXPECT_TRUE(worker.IsCached(3, 0));

  worker.InvalidateObject(3);  // the object moved
  EXPECT_FALSE(worker.HasJob(3));
  EXPECT_FALSE(worker.IsCached(3, 0));
  worker.AddJob(MakePanoJob(&intersector, curve.pano.get(), &worker, sphere->GetOutputPort(), 3, 0));
  // A computation started on the old geometry finishes late: refused.
  EXPECT_FALSE(worker.Store(3, 1, section, old));
  EXPECT_FALSE(worker.IsCached(3, 1));
  EXPECT_TRUE(worker.StoreEmpty(3, 1, worker.GetGeneration(3)));
  EXPECT_TRUE(worker.IsCached(3, 1));
  EXPECT_EQ(worker.GetResult(3, 1)->GetNumberOfPoints(), 0);
  EXPECT_EQ(worker.GetResult(3, 2), nullptr);
}

TEST_F(WorkerFixture, NewWorkDuringAPassRestartsFromTheNewCentreAndStopWakesAtOnce) {
  PanoWorker worker(1, false);
  worker.Start();
  worker.AddJob(MakePanoJob(&intersector, curve.pano.get(), &worker, sphere->GetOutputPort(), 1, 0));
  ASSERT_TRUE(WaitUntil([&] { return worker.IsCached(1, 0); }));
  // A second object arrives with the centre far away: the nearest offsets of the new centre
  // come first for both objects.
  const double centre[3] = {20, 0, 4};
  auto other = Sphere(centre, 2.0);
  worker.InvalidateObject(2);
  worker.AddJob(MakePanoJob(&intersector, curve.pano.get(), &worker, other->GetOutputPort(), 2, 200));
  ASSERT_TRUE(WaitUntil([&] { return worker.IsCached(2, 200) && worker.IsCached(1, 200); }));
  worker.Stop();

  // A worker sleeping a minute between passes stops without finishing its sleep.
  PanoWorker sleepy(60000);
  sleepy.Start();
  const auto t0 = std::chrono::steady_clock::now();
  sleepy.Stop();
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(10));
  sleepy.Stop();  // no thread any more: returns at once
}

TEST_F(WorkerFixture, PassWithoutJobsDoesNothing) {
  PanoWorker worker(1, false);
  worker.Start();
  ASSERT_TRUE(WaitUntil([&] { return worker.GetPassCount() >= 3; }));
  EXPECT_EQ(worker.GetComputedCount(), 0u);
  // Destroyed while running: the destructor stops and joins the thread.
}
