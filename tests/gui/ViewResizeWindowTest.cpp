// The main window maximised (and restored) under the window manager with the demo head in the
// 4-views page: while the window grows, the screen never shows the window's grey background
// where a view is, each view draws once at its new size as its canvas is first painted there,
// the 3D view a light frame at once and its still frame after, and a view waiting for its turn
// to draw shows its last picture, not black. Checked by what the screen shows and by each view's
// paints and frames.
#include <gtest/gtest.h>
#include <vtkCallbackCommand.h>
#include <vtkCommand.h>
#include <vtkGenericOpenGLRenderWindow.h>
#include <vtkRenderWindow.h>
#include <vtkSmartPointer.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/gdicmn.h>
#include <wx/timer.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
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

class ViewResizeWindow : public guitest::DemoHeadWindow {
 protected:
  // The demo head shown in a window of a first start's size, its 3D view lit; the test is
  // skipped or failed otherwise (callers return when IsSkipped() or HasFatalFailure()).
  void ShowDemoHeadAtFirstStartSize() {
    if (!guitest::HaveWindowManager()) GTEST_SKIP() << "no window manager on this display";
    const std::string demo = guitest::DemoHeadSeries();
    if (demo.empty()) GTEST_SKIP() << "the demo head CT is not available";
    ASSERT_TRUE(LoadShown(demo));
    m_frame->SetSize(wxSize(900, 700));
    ASSERT_TRUE(guitest::WaitUntil([this] { return m_frame->GetSize() == wxSize(900, 700); }, 10));
    ASSERT_TRUE(WaitLit(kViewKind3D, 0.05, 60));
  }
  // The canvases of the four views (kKinds' order) once the views rest: nothing marked, the 3D
  // view's still frame drawn whole.
  void RestingPanels(std::vector<VtkGLPanel*>& panels) {
    ASSERT_TRUE(guitest::WaitUntil(
        [&] { return ViewsRest() && ViewPanel(kViewKind3D)->GetRenderWindow()->GetDesiredUpdateRate() < 1; },
        60));
    for (int kind : kKinds) {
      ASSERT_NE(ViewPanel(kind), nullptr) << GetViewKindKeyword(kind);
      panels.push_back(ViewPanel(kind));
    }
  }
  static constexpr int kKinds[] = {kViewKindAxial, kViewKindCoronal, kViewKindSagittal, kViewKind3D};
};

}  // namespace

