// The panoramic family on a real layout: the 3D view draws the axial plane, the panoramic and
// path surfaces and their traces where the curved plane stands; in the panoramic view the mouse
// tilts the path sections and resizes or carries the path window.
#include <gtest/gtest.h>

#include <vtkActor.h>
#include <vtkActor2D.h>
#include <vtkCamera.h>
#include <vtkCommand.h>
#include <vtkLineSource.h>
#include <vtkPlaneSource.h>
#include <vtkPoints.h>
#include <vtkPolyDataMapper.h>
#include <vtkPolyData.h>
#include <vtkRenderWindow.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>
#include <vtkUnsignedCharArray.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "PlanesTestSupport.h"
#include "visu/core/CVisuManager.h"
#include "visu/core/CVisuVolume.h"
#include "visu/core/VisuGuiThread.h"
#include "visu/core/Volume3DCharger.h"
#include "visu/interaction/CutPlaneCurved.h"
#include "visu/interaction/CutPlanes.h"
#include "visu/interaction/CutPlanesCallback2D.h"
#include "visu/interaction/PlanesRepresentation3DCurved.h"
#include "visu/interaction/VisuCallbacks.h"
#include "visu/objects/GraphicObjectExchange.h"
#include "visu/objects/Resample.h"
#include "visu/objects/RootCanal.h"
#include "visu/pipelines/Pipeline2DCurved.h"
#include "visu/pipelines/Pipeline3D.h"
#include "visu/pipelines/PipelineCurved.h"
#include "visu/pipelines/ViewWindow.h"
#include "visu/pipelines/VisuLayout.h"
#include "visu/pipelines/VisuTypes.h"
#include "vtkext/ImagePlane.h"
#include "EndEventRecorder.h"

namespace {

const char kPanoramicPlanesLayout[] =
    "<LayoutDescription><LayoutType type=\"LYT_PANORAMIC\"/><Group>"
    "<View type=\"PL_PANO\" posX=\"0\" posY=\"0\" sizeX=\"0.5\" sizeY=\"1\"/>"
    "<View type=\"PL_PATH\" posX=\"0.5\" posY=\"0\" sizeX=\"0.2\" sizeY=\"1\"/>"
    "<View type=\"PL_3D\" posX=\"0.7\" posY=\"0\" sizeX=\"0.3\" sizeY=\"1\"/>"
    "</Group></LayoutDescription>";

constexpr double kQuarterTurn = 0.7853981633974483;

// 48 x 40 x 20 voxels of 0.5 mm with an arch drawn on it; a panoramic, a path and a 3D view.
class PanoramicPlanes : public pltest::LayoutTest {
 protected:
  PanoramicPlanes() : LayoutTest(640, 220) {}
  void SetUp() override {
    OpenViews(pltest::SmallVolume(),
              [](int x, int y, int) { return uint16_t(800 + 30 * x + 20 * y); }, kPanoramicPlanesLayout);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(pltest::DrawArch(m_volume));
    m_pano = dynamic_cast<CPipeline2DPano*>(m_manager->FindPipeline2D(PL_PANO));
    m_view3D = m_manager->FindPipeline3D(PL_3D);
    ASSERT_NE(m_pano, nullptr);
    ASSERT_NE(m_view3D, nullptr);
    m_planes = m_manager->GetCutPlanes();
    m_curved = dynamic_cast<CCutPlaneCurved*>(m_planes->GetCutPlane(kCutPlaneCurved));
    ASSERT_NE(m_curved, nullptr);
    m_pano->Render(true);
    m_view3D->Render(true);
  }
  CPlanesRepresentation3DCurved* Drawing() const {
    return dynamic_cast<CPlanesRepresentation3DCurved*>(m_view3D->GetPlanesRepresentation());
  }
  CPipelinePath* Path() const { return m_volume->GetPathPipelineData(); }
  // Display position of a point of the panoramic view's world.
  void PanoToDisplay(double x, double y, int out[2]) const {
    vtkRenderer* r = m_pano->GetOverlayRenderer();
    r->SetWorldPoint(x, y, 0, 1);
    r->WorldToDisplay();
    double d[3];
    r->GetDisplayPoint(d);
    out[0] = static_cast<int>(std::lround(d[0]));
    out[1] = static_cast<int>(std::lround(d[1]));
  }
  CCutPlanesCallback2D* Callback() const {
    return m_manager->GetCallbacks()->Get<CCutPlanesCallback2D>(VisuCallbackKind::CutPlanes2D);
  }

