// Timing program of the views' toolbars, run under a virtual display (xvfb-run): on a 400-slice
// 512 x 512 series (made from the phantom slices with new positions), one axial slice step and
// a burst of 40 wheel notches over the axial view until every view shows their slice, the axial
// view split from 1 x 1 to 5 x 5 to its frame with all 25 images, the coronal view's slab from 1
// to 41 slices to its next frame, and a view's snapshot written as a DICOM file with its overlay
// side-car. Beside the steps, the 3D view's light frame and the changed CPU ray caster's frames
// of the same size, and the window grown to the screen and back (as a maximise and a restore):
// each view's first frame at its new size, and whether the views waiting for theirs show black.
//   xvfb-run -a -s "-screen 0 1280x1024x24" bench_gui_toolbars [TESTDATA_DIR]
#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcuid.h>
#include <vtkCallbackCommand.h>
#include <vtkCamera.h>
#include <vtkCommand.h>
#include <vtkFixedPointVolumeRayCastMapper.h>
#include <vtkImageData.h>
#include <vtkGenericOpenGLRenderWindow.h>
#include <vtkLight.h>
#include <vtkLightCollection.h>
#include <vtkNew.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <vtkSmartPointer.h>
#include <vtkVolume.h>
#include <vtkVolumeProperty.h>
#include <wx/app.h>
#include <wx/artprov.h>
#include <wx/evtloop.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/gdicmn.h>
#include <wx/log.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../support/BenchOutput.h"
#include "GuiBenchSupport.h"
#include "GuiTestAccess.h"
#include "appcore/access/AccessController.h"
#include "appcore/medical/MedicalObjectRegistry.h"
#include "appcore/medical/VisuLibraryVolume.h"
#include "appcore/snapshots/SnapshotManager.h"
#include "gui/canvas/CanvasLayoutViews.h"
#include "gui/canvas/VtkGLPanel.h"
#include "gui/layout/LayoutManager.h"
#include "gui/shell/AppManager.h"
#include "gui/shell/MainFrame.h"
#include "gui/shell/PatientDialog.h"
#include "gui/shell/VolumeFiles.h"
#include "gui/views/Canvas3D.h"
#include "gui/views/View3D.h"
#include "gui/views/ViewContainer.h"
#include "gui/views/ViewKinds.h"
#include "visu/core/CVisuVolume.h"
#include "visu/pipelines/LayoutCreator.h"
#include "visu/pipelines/Pipeline3D.h"
#include "visu/pipelines/View3DParts.h"
#include "visu/pipelines/PipelineWnd.h"
#include "visu/pipelines/VisuLayout.h"
#include "widgets/basics/BlackComboBox.h"
#include "vtkext/FixedPointRayCastMapperEx.h"
#include "vtkext/Pipeline3DHelper.h"
#include "widgets/managers/ArtProvider.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

using guibench::LongSeries;
using guibench::Ms;
using guibench::Pump;
using guibench::WaitUntil;

constexpr int kBurstNotches = 40;

// Counts the frames a view window ends while it lives, and when the first one ended (its
// observer goes with it: a counter left watching would be written to after its stack frame is
// gone).
struct FrameCounter {
  int frames = 0;
  Clock::time_point first;
  vtkSmartPointer<vtkCallbackCommand> command;
  vtkSmartPointer<vtkRenderWindow> window;
  unsigned long tag = 0;
  void Watch(VtkGLPanel* panel) {
    command = vtkSmartPointer<vtkCallbackCommand>::New();
    command->SetClientData(this);
    command->SetCallback([](vtkObject*, unsigned long, void* data, void*) {
      auto* self = static_cast<FrameCounter*>(data);
      if (self->frames++ == 0) self->first = Clock::now();
    });
    window = panel->GetRenderWindow();
    tag = window->AddObserver(vtkCommand::EndEvent, command);
  }
  ~FrameCounter() {
    if (window) window->RemoveObserver(tag);
  }
};

void Choose(ZediduGUIFramework::Basics::BlackComboBox* list, int index) {
  list->SetSelection(index);
  wxCommandEvent event(wxEVT_COMBOBOX, list->GetId());
  event.SetInt(index);
  event.SetEventObject(list);
  list->GetEventHandler()->ProcessEvent(event);
}

// One toolbar choice to the view's next frame; negative when no frame came.
double ChoiceToFrame(VoruzoViewContainer* container, ZediduGUIFramework::Basics::BlackComboBox* list,
                     int index) {
  FrameCounter counter;
  counter.Watch(container->GetViewWindow());
  const auto t0 = Clock::now();
  Choose(list, index);
  if (!WaitUntil([&] { return counter.frames > 0; }, 30)) return -1.0;
  return Ms(t0, Clock::now());
}

