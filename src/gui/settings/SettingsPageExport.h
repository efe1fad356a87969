// The preferences page of the folder every screenshot is also copied into.
#pragma once

#include "gui/settings/SettingsPage.h"

class wxCheckBox;
class wxDirPickerCtrl;
class wxFileDirPickerEvent;
class wxTextCtrl;
namespace ZenaraDental {
class VoruzoParamExport;
}

class VoruzoSettingsPageExport : public VoruzoSettingsPage {
 public:
  VoruzoSettingsPageExport(wxWindow* parent, wxWindowID id, const wxPoint& position,
                           const wxSize& size, long style, const wxString& name);

  void OnUnitsChanged() override {}
  void UpdateControls() override;
  void FireEvent() override {}

  void OnUseExportDirectory(wxCommandEvent& event);
  void OnExportDirectoryChanged(wxFileDirPickerEvent& event);

  // A folder the screenshots may go to: it exists and the user may write into it.
  static bool IsUsableFolder(const wxString& path);

  ZenaraDental::VoruzoParamExport* GetExport() const { return m_export; }
  wxCheckBox* GetUseBox() const { return m_useBox; }
  wxDirPickerCtrl* GetPicker() const { return m_picker; }
  wxTextCtrl* GetText() const { return m_text; }

 private:
  ZenaraDental::VoruzoParamExport* m_export = nullptr;
  wxCheckBox* m_useBox = nullptr;
  wxDirPickerCtrl* m_picker = nullptr;
  wxTextCtrl* m_text = nullptr;
};
