// Timing program of the program's window, run under a virtual display (xvfb-run):
// start-up to the main window idle and the start dialog visible, then opening a 400-slice
// 512 x 512 series (made from the phantom slices with new positions) to the first rendered
// frame of every view, split into its steps by the program's own log lines (wall time and the
// GUI thread's CPU time of each), against the load alone run as the first load of a fresh
// process; peak resident memory.
//   xvfb-run -a -s "-screen 0 1280x1024x24" bench_gui_open [TESTDATA_DIR]
#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcuid.h>
#include <sys/resource.h>
#include <unistd.h>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/thread.h>

#include <vtkCallbackCommand.h>
#include <vtkCommand.h>
#include <vtkGenericOpenGLRenderWindow.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "appcore/access/AccessController.h"
#include "gui/canvas/VtkGLPanel.h"
#include "gui/layout/LayoutManager.h"
#include "gui/shell/AppManager.h"
#include "gui/shell/MainFrame.h"
#include "gui/shell/PatientDialog.h"
#include "StartWindows.h"
#include "gui/shell/VolumeFiles.h"
#include "gui/views/Canvas3D.h"
#include "gui/views/View3D.h"
#include "gui/views/ViewContainer.h"
#include "gui/views/ViewKinds.h"
#include "visu/core/CVisuVolume.h"
#include "appcore/medical/MedicalObject3D.h"
#include "appcore/medical/MedicalObjectRegistry.h"
#include "appcore/medical/VisuLibraryVolume.h"
#include "appcore/medical/loading/VolumeLoadingJob.h"
#include "../support/BenchOutput.h"
#include "vtkext/Pipeline3DHelper.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

using guibench::LongSeries;
using guibench::Ms;
using guibench::Pump;
using guibench::WaitUntil;

using guibench::ProcessCpu;

// CPU seconds of the calling thread.
double ThreadCpu() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec +
         usage.ru_stime.tv_usec / 1e6;
}

// The program's log lines with the time they were written (ms since `origin`), for the split of
// the open into its steps; with MORVANTIS_BENCH_TRACE set they are all printed.
class TimedLog : public wxLog {
 public:
  struct Line {
    double ms;
    double guiCpu;
    std::string text;
  };
  Clock::time_point origin = Clock::now();
  std::vector<Line> lines;
  // Called on the line that says the views' layout is updated (the views exist, none drawn yet).
  std::function<void()> onLayoutUpdated;
  // First line at or after `from` that starts with `prefix`; negative when none.
  double Find(const std::string& prefix, double from = 0.0) const {
    for (const Line& l : lines)
      if (l.ms >= from && l.text.compare(0, prefix.size(), prefix) == 0) return l.ms;
    return -1.0;
  }

 protected:
  void DoLogRecord(wxLogLevel, const wxString& text, const wxLogRecordInfo&) override {
    if (!wxThread::IsMain()) return;
    lines.push_back({Ms(origin, Clock::now()), ThreadCpu(), text.ToStdString()});
    if (onLayoutUpdated && text.StartsWith("CVisuLayout::Update return")) onLayoutUpdated();
  }
};

// The load alone, as the first load of a fresh process (the open measured below is the first
// load of its process too: fresh memory for the voxels costs the same to both).
void PrintLoadAlone(const std::string& series) {
  SetVisuVolumeProvider(&VisuLibraryVolumeProvider());
  const std::vector<std::string> files = Voruzo::ListSeriesFiles(series);
  const double cpu0 = ProcessCpu();
  const auto a0 = Clock::now();
  {
    VolumeLoadingJob job;
    job.Load(GetOrCreateMedicalObject(files.front()), files);
  }
  const auto a1 = Clock::now();
  std::printf("%.1f %.1f\n", Ms(a0, a1), (ProcessCpu() - cpu0) * 1e3);
  ClearMedicalObjects();
  SetVisuVolumeProvider(nullptr);
}

// The frames each view's render window ends, with the time (ms after `origin`) and whether the
// displayed volume's 3D image was there.
struct FrameLog {
  struct View {
    std::string name;
    bool is3D = false;
    std::vector<double> frames;
    double firstWith3DImage = -1.0;
  };
  Clock::time_point origin;
  CVisuVolume* volume = nullptr;
  std::map<vtkObject*, View> views;
  std::vector<vtkSmartPointer<vtkCallbackCommand>> commands;

