/*
 * Builds the export buttons that the installed programs and the access rights allow, and keeps
 * them enabled in step with the loaded volume. Build runs once; a button it does not make stays
 * null, which is why the later code tests each pointer. The notifications record the volume, the
 * 3D mode and the panoramic line in a few flags and in m_printParameter, then call UpdateButtons,
 * which works out the button states from the flags again. The click handlers send the print
 * request or a plain notice through the mediator, or hand the volume's file to the application
 * manager.
 */
#include "gui/tools/ToolExport.h"

#include <wx/artprov.h>
#include <wx/filefn.h>
#include <wx/log.h>
#include <wx/sizer.h>
#include <wx/tglbtn.h>
#include <wx/utils.h>

#include "appcore/access/AccessController.h"
#include "appcore/mediator/NotificationCodes.h"
#include "appcore/mediator/VoruzoMediator.h"
#include "appcore/messages/MessageBoxHook.h"
#include "appcore/medical/MedicalObject3D.h"
#include "appcore/medical/MedicalObjectRegistry.h"
#include "appcore/params/ValueParams.h"
#include "appcore/params/VoruzoParamContext.h"
#include "appcore/snapshots/SnapshotManager.h"
#include "gui/printing/DCMBurner.h"
#include "gui/printing/OutputFolder.h"
#include "gui/printing/PrintHelper.h"
#include "gui/printing/PrintJob.h"
#include "gui/shell/AppManager.h"
#include "gui/shell/Arts.h"
#include "widgets/advanced/ToggleButtonMultiMode.h"
#include "widgets/basics/Button.h"
#include "widgets/basics/ToggleButton.h"
#include "widgets/basics/VListBox.h"

