// The cut lines of the 2D views dragged with the mouse through the views' interactors: a line
// carries the plane it stands for slice by slice and the other views follow; in the panoramic
// view the path sections are tilted by the rotation handle and the path window is resized and
// carried by its end triangles.
#include <gtest/gtest.h>

#include <vtkActor2D.h>
#include <vtkCommand.h>
#include <vtkLineSource.h>
#include <vtkRenderWindow.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>
#include <vtkUnsignedCharArray.h>

#include <cmath>
#include <memory>
#include <vector>

#include "PlanesTestSupport.h"
#include "visu/core/CVisuManager.h"
#include "visu/core/CVisuVolume.h"
#include "visu/core/VisuGuiThread.h"
#include "visu/core/Volume3DCharger.h"
#include "visu/interaction/CutPlane.h"
#include "visu/interaction/CutPlaneCurved.h"
#include "visu/interaction/CutPlanes.h"
#include "visu/interaction/CutPlanesCallback2D.h"
#include "visu/interaction/ViewAxes.h"
#include "visu/interaction/VisuCallbacks.h"
#include "visu/objects/GraphicObjectExchange.h"
#include "visu/pipelines/Pipeline2D.h"
#include "visu/pipelines/Pipeline2DCurved.h"
#include "visu/pipelines/PipelineCurved.h"
#include "visu/pipelines/ViewWindow.h"
#include "visu/pipelines/VisuLayout.h"
#include "visu/pipelines/VisuTypes.h"
#include "EndEventRecorder.h"

namespace {

const char kOrthoLayout[] =
    "<LayoutDescription><LayoutType type=\"LYT_3DACS\"/><Group>"
    "<View type=\"PL_Z\" posX=\"0\" posY=\"0\" sizeX=\"0.34\" sizeY=\"1\"/>"
    "<View type=\"PL_Y\" posX=\"0.34\" posY=\"0\" sizeX=\"0.33\" sizeY=\"1\"/>"
    "<View type=\"PL_X\" posX=\"0.67\" posY=\"0\" sizeX=\"0.33\" sizeY=\"1\"/>"
    "</Group></LayoutDescription>";

const char kPanoLayout[] =
    "<LayoutDescription><LayoutType type=\"LYT_PANORAMIC\"/><Group>"
    "<View type=\"PL_Z\" posX=\"0\" posY=\"0\" sizeX=\"0.3\" sizeY=\"1\"/>"
    "<View type=\"PL_PANO\" posX=\"0.3\" posY=\"0\" sizeX=\"0.45\" sizeY=\"1\"/>"
    "<View type=\"PL_PATH\" posX=\"0.75\" posY=\"0\" sizeX=\"0.25\" sizeY=\"1\"/>"
    "</Group></LayoutDescription>";

// A point on what is drawn of cut line `line`: 8 pixels in from its first end.
void PointOnLine(CPipeline2D* view, int line, int out[2]) {
  double a[3], b[3];
  ASSERT_TRUE(view->GetCutLineEnds(line, a, b));
  const double length = std::hypot(b[0] - a[0], b[1] - a[1]);
  out[0] = static_cast<int>(std::lround(a[0] + (b[0] - a[0]) * 8 / length));
  out[1] = static_cast<int>(std::lround(a[1] + (b[1] - a[1]) * 8 / length));
}

// Where line `line` crosses the view, in display pixels across its direction (x for the
// vertical line, y for the horizontal one).
double LinePosition(CPipeline2D* view, int line) {
  double a[3], b[3];
  view->GetCutLineEnds(line, a, b);
  return 0.5 * (a[line] + b[line]);
}

class CutLineDrag : public pltest::LayoutTest {
 protected:
  CutLineDrag() : LayoutTest(600, 200) {}
  // 48 x 40 x 20 voxels of 0.5 mm, brighter along x, in an axial, a coronal and a sagittal
  // view.
  void Open() {
    OpenViews(pltest::SmallVolume(), [](int x, int, int) { return uint16_t(1000 + 40 * x); },
              kOrthoLayout);
    ASSERT_FALSE(HasFatalFailure());
    for (int type : {PL_X, PL_Y, PL_Z}) {
      m_views[type - PL_X] = m_manager->FindPipeline2D(type);
      ASSERT_NE(m_views[type - PL_X], nullptr);
      m_views[type - PL_X]->Render(true);
    }
    m_callback = m_manager->GetCallbacks()->Get<CCutPlanesCallback2D>(VisuCallbackKind::CutPlanes2D);
    ASSERT_NE(m_callback, nullptr) << "the manager makes the cut-line callback";
  }
  void SetUp() override { Open(); }
  CPipeline2D* View(int type) const { return m_views[type - PL_X]; }
  int OrthoIndex(int plane) const {
    return m_manager->GetCutPlanes()->GetCutPlane(kCutPlaneOrtho)->GetSliceIndex(plane);
  }
  // Drags from `from` by (dx, dy) in `steps` equal moves with the left button.
  void Drag(CPipeline2D* view, const int from[2], int dx, int dy, int steps, bool release = true) {
    vtkRenderWindowInteractor* interactor = view->GetInteractor();
    pltest::RaiseAt(interactor, vtkCommand::LeftButtonPressEvent, from[0], from[1]);
    for (int s = 1; s <= steps; ++s)
      pltest::RaiseAt(interactor, vtkCommand::MouseMoveEvent, from[0] + dx * s / steps,
                      from[1] + dy * s / steps);
    if (release)
      pltest::RaiseAt(interactor, vtkCommand::LeftButtonReleaseEvent, from[0] + dx, from[1] + dy);
  }