  static void OnEnd(vtkObject* caller, unsigned long, void* clientData, void*) {
    auto* self = static_cast<FrameLog*>(clientData);
    auto it = self->views.find(caller);
    if (it == self->views.end()) return;
    const double now = Ms(self->origin, Clock::now());
    it->second.frames.push_back(now);
    if (it->second.is3D && it->second.firstWith3DImage < 0 && self->volume &&
        self->volume->GetOutputPort(1, 0))
      it->second.firstWith3DImage = now;
  }
  void Watch(VoruzoCanvas3D* canvas) {
    volume = canvas->GetVolume();
    for (VoruzoViewContainer* c : canvas->GetContainers()) {
      vtkGenericOpenGLRenderWindow* window = c->GetViewWindow()->GetRenderWindow();
      View& view = views[window];
      view.name = GetViewKindKeyword(c->GetViewKind());
      view.is3D = (c->GetViewKind() & ViewKinds3D) != 0;
      auto command = vtkSmartPointer<vtkCallbackCommand>::New();
      command->SetClientData(this);
      command->SetCallback(&FrameLog::OnEnd);
      window->AddObserver(vtkCommand::EndEvent, command);
      commands.push_back(command);
    }
  }
  bool EveryViewDrawn() const {
    if (views.empty()) return false;
    for (const auto& v : views)
      if (v.second.frames.empty()) return false;
    return true;
  }
  bool Drawn3DImage() const {
    for (const auto& v : views)
      if (v.second.is3D && v.second.firstWith3DImage < 0) return false;
    return !views.empty();
  }
};

long PeakRssMb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024;
}

}  // namespace