namespace Voruzo {

// The film composer counts only when the machine configuration names its program; the views'
// own print job goes through the toolkit's print dialog, which every machine has.
ExportPrograms ExportPrograms::Installed() {
  ExportPrograms programs;
  programs.filmComposer = VoruzoCore::PrintHelper::GetInstance()->IsAvailable();
  programs.printing = true;
  programs.burner = VoruzoCore::DCMBurner::GetInstance()->IsInstalled();
  return programs;
}

ToolExport::ToolExport(wxWindow* parent) : ToolExport(parent, ExportPrograms::Installed()) {}

// Taking the programs as an argument lets a caller decide which buttons exist, whatever this
// machine has installed. The print request starts from its defaults and is filled when a volume
// arrives.
ToolExport::ToolExport(wxWindow* parent, const ExportPrograms& programs)
    : VoruzoDesign::ToolBase(parent, _("Export"), false) {
  m_printParameter.SetDefaults();
  Build(programs);
}

// The button becomes a child of the panel, which deletes it. The caller keeps the pointer and
// binds the click.
ZediduGUIFramework::Basics::Button* ToolExport::AddButton(wxSizer* grid, const wxString& label,
                                                          const wxString& tooltip, const char* icon) {
  auto* button = new ZediduGUIFramework::Basics::Button(this, wxID_ANY, label, wxDefaultPosition, wxSize(46, 47), 0,
                                                        wxDefaultValidator, "Button");
  VoruzoDesign::Arts::SetButtonIcon(button, *VoruzoDesign::Arts::GetInstance(), VoruzoDesign::OtherArt(icon));
  button->SetToolTip(tooltip);
  grid->Add(button, 1, wxALIGN_CENTER_HORIZONTAL, 5);
  return button;
}

void ToolExport::Build(const ExportPrograms& programs) {
  const VoruzoCore::AccessController* access = VoruzoCore::AccessController::GetInstance();
  const int page = VoruzoCore::kPage4Views;
  // The rights asked for are those of one fixed page, whichever page is on screen.
  auto allowed = [access, page](unsigned feature) { return access->IsAllowed(page, feature); };
  // As many rows as the buttons need: an empty second row would only leave a black gap.
  auto* grid = new wxGridSizer(0, 3, 0, 0);
  // At most one of m_print and m_printMode is made. The film composer comes first, but when its
  // print right is refused the views' own print job still gets its button if that right is given.
  if (programs.filmComposer && allowed(VoruzoCore::kFeaturePrint)) {
    m_print = AddButton(grid, "Print", _("Launch the Tavimorandex"), "wxART_FUNCTIONPRINT");
  } else if (programs.printing && allowed(VoruzoCore::kFeatureMultiViewPrint)) {
    m_printMode = new ZediduGUIFramework::Advanced::ToggleButtonMultiMode(this, VoruzoDesign::OtherArt("wxART_FUNCTIONPRINT"),
                                                                          "Print", wxSize(46, 47),
                                                                          "ToggleButtonMultiMode");
    // The control lists its first mode itself, so this item gets index 1, the index
    // IsTrueSizeModeSelected compares with.
    m_printMode->m_modes->AddItem(VoruzoDesign::OtherArt("wxART_FUNCTIONPRINTTRUESIZE"), _("Print true size"));
    m_printMode->SetToolTip(_("Print view"));
    // The grid puts the disc button (or the next one) under the print button: dropped under
    // it, the print modes would hide that button while they are open.
    m_printMode->m_listAbove = true;
    grid->Add(m_printMode, 1, wxALIGN_CENTER_HORIZONTAL, 5);
  }
  if (allowed(VoruzoCore::kFeatureScreenShot))
    m_screenShot = AddButton(grid, "ScreenShot", _("Create a screen shot of the main frame"), "wxART_FUNCTIONSCREENSHOT");
  if (allowed(VoruzoCore::kFeatureScreenShotFolder))
    m_folder = AddButton(grid, "ExportFolder", _("Open the screen shot directory"), "wxART_FUNCTIONEXPORTFOLDER");
  if (programs.burner && allowed(VoruzoCore::kFeatureBurnCd))
    m_burn = AddButton(grid, "BurnCD", _("Burn a CD with the current patient file"), "wxART_FUNCTIONBURNCD");
  if (programs.filmComposer && allowed(VoruzoCore::kFeatureSlicingTool))
    m_slicingTool = AddButton(grid, "SlicingTool", _("Allow to generate slices"), "wxART_FUNCTIONSLICER");
  m_mainSizer->Add(grid, 1, wxEXPAND, 5);
  m_mainSizer->Add(15, 15);

  if (m_print) m_print->Bind(wxEVT_BUTTON, &ToolExport::OnPrint, this);
  if (m_printMode) m_printMode->Bind(wxEVT_TOGGLEBUTTON, &ToolExport::OnPrintMode, this);
  if (m_screenShot) m_screenShot->Bind(wxEVT_BUTTON, &ToolExport::OnScreenShot, this);
  if (m_folder) m_folder->Bind(wxEVT_BUTTON, &ToolExport::OnOpenFolder, this);
  // The export folder is set in the preferences, which tell nobody: the button follows it.
  if (m_folder) m_folder->Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent&) { UpdateFolderButton(false); });
  if (m_burn) m_burn->Bind(wxEVT_BUTTON, &ToolExport::OnBurnCD, this);
  if (m_slicingTool) m_slicingTool->Bind(wxEVT_BUTTON, &ToolExport::OnSlicingTool, this);
  // The choice in the print mode list is caught on the panel itself, so this binding is made even
  // when there is no print toggle.
  Bind(wxEVT_LISTBOX, &ToolExport::OnModeSelected, this);
  Layout();
  // The volume flags are still false here, so the buttons that wait for a volume start disabled
  // with the tip that says so.
  UpdateButtons();
}

ToolExport::~ToolExport() {
  if (m_print) m_print->Unbind(wxEVT_BUTTON, &ToolExport::OnPrint, this);
  if (m_printMode) m_printMode->Unbind(wxEVT_TOGGLEBUTTON, &ToolExport::OnPrintMode, this);
  if (m_screenShot) m_screenShot->Unbind(wxEVT_BUTTON, &ToolExport::OnScreenShot, this);
  if (m_folder) m_folder->Unbind(wxEVT_BUTTON, &ToolExport::OnOpenFolder, this);
  if (m_burn) m_burn->Unbind(wxEVT_BUTTON, &ToolExport::OnBurnCD, this);
  if (m_slicingTool) m_slicingTool->Unbind(wxEVT_BUTTON, &ToolExport::OnSlicingTool, this);
  Unbind(wxEVT_LISTBOX, &ToolExport::OnModeSelected, this);
}

// False without a print toggle, and false when nothing is selected in its list.
bool ToolExport::IsTrueSizeModeSelected() const {
  return m_printMode && m_printMode->m_modes && m_printMode->m_modes->GetSelection() == 1;
}