  CPipeline2DPano* m_pano = nullptr;
  CPipeline3D* m_view3D = nullptr;
  CCutPlanes* m_planes = nullptr;
  CCutPlaneCurved* m_curved = nullptr;
};

}  // namespace

TEST_F(PanoramicPlanes, TheDrawingFollowsTheCurvedPlane) {
  CPlanesRepresentation3DCurved* drawing = Drawing();
  ASSERT_NE(drawing, nullptr) << "the panoramic layout's 3D view draws the curved planes";
  // The ribbon the panoramic data builds stands on the displayed curve over the volume's height:
  // rows of the curve resampled for the ribbon, one above the other.
  vtkPolyData* ribbon = drawing->GetSurface(CPlanesRepresentation3DCurved::kPano);
  vtkPoints* curve = m_volume->GetPanoPipelineData()->GetOffsetCurve();
  double b[6];
  ribbon->GetBounds(b);
  EXPECT_DOUBLE_EQ(b[4], 0.0);
  EXPECT_DOUBLE_EQ(b[5], 9.5);
  vtkIdType columns = 0;
  for (double p[3]; columns < ribbon->GetNumberOfPoints(); ++columns) {
    ribbon->GetPoint(columns, p);
    if (p[2] != b[4]) break;
    double nearest = 1e9;
    for (vtkIdType k = 0; k < curve->GetNumberOfPoints(); ++k) {
      double q[3];
      curve->GetPoint(k, q);
      nearest = std::min(nearest, std::hypot(p[0] - q[0], p[1] - q[1]));
    }
    EXPECT_LT(nearest, 1.0) << "ribbon point " << columns << " lies on the curve";
  }
  ASSERT_GE(columns, 2);
  EXPECT_LE(columns, curve->GetNumberOfPoints());
  EXPECT_EQ(ribbon->GetNumberOfPoints() % columns, 0);
  EXPECT_GE(ribbon->GetNumberOfPoints() / columns, 2);
  EXPECT_EQ(ribbon->GetNumberOfPolys(), 2 * (columns - 1) * (ribbon->GetNumberOfPoints() / columns - 1));
  // The path section is a rectangle across the arch at the path position.
  vtkPolyData* section = drawing->GetSurface(CPlanesRepresentation3DCurved::kPath);
  ASSERT_EQ(section->GetNumberOfPoints(), 4);
  double before[6];
  section->GetBounds(before);

  // A new axial level: the axial plane and both traces go to it.
  m_planes->HandleInteraction(m_pano, 1, 15, false);
  EXPECT_DOUBLE_EQ(drawing->GetAxialPlane()->GetPlaneSource()->GetCenter()[2], 7.5);
  ASSERT_EQ(drawing->GetIntersection(0)->GetNumberOfPoints(), columns);
  ASSERT_EQ(drawing->GetIntersection(1)->GetNumberOfPoints(), 2);
  for (int i : {0, 1}) {
    drawing->GetIntersection(i)->GetBounds(b);
    EXPECT_DOUBLE_EQ(b[4], 7.5) << i;
    EXPECT_DOUBLE_EQ(b[5], 7.5) << i;
  }
  // The path moved along the arch: the section follows.
  m_planes->HandleInteraction(m_pano, 0, 5, false);
  double after[6];
  section->GetBounds(after);
  EXPECT_GT(std::fabs(after[0] - before[0]) + std::fabs(after[2] - before[2]), 1.0);

  // Mode 1 keeps outlines, traces and the axial plane; the surfaces have nothing to draw.
  vtkRenderer* renderer = m_view3D->GetRenderer();
  EXPECT_TRUE(m_view3D->SetPlanesMode(1));
  for (int s : {0, 1}) {
    EXPECT_EQ(drawing->GetSurfaceActor(s)->GetMapper(), nullptr) << s;
    EXPECT_TRUE(renderer->HasViewProp(drawing->GetOutlineActor(s))) << s;
    EXPECT_TRUE(renderer->HasViewProp(drawing->GetIntersectionActor(s))) << s;
  }
  EXPECT_TRUE(m_view3D->SetPlanesMode(2));
  EXPECT_NE(drawing->GetSurfaceActor(1)->GetMapper(), nullptr);

  // On screen: looking down, the ribbon is drawn textured where the curve runs.
  vtkCamera* camera = renderer->GetActiveCamera();
  camera->SetFocalPoint(12, 10, 5);
  camera->SetPosition(12, 10, 60);
  camera->SetViewUp(0, 1, 0);
  renderer->ResetCameraClippingRange();
  m_view3D->Render(true);
  const pltest::Pixels shot = pltest::Grab(m_view3D->GetRenderWindow());
  pltest::SavePng(shot, "panoramic_planes_3d");
  double mid[3];
  drawing->GetIntersection(0)->GetPoint(columns / 2, mid);
  renderer->SetWorldPoint(mid[0], mid[1], 9.5, 1);
  renderer->WorldToDisplay();
  double d[3];
  renderer->GetDisplayPoint(d);
  const int* origin = renderer->GetOrigin();
  const unsigned char* px = shot.At(static_cast<int>(d[0]) - origin[0] + origin[0],
                                    static_cast<int>(d[1]));
  EXPECT_GT(px[0] + px[1] + px[2], 60) << "the ribbon's top edge is drawn";
}

