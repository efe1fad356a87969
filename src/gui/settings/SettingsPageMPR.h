// The preferences page of the reformat tool: for which acquisition-device families it is on
// when a volume opens, and its spacing, shown in the user's length unit.
#pragma once

#include <array>

#include "gui/settings/SettingsPage.h"

class wxCheckBox;
class wxComboBox;
namespace ZenaraDental {
class VoruzoParamMPR;
}

class VoruzoSettingsPageMPR : public VoruzoSettingsPage {
 public:
  static constexpr int kSpacingCount = 20;

  // Built in two steps (Create) by the page factory.
  VoruzoSettingsPageMPR();
  ~VoruzoSettingsPageMPR() override;
  bool Create(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size,
              long style, const wxString& name);

  void OnUnitsChanged() override { FillSpacingChoices(); }
  void UpdateControls() override;
  void FireEvent() override {}

  void FillSpacingChoices();
  // The display text of a spacing in micrometres, in the page's unit.
  wxString FormatSpacing(int micrometres) const;
  // The 20 spacings offered, in micrometres, increasing.
  static std::array<int, kSpacingCount> SpacingValues();

  ZenaraDental::VoruzoParamMPR* GetMPR() const { return m_mpr; }
  wxComboBox* GetSpacingBox() const { return m_spacingBox; }

 private:
  // The window tests tick the device boxes.
  friend struct GuiTestAccess;
  void OnActivation(wxCommandEvent& event);
  void OnSpacing(wxCommandEvent& event);

  ZenaraDental::VoruzoParamMPR* m_mpr = nullptr;
  wxComboBox* m_spacingBox = nullptr;
  std::array<wxCheckBox*, 5> m_deviceBoxes{};  // by device context; 0 unused
  std::array<int, kSpacingCount> m_values{};
};