// Works out each state from the flags alone, so it has to run after every change of m_volumeReady,
// m_volumeLoaded, m_trueSizeMode, m_panoramicLine or the chosen print mode. Buttons that were not
// made are skipped.
void ToolExport::UpdateButtons() {
  // A control that waits for a volume says so where the pointer rests on it.
  const auto tipFor = [](bool ready, wxWindow* control, const wxString& text) {
    if (control) control->SetToolTip(ready ? text : text + "\n" + _("Open a volume first."));
  };
  const auto tip = [&](wxWindow* control, const wxString& text) { tipFor(m_volumeReady, control, text); };
  if (m_print) m_print->Enable(m_volumeReady);
  tip(m_print, _("Launch the Tavimorandex"));
  if (m_printMode) {
    // Plain printing needs just a ready volume; true-size printing also needs one of the 3D modes
    // that OnMode3D records in m_trueSizeMode.
    m_printMode->Enable(m_volumeReady && (!IsTrueSizeModeSelected() || m_trueSizeMode));
    tip(m_printMode, IsTrueSizeModeSelected() ? _("Print view in true size") : _("Print view"));
  }
  // In 3D modes 2 and 3 the slicing tool also needs a panoramic line; in the others a ready volume
  // is enough. With mode 2 and no line it is disabled, with mode 1 and no line enabled.
  if (m_slicingTool) m_slicingTool->Enable(m_volumeReady && (!m_trueSizeMode || m_panoramicLine));
  tip(m_slicingTool, _("Allow to generate slices"));
  // The screen shot and the disc need a loaded volume, not a known voxel size (a raw volume file
  // has none): without a volume the shot would show an empty page and the disc would hold nothing
  // of the patient.
  const auto loadedTip = [&](wxWindow* control, const wxString& text) { tipFor(m_volumeLoaded, control, text); };
  if (m_screenShot) m_screenShot->Enable(m_volumeLoaded);
  loadedTip(m_screenShot, _("Create a screen shot of the main frame"));
  if (m_burn) m_burn->Enable(m_volumeLoaded);
  loadedTip(m_burn, _("Burn a CD with the current patient file"));
  UpdateFolderButton(true);
}

void ToolExport::UpdateFolderButton(bool always) {
  // Without a volume and without an export folder there is no folder to open.
  if (!m_folder) return;
  const bool folder = !GetFolderToOpen().empty();
  // The update-UI event comes again and again, so an unchanged state leaves here without touching
  // the button or its tip.
  if (!always && folder == m_folder->IsEnabled()) return;
  m_folder->Enable(folder);
  m_folder->SetToolTip(folder ? _("Open the screen shot directory")
                              : _("Open the screen shot directory") + "\n" + _("Open a volume first."));
}

void ToolExport::OnModeSelected(wxCommandEvent& event) {
  UpdateButtons();
  // Skipping lets the event go on to other handlers after the buttons have followed the new mode.
  event.Skip();
}

void ToolExport::OnMode3D(const ZenaraDental::VoruzoParamMode3D* p, bool) {
  if (!p) return;
  m_trueSizeMode = p->m_mode == 2 || p->m_mode == 3;
  UpdateButtons();
}

void ToolExport::OnMedicalObject(const ZenaraDental::VoruzoParamMedicalObject* p, bool) {
  // A null notice and a key that finds no object both count as no volume and take the branch that
  // clears the state.
  VoruzoMedicalObject* object = p ? FindMedicalObject(p->m_key) : nullptr;
  if (object) {
    m_volumeFile = p->m_file;
    m_volumeLoaded = true;
    // Loaded needs just an object; ready needs a 3D one with a valid voxel size. A volume without
    // voxel size therefore gives loaded true and ready false: screen shot and disc work, printing
    // and slicing wait.
    auto* object3D = dynamic_cast<VoruzoMedicalObject3D*>(object);
    m_volumeReady = object3D && object3D->IsVoxelSizeValid();
    m_printParameter.m_patientName = object->m_patientName;
    m_printParameter.m_date = object->GetStudyDateTime();
    VoruzoCore::PrintJob::SetAcquisitionTexts(*object, m_printParameter);
    m_printParameter.m_objectPath = std::string(p->m_file.GetFullPath().utf8_str());
    if (object3D) ZenaraDental::CopyMatrix4x4(object3D->GetMappingMatrix(), m_printParameter.m_matrix);
  } else {
    m_printParameter.SetDefaults();
    // An empty file name makes GetFolderToOpen return an empty string unless an export folder is
    // set, and that disables the folder button.
    m_volumeFile.Clear();
    m_volumeReady = false;
    m_volumeLoaded = false;
  }
  UpdateButtons();
}