TEST_F(ViewResizeWindow, AMaximisedWindowShowsNoGreyWhereItsViewsAreAndEachViewDrawsOnceAtTheNewSize) {
  ShowDemoHeadAtFirstStartSize();
  if (IsSkipped() || HasFatalFailure()) return;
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

namespace {

using ResizeClock = std::chrono::steady_clock;

double SecondsSince(ResizeClock::time_point start, ResizeClock::time_point at) {
  return std::chrono::duration<double>(at - start).count();
}

// A grab of the whole screen at a moment of the change, every other pixel of every other row.
struct ScreenSample {
  ResizeClock::time_point at;
  std::string rgb;
};

std::string HalfSize(const std::string& rgb, int width, int height) {
  if (rgb.size() < static_cast<size_t>(width) * height * 3) return std::string();
  std::string half(static_cast<size_t>(width / 2) * (height / 2) * 3, '\0');
  // Through plain pointers: the test sources are compiled without optimisation.
  char* out = &half[0];
  for (int y = 0; y < height / 2; ++y) {
    const char* in = rgb.data() + static_cast<size_t>(2 * y) * width * 3;
    for (int x = 0; x < width / 2; ++x, in += 6, out += 3) {
      out[0] = in[0];
      out[1] = in[1];
      out[2] = in[2];
    }
  }
  return half;
}

// A rectangle of the screen in a half-size grab.
wxRect Halved(const wxRect& r) {
  return wxRect(r.x / 2, r.y / 2, r.width / 2, r.height / 2);
}

// Mean difference (0-255) between two grabs of the screen over a rectangle.
double MeanDifferenceIn(const std::string& a, const std::string& b, int screenWidth,
                        const wxRect& r) {
  if (a.size() != b.size() || r.IsEmpty()) return 255;
  const auto* pa = reinterpret_cast<const unsigned char*>(a.data());
  const auto* pb = reinterpret_cast<const unsigned char*>(b.data());
  double sum = 0;
  size_t count = 0;
  for (int y = r.y; y < r.GetBottom() + 1; ++y)
    for (int x = r.x; x < r.GetRight() + 1; ++x) {
      const size_t i = (static_cast<size_t>(y) * screenWidth + x) * 3;
      sum += std::abs(pa[i] - pb[i]) + std::abs(pa[i + 1] - pb[i + 1]) +
             std::abs(pa[i + 2] - pb[i + 2]);
      ++count;
    }
  return count ? sum / (3.0 * count) : 255;
}

// Share of a rectangle of a screen grab in the toolkit's light grey.
double LightGreyShareIn(const std::string& rgb, int screenWidth, const wxRect& r) {
  const auto* p = reinterpret_cast<const unsigned char*>(rgb.data());
  size_t grey = 0, count = 0;
  for (int y = r.y; y < r.GetBottom() + 1; ++y)
    for (int x = r.x; x < r.GetRight() + 1; ++x) {
      const size_t i = (static_cast<size_t>(y) * screenWidth + x) * 3;
      const int red = p[i], green = p[i + 1], blue = p[i + 2];
      if (std::abs(red - green) <= 4 && std::abs(green - blue) <= 4 && red >= 150 && red <= 250)
        ++grey;
      ++count;
    }
  return count ? double(grey) / double(count) : 0;
}

// What the screen shows while the window manager maximises or restores the main window, the
// program's own event loop running (so that the toolkit orders its size events, paints and idle
// work as it does for a user): the screen grabbed at short intervals, each view's paints and
// frames at its new size, and afterwards when each view first showed a picture drawn at it.
class WindowChangeWatch {
 public:
  static constexpr int kSampleMs = 20;
  static constexpr int kCheckMs = 50;
  WindowChangeWatch(std::vector<VtkGLPanel*> panels, VtkGLPanel* panel3D, CPipelineWnd* view3D)
      : m_panels(std::move(panels)), m_panel3D(panel3D), m_view3D(view3D) {
    m_record = vtkSmartPointer<vtkCallbackCommand>::New();
    m_record->SetClientData(this);
    m_record->SetCallback(&WindowChangeWatch::OnFrame);
    for (VtkGLPanel* panel : m_panels) {
      m_tags.push_back(panel->GetRenderWindow()->AddObserver(vtkCommand::EndEvent, m_record));
      panel->Bind(wxEVT_PAINT, &WindowChangeWatch::OnPaint, this);
      panel->Bind(wxEVT_SIZE, &WindowChangeWatch::OnSize, this);
    }
    const wxSize screen = wxGetDisplaySize();
    m_screen[0] = m_screen[1] = 0;
    m_screen[2] = screen.x;
    m_screen[3] = screen.y;
  }
  ~WindowChangeWatch() {
    for (size_t i = 0; i < m_panels.size(); ++i) {
      m_panels[i]->GetRenderWindow()->RemoveObserver(m_tags[i]);
      m_panels[i]->Unbind(wxEVT_PAINT, &WindowChangeWatch::OnPaint, this);
      m_panels[i]->Unbind(wxEVT_SIZE, &WindowChangeWatch::OnSize, this);
    }
  }

  // Runs the program's event loop from the change until every view has drawn at the size it has
  // then, the 3D view its still frame whole, and for a moment after; false when that took over
  // `seconds`. The screen is grabbed meanwhile by a thread of its own (a connection of its own to
  // the display): the views draw within a turn of the loop, between which nothing of the loop's
  // could look.
  bool RunUntilSettled(const std::function<void()>& change, double seconds) {
    m_samples.clear();
    std::atomic<bool> sampling{true};
    m_start = ResizeClock::now();
    std::thread sampler([&] {
      while (sampling) {
        const auto at = ResizeClock::now();
        std::string rgb = HalfSize(Grab(), m_screen[2], m_screen[3]);
        if (!rgb.empty()) m_samples.push_back({at, std::move(rgb)});
        std::this_thread::sleep_for(std::chrono::milliseconds(kSampleMs));
      }
    });
    wxGUIEventLoop loop;
    wxTimer check;
    ResizeClock::time_point settledAt{};
    bool settled = false;
    check.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
      const auto now = ResizeClock::now();
      if (!settled && AllDrawnAtSize()) {
        settled = true;
        settledAt = now;
      }
      // A moment more, so that a frame that follows would be seen.
      if ((settled && SecondsSince(settledAt, now) > 1.0) || SecondsSince(m_start, now) > seconds)
        loop.Exit();
      else
        // Counted from the check's end: a timer always due would keep the toolkit from its
        // layouts and paints, which wait for the loop to have nothing more urgent.
        check.StartOnce(kCheckMs);
    });
    check.StartOnce(kCheckMs);
    change();
    loop.Run();
    check.Stop();
    sampling = false;
    sampler.join();
    m_final = HalfSize(Grab(), m_screen[2], m_screen[3]);
    return settled;
  }

  // Every view has drawn whole at its canvas's size, the 3D view a still frame.
  bool AllDrawnAtSize() const {
    for (VtkGLPanel* panel : m_panels) {
      const wxSize size = panel->GetClientSize();
      bool drawn = false;
      for (const Frame& f : m_frames)
        drawn = drawn || (f.panel == panel && f.width == size.x && f.height == size.y && f.whole &&
                          (panel != m_panel3D || f.still));
      if (!drawn) return false;
    }
    return true;
  }

  // Paints of the panel at its present size that came while no frame was drawn at that size.
  int PaintsBeforeFrame(VtkGLPanel* panel) const {
    const wxSize size = panel->GetClientSize();
    int count = 0;
    for (const Paint& p : m_paints)
      count += p.panel == panel && p.width == size.x && p.height == size.y && p.framesBefore == 0;
    return count;
  }

  // When the panel first showed (within `tolerance` of the mean difference) a picture drawn at
  // its present size: the one it showed at the end, or for the 3D view also its light frame;
  // in seconds from the change, negative when never before the end.
  double FirstShownAtSize(VtkGLPanel* panel, double tolerance) const {
    for (const ScreenSample& s : m_samples)
      if (ShowsPictureAtSize(s, panel, tolerance)) return SecondsSince(m_start, s.at);
    return -1;
  }

  // The most light grey a rectangle showed in a grab from `from` seconds after the change on.
  double MostLightGrey(const wxRect& r, double from = 0) const {
    double most = 0;
    for (const ScreenSample& s : m_samples)
      if (SecondsSince(m_start, s.at) >= from)
        most = std::max(most, LightGreyShareIn(s.rgb, m_screen[2] / 2, Halved(r)));
    return most;
  }
  double FinalLightGrey(const wxRect& r) const {
    return LightGreyShareIn(m_final, m_screen[2] / 2, Halved(r));
  }

  // When the panel's first whole frame at its present size ended (the 3D view's light frame, or
  // its still frame), in seconds from the change; negative when none came.
  double DrawnAtSize(VtkGLPanel* panel) const {
    const wxSize size = panel->GetClientSize();
    for (const Frame& f : m_frames)
      if (f.panel == panel && f.width == size.x && f.height == size.y && f.whole)
        return SecondsSince(m_start, f.at);
    return -1;
  }

  // Whether the grab showed the panel's picture at its present size: the one it showed at the
  // end, or for the 3D view also its light frame.
  bool ShowsPictureAtSize(const ScreenSample& s, VtkGLPanel* panel, double tolerance) const {
    const wxRect r = Halved(ScreenRect(panel));
    const wxSize size = panel->GetClientSize();
    bool shown = MeanDifferenceIn(s.rgb, m_final, m_screen[2] / 2, r) < tolerance;
    for (const Light& light : m_lights)
      shown = shown || (panel == m_panel3D && light.width == size.x && light.height == size.y &&
                        MeanDifferenceIn(s.rgb, light.rgb, m_screen[2] / 2, r) < tolerance);
    return shown;
  }

  // When the panel was given its present size, in seconds from the change.
  double SizedAt(VtkGLPanel* panel) const {
    const wxSize size = panel->GetClientSize();
    for (const Sizing& z : m_sizes)
      if (z.panel == panel && z.width == size.x && z.height == size.y)
        return SecondsSince(m_start, z.at);
    return -1;
  }

  static wxRect ScreenRect(VtkGLPanel* panel) {
    return panel->GetScreenRect().Intersect(wxRect(wxGetDisplaySize()));
  }
  const ScreenSample* SampleAt(double seconds) const {
    for (const ScreenSample& s : m_samples)
      if (SecondsSince(m_start, s.at) >= seconds) return &s;
    return m_samples.empty() ? nullptr : &m_samples.back();
  }
  double SecondsOf(const ScreenSample& s) const { return SecondsSince(m_start, s.at); }
  size_t SampleCount() const { return m_samples.size(); }
  // The times of the grabs, in seconds from the change (what the delays measured can tell).
  std::string SampleTimes() const {
    std::string times;
    for (const ScreenSample& s : m_samples) {
      char at[16];
      std::snprintf(at, sizeof at, " %.2f", SecondsSince(m_start, s.at));
      times += at;
    }
    return times;
  }
  const int* Screen() const { return m_screen; }


 private:
  // The whole screen; one grab at a time (the display library is not told of threads).
  std::string Grab() {
    std::lock_guard<std::mutex> lock(m_grabbing);
    return guitest::GrabScreen(m_screen, "");
  }

  struct Frame {
    VtkGLPanel* panel;
    int width, height;
    bool still, whole;
    ResizeClock::time_point at;
  };
  // The screen as the 3D view's light frame at a size reached it.
  struct Light {
    int width, height;
    std::string rgb;
  };
  struct Sizing {
    VtkGLPanel* panel;
    ResizeClock::time_point at;
    int width, height;
  };
  struct Paint {
    VtkGLPanel* panel;
    ResizeClock::time_point at;
    int width, height;
    int framesBefore;
  };

  static void OnFrame(vtkObject* caller, unsigned long, void* data, void*) {
    auto* self = static_cast<WindowChangeWatch*>(data);
    auto* window = static_cast<vtkRenderWindow*>(caller);
    for (VtkGLPanel* panel : self->m_panels)
      if (panel->GetRenderWindow() == window) {
        const bool unfinished = panel == self->m_panel3D && self->m_view3D &&
                                CFrameScheduler::Get().IsStillFrameUnfinished(self->m_view3D);
        self->m_frames.push_back({panel, window->GetSize()[0], window->GetSize()[1],
                                  window->GetDesiredUpdateRate() < 1,
                                  !window->GetAbortRender() && !unfinished, ResizeClock::now()});
        // The light frame is on the screen now (swapped in as it ended): what the 3D view
        // shows until its still frame comes.
        const Frame& f = self->m_frames.back();
        if (panel == self->m_panel3D && !f.still && f.whole &&
            self->m_start != ResizeClock::time_point{})
          self->m_lights.push_back(
              {f.width, f.height, HalfSize(self->Grab(), self->m_screen[2], self->m_screen[3])});
      }
  }

  // Runs before the canvas's own paint handler: the frames at the size drawn before this paint.
  // A paint put off (while the window lays its panes out) shows nothing of the view.
  void OnPaint(wxPaintEvent& event) {
    event.Skip();
    if (VtkGLPanel::ArePaintsPutOff()) return;
    auto* panel = static_cast<VtkGLPanel*>(event.GetEventObject());
    const wxSize size = panel->GetClientSize();
    int frames = 0;
    for (const Frame& f : m_frames)
      frames += f.panel == panel && f.width == size.x && f.height == size.y && f.whole;
    m_paints.push_back({panel, ResizeClock::now(), size.x, size.y, frames});
  }

  void OnSize(wxSizeEvent& event) {
    auto* panel = static_cast<VtkGLPanel*>(event.GetEventObject());
    const wxSize size = panel->GetClientSize();
    m_sizes.push_back({panel, ResizeClock::now(), size.x, size.y});
    event.Skip();
  }

  std::vector<VtkGLPanel*> m_panels;
  VtkGLPanel* m_panel3D;
  CPipelineWnd* m_view3D;
  vtkSmartPointer<vtkCallbackCommand> m_record;
  std::vector<unsigned long> m_tags;
  int m_screen[4];
  std::mutex m_grabbing;
  ResizeClock::time_point m_start;
  std::vector<ScreenSample> m_samples;
  std::string m_final;
  std::vector<Frame> m_frames;
  std::vector<Paint> m_paints;
  std::vector<Sizing> m_sizes;
  std::vector<Light> m_lights;
};

}  // namespace

