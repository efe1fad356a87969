// Cut planes moved by the mouse on the demo head, as a user does: while a cut line of a 2D view or
// a plane of the 3D view is held, the other views draw the matching cut lines across the whole
// view, and as end ticks again once it is let go; the path sections tilted in the panoramic view
// stand upright again after Reset on the planes panel.
#include <gtest/gtest.h>

#include <wx/aui/auibook.h>
#include <wx/uiaction.h>

#include <vtkGenericOpenGLRenderWindow.h>
#include <vtkPlaneSource.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "DemoHeadWindow.h"
#include "GuiTestSupport.h"
#include "gui/canvas/VtkGLPanel.h"
#include "gui/shell/MainFrame.h"
#include "appcore/access/AccessController.h"
#include "gui/tools/ToolAdjustment.h"
#include "gui/tools/ToolAdjustmentPlanes.h"
#include "gui/tools/ToolFunction.h"
#include "gui/views/Canvas3D.h"
#include "gui/views/ViewKinds.h"
#include "visu/core/CVisuManager.h"
#include "visu/core/CVisuVolume.h"
#include "visu/interaction/CutPlanes.h"
#include "visu/interaction/PlanesRepresentation3DPlanes.h"
#include "visu/pipelines/Pipeline2D.h"
#include "visu/pipelines/Pipeline3D.h"
#include "visu/pipelines/VisuTypes.h"
#include "vtkext/ImagePlane.h"
#include "widgets/basics/Button.h"

