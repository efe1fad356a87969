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
#include <wx/gdicmn.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <thread>
#include <string>
#include <vector>

#include "DemoHeadWindow.h"
#include "GuiTestSupport.h"
#include "gui/canvas/PendingInput.h"
#include "gui/canvas/VtkGLPanel.h"
#include "gui/shell/MainFrame.h"
#include "gui/views/Canvas3D.h"
#include "gui/views/ViewKinds.h"
#include "visu/core/CContextVolume.h"
#include "visu/core/CVisuManager.h"
#include "visu/core/CVisuVolume.h"
#include "visu/pipelines/FrameScheduler.h"
#include "visu/pipelines/Pipeline2D.h"
#include "visu/pipelines/Pipeline3D.h"
#include "visu/pipelines/ViewWindow.h"
#include "visu/pipelines/VisuTypes.h"

namespace {

struct BurstFrame {
  int slice;
  double rate;
  bool aborted = false;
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
  const CFrameScheduler& scheduler = CFrameScheduler::Get();
  const auto rested = [&] {
    return !scheduler.IsMoving(view3D) && !scheduler.IsStillFrameUnfinished(view3D) &&
           scheduler.MarkedCount() == 0;
  };
  ASSERT_TRUE(guitest::WaitUntil(rested, 60)) << "the views never rested after the load";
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
  EXPECT_TRUE(guitest::WaitUntil(
      [&] {
        for (size_t i = 0; i + 1 < windows.size(); ++i)
          if (frames[windows[i]].empty() || frames[windows[i]].back().slice != last) return false;
        return rested();
      },
      60))
      << "the views did not draw the last slice and rest";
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
    const int from = axial->GetSliceIndex();
    panel->GetEventHandler()->QueueEvent(Notch(panel, r));
    ASSERT_TRUE(guitest::WaitUntil(
        [&] { return axial->GetSliceIndex() != from && scheduler.MarkedCount() == 0; }, 30));
  }
  ASSERT_EQ(axial->GetSliceIndex(), last);
  ASSERT_TRUE(Capture(kViewKindAxial, again, w, h));
  EXPECT_LT(guitest::Difference(burst, again), 0.5);
}

