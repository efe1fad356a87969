// Timing program of the program's window, run under a virtual display (xvfb-run):
// start-up to the main window idle and the start dialog visible, then opening a 400-slice
// 512 x 512 series (made from the phantom slices with new positions) to the first rendered
// frame of every view, split into check, load, layout and render; peak resident memory.
//   xvfb-run -a -s "-screen 0 1280x1024x24" bench_gui_open [TESTDATA_DIR]
#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcuid.h>
#include <sys/resource.h>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/log.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "appcore/access/AccessController.h"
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
#include "appcore/medical/MedicalObject3D.h"
#include "appcore/medical/MedicalObjectRegistry.h"
#include "appcore/medical/VisuLibraryVolume.h"
#include "appcore/medical/loading/VolumeLoadingJob.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double Ms(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

void Pump() {
  wxEventLoopBase* loop = wxEventLoopBase::GetActive();
  while (loop && loop->Pending()) loop->Dispatch();
  wxTheApp->ProcessPendingEvents();
  wxTheApp->ProcessIdle();
}

template <class F>
bool WaitUntil(F condition, double seconds) {
  const auto end = Clock::now() + std::chrono::duration<double>(seconds);
  while (Clock::now() < end) {
    Pump();
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return condition();
}

// 400 slices: the phantom's 28 slices repeated, each written with its own position 0.5 mm apart.
std::string MakeLongSeries(const std::string& phantom) {
  const fs::path dir = fs::temp_directory_path() / "morvantis-bench-400";
  if (fs::exists(dir / "S0399.dcm")) return dir.string();
  fs::create_directories(dir);
  std::vector<fs::path> sources;
  for (const auto& e : fs::directory_iterator(phantom))
    if (Voruzo::IsDicomFile(e.path().string())) sources.push_back(e.path());
  std::sort(sources.begin(), sources.end());
  char series[100];
  dcmGenerateUniqueIdentifier(series);
  for (int i = 0; i < 400 && !sources.empty(); ++i) {
    DcmFileFormat file;
    if (file.loadFile(sources[i % sources.size()].c_str()).bad()) return std::string();
    DcmDataset* set = file.getDataset();
    char uid[100];
    set->putAndInsertString(DCM_SOPInstanceUID, dcmGenerateUniqueIdentifier(uid));
    set->putAndInsertString(DCM_SeriesInstanceUID, series);
    set->putAndInsertString(DCM_ImageOrientationPatient, "1\\0\\0\\0\\1\\0");
    set->putAndInsertString(DCM_ImagePositionPatient, ("0\\0\\" + std::to_string(i * 0.5)).c_str());
    set->putAndInsertString(DCM_InstanceNumber, std::to_string(i + 1).c_str());
    char name[32];
    std::snprintf(name, sizeof name, "S%04d.dcm", i);
    file.saveFile((dir / name).c_str(), EXS_LittleEndianExplicit);
  }
  return dir.string();
}

long PeakRssMb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string testdata = argc > 1 ? argv[1] : "../shared/testdata";
  const std::string phantom = testdata + "/ct-head-phantom-28";
  if (!fs::exists(phantom)) {
    std::fprintf(stderr, "phantom series not found under %s\n", testdata.c_str());
    return 1;
  }
  const std::string series = MakeLongSeries(phantom);

  const auto t0 = Clock::now();
  wxApp::SetInstance(new wxApp());
  int wxArgc = 1;
  char* wxArgv[] = {argv[0], nullptr};
  if (!wxEntryStart(wxArgc, wxArgv)) return 1;
  wxEventLoop loop;
  wxEventLoopBase::SetActive(&loop);
  wxLogNull quiet;
  SetVisuVolumeProvider(&VisuLibraryVolumeProvider());
  VoruzoCore::CanvasLayout::LayoutManager::GetInstance()->Initialize();
  VoruzoCore::AccessController::GetInstance()->SetMode(VoruzoCore::kAccessAdvanced);
  auto* frame = new Voruzo::MainFrame("bench", wxDefaultPosition, wxSize(900, 700));
  Voruzo::AppManager::Get()->SetMainFrame(frame);
  frame->Show(true);
  auto* dialog = new Voruzo::PatientDialog(frame);
  dialog->Initialize(wxFileName(), wxFileName());
  dialog->Show();
  WaitUntil([&] { return frame->IsShownOnScreen() && dialog->IsShownOnScreen(); }, 30);
  Pump();
  const auto t1 = Clock::now();

  // Check (what OK in the file choice does), then load, layout and render.
  const auto c0 = Clock::now();
  const bool checked = dialog->OpenVolumeFile(wxFileName::DirName(series));
  const auto c1 = Clock::now();
  Clock::time_point loaded, laidOut, rendered;
  dialog->SetState(Voruzo::PatientDialog::Loading);
  dialog->StartLoading();
  WaitUntil([&] { return dialog->GetResult() == wxID_OK; }, 300);
  loaded = Clock::now();  // includes the hand-over and the building of the layout's views
  VoruzoView3D* view = frame->GetCurrentView();
  laidOut = Clock::now();
  auto allRendered = [&] {
    if (!view || !view->GetCanvas()) return false;
    for (VoruzoViewContainer* c : view->GetCanvas()->GetContainers())
      if (!c->GetViewWindow()->IsInitialized()) return false;
    return !view->GetCanvas()->GetContainers().empty();
  };
  WaitUntil(allRendered, 120);
  for (VoruzoViewContainer* c : view->GetCanvas()->GetContainers()) c->GetViewWindow()->Render();
  rendered = Clock::now();

  dialog->Destroy();
  frame->Destroy();
  Pump();
  ClearMedicalObjects();

  // The load alone, on this thread, for comparison.
  const std::vector<std::string> files = Voruzo::ListSeriesFiles(series);
  const auto a0 = Clock::now();
  {
    VolumeLoadingJob job;
    job.Load(GetOrCreateMedicalObject(files.front()), files);
  }
  const auto a1 = Clock::now();
  ClearMedicalObjects();

  std::printf("start-up to main window and start dialog shown: %8.1f ms\n", Ms(t0, t1));
  std::printf("open 400 x 512 x 512: check %s %8.1f ms\n", checked ? "ok" : "FAILED", Ms(c0, c1));
  std::printf("  load on the loading thread + hand-over + layout: %8.1f ms\n", Ms(c1, loaded));
  std::printf("  first frame of every view:                       %8.1f ms\n", Ms(laidOut, rendered));
  std::printf("  total from OK to every view rendered:             %8.1f ms\n", Ms(c0, rendered));
  std::printf("  the load alone (same series, one thread):         %8.1f ms\n", Ms(a0, a1));
  std::printf("peak resident memory: %ld MB\n", PeakRssMb());

  SetVisuVolumeProvider(nullptr);
  Voruzo::AppManager::DeleteInstance();
  wxEventLoopBase::SetActive(nullptr);
  wxEntryCleanup();
  return 0;
}