namespace {

// A point of a view in its panel's pixels from the top left.
struct PanelPoint {
  double x = 0, y = 0;
};

class CutPlaneDragDemo : public guitest::DemoHeadWindow {
 protected:
  CVisuManager* Manager() {
    CVisuVolume* volume = Canvas() ? Canvas()->GetVolume() : nullptr;
    return volume ? volume->GetManager() : nullptr;
  }
  // The library's view drawing in the panel of a view kind of the current page.
  CPipelineWnd* View(int kind) {
    VtkGLPanel* panel = ViewPanel(kind);
    CVisuManager* manager = Manager();
    if (!panel || !manager) return nullptr;
    for (CPipelineWnd* view : manager->GetAllViews())
      if (view->GetRenderWindow() == static_cast<vtkRenderWindow*>(panel->GetRenderWindow())) return view;
    return nullptr;
  }
  CPipeline2D* View2D(int kind) { return dynamic_cast<CPipeline2D*>(View(kind)); }
  // A point of a view's overlay (display pixels, y from the bottom) in its panel.
  PanelPoint FromDisplay(CPipelineWnd* view, const double* p) {
    const int* origin = view->GetOverlayRenderer()->GetOrigin();
    const int height = view->GetRenderWindow()->GetSize()[1];
    return {p[0] + origin[0], height - 1 - (p[1] + origin[1])};
  }
  wxPoint OnScreen(int kind, const PanelPoint& p) {
    const wxRect r = ViewPanel(kind)->GetScreenRect();
    return {r.x + int(std::lround(p.x)), r.y + int(std::lround(p.y))};
  }
  // Pixels of the view's cut-line colours in the middle of the view, where a line drawn as end
  // ticks leaves nothing and a line drawn whole crosses.
  int MiddleLinePixels(int kind) {
    CPipeline2D* view = View2D(kind);
    double colours[2][3];
    std::vector<unsigned char> rgb;
    int w = 0, h = 0;
    if (!view || !Manager()->GetCutPlanes()->GetLineColors(view, colours[0], colours[1]) ||
        !Capture(kind, rgb, w, h))
      return -1;
    int count = 0;
    for (int y = h / 5; y < h - h / 5; ++y)
      for (int x = w / 5; x < w - w / 5; ++x) {
        const unsigned char* p = &rgb[3 * (size_t(y) * w + x)];
        for (const auto& c : colours) {
          int distance = 0;
          for (int k = 0; k < 3; ++k) distance += std::abs(int(p[k]) - int(std::lround(c[k] * 255)));
          if (distance < 60) {
            ++count;
            break;
          }
        }
      }
    return count;
  }
  void Press(const wxPoint& at, int button) {
    wxUIActionSimulator sim;
    sim.MouseMove(at);
    guitest::Sleep(0.1);
    sim.MouseDown(button);
    guitest::Sleep(0.2);
  }
  void MoveHeld(const wxPoint& from, const wxPoint& to) {
    wxUIActionSimulator sim;
    for (int step = 1; step <= 6; ++step) {
      sim.MouseMove(from + (to - from) * step / 6);
      guitest::Sleep(0.05);
    }
    guitest::Sleep(0.3);
  }
  void Release(int button) {
    wxUIActionSimulator sim;
    sim.MouseUp(button);
    guitest::Sleep(0.4);
  }
};

TEST_F(CutPlaneDragDemo, OtherViewsDrawWholeCutLinesWhileALineOrAPlaneIsHeld) {
  const std::string series = guitest::DemoHeadSeries();
  if (series.empty()) GTEST_SKIP() << "the demo tool or the example head CT is missing";
  ASSERT_TRUE(LoadShown(series));
  ASSERT_TRUE(guitest::WaitForViews(m_frame, 60));
  ASSERT_TRUE(WaitLit(kViewKind3D, 0.05, 90)) << "the head in the 3D view";
  guitest::Sleep(0.5);
  const int kinds2D[3] = {kViewKindAxial, kViewKindCoronal, kViewKindSagittal};
  for (int kind : kinds2D) {
    ASSERT_NE(View2D(kind), nullptr) << kind;
    EXPECT_LT(MiddleLinePixels(kind), 5) << "view kind " << kind << " shows its cut lines as ticks";
  }

  // The axial view's vertical line (the sagittal plane) taken by its upper tick and held: the
  // coronal view, which shows that plane as a line, draws its lines whole; the sagittal view,
  // which shows the plane itself, keeps its ticks.
  CPipeline2D* axial = View2D(kViewKindAxial);
  double a[3], b[3];
  ASSERT_TRUE(axial->GetCutLineEnds(0, a, b));
  const double length = std::hypot(b[0] - a[0], b[1] - a[1]);
  ASSERT_GT(length, 60);
  const double tick[3] = {a[0] + (b[0] - a[0]) * 9 / length, a[1] + (b[1] - a[1]) * 9 / length, 0};
  const wxPoint from = OnScreen(kViewKindAxial, FromDisplay(axial, tick));
  Press(from, wxMOUSE_BTN_LEFT);
  MoveHeld(from, from + wxPoint(25, 0));
  const int coronalHeld = MiddleLinePixels(kViewKindCoronal);
  const int sagittalHeld = MiddleLinePixels(kViewKindSagittal);
  Shot("cut-line-drag-held");
  Release(wxMOUSE_BTN_LEFT);
  std::printf("2D drag: coronal %d, sagittal %d line pixels in the middle while held\n", coronalHeld,
              sagittalHeld);
  const int coronalHeight = ViewPanel(kViewKindCoronal)->GetSize().y;
  EXPECT_GT(coronalHeld, coronalHeight / 3) << "the coronal view's lines cross it while the line is held";
  EXPECT_LT(sagittalHeld, 5);
  EXPECT_LT(MiddleLinePixels(kViewKindCoronal), 5) << "ticks again once let go";
  Shot("cut-line-drag-released");

  // A plane of the 3D view grabbed with the right button: the two 2D views that show it as a
  // line draw their lines whole until it is let go.
  auto* view3D = dynamic_cast<CPipeline3D*>(View(kViewKind3D));
  ASSERT_NE(view3D, nullptr);
  // The 3D view makes its planes when it first draws them, later than the 2D views on a busy
  // machine.
  CPlanesRepresentation3DImagePlanes* planes = nullptr;
  ASSERT_TRUE(guitest::WaitUntil([&] {
    planes = dynamic_cast<CPlanesRepresentation3DImagePlanes*>(view3D->GetPlanesRepresentation());
    return planes && planes->GetImagePlane(2);
  }, 60)) << "the 3D view shows no image planes";
  vtkPlaneSource* source = planes->GetImagePlane(2)->GetPlaneSource();
  double o[3], p1[3], p2[3], on[3];
  source->GetOrigin(o);
  source->GetPoint1(p1);
  source->GetPoint2(p2);
  // Near a corner of the axial plane, away from where the planes cross.
  for (int k = 0; k < 3; ++k) on[k] = o[k] + 0.85 * (p1[k] - o[k]) + 0.85 * (p2[k] - o[k]);
  vtkRenderer* renderer = view3D->GetRenderer();
  renderer->SetWorldPoint(on[0], on[1], on[2], 1.0);
  renderer->WorldToDisplay();
  double display[3];
  renderer->GetDisplayPoint(display);
  const int height = view3D->GetRenderWindow()->GetSize()[1];
  const wxPoint grab = OnScreen(kViewKind3D, {display[0], height - 1 - display[1]});
  Press(grab, wxMOUSE_BTN_RIGHT);
  int whole = 0;
  for (int kind : kinds2D) {
    const int pixels = MiddleLinePixels(kind);
    std::printf("3D grab: view kind %d has %d line pixels in the middle\n", kind, pixels);
    if (pixels > ViewPanel(kind)->GetSize().y / 3) ++whole;
  }
  Shot("cut-plane-3d-grabbed");
  Release(wxMOUSE_BTN_RIGHT);
  EXPECT_EQ(whole, 2) << "the views that show the grabbed plane as a line";
  for (int kind : kinds2D) EXPECT_LT(MiddleLinePixels(kind), 5) << "ticks again in view kind " << kind;
}

TEST_F(CutPlaneDragDemo, ResetOnThePlanesPanelStandsTiltedPathSectionsUpright) {
  const std::string series = guitest::DemoHeadSeries();
  if (series.empty()) GTEST_SKIP() << "the demo tool or the example head CT is missing";
  ASSERT_TRUE(LoadCurvedPage(series));
  CCutPlanes* cutPlanes = Manager()->GetCutPlanes();
  CPipeline2D* pano = View2D(kViewKindPanoramic);
  CPipeline2D* path = View2D(kViewKindOblique);
  ASSERT_TRUE(pano && path && path->GetPipelineType() == PL_PATH);
  auto normalHeight = [path] {
    double n[3];
    path->GetViewNormal(n);
    return n[2];
  };
  // The panoramic view's path line: how far its ends stand apart across the view.
  auto lean = [pano] {
    double a[3], b[3];
    return pano->GetCutLineEnds(0, a, b) ? b[0] - a[0] : 1e9;
  };
  EXPECT_NEAR(cutPlanes->GetPathAngle(), 0.0, 1e-9);
  EXPECT_NEAR(normalHeight(), 0.0, 1e-6) << "the sections stand upright";
  std::vector<unsigned char> upright;
  int w = 0, h = 0;
  ASSERT_TRUE(Capture(kViewKindOblique, upright, w, h));

  // Tilted by the rotation disc beside the path line's upper end, dragged to the right.
  double a[3], b[3];
  ASSERT_TRUE(pano->GetCutLineEnds(0, a, b));
  const double* top = a[1] > b[1] ? a : b;
  const double disc[3] = {top[0] + 18, top[1] - 2, 0};
  const wxPoint from = OnScreen(kViewKindPanoramic, FromDisplay(pano, disc));
  Press(from, wxMOUSE_BTN_LEFT);
  MoveHeld(from, from + wxPoint(60, 0));
  Release(wxMOUSE_BTN_LEFT);
  const double tilt = cutPlanes->GetPathAngle();
  std::printf("tilt %.3f rad, normal height %.3f, path line lean %.1f px\n", tilt, normalHeight(), lean());
  ASSERT_GT(std::abs(tilt), 0.1) << "the rotation disc tilted the path sections";
  EXPECT_NEAR(std::abs(normalHeight()), std::sin(std::abs(tilt)), 0.02);
  EXPECT_GT(std::abs(lean()), 20) << "the path line leans in the panoramic view";
  std::vector<unsigned char> tilted;
  ASSERT_TRUE(Capture(kViewKindOblique, tilted, w, h));
  const double tiltedDifference = guitest::Difference(upright, tilted);
  EXPECT_GT(tiltedDifference, 1.0) << "the path view shows the tilted section";
  Shot("path-tilted");

  // Reset on the planes panel.
  auto* display = dynamic_cast<Voruzo::ToolAdjustment*>(m_frame->GetTool(VoruzoCore::kPanelAdjustment));
  ASSERT_NE(display, nullptr);
  Voruzo::ToolAdjustmentPlanes* planes = display->GetSectionPlanes();
  ASSERT_NE(planes, nullptr);
  if (!planes->IsShownOnScreen()) guitest::Click(display->GetButton3D());
  ASSERT_TRUE(guitest::WaitUntil([planes] { return planes->IsShownOnScreen(); }, 5));
  guitest::Click(planes->m_reset);
  ASSERT_TRUE(guitest::WaitUntil([&] { return std::abs(cutPlanes->GetPathAngle()) < 1e-9; }, 5))
      << "the tilt is still " << cutPlanes->GetPathAngle();
  guitest::Sleep(0.5);
  EXPECT_NEAR(normalHeight(), 0.0, 1e-6) << "the sections stand upright again";
  EXPECT_LT(std::abs(lean()), 1.0) << "the path line stands upright in the panoramic view";
  std::vector<unsigned char> reset;
  ASSERT_TRUE(Capture(kViewKindOblique, reset, w, h));
  const double resetDifference = guitest::Difference(upright, reset);
  std::printf("path view difference from upright: tilted %.2f, reset %.2f\n", tiltedDifference,
              resetDifference);
  EXPECT_LT(resetDifference, tiltedDifference / 3) << "the path view shows an upright section again";
  Shot("path-reset");
}

}  // namespace
