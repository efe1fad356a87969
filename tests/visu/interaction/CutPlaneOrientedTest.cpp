// The oriented cut planes: the box they turn in, points brought back onto it, reset and
// restored axes with the lines where the planes meet, turns about a view's normal, and drags in
// an oriented view that the other oriented views follow.
#include <gtest/gtest.h>

#include <vtkCommand.h>
#include <vtkMatrix4x4.h>
#include <vtkPolyData.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>
#include <vtkTransform.h>

#include <cmath>
#include <memory>

#include "PlanesTestSupport.h"
#include "visu/core/CContextVolume.h"
#include "visu/core/CVisuManager.h"
#include "visu/core/CVisuVolume.h"
#include "visu/core/VisuGuiThread.h"
#include "visu/core/Volume3DCharger.h"
#include "visu/interaction/CutPlaneOriented.h"
#include "visu/interaction/CutPlanes.h"
#include "visu/interaction/CutPlanesCallback2D.h"
#include "visu/interaction/Transform.h"
#include "visu/interaction/ViewAxes.h"
#include "visu/interaction/VisuCallbacks.h"
#include "visu/pipelines/Pipeline2D.h"
#include "visu/pipelines/PipelineOblique.h"
#include "visu/pipelines/ViewWindow.h"
#include "visu/pipelines/ViewServices.h"
#include "visu/pipelines/VisuLayout.h"
#include "visu/pipelines/VisuTypes.h"

namespace {

CCutPlaneOriented* OrientedOf(CVisuVolume* volume) {
  CCutPlanes* planes = volume && volume->GetManager() ? volume->GetManager()->GetCutPlanes() : nullptr;
  return dynamic_cast<CCutPlaneOriented*>(planes ? planes->GetCutPlane(kCutPlaneOriented) : nullptr);
}

CPipelineOriented* DataOf(CVisuVolume* volume, int k) {
  return k == 0 ? volume->GetOrientedPipelineData11()
                : k == 1 ? volume->GetOrientedPipelineData12() : volume->GetOrientedPipelineData13();
}

double Dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void Normal(const double m[16], double n[3]) {
  const double length = std::sqrt(m[2] * m[2] + m[6] * m[6] + m[10] * m[10]);
  n[0] = m[2] / length;
  n[1] = m[6] / length;
  n[2] = m[10] / length;
}

// Signed distance of `p` from the plane of reslice matrix `m`.
double PlaneDistance(const double m[16], const double p[3]) {
  double n[3];
  Normal(m, n);
  const double d[3] = {p[0] - m[3], p[1] - m[7], p[2] - m[11]};
  return Dot(d, n);
}

}  // namespace

// The box is the square the planes turn in: the largest face diagonal around the volume's
// centre, in the volume's world (spacing applied), its bounds widened by 0.001.
TEST(CutPlaneOriented, BoxIsTheLargestFaceDiagonalAroundTheCentre) {
  struct Case {
    double spacing, size, centre[3];
  };
  // 40 x 30 x 20 voxels: the largest face is 40 x 30 voxels.
  const Case cases[] = {{1.0, 50.0, {19.5, 14.5, 9.5}}, {0.5, 25.0, {9.75, 7.25, 4.75}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.spacing);
    pltest::ScopedVisuVolume volume({40, 30, 20, {c.spacing, c.spacing, c.spacing}, 1000, 2000}, 1000);
    ASSERT_NE(volume.v, nullptr);
    CCutPlaneOriented* oriented = OrientedOf(volume.v);
    ASSERT_NE(oriented, nullptr) << "the factory makes the oriented kind";
    ASSERT_TRUE(oriented->Build(false));
    EXPECT_NEAR(oriented->GetOrientedPlaneSize(), c.size, 1e-9);
    EXPECT_TRUE(oriented->IsInsideBox(c.centre));
    for (int axis = 0; axis < 3; ++axis)
      for (double sign : {-1.0, 1.0}) {
        double p[3] = {c.centre[0], c.centre[1], c.centre[2]};
        p[axis] = c.centre[axis] + sign * (c.size / 2 + 0.001);
        EXPECT_TRUE(oriented->IsInsideBox(p)) << axis << " " << sign;
        p[axis] = c.centre[axis] + sign * (c.size / 2 + 0.002);
        EXPECT_FALSE(oriented->IsInsideBox(p)) << axis << " " << sign;
      }
  }
}

