// GL canvases drawing with one shared context: what one canvas creates, changes and releases in
// GL never touches the other's, also when a canvas is drawn or goes while it is hidden (a view on
// a page in the background, a dialog with a preview hidden before it is destroyed), and a state
// one canvas leaves in the context does not reach the other's picture; the shader programs one
// canvas compiled serve every later canvas, also after the first is gone.
#include <gtest/gtest.h>

#include <vtkActor.h>
#include <vtkActorCollection.h>
#include <vtkCallbackCommand.h>
#include <vtkCommand.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRendererCollection.h>
#include <vtkCubeSource.h>
#include <vtkGenericOpenGLRenderWindow.h>
#include <vtkNew.h>
#include <vtkPolyDataMapper.h>
#include <vtkPropPicker.h>
#include <vtkProperty.h>
#include <vtkRenderer.h>
#include <vtkSmartPointer.h>

#include <wx/frame.h>
#include <wx/sizer.h>

#include <memory>
#include <vector>

#include "GuiTestAccess.h"
#include "GuiTestSupport.h"
#include "VtkGLPanelCapture.h"
#include "gui/canvas/GlShareGroup.h"
#include "gui/canvas/VtkGLPanel.h"

namespace {

// A frame whose whole client area is a canvas drawing a cube of one colour on black.
struct CubeFrame {
  wxFrame* frame = nullptr;
  VtkGLPanel* panel = nullptr;
  vtkSmartPointer<vtkCubeSource> cube = vtkSmartPointer<vtkCubeSource>::New();