TEST_F(PanoramicPlanes, RotationHandleTiltsThePathWithinAQuarterTurn) {
  CCutPlanesCallback2D* callback = Callback();
  ASSERT_NE(callback, nullptr);
  // A second panoramic layout on the volume (a detached window) turns its path line too.
  COffscreenViewWindow otherHost{320, 160};
  std::unique_ptr<CVisuLayout> other = pltest::OpenLayout(
      m_volume, otherHost,
      "<LayoutDescription><LayoutType type=\"LYT_PANORAMIC\"/><Group>"
      "<View type=\"PL_PANO\" posX=\"0\" posY=\"0\" sizeX=\"0.7\" sizeY=\"1\"/>"
      "<View type=\"PL_PATH\" posX=\"0.7\" posY=\"0\" sizeX=\"0.3\" sizeY=\"1\"/>"
      "</Group></LayoutDescription>");
  ASSERT_NE(other, nullptr);
  CPipeline2D* otherPano = nullptr;
  for (CPipelineWnd* v : other->GetViews())
    if (v->GetPipelineType() == PL_PANO) otherPano = dynamic_cast<CPipeline2D*>(v);
  ASSERT_NE(otherPano, nullptr);
  vtkRenderWindowInteractor* interactor = m_pano->GetInteractor();
  ASSERT_NE(m_pano->GetRotationHandleActor(0), nullptr);
  double a[3], b[3];
  ASSERT_TRUE(m_pano->GetCutLineEnds(0, a, b));
  // The disc 18 pixels right of the line's upper end.
  const double* top = a[1] > b[1] ? a : b;
  const int at[2] = {static_cast<int>(std::lround(top[0] + 18)), static_cast<int>(std::lround(top[1])) - 2};
  visutest::EndEventRecorder monitor(m_manager->GetEventMonitor());
  const size_t events = 0;
  pltest::RaiseAt(interactor, vtkCommand::LeftButtonPressEvent, at[0], at[1]);
  ASSERT_TRUE(callback->IsRotating());
  ASSERT_NE(callback->GetCentreMarker(), nullptr) << "the centre of the turn is marked";
  EXPECT_TRUE(m_pano->GetOverlayRenderer()->HasViewProp(callback->GetCentreMarker()));
  // Far round to the right: the tilt stops at a quarter turn.
  for (int k = 1; k <= 30; ++k)
    pltest::RaiseAt(interactor, vtkCommand::MouseMoveEvent, at[0] + 10 * k, at[1] - 3 * k);
  EXPECT_NEAR(std::fabs(m_planes->GetPathAngle()), kQuarterTurn, 1e-12);
  EXPECT_NEAR(std::fabs(Path()->GetObliqueAngle()), kQuarterTurn, 1e-12);
  EXPECT_NEAR(std::fabs(m_curved->GetResample()->GetObliqueAngle()), kQuarterTurn, 1e-12);
  // The drawn line leans the way the mouse went: its top end moved right.
  double a2[3], b2[3];
  m_pano->GetCutLineEnds(0, a2, b2);
  const double* top2 = a2[1] > b2[1] ? a2 : b2;
  EXPECT_GT(top2[0], top[0] + 5);
  double own[2], theirs[2];
  ASSERT_TRUE(m_pano->GetCutLineDirection(0, false, own));
  ASSERT_TRUE(otherPano->GetCutLineDirection(0, false, theirs));
  EXPECT_GT(std::fabs(own[0]), 0.1);
  EXPECT_NEAR(theirs[0], own[0], 1e-9);
  EXPECT_NEAR(theirs[1], own[1], 1e-9);
  m_manager->RemoveLayout(other.get());
  other.reset();
  pltest::RaiseAt(interactor, vtkCommand::LeftButtonReleaseEvent, at[0] + 300, at[1] - 90);
  EXPECT_FALSE(callback->IsRotating());
  EXPECT_EQ(callback->GetCentreMarker(), nullptr);
  ASSERT_EQ(monitor.events.size(), events + 1) << "a rotation ends with the end event too";
  pltest::SavePng(pltest::Grab(m_pano->GetRenderWindow()), "panoramic_tilted");
}

