// A quick hand on the wheel over the axial view of the 4-views page of the demo head: the notches
// all waiting in the queue at once move the slice by every notch, and each view then draws the last
// slice once (none of the slices passed over), the 3D view first at its interactive quality and
// once more at its still quality when the hand rests. Checked by the reported slice positions,
// by each view's frames and by the pixels of the axial view.
#include <gtest/gtest.h>
#include <vtkCallbackCommand.h>
#include <vtkCommand.h>
#include <vtkGenericOpenGLRenderWindow.h>
#include <vtkRenderWindow.h>
#include <vtkSmartPointer.h>
#include <wx/event.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "DemoHeadWindow.h"
#include "GuiTestSupport.h"
#include "gui/canvas/VtkGLPanel.h"
#include "gui/views/Canvas3D.h"
#include "gui/views/ViewKinds.h"
#include "visu/core/CContextVolume.h"
#include "visu/core/CVisuManager.h"
#include "visu/core/CVisuVolume.h"
#include "visu/pipelines/Pipeline2D.h"
#include "visu/pipelines/Pipeline3D.h"
#include "visu/pipelines/VisuTypes.h"

namespace {

struct BurstFrame {
  int slice;
  double rate;
};

class WheelBurstWindow : public guitest::DemoHeadWindow {
 protected:
  CVisuManager* Manager() {
    CVisuVolume* volume = Canvas() ? Canvas()->GetVolume() : nullptr;
    return volume ? volume->GetManager() : nullptr;
  }
  wxMouseEvent* Notch(VtkGLPanel* panel, int rotation) {
    auto* wheel = new wxMouseEvent(wxEVT_MOUSEWHEEL);
    wheel->m_x = panel->GetClientSize().x / 2;
    wheel->m_y = panel->GetClientSize().y / 2;
    wheel->m_wheelRotation = rotation;
    wheel->m_wheelDelta = 120;
    wheel->SetEventObject(panel);
    return wheel;
  }
};

}  // namespace

