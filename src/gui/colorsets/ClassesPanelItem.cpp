/*
 * Keeps a class's name, colour and opacity in members beside the controls that show them, so
 * reading the row never asks a control. User input reaches the members through the scroll and
 * colour handlers, which then skip the event so that it climbs to the parent panel. Values set
 * from code go through the setters, which ignore what they can't show.
 */
#include "gui/colorsets/ClassesPanelItem.h"

#include <wx/clrpicker.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <cfloat>
#include <cmath>

#include "appcore/params/VoruzoParam3DAdjustment.h"
#include "gui/shell/Arts.h"
#include "widgets/basics/ColourPicker.h"
#include "widgets/basics/Slider.h"

namespace Voruzo {

namespace {
const wxColour kRowTextColour(114, 114, 114);
}

ClassesPanelItem::ClassesPanelItem(wxWindow* parent, const wxString& name)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, name) {
  const VoruzoDesign::Arts* arts = VoruzoDesign::Arts::GetInstance();
  m_label = new wxStaticText(this, wxID_ANY, " ", wxDefaultPosition, wxDefaultSize, 0, "staticText");
  m_picker = new ZediduGUIFramework::Basics::ColourPicker(this, wxSize(10, 10), 0, "ColourPicker");
  m_slider = new ZediduGUIFramework::Basics::Slider(this, 100, "Slider");
  m_slider->SetRange(0, 100);
  // Fixed width without auto-resize, so the slider keeps its length as the text goes from one
  // digit to three.
  m_text = new wxStaticText(this, wxID_ANY, "100", wxDefaultPosition, wxSize(24, -1),
                            wxALIGN_RIGHT | wxST_NO_AUTORESIZE, "staticText");
  for (wxStaticText* text : {m_label, m_text}) {
    text->SetFont(arts->GetFont());
    text->SetForegroundColour(kRowTextColour);
  }
  auto* sizer = new wxBoxSizer(wxHORIZONTAL);
  sizer->Add(m_label, 0, wxALIGN_CENTER_VERTICAL | wxALL, 8);
  sizer->Add(m_picker, 0, wxALIGN_CENTER_VERTICAL, 0);
  sizer->Add(m_slider, 1, wxALIGN_CENTER_VERTICAL | wxBOTTOM, 4);
  sizer->Add(m_text, 0, wxFIXED_MINSIZE | wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
  SetSizer(sizer);
  m_slider->Bind(wxEVT_SCROLL_THUMBTRACK, &ClassesPanelItem::OnOpacityScroll, this);
  m_slider->Bind(wxEVT_SCROLL_CHANGED, &ClassesPanelItem::OnOpacityScroll, this);
  m_picker->Bind(wxEVT_COLOURPICKER_CHANGED, &ClassesPanelItem::OnColourChanged, this);
}

ClassesPanelItem::~ClassesPanelItem() {
  // The child controls still exist here: the window base class destroys them after this body has
  // run.
  m_slider->Unbind(wxEVT_SCROLL_THUMBTRACK, &ClassesPanelItem::OnOpacityScroll, this);
  m_slider->Unbind(wxEVT_SCROLL_CHANGED, &ClassesPanelItem::OnOpacityScroll, this);
  m_picker->Unbind(wxEVT_COLOURPICKER_CHANGED, &ClassesPanelItem::OnColourChanged, this);
}

void ClassesPanelItem::SetClassName(const wxString& name) {
  // An empty name leaves the previous label, tooltip and name in place.
  if (!m_label || name.empty()) return;
  m_label->SetLabel(name.Left(1));
  m_label->SetToolTip(name);
  m_className = name;
}

bool ClassesPanelItem::SetOpacity(double value) {
  // Rounds to the nearest percent for display only: 0.427 gives floor(43.2) = 43 on the slider,
  // while m_opacity keeps 0.427. The range test is written as a negation so that NaN is refused as
  // well.
  const double position = std::floor(value * 100.0 + 0.5);
  if (!m_slider || !(position >= 0.0 && position <= 100.0)) return false;
  m_opacity = value;
  m_slider->SetValue(static_cast<int>(position));
  m_text->SetLabel(wxString::Format("%d", static_cast<int>(position)));
  return true;
}

void ClassesPanelItem::SetColour(const wxColour& colour) {
  if (!m_picker || !colour.IsOk()) return;
  m_colour = colour;
  m_picker->SetColour(colour);
}

void ClassesPanelItem::SetClass(const ZenaraDental::TissueClassEntry& record) {
  // Only what differs is passed on, which spares the controls needless updates.
  if (record.colour != m_colour) SetColour(record.colour);
  if (record.name != m_className) SetClassName(record.name);
  if (std::fabs(record.opacity - m_opacity) > DBL_EPSILON) SetOpacity(record.opacity);
}

void ClassesPanelItem::GetClass(ZenaraDental::TissueClassEntry& record) const {
  record.colour = m_colour;
  record.name = m_className;
  record.opacity = m_opacity;
  // The row doesn't hold the class's limits, so those given to SetClass don't come back; a caller
  // that needs them must keep them itself.
  record.minimum = -1.0;
  record.maximum = -1.0;
}

void ClassesPanelItem::OnOpacityScroll(wxScrollEvent& event) {
  // Slider position 37 becomes 0.37. The member is updated before the event goes on, so the
  // panel's handler reads the new value.
  m_opacity = event.GetPosition() / 100.0;
  m_text->SetLabel(wxString::Format("%d", event.GetPosition()));
  event.Skip();
}

void ClassesPanelItem::OnColourChanged(wxColourPickerEvent& event) {
  SetColour(event.GetColour());
  event.Skip();
}

}  // namespace Voruzo