// A split choice to every member of the split drawn: the members draw in windows of their own,
// laid over the view's window, each drawn once it is shown and painted. -1 when they never were.
double SplitToMembersDrawn(VoruzoViewContainer* container, int index, int expected) {
  const auto t0 = Clock::now();
  Choose(container->GetSplitList(), index);
  auto drawn = [container, expected] {
    int members = 0;
    for (wxWindow* child : container->GetViewWindow()->GetChildren())
      if (auto* panel = dynamic_cast<VtkGLPanel*>(child)) {
        if (!panel->IsShown() || !panel->IsInitialized()) return false;
        ++members;
      }
    return members == expected;
  };
  if (!WaitUntil(drawn, 30)) return -1.0;
  return Ms(t0, Clock::now());
}

// Every frame the views of a layout end while it watches, with the axial view's slice at that
// moment (a frame drawn then shows that slice or a later one).
struct ViewFrames {
  struct Frame {
    Clock::time_point at;
    int slice;
    // How long the window took to draw it.
    double ms;
  };
  struct Watched {
    ViewFrames* owner = nullptr;
    vtkSmartPointer<vtkRenderWindow> window;
    int type = 0;
    unsigned long tag = 0, startTag = 0;
    Clock::time_point started;
    std::vector<Frame> frames;
  };
  CPipelineWnd* axial = nullptr;
  std::vector<std::unique_ptr<Watched>> views;

  static void Record(vtkObject*, unsigned long event, void* data, void*) {
    auto* watched = static_cast<Watched*>(data);
    const auto now = Clock::now();
    if (event == vtkCommand::StartEvent) {
      watched->started = now;
      return;
    }
    watched->frames.push_back({now, watched->owner->axial->GetSliceIndex(), Ms(watched->started, now)});
  }

  ViewFrames(CVisuLayout* layout, CPipelineWnd* axialView) : axial(axialView) {
    for (CPipelineWnd* view : layout->GetViews()) {
      if (!view->GetRenderWindow()) continue;
      auto watched = std::make_unique<Watched>();
      watched->owner = this;
      watched->window = view->GetRenderWindow();
      // Each window calls back with its own record.
      auto own = vtkSmartPointer<vtkCallbackCommand>::New();
      own->SetCallback(&ViewFrames::Record);
      own->SetClientData(watched.get());
      watched->tag = watched->window->AddObserver(vtkCommand::EndEvent, own);
      watched->startTag = watched->window->AddObserver(vtkCommand::StartEvent, own);
      watched->type = view->GetPipelineType();
      views.push_back(std::move(watched));
    }
  }
  ~ViewFrames() {
    for (auto& v : views) {
      v->window->RemoveObserver(v->tag);
      v->window->RemoveObserver(v->startTag);
    }
  }
  // Milliseconds from t0 to the first frame of each view that shows `slice` (or, with slice -1,
  // its first frame); the largest, or -1 when a view never drew it. `own` gets the axial view's.
  double EveryView(Clock::time_point t0, int slice, double* own = nullptr) const {
    double latest = 0;
    for (const auto& v : views) {
      double first = -1;
      for (const Frame& f : v->frames)
        if (f.at >= t0 && (slice < 0 || f.slice == slice)) {
          first = Ms(t0, f.at);
          break;
        }
      if (first < 0) return -1;
      if (own && v->window == axial->GetRenderWindow()) *own = first;
      latest = std::max(latest, first);
    }
    return latest;
  }
  bool AllDrew(Clock::time_point t0, int slice) const { return EveryView(t0, slice) >= 0; }
};

wxMouseEvent Notch(VtkGLPanel* panel, int rotation) {
  wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
  wheel.SetPosition(wxPoint(panel->GetClientSize().x / 2, panel->GetClientSize().y / 2));
  wheel.m_wheelRotation = rotation;
  wheel.m_wheelDelta = 120;
  wheel.m_linesPerAction = 3;
  wheel.SetEventObject(panel);
  return wheel;
}

// One wheel step over the axial view: the time to the view's own next frame and the time until
// every view of the page has drawn the new slice; false when one never did. The views then rest
// (their still frames drawn) before the next step.
// What each view drew over the steps of a run, by view kind: the frames of each step until every
// view showed the slice, and those after (still frames at the rest), with the time drawing them.
struct StepDraws {
  struct Kind {
    std::vector<double> frames, ms, restFrames, restMs;
  };
  std::map<int, Kind> kinds;
  void Add(const ViewFrames& frames, Clock::time_point t0, double allViews) {
    for (const auto& v : frames.views) {
      int n = 0, rest = 0;
      double ms = 0, restMs = 0;
      for (const ViewFrames::Frame& f : v->frames) {
        if (f.at < t0) continue;
        if (Ms(t0, f.at) <= allViews + 0.001) {
          ++n;
          ms += f.ms;
        } else {
          ++rest;
          restMs += f.ms;
        }
      }
      Kind& kind = kinds[v->type];
      kind.frames.push_back(n);
      kind.ms.push_back(ms);
      kind.restFrames.push_back(rest);
      kind.restMs.push_back(restMs);
    }
  }
};