int main(int argc, char** argv) {
  benchsupport::PrintFiguresAsTheyCome();
  if (argc == 3 && std::string(argv[1]) == "--load-only") {
    PrintLoadAlone(argv[2]);
    return 0;
  }
  const std::string testdata = argc > 1 ? argv[1] : "../shared/testdata";
  const std::string phantom = testdata + "/ct-head-phantom-28";
  if (!fs::exists(phantom)) {
    std::fprintf(stderr, "phantom series not found under %s\n", testdata.c_str());
    return 1;
  }
  const LongSeries longSeries(phantom);
  const std::string& series = longSeries.Path();
  double coldWall = -1, coldCpu = -1;
  if (!guibench::TwoFiguresOfAFreshRun("--load-only", series, coldWall, coldCpu))
    std::fprintf(stderr, "the load alone in a fresh process could not be measured\n");

  const auto t0 = Clock::now();
  wxApp::SetInstance(new wxApp());
  int wxArgc = 1;
  char* wxArgv[] = {argv[0], nullptr};
  if (!wxEntryStart(wxArgc, wxArgv)) return 1;
  // The views' and the dialogs' pictures are read through the image handlers, as the program
  // registers them.
  wxInitAllImageHandlers();
  wxEventLoop loop;
  wxEventLoopBase::SetActive(&loop);
  auto* log = new TimedLog;
  delete wxLog::SetActiveTarget(log);
  wxLog::SetLogLevel(wxLOG_Max);
  wxLog::SetVerbose(true);
  // ZD_BENCH_GPU_MAPPING: the 3D view's levels as on a GPU (the GPU ray caster in the software
  // rasteriser), to measure beside the processor's casts.
  if (std::getenv("ZD_BENCH_GPU_MAPPING"))
    VtkExtensionsAPI::SetGLRendererKind(VtkExtensionsAPI::GLRendererKind::Hardware);
  const guibench::StartWindows windows = guibench::ShowStartWindows();
  Voruzo::MainFrame* frame = windows.frame;
  Voruzo::PatientDialog* dialog = windows.dialog;
  const auto t1 = Clock::now();

  // Check (what OK in the file choice does), then load, layout and render.
  log->lines.clear();
  const double cpu0 = ProcessCpu(), guiCpu0 = ThreadCpu();
  const auto c0 = Clock::now();
  log->origin = c0;
  FrameLog frames;
  frames.origin = c0;
  log->onLayoutUpdated = [&] {
    if (VoruzoView3D* current = frame->GetCurrentView())
      if (current->GetCanvas() && frames.views.empty()) frames.Watch(current->GetCanvas());
  };
  const bool checked = dialog->OpenVolumeFile(wxFileName::DirName(series));
  const auto c1 = Clock::now();
  const double guiCpuChecked = ThreadCpu();
  Clock::time_point rendered;
  dialog->SetState(Voruzo::PatientDialog::Loading);
  dialog->StartLoading();
  WaitUntil([&] { return dialog->GetResult() == wxID_OK; }, 300);
  WaitUntil([&] { return frames.EveryViewDrawn(); }, 120);
  rendered = Clock::now();
  const double cpu1 = ProcessCpu(), guiCpu1 = ThreadCpu();
  // The 3D view follows the 2D views: its image is built on a worker thread.
  WaitUntil([&] { return frames.Drawn3DImage(); }, 120);
  const auto with3D = Clock::now();
  std::vector<TimedLog::Line> trace = log->lines;
  log->onLayoutUpdated = nullptr;
  // Later lines go nowhere: a log target made on demand would be the toolkit's window log,
  // which at clean-up shows its lines in a box of an application that has no name here.
  wxLog::DontCreateOnDemand();
  delete wxLog::SetActiveTarget(nullptr);

  dialog->Destroy();
  frame->Destroy();
  Pump();
  ClearMedicalObjects();

  // The load alone again, now in a process whose memory has held a volume already.
  const std::vector<std::string> files = Voruzo::ListSeriesFiles(series);
  const auto a0 = Clock::now();
  {
    VolumeLoadingJob job;
    job.Load(GetOrCreateMedicalObject(files.front()), files);
  }
  const auto a1 = Clock::now();
  ClearMedicalObjects();

  // The steps as the program's log shows them: ms after OK and the GUI thread's CPU then.
  auto at = [&](const char* prefix) {
    for (const TimedLog::Line& l : trace)
      if (l.text.compare(0, std::strlen(prefix), prefix) == 0) return l;
    return TimedLog::Line{-1.0, guiCpu0, std::string()};
  };
  const TimedLog::Line started = at("->LoadingThread"), loadedLine = at("<-VolumeLoadThread"),
                       created = at("CVisuLayout::CreateLayout"),
                       updated = at("CVisuLayout::Update return");
  const double total = Ms(c0, rendered);
  auto step = [&](const char* name, double fromMs, double fromCpu, double toMs, double toCpu) {
    std::printf("  %-44s %8.1f ms wall %8.1f ms GUI-thread CPU\n", name, toMs - fromMs,
                (toCpu - fromCpu) * 1e3);
  };
  const double guiCpuEnd = guiCpu1;
  std::printf("start-up to main window and start dialog shown: %8.1f ms\n", Ms(t0, t1));
  std::printf("open %d x 512 x 512 (check %s), from OK to the first frame of every view:\n",
              guibench::LongSeriesSlices(), checked ? "ok" : "FAILED");
  step("check of the chosen folder", 0.0, guiCpu0, Ms(c0, c1), guiCpuChecked);
  step("pages reset, loading thread started", Ms(c0, c1), guiCpuChecked, started.ms,
       started.guiCpu);
  step("load on the loading thread + hand-over", started.ms, started.guiCpu, loadedLine.ms,
       loadedLine.guiCpu);
  step("contexts, view containers, library layout", loadedLine.ms, loadedLine.guiCpu, created.ms,
       created.guiCpu);
  step("volume fed to the views, layout updated", created.ms, created.guiCpu, updated.ms,
       updated.guiCpu);
  step("first frame of every view", updated.ms, updated.guiCpu, Ms(c0, rendered), guiCpuEnd);
  std::printf("  %-44s %8.1f ms wall %8.1f ms CPU (all threads), %8.1f ms GUI thread\n", "total",
              total, (cpu1 - cpu0) * 1e3, (guiCpu1 - guiCpu0) * 1e3);
  std::printf("  frames of each view (ms after OK):");
  for (const auto& v : frames.views) {
    std::printf(" %s", v.second.name.c_str());
    for (double f : v.second.frames)
      if (f <= Ms(c0, with3D)) std::printf(" %.0f", f);
    std::printf(";");
  }
  std::printf("\n  the 3D view drawn with its volume: %8.1f ms after OK\n", Ms(c0, with3D));
  if (coldWall > 0) {
    std::printf("the load alone, first load of a fresh process: %8.1f ms wall %8.1f ms CPU\n",
                coldWall, coldCpu);
    std::printf("the load alone, memory warm (same process, after the open): %8.1f ms\n",
                Ms(a0, a1));
    std::printf("open / load alone (fresh process): %.2f\n", total / coldWall);
  }
  if (std::getenv("MORVANTIS_BENCH_TRACE"))
    for (const TimedLog::Line& l : trace)
      std::printf("    %8.1f ms  cpu %8.1f  %s\n", l.ms, (l.guiCpu - guiCpu0) * 1e3,
                  l.text.substr(0, 100).c_str());
  std::printf("peak resident memory: %ld MB\n", PeakRssMb());

  SetVisuVolumeProvider(nullptr);
  Voruzo::AppManager::DeleteInstance();
  wxEventLoopBase::SetActive(nullptr);
  wxEntryCleanup();
  return 0;
}
