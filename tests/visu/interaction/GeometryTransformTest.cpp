// Plane and box geometry of the cut planes, the view transform of a 2D view and the callback
// base's event sets: values a caller can check without a display.
#include <gtest/gtest.h>

#include <cmath>

#include <vtkCallbackCommand.h>
#include <vtkMatrix4x4.h>
#include <vtkNew.h>
#include <vtkObject.h>
#include <vtkSmartPointer.h>

#include "visu/interaction/GeometryHelpers.h"
#include "visu/interaction/Transform.h"
#include "visu/interaction/VisuCallback.h"
#include "visu/pipelines/Pipeline2DOrtho.h"

using namespace VisuGeometry;

TEST(GeometryHelpers, DominantAxisTiesFallThroughToTwo) {
  const struct {
    double x, y, z;
    int axis;
  } cases[] = {{1, 0, 0, 0},  {0, 1, 0, 1},  {0, 0, 1, 2},   {1, 1, 0, 2}, {1, 0, 1, 2},
               {0, 1, 1, 2},  {3, -3, 1, 2}, {-5, 2, 1, 0},  {0.1, 0.7, 0.2, 1}};
  for (const auto& c : cases)
    EXPECT_EQ(GetDominantAxis(c.x, c.y, c.z), c.axis) << c.x << " " << c.y << " " << c.z;
}

TEST(GeometryHelpers, SignedAngleTakesTheShortWay) {
  const double x[2] = {1, 0}, y[2] = {0, 1};
  EXPECT_NEAR(SignedAngle2D(x, y), M_PI / 2, 1e-12);
  EXPECT_NEAR(SignedAngle2D(y, x), -M_PI / 2, 1e-12);
  // Across the negative x axis: a small positive turn, not nearly a full one.
  const double a[2] = {-1, 0.001}, b[2] = {-1, -0.001};
  const double angle = SignedAngle2D(a, b);
  EXPECT_GT(angle, 0.0);
  EXPECT_NEAR(angle, 0.002, 1e-5);
  const double zero[2] = {0, 0};
  EXPECT_NEAR(SignedAngle2D(zero, y), M_PI / 2, 1e-12);
}

TEST(GeometryHelpers, SegmentAgainstLineCountsOneOrientation) {
  const double P[2] = {0, 0}, Q[2] = {10, 0}, E[2] = {4, -5};
  const double up[2] = {0, 1}, down[2] = {0, -1};
  double out[2];
  ASSERT_TRUE(IntersectSegments2D(P, Q, E, up, out, false));
  EXPECT_DOUBLE_EQ(out[0], 4);
  EXPECT_DOUBLE_EQ(out[1], 0);
  EXPECT_FALSE(IntersectSegments2D(P, Q, E, down, out, false));  // negative orientation
  const double far[2] = {14, -5};
  EXPECT_FALSE(IntersectSegments2D(P, Q, far, up, out, false));
  ASSERT_TRUE(IntersectSegments2D(P, Q, far, up, out, true));
  EXPECT_DOUBLE_EQ(out[0], 14);
  // Parallel: on the segment's line -> E; beside it -> none.
  const double along[2] = {1, 0}, onLine[2] = {3, 0}, beside[2] = {3, 1};
  ASSERT_TRUE(IntersectSegments2D(P, Q, onLine, along, out, false));
  EXPECT_DOUBLE_EQ(out[0], 3);
  EXPECT_FALSE(IntersectSegments2D(P, Q, beside, along, out, false));
  // End points are returned exactly.
  const double atQ[2] = {10, -1};
  ASSERT_TRUE(IntersectSegments2D(P, Q, atQ, up, out, false));
  EXPECT_EQ(out[0], 10);
}

TEST(GeometryHelpers, RectangleEdgesAreTriedTopFirst) {
  // The edges run clockwise, so a line only crosses the edge it leaves through.
  const double centre[2] = {5, 3}, right[2] = {1, 0}, left[2] = {-1, 0}, up[2] = {0, 1};
  double out[2];
  ASSERT_TRUE(IntersectRectangleEdges(10, 6, centre, right, out, false));
  EXPECT_DOUBLE_EQ(out[0], 10);
  EXPECT_DOUBLE_EQ(out[1], 3);
  ASSERT_TRUE(IntersectRectangleEdges(10, 6, centre, left, out, false));
  EXPECT_DOUBLE_EQ(out[0], 0);
  EXPECT_DOUBLE_EQ(out[1], 3);
  ASSERT_TRUE(IntersectRectangleEdges(10, 6, centre, up, out, false));
  EXPECT_DOUBLE_EQ(out[0], 5);
  EXPECT_DOUBLE_EQ(out[1], 6);
}

TEST(GeometryHelpers, RayBoxSlabs) {
  const double o[3] = {-5, 0.5, 0.5}, d[3] = {1, 0, 0}, mn[3] = {0, 0, 0}, mx[3] = {2, 1, 1};
  double t0, t1;
  ASSERT_TRUE(IntersectRayBox(o, d, mn, mx, t0, t1));
  EXPECT_DOUBLE_EQ(t0, 5);
  EXPECT_DOUBLE_EQ(t1, 7);
  const double miss[3] = {-5, 3, 0.5};
  EXPECT_FALSE(IntersectRayBox(miss, d, mn, mx, t0, t1));
  const double back[3] = {-1, 0, 0}, behind[3] = {5, 0.5, 0.5};
  ASSERT_TRUE(IntersectRayBox(behind, back, mn, mx, t0, t1));
  EXPECT_DOUBLE_EQ(t0, 3);
  EXPECT_DOUBLE_EQ(t1, 5);
}