double Median(std::vector<double> values);

bool WheelStep(VoruzoViewContainer* container, CVisuLayout* layout, CPipelineWnd* axial,
               int rotation, double& ownFrame, double& allViews, StepDraws* draws = nullptr) {
  VtkGLPanel* panel = container->GetViewWindow();
  ViewFrames frames(layout, axial);
  const int before = axial->GetSliceIndex();
  wxMouseEvent wheel = Notch(panel, rotation);
  const auto t0 = Clock::now();
  panel->GetEventHandler()->ProcessEvent(wheel);
  const int slice = axial->GetSliceIndex();
  if (slice == before) return false;
  const bool drew = WaitUntil([&] { return frames.AllDrew(t0, slice); }, 30);
  allViews = frames.EveryView(t0, slice, &ownFrame);
  WaitUntil([] { return false; }, 0.6);
  if (drew && draws) draws->Add(frames, t0, allViews);
  if (std::getenv("ZD_BENCH_STEP_WINDOWS"))
    std::printf("step window %lld %lld\n",
                static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(t0.time_since_epoch()).count()),
                static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(t0.time_since_epoch()).count() + allViews * 1e6));
  return drew;
}

// A burst of notches over the axial view, all queued at once as a quick hand sends them: the
// time from the last one sent until every view shows the last slice; -1 when one never does.
double WheelBurst(VoruzoViewContainer* container, CVisuLayout* layout, CPipelineWnd* axial,
                  int notches, int rotation) {
  VtkGLPanel* panel = container->GetViewWindow();
  ViewFrames frames(layout, axial);
  int handled = 0;
  auto count = [&handled](wxMouseEvent& event) {
    ++handled;
    event.Skip();
  };
  panel->Bind(wxEVT_MOUSEWHEEL, count);
  for (int i = 0; i < notches; ++i)
    panel->GetEventHandler()->QueueEvent(Notch(panel, rotation).Clone());
  const auto sent = Clock::now();
  const bool taken = WaitUntil([&] { return handled >= notches; }, 120);
  panel->Unbind(wxEVT_MOUSEWHEEL, count);
  if (!taken) return -1;
  const int last = axial->GetSliceIndex();
  if (!WaitUntil([&] { return frames.AllDrew(sent, last); }, 60)) return -1;
  const double settled = frames.EveryView(sent, last);
  WaitUntil([] { return false; }, 0.6);
  return settled;
}

// The display server's test extension, reached in the running process (the toolkit links it;
// the program is built without the X11 headers, whose macros clash with the toolkit's).
struct FakeInput {
  void* (*open)(const char*) = nullptr;
  int (*close)(void*) = nullptr;
  int (*sync)(void*, int) = nullptr;
  int (*button)(void*, unsigned, int, unsigned long) = nullptr;
  int (*motion)(void*, int, int, int, unsigned long) = nullptr;
  FakeInput() {
    void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_GLOBAL);
    void* xtst = dlopen("libXtst.so.6", RTLD_NOW | RTLD_GLOBAL);
    if (!x11 || !xtst) return;
    open = reinterpret_cast<void* (*)(const char*)>(dlsym(x11, "XOpenDisplay"));
    close = reinterpret_cast<int (*)(void*)>(dlsym(x11, "XCloseDisplay"));
    sync = reinterpret_cast<int (*)(void*, int)>(dlsym(x11, "XSync"));
    button = reinterpret_cast<int (*)(void*, unsigned, int, unsigned long)>(
        dlsym(xtst, "XTestFakeButtonEvent"));
    motion = reinterpret_cast<int (*)(void*, int, int, int, unsigned long)>(
        dlsym(xtst, "XTestFakeMotionEvent"));
  }
  bool Usable() const { return open && close && sync && button && motion; }
};

