// The MPR section of the display panel: brightness and contrast sliders of the 2D views of the
// current volume and a reset button that asks the views for the adjustment the volume opened
// with. It sends on behalf of the display panel's handler and registers nothing itself.
#pragma once

#include <wx/panel.h>

class wxScrollEvent;
class wxStaticText;
namespace ZediduGUIFramework {
namespace Basics {
class Button;
class Slider;
}  // namespace Basics
}  // namespace ZediduGUIFramework
namespace ZenaraDental {
class VoruzoNotificationHandler;
}

namespace Voruzo {

class ToolAdjustmentMPR : public wxPanel {
 public:
  ToolAdjustmentMPR(wxWindow* parent, ZenaraDental::VoruzoNotificationHandler* sender);
  ~ToolAdjustmentMPR() override;

  // Moves the slider (sending nothing) and shows its position.
  void SetBrightness(double value);
  void SetContrast(double value);

  // Slider position of a value 0..1: value x 100 + 0.5, truncated toward zero.
  static int PositionOfValue(double value);
  // The code a scroll event sends: 5 when the scroll ended, 4 while the thumb is dragged.
  static int CodeOfScrollEvent(int eventType);

  ZediduGUIFramework::Basics::Slider* GetBrightnessSlider() const { return m_brightness; }
  ZediduGUIFramework::Basics::Slider* GetContrastSlider() const { return m_contrast; }
  ZediduGUIFramework::Basics::Button* GetResetButton() const { return m_reset; }
  wxStaticText* GetBrightnessText() const { return m_brightnessText; }
  wxStaticText* GetContrastText() const { return m_contrastText; }

 private:
  void OnSliderScroll(wxScrollEvent& event);
  void OnReset(wxCommandEvent& event);
  static void SetSliderValue(ZediduGUIFramework::Basics::Slider* slider, wxStaticText* text,
                             double value);

  ZediduGUIFramework::Basics::Slider* m_brightness = nullptr;
  ZediduGUIFramework::Basics::Slider* m_contrast = nullptr;
  ZediduGUIFramework::Basics::Button* m_reset = nullptr;
  wxStaticText* m_brightnessText = nullptr;
  wxStaticText* m_contrastText = nullptr;
  ZenaraDental::VoruzoNotificationHandler* m_sender;
};

}  // namespace Voruzo