// A point outside the box comes back onto it along the direction through the planes' centre, on
// the side it left by; a point inside stays.
TEST(CutPlaneOriented, ClampBringsPointsBackAlongTheLineThroughTheCentre) {
  pltest::ScopedVisuVolume volume({40, 30, 20, {1, 1, 1}, 1000, 2000}, 1000);
  ASSERT_NE(volume.v, nullptr);
  CCutPlaneOriented* oriented = OrientedOf(volume.v);
  ASSERT_NE(oriented, nullptr);
  ASSERT_TRUE(oriented->Build(false));
  ASSERT_TRUE(oriented->Reset());
  const double c[3] = {19.5, 14.5, 9.5}, h = 25.0, r = std::sqrt(0.5);
  double centre[3];
  oriented->GetCenter(centre);
  for (int i = 0; i < 3; ++i) ASSERT_DOUBLE_EQ(centre[i], c[i]) << "reset to the volume's centre";
  struct Case {
    const char* what;
    double centre[3], point[3], direction[3], expected[3];
  };
  const Case cases[] = {
      {"inside: unchanged", {19.5, 14.5, 9.5}, {30, 20, 0}, {1, 0, 0}, {30, 20, 0}},
      {"beyond +x", {19.5, 14.5, 9.5}, {60, 14.5, 9.5}, {1, 0, 0}, {c[0] + h, 14.5, 9.5}},
      {"beyond -x, direction +x", {19.5, 14.5, 9.5}, {-40, 14.5, 9.5}, {1, 0, 0}, {c[0] - h, 14.5, 9.5}},
      {"diagonal", {19.5, 14.5, 9.5}, {-80, -80, 9.5}, {r, r, 0}, {c[0] - h, c[1] - h, 9.5}},
      // From a centre off the middle the line is followed, not the axis through the middle.
      {"off-centre", {24.5, 14.5, 9.5}, {24.5, 70, 9.5}, {0, 1, 0}, {24.5, c[1] + h, 9.5}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    oriented->SetOrientedCenter(k.centre);
    double p[3] = {k.point[0], k.point[1], k.point[2]};
    oriented->ClampToBox(p, k.direction);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(p[i], k.expected[i], 1e-9) << i;
  }
}

namespace {

class OrientedViews : public pltest::LayoutTest {
 protected:
  OrientedViews() : LayoutTest(600, 200) {}
  // 40 x 30 x 20 voxels of one value in the three oriented views.
  void Open(double spacing) {
    OpenViews(
        {40, 30, 20, {spacing, spacing, spacing}, 1000, 2000},
        [](int, int, int) { return uint16_t(1000); }, pltest::kThreeOrientedViews);
    ASSERT_FALSE(HasFatalFailure());
    for (int k = 0; k < 3; ++k) {
      m_views[k] = m_manager->FindPipeline2D(PL_O1 + k);
      ASSERT_NE(m_views[k], nullptr);
      m_views[k]->Render(true);
    }
    m_oriented = OrientedOf(m_volume);
    ASSERT_NE(m_oriented, nullptr);
  }
  void Axes(int k, double m[16]) const { ASSERT_TRUE(m_oriented->GetOrientedAxes(k, m)); }

  CPipeline2D* m_views[3] = {nullptr, nullptr, nullptr};
  CCutPlaneOriented* m_oriented = nullptr;
};

}  // namespace

// Reset puts the three views' planes on their preset axes through the volume's centre and keeps
// them in the context; the lines where two planes meet lie in both; stored axes come back.
TEST_F(OrientedViews, ResetRestoreAndMeetingLines) {
  Open(0.5);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(m_oriented->Build(false));
  ASSERT_TRUE(m_oriented->Reset());
  CContextVolume* context = m_manager->GetContext();
  EXPECT_EQ(context->orientedActive, 1);
  const double centre[3] = {9.75, 7.25, 4.75};
  const double normals[3][3] = {{1, 0, 0}, {0, -1, 0}, {0, 0, 1}};
  double m[3][16];
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    Axes(k, m[k]);
    double stored[16];
    ASSERT_TRUE(DataOf(m_volume, k)->GetResliceMatrix(stored));
    for (int i = 0; i < 16; ++i) EXPECT_DOUBLE_EQ(m[k][i], stored[i]) << "the view's own axes";
    double n[3];
    Normal(m[k], n);
    EXPECT_NEAR(Dot(n, normals[k]), 1.0, 1e-12);
    EXPECT_NEAR(PlaneDistance(m[k], centre), 0.0, 1e-9) << "through the centre";
  }
  // Meeting line k lies in both planes other than k and runs across the volume.
  vtkAlgorithmOutput* outputs[3];
  m_oriented->GetLineOutputs(&outputs[0], &outputs[1], &outputs[2]);
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    ASSERT_NE(outputs[k], nullptr);
    vtkPolyData* line = m_oriented->GetIntersection(k);
    ASSERT_GE(line->GetNumberOfPoints(), 2);
    EXPECT_EQ(line->GetNumberOfLines(), line->GetNumberOfPoints() - 1);
    double b[6];
    line->GetBounds(b);
    EXPECT_GT(b[2 * k + 1] - b[2 * k], 20.0 - 1e-6) << "as long as the largest face diagonal";
    for (vtkIdType j = 0; j < line->GetNumberOfPoints(); ++j) {
      EXPECT_NEAR(PlaneDistance(m[(k + 1) % 3], line->GetPoint(j)), 0.0, 1e-4);
      EXPECT_NEAR(PlaneDistance(m[(k + 2) % 3], line->GetPoint(j)), 0.0, 1e-4);
    }
  }
  // Plane 0 moved from the 3D side: stored, then put back from the context after a reset.
  const double p[3] = {12.0, 7.25, 4.75};
  ASSERT_EQ(m_oriented->MoveTo3D(0, p), 1);
  double moved[16];
  Axes(0, moved);
  EXPECT_NEAR(PlaneDistance(moved, p), 0.0, 1e-9);
  EXPECT_NEAR(m_oriented->GetIntersection(1)->GetPoint(0)[0], 12.0, 1e-4) << "lines follow";
  ASSERT_TRUE(m_oriented->Reset());
  context->SetOrientedMatrix(0, moved);
  ASSERT_TRUE(m_oriented->RestoreAxes());
  double restored[16];
  ASSERT_TRUE(DataOf(m_volume, 0)->GetResliceMatrix(restored));
  for (int i = 0; i < 16; ++i) EXPECT_DOUBLE_EQ(restored[i], moved[i]) << i;
  EXPECT_FALSE(m_oriented->GetOrientedAxes(3, moved));
}