// A burst of notches over the axial view as a mouse sends them through the display server, one
// every 10 ms from another thread while the window handles what has come: the time from the
// last one sent until every view shows the last slice; -1 when one never does.
double WheelBurstFromTheServer(VoruzoViewContainer* container, CVisuLayout* layout,
                               CPipelineWnd* axial, int notches, int rotation) {
  static const FakeInput input;
  if (!input.Usable()) return -1;
  VtkGLPanel* panel = container->GetViewWindow();
  const wxPoint centre = panel->GetScreenRect().GetPosition() + panel->GetClientSize() / 2;
  void* display = input.open(nullptr);
  if (!display) return -1;
  input.motion(display, -1, centre.x, centre.y, 0);
  input.sync(display, 0);
  WaitUntil([&] { return wxGetMousePosition() == centre; }, 10);
  WaitUntil([] { return false; }, 0.6);
  ViewFrames frames(layout, axial);
  int handled = 0;
  auto count = [&handled](wxMouseEvent& event) {
    ++handled;
    event.Skip();
  };
  panel->Bind(wxEVT_MOUSEWHEEL, count);
  // A backward notch (rotation below 0) is the wheel's fifth button.
  const unsigned button = rotation < 0 ? 5 : 4;
  std::atomic<bool> done{false};
  Clock::time_point last;
  std::thread hand([&] {
    for (int i = 0; i < notches; ++i) {
      input.button(display, button, 1, 0);
      input.button(display, button, 0, 0);
      input.sync(display, 0);
      last = Clock::now();
      if (i + 1 < notches) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    done = true;
  });
  const bool taken = WaitUntil([&] { return done && handled >= notches; }, 120);
  hand.join();
  input.close(display);
  panel->Unbind(wxEVT_MOUSEWHEEL, count);
  if (!taken) return -1;
  const int slice = axial->GetSliceIndex();
  if (!WaitUntil([&] { return frames.AllDrew(last, slice); }, 60)) return -1;
  const double settled = frames.EveryView(last, slice);
  WaitUntil([] { return false; }, 1.0);
  return settled;
}

// The screen read in the running process through the display library the toolkit links (no
// X11 headers here, as above): whether a square around a point is lit (brighter than a dark
// grey, and not the 3D view's dark grey background).
struct ScreenReader {
  void* (*open)(const char*) = nullptr;
  int (*close)(void*) = nullptr;
  unsigned long (*root)(void*, int) = nullptr;
  void* (*getImage)(void*, unsigned long, int, int, unsigned, unsigned, unsigned long, int) = nullptr;
  unsigned long (*pixel)(void*, int, int) = nullptr;
  int (*destroy)(void*) = nullptr;
  void* display = nullptr;
  ScreenReader() {
    void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_GLOBAL);
    if (!x11) return;
    open = reinterpret_cast<void* (*)(const char*)>(dlsym(x11, "XOpenDisplay"));
    close = reinterpret_cast<int (*)(void*)>(dlsym(x11, "XCloseDisplay"));
    root = reinterpret_cast<unsigned long (*)(void*, int)>(dlsym(x11, "XRootWindow"));
    getImage = reinterpret_cast<void* (*)(void*, unsigned long, int, int, unsigned, unsigned,
                                          unsigned long, int)>(dlsym(x11, "XGetImage"));
    pixel = reinterpret_cast<unsigned long (*)(void*, int, int)>(dlsym(x11, "XGetPixel"));
    destroy = reinterpret_cast<int (*)(void*)>(dlsym(x11, "XDestroyImage"));
    if (open && close && root && getImage && pixel && destroy) display = open(nullptr);
  }
  ~ScreenReader() {
    if (display) close(display);
  }
  // Share of lit pixels of the square; -1 when the screen cannot be read.
  double LitAround(const wxPoint& centre, int side) const {
    if (!display) return -1;
    constexpr unsigned long kAllPlanes = ~0UL;
    constexpr int kZPixmap = 2;
    void* image = getImage(display, root(display, 0), centre.x - side / 2, centre.y - side / 2,
                           side, side, kAllPlanes, kZPixmap);
    if (!image) return -1;
    int lit = 0;
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x) {
        const unsigned long p = pixel(image, x, y);
        const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        const bool background = r >= 29 && r <= 35 && g >= 29 && g <= 35 && b >= 29 && b <= 35;
        lit += r + g + b > 60 && !background;
      }
    destroy(image);
    return double(lit) / (side * side);
  }
};

// The window given a new size, as a window manager maximising or restoring it does: how long
// until each view's first frame at its new size ends, and what the views still waiting for
// theirs show meanwhile, read on the screen in the middle of each as each view's frame begins
// (the views draw one after another): how many of those looks found it black (its middle
// lit less than half as much as before the change; views whose middle was dark before are not
// looked at). False when a view never drew at its new size.
struct ResizeFigures {
  double lastFrameMs = -1;
  std::vector<std::pair<int, double>> frameMs;  // view kind, first frame at the new size
  int looks = 0, black = 0;
};

