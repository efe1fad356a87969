#include "ProgramUnderTest.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/dirctrl.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/radiobut.h>
#include <wx/statusbr.h>

#include <filesystem>
#include <system_error>

#include "GuiTestSupport.h"
#include "appcore/access/AccessController.h"
#include "appcore/bridge/VoruzoVisuNotificationHandler.h"
#include "appcore/medical/MedicalObjectRegistry.h"
#include "appcore/medical/VisuLibraryVolume.h"
#include "appcore/medical/VisuVolumeAccess.h"
#include "gui/layout/LayoutManager.h"
#include "gui/shell/AppManager.h"
#include "gui/shell/CoreHooks.h"
#include "gui/shell/MainFrame.h"
#include "gui/shell/PatientDialog.h"
#include "gui/settings/SettingsDialog.h"
#include "gui/settings/SettingsPageUnits.h"
#include "gui/canvas/VtkGLPanel.h"
#include "gui/views/Canvas3D.h"
#include "gui/views/View3D.h"
#include "gui/views/ViewContainer.h"
#include "gui/views/ViewKinds.h"
#include "gui/views/WndManager.h"

namespace guitest {

ModalScript::ModalScript(const wxString& name, std::function<void(wxWindow*)> script)
    : m_name(name), m_script(std::move(script)) {
  Start(100);
}

void ModalScript::Notify() {
  wxWindow* window = wxWindow::FindWindowByName(m_name);
  if (!window || !window->IsShownOnScreen() || m_ran) return;
  m_ran = true;
  Stop();
  Sleep(0.3);
  m_script(window);
}

bool WithPreferences(Voruzo::MainFrame* frame, const std::function<void(Voruzo::SettingsDialog*)>& script) {
  ModalScript run("VoruzoSettingsDialog",
                  [&](wxWindow* window) { script(dynamic_cast<Voruzo::SettingsDialog*>(window)); });
  wxStatusBar* bar = frame ? frame->GetStatusBar() : nullptr;
  wxWindow* button = nullptr;
  if (bar)
    for (wxWindow* child : bar->GetChildren())
      if (child->GetToolTipText() == _("Display preferences")) button = child;
  if (!button) return false;
  Click(button);
  WaitUntil([&] { return run.Ran() && !wxWindow::FindWindowByName("VoruzoSettingsDialog"); }, 60);
  return run.Ran();
}

void ChooseInches(Voruzo::SettingsDialog* dialog) {
  ASSERT_NE(dialog, nullptr);
  dialog->ShowSettingsPage(3);
  Pump();
  auto* units = dynamic_cast<VoruzoSettingsPageUnits*>(dialog->GetSettingsPage(3));
  ASSERT_NE(units, nullptr);
  Click(units->GetInchRadio());
  EXPECT_TRUE(WaitUntil([&] { return units->GetEditedUnits()->GetUnit() == 2; }, 5));
}

void StartProgramServices() {
  SetVisuVolumeProvider(&VisuLibraryVolumeProvider());
  Voruzo::InstallCoreHooks();
  VoruzoCore::CanvasLayout::LayoutManager::GetInstance()->Initialize();
  VoruzoCore::AccessController::GetInstance()->SetMode(VoruzoCore::kAccessAdvanced);
  VoruzoWndManager::DeleteInstance();  // made afresh with this test's window as parent
}

bool OpenMainFrame(Voruzo::MainFrame*& frame, const char* title, const wxSize& size) {
  frame = new Voruzo::MainFrame(title, wxPoint(0, 0), size);
  Voruzo::AppManager::Get()->SetMainFrame(frame);
  wxTheApp->SetTopWindow(frame);
  frame->Show(true);
  Voruzo::MainFrame* shown = frame;
  return WaitUntil([shown] { return shown->IsShownOnScreen(); }, 10);
}

void CloseProgram(Voruzo::MainFrame*& frame) {
  if (frame) {
    frame->Destroy();
    frame = nullptr;
    Pump();
  }
  // Floating frames die with the main frame; the manager goes with them.
  VoruzoWndManager::DeleteInstance();
  ClearMedicalObjects();
  SetVisuVolumeProvider(nullptr);
  Voruzo::RemoveCoreHooks();
  ZenaraDental::VoruzoVisuNotificationHandler::Release();
  Voruzo::AppManager::DeleteInstance();
  VoruzoCore::AccessController::DeleteInstance();
}

VtkGLPanel* ViewPanel(Voruzo::MainFrame* frame, int kind) {
  VoruzoView3D* view = frame ? frame->GetCurrentView() : nullptr;
  VoruzoCanvas3D* canvas = view ? view->GetCanvas() : nullptr;
  VoruzoViewContainer* container = canvas ? canvas->GetContainer(kind) : nullptr;
  return container ? container->GetViewWindow() : nullptr;
}

bool WaitForViews(Voruzo::MainFrame* frame, double seconds) {
  return WaitUntil([frame] {
    for (int kind : {kViewKindAxial, kViewKindCoronal, kViewKindSagittal, kViewKind3D}) {
      VtkGLPanel* panel = ViewPanel(frame, kind);
      if (!panel || !panel->IsInitialized()) return false;
    }
    return true;
  }, seconds);
}

std::string OpenThroughStartDialog(Voruzo::PatientDialog* dialog, const std::string& path,
                                   double loadSeconds) {
  using Voruzo::PatientDialog;
  dialog->Initialize(wxFileName(), wxFileName());
  dialog->Show();
  if (!WaitUntil([dialog] { return dialog->IsShownOnScreen(); }, 10)) return "the start dialog never showed";
  Sleep(0.2);
  dialog->SelectPath(wxString::FromUTF8(path));
  // A tree that listed the path's folder before the path was made does not show it.
  const auto* tree = dynamic_cast<wxGenericDirCtrl*>(dialog->FindWindow("treeCtrl"));
  std::error_code error;
  if (tree && !std::filesystem::equivalent(std::string(tree->GetPath().utf8_str()), path, error))
    return "the start dialog's tree does not show " + path + " (it stays at " +
           std::string(tree->GetPath().utf8_str()) + ")";
  wxWindow* ok = dialog->FindWindow(wxID_OK);
  if (!ok || !WaitUntil([ok] { return ok->IsEnabled(); }, 10)) return "OK disabled for " + path;
  // Each press of OK moves the dialog on at once (checked, then loading).
  const auto press = [dialog, ok](int from) {
    for (int attempt = 0; attempt < 3 && dialog->GetState() == from; ++attempt) {
      Click(ok);
      WaitUntil([dialog, from] { return dialog->GetState() != from; }, 10);
    }
  };
  const auto state = [dialog] {
    return "state " + std::to_string(dialog->GetState()) + " result " + std::to_string(dialog->GetResult()) +
           " warning " + std::string(dialog->GetWarningText().utf8_str());
  };
  press(PatientDialog::FileChoice);
  if (!WaitUntil([dialog] { return dialog->GetState() == PatientDialog::Analyses; }, 20))
    return "not checked: " + state();
  press(PatientDialog::Analyses);
  if (!WaitUntil([dialog] { return dialog->GetResult() == wxID_OK; }, loadSeconds))
    return "not loaded: " + state();
  return std::string();
}

}  // namespace guitest
