// The preferences page of the views' colours: the background and the colours of the three
// orthogonal planes (the crop colours travel with them unedited).
#pragma once

#include "gui/settings/SettingsPage.h"

#include "appcore/params/VoruzoParamColors.h"

class wxBoxSizer;
class wxColourPickerCtrl;
class wxColourPickerEvent;
namespace ZenaraDental {
class VoruzoKeyword;
}

class VoruzoSettingsPageColours : public VoruzoSettingsPage {
 public:
  VoruzoSettingsPageColours(wxWindow* parent, wxWindowID id, const wxPoint& position,
                            const wxSize& size, long style, const wxString& name);

  void OnUnitsChanged() override {}
  void UpdateControls() override;
  void FireEvent() override;

  void OnBackgroundColour(wxColourPickerEvent& event);
  void OnAxialColour(wxColourPickerEvent& event);
  void OnCoronalColour(wxColourPickerEvent& event);
  void OnSagittalColour(wxColourPickerEvent& event);

  ZenaraDental::VoruzoParamColors* GetColours() const { return m_colours; }

 private:
  // The window tests pick colours in the pickers.
  friend struct GuiTestAccess;
  // A row of a new picker and its label; an empty row when the member already holds one.
  wxBoxSizer* CreateColourRow(wxColourPickerCtrl*& picker, int id,
                              const ZenaraDental::VoruzoKeyword& keyword, int flags, int border,
                              int labelProportion);

  ZenaraDental::VoruzoParamColors* m_colours = nullptr;
  wxColourPickerCtrl* m_background = nullptr;
  wxColourPickerCtrl* m_axial = nullptr;
  wxColourPickerCtrl* m_sagittal = nullptr;
  wxColourPickerCtrl* m_coronal = nullptr;
};