bool ResizeWindow(Voruzo::MainFrame* frame, VoruzoCanvas3D* canvas, const wxSize& size,
                  ResizeFigures& figures) {
  static const ScreenReader screen;
  static constexpr int kSide = 100;
  struct Watched {
    VtkGLPanel* panel;
    int kind;
    wxSize before;
    double litBefore = -1;
    double drawnMs = -1;
    unsigned long startTag = 0, endTag = 0;
  };
  struct Watch {
    std::vector<Watched> views;
    Clock::time_point start;
    ResizeFigures* figures;
    bool Waiting(const Watched& v) const {
      return v.drawnMs < 0 && v.panel->GetClientSize() != v.before;
    }
  } watch;
  watch.figures = &figures;
  for (VoruzoViewContainer* c : canvas->GetContainers())
    if (c->GetViewWindow() && c->GetViewWindow()->IsShownOnScreen())
      watch.views.push_back({c->GetViewWindow(), c->GetViewKind(), c->GetViewWindow()->GetClientSize()});
  auto command = vtkSmartPointer<vtkCallbackCommand>::New();
  command->SetClientData(&watch);
  command->SetCallback([](vtkObject* caller, unsigned long event, void* data, void*) {
    auto* w = static_cast<Watch*>(data);
    auto* window = static_cast<vtkRenderWindow*>(caller);
    if (event == vtkCommand::EndEvent) {
      for (Watched& v : w->views)
        if (v.panel->GetRenderWindow() == window && w->Waiting(v) && !window->GetAbortRender() &&
            window->GetSize()[0] == v.panel->GetClientSize().x &&
            window->GetSize()[1] == v.panel->GetClientSize().y)
          v.drawnMs = Ms(w->start, Clock::now());
      return;
    }
    // What the program sent has reached the screen: the toolkit's connection answers in turn.
    wxGetMousePosition();
    for (const Watched& v : w->views) {
      if (!w->Waiting(v)) continue;
      const wxRect r = v.panel->GetScreenRect();
      const double lit = screen.LitAround(r.GetPosition() + r.GetSize() / 2, kSide);
      if (lit < 0 || v.litBefore < 0.2) continue;
      ++w->figures->looks;
      w->figures->black += lit < 0.5 * v.litBefore;
    }
  });
  wxGetMousePosition();
  for (Watched& v : watch.views) {
    const wxRect r = v.panel->GetScreenRect();
    v.litBefore = screen.LitAround(r.GetPosition() + r.GetSize() / 2, kSide);
    v.startTag = v.panel->GetRenderWindow()->AddObserver(vtkCommand::StartEvent, command);
    v.endTag = v.panel->GetRenderWindow()->AddObserver(vtkCommand::EndEvent, command);
  }
  // The program's own event loop, not Pump: the toolkit places the windows in its frame's
  // layout phase, before the tasks posted meanwhile, as it does for a user.
  const auto allDrawn = [&] {
    return std::all_of(watch.views.begin(), watch.views.end(),
                       [](const Watched& v) { return v.drawnMs >= 0; });
  };
  wxGUIEventLoop loop;
  wxTimer check;
  check.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    if (allDrawn() || Ms(watch.start, Clock::now()) > 60000)
      loop.Exit();
    else
      check.StartOnce(20);
  });
  watch.start = Clock::now();
  frame->SetSize(size);
  check.StartOnce(20);
  loop.Run();
  const bool drawn = allDrawn();
  for (Watched& v : watch.views) {
    v.panel->GetRenderWindow()->RemoveObserver(v.startTag);
    v.panel->GetRenderWindow()->RemoveObserver(v.endTag);
    figures.frameMs.emplace_back(v.kind, v.drawnMs);
    figures.lastFrameMs = std::max(figures.lastFrameMs, v.drawnMs);
  }
  // The 3D view's still frame at the new size, before anything else is timed.
  WaitUntil([] { return false; }, 2.0);
  return drawn && !watch.views.empty();
}