// The window manager maximises the main window and restores it, as its title bar's button does:
// each view shows a picture drawn at its new size (not its old frame again) as soon as its
// canvas is painted at that size, the 3D view its light frame with the slices and its still
// frame after, and no part of the views shows the toolkit's light grey meanwhile. Once every
// view has drawn at its new size the screen shows each there, nothing of the window's old layout
// over it (the window's layout once held its old status bar over the views for seconds). Checked
// by what the screen shows at short intervals and by each view's paints and frames; the delays
// are printed (run alone, a maximised window's views have drawn within a second; a loaded
// machine takes several).
TEST_F(ViewResizeWindow, MaximisedAndRestoredViewsShowFramesAtTheirNewSizeAtTheirFirstPaint) {
  ShowDemoHeadAtFirstStartSize();
  if (IsSkipped() || HasFatalFailure()) return;
  CVisuVolume* volume = Canvas()->GetVolume();
  ASSERT_TRUE(volume && volume->GetManager());
  CPipelineWnd* view3D = volume->GetManager()->FindPipeline3D(PL_3D);
  ASSERT_NE(view3D, nullptr);
  std::vector<VtkGLPanel*> panels;
  RestingPanels(panels);
  if (HasFatalFailure()) return;
  const auto& kinds = kKinds;

  for (const bool maximise : {true, false}) {
    SCOPED_TRACE(maximise ? "maximised" : "restored");
    const std::string name = maximise ? "resize-maximise" : "resize-restore";
    const wxSize before = Canvas()->GetSize();
    WindowChangeWatch watch(panels, ViewPanel(kViewKind3D), view3D);
    // Generous: under the sanitizers on a loaded machine a 3D still frame takes seconds.
    const bool settled = watch.RunUntilSettled([&] { m_frame->Maximize(maximise); }, 90);
    EXPECT_TRUE(settled) << "the views did not all draw at their new size";
    const wxSize after = Canvas()->GetSize();
    if (maximise)
      ASSERT_GT(after.x * after.y, before.x * before.y) << "the window did not grow";
    else
      ASSERT_LT(after.x * after.y, before.x * before.y) << "the window was not restored";
    ASSERT_GT(watch.SampleCount(), 0u) << "the screen could not be read";

    const wxRect views = Canvas()->GetScreenRect().Intersect(wxRect(wxGetDisplaySize()));
    const int viewsRect[4] = {views.x, views.y, views.width, views.height};
    guitest::GrabScreen(viewsRect, name + "-after");
    double lastShown = 0, lastDrawn = 0;
    std::vector<double> shownTimes;
    for (size_t i = 0; i < panels.size(); ++i) {
      VtkGLPanel* panel = panels[i];
      const std::string keyword = GetViewKindKeyword(kinds[i]);
      // A canvas painted at its new size before any frame was drawn at it showed its old
      // picture meanwhile; the paint that first shows it at its new size draws the views.
      EXPECT_LE(watch.PaintsBeforeFrame(panel), 1)
          << keyword << ": paints at the new size showed the old picture, not a frame at it";
      // When a picture drawn at its new size was first on the screen (the old picture differs
      // from it, a frame at the size not at all).
      const double shown = watch.FirstShownAtSize(panel, 1.0);
      const double sized = watch.SizedAt(panel);
      const double drawn = watch.DrawnAtSize(panel);
      EXPECT_GE(shown, 0) << keyword << ": never showed its final picture before the end";
      EXPECT_GE(drawn, 0) << keyword << ": no whole frame at its new size";
      lastDrawn = std::max(lastDrawn, drawn);
      lastShown = std::max(lastShown, shown);
      shownTimes.push_back(shown);
      const wxRect r = WindowChangeWatch::ScreenRect(panel);
      // No light grey where the view is, beyond what its own picture holds, at any moment.
      EXPECT_LT(watch.MostLightGrey(r), watch.FinalLightGrey(r) + 0.05)
          << keyword << ": the toolkit's light grey showed where the view is";
      std::printf(
          "%s %s: canvas given its new size %dx%d after %.2f s, drawn at it after %.2f s, its "
          "picture at that size on the screen after %.2f s (paints before its frame: %d)\n",
          maximise ? "maximise" : "restore", keyword.c_str(), panel->GetClientSize().x,
          panel->GetClientSize().y, sized, drawn, shown, watch.PaintsBeforeFrame(panel));
    }
    std::printf("%s: screen grabbed at%s s\n", maximise ? "maximise" : "restore",
                watch.SampleTimes().c_str());
    EXPECT_LT(watch.MostLightGrey(views), watch.FinalLightGrey(views) + 0.05)
        << "the toolkit's light grey showed in the views' area";
    // The first grab once every view had drawn at its new size shows each of them there: nothing
    // of the window's old layout (its status bar, the views' tool bars) lies over them.
    if (lastDrawn > 0) {
      const ScreenSample* s = watch.SampleAt(lastDrawn);
      ASSERT_NE(s, nullptr);
      for (size_t i = 0; i < panels.size(); ++i)
        EXPECT_TRUE(watch.SecondsOf(*s) >= lastDrawn &&
                    watch.ShowsPictureAtSize(*s, panels[i], 1.0))
            << GetViewKindKeyword(kinds[i]) << ": the grab at " << watch.SecondsOf(*s)
            << " s, after every view had drawn at its new size, does not show it";
      shownTimes.push_back(watch.SecondsOf(*s));
    }
    // What the screen showed early in the change, and when the last view's picture came.
    shownTimes.push_back(0.3);
    for (const double at : shownTimes) {
      if (const ScreenSample* s = watch.SampleAt(at)) {
        char label[64];
        std::snprintf(label, sizeof label, "-during-%03dms", static_cast<int>(at * 1000));
        guitest::SaveRgb(std::vector<unsigned char>(s->rgb.begin(), s->rgb.end()),
                         watch.Screen()[2] / 2, watch.Screen()[3] / 2, name + label);
      }
    }
    for (int kind : kinds) EXPECT_GT(Lit(kind), 0.05) << GetViewKindKeyword(kind);
  }
}

