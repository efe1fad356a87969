/*
 * Edits a switch and a folder, shown as a tick box, a read-only text and a directory picker. Both
 * handlers change the edited parameter first and then call UpdateControls, which redraws all three
 * controls from it, so the parameter decides what is shown. A picked folder enters the parameter
 * only after passing IsUsableFolder.
 */
#include "gui/settings/SettingsPageExport.h"

#include <wx/checkbox.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/filepicker.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "appcore/messages/MessageBoxHook.h"
#include "appcore/params/VoruzoParamExport.h"

namespace {
// True only when directories, name and extension are all absent and the path is not absolute. The
// last test matters for a root folder such as \"/\": it has no directory part either, yet it is a
// real choice.
bool IsEmptyName(const wxFileName& name) {
  return name.GetDirCount() == 0 && name.GetName().empty() && !name.IsAbsolute() &&
         name.GetExt().empty();
}
}  // namespace

VoruzoSettingsPageExport::VoruzoSettingsPageExport(wxWindow* parent, wxWindowID id,
                                                   const wxPoint& position, const wxSize& size,
                                                   long style, const wxString& name)
    : VoruzoSettingsPage(parent, id, position, size, style, name) {
  m_export = MakeEditedParameter<ZenaraDental::VoruzoParamExport>();
  LoadParameter(wxString());

  m_useBox = new wxCheckBox(this, 0, _("Same folder for all screenshots."), wxDefaultPosition,
                            wxDefaultSize, 0);
  m_useBox->SetForegroundColour(*wxWHITE);
  m_text = new wxTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                          wxTE_READONLY | wxTE_MULTILINE);
  // The folder in the page's colours: the desktop theme's white would stand as a bare box on the
  // black page while no folder is set.
  m_text->SetBackgroundColour(wxColour(35, 35, 35));
  m_text->SetForegroundColour(*wxWHITE);
  m_picker = new wxDirPickerCtrl(this, 1, wxString(),
                                 _("Select a folder where all screenshots will be copied."),
                                 wxDefaultPosition, wxDefaultSize, 0);
  auto* column = new wxBoxSizer(wxVERTICAL);
  column->Add(m_useBox, 0, wxEXPAND | wxALL, 4);
  column->Add(m_text, 3, wxEXPAND | wxALL, 4);
  column->Add(m_picker, 0, wxEXPAND | wxALL, 4);
  column->AddStretchSpacer();
  auto* main = new wxBoxSizer(wxVERTICAL);
  main->Add(column, 1, wxEXPAND | wxALL, 0);
  main->Add(CreateResetSizer(), 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
  SetSizer(main);
  Layout();

  m_useBox->Bind(wxEVT_CHECKBOX, &VoruzoSettingsPageExport::OnUseExportDirectory, this);
  m_picker->Bind(wxEVT_DIRPICKER_CHANGED, &VoruzoSettingsPageExport::OnExportDirectoryChanged, this);
  UpdateControls();
}

bool VoruzoSettingsPageExport::IsUsableFolder(const wxString& path) {
  // The empty path is ruled out first, and the write test runs only on a folder that exists.
  return !path.empty() && wxFileName::DirExists(path) && wxFileName::IsDirWritable(path);
}

void VoruzoSettingsPageExport::UpdateControls() {
  const wxString path = m_export->m_directory.GetFullPath();
  m_useBox->SetValue(m_export->m_useDirectory);
  // Picker and text are greyed while the switch is off, but still show the stored folder.
  m_picker->Enable(m_export->m_useDirectory);
  m_picker->SetPath(path);
  m_text->Enable(m_export->m_useDirectory);
  // ChangeValue sets the text without sending a text event, unlike SetValue.
  m_text->ChangeValue(path);
}

void VoruzoSettingsPageExport::OnUseExportDirectory(wxCommandEvent& event) {
  m_export->m_useDirectory = event.IsChecked();
  // With no folder stored yet, the current working directory becomes the starting value, so the
  // picker and the text have something to show. A folder chosen earlier is kept when the box is
  // unticked and ticked again.
  if (IsEmptyName(m_export->m_directory))
    m_export->m_directory = wxFileName::DirName(wxGetCwd() + wxFileName::GetPathSeparator());
  UpdateControls();
}

void VoruzoSettingsPageExport::OnExportDirectoryChanged(wxFileDirPickerEvent& event) {
  const wxFileName chosen = wxFileName::DirName(event.GetPath());
  if (IsUsableFolder(chosen.GetFullPath())) {
    m_export->m_directory = chosen;
  } else {
    ZenaraDental::ShowMessageBox(_("Invalid directory.") + "\n" +
                                     _("The directory must exist and must be writable."),
                                 _("Warning"), wxOK | wxICON_EXCLAMATION | wxCENTRE);
  }
  // Also needed after a refusal: the picker still shows the rejected folder, and this puts the
  // stored one back.
  UpdateControls();
}
