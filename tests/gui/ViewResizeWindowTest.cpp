// The main window maximised under the window manager with the demo head in the 4-views page: while
// the window grows, each view shows its last frame stretched (the screen never shows the
// window's grey background where a view is), and once the size has settled each view draws
// once at its new size, the 3D view a light frame at once and its still frame after. Checked by
// what the screen shows and by each view's frames.
#include <gtest/gtest.h>
#include <vtkCallbackCommand.h>
#include <vtkCommand.h>
#include <vtkGenericOpenGLRenderWindow.h>
#include <vtkRenderWindow.h>
#include <vtkSmartPointer.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/gdicmn.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "DemoHeadWindow.h"
#include "GuiTestSupport.h"
#include "gui/canvas/VtkGLPanel.h"
#include "gui/shell/MainFrame.h"
#include "gui/views/Canvas3D.h"
#include "gui/views/ViewKinds.h"
#include "visu/core/CVisuManager.h"
#include "visu/core/CVisuVolume.h"
#include "visu/pipelines/FrameScheduler.h"
#include "visu/pipelines/Pipeline3D.h"
#include "visu/pipelines/VisuTypes.h"

namespace {

// Share of the pixels of a screen grab that are a light, even grey, as the window's background
// is and the views' black backgrounds, grey images and coloured 3D picture mostly are not.
double LightGreyShare(const std::string& rgb) {
  if (rgb.empty()) return -1;
  size_t grey = 0;
  const size_t count = rgb.size() / 3;
  for (size_t i = 0; i < count; ++i) {
    const int r = static_cast<unsigned char>(rgb[3 * i]),
              g = static_cast<unsigned char>(rgb[3 * i + 1]),
              b = static_cast<unsigned char>(rgb[3 * i + 2]);
    if (std::abs(r - g) <= 4 && std::abs(g - b) <= 4 && r >= 150 && r <= 250) ++grey;
  }
  return double(grey) / double(count);
}

struct ResizeFrame {
  int width, height;
  bool still;
  bool whole;
};

struct ResizeFrames {
  std::map<vtkRenderWindow*, std::vector<ResizeFrame>> sizes;
  CPipelineWnd* view3D = nullptr;
  static void Record(vtkObject* caller, unsigned long, void* data, void*) {
    auto* self = static_cast<ResizeFrames*>(data);
    auto* window = static_cast<vtkRenderWindow*>(caller);
    // A still frame drawn in bands is whole with its last.
    const bool unfinished = self->view3D && window == self->view3D->GetRenderWindow() &&
                            CFrameScheduler::Get().IsStillFrameUnfinished(self->view3D);
    self->sizes[window].push_back({window->GetSize()[0], window->GetSize()[1],
                                   window->GetDesiredUpdateRate() < 1,
                                   !window->GetAbortRender() && !unfinished});
  }
};

class ViewResizeWindow : public guitest::DemoHeadWindow {};

}  // namespace