namespace {

// Share of lit pixels in a square of the screen around the middle of a canvas (the head lies
// there in every view, and the 3D view's dark grey background is not lit).
double LitAtMiddle(VtkGLPanel* panel, int side) {
  const wxRect r = panel->GetScreenRect();
  const int rect[4] = {r.x + (r.width - side) / 2, r.y + (r.height - side) / 2, side, side};
  const std::string rgb = guitest::GrabScreen(rect, "");
  return guitest::LitFraction(std::vector<unsigned char>(rgb.begin(), rgb.end()));
}

// What the views waiting for their frame at a new size show meanwhile: the screen is read at the
// middle of each such view as each view's frame begins (the views draw one after another, the
// first once the change has been handled), until every view has drawn whole at its new size.
class WaitingViewsWatch {
 public:
  static constexpr int kSide = 40;
  struct Look {
    VtkGLPanel* panel;
    double lit;
    double at;
  };

  explicit WaitingViewsWatch(std::vector<VtkGLPanel*> panels) : m_panels(std::move(panels)) {
    m_record = vtkSmartPointer<vtkCallbackCommand>::New();
    m_record->SetClientData(this);
    m_record->SetCallback(&WaitingViewsWatch::OnRender);
    for (VtkGLPanel* panel : m_panels) {
      m_startTags.push_back(panel->GetRenderWindow()->AddObserver(vtkCommand::StartEvent, m_record));
      m_endTags.push_back(panel->GetRenderWindow()->AddObserver(vtkCommand::EndEvent, m_record));
      m_before.push_back(panel->GetClientSize());
      m_drawn.push_back(false);
    }
  }
  ~WaitingViewsWatch() {
    for (size_t i = 0; i < m_panels.size(); ++i) {
      m_panels[i]->GetRenderWindow()->RemoveObserver(m_startTags[i]);
      m_panels[i]->GetRenderWindow()->RemoveObserver(m_endTags[i]);
    }
  }

