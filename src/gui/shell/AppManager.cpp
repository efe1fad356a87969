#include "gui/shell/AppManager.h"

#include <wx/aboutdlg.h>
#include <wx/artprov.h>

#include <memory>

#include "gui/shell/MainFrame.h"
#include "gui/shell/Application.h"
#include "gui/shell/PatientDialog.h"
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
  if (m_frame) {
    m_frame->Refresh();
    m_frame->UpdatePatientInformation();
  }
  return result == wxID_OK;
}

CVisuVolume* AppManager::GetDisplayedVolume() const {
  if (m_objectName.empty() || !FindMedicalObject(m_objectName)) return nullptr;
  CVisuVolume* volume = GetCurrentVisuVolume();
  return volume && volume->HasImage2D() ? volume : nullptr;
}

void AppManager::ResetViewer() {
  if (m_frame) m_frame->ResetViewer();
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
  ZediduGUIFramework::Advanced::AboutBox box(info);
  box.ShowModal();
}

void AppManager::ShowPreferences() {}

bool AppManager::ShowImplantLibraryWizard() { return false; }

void AppManager::ShowSlicingTool(const ZenaraDental::VoruzoParameters& views,
                                 const ZenaraDental::VoruzoParamPrint* request) {
  VoruzoViewActions::Get()->ShowSlicingTool(views, request);
}

void AppManager::ShowColorSetManager(const ZenaraDental::VoruzoParameters& views,
                                     const ZenaraDental::VoruzoParam3DAdjustment& adjustment) {
  VoruzoViewActions::Get()->ShowColorSetManager(views, adjustment);
}

void AppManager::OnProgress(const wxString& text, double value) {
  if (m_frame) m_frame->ShowProgress(text, value);
}

}  // namespace Voruzo