TEST_F(PanoramicPlanes, WindowHandlesResizeWithTheLeftButtonAndCarryWithTheRight) {
  CCutPlanesCallback2D* callback = Callback();
  ASSERT_NE(callback, nullptr);
  vtkRenderWindowInteractor* interactor = m_pano->GetInteractor();
  ASSERT_TRUE(Path()->SetHeightRange(3, 19));
  ASSERT_TRUE(Path()->SetHeight(7));
  Path()->SetHeightPos(10);
  ASSERT_TRUE(m_curved->UpdatePathWindowLines(1));
  m_pano->Render(true);
  ASSERT_NE(Drawing(), nullptr);
  auto sectionHeight = [this] {
    double b[6];
    Drawing()->GetSurface(0)->GetBounds(b);
    return b[5] - b[4];
  };
  // The window's end of drag shows the section in the 3D view.
  ASSERT_TRUE(m_curved->RefreshPathViews(m_pano, 1, false));
  const double sectionBefore = sectionHeight();
  // The upper line's triangle at the right end of the window line.
  vtkLineSource* upper = m_curved->GetWindowLine(1);
  int at[2];
  PanoToDisplay(upper->GetPoint2()[0], upper->GetPoint2()[1], at);
  pltest::RaiseAt(interactor, vtkCommand::MouseMoveEvent, at[0], at[1]);
  EXPECT_EQ(callback->GetCursor(), 6);
  pltest::RaiseAt(interactor, vtkCommand::LeftButtonPressEvent, at[0], at[1]);
  ASSERT_EQ(callback->GetBoundaryHandle(), 1);
  EXPECT_TRUE(m_pano->GetCurveOverlayActor(0, 1)->GetVisibility()) << "the dragged line shows";
  for (int k = 1; k <= 4; ++k)
    pltest::RaiseAt(interactor, vtkCommand::MouseMoveEvent, at[0], at[1] + 3 * k);
  pltest::RaiseAt(interactor, vtkCommand::LeftButtonReleaseEvent, at[0], at[1] + 12);
  EXPECT_GT(Path()->GetHeight(), 7) << "the window grew";
  EXPECT_GT(sectionHeight(), sectionBefore) << "the 3D view's section grew with it";
  EXPECT_FALSE(m_pano->GetCurveOverlayActor(0, 1)->GetVisibility());
  const double height = Path()->GetHeight(), centre = Path()->GetHeightPos();

  // The right button carries the whole window down, its height kept.
  PanoToDisplay(upper->GetPoint2()[0], upper->GetPoint2()[1], at);
  pltest::RaiseAt(interactor, vtkCommand::RightButtonPressEvent, at[0], at[1]);
  ASSERT_TRUE(callback->IsDragging());
  for (int k = 1; k <= 4; ++k)
    pltest::RaiseAt(interactor, vtkCommand::MouseMoveEvent, at[0], at[1] - 3 * k);
  // A left release during the carry is swallowed and ends nothing.
  pltest::RaiseAt(interactor, vtkCommand::LeftButtonReleaseEvent, at[0], at[1] - 12);
  EXPECT_TRUE(callback->IsDragging());
  pltest::RaiseAt(interactor, vtkCommand::RightButtonReleaseEvent, at[0], at[1] - 12);
  EXPECT_FALSE(callback->IsDragging());
  EXPECT_DOUBLE_EQ(Path()->GetHeight(), height);
  EXPECT_LT(Path()->GetHeightPos(), centre);
}