  // Runs the program's event loop from the change until every view has drawn at its new size;
  // false when that took over `seconds`.
  bool Run(const std::function<void()>& change, const std::string& shotName, double seconds) {
    m_shotName = shotName;
    m_start = ResizeClock::now();
    wxGUIEventLoop loop;
    wxTimer check;
    bool done = false;
    check.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
      done = std::all_of(m_drawn.begin(), m_drawn.end(), [](bool d) { return d; });
      if (done || SecondsSince(m_start, ResizeClock::now()) > seconds)
        loop.Exit();
      else
        check.StartOnce(50);
    });
    check.StartOnce(50);
    change();
    loop.Run();
    return done;
  }

  const std::vector<Look>& Looks() const { return m_looks; }

 private:
  static void OnRender(vtkObject* caller, unsigned long eventId, void* data, void*) {
    auto* self = static_cast<WaitingViewsWatch*>(data);
    if (self->m_start == ResizeClock::time_point{}) return;
    auto* window = static_cast<vtkRenderWindow*>(caller);
    if (eventId == vtkCommand::EndEvent) {
      for (size_t i = 0; i < self->m_panels.size(); ++i) {
        const wxSize size = self->m_panels[i]->GetClientSize();
        if (self->m_panels[i]->GetRenderWindow() == window && size != self->m_before[i] &&
            window->GetSize()[0] == size.x && window->GetSize()[1] == size.y &&
            !window->GetAbortRender())
          self->m_drawn[i] = true;
      }
      return;
    }
    // A frame begins: what the screen shows of every view given its new size that has not drawn
    // at it yet (this one included). The program's drawing requests reach the server first.
    guitest::SyncProgramDisplay();
    for (size_t i = 0; i < self->m_panels.size(); ++i) {
      VtkGLPanel* panel = self->m_panels[i];
      const wxSize size = panel->GetClientSize();
      if (self->m_drawn[i] || size == self->m_before[i]) continue;
      self->m_looks.push_back(
          {panel, LitAtMiddle(panel, kSide), SecondsSince(self->m_start, ResizeClock::now())});
    }
    // The screen as the first frame at the new size begins.
    if (!self->m_shot && !self->m_looks.empty()) {
      self->m_shot = true;
      const wxSize screen = wxGetDisplaySize();
      const int rect[4] = {0, 0, screen.x, screen.y};
      guitest::GrabScreen(rect, self->m_shotName);
    }
  }

  std::vector<VtkGLPanel*> m_panels;
  std::vector<wxSize> m_before;
  std::vector<bool> m_drawn;
  vtkSmartPointer<vtkCallbackCommand> m_record;
  std::vector<unsigned long> m_startTags, m_endTags;
  ResizeClock::time_point m_start{};
  std::vector<Look> m_looks;
  std::string m_shotName;
  bool m_shot = false;
};

}  // namespace