double Median(std::vector<double> values) {
  if (values.empty()) return -1.0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The 3D view's interactive level drawn by the changed CPU ray caster alone: a window of the 3D
// view's size off the screen, with the view's camera, lights and the level's property, and a
// new mapper of the level's sample distances on the level's image; the median of `frames`
// interactive frames (the camera turned a little each time, so that every frame casts), or -1
// when the level does not cast on the processor. With `lightRays` the mapper casts the light
// frame's number of rays as the level does, without one ray a pixel (the caster's interactive
// frame as bench_vtkext times it). `size` gets the frame's size.
double CasterFrame(CPipeline3D* view, int frames, bool lightRays, int size[2]) {
  CVolumeLODs* levels = view ? view->GetLevelsOfDetail() : nullptr;
  auto* level = levels ? dynamic_cast<CPipeline3DRayCastHelper*>(levels->GetInteractiveStrategy())
                       : nullptr;
  vtkFixedPointVolumeRayCastMapper* own = level ? level->GetRayCastMapper() : nullptr;
  vtkRenderer* viewRenderer = view->GetRenderer();
  if (!own || !viewRenderer) return -1;
  if (vtkImageData* image = vtkImageData::SafeDownCast(own->GetInput())) {
    static bool told = false;
    if (!told) {
      const int* d = image->GetDimensions();
      const double* a = image->GetSpacing();
      std::printf("3D image %dx%dx%d of %.3f x %.3f x %.3f mm; rays every %.2f mm, %.2f mm while "
                  "the hand moves, a light frame's %d rays\n",
                  d[0], d[1], d[2], a[0], a[1], a[2], own->GetSampleDistance(),
                  own->GetInteractiveSampleDistance(),
                  VtkExtensionsAPI::vtkFixedPointVolumeRayCastMapperEx::SafeDownCast(own)
                      ? VtkExtensionsAPI::vtkFixedPointVolumeRayCastMapperEx::SafeDownCast(own)->InteractiveRays
                      : 0);
      told = true;
    }
  }
  const int* viewSize = viewRenderer->GetSize();
  size[0] = viewSize[0];
  size[1] = viewSize[1];
  vtkSmartPointer<vtkFixedPointVolumeRayCastMapper> mapper;
  mapper.TakeReference(VtkExtensionsAPI::NewFixedPointRayCastMapper());
  mapper->SetInputData(vtkImageData::SafeDownCast(own->GetInput()));
  mapper->SetBlendMode(own->GetBlendMode());
  mapper->SetAutoAdjustSampleDistances(own->GetAutoAdjustSampleDistances());
  mapper->SetSampleDistance(own->GetSampleDistance());
  mapper->SetInteractiveSampleDistance(own->GetInteractiveSampleDistance());
  mapper->SetImageSampleDistance(own->GetImageSampleDistance());
  mapper->SetMinimumImageSampleDistance(own->GetMinimumImageSampleDistance());
  mapper->SetMaximumImageSampleDistance(own->GetMaximumImageSampleDistance());
  auto* changed = VtkExtensionsAPI::vtkFixedPointVolumeRayCastMapperEx::SafeDownCast(mapper);
  auto* ownChanged = VtkExtensionsAPI::vtkFixedPointVolumeRayCastMapperEx::SafeDownCast(own);
  if (changed && ownChanged) changed->InteractiveRays = lightRays ? ownChanged->InteractiveRays : 0;
  vtkNew<vtkRenderWindow> window;
  window->SetOffScreenRendering(1);
  window->SetMultiSamples(0);
  window->SetSize(size[0], size[1]);
  vtkNew<vtkRenderer> renderer;
  window->AddRenderer(renderer);
  renderer->GetActiveCamera()->DeepCopy(viewRenderer->GetActiveCamera());
  renderer->SetBackground(viewRenderer->GetBackground());
  vtkLightCollection* lights = viewRenderer->GetLights();
  lights->InitTraversal();
  while (vtkLight* light = lights->GetNextItem()) {
    vtkNew<vtkLight> copy;
    copy->DeepCopy(light);
    renderer->AddLight(copy);
  }
  renderer->SetAutomaticLightCreation(0);
  vtkNew<vtkVolume> volume;
  volume->SetMapper(mapper);
  volume->SetProperty(level->GetProperty());
  renderer->AddVolume(volume);
  // A moving hand's frames: the renderer's whole time under a second.
  window->SetDesiredUpdateRate(30);
  window->Render();  // tables and gradients outside the timing
  std::vector<double> times;
  for (int i = 0; i < frames; ++i) {
    renderer->GetActiveCamera()->Azimuth(i % 2 ? -0.5 : 0.5);
    const auto t0 = Clock::now();
    window->Render();
    times.push_back(Ms(t0, Clock::now()));
  }
  return Median(times);
}

}  // namespace