TEST_F(ViewResizeWindow, AMaximisedWindowsViewsShowTheirLastFrameStretchedAndDrawOnceAtTheNewSize) {
  if (!guitest::HaveWindowManager()) GTEST_SKIP() << "no window manager on this display";
  const std::string demo = guitest::DemoHeadSeries();
  if (demo.empty()) GTEST_SKIP() << "the demo head CT is not available";
  ASSERT_TRUE(LoadShown(demo));
  // From the size of a first start.
  m_frame->SetSize(wxSize(900, 700));
  ASSERT_TRUE(guitest::WaitUntil([this] { return m_frame->GetSize() == wxSize(900, 700); }, 10));
  ASSERT_TRUE(WaitLit(kViewKind3D, 0.05, 60));
  guitest::Sleep(2.0);
  const int kinds[] = {kViewKindAxial, kViewKindCoronal, kViewKindSagittal, kViewKind3D};
  ResizeFrames frames;
  CVisuVolume* volume = Canvas()->GetVolume();
  ASSERT_TRUE(volume && volume->GetManager());
  frames.view3D = volume->GetManager()->FindPipeline3D(PL_3D);
  auto record = vtkSmartPointer<vtkCallbackCommand>::New();
  record->SetClientData(&frames);
  record->SetCallback(&ResizeFrames::Record);
  for (int kind : kinds) {
    ASSERT_NE(ViewPanel(kind), nullptr) << GetViewKindKeyword(kind);
    ViewPanel(kind)->GetRenderWindow()->AddObserver(vtkCommand::EndEvent, record);
  }
  const wxSize before = Canvas()->GetSize();
  Shot("resize-0-before");

  m_frame->Maximize(true);
  // While the window grows: what the screen shows where the views are.
  double worst = 0;
  int grabs = 0;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(4);
  wxEventLoopBase* loop = wxEventLoopBase::GetActive();
  ASSERT_NE(loop, nullptr);
  while (std::chrono::steady_clock::now() < end) {
    // One event at a time, so that the screen is read between the size change, the paints and
    // the frames drawn once the size has settled.
    if (loop->Pending()) {
      loop->Dispatch();
    } else {
      wxTheApp->ProcessPendingEvents();
      wxTheApp->ProcessIdle();
    }
    // What of the views lies on the screen.
    const wxRect area = Canvas()->GetScreenRect().Intersect(wxRect(wxGetDisplaySize()));
    const int rect[4] = {area.x, area.y, area.width, area.height};
    const double grey =
        LightGreyShare(guitest::GrabScreen(rect, grabs == 1 ? "resize-1-growing" : ""));
    if (grey >= 0) {
      worst = std::max(worst, grey);
      ++grabs;
    }
  }
  // On a busy machine a view may draw at its new size only after those seconds of grabs.
  const auto drawnAtNewSize = [&] {
    for (int kind : kinds) {
      VtkGLPanel* panel = ViewPanel(kind);
      const wxSize client = panel->GetClientSize();
      bool drawn = false;
      for (const ResizeFrame& f : frames.sizes[panel->GetRenderWindow()])
        drawn = drawn || (f.width == client.x && f.height == client.y && f.whole &&
                          (kind != kViewKind3D || f.still));
      if (!drawn) return false;
    }
    return true;
  };
  guitest::WaitUntil(drawnAtNewSize, 60);
  guitest::Sleep(1.0);  // and no further frame follows
  for (int kind : kinds) ViewPanel(kind)->GetRenderWindow()->RemoveObserver(record);
  const wxSize after = Canvas()->GetSize();
  const wxRect shown = Canvas()->GetScreenRect().Intersect(wxRect(wxGetDisplaySize()));
  const int shownRect[4] = {shown.x, shown.y, shown.width, shown.height};
  guitest::GrabScreen(shownRect, "resize-2-maximised");
  ASSERT_GT(after.x * after.y, before.x * before.y) << "the window did not grow";
  ASSERT_GT(grabs, 0) << "the screen could not be read";
  EXPECT_LT(worst, 0.1) << "the window's grey showed where the views are (" << grabs << " grabs)";
  std::printf("views area %dx%d -> %dx%d, at most %.1f %% light grey in %d grabs\n", before.x,
              before.y, after.x, after.y, 100 * worst, grabs);

  // Each view drew once at its new size, and shows the head; the 3D view first a light frame
  // (at once, as for a moving hand) and its still frame once the size had rested.
  for (int kind : kinds) {
    VtkGLPanel* panel = ViewPanel(kind);
    const wxSize client = panel->GetClientSize();
    std::vector<ResizeFrame> atNewSize;
    for (const ResizeFrame& f : frames.sizes[panel->GetRenderWindow()])
      if (f.width == client.x && f.height == client.y) atNewSize.push_back(f);
    if (kind == kViewKind3D) {
      ASSERT_GE(atNewSize.size(), 2u) << "3D frames at " << client.x << "x" << client.y;
      EXPECT_FALSE(atNewSize.front().still) << "the first 3D frame at the new size is a still one";
      EXPECT_TRUE(atNewSize.back().still && atNewSize.back().whole);
      int whole = 0;
      for (const ResizeFrame& f : atNewSize) whole += f.still && f.whole;
      EXPECT_EQ(whole, 1) << "whole still 3D frames at the new size";
    } else {
      EXPECT_EQ(atNewSize.size(), 1u)
          << GetViewKindKeyword(kind) << " frames at " << client.x << "x" << client.y;
    }
    EXPECT_GT(Lit(kind), 0.05) << GetViewKindKeyword(kind);
  }
  m_frame->Maximize(false);
  guitest::Sleep(0.5);
}