// The window manager maximises the main window and restores it with the demo head in the
// 4-views page. The views draw at their new size one after another; until its frame comes,
// each shows its last picture as it was drawn, in its middle, never the black of a cleared
// window (nor the 3D view its bare background): read on the screen at the middle of every view
// still waiting, as each view's frame begins, the first just after the change has been handled.
TEST_F(ViewResizeWindow, ViewsWaitingForTheirFrameAtTheNewSizeShowTheirLastPictureNotBlack) {
  ShowDemoHeadAtFirstStartSize();
  if (IsSkipped() || HasFatalFailure()) return;
  std::vector<VtkGLPanel*> panels;
  RestingPanels(panels);
  if (HasFatalFailure()) return;
  const auto& kinds = kKinds;
  for (const bool maximise : {true, false}) {
    SCOPED_TRACE(maximise ? "maximised" : "restored");
    const std::string name = maximise ? "resize-waiting-maximise" : "resize-waiting-restore";
    guitest::SyncProgramDisplay();
    for (size_t i = 0; i < panels.size(); ++i)
      ASSERT_GT(LitAtMiddle(panels[i], WaitingViewsWatch::kSide), 0.5)
          << GetViewKindKeyword(kinds[i]) << ": the head is not in the middle of the view before";
    // The views' part of the screen (a maximised window's frame reaches beyond it).
    const auto shotOfViews = [&](const std::string& shot) {
      const wxRect views = Canvas()->GetScreenRect().Intersect(wxRect(wxGetDisplaySize()));
      const int rect[4] = {views.x, views.y, views.width, views.height};
      guitest::GrabScreen(rect, shot);
    };
    shotOfViews(name + "-0-before");
    const wxSize before = Canvas()->GetSize();
    WaitingViewsWatch watch(panels);
    ASSERT_TRUE(watch.Run([&] { m_frame->Maximize(maximise); }, name + "-1-first-frame", 90))
        << "the views did not all draw at their new size";
    const wxSize after = Canvas()->GetSize();
    if (maximise)
      ASSERT_GT(after.x * after.y, before.x * before.y) << "the window did not grow";
    else
      ASSERT_LT(after.x * after.y, before.x * before.y) << "the window was not restored";
    for (size_t i = 0; i < panels.size(); ++i) {
      int looks = 0;
      double least = 1;
      std::string times;
      for (const WaitingViewsWatch::Look& look : watch.Looks())
        if (look.panel == panels[i]) {
          ++looks;
          least = std::min(least, look.lit);
          char at[32];
          std::snprintf(at, sizeof at, " %.2f s (%.0f %%)", look.at, 100 * look.lit);
          times += at;
        }
      // Every view is looked at as its own frame begins, at the latest.
      EXPECT_GE(looks, 1) << GetViewKindKeyword(kinds[i]);
      EXPECT_GT(least, 0.5) << GetViewKindKeyword(kinds[i])
                            << ": black (unlit) in its middle while it waited for its frame, at"
                            << times;
      std::printf("%s %s: looked at while waiting at%s\n", maximise ? "maximise" : "restore",
                  GetViewKindKeyword(kinds[i]).c_str(), times.c_str());
    }
    // The 3D view's still frame at the new size, before the next change.
    panels.clear();
    RestingPanels(panels);
    if (HasFatalFailure()) return;
    shotOfViews(name + "-2-after");
  }
}
