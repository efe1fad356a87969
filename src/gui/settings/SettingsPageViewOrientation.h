// The preferences page of the way the user looks at the patient (head to feet or feet to head,
// face to back or back to face), with letter previews of the axial and coronal views.
#pragma once

#include "gui/settings/SettingsPage.h"

class wxRadioButton;
class wxStaticBitmap;
class wxStaticText;
namespace ZenaraDental {
class VoruzoParamViewOrientation;
}

class VoruzoSettingsPageViewOrientation : public VoruzoSettingsPage {
 public:
  VoruzoSettingsPageViewOrientation(wxWindow* parent, wxWindowID id, const wxPoint& position,
                                    const wxSize& size, long style, const wxString& name);
  ~VoruzoSettingsPageViewOrientation() override;

  void OnUnitsChanged() override {}
  void UpdateControls() override;
  void FireEvent() override;

  virtual void OnHeadToFeet(wxCommandEvent& event);
  virtual void OnFeetToHead(wxCommandEvent& event);
  virtual void OnBackToFace(wxCommandEvent& event);
  virtual void OnFaceToBack(wxCommandEvent& event);

  ZenaraDental::VoruzoParamViewOrientation* GetOrientation() const { return m_orientation; }
  // Test access: the radios (head to feet, feet to head, back to face, face to back).
  wxRadioButton* GetRadio(int index) const { return m_radios[index]; }
  const wxString& AxialArt() const { return m_axialArt; }
  const wxString& CoronalArt() const { return m_coronalArt; }

 private:
  // The window tests read the letters around the previews.
  friend struct GuiTestAccess;
  ZenaraDental::VoruzoParamViewOrientation* m_orientation = nullptr;
  wxRadioButton* m_radios[4] = {};
  wxStaticText* m_axial[4] = {};    // top, left, right, bottom
  wxStaticText* m_coronal[4] = {};  // top, left, right, bottom
  wxStaticBitmap* m_coronalPicture = nullptr;
  wxStaticBitmap* m_axialPicture = nullptr;
  wxString m_axialArt;
  wxString m_coronalArt;
};
