// The "Mouse :" section of the display panel: what the wheel (slices or zoom) and the left
// button (2D brightness/contrast drag or its default action) do in the 2D views, with a reset
// per row. The choice goes to the views as the mouse mode and is kept in the configuration;
// Ctrl+A and Ctrl+W swap either choice (key presses that reach the application).
#pragma once

#include <wx/panel.h>

class wxBoxSizer;
class wxCommandEvent;
class wxKeyEvent;
namespace ZenaraDental {
class VoruzoNotificationHandler;
class VoruzoParamMouseMode;
}  // namespace ZenaraDental
namespace ZediduGUIFramework {
namespace Basics {
class Button;
class RadioButton;
}  // namespace Basics
}  // namespace ZediduGUIFramework

namespace Voruzo {

class VoruzoToolMouseMode : public wxPanel {
 public:
  VoruzoToolMouseMode(wxWindow* parent, ZenaraDental::VoruzoNotificationHandler* sender);
  ~VoruzoToolMouseMode() override;

  // Shows the mode without sending it; stores it when it differs from the stored one.
  void ApplyMouseMode(const ZenaraDental::VoruzoParamMouseMode& mode);
  // Sends the mode the radio buttons show and stores it.
  void SendMouseMode();

  virtual void OnMouseModeRadio(wxCommandEvent& event);
  virtual void OnWheelReset(wxCommandEvent& event);
  virtual void OnLeftReset(wxCommandEvent& event);
  // True when the key was one of the two shortcuts and was handled.
  virtual bool OnKeyDown(wxKeyEvent& event);

  ZediduGUIFramework::Basics::RadioButton* GetSlide() const { return m_slide; }
  ZediduGUIFramework::Basics::RadioButton* GetZoom() const { return m_zoom; }
  ZediduGUIFramework::Basics::RadioButton* GetMPR() const { return m_mpr; }
  ZediduGUIFramework::Basics::RadioButton* GetNone() const { return m_none; }
  ZediduGUIFramework::Basics::Button* GetWheelReset() const { return m_wheelReset; }
  ZediduGUIFramework::Basics::Button* GetLeftReset() const { return m_leftReset; }

  // The left-button row shows only with the advanced mouse settings.
  void SetAdvanced(bool advanced);

  // The display panel shows or hides this row's items.
  wxBoxSizer* m_leftRow = nullptr;
  bool m_advanced = true;

 private:
  void OnApplicationKey(wxKeyEvent& event);
  wxBoxSizer* CreateRow(const char* artId, const wxString& tooltip,
                        ZediduGUIFramework::Basics::RadioButton*& first, const wxString& firstLabel,
                        ZediduGUIFramework::Basics::RadioButton*& second, const wxString& secondLabel,
                        ZediduGUIFramework::Basics::Button*& reset);

  ZenaraDental::VoruzoNotificationHandler* m_sender;
  ZediduGUIFramework::Basics::RadioButton* m_slide = nullptr;
  ZediduGUIFramework::Basics::RadioButton* m_zoom = nullptr;
  ZediduGUIFramework::Basics::RadioButton* m_mpr = nullptr;
  ZediduGUIFramework::Basics::RadioButton* m_none = nullptr;
  ZediduGUIFramework::Basics::Button* m_wheelReset = nullptr;
  ZediduGUIFramework::Basics::Button* m_leftReset = nullptr;
};

}  // namespace Voruzo