int main(int argc, char** argv) {
  benchsupport::PrintFiguresAsTheyCome();
  // What is measured stays on record even when the run is cut short.
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  const std::string testdata = argc > 1 ? argv[1] : "../shared/testdata";
  const std::string phantom = testdata + "/ct-head-phantom-28";
  if (!fs::exists(phantom)) {
    std::fprintf(stderr, "phantom series not found under %s\n", testdata.c_str());
    return 1;
  }
  std::printf("making the %d-slice series...\n", guibench::LongSeriesSlices());
  const LongSeries longSeries(phantom);
  const std::string& series = longSeries.Path();
  std::printf("loading it...\n");
  wxApp::SetInstance(new wxApp());
  int wxArgc = 1;
  char* wxArgv[] = {argv[0], nullptr};
  if (!wxEntryStart(wxArgc, wxArgv)) return 1;
  // A toolkit assertion is reported, not shown in a box nobody answers.
  wxSetAssertHandler([](const wxString& file, int line, const wxString&, const wxString& cond,
                        const wxString& msg) {
    std::fprintf(stderr, "toolkit assertion %s %s at %s:%d\n", static_cast<const char*>(cond.utf8_str()),
                 static_cast<const char*>(msg.utf8_str()), static_cast<const char*>(file.utf8_str()), line);
  });
  // The skin's bitmaps, as the program has them (decoded from their embedded PNG files).
  wxInitAllImageHandlers();
  wxArtProvider::Push(new ZediduGUIFramework::Managers::ArtProvider());
  wxEventLoop loop;
  wxEventLoopBase::SetActive(&loop);
  // No log window: without a target made on demand, the program's log lines (also those the
  // loading thread sends) go nowhere instead of into a message box nobody closes.
  wxLog::DontCreateOnDemand();
  delete wxLog::SetActiveTarget(nullptr);
  SetVisuVolumeProvider(&VisuLibraryVolumeProvider());
  // ZD_BENCH_GPU_MAPPING: the 3D view's levels as on a GPU (the GPU ray caster in the software
  // rasteriser), to measure beside the processor's casts.
  if (std::getenv("ZD_BENCH_GPU_MAPPING"))
    VtkExtensionsAPI::SetGLRendererKind(VtkExtensionsAPI::GLRendererKind::Hardware);
  VoruzoCore::CanvasLayout::LayoutManager::GetInstance()->Initialize();
  VoruzoCore::AccessController::GetInstance()->SetMode(VoruzoCore::kAccessAdvanced);
  // ZD_BENCH_SCREEN_SIZED: the window fills the screen, as a maximised one does.
  const wxSize frameSize =
      std::getenv("ZD_BENCH_SCREEN_SIZED") ? wxGetDisplaySize() : wxSize(1200, 1000);
  auto* frame = new Voruzo::MainFrame("bench", wxPoint(0, 0), frameSize);
  Voruzo::AppManager::Get()->SetMainFrame(frame);
  wxTheApp->SetTopWindow(frame);
  frame->Show(true);
  auto* dialog = new Voruzo::PatientDialog(frame);
  dialog->Initialize(wxFileName(), wxFileName());
  dialog->Show();
  WaitUntil([&] { return frame->IsShownOnScreen() && dialog->IsShownOnScreen(); }, 30);
  if (!dialog->OpenVolumeFile(wxFileName::DirName(series))) return 1;
  dialog->SetState(Voruzo::PatientDialog::Loading);
  dialog->StartLoading();
  if (!WaitUntil([&] { return dialog->GetResult() == wxID_OK; }, 300)) return 1;
  dialog->Destroy();
  VoruzoCanvas3D* canvas = frame->GetCurrentView() ? frame->GetCurrentView()->GetCanvas() : nullptr;
  auto views = [&] {
    if (!canvas) return false;
    for (VoruzoViewContainer* c : canvas->GetContainers())
      if (!c->GetViewWindow()->IsInitialized()) return false;
    return !canvas->GetContainers().empty();
  };
  if (!WaitUntil(views, 60)) return 1;
  WaitUntil([] { return false; }, 2.0);  // the 3D image built, the views idle

  VoruzoViewContainer* axial = GuiTestAccess::Container(*canvas, kViewKindAxial);
  VoruzoViewContainer* coronal = GuiTestAccess::Container(*canvas, kViewKindCoronal);
  if (!axial || !coronal || !axial->GetSplitList() || !coronal->GetSlabList()) return 1;
  std::printf("volume %dx%dx%d, axial view %dx%d pixels\n", canvas->GetVolume()->GetDimensions()[0],
              canvas->GetVolume()->GetDimensions()[1], canvas->GetVolume()->GetDimensions()[2],
              axial->GetViewWindow()->GetClientSize().x, axial->GetViewWindow()->GetClientSize().y);

  CVisuLayout* layout = canvas->GetLayoutViews()->GetLayout();
  CVisuViewInfo* axialInfo =
      layout ? layout->GetViewInfo(GetViewKindPipeline(kViewKindAxial)) : nullptr;
  CPipelineWnd* axialView = axialInfo ? axialInfo->m_pipeline : nullptr;
  if (!axialView) return 1;

  // The tests' quick run: one run, split to 3 x 3.
  const bool quick = benchsupport::QuickRun();
  const int splitChoice = quick ? 1 : 2, splitSide = quick ? 3 : 5;
  for (int run = 0, runs = quick ? 1 : 3; run < runs; ++run) {
    // The reference: one axial slice step to the axial view's frame, and to every view redrawn
    // (medians of 9, back and forth).
    std::vector<double> own, all;
    StepDraws draws;
    for (int i = 0; i < 9; ++i) {
      double ownFrame = 0, allViews = 0;
      if (!WheelStep(axial, layout, axialView, i % 2 ? 120 : -120, ownFrame, allViews, &draws))
        continue;
      own.push_back(ownFrame);
      all.push_back(allViews);
    }
    for (const auto& [type, kind] : draws.kinds)
      std::printf(
          "run %d: view of kind %d per step: %.0f frames in %.1f ms until every view showed the "
          "slice, %.0f frames in %.1f ms after (medians)\n",
          run, type, Median(kind.frames), Median(kind.ms), Median(kind.restFrames),
          Median(kind.restMs));
    const double step = Median(own), wholeStep = Median(all);
    // The 3D view's light frame beside the changed caster's interactive frame of its size.
    CVisuViewInfo* info3D = layout->GetViewInfo(GetViewKindPipeline(kViewKind3D));
    auto* view3D = info3D ? dynamic_cast<CPipeline3D*>(info3D->m_pipeline) : nullptr;
    int casterSize[2] = {0, 0};
    const double caster = CasterFrame(view3D, quick ? 3 : 9, false, casterSize);
    const double casterLight = CasterFrame(view3D, quick ? 3 : 9, true, casterSize);
    const auto light = draws.kinds.find(PL_3D);
    const double lightFrame = light == draws.kinds.end() ? -1.0 : Median(light->second.ms);
    std::printf(
        "run %d: 3D light frame %.1f ms beside the changed CPU ray caster's interactive frame of "
        "the same size (%dx%d, a ray a pixel) %.1f ms: %.2f times; the caster alone with the "
        "light frame's rays %.1f ms (%.2f times); every view's %.2f times the axial view's frame; "
        "the 3D levels %s\n",
        run, lightFrame, casterSize[0], casterSize[1], caster,
        caster > 0 && lightFrame > 0 ? lightFrame / caster : -1.0, casterLight,
        casterLight > 0 && lightFrame > 0 ? lightFrame / casterLight : -1.0,
        step > 0 ? wholeStep / step : -1.0,
        caster > 0 ? "cast on the processor" : "draw on the GPU ray caster");
    const double split = SplitToMembersDrawn(axial, splitChoice, splitSide * splitSide);
    const int members = canvas->GetLayoutViews()->GetLayout()->GetViewCount(GetViewKindPipeline(kViewKindAxial));
    ChoiceToFrame(axial, axial->GetSplitList(), 0);
    // The list's choice nearest 41 slices (its values follow the view's depth).
    const std::vector<int>& thicknesses = coronal->GetThicknessValues();
    const auto it = std::min_element(thicknesses.begin(), thicknesses.end(),
                                     [](int a, int b) { return std::abs(a - 41) < std::abs(b - 41); });
    const int slabSlices = it == thicknesses.end() ? 0 : *it;
    const double slab =
        it == thicknesses.end() ? -1.0
                                : ChoiceToFrame(coronal, coronal->GetSlabList(),
                                                static_cast<int>(it - thicknesses.begin()));
    ChoiceToFrame(coronal, coronal->GetSlabList(), 0);
    const auto s0 = Clock::now();
    frame->GetCurrentView()->OnViewToolBarSnapshot(kViewKindAxial);
    const double shot = Ms(s0, Clock::now());
    // The burst goes the way with more slices ahead (the wheel's forward notch goes back).
    const int depth = canvas->GetVolume()->GetDimensions()[2];
    const int burstRotation = axialView->GetSliceIndex() < depth / 2 ? -120 : 120;
    const double burst = WheelBurst(axial, layout, axialView, kBurstNotches, burstRotation);
    std::printf(
        "run %d: wheel burst of %d steps: every view shows the last slice %.1f ms after the last "
        "step (%.1f single steps to every view's)\n",
        run, kBurstNotches, burst, wholeStep > 0 ? burst / wholeStep : -1.0);
    const double served =
        WheelBurstFromTheServer(axial, layout, axialView, kBurstNotches, -burstRotation);
    std::printf(
        "run %d: wheel burst of %d steps 10 ms apart through the display server: every view shows "
        "the last slice %.1f ms after the last step (%.1f single steps to every view's)\n",
        run, kBurstNotches, served, wholeStep > 0 ? served / wholeStep : -1.0);
    // The window grown to the screen and back, as a maximise and a restore.
    const wxSize normal = frameSize == wxGetDisplaySize() ? wxSize(1200, 1000) : frameSize;
    for (const wxSize& to : {wxGetDisplaySize(), normal}) {
      if (frame->GetSize() == to) continue;
      const wxSize from = frame->GetSize();
      ResizeFigures resize;
      const bool drawn = ResizeWindow(frame, canvas, to, resize);
      std::string each;
      for (const auto& [kind, ms] : resize.frameMs) {
        char view[64];
        std::snprintf(view, sizeof view, " %s %.1f", GetViewKindKeyword(kind).c_str(), ms);
        each += view;
      }
      std::printf(
          "run %d: window %dx%d -> %dx%d: every view's first frame at its new size after %.1f ms "
          "(%s ms)%s; views waiting for theirs shown black in their middle at %d of %d looks\n",
          run, from.x, from.y, to.x, to.y, resize.lastFrameMs, each.c_str() + 1,
          drawn ? "" : " (a view never drew)", resize.black, resize.looks);
    }
    std::printf("run %d: axial slice step %.1f ms to its frame, %.1f ms to every view's; split 1x1 -> %dx%d (%d views) %.1f ms (%.1f steps); slab 1 -> %d slices %.1f ms; snapshot to DICOM and side-car %.1f ms\n",
                run, step, wholeStep, splitSide, splitSide, members, split, step > 0 ? split / step : -1.0,
                slabSlices, slab, shot);
  }
  VoruzoCore::SnapshotManager::GetInstance()->DeleteAll(false);
  frame->Destroy();
  Pump();
  ClearMedicalObjects();
  SetVisuVolumeProvider(nullptr);
  wxEntryCleanup();
  return 0;
}