void ToolExport::OnContext(const ZenaraDental::VoruzoParamContext* p, bool) {
  // The analysis's screen-shot folder, as the views' own screen shots use; made by the export
  // that first writes into it.
  if (p) m_printParameter.m_snapshotFolder = MakeSnapshotFolder(std::string(p->GetFile().GetFullPath().utf8_str())) + "/";
}

void ToolExport::OnObjectCreated(const ZenaraDental::VoruzoParamGraphicObject* p, bool) {
  // Only objects of the resample family, the panoramic line, change a button here.
  if (!p || ZenaraDental::ObjectKindFamily(p->m_objectKind) != ZenaraDental::kObjectKindResample) return;
  m_panoramicLine = true;
  UpdateButtons();
}

void ToolExport::OnGraphicObjectDeletion(const ZenaraDental::VoruzoParamGraphicObject* p, bool) {
  if (!p || ZenaraDental::ObjectKindFamily(p->m_objectKind) != ZenaraDental::kObjectKindResample) return;
  // This is a flag and not a count: the deletion of one such object clears it.
  m_panoramicLine = false;
  UpdateButtons();
}

void ToolExport::OnPrint(wxCommandEvent&) {
  ZenaraDental::VoruzoMediator::GetInstance()->SendRequest(this, ZenaraDental::kNotifySnapshot, &m_printParameter);
}

void ToolExport::OnPrintMode(wxCommandEvent&) {
  // The choice stays in m_printParameter, so a slicing request sent later carries the same value.
  m_printParameter.m_volume = IsTrueSizeModeSelected();
  // A copy is sent, so a notification that refills m_printParameter during the request cannot
  // change what the receiver is reading.
  const ZenaraDental::VoruzoParamPrint request = m_printParameter;
  ZenaraDental::VoruzoMediator::GetInstance()->SendRequest(this, ZenaraDental::kNotifySnapshot, &request);
  // The toggle serves as a push button here: it is released as soon as the request has been sent.
  if (m_printMode) m_printMode->SetValue(false);
}

void ToolExport::OnScreenShot(wxCommandEvent&) {
  ZenaraDental::VoruzoMediator::GetInstance()->SendRequest(this, ZenaraDental::kNotifyScreenshot,
                                                           &ZenaraDental::EmptyParameter());
}

// The export folder from the settings wins over the volume's own folder. With neither the result
// is empty, which UpdateFolderButton reads as nothing to open. wxPATH_GET_VOLUME keeps the drive
// letter on Windows.
wxString ToolExport::GetFolderToOpen() const {
  const std::string exportFolder = VoruzoCore::ExportFolder();
  if (!exportFolder.empty()) return wxString::FromUTF8(exportFolder);
  return m_volumeFile.GetPath(wxPATH_GET_VOLUME);
}

void ToolExport::OnOpenFolder(wxCommandEvent&) {
  const wxString folder = GetFolderToOpen();
  // True means the desktop accepted the folder; the rest of the method deals with a refusal.
  if (wxLaunchDefaultBrowser("file:" + folder)) return;
  wxLogError("Failed to open URL \"%s\"", folder);
  // The program's log is off in an ordinary run: the user is told, and why when the desktop's
  // opener is missing (the toolkit hands folders to it).
  wxPathList path;
  path.AddEnvList("PATH");
  wxString text = wxString::Format(_("Failed to open URL \"%s\""), folder);
  // An empty result means that no directory of PATH holds the program, and the message then gains
  // a second line with that reason.
  if (path.FindAbsoluteValidPath("xdg-open").empty())
    text += "\n" + _("The program that opens folders on this desktop (xdg-open) is not installed.");
  ZenaraDental::ShowMessageBox(text, _("Open the screen shot directory"), wxOK | wxICON_WARNING);
}

void ToolExport::OnBurnCD(wxCommandEvent&) { AppManager::Get()->BurnPatientCD(m_volumeFile); }

void ToolExport::OnSlicingTool(wxCommandEvent&) {
  // Copied for the same reason as in OnPrintMode; the notification code is what tells this request
  // from a print.
  const ZenaraDental::VoruzoParamPrint request = m_printParameter;
  ZenaraDental::VoruzoMediator::GetInstance()->SendRequest(this, ZenaraDental::kNotifyPrint, &request);
}

}  // namespace Voruzo