TEST_F(WheelBurstWindow, InAScreenSizedWindowNotchesDuringAStillFrameGoFirst) {
  const std::string demo = guitest::DemoHeadSeries();
  if (demo.empty()) GTEST_SKIP() << "the demo head CT is not available";
  ASSERT_TRUE(LoadShown(demo));
  CVisuManager* manager = Manager();
  ASSERT_NE(manager, nullptr);
  CPipeline2D* axial = manager->FindPipeline2D(PL_Z);
  CPipeline3D* view3D = manager->FindPipeline3D(PL_3D);
  ASSERT_TRUE(axial && view3D);
  if (view3D->GetCutPlaneKind() == 0) GTEST_SKIP() << "the 3D view does not follow the slices";
  // Every still frame whose cost is known is drawn in bands (a ray cast on the processor also
  // stops as input comes), so that the burst surely finds one unfinished.
  struct BandTime {
    int saved = CFrameScheduler::Get().GetStillBandTime();
    ~BandTime() { CFrameScheduler::Get().SetStillBandTime(saved); }
  } restore;

  // The window maximised, or as large as the screen where no window manager maximises it: the
  // 3D view's still frame then takes long.
  const wxSize small = Canvas()->GetSize();
  if (guitest::HaveWindowManager())
    m_frame->Maximize(true);
  else
    m_frame->SetSize(wxRect(wxPoint(0, 0), wxGetDisplaySize()));
  ASSERT_TRUE(guitest::WaitUntil(
      [&] { return Canvas()->GetSize().x > small.x && Canvas()->GetSize().y > small.y; }, 30));
  // Every view drawn at the new size and the 3D view's still frame done.
  VtkGLPanel* panel3D = ViewPanel(kViewKind3D);
  ASSERT_NE(panel3D, nullptr);
  ASSERT_TRUE(guitest::WaitUntil(
      [&] {
        const int* size = panel3D->GetRenderWindow()->GetSize();
        const wxSize client = panel3D->GetClientSize();
        const CFrameScheduler& scheduler = CFrameScheduler::Get();
        return size[0] == client.x && size[1] == client.y && !scheduler.IsMoving(view3D) &&
               !scheduler.IsStillFrameUnfinished(view3D) && scheduler.MarkedCount() == 0 &&
               Lit(kViewKind3D) > 0.05;
      },
      120));

  // The pointer rests on the axial view, where the wheel turns.
  VtkGLPanel* panel = ViewPanel(kViewKindAxial);
  ASSERT_NE(panel, nullptr);
  const wxPoint centre = panel->GetScreenRect().GetPosition() + panel->GetClientSize() / 2;
  wxUIActionSimulator pointer;
  pointer.MouseMove(centre);
  ASSERT_TRUE(guitest::WaitUntil([&] { return wxGetMousePosition() == centre; }, 10));
  guitest::WaitUntil([] { return !Voruzo::UserInputPending(); }, 10);

  // Every frame each view ends from now on, with the axial slice, its quality and whether it was
  // stopped half way.
  std::map<vtkRenderWindow*, std::vector<BurstFrame>> frames;
  struct Watch {
    std::map<vtkRenderWindow*, std::vector<BurstFrame>>* frames;
    CPipeline2D* axial;
    CPipeline3D* view3D;
    int notches;
    // The slice of the still frame the notches came into, and whether the program's queue has
    // them.
    int stillSlice = -1;
    bool sent = false;
    bool queued = false;
  } watch{&frames, axial, view3D, 0};
  auto record = vtkSmartPointer<vtkCallbackCommand>::New();
  record->SetClientData(&watch);
  record->SetCallback([](vtkObject* caller, unsigned long, void* data, void*) {
    auto* w = static_cast<Watch*>(data);
    auto* window = static_cast<vtkRenderWindow*>(caller);
    // A band of a still frame, other than its last, counts as a frame stopped half way.
    const bool unfinished = window == w->view3D->GetRenderWindow() &&
                            CFrameScheduler::Get().IsStillFrameUnfinished(w->view3D);
    (*w->frames)[window].push_back({w->axial->GetSliceIndex(), window->GetDesiredUpdateRate(),
                                    window->GetAbortRender() != 0 || unfinished});
  });
  // The burst comes as the first still frame of the 3D view begins: sent through the display
  // server, as a mouse sends it, and in the program's queue before the frame goes on.
  auto burst = vtkSmartPointer<vtkCallbackCommand>::New();
  burst->SetClientData(&watch);
  burst->SetCallback([](vtkObject* caller, unsigned long, void* data, void*) {
    auto* w = static_cast<Watch*>(data);
    if (w->sent || static_cast<vtkRenderWindow*>(caller)->GetDesiredUpdateRate() >= 1) return;
    w->sent = true;
    w->stillSlice = w->axial->GetSliceIndex();
    if (!guitest::TurnWheel(w->notches)) return;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!(w->queued = Voruzo::UserInputPending()) && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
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
  view3D->GetRenderWindow()->AddObserver(vtkCommand::StartEvent, burst);

  CFrameScheduler::Get().SetStillBandTime(1);
  // One notch, the rest after it, and 40 notches as its still frame begins.
  std::vector<unsigned char> before;
  int w = 0, h = 0;
  ASSERT_TRUE(Capture(kViewKindAxial, before, w, h));
  const int start = axial->GetSliceIndex();
  const int notches = 40;
  const bool forward = start + notches + 1 < Canvas()->GetVolume()->GetDimensions()[2];
  // A backward notch (the wheel turned towards the user) goes to the next slice.
  watch.notches = forward ? -notches : notches;
  const int step = forward ? 1 : -1;
  int handled = 0;
  auto count = [&handled](wxMouseEvent& event) {
    ++handled;
    event.Skip();
  };
  panel->Bind(wxEVT_MOUSEWHEEL, count);
  panel->GetEventHandler()->QueueEvent(Notch(panel, forward ? -120 : 120));
  const int last = start + step * (notches + 1);
  const auto settled = [&] {
    const std::vector<BurstFrame>& drawn3D = frames[windows.back()];
    return handled == notches + 1 && !drawn3D.empty() && drawn3D.back().slice == last &&
           drawn3D.back().rate < 1 && !drawn3D.back().aborted;
  };
  const bool done = guitest::WaitUntil(settled, 120);
  panel->Unbind(wxEVT_MOUSEWHEEL, count);
  view3D->GetRenderWindow()->RemoveObserver(burst);
  for (vtkRenderWindow* window : windows) window->RemoveObserver(record);
  ASSERT_TRUE(watch.sent) << "no still frame began after the first notch";
  ASSERT_TRUE(watch.queued) << "the notches did not reach the program";
  EXPECT_EQ(watch.stillSlice, start + step);
  EXPECT_TRUE(done) << handled << " notches handled";
  EXPECT_EQ(axial->GetSliceIndex(), last) << "every notch moved the slice";

  // The still frame the notches came into was given up after its first band (or stopped), and
  // no other still frame was drawn whole before the last slice's.
  const std::vector<BurstFrame>& drawn3D = frames[windows.back()];
  std::printf("3D frames:");
  for (const BurstFrame& f : drawn3D)
    std::printf(" %d%s%s", f.slice, f.rate < 1 ? " still" : "", f.aborted ? " stopped" : "");
  std::printf("\n");
  bool firstStill = true;
  for (size_t i = 0; i < drawn3D.size(); ++i) {
    const BurstFrame& f = drawn3D[i];
    if (f.rate >= 1) continue;
    if (firstStill) {
      EXPECT_EQ(f.slice, start + step);
      EXPECT_TRUE(f.aborted) << "the still frame of the first notch was drawn whole";
      if (i + 1 < drawn3D.size()) {
        EXPECT_FALSE(drawn3D[i + 1].slice == f.slice && drawn3D[i + 1].rate < 1)
            << "the still frame of the first notch went on after the notches came";
      }
      firstStill = false;
    } else if (!f.aborted) {
      EXPECT_EQ(f.slice, last) << "3D frame " << i << " is a still frame of a slice passed over";
    }
  }
  // Each slice view's last frame shows the last slice.
  for (size_t i = 0; i + 1 < windows.size(); ++i) {
    ASSERT_FALSE(frames[windows[i]].empty()) << "view " << i;
    EXPECT_EQ(frames[windows[i]].back().slice, last) << "view " << i;
  }
  // By pixels: the axial view shows another slice, the 3D view the head.
  std::vector<unsigned char> after;
  ASSERT_TRUE(Capture(kViewKindAxial, after, w, h));
  EXPECT_GT(guitest::Difference(before, after), 0.5) << "the axial view shows another slice";
  EXPECT_GT(Lit(kViewKind3D), 0.05);
  Shot("wheel-burst-2-large-window");
}

TEST_F(WheelBurstWindow, APointerPassingOverThe3DViewLetsItsStillFrameEndWhileADragsMovesStopIt) {
  const std::string demo = guitest::DemoHeadSeries();
  if (demo.empty()) GTEST_SKIP() << "the demo head CT is not available";
  ASSERT_TRUE(LoadShown(demo));
  CVisuManager* manager = Manager();
  ASSERT_NE(manager, nullptr);
  CPipeline3D* view3D = manager->FindPipeline3D(PL_3D);
  VtkGLPanel* panel3D = ViewPanel(kViewKind3D);
  ASSERT_TRUE(view3D && panel3D && view3D->GetSurface());
  const CFrameScheduler& scheduler = CFrameScheduler::Get();
  const auto rested = [&] {
    return !scheduler.IsMoving(view3D) && !scheduler.IsStillFrameUnfinished(view3D) &&
           scheduler.MarkedCount() == 0 && Lit(kViewKind3D) > 0.05;
  };
  ASSERT_TRUE(guitest::WaitUntil(rested, 60));
  const wxRect area = panel3D->GetScreenRect();
  const wxPoint centre = area.GetPosition() + area.GetSize() / 2;
  ASSERT_TRUE(guitest::MovePointerTo(centre.x, centre.y));
  ASSERT_TRUE(guitest::WaitUntil([&] { return wxGetMousePosition() == centre; }, 10));

  // What the 3D view's window asks as its frames go, and what the still frames wait for: the
  // pointer merely passing over the view is neither...
  IViewSurface* surface = view3D->GetSurface();
  ASSERT_TRUE(guitest::MovePointerTo(centre.x + 10, centre.y + 5));
  EXPECT_FALSE(surface->HasPendingInput()) << "a pointer move without a button stops a frame";
  EXPECT_FALSE(Voruzo::UserInputPending());
  // ...while a drag's step is both.
  ASSERT_TRUE(guitest::PressLeftButton(true));
  EXPECT_TRUE(surface->HasPendingInput());
  ASSERT_TRUE(guitest::WaitUntil([] { return !Voruzo::UserInputPending(); }, 10));
  ASSERT_TRUE(guitest::MovePointerTo(centre.x + 20, centre.y + 5));
  EXPECT_TRUE(surface->HasPendingInput()) << "a drag's move does not stop a frame";
  EXPECT_TRUE(Voruzo::UserInputPending());
  ASSERT_TRUE(guitest::WaitUntil([] { return !Voruzo::UserInputPending(); }, 10));

  // The drag let go, the pointer moves on over the view as each still frame (or band of one)
  // begins: the still frame is drawn to its end, once.
  struct Watch {
    wxPoint centre;
    int moves = 0;
    int asked = 0;
    bool movedInFrame = false;
    std::vector<BurstFrame> still;
  } watch;
  watch.centre = centre;
  auto begin = vtkSmartPointer<vtkCallbackCommand>::New();
  begin->SetClientData(&watch);
  begin->SetCallback([](vtkObject* caller, unsigned long, void* data, void*) {
    auto* w = static_cast<Watch*>(data);
    w->movedInFrame = false;
    if (static_cast<vtkRenderWindow*>(caller)->GetDesiredUpdateRate() >= 1) return;
    ++w->moves;
    w->movedInFrame =
        guitest::MovePointerTo(w->centre.x + (w->moves % 2 ? -15 : 15), w->centre.y + w->moves % 7);
  });
  auto ask = vtkSmartPointer<vtkCallbackCommand>::New();
  ask->SetClientData(&watch);
  ask->SetCallback([](vtkObject*, unsigned long, void* data, void*) {
    auto* w = static_cast<Watch*>(data);
    if (w->movedInFrame) ++w->asked;
  });
  auto end = vtkSmartPointer<vtkCallbackCommand>::New();
  end->SetClientData(&watch);
  end->SetCallback([](vtkObject* caller, unsigned long, void* data, void*) {
    auto* w = static_cast<Watch*>(data);
    auto* window = static_cast<vtkRenderWindow*>(caller);
    if (window->GetDesiredUpdateRate() < 1) w->still.push_back({0, window->GetDesiredUpdateRate(),
                                                               window->GetAbortRender() != 0});
  });
  vtkRenderWindow* window = view3D->GetRenderWindow();
  const unsigned long tags[] = {window->AddObserver(vtkCommand::StartEvent, begin),
                                window->AddObserver(vtkCommand::AbortCheckEvent, ask),
                                window->AddObserver(vtkCommand::EndEvent, end)};
  ASSERT_TRUE(guitest::PressLeftButton(false));
  const bool done = guitest::WaitUntil([&] { return !watch.still.empty() && rested(); }, 60);
  for (unsigned long tag : tags) window->RemoveObserver(tag);
  Shot("pointer-moving-3d-still");
  std::printf("still frames or bands: %zu, pointer moves: %d, stop asked: %d\n",
              watch.still.size(), watch.moves, watch.asked);
  EXPECT_TRUE(done) << "the 3D view never reached its still frame while the pointer moved";
  EXPECT_GT(watch.asked, 0) << "the window never asked to stop while a move waited: proves nothing";
  const auto stopped = std::count_if(watch.still.begin(), watch.still.end(),
                                     [](const BurstFrame& f) { return f.aborted; });
  EXPECT_EQ(stopped, 0) << "still frames stopped by the pointer's moves";
}
