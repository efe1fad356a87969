// Two GL canvases, each with its own context: what one canvas creates, changes and releases in GL
// never touches the other's, also when a canvas is drawn or goes while it is hidden (a view on a
// page in the background, a dialog with a preview hidden before it is destroyed).
#include <gtest/gtest.h>

#include <vtkActor.h>
#include <vtkCubeSource.h>
#include <vtkGenericOpenGLRenderWindow.h>
#include <vtkNew.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkRenderer.h>
#include <vtkSmartPointer.h>

#include <wx/frame.h>
#include <wx/sizer.h>

#include <vector>

#include "GuiTestSupport.h"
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
  ASSERT_TRUE(kept.panel->Capture(rgb, w, h));
  const double before = RedShare(rgb);
  ASSERT_GT(before, 0.1);

  // The second canvas makes the same GL objects (same numbers, in its own context), then is
  // hidden and destroyed while the first canvas's context is the current one.
  CubeFrame gone(wxPoint(300, 0), 0, 1, 0);
  ASSERT_TRUE(guitest::WaitUntil([&] { return gone.panel->IsInitialized(); }, 10));
  ASSERT_TRUE(gone.panel->Capture(rgb, w, h));
  gone.frame->Hide();
  guitest::Pump();
  ASSERT_TRUE(kept.panel->Capture(rgb, w, h));
  gone.frame->Destroy();
  guitest::Pump();

  kept.panel->GetRenderWindow()->Modified();
  ASSERT_TRUE(kept.panel->Capture(rgb, w, h));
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
  ASSERT_TRUE(hidden.panel->Capture(rgb, w, h));
  ASSERT_TRUE(kept.panel->Capture(rgb, w, h));
  const double before = RedShare(rgb);
  ASSERT_GT(before, 0.1);

  // The hidden canvas's scene changes and its window is drawn directly (as the visualisation
  // library draws every view) while the first canvas's context is current: it draws with its
  // own context or not at all.
  hidden.frame->Hide();
  guitest::Pump();
  ASSERT_TRUE(kept.panel->Capture(rgb, w, h));
  hidden.cube->SetXLength(0.05);
  hidden.cube->SetYLength(0.05);
  hidden.panel->GetRenderWindow()->Render();

  ASSERT_TRUE(kept.panel->Capture(rgb, w, h));
  EXPECT_NEAR(RedShare(rgb), before, 0.01);
  hidden.frame->Destroy();
  kept.frame->Destroy();
  guitest::Pump();
}

}  // namespace