// A turn in the axial oriented view turns the two other planes about its normal through the
// centre, and they keep crossing where the view draws their cut lines.
TEST_F(OrientedViews, RotationTurnsTheOtherPlanesAboutTheViewNormalThroughTheCentre) {
  Open(1.0);
  ASSERT_FALSE(HasFatalFailure());
  CPipeline2D* view = m_views[2];
  // The centre off the middle first: the turn is about the centre, not about the middle.
  const double centre[3] = {24.0, 10.0, 9.5};
  ASSERT_EQ(m_oriented->MoveTo3D(0, centre), 1);
  ASSERT_EQ(m_oriented->MoveTo3D(1, centre), 1);
  double before[3][16];
  for (int k = 0; k < 3; ++k) Axes(k, before[k]);
  const double angle = 0.5;
  m_oriented->Rotate(view, 0, angle);
  view->RotateCutLines(angle, true);  // what the drag does to the view's own lines
  double n[3];
  ASSERT_TRUE(view->UpdateTransform()->GetNormal(n));
  EXPECT_NEAR(std::fabs(n[2]), 1.0, 1e-12);
  double moved[3];
  m_oriented->GetRotation()->TransformPoint(centre, moved);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(moved[i], centre[i], 1e-9) << "the centre stays";
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    double after[16], n0[3], n1[3];
    Axes(k, after);
    Normal(before[k], n0);
    Normal(after, n1);
    EXPECT_NEAR(PlaneDistance(after, centre), 0.0, 1e-9);
    if (k == 2) {
      EXPECT_NEAR(Dot(n0, n1), 1.0, 1e-12) << "the view's own plane stays";
      continue;
    }
    EXPECT_NEAR(Dot(n0, n1), std::cos(angle), 1e-9);
    // Turned about the view's normal by the angle, counter-clockwise seen from the normal.
    const double cross[3] = {n0[1] * n1[2] - n0[2] * n1[1], n0[2] * n1[0] - n0[0] * n1[2],
                             n0[0] * n1[1] - n0[1] * n1[0]};
    EXPECT_NEAR(Dot(cross, n), std::sin(angle), 1e-9);
  }
  // Each cut line of the view runs along the trace of the plane it stands for.
  CTransform* transform = view->GetViewTransform();
  for (int line = 0; line < 2; ++line) {
    SCOPED_TRACE(line);
    const int k = GetPipelineTypeOfAxis(view, line) - PL_O1;
    double m[16], nk[3];
    Axes(k, m);
    Normal(m, nk);
    double d[2];
    ASSERT_TRUE(view->GetCutLineDirection(line, true, d));
    const double dv[4] = {d[0], d[1], 0, 0};
    double dw[4];
    transform->GetMatrix()->MultiplyPoint(dv, dw);
    EXPECT_NEAR(Dot(dw, nk), 0.0, 1e-9) << "the line lies in its plane";
  }
}

