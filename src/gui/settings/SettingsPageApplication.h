// The preferences page of the application mode (easy or advanced), which takes effect at the
// next start.
#pragma once

#include "gui/settings/SettingsPage.h"

class wxRadioButton;
namespace ZenaraDental {
class VoruzoParamApplication;
}

// The parameter holds the mode and the two buttons only mirror it, so code that changes the
// parameter directly must call UpdateControls to bring them back in line.
class VoruzoSettingsPageApplication : public VoruzoSettingsPage {
 public:
  VoruzoSettingsPageApplication(wxWindow* parent, wxWindowID id, const wxPoint& position,
                                const wxSize& size, long style, const wxString& name);
  // Undoes the page-level binding made at the end of the constructor.
  ~VoruzoSettingsPageApplication() override;

  void OnUnitsChanged() override {}
  void UpdateControls() override;
  void FireEvent() override {}
  void OnModeSelected(wxCommandEvent& event);

  ZenaraDental::VoruzoParamApplication* GetApplication() const { return m_application; }
  wxRadioButton* GetEasyRadio() const { return m_easy; }
  wxRadioButton* GetAdvancedRadio() const { return m_advanced; }

 private:
  // Set before the buttons are created; the methods use it without a null check.
  ZenaraDental::VoruzoParamApplication* m_application = nullptr;
  wxRadioButton* m_easy = nullptr;
  wxRadioButton* m_advanced = nullptr;
};
