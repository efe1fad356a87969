#include "gui/shell/AppManager.h"

#include "appcore/snapshots/SnapshotManager.h"
#include "appcore/messages/VoruzoMessage.h"
#include "appcore/messages/VoruzoMessageDispatcher.h"
#include "gui/printing/DCMBurner.h"

#include <wx/aboutdlg.h>
#include <wx/app.h>
#include <wx/utils.h>
#include <wx/artprov.h>

#include <memory>
#include <vector>

#include "appcore/mediator/VoruzoMediator.h"
#include "appcore/params/ValueParams.h"
#include "appcore/params/VoruzoParamPrint.h"
#include "appcore/snapshots/SnapshotManager.h"
#include "gui/dialogs/CanalDialog.h"
#include "gui/dialogs/SlicingDialog.h"
#include "gui/shell/MainFrame.h"
#include "gui/slicing/SlicingPanel.h"
#include "gui/shell/Application.h"
#include "gui/shell/PatientDialog.h"
#include "gui/settings/SettingsDialog.h"
#include "gui/views/ViewActions.h"
#include "widgets/advanced/AboutBox.h"
#include "appcore/medical/MedicalObjectRegistry.h"
#include "visu/core/CVisuVolume.h"

namespace Voruzo {

namespace {
std::unique_ptr<AppManager>& Instance() {
  static std::unique_ptr<AppManager> instance;
  return instance;
}
}  // namespace

AppManager* AppManager::Get() {
  if (!Instance()) Instance().reset(new AppManager());
  return Instance().get();
}

void AppManager::DeleteInstance() { Instance().reset(); }

bool AppManager::ShowPatientDialog(const wxFileName& volume, const wxFileName& context) {
  PatientDialog dialog(m_frame);
  dialog.Initialize(volume, context);
  const int result = dialog.ShowModal();
  if (m_frame) m_frame->Refresh();
  // The case's stored screen shots reach the gallery once it is loaded.
  if (result == wxID_OK) VoruzoCore::SnapshotManager::GetInstance()->NotifyAll();
  return result == wxID_OK;
}

CVisuVolume* AppManager::GetDisplayedVolume() const {
  if (m_objectName.empty() || !FindMedicalObject(m_objectName)) return nullptr;
  CVisuVolume* volume = GetCurrentVisuVolume();
  return volume && volume->HasImage2D() ? volume : nullptr;
}

void AppManager::ResetViewer() {
  if (m_frame) m_frame->ResetViewer();
  // The screen shots were the previous volume's: they must not reach the next one's analysis.
  VoruzoCore::SnapshotManager::GetInstance()->Clear(true);
}

void AppManager::OnMedicalObject() {
  if (m_frame) m_frame->OnMedicalObject();
}

void AppManager::LoadContext(const wxFileName& contextFile) {
  if (m_frame) m_frame->LoadContext(contextFile);
}

void AppManager::ActivateCurrentView() {
  if (m_frame) m_frame->ActivateCurrentView();
}

void AppManager::ShowAboutBox() {
  if (!m_frame) return;
  wxAboutDialogInfo info;
  info.SetName(kApplicationDisplayName);
  info.SetVersion("2.4.10");
  info.SetDescription(_("3D dental imaging"));
  info.SetCopyright(_("(C) ZEDIDU"));
  const wxBitmap brand = wxArtProvider::GetBitmap("wxART_BRANDZENARA", "wxART_OTHER_C");
  if (brand.IsOk()) {
    wxIcon icon;
    icon.CopyFromBitmap(brand);
    info.SetIcon(icon);
  }
  ZediduGUIFramework::Advanced::AboutBox::Run(info);
}

namespace {

// Runs a program with exactly these arguments (no shell) and waits for it; its exit status, or
// 0 or less when it could not start or was killed.
long RunAndWait(const std::vector<std::string>& arguments) {
  std::vector<const char*> argv;
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  argv.push_back(nullptr);
  return wxExecute(argv.data(), wxEXEC_SYNC);
}

void ShowStatus(const wxString& text) {
  ZenaraDental::VoruzoMessage message(1, text, -1.0);
  ZenaraDental::VoruzoMessageDispatcher::GetInstance()->Dispatch(message);
}

}  // namespace

bool AppManager::BurnPatientCD(const wxFileName& volume) {
  VoruzoCore::DCMBurner* burner = VoruzoCore::DCMBurner::GetInstance();
  // Nothing made is never reported as made: no tool, a failed query and an unprepared disc are
  // failures like a failed burn.
  const std::vector<std::string> query = burner->GetQueryCommand();
  bool done = !query.empty() && RunAndWait(query) > 0;
  std::unique_ptr<VoruzoCore::DiscBurn> burn;
  if (done) burn = burner->GetBurnCommand(std::string(volume.GetFullPath().utf8_str()));
  done = burn && RunAndWait(burn->GetArguments()) > 0;
  if (!done) ShowStatus(_("The patient disc could not be made."));
  else if (!burn->GetImage().empty()) ShowStatus(wxString::Format(_("Patient disc image left at %s"), wxString::FromUTF8(burn->GetImage())));
  else ShowStatus(_("Patient disc written."));
  return done;
}

void AppManager::ShowPreferences() {
  if (!m_frame) return;
  SettingsDialog dialog(m_frame, _("Preferences"), "VoruzoSettingsDialog");
  dialog.ConnectPages(m_frame->GetPageGraphicalObjects());
  dialog.Centre(wxBOTH);
  dialog.ShowModal();
}

bool AppManager::ShowImplantLibraryWizard() {
  wxWindow* parent = m_frame;
  if (!parent && wxTheApp) parent = wxTheApp->GetTopWindow();
  return VoruzoViewActions::Get()->ShowImplantLibraryWizard(parent);
}

void AppManager::ShowSlicingTool(const ZenaraDental::VoruzoParameters& views,
                                 const ZenaraDental::VoruzoParamPrint* request) {
  VoruzoViewActions::Get()->ShowSlicingTool(views, request);
}

void AppManager::OpenSlicingDialog(const ZenaraDental::VoruzoParameters& views,
                                   const ZenaraDental::VoruzoParamPrint* request) {
  SlicingDialog dialog(m_frame, _("Slicing Tool"), "VoruzoSlicingDialog");
  dialog.GetSlicingPanel()->Init(views, request ? *request : ZenaraDental::VoruzoParamPrint());
  if (m_frame) {
    const wxSize client = m_frame->GetClientSize();
    dialog.SetSize(wxSize(int(0.8 * client.GetWidth()), int(0.8 * client.GetHeight())));
  }
  dialog.CentreOnParent(wxBOTH);
  dialog.ShowModal();
  if (m_frame) m_frame->Refresh();
}

bool AppManager::ShowCanalDialog(double& diameter) {
  CanalDialog dialog(m_frame, _("Root canal properties"), "VoruzoCanalDialog");
  dialog.SetDiameter(diameter);
  if (dialog.GetCombo()) dialog.SelectDiameter();
  if (dialog.ShowModal() != wxID_OK) return false;
  diameter = dialog.GetDiameter();
  return true;
}

void AppManager::ShowColorSetManager(const ZenaraDental::VoruzoParameters& views,
                                     const ZenaraDental::VoruzoParam3DAdjustment& adjustment) {
  VoruzoViewActions::Get()->ShowColorSetManager(views, adjustment);
}

void AppManager::OnProgress(const wxString& text, double value) {
  if (m_frame) m_frame->ShowProgress(text, value);
}

}  // namespace Voruzo