namespace {

// The row (or column) of the view's window where a line of `rgb` crosses column (row) `at`;
// -1 when none does.
int FindLine(const pltest::Pixels& pixels, const double rgb[3], bool alongY, int at) {
  const int count = alongY ? pixels.height : pixels.width;
  int best = -1, bestDistance = 60;
  for (int i = 0; i < count; ++i) {
    const unsigned char* p = alongY ? pixels.At(at, i) : pixels.At(i, at);
    const int distance = std::abs(p[0] - int(rgb[0] * 255)) + std::abs(p[1] - int(rgb[1] * 255)) +
                         std::abs(p[2] - int(rgb[2] * 255));
    if (distance < bestDistance) {
      bestDistance = distance;
      best = i;
    }
  }
  return best;
}

}  // namespace

// Dragging a cut line of the first oriented view moves the plane it stands for: the view of
// that plane shows another slice and the third view draws that plane's line where it now is.
TEST_F(OrientedViews, DraggedLineMovesThePlaneAndTheOtherViewsFollow) {
  Open(1.0);
  ASSERT_FALSE(HasFatalFailure());
  auto* callback = m_manager->GetCallbacks()->Get<CCutPlanesCallback2D>(VisuCallbackKind::CutPlanes2D);
  ASSERT_NE(callback, nullptr);
  for (CPipeline2D* v : m_views) {
    v->SetFullCutLines(true);
    v->Render(true);
  }
  CPipeline2D* source = m_views[0];
  for (int line = 0; line < 2; ++line) {
    SCOPED_TRACE(line);
    const int row = GetPipelineTypeOfAxis(source, line);
    ASSERT_TRUE(row == PL_O2 || row == PL_O3);
    const int k = row - PL_O1;
    // The third view: neither the source nor the moved plane's own view.
    CPipeline2D* third = m_views[3 - k];
    int thirdLine = -1;
    for (int i = 0; i < 2; ++i)
      if (GetPipelineTypeOfAxis(third, i) == row) thirdLine = i;
    ASSERT_GE(thirdLine, 0);
    double rgb[3];
    GetPipelineTypeColor(row, rgb);  // the colour the views draw the line in
    const int* size = third->GetRenderer()->GetSize();
    // A vertical line is looked for along a row, a horizontal one along a column.
    const bool alongY = thirdLine == 1;
    const int at = (alongY ? size[0] : size[1]) / 3;
    third->Render(true);
    const int shownBefore = FindLine(pltest::Grab(third->GetRenderWindow()), rgb, alongY, at);
    ASSERT_GE(shownBefore, 0) << "the line is drawn";
    double before[16];
    Axes(k, before);

    double a[3], b[3];
    ASSERT_TRUE(source->GetCutLineEnds(line, a, b));
    // Away from the crossing, where only this line is.
    const int from[2] = {int(std::lround(0.7 * a[0] + 0.3 * b[0])), int(std::lround(0.7 * a[1] + 0.3 * b[1]))};
    int by[2] = {0, 0};
    by[line] = 15;
    vtkRenderWindowInteractor* interactor = source->GetInteractor();
    pltest::RaiseAt(interactor, vtkCommand::LeftButtonPressEvent, from[0], from[1]);
    ASSERT_TRUE(callback->IsDragging());
    for (int s = 1; s <= 5; ++s)
      pltest::RaiseAt(interactor, vtkCommand::MouseMoveEvent, from[0] + by[0] * s / 5,
                      from[1] + by[1] * s / 5);
    pltest::RaiseAt(interactor, vtkCommand::LeftButtonReleaseEvent, from[0] + by[0], from[1] + by[1]);

    double after[16], n[3];
    Axes(k, after);
    Normal(before, n);
    const double step[3] = {after[3] - before[3], after[7] - before[7], after[11] - before[11]};
    const double shift = std::fabs(Dot(step, n));
    // 15 pixels of the source view, in millimetres.
    EXPECT_NEAR(shift, 15.0 / source->GetPixelsPerUnit(), 1.0 / source->GetPixelsPerUnit() + 1e-6)
        << "the plane moved with the mouse";
    double centre[3];
    m_oriented->GetCenter(centre);
    EXPECT_NEAR(PlaneDistance(after, centre), 0.0, 1e-9) << "through the new centre";
    // Let go, the views that drew the held plane's line whole draw end ticks again; drawn whole
    // once more, the line is found away from its ends.
    EXPECT_FALSE(third->AreCutLinesFull());
    third->SetFullCutLines(true);
    third->Render(true);
    const int shownAfter = FindLine(pltest::Grab(third->GetRenderWindow()), rgb, alongY, at);
    EXPECT_NEAR(std::abs(shownAfter - shownBefore), 15.0 * third->GetPixelsPerUnit() / source->GetPixelsPerUnit(), 2.0)
        << "the third view draws the plane's line where it went";
    // The source view's own lines cross at the new centre.
    double c[3];
    ASSERT_TRUE(source->GetCutLinesCenter(c));
    double w[3];
    ASSERT_TRUE(source->GetViewTransform()->ViewToWorld(c, w));
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(w[i], centre[i], 1e-6);
  }
  pltest::SavePng(pltest::Grab(m_views[2]->GetRenderWindow()), "oriented_lines_followed");
}

