// The preferences page of the advanced switches (debug dialog, this page itself, single
// instance, file name in the title, filter and segmentation tools, draft mode); each is read by
// its user the next time it reads the configuration.
#pragma once

#include "gui/settings/SettingsPage.h"

#include "appcore/params/VoruzoParamAdvance.h"

class wxCheckBox;

class VoruzoSettingsPageAdvance : public VoruzoSettingsPage {
 public:
  VoruzoSettingsPageAdvance(wxWindow* parent, wxWindowID id, const wxPoint& position,
                            const wxSize& size, long style, const wxString& name);

  void OnUnitsChanged() override {}
  void UpdateControls() override;
  void FireEvent() override {}

  ZenaraDental::VoruzoParamAdvance* GetAdvance() const { return m_advance; }
  wxCheckBox* GetBox(ZenaraDental::VoruzoParamAdvance::Flag flag) const { return m_boxes[flag]; }

 private:
  void OnBox(wxCommandEvent& event);

  ZenaraDental::VoruzoParamAdvance* m_advance = nullptr;
  wxCheckBox* m_boxes[ZenaraDental::VoruzoParamAdvance::kCount] = {};
};