  CubeFrame(const wxPoint& at, double r, double g, double b) {
    frame = new wxFrame(nullptr, wxID_ANY, "cube", at, wxSize(240, 240));
    panel = new VtkGLPanel(frame);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(panel, 1, wxEXPAND);
    frame->SetSizer(sizer);
    vtkNew<vtkPolyDataMapper> mapper;
    mapper->SetInputConnection(cube->GetOutputPort());
    vtkNew<vtkActor> actor;
    actor->SetMapper(mapper);
    actor->GetProperty()->SetColor(r, g, b);
    actor->GetProperty()->SetAmbient(1.0);
    actor->GetProperty()->SetDiffuse(0.0);
    vtkNew<vtkRenderer> renderer;
    renderer->SetBackground(0, 0, 0);
    renderer->AddActor(actor);
    panel->GetRenderWindow()->AddRenderer(renderer);
    renderer->ResetCamera();
    frame->Show();
  }
};

// Share of the capture's pixels that are mostly red.
double RedShare(const std::vector<unsigned char>& rgb) {
  size_t red = 0;
  for (size_t i = 0; i + 2 < rgb.size(); i += 3)
    if (rgb[i] > 150 && rgb[i + 1] < 80 && rgb[i + 2] < 80) ++red;
  return rgb.empty() ? 0.0 : 3.0 * red / rgb.size();
}

TEST(GlCanvasContexts, ACanvasDestroyedWhileHiddenLeavesTheOtherCanvasDrawing) {
  ZD_REQUIRE_DISPLAY();
  CubeFrame kept(wxPoint(0, 0), 1, 0, 0);
  ASSERT_TRUE(guitest::WaitUntil([&] { return kept.panel->IsInitialized(); }, 10));
  std::vector<unsigned char> rgb;
  int w = 0, h = 0;
  ASSERT_TRUE(VtkGLPanelTestAccess::Capture(*kept.panel, rgb, w, h));
  const double before = RedShare(rgb);
  ASSERT_GT(before, 0.1);

  // The second canvas makes the same GL objects (same numbers, in its own context), then is
  // hidden and destroyed while the first canvas's context is the current one.
  CubeFrame gone(wxPoint(300, 0), 0, 1, 0);
  ASSERT_TRUE(guitest::WaitUntil([&] { return gone.panel->IsInitialized(); }, 10));
  ASSERT_TRUE(VtkGLPanelTestAccess::Capture(*gone.panel, rgb, w, h));
  gone.frame->Hide();
  guitest::Pump();
  ASSERT_TRUE(VtkGLPanelTestAccess::Capture(*kept.panel, rgb, w, h));
  gone.frame->Destroy();
  guitest::Pump();

  kept.panel->GetRenderWindow()->Modified();
  ASSERT_TRUE(VtkGLPanelTestAccess::Capture(*kept.panel, rgb, w, h));
  EXPECT_NEAR(RedShare(rgb), before, 0.01);
  kept.frame->Destroy();
  guitest::Pump();
}

TEST(GlCanvasContexts, AHiddenCanvasAskedToDrawLeavesTheOtherCanvasAlone) {
  ZD_REQUIRE_DISPLAY();
  CubeFrame kept(wxPoint(0, 0), 1, 0, 0);
  CubeFrame hidden(wxPoint(300, 0), 1, 0, 0);
  ASSERT_TRUE(guitest::WaitUntil([&] { return kept.panel->IsInitialized() && hidden.panel->IsInitialized(); }, 10));
  std::vector<unsigned char> rgb;
  int w = 0, h = 0;
  ASSERT_TRUE(VtkGLPanelTestAccess::Capture(*hidden.panel, rgb, w, h));
  ASSERT_TRUE(VtkGLPanelTestAccess::Capture(*kept.panel, rgb, w, h));
  const double before = RedShare(rgb);
  ASSERT_GT(before, 0.1);

  // The hidden canvas's scene changes and its window is drawn directly (as the visualisation
  // library draws every view) while the first canvas's context is current: it draws with its
  // own context or not at all.
  hidden.frame->Hide();
  guitest::Pump();
  ASSERT_TRUE(VtkGLPanelTestAccess::Capture(*kept.panel, rgb, w, h));
  hidden.cube->SetXLength(0.05);
  hidden.cube->SetYLength(0.05);
  hidden.panel->GetRenderWindow()->Render();

  ASSERT_TRUE(VtkGLPanelTestAccess::Capture(*kept.panel, rgb, w, h));
  EXPECT_NEAR(RedShare(rgb), before, 0.01);
  hidden.frame->Destroy();
  kept.frame->Destroy();
  guitest::Pump();
}

TEST(GlCanvasContexts, LaterCanvasesDrawWithTheProgramsTheFirstCompiledAlsoWhenItIsGone) {
  ZD_REQUIRE_DISPLAY();
  auto first = std::make_unique<CubeFrame>(wxPoint(0, 0), 1, 0, 0);
  ASSERT_TRUE(guitest::WaitUntil([&] { return first->panel->IsInitialized(); }, 10));
  std::vector<unsigned char> rgb;
  int w = 0, h = 0;
  ASSERT_TRUE(VtkGLPanelTestAccess::Capture(*first->panel, rgb, w, h));
  const double before = RedShare(rgb);
  ASSERT_GT(before, 0.1);
  const std::shared_ptr<GlShareGroup> group = GlShareGroup::Join(first->panel);
  const size_t compiled = GuiTestAccess::CompileCount(*group);
  ASSERT_GT(compiled, 0u);
  ASSERT_GT(GuiTestAccess::ProgramCount(*group), 0u);

  // The same scene in a second canvas: drawn alike, without a program compiled.
  CubeFrame second(wxPoint(300, 0), 1, 0, 0);
  ASSERT_TRUE(guitest::WaitUntil([&] { return second.panel->IsInitialized(); }, 10));
  ASSERT_TRUE(VtkGLPanelTestAccess::Capture(*second.panel, rgb, w, h));
  EXPECT_NEAR(RedShare(rgb), before, 0.01);
  EXPECT_EQ(GuiTestAccess::CompileCount(*group), compiled);

  // The canvas whose context compiled the programs goes (shown, then hidden first: both ways a
  // view leaves): the programs stay with the group, for the canvas left and for a new one.
  first->frame->Hide();
  guitest::Pump();
  first->frame->Destroy();
  first.reset();
  guitest::Pump();
  second.panel->GetRenderWindow()->Modified();
  ASSERT_TRUE(VtkGLPanelTestAccess::Capture(*second.panel, rgb, w, h));
  EXPECT_NEAR(RedShare(rgb), before, 0.01);
  CubeFrame third(wxPoint(0, 300), 1, 0, 0);
  ASSERT_TRUE(guitest::WaitUntil([&] { return third.panel->IsInitialized(); }, 10));
  ASSERT_TRUE(VtkGLPanelTestAccess::Capture(*third.panel, rgb, w, h));
  EXPECT_NEAR(RedShare(rgb), before, 0.01);
  EXPECT_EQ(GuiTestAccess::CompileCount(*group), compiled);
  EXPECT_EQ(GlShareGroup::Join(third.panel), group);

  second.frame->Destroy();
  third.frame->Destroy();
  guitest::Pump();
}

TEST(GlCanvasContexts, ACanvasMovedIntoAnotherFrameKeepsDrawing) {
  ZD_REQUIRE_DISPLAY();
  CubeFrame a(wxPoint(0, 0), 1, 0, 0);
  CubeFrame b(wxPoint(300, 0), 1, 0, 0);
  ASSERT_TRUE(guitest::WaitUntil([&] { return a.panel->IsInitialized() && b.panel->IsInitialized(); }, 10));
  std::vector<unsigned char> rgb;
  int w = 0, h = 0;
  ASSERT_TRUE(VtkGLPanelTestAccess::Capture(*a.panel, rgb, w, h));
  const double before = RedShare(rgb);
  ASSERT_GT(before, 0.1);

  // As a view is floated: its canvas leaves its frame for another top-level window.
  auto* floating = new wxFrame(nullptr, wxID_ANY, "floating", wxPoint(0, 300), wxSize(240, 240));
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  floating->SetSizer(sizer);
  a.frame->GetSizer()->Detach(a.panel);
  a.panel->Reparent(floating);
  sizer->Add(a.panel, 1, wxEXPAND);
  floating->Show();
  floating->Layout();
  a.frame->Destroy();
  guitest::Pump();
  a.panel->GetRenderWindow()->Modified();
  ASSERT_TRUE(VtkGLPanelTestAccess::Capture(*a.panel, rgb, w, h));
  EXPECT_NEAR(RedShare(rgb), before, 0.02);
  b.panel->GetRenderWindow()->Modified();
  ASSERT_TRUE(VtkGLPanelTestAccess::Capture(*b.panel, rgb, w, h));
  EXPECT_NEAR(RedShare(rgb), before, 0.01);
  floating->Destroy();
  b.frame->Destroy();
  guitest::Pump();
}

// Counts a window's frames drawn (render started) and frames put on screen.
struct FrameEvents {
  int drawn = 0, shown = 0;
  vtkNew<vtkCallbackCommand> command;
  explicit FrameEvents(vtkRenderWindow* window) {
    command->SetClientData(this);
    command->SetCallback([](vtkObject*, unsigned long event, void* data, void*) {
      auto* self = static_cast<FrameEvents*>(data);
      ++(event == vtkCommand::StartEvent ? self->drawn : self->shown);
    });
    window->AddObserver(vtkCommand::StartEvent, command);
    window->AddObserver(vtkCommand::WindowFrameEvent, command);
  }
};

// Share of the screen's pixels over a canvas that are mostly of one primary colour (0 red,
// 1 green).
double ScreenShare(VtkGLPanel* panel, int channel) {
  const wxRect r = panel->GetScreenRect();
  const int rect[4] = {r.x, r.y, r.width, r.height};
  const std::string rgb = guitest::GrabScreen(rect, "");
  size_t hits = 0;
  for (size_t i = 0; i + 2 < rgb.size(); i += 3) {
    const auto c = [&](int k) { return static_cast<unsigned char>(rgb[i + k]); };
    if (c(channel) > 150 && c(1 - channel) < 80 && c(2) < 80) ++hits;
  }
  return rgb.empty() ? -1.0 : 3.0 * hits / rgb.size();
}

// A repaint the system asks for (the canvas uncovered, its frame repainted) puts the frame the
// window keeps back on screen without drawing it again (a ray-cast 3D view takes long to draw);
// a refresh of the canvas, or a scene changed while the canvas was hidden, draws anew.
TEST(GlCanvasContexts, ARepaintShowsTheKeptFrameAndAChangeMissedWhileHiddenIsDrawn) {
  ZD_REQUIRE_DISPLAY();
  CubeFrame cube(wxPoint(0, 0), 1, 0, 0);
  ASSERT_TRUE(guitest::WaitUntil([&] { return cube.panel->IsInitialized(); }, 10));
  cube.panel->Render();
  guitest::Pump();
  FrameEvents events(cube.panel->GetRenderWindow());
  const double red = ScreenShare(cube.panel, 0);
  if (red < 0) ZD_WITHOUT_DISPLAY("the display cannot be read");
  ASSERT_GT(red, 0.1);

  cube.frame->Refresh();
  ASSERT_TRUE(guitest::WaitUntil([&] { return events.shown > 0; }, 5));
  guitest::Pump();
  EXPECT_EQ(events.drawn, 0);
  EXPECT_NEAR(ScreenShare(cube.panel, 0), red, 0.01);

  cube.panel->Refresh();
  ASSERT_TRUE(guitest::WaitUntil([&] { return events.drawn > 0; }, 5));

  // The cube turns green while its frame is hidden: the canvas is asked to draw and cannot; shown
  // again, it draws the green cube instead of showing the red frame it kept.
  cube.frame->Hide();
  guitest::Pump();
  vtkRenderer* renderer = cube.panel->GetRenderWindow()->GetRenderers()->GetFirstRenderer();
  renderer->GetActors()->GetLastActor()->GetProperty()->SetColor(0, 1, 0);
  cube.panel->Render();
  events.drawn = 0;
  cube.frame->Show();
  ASSERT_TRUE(guitest::WaitUntil([&] { return events.drawn > 0; }, 5));
  guitest::Pump();
  guitest::Sleep(0.2);
  EXPECT_GT(ScreenShare(cube.panel, 1), 0.1);
  EXPECT_LT(ScreenShare(cube.panel, 0), 0.01);
  cube.frame->Destroy();
  guitest::Pump();
}

// A picker's pick draws the scene in ids on black with the window's buffer swapping off (what a
// view does under a pointer that only moves): the screen keeps the canvas's picture, and a repaint
// the system asks for afterwards shows the scene, not the ids.
TEST(GlCanvasContexts, APickLeavesThePictureOnTheScreen) {
  ZD_REQUIRE_DISPLAY();
  CubeFrame cube(wxPoint(0, 0), 1, 0, 0);
  ASSERT_TRUE(guitest::WaitUntil([&] { return cube.panel->IsInitialized(); }, 10));
  cube.panel->Render();
  guitest::Pump();
  const double red = ScreenShare(cube.panel, 0);
  if (red < 0) ZD_WITHOUT_DISPLAY("the display cannot be read");
  ASSERT_GT(red, 0.1);

  vtkRenderer* renderer = cube.panel->GetRenderWindow()->GetRenderers()->GetFirstRenderer();
  const int* size = cube.panel->GetRenderWindow()->GetSize();
  vtkNew<vtkPropPicker> picker;
  EXPECT_TRUE(picker->Pick(size[0] / 2, size[1] / 2, 0, renderer));
  EXPECT_NE(picker->GetActor(), nullptr);
  EXPECT_TRUE(cube.panel->GetRenderWindow()->GetSwapBuffers());
  guitest::Pump();
  EXPECT_NEAR(ScreenShare(cube.panel, 0), red, 0.01) << "the pick reached the screen";

  FrameEvents events(cube.panel->GetRenderWindow());
  cube.frame->Refresh();
  ASSERT_TRUE(guitest::WaitUntil([&] { return events.shown > 0; }, 5));
  guitest::Pump();
  EXPECT_NEAR(ScreenShare(cube.panel, 0), red, 0.01) << "the repaint showed the pick";
  cube.frame->Destroy();
  guitest::Pump();
}

}  // namespace