TEST_F(WheelBurstWindow, NotchesQueuedAtOnceAreFollowedAndOnlyTheLastSliceIsDrawn) {
  const std::string demo = guitest::DemoHeadSeries();
  if (demo.empty()) GTEST_SKIP() << "the demo head CT is not available";
  ASSERT_TRUE(LoadShown(demo));
  CVisuManager* manager = Manager();
  ASSERT_NE(manager, nullptr);
  CPipeline2D* axial = manager->FindPipeline2D(PL_Z);
  CPipeline3D* view3D = manager->FindPipeline3D(PL_3D);
  ASSERT_TRUE(axial && view3D);
  ASSERT_TRUE(WaitLit(kViewKindCoronal, 0.05, 30));
  guitest::Sleep(1.0);
  VtkGLPanel* panel = ViewPanel(kViewKindAxial);
  ASSERT_NE(panel, nullptr);

  // Every frame each view ends from now on, with the axial slice and the quality it was drawn at.
  std::map<vtkRenderWindow*, std::vector<BurstFrame>> frames;
  auto record = vtkSmartPointer<vtkCallbackCommand>::New();
  struct Watch {
    std::map<vtkRenderWindow*, std::vector<BurstFrame>>* frames;
    CPipeline2D* axial;
  } watch{&frames, axial};
  record->SetClientData(&watch);
  record->SetCallback([](vtkObject* caller, unsigned long, void* data, void*) {
    auto* w = static_cast<Watch*>(data);
    auto* window = static_cast<vtkRenderWindow*>(caller);
    (*w->frames)[window].push_back({w->axial->GetSliceIndex(), window->GetDesiredUpdateRate()});
  });
  std::vector<vtkRenderWindow*> windows;
  for (CPipelineWnd* view : {static_cast<CPipelineWnd*>(axial),
                             static_cast<CPipelineWnd*>(manager->FindPipeline2D(PL_Y)),
                             static_cast<CPipelineWnd*>(manager->FindPipeline2D(PL_X)),
                             static_cast<CPipelineWnd*>(view3D)}) {
    ASSERT_NE(view, nullptr);
    windows.push_back(view->GetRenderWindow());
    view->GetRenderWindow()->AddObserver(vtkCommand::EndEvent, record);
  }

  // Twelve notches towards the middle of the head, all in the queue before any is handled.
  std::vector<unsigned char> before;
  int w = 0, h = 0;
  ASSERT_TRUE(Capture(kViewKindAxial, before, w, h));
  const int start = axial->GetSliceIndex();
  const int notches = 12;
  // A backward notch goes to the next slice.
  const int rotation = start + notches < Canvas()->GetVolume()->GetDimensions()[2] ? -120 : 120;
  int handled = 0;
  auto count = [&handled](wxMouseEvent& event) {
    ++handled;
    event.Skip();
  };
  panel->Bind(wxEVT_MOUSEWHEEL, count);
  for (int i = 0; i < notches; ++i) panel->GetEventHandler()->QueueEvent(Notch(panel, rotation));
  ASSERT_TRUE(guitest::WaitUntil([&] { return handled == notches; }, 30));
  panel->Unbind(wxEVT_MOUSEWHEEL, count);
  const int last = axial->GetSliceIndex();
  EXPECT_EQ(std::abs(last - start), notches) << "every notch moved the slice";
  EXPECT_EQ(manager->GetContext()->orthoIndices[2], last);

  // The hand rests: each view has drawn, and only the last slice.
  guitest::Sleep(1.5);
  for (vtkRenderWindow* window : windows) window->RemoveObserver(record);
  // The 2D views each drew the last slice, and none a slice passed over (a frame asked for
  // before the burst may still show the first).
  for (size_t i = 0; i < windows.size(); ++i) {
    const std::vector<BurstFrame>& drawn = frames[windows[i]];
    const bool is3D = windows[i] == windows.back();
    if (!is3D) {
      EXPECT_FALSE(drawn.empty()) << "view " << i << " did not draw the new slice";
    }
    for (const BurstFrame& f : drawn)
      EXPECT_TRUE(f.slice == start || f.slice == last) << "view " << i << " drew slice " << f.slice;
  }
  EXPECT_LE(frames[windows.front()].size(), 2u) << "the axial view drew once for the burst";
  // The 3D view, where it draws the cut planes, follows the hand at its interactive quality and
  // draws once more at its still quality once the hand rests.
  const std::vector<BurstFrame>& drawn3D = frames[windows.back()];
  std::printf("frames: axial %zu, coronal %zu, sagittal %zu, 3D %zu\n", frames[windows[0]].size(),
              frames[windows[1]].size(), frames[windows[2]].size(), drawn3D.size());
  // A still frame asked for before the burst (the rest after the load) may come first, on a busy
  // machine after the notches were queued: it still shows the first slice.
  size_t first = 0;
  while (first < drawn3D.size() && drawn3D[first].slice == start && drawn3D[first].rate < 1) ++first;
  if (view3D->GetCutPlaneKind() != 0 && first < drawn3D.size()) {
    EXPECT_EQ(drawn3D[first].rate, 30) << "3D frame " << first << " of slice " << drawn3D[first].slice;
    EXPECT_LT(drawn3D.back().rate, 1);
  }

  // By pixels: the axial view shows what the last slice shows when it is stepped to again.
  std::vector<unsigned char> burst, again;
  ASSERT_TRUE(Capture(kViewKindAxial, burst, w, h));
  EXPECT_GT(guitest::Difference(before, burst), 0.5) << "the axial view shows another slice";
  Shot("wheel-burst-1-after");
  for (int r : {-rotation, rotation}) {
    panel->GetEventHandler()->QueueEvent(Notch(panel, r));
    guitest::Sleep(0.5);
  }
  ASSERT_EQ(axial->GetSliceIndex(), last);
  ASSERT_TRUE(Capture(kViewKindAxial, again, w, h));
  EXPECT_LT(guitest::Difference(burst, again), 0.5);
}