  CPipeline2D* m_views[3] = {nullptr, nullptr, nullptr};
  CCutPlanesCallback2D* m_callback = nullptr;
};

}  // namespace

// Every cut line of every ortho view moves the plane it stands for, follows the mouse on screen
// (whatever the view's mirroring) and the view of that plane shows the new slice.
TEST_F(CutLineDrag, EachCutLineCarriesItsPlaneAndFollowsTheMouse) {
  struct Case {
    int view, line;
  };
  const Case cases[] = {{PL_Z, 0}, {PL_Z, 1}, {PL_Y, 0}, {PL_Y, 1}, {PL_X, 0}, {PL_X, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "view " << c.view << " line " << c.line);
    CPipeline2D* view = View(c.view);
    const int plane = GetPipelineTypeOfAxis(view, c.line) - PL_X;
    ASSERT_GE(plane, 0);
    ASSERT_LE(plane, 2);
    const int before = OrthoIndex(plane);
    const double shownBefore = LinePosition(view, c.line);
    int at[2];
    PointOnLine(view, c.line, at);
    // Towards the middle of the view, 12 pixels.
    const int* size = view->GetRenderer()->GetSize();
    const int sign = (c.line == 0 ? at[0] < size[0] / 2 : at[1] < size[1] / 2) ? 1 : -1;
    int move[2] = {0, 0};
    move[c.line] = sign * 12;
    // A slight move the other way first.
    pltest::RaiseAt(view->GetInteractor(), vtkCommand::MouseMoveEvent, at[0], at[1]);
    EXPECT_EQ(m_callback->GetCursor(), c.line == 0 ? 7 : 6) << "the hover shows the way";
    Drag(view, at, move[0], move[1], 6);
    const int after = OrthoIndex(plane);
    EXPECT_NE(after, before) << "the plane moved";
    EXPECT_EQ(View(PL_X + plane)->GetSliceIndex(), after) << "its view shows the slice";
    const double shownAfter = LinePosition(view, c.line);
    // Whole slices only: the line lags the mouse by less than one voxel (0.5 mm).
    EXPECT_NEAR(shownAfter - shownBefore, move[c.line], 0.5 * view->GetPixelsPerUnit() + 0.5)
        << "the line stays under the mouse";
  }
  // The sagittal view shows a brighter slice after its plane went right (the ramp runs along x).
  CPipeline2D* sagittal = View(PL_X);
  sagittal->Render(true);
  const int* size = sagittal->GetRenderer()->GetSize();
  const int grey0 = pltest::Grab(sagittal->GetRenderWindow()).At(size[0] / 3, size[1] / 3)[0];
  CPipeline2D* axial = View(PL_Z);
  int at[2];
  PointOnLine(axial, 0, at);
  const double before = LinePosition(axial, 0);
  const int screenRight = 20;
  const int index0 = OrthoIndex(0);
  Drag(axial, at, LinePosition(axial, 0) < 100 ? screenRight : -screenRight, 0, 5);
  sagittal->Render(true);
  const int grey1 = pltest::Grab(sagittal->GetRenderWindow()).At(size[0] / 3, size[1] / 3)[0];
  EXPECT_NE(OrthoIndex(0), index0);
  EXPECT_EQ(grey1 > grey0, OrthoIndex(0) > index0) << grey0 << " -> " << grey1;
  EXPECT_NE(LinePosition(axial, 0), before);
  pltest::SavePng(pltest::Grab(axial->GetRenderWindow()), "cutline_axial_dragged");
}

