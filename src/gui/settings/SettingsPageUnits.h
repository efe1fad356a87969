// The preferences page of the length unit of the measurements: millimetres or inches.
#pragma once

#include "gui/settings/SettingsPage.h"

class wxRadioButton;

class VoruzoSettingsPageUnits : public VoruzoSettingsPage {
 public:
  VoruzoSettingsPageUnits(wxWindow* parent, wxWindowID id, const wxPoint& position,
                          const wxSize& size, long style, const wxString& name);
  ~VoruzoSettingsPageUnits() override;

  // Nothing to refresh: the page shows two choices and no measured values.
  void OnUnitsChanged() override {}
  void UpdateControls() override;
  void FireEvent() override;

  void OnMillimeter(wxCommandEvent& event);
  void OnInch(wxCommandEvent& event);

  ZenaraDental::VoruzoParamUnits* GetEditedUnits() const { return m_edited; }
  wxRadioButton* GetMillimetreRadio() const { return m_millimetre; }
  wxRadioButton* GetInchRadio() const { return m_inch; }

 private:
  // Set by the constructor before it creates any control; the destructor here does not free it.
  ZenaraDental::VoruzoParamUnits* m_edited = nullptr;
  // Both radios are child windows of the page, so wxWidgets destroys them with it.
  wxRadioButton* m_millimetre = nullptr;
  wxRadioButton* m_inch = nullptr;
};
