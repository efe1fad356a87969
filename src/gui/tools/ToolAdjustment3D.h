// The 3D section of the display panel: the colour set (palette) that renders the volume in the
// 3D views among the device's favourites, its global opacity and gradient threshold, a reset of
// the edits, the palette controls shown in the 3D view and the colour-set manager. Every change
// goes out at once on behalf of the display panel's handler; the display panel feeds back the
// colour set the views applied. Also: the swatch picture of a colour set.
#pragma once

#include <wx/bitmap.h>
#include <wx/clntdata.h>
#include <wx/panel.h>

#include <vector>

#include "appcore/params/VoruzoParam3DAdjustment.h"
#include "gui/colorsets/Adjustement3dInterfaces.h"

class wxScrollEvent;
class wxStaticText;
class wxSizer;
namespace ZediduGUIFramework {
namespace Basics {
class BlackComboBox;
class Button;
class Slider;
class ToggleButton;
}  // namespace Basics
}  // namespace ZediduGUIFramework
namespace ZenaraDental {
class VoruzoNotificationHandler;
}

// The colour set behind a palette entry.
class wxComboClientData : public wxClientData {
 public:
  explicit wxComboClientData(const ZenaraDental::VoruzoParam3DAdjustment& adjustment)
      : m_adjustment(adjustment) {}
  ZenaraDental::VoruzoParam3DAdjustment m_adjustment;
};

// A row of swatches, one per class in the class's colour, on the background; invalid without
// classes.
wxBitmap DrawColorSetBitmap(const std::vector<ZenaraDental::TissueClassEntry>& classes,
                            const wxColour& background, int swatchWidth, int swatchHeight,
                            int marginX, int marginY);

namespace Voruzo {

class ClassesPanel;

class ToolAdjustment3D : public wxPanel, public IClassesPanelHandler {
 public:
  ToolAdjustment3D(wxWindow* parent, ZenaraDental::VoruzoNotificationHandler* sender);
  ~ToolAdjustment3D() override;

  // The palette list; an empty list keeps the old entries in a disabled list.
  void SetColorSets(const std::vector<ZenaraDental::VoruzoParam3DAdjustment>& colorSets);
  // A colour set the views applied: sliders, the entry of its key (appended when new).
  void ApplyAdjustment(const ZenaraDental::VoruzoParam3DAdjustment& adjustment);
  // Easy mode keeps only the palette, the opacity and the reset button.
  void SetAdvanced(bool advanced);
  bool IsAdvanced() const { return m_advanced; }
  // A class row changed (the classes editor's report); true when the change is finished.
  void OnClassesChanged(bool finished) override;

  // Slider position of a value 0..1 (floor(value x 100 + 0.5)).
  static int PositionOfValue(double value);

  ZediduGUIFramework::Basics::Slider* GetGradientSlider() const { return m_gradient; }
  ZediduGUIFramework::Basics::Slider* GetOpacitySlider() const { return m_opacity; }
  ZediduGUIFramework::Basics::BlackComboBox* GetPaletteCombo() const { return m_palette; }
  ZediduGUIFramework::Basics::Button* GetResetButton() const { return m_reset; }
  ZediduGUIFramework::Basics::Button* GetManagerButton() const { return m_manager; }
  ZediduGUIFramework::Basics::ToggleButton* Get3DControlsToggle() const { return m_controls; }
  ClassesPanel* GetClassesPanel() const { return m_classes; }
  wxStaticText* GetGradientText() const { return m_gradientText; }
  wxStaticText* GetOpacityText() const { return m_opacityText; }
  const ZenaraDental::VoruzoParam3DAdjustment& GetCurrentAdjustment() const { return m_current; }
  // The colour set of the selected entry, or a default one.
  ZenaraDental::VoruzoParam3DAdjustment GetSelectedAdjustment() const;
  int FindColorSet(const wxString& key) const;

 private:
  void OnOpacityScroll(wxScrollEvent& event);
  void OnGradientScroll(wxScrollEvent& event);
  void OnReset(wxCommandEvent& event);
  void OnManager(wxCommandEvent& event);
  void On3DControls(wxCommandEvent& event);
  void OnPaletteSelected(wxCommandEvent& event);
  void OnPaletteIcon(wxMouseEvent& event);
  void SendCurrentAdjustment();
  void MarkModified(bool modified);
  int AppendColorSet(const ZenaraDental::VoruzoParam3DAdjustment& adjustment);
  void Send(int code, const ZenaraDental::VoruzoParameter& parameter);

  ZediduGUIFramework::Basics::Slider* m_gradient = nullptr;
  ZediduGUIFramework::Basics::Slider* m_opacity = nullptr;
  ZediduGUIFramework::Basics::BlackComboBox* m_palette = nullptr;
  wxWindow* m_paletteIcon = nullptr;
  ZediduGUIFramework::Basics::Button* m_reset = nullptr;
  ClassesPanel* m_classes = nullptr;  // the six class rows
  wxStaticText* m_gradientText = nullptr;
  wxStaticText* m_opacityText = nullptr;
  ZediduGUIFramework::Basics::Button* m_manager = nullptr;
  ZediduGUIFramework::Basics::ToggleButton* m_controls = nullptr;
  wxSizer* m_gradientRow = nullptr;
  wxPanel* m_paletteFrame = nullptr;
  ZenaraDental::VoruzoParam3DAdjustment m_current;
  bool m_advanced = true;
  ZenaraDental::VoruzoNotificationHandler* m_sender;
};

}  // namespace Voruzo