TEST(GeometryHelpers, SeparatingAxisAndDiagonals) {
  const double L[3] = {1, 0, 0}, A[3] = {0, 0, 0}, B[3] = {3, 0, 0}, e[3] = {2, 1, 1};
  const double R[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  EXPECT_FALSE(AxisOverlapTest(L, A, B, e, R));
  const double near[3] = {2, 0, 0};
  EXPECT_TRUE(AxisOverlapTest(L, A, near, e, R));
  EXPECT_DOUBLE_EQ(GetLargestFaceDiagonal(3, 4, 12), 12.649110640673518);
  EXPECT_NEAR(GetLargestFaceDiagonal(512, 512, 400), 724.0773439350246, 1e-9);
}

TEST(ViewTransform, AxesNormalAndRoundTrip) {
  CPipeline2DOrtho view;
  vtkSmartPointer<CTransform> t;
  t.TakeReference(CTransform::CreateTransform(&view));
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(CTransform::CreateTransform(nullptr), nullptr);
  EXPECT_STREQ(t->GetClassName(), "vtkTransform");
  double n[3];
  EXPECT_FALSE(t->GetNormal(n));
  EXPECT_EQ(n[2], 1.0);
  const double p[3] = {1, 2, 3};
  double w[3];
  EXPECT_FALSE(t->ViewToWorld(p, w));

  // Column 0 (0.1, 0.7, 0.2) runs along world y; (0.7, 0.7, 0.1) ties and falls through to z.
  vtkNew<vtkMatrix4x4> m;
  m->SetElement(0, 0, 0.1);
  m->SetElement(1, 0, 0.7);
  m->SetElement(2, 0, 0.2);
  EXPECT_EQ(t->GetWorldAxis(0, m), 1);
  m->SetElement(0, 0, 0.7);
  m->SetElement(2, 0, 0.1);
  EXPECT_EQ(t->GetWorldAxis(0, m), 2);
  EXPECT_EQ(t->GetWorldAxis(3, m), -1);

  // A coronal-like frame: view x = world x, view y = world z, normal = -world y; shifted.
  vtkNew<vtkMatrix4x4> axes;
  const double cols[4][3] = {{1, 0, 0}, {0, 0, 1}, {0, -2, 0}, {10, 20, 30}};
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 3; ++r) axes->SetElement(r, c, cols[c][r]);
  t->SetAxes(axes);
  EXPECT_TRUE(t->IsAxesSet());
  EXPECT_EQ(t->GetWorldAxis(0), 0);
  EXPECT_EQ(t->GetWorldAxis(1), 2);
  EXPECT_EQ(t->GetWorldAxis(2), 1);
  EXPECT_EQ(t->GetViewAxis(2), 1);
  EXPECT_EQ(t->GetViewAxis(1), 2);
  ASSERT_TRUE(t->GetNormal(n));
  EXPECT_DOUBLE_EQ(n[1], -1.0);
  ASSERT_TRUE(t->ViewToWorld(p, w));
  EXPECT_DOUBLE_EQ(w[0], 11);
  EXPECT_DOUBLE_EQ(w[1], 14);
  EXPECT_DOUBLE_EQ(w[2], 32);
  double back[3];
  t->WorldToView(w, back);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(back[i], p[i], 1e-12);
}

namespace {

// A callback of a given kind that counts what reaches it and may consume it.
class CountingCallback : public CVisuCallback {
 public:
  static CountingCallback* Make(VisuCallbackKind kind, bool consume) {
    auto* c = new CountingCallback(kind);
    c->m_consume = consume;
    return c;
  }
  int calls = 0;

 protected:
  explicit CountingCallback(VisuCallbackKind kind) : CVisuCallback(kind, nullptr) {}
  void HandleEvent(unsigned long, void*) override {
    ++calls;
    if (m_consume) SetAbortFlag(1);
  }
  bool m_consume = false;
};

}  // namespace

TEST(VisuCallback, EventSetsPrioritiesAndConsumption) {
  vtkNew<vtkObject> subject;
  vtkSmartPointer<CountingCallback> selection, family;
  selection.TakeReference(CountingCallback::Make(VisuCallbackKind::Selection, true));
  family.TakeReference(CountingCallback::Make(VisuCallbackKind::Implant, false));
  selection->AddObservers(subject);
  selection->AddObservers(subject);  // twice registers nothing twice
  family->AddObservers(subject);
  family->AddObservers(nullptr);
  subject->InvokeEvent(vtkCommand::LeftButtonPressEvent);
  EXPECT_EQ(selection->calls, 1);
  EXPECT_EQ(family->calls, 0);  // consumed by the higher priority
  subject->InvokeEvent(vtkCommand::RightButtonPressEvent);  // in neither set
  EXPECT_EQ(selection->calls + family->calls, 1);

  // Without the selection, the family sees the press once.
  selection->RemoveObservers(subject);
  selection->RemoveObservers(nullptr);
  subject->InvokeEvent(vtkCommand::LeftButtonPressEvent);
  EXPECT_EQ(selection->calls, 1);
  EXPECT_EQ(family->calls, 1);
  EXPECT_EQ(selection->GetCaller(), subject.Get());

  // The double click reaches the callbacks that finish creations on it.
  vtkSmartPointer<CountingCallback> canal;
  canal.TakeReference(CountingCallback::Make(VisuCallbackKind::RootCanal, false));
  EXPECT_TRUE(canal->HandlesEvent(vtkCommand::LeftButtonDoubleClickEvent));
  EXPECT_FALSE(family->HandlesEvent(vtkCommand::LeftButtonDoubleClickEvent));
  vtkSmartPointer<CountingCallback> crop3D;
  crop3D.TakeReference(CountingCallback::Make(VisuCallbackKind::Crop3D, false));
  crop3D->AddObservers(subject);
  EXPECT_FALSE(subject->HasObserver(vtkCommand::MouseMoveEvent, crop3D));
}
