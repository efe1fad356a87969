// Timing program of the colour-set manager's live preview, run under a virtual display
// (xvfb-run): the demo head CT opened in the main window, the manager's edition page on it, and
// an opacity slider of one class row moved step by step; for each step the time from the move to
// the preview and the main 3D view updated (the request handled and the event loop drained),
// median and slowest.
//   xvfb-run -a -s "-screen 0 1280x1024x24" bench_gui_colourset_preview [SERIES_FOLDER] [STEPS]
#include <wx/app.h>
#include <wx/artprov.h>
#include <wx/evtloop.h>
#include <wx/filename.h>
#include <wx/init.h>
#include <wx/log.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "appcore/access/AccessController.h"
#include "appcore/mediator/VoruzoGraphicalObject.h"
#include "appcore/medical/MedicalObjectRegistry.h"
#include "appcore/medical/VisuLibraryVolume.h"
#include "appcore/medical/VisuVolumeAccess.h"
#include "appcore/params/VoruzoParam3DAdjustment.h"
#include "appcore/params/VoruzoParameters.h"
#include "GuiBenchSupport.h"
#include "GuiTestAccess.h"
#include "gui/colorsets/Adjustement3dMngrDlg.h"
#include "gui/colorsets/Adjustement3dMngrEdition.h"
#include "gui/colorsets/ClassesPanel.h"
#include "gui/colorsets/ClassesPanelItem.h"
#include "gui/layout/LayoutManager.h"
#include "gui/shell/AppManager.h"
#include "gui/shell/Application.h"
#include "gui/shell/MainFrame.h"
#include "gui/shell/PatientDialog.h"
#include "appcore/bridge/ColorSetConversions.h"
#include "presets/PresetXml.h"
#include "presets/VoruzoRenderingManager.h"
#include "widgets/basics/Slider.h"
#include "widgets/managers/ArtProvider.h"
#include "../support/BenchOutput.h"

using guibench::Clock;
using guibench::WaitUntil;

