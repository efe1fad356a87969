// The preferences page of the 3D views' trade-off between rendering quality and speed, and of
// their shading.
#pragma once

#include "gui/settings/SettingsPage.h"

class wxCheckBox;
class wxSizer;
class wxSlider;
class wxStaticBoxSizer;
namespace ZenaraDental {
class VoruzoParam3DScene;
}

class VoruzoSettingsPage3DScene : public VoruzoSettingsPage {
 public:
  VoruzoSettingsPage3DScene(wxWindow* parent, wxWindowID id, const wxPoint& position,
                            const wxSize& size, long style, const wxString& name);

  void OnUnitsChanged() override {}
  void UpdateControls() override;
  void FireEvent() override;

  void OnQuality(wxCommandEvent& event);
  void OnActivate(wxCommandEvent& event);
  void OnShading(wxCommandEvent& event);
  // Enables or disables every window of the sizer and of its sizers.
  static void EnableSceneControls(wxSizer* sizer, bool enable);

  ZenaraDental::VoruzoParam3DScene* GetScene() const { return m_scene; }
  wxSlider* GetSlider() const { return m_slider; }
  wxCheckBox* GetShadingBox() const { return m_shading; }

 private:
  ZenaraDental::VoruzoParam3DScene* m_scene = nullptr;
  wxSlider* m_slider = nullptr;
  wxCheckBox* m_activate = nullptr;
  wxCheckBox* m_shading = nullptr;
  wxStaticBoxSizer* m_group = nullptr;
};
