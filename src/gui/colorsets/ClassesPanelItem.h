// One anatomic-class row of a colour set: the class's initial, its colour and its opacity as a
// slider with the percentage beside it.
#pragma once

#include <wx/colour.h>
#include <wx/panel.h>

class wxColourPickerEvent;
class wxScrollEvent;
class wxStaticText;
namespace ZediduGUIFramework {
namespace Basics {
class ColourPicker;
class Slider;
}  // namespace Basics
}  // namespace ZediduGUIFramework
namespace ZenaraDental {
struct TissueClassEntry;
}

namespace Voruzo {

class ClassesPanelItem : public wxPanel {
 public:
  ClassesPanelItem(wxWindow* parent, const wxString& name);
  ~ClassesPanelItem() override;

  // The label shows the name's first letter, its tooltip the whole name.
  // (Not SetName: that is the toolkit's window-name setter.)
  void SetClassName(const wxString& name);
  // A fraction 0..1 shown as a percentage; false (nothing changes) outside that range.
  bool SetOpacity(double value);
  void SetColour(const wxColour& colour);
  void SetClass(const ZenaraDental::TissueClassEntry& record);
  // The row's values with unset limits.
  void GetClass(ZenaraDental::TissueClassEntry& record) const;

  double GetOpacity() const { return m_opacity; }
  const wxColour& GetColour() const { return m_colour; }
  wxStaticText* GetNameLabel() const { return m_label; }
  wxStaticText* GetOpacityText() const { return m_text; }
  ZediduGUIFramework::Basics::Slider* GetSlider() const { return m_slider; }
  ZediduGUIFramework::Basics::ColourPicker* GetPicker() const { return m_picker; }

 private:
  void OnOpacityScroll(wxScrollEvent& event);
  void OnColourChanged(wxColourPickerEvent& event);

  wxStaticText* m_label = nullptr;
  ZediduGUIFramework::Basics::ColourPicker* m_picker = nullptr;
  ZediduGUIFramework::Basics::Slider* m_slider = nullptr;
  wxStaticText* m_text = nullptr;
  wxString m_className;
  wxColour m_colour = *wxWHITE;
  double m_opacity = 0.0;
};

}  // namespace Voruzo