// Brings up the application without its usual main loop, loads one series through the start
// dialog, then feeds synthetic slider events to a row of the colour-set dialog and times each.
// Because no main loop runs, events are handled only when WaitUntil or Pump is called, so each
// stage waits for the previous one. Teardown goes the opposite way: windows, medical objects,
// volume provider, toolkit.
int main(int argc, char** argv) {
  benchsupport::PrintFiguresAsTheyCome();
  const char* home = std::getenv("HOME");
  const std::string series = argc > 1 ? argv[1]
                                      : std::string(home ? home : "") + "/.cache/morvantis/demo/cranium-ct";
  // Text that is not a number gives 0 from atoi and is raised to 1, so at least one move is timed
  // and the median and slowest figures always have a value.
  const int steps = argc > 2 ? std::max(1, std::atoi(argv[2])) : 20;
  const wxString settings = wxFileName::CreateTempFileName("zd-bench-settings");
  // CreateTempFileName creates a real file to reserve the name; it has to go before a folder can
  // take the same path.
  wxRemoveFile(settings);
  wxFileName::Mkdir(settings, 0700, wxPATH_MKDIR_FULL);
  // Set before the toolkit and the rendering configuration start, so that settings looked up
  // through this variable come from the new empty folder and not from the user's own.
  setenv("XDG_CONFIG_HOME", settings.utf8_str(), 1);

  wxApp::SetInstance(new wxApp());
  int wxArgc = 1;
  char* wxArgv[] = {argv[0], nullptr};
  if (!wxEntryStart(wxArgc, wxArgv)) return 1;
  wxLog::EnableLogging(false);
  wxInitAllImageHandlers();
  wxArtProvider::Push(new ZediduGUIFramework::Managers::ArtProvider());
  wxEventLoop loop;
  wxEventLoopBase::SetActive(&loop);
  Voruzo::LoadRenderingConfiguration(std::string());
  SetVisuVolumeProvider(&VisuLibraryVolumeProvider());
  VoruzoCore::CanvasLayout::LayoutManager::GetInstance()->Initialize();
  VoruzoCore::AccessController::GetInstance()->SetMode(VoruzoCore::kAccessAdvanced);
  auto* frame = new Voruzo::MainFrame("bench", wxDefaultPosition, wxSize(1000, 760));
  Voruzo::AppManager::Get()->SetMainFrame(frame);
  frame->Show(true);
  auto* start = new Voruzo::PatientDialog(frame);
  start->Initialize(wxFileName(), wxFileName());
  start->Show();
  WaitUntil([&] { return start->IsShownOnScreen(); }, 30);
  if (!start->OpenVolumeFile(wxFileName::DirName(series))) {
    std::fprintf(stderr, "cannot open %s\n", series.c_str());
    return 1;
  }
  start->SetState(Voruzo::PatientDialog::Loading);
  start->StartLoading();
  if (!WaitUntil([&] { return start->GetResult() == wxID_OK; }, 300)) return 1;
  start->Destroy();
  // The condition is never true, so this wait runs to its full limit while still handling events.
  WaitUntil([] { return false; }, 5);  // the 3D image built on its thread

  // The manager on the device's default colour set, its edition page shown.
  ZenaraDental::VoruzoParameters views;
  // Without a graphical object on page 0, the view parameters keep their default-constructed
  // values.
  if (ZenaraDental::VoruzoGraphicalObject* page = GuiTestAccess::PageGraphicalObject(*frame, 0))
    page->GetParameters(views);
  ColorSetData current;
  R3D::ColorSetFromXml(VoruzoRenderingManager::GetInstance()->GetDefaultPalette(), current.colorSet);
  ZenaraDental::VoruzoParam3DAdjustment adjustment;
  ConvertColorSetDataToAdjustment(current, adjustment);
  auto* dialog = new Voruzo::Adjustement3dMngrDlg(frame);
  dialog->Init(adjustment, views);
  dialog->SetSize(500, 380);
  dialog->Show();
  dialog->Execute(Voruzo::Adjustement3d::IHost::kSaveCurrent);
  WaitUntil([] { return false; }, 5);

  Voruzo::ClassesPanelItem* row = dialog->GetEditionPage()->GetClassesPanel()->GetRow(3);
  std::vector<double> ms;
  for (int i = 0; i < steps; ++i) {
    // Alternates between 30 and 70 (i = 0 gives 30, 1 gives 70, 2 gives 30), so every move asks
    // for a different position from the one before.
    const int position = 30 + (i % 2) * 40;
    const auto t0 = Clock::now();
    wxScrollEvent move(wxEVT_SCROLL_THUMBTRACK, row->GetSlider()->GetId(), position);
    move.SetEventObject(row->GetSlider());
    // ProcessEvent runs the handlers before it returns; the Pump after it takes in the work they
    // queued, and both count in the step's time.
    row->GetSlider()->GetEventHandler()->ProcessEvent(move);
    guibench::Pump();
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
  }
  std::sort(ms.begin(), ms.end());
  const wxSize size = frame->GetClientSize();
  // With an even count the median is the upper of the two middle values: 20 moves give index 10 of
  // the sorted times.
  std::printf("colour-set preview after an opacity move (%s, main window %d x %d): median %.1f ms, "
              "slowest %.1f ms (%d moves)\n",
              series.c_str(), size.x, size.y, ms[ms.size() / 2], ms.back(), steps);
  dialog->Destroy();
  frame->Destroy();
  // Destroy on a top-level window defers the deletion, so the events are drained here before the
  // medical objects and the provider go.
  guibench::Pump();
  ClearMedicalObjects();
  SetVisuVolumeProvider(nullptr);
  // The loop is a local object of main, so it is deactivated before the toolkit's clean-up.
  wxEventLoopBase::SetActive(nullptr);
  wxEntryCleanup();
  wxFileName::Rmdir(settings, wxPATH_RMDIR_RECURSIVE);
  return 0;
}