// A view whose interaction flag is cleared takes no cut-line drag of its own and is left out
// of the highlight of another view's drag; set again, it takes both back.
TEST_F(CutLineDrag, InteractionFlagKeepsTheCutPlanesOffAView) {
  CPipeline2D* axial = View(PL_Z);
  CPipeline2D* coronal = View(PL_Y);
  EXPECT_TRUE(coronal->GetInteractionFlag());
  coronal->SetInteractionFlag(false);
  m_manager->GetCallbacks()->UpdateLayout(m_layout.get(), 0);
  int at[2];
  PointOnLine(coronal, 0, at);
  pltest::RaiseAt(coronal->GetInteractor(), vtkCommand::LeftButtonPressEvent, at[0], at[1]);
  EXPECT_FALSE(m_callback->IsDragging()) << "no cut-line callback on the view";
  pltest::RaiseAt(coronal->GetInteractor(), vtkCommand::LeftButtonReleaseEvent, at[0], at[1]);

  const int plane = GetPipelineTypeOfAxis(axial, 0) - PL_X;
  const int coronalLine = GetPipelineTypeOfAxis(coronal, 0) == PL_X + plane ? 0 : 1;
  PointOnLine(axial, 0, at);
  pltest::RaiseAt(axial->GetInteractor(), vtkCommand::LeftButtonPressEvent, at[0], at[1]);
  ASSERT_TRUE(m_callback->IsDragging());
  EXPECT_FALSE(coronal->IsCutLineHighlighted(coronalLine));
  pltest::RaiseAt(axial->GetInteractor(), vtkCommand::LeftButtonReleaseEvent, at[0], at[1]);

  coronal->SetInteractionFlag(true);
  m_manager->GetCallbacks()->UpdateLayout(m_layout.get(), 0);
  PointOnLine(coronal, 0, at);
  pltest::RaiseAt(coronal->GetInteractor(), vtkCommand::LeftButtonPressEvent, at[0], at[1]);
  EXPECT_TRUE(m_callback->IsDragging());
  pltest::RaiseAt(coronal->GetInteractor(), vtkCommand::LeftButtonReleaseEvent, at[0], at[1]);
}

TEST_F(CutLineDrag, SlowAndBlockedMovesKeepTheirRest) {
  CPipeline2D* axial = View(PL_Z);
  vtkRenderWindowInteractor* interactor = axial->GetInteractor();
  int at[2];
  PointOnLine(axial, 0, at);
  const int plane = GetPipelineTypeOfAxis(axial, 0) - PL_X;
  const int start = OrthoIndex(plane);
  pltest::RaiseAt(interactor, vtkCommand::LeftButtonPressEvent, at[0], at[1]);
  ASSERT_TRUE(m_callback->IsDragging());
  // The coronal view's line of the same plane is highlighted while the drag lasts.
  CPipeline2D* coronal = View(PL_Y);
  const int coronalLine = GetPipelineTypeOfAxis(coronal, 0) == PL_X + plane ? 0 : 1;
  EXPECT_TRUE(coronal->IsCutLineHighlighted(coronalLine));
  EXPECT_TRUE(axial->IsCutLineHighlighted(0));
  // One pixel back and forth: below a voxel (0.5 mm) at this zoom nothing moves.
  for (int k = 0; k < 6; ++k)
    pltest::RaiseAt(interactor, vtkCommand::MouseMoveEvent, at[0] + (k % 2), at[1]);
  EXPECT_EQ(OrthoIndex(plane), start);
  // Far beyond the edge of the image: the plane stops at the end, the rest is kept.
  const int* size = axial->GetRenderer()->GetSize();
  const int towards = at[0] < size[0] / 2 ? -1 : 1;
  int x = at[0];
  for (int k = 0; k < 40; ++k)
    pltest::RaiseAt(interactor, vtkCommand::MouseMoveEvent, x += towards * 10, at[1]);
  const int atEnd = OrthoIndex(plane);
  EXPECT_TRUE(atEnd == 0 || atEnd == 47) << atEnd;
  EXPECT_GT(std::abs(m_callback->GetResidual()), 10.0) << "the motion past the end is kept";
  // Coming back a little does not move it until the mouse is back past the end.
  pltest::RaiseAt(interactor, vtkCommand::MouseMoveEvent, x -= towards * 4, at[1]);
  EXPECT_EQ(OrthoIndex(plane), atEnd);

  visutest::EndEventRecorder monitor(m_manager->GetEventMonitor());
  const size_t events = 0;
  pltest::RaiseAt(interactor, vtkCommand::LeftButtonReleaseEvent, x, at[1]);
  EXPECT_FALSE(m_callback->IsDragging());
  EXPECT_FALSE(coronal->IsCutLineHighlighted(coronalLine));
  EXPECT_FALSE(axial->IsCutLineHighlighted(0));
  ASSERT_EQ(monitor.events.size(), events + 1) << "one end event per drag";
  EXPECT_EQ(monitor.events.back(), 1);

  // A press away from the lines is left to the view's own mouse handling.
  pltest::RaiseAt(interactor, vtkCommand::LeftButtonPressEvent, size[0] / 2 + 30, size[1] / 2 + 30);
  EXPECT_FALSE(m_callback->IsDragging());
  pltest::RaiseAt(interactor, vtkCommand::LeftButtonReleaseEvent, size[0] / 2 + 30, size[1] / 2 + 30);
  EXPECT_EQ(monitor.events.size(), events + 1);
}