namespace {
// Counts the presses and notches that reach a canvas's VTK interactor.
struct InputCount {
  int presses = 0, notches = 0;
  static void Count(vtkObject*, unsigned long id, void* client, void*) {
    auto* self = static_cast<InputCount*>(client);
    if (id == vtkCommand::LeftButtonPressEvent) ++self->presses;
    else ++self->notches;
  }
};
}  // namespace

// A click and a wheel notch that come to a canvas on the screen before its first paint (the
// paints put off while a page or a case is being laid out) reach the view, and the keyboard is
// the canvas's.
TEST(GlCanvasContexts, AClickAndANotchBeforeTheFirstPaintReachTheView) {
  ZD_REQUIRE_DISPLAY();
  std::unique_ptr<CubeFrame> cube;
  InputCount count;
  vtkNew<vtkCallbackCommand> counter;
  counter->SetClientData(&count);
  counter->SetCallback(&InputCount::Count);
  {
    VtkGLPanel::PaintsLater later;
    cube = std::make_unique<CubeFrame>(wxPoint(0, 0), 1, 0, 0);
    for (unsigned long id : {vtkCommand::LeftButtonPressEvent, vtkCommand::MouseWheelForwardEvent})
      cube->panel->GetInteractor()->AddObserver(id, counter);
    ASSERT_TRUE(guitest::WaitUntil([&] { return cube->panel->IsShownOnScreen(); }, 10));
    guitest::Pump();
    ASSERT_FALSE(cube->panel->IsInitialized()) << "painted while the paints were put off";
    wxMouseEvent press(wxEVT_LEFT_DOWN);
    press.SetPosition(wxPoint(100, 100));
    press.m_leftDown = true;
    press.SetEventObject(cube->panel);
    cube->panel->GetEventHandler()->ProcessEvent(press);
    wxMouseEvent release(wxEVT_LEFT_UP);
    release.SetPosition(wxPoint(100, 100));
    release.SetEventObject(cube->panel);
    cube->panel->GetEventHandler()->ProcessEvent(release);
    wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
    wheel.SetPosition(wxPoint(100, 100));
    wheel.m_wheelRotation = 120;
    wheel.m_wheelDelta = 120;
    wheel.SetEventObject(cube->panel);
    cube->panel->GetEventHandler()->ProcessEvent(wheel);
  }
  EXPECT_EQ(count.presses, 1) << "the click before the first paint was lost";
  EXPECT_EQ(count.notches, 1) << "the notch before the first paint was lost";
  EXPECT_TRUE(guitest::WaitUntil([&] { return wxWindow::FindFocus() == cube->panel; }, 5))
      << "the clicked canvas has no keyboard";
  cube->frame->Destroy();
  guitest::Pump();
}