// A canal standing across the arch is cut by the curved panoramic surface, not by a flat plane:
// its section lies at the column where the curve crosses the canal, over the canal's heights.
TEST_F(PanoramicPlanes, RootCanalSectionFollowsTheCurve) {
  std::unique_ptr<CRootCanal> canal(CRootCanal::New());
  ASSERT_NE(canal, nullptr);
  const double spacing[3] = {0.5, 0.5, 0.5};
  canal->SetSpacing(spacing);
  // Upright at the arch's apex (voxel 24, 8), from slice 4 to slice 16.
  const double low[3] = {24, 8, 4}, high[3] = {24, 8, 16};
  ASSERT_NE(canal->AddPoint(low), nullptr);
  ASSERT_NE(canal->AddPoint(high), nullptr);
  vtkPoints* columns = m_pano->GetPano()->GetOffsetCurve();
  ASSERT_NE(columns, nullptr);
  int apex = -1;
  double best = 1e9;
  for (vtkIdType i = 0; i < columns->GetNumberOfPoints(); ++i) {
    const double* p = columns->GetPoint(i);
    const double d = std::hypot(p[0] - 12.0, p[1] - 4.0);
    if (d < best) {
      best = d;
      apex = static_cast<int>(i);
    }
  }
  vtkNew<vtkPolyDataMapper> mapper;
  ASSERT_TRUE(canal->IntersectWithView(m_pano, nullptr, mapper));
  double b[6];
  mapper->GetInput()->GetBounds(b);
  // Across the curve the tube is 2.5 mm wide: within two columns of the apex.
  EXPECT_GT(b[0], apex - 2.0);
  EXPECT_LT(b[1], apex + 2.0);
  EXPECT_LT(b[0], apex);
  EXPECT_GT(b[1], apex);
  // Its heights in millimetres: slices 4 to 16 of 0.5 mm (the tube's ends are flat).
  EXPECT_NEAR(b[2], 2.0, 0.05);
  EXPECT_NEAR(b[3], 8.0, 0.05);
  // Moved away from the surface (two millimetres behind it) it is not cut.
  const double behind[2][3] = {{24, 2, 4}, {24, 2, 16}};
  std::unique_ptr<CRootCanal> away(CRootCanal::New());
  away->SetSpacing(spacing);
  away->AddPoint(behind[0]);
  away->AddPoint(behind[1]);
  vtkNew<vtkPolyDataMapper> none;
  EXPECT_FALSE(away->IntersectWithView(m_pano, nullptr, none));
}