// The crossing moved in one oriented view carries both planes it shows through the point; a
// point beyond the box moves nothing.
TEST_F(OrientedViews, CrossingMovesBothPlanesAndPointsBeyondTheBoxAreIgnored) {
  Open(1.0);
  ASSERT_FALSE(HasFatalFailure());
  CPipeline2D* view = m_views[0];
  CCutPlanes* planes = m_manager->GetCutPlanes();
  ASSERT_NE(view->UpdateTransform(), nullptr);
  double c[3];
  ASSERT_TRUE(view->GetCutLinesCenter(c));
  const double at[3] = {c[0] + 6.0, c[1] - 4.0, 0.0};
  double w[3];
  ASSERT_TRUE(view->GetViewTransform()->ViewToWorld(at, w));
  EXPECT_EQ(planes->HandleOrientedInteraction(view, -1, at, false), 1);
  double centre[3];
  m_oriented->GetCenter(centre);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(centre[i], w[i], 1e-9);
  for (int k = 0; k < 3; ++k) {
    double m[16];
    Axes(k, m);
    EXPECT_NEAR(PlaneDistance(m, w), 0.0, 1e-9) << k;
  }
  // The two other views draw their lines crossing there.
  for (int k : {1, 2}) {
    double crossing[3], world[3];
    ASSERT_TRUE(m_views[k]->GetCutLinesCenter(crossing));
    ASSERT_TRUE(m_views[k]->UpdateTransform()->ViewToWorld(crossing, world));
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(world[i], w[i], 1e-6) << k << " " << i;
  }
  // Far outside the box (its half side is 25 mm): ignored.
  double before[3][16];
  for (int k = 0; k < 3; ++k) Axes(k, before[k]);
  const double far[3] = {c[0] + 200.0, c[1], 0.0};
  planes->HandleOrientedInteraction(view, 0, far, false);
  for (int k = 0; k < 3; ++k) {
    double m[16];
    Axes(k, m);
    for (int i = 0; i < 16; ++i) EXPECT_DOUBLE_EQ(m[i], before[k][i]) << k << " " << i;
  }
}
