// The main window and the start dialog over it, as the program opens them at its start, for the
// window benchmarks that open a series from the start dialog.
#pragma once

#include <wx/filename.h>

#include "GuiBenchSupport.h"
#include "appcore/access/AccessController.h"
#include "appcore/medical/VisuLibraryVolume.h"
#include "gui/layout/LayoutManager.h"
#include "gui/shell/AppManager.h"
#include "gui/shell/MainFrame.h"
#include "gui/shell/PatientDialog.h"

namespace guibench {

struct StartWindows {
  Voruzo::MainFrame* frame = nullptr;
  Voruzo::PatientDialog* dialog = nullptr;
};

// The views' volumes through the visualisation library, the layouts read, the advanced mode; a
// 900 x 700 main window and the start dialog, both shown.
inline StartWindows ShowStartWindows() {
  SetVisuVolumeProvider(&VisuLibraryVolumeProvider());
  VoruzoCore::CanvasLayout::LayoutManager::GetInstance()->Initialize();
  VoruzoCore::AccessController::GetInstance()->SetMode(VoruzoCore::kAccessAdvanced);
  StartWindows windows;
  windows.frame = new Voruzo::MainFrame("bench", wxDefaultPosition, wxSize(900, 700));
  Voruzo::AppManager::Get()->SetMainFrame(windows.frame);
  windows.frame->Show(true);
  windows.dialog = new Voruzo::PatientDialog(windows.frame);
  windows.dialog->Initialize(wxFileName(), wxFileName());
  windows.dialog->Show();
  WaitUntil([&] { return windows.frame->IsShownOnScreen() && windows.dialog->IsShownOnScreen(); },
            30);
  Pump();
  return windows;
}

}  // namespace guibench
