/*
 * Builds the panel that picks and edits the colour set of the 3D views, and turns each edit into a
 * mediator request sent in the name of m_sender. Data runs two ways: SetColorSets and
 * ApplyAdjustment write into the controls from outside, while the event handlers read the controls
 * and send. Each palette entry carries its own stored colour set, and slider or class edits never
 * write back into it, so a reset can send the stored set again. A star at the end of an entry's
 * label marks class edits since that set was chosen or reset. m_current holds the adjustment last
 * applied from outside and serves the manager request.
 */
#include "gui/tools/ToolAdjustment3D.h"

#include <wx/artprov.h>
#include <wx/dcmemory.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/tglbtn.h>

#include <cmath>

#include "appcore/mediator/NotificationCodes.h"
#include "appcore/mediator/VoruzoMediator.h"
#include "appcore/params/VoruzoParamVisibilityFlag.h"
#include "gui/colorsets/ClassesPanel.h"
#include "gui/colorsets/ClassesPanelItem.h"
#include "gui/shell/Arts.h"
#include "widgets/basics/BlackComboBox.h"
#include "widgets/basics/Button.h"
#include "widgets/basics/Slider.h"
#include "widgets/basics/ToggleButton.h"

using ZenaraDental::VoruzoParam3DAdjustment;

// Places swatch i at marginX + i * swatchWidth with no gap between neighbours, so the bitmap is as
// wide as all the swatches plus both margins. Callers must be ready for an invalid bitmap when
// there are no classes.
wxBitmap DrawColorSetBitmap(const std::vector<ZenaraDental::TissueClassEntry>& classes,
                            const wxColour& background, int swatchWidth, int swatchHeight,
                            int marginX, int marginY) {
  if (classes.empty()) return wxBitmap();
  wxBitmap bitmap(swatchWidth * static_cast<int>(classes.size()) + 2 * marginX, swatchHeight + 2 * marginY);
  wxMemoryDC dc(bitmap);
  dc.SetBackground(wxBrush(background, wxBRUSHSTYLE_SOLID));
  dc.Clear();
  for (size_t i = 0; i < classes.size(); ++i) {
    dc.SetBrush(wxBrush(classes[i].colour, wxBRUSHSTYLE_SOLID));
    // The pen takes the swatch's own colour because DrawRectangle also draws an outline. With
    // another pen, a border would eat into swatches only a few pixels wide.
    dc.SetPen(wxPen(classes[i].colour, 1, wxPENSTYLE_SOLID));
    dc.DrawRectangle(marginX + static_cast<int>(i) * swatchWidth, marginY, swatchWidth, swatchHeight);
  }
  // The bitmap has to be released from the device context before it is returned, since wx does not
  // allow general use of a bitmap still selected into one.
  dc.SelectObject(wxNullBitmap);
  return bitmap;
}

namespace Voruzo {

namespace {


// Fixes the size used for the palette entries: swatches of 4 by 8 pixels on grey with a margin of
// 1. A set of six classes gives 6 * 4 + 2 = 26 by 8 + 2 = 10 pixels.
wxBitmap Swatches(const VoruzoParam3DAdjustment& adjustment) {
  return DrawColorSetBitmap(adjustment.m_classes, wxColour(128, 128, 128), 4, 8, 1, 1);
}

}  // namespace

// Creates the controls from top to bottom, lays them out, and binds the events last, because each
// Bind needs the id of a control that already exists. The button and slider events are command
// events that climb from the child to this panel, so they are bound here by id. The palette and
// its icon are bound on the controls themselves.
ToolAdjustment3D::ToolAdjustment3D(wxWindow* parent, ZenaraDental::VoruzoNotificationHandler* sender)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "panel"), m_sender(sender) {
  SetBackgroundColour(*wxBLACK);
  const VoruzoDesign::Arts* arts = VoruzoDesign::Arts::GetInstance();
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(VoruzoDesign::CreateSeparator(this), 0, wxEXPAND, 0);

  auto* titleRow = new wxBoxSizer(wxHORIZONTAL);
  auto* title = new wxStaticText(this, wxID_ANY, _("3D :"), wxDefaultPosition, wxDefaultSize, 0, "staticText");
  title->SetFont(arts->GetFont());
  title->SetForegroundColour(arts->GetTextColour());
  titleRow->Add(title, 0, wxALIGN_CENTER_VERTICAL);
  titleRow->AddStretchSpacer(1);
  m_controls = new ZediduGUIFramework::Basics::ToggleButton(this, wxID_ANY, "3Dctrl", wxDefaultPosition,
                                                            wxSize(16, 16), 0, wxDefaultValidator, "check");
  m_controls->m_bitmapNormal = VoruzoDesign::OtherArt("wxART_VISIBILITYHIDE");
  m_controls->m_bitmapSelected = VoruzoDesign::OtherArt("wxART_VISIBILITYSHOW");
  m_controls->UpdateBitmaps();
  m_controls->SetToolTip(_("Displays palettes Controls in 3D view"));
  titleRow->Add(m_controls, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  m_manager = new ZediduGUIFramework::Basics::Button(this, wxID_ANY, "Mng", wxDefaultPosition, wxSize(16, 16), 0,
                                                     wxDefaultValidator, "Button");
  const wxBitmap managerIcon = VoruzoDesign::OtherArt("wxART_INFORMATIONPLUS");
  m_manager->m_bitmapNormal = managerIcon;
  m_manager->m_bitmapHover = managerIcon;
  m_manager->m_bitmapDisabled = managerIcon.ConvertToDisabled();
  m_manager->UpdateBitmaps();
  m_manager->SetToolTip(_("Displays palettes manager dialog"));
  titleRow->Add(m_manager, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  sizer->Add(titleRow, 0, wxEXPAND | wxALL, 5);

  m_gradient = new ZediduGUIFramework::Basics::Slider(this, 100, "Slider");
  m_gradientText = new wxStaticText(this, wxID_ANY, "100", wxDefaultPosition, wxDefaultSize,
                                    wxALIGN_RIGHT | wxST_NO_AUTORESIZE, "staticText");
  // This row's sizer is kept in a member because SetAdvanced hides icon, slider and number
  // together through it. The opacity row below stays visible in both modes and needs no such
  // handle.
  m_gradientRow = VoruzoDesign::CreateIconLabelRow(VoruzoDesign::OtherArt("wxART_GRADIENTS"), m_gradient, m_gradientText,
                                                   _("Adjust gradients thresold"));
  sizer->Add(m_gradientRow, 0, wxEXPAND, 5);
  m_opacity = new ZediduGUIFramework::Basics::Slider(this, 100, "Slider");
  m_opacityText = new wxStaticText(this, wxID_ANY, "100", wxDefaultPosition, wxDefaultSize, wxST_NO_AUTORESIZE,
                                   "staticText");
  sizer->Add(VoruzoDesign::CreateIconLabelRow(VoruzoDesign::OtherArt("wxART_OPACITY"), m_opacity, m_opacityText,
                                              _("Adjust opacity")),
             0, wxEXPAND, 5);

  m_paletteFrame = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER,
                               "panel");
  m_paletteFrame->SetBackgroundColour(wxColour(32, 32, 32));
  auto* inner = new wxPanel(m_paletteFrame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "panel");
  inner->SetBackgroundColour(*wxBLACK);
  m_palette = new ZediduGUIFramework::Basics::BlackComboBox(inner, wxID_ANY);
  m_palette->SetCursor(wxCursor(wxCURSOR_HAND));
  m_palette->SetColours(*wxWHITE, *wxWHITE, wxColour(64, 64, 64), wxColour(127, 127, 127));
  m_palette->m_imageInControl = false;
  // The list starts disabled because it has no entries yet. SetColorSets enables it when it gets a
  // filled list, and AppendColorSet does so when it adds a single set.
  m_palette->Enable(false);
  wxBoxSizer* paletteRow = VoruzoDesign::CreateIconRow(m_palette, VoruzoDesign::OtherArt("wxART_PALETTE"),
                                                       _("Select the rendering palette"));
  inner->SetSizer(paletteRow);
  // The icon stands for the list it labels: a click on it (any button, once or twice) opens the
  // list, as a click on the list does.
  m_paletteIcon = paletteRow->GetItem(static_cast<size_t>(0))->GetWindow();
  if (m_paletteIcon) m_paletteIcon->SetCursor(wxCursor(wxCURSOR_HAND));
  auto* frameSizer = new wxBoxSizer(wxVERTICAL);
  frameSizer->Add(inner, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 3);
  m_paletteFrame->SetSizer(frameSizer);
  sizer->Add(m_paletteFrame, 0, wxEXPAND, 0);

  m_classes = new ClassesPanel(this, "ClassesPanel");
  m_classes->SetBackgroundColour(wxColour(32, 32, 32));
  m_classes->Reset();
  // The handler is set after Reset, so filling the rows with their starting state does not come
  // back through OnClassesChanged and send an adjustment from a half-built panel.
  m_classes->SetHandler(this);
  // The rows share the tool column's width with the other rows: their sliders take what is left.
  for (int i = 0; i < m_classes->GetRowCount(); ++i)
    m_classes->GetRow(i)->GetSlider()->SetMinSize(wxSize(40, -1));
  sizer->Add(m_classes, 0, wxEXPAND | wxALL, 5);

  m_reset = VoruzoDesign::CreateResetButton(this);
  sizer->Add(m_reset, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
  SetSizer(sizer);
  Layout();
  sizer->Fit(this);

  for (auto type : {wxEVT_SCROLL_CHANGED, wxEVT_SCROLL_THUMBTRACK}) {
    Bind(type, &ToolAdjustment3D::OnOpacityScroll, this, m_opacity->GetId());
    Bind(type, &ToolAdjustment3D::OnGradientScroll, this, m_gradient->GetId());
  }
  Bind(wxEVT_BUTTON, &ToolAdjustment3D::OnReset, this, m_reset->GetId());
  Bind(wxEVT_BUTTON, &ToolAdjustment3D::OnManager, this, m_manager->GetId());
  Bind(wxEVT_TOGGLEBUTTON, &ToolAdjustment3D::On3DControls, this, m_controls->GetId());
  m_palette->Bind(wxEVT_COMBOBOX, &ToolAdjustment3D::OnPaletteSelected, this);
  if (m_paletteIcon)
    for (auto type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_DCLICK, wxEVT_RIGHT_DOWN})
      m_paletteIcon->Bind(type, &ToolAdjustment3D::OnPaletteIcon, this);
}

// Each Unbind repeats the event type, method, object and id of its Bind in the constructor, as wx
// needs all of them to find the entry. A binding added there needs its pair here. The child
// controls are still alive at this point, since the wxWindow base destroys them only after this
// body has run.
ToolAdjustment3D::~ToolAdjustment3D() {
  for (auto type : {wxEVT_SCROLL_CHANGED, wxEVT_SCROLL_THUMBTRACK}) {
    Unbind(type, &ToolAdjustment3D::OnOpacityScroll, this, m_opacity->GetId());
    Unbind(type, &ToolAdjustment3D::OnGradientScroll, this, m_gradient->GetId());
  }
  Unbind(wxEVT_BUTTON, &ToolAdjustment3D::OnReset, this, m_reset->GetId());
  Unbind(wxEVT_BUTTON, &ToolAdjustment3D::OnManager, this, m_manager->GetId());
  Unbind(wxEVT_TOGGLEBUTTON, &ToolAdjustment3D::On3DControls, this, m_controls->GetId());
  m_palette->Unbind(wxEVT_COMBOBOX, &ToolAdjustment3D::OnPaletteSelected, this);
  if (m_paletteIcon)
    for (auto type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_DCLICK, wxEVT_RIGHT_DOWN})
      m_paletteIcon->Unbind(type, &ToolAdjustment3D::OnPaletteIcon, this);
}

// Adding 0.5 before floor rounds to the nearest whole position: 0.256 gives 25.6 + 0.5 = 26.1 and
// so 26. The send path reverses this by dividing the position by 100.0.
int ToolAdjustment3D::PositionOfValue(double value) { return static_cast<int>(std::floor(value * 100.0 + 0.5)); }

// The parameter is passed on by address and may be a temporary of the caller, as in On3DControls,
// so it is good only for the length of this call.
void ToolAdjustment3D::Send(int code, const ZenaraDental::VoruzoParameter& parameter) {
  ZenaraDental::VoruzoMediator::GetInstance()->SendRequest(m_sender, code, &parameter);
}

// Rebuilds the list from the sets' plain names, which also drops any star, and selects the first
// entry. It sends no request and leaves the sliders, class rows and m_current alone, so a caller
// that wants another set shown must follow with ApplyAdjustment.
void ToolAdjustment3D::SetColorSets(const std::vector<VoruzoParam3DAdjustment>& colorSets) {
  if (!m_palette) return;
  if (!colorSets.empty()) {
    m_palette->Clear();
    for (const VoruzoParam3DAdjustment& set : colorSets) {
      const int index = m_palette->Append(set.m_colorSetName, Swatches(set));
      // Each entry gets its own copy of the set, so the caller's vector may go away afterwards.
      // The control takes over the client object, as wx item containers do, which is why nothing
      // here deletes it.
      m_palette->SetClientObject(index, new wxComboClientData(set));
    }
    m_palette->SetSelection(0);
  }
  m_palette->Enable(!colorSets.empty());
}

// Compares the stored id and not the label, because the label may carry the star of an edited set.
// With duplicate ids the first entry wins.
int ToolAdjustment3D::FindColorSet(const wxString& key) const {
  if (!m_palette) return wxNOT_FOUND;
  for (unsigned i = 0; i < m_palette->GetCount(); ++i) {
    const auto* data = dynamic_cast<const wxComboClientData*>(m_palette->GetClientObject(i));
    if (data && data->m_adjustment.m_colorSetId == key) return static_cast<int>(i);
  }
  return wxNOT_FOUND;
}

int ToolAdjustment3D::AppendColorSet(const VoruzoParam3DAdjustment& adjustment) {
  const int index = m_palette->Append(adjustment.m_colorSetName, Swatches(adjustment));
  m_palette->SetClientObject(index, new wxComboClientData(adjustment));
  m_palette->Enable(true);
  return index;
}

// Returns a copy of the set as it was stored with the entry, without the present slider positions
// or class edits. SendCurrentAdjustment lays those over it.
VoruzoParam3DAdjustment ToolAdjustment3D::GetSelectedAdjustment() const {
  const int selection = m_palette ? m_palette->GetSelection() : wxNOT_FOUND;
  if (selection != wxNOT_FOUND)
    if (const auto* data = dynamic_cast<const wxComboClientData*>(m_palette->GetClientObject(selection)))
      return data->m_adjustment;
  return VoruzoParam3DAdjustment();
}

// Shows an adjustment without sending anything. An entry already known by its id is only selected:
// its stored set is not replaced, so OnReset still goes back to the stored values.
void ToolAdjustment3D::ApplyAdjustment(const VoruzoParam3DAdjustment& adjustment) {
  m_current = adjustment;
  struct SliderValue {
    ZediduGUIFramework::Basics::Slider* slider;
    wxStaticText* text;
    double value;
  };
  for (const SliderValue& s : {SliderValue{m_opacity, m_opacityText, adjustment.m_opacity},
                               SliderValue{m_gradient, m_gradientText, adjustment.m_gradient}}) {
    // A value of -1.0 means the adjustment does not set this property, so the slider and its
    // number stay as they are.
    if (!s.slider || s.value == -1.0) continue;
    const int position = PositionOfValue(s.value);
    if (position == s.slider->GetValue()) continue;
    s.slider->SetValue(position);
    if (s.text) s.text->SetLabel(wxString::Format("%d", position));
  }
  // A set without a name or an id cannot be listed or found again, so the palette keeps its
  // selection, while the sliders and class rows still follow the adjustment.
  if (m_palette && !adjustment.m_colorSetName.empty() && !adjustment.m_colorSetId.empty()) {
    int index = FindColorSet(adjustment.m_colorSetId);
    if (index == wxNOT_FOUND) {
      AppendColorSet(adjustment);
      index = FindColorSet(adjustment.m_colorSetId);
    }
    m_palette->SetSelection(index);
  }
  if (m_classes) m_classes->SetClasses(adjustment.m_classes);
}

// The early return relies on m_advanced starting as true, which matches the constructor leaving
// all the controls visible. Layout and Fit then shrink or grow this panel only; the parent is not
// laid out again here.
void ToolAdjustment3D::SetAdvanced(bool advanced) {
  if (advanced == m_advanced) return;
  m_advanced = advanced;
  wxSizer* sizer = GetSizer();
  m_controls->Show(advanced);
  m_manager->Show(advanced);
  if (m_gradientRow) sizer->Show(m_gradientRow, advanced, true);
  if (m_classes) m_classes->Show(advanced);
  Layout();
  sizer->Fit(this);
}

// Starts from the selected entry's stored set, so its id and name travel along, then overlays the
// live controls. A slider at 37 goes out as 0.37. With nothing selected, the base is a default
// set.
void ToolAdjustment3D::SendCurrentAdjustment() {
  VoruzoParam3DAdjustment adjustment;
  if (m_palette) adjustment = GetSelectedAdjustment();
  if (m_opacity) adjustment.m_opacity = m_opacity->GetValue() / 100.0;
  if (m_gradient) adjustment.m_gradient = m_gradient->GetValue() / 100.0;
  // The rows' colours and opacities; the limits between the classes stay the set's (the rows do
  // not show them). The rows show a set's classes only when it has one per row: a set of another
  // size keeps its own rather than taking rows that never showed it.
  if (m_classes && adjustment.m_classes.size() == static_cast<size_t>(m_classes->GetRowCount())) {
    std::vector<ZenaraDental::TissueClassEntry> rows;
    m_classes->GetClasses(rows);
    // Both lists are indexed by i, so this relies on GetClasses giving no more rows than
    // GetRowCount, the number the set's size was checked against.
    for (size_t i = 0; i < rows.size(); ++i) {
      rows[i].minimum = adjustment.m_classes[i].minimum;
      rows[i].maximum = adjustment.m_classes[i].maximum;
    }
    adjustment.m_classes = rows;
  }
  Send(ZenaraDental::kNotify3DAdjustment, adjustment);
}

// Thumb tracking sends an interaction start at every step, so receivers must accept repeated
// starts. The final change sends the end first and the adjustment after it, so the last values
// arrive once the interaction is over.
void ToolAdjustment3D::OnOpacityScroll(wxScrollEvent& event) {
  const bool ended = event.GetEventType() == wxEVT_SCROLL_CHANGED;
  Send(ended ? ZenaraDental::kNotifyInteractionEnd : ZenaraDental::kNotifyInteractionStart,
       ZenaraDental::EmptyParameter());
  SendCurrentAdjustment();
  m_opacityText->SetLabel(wxString::Format("%d", event.GetPosition()));
}

void ToolAdjustment3D::OnGradientScroll(wxScrollEvent& event) {
  const bool ended = event.GetEventType() == wxEVT_SCROLL_CHANGED;
  Send(ended ? ZenaraDental::kNotifyInteractionEnd : ZenaraDental::kNotifyInteractionStart,
       ZenaraDental::EmptyParameter());
  SendCurrentAdjustment();
  m_gradientText->SetLabel(wxString::Format("%d", event.GetPosition()));
}

// Uses the same order as the sliders: interaction state first, then the values. Unlike them, it
// also stars the palette entry, because the classes now differ from the stored set.
void ToolAdjustment3D::OnClassesChanged(bool finished) {
  Send(finished ? ZenaraDental::kNotifyInteractionEnd : ZenaraDental::kNotifyInteractionStart,
       ZenaraDental::EmptyParameter());
  SendCurrentAdjustment();
  MarkModified(true);
}

// Setting turns "Bone" into "Bone*" on the selected entry, and a second edit leaves it so.
// Clearing searches the whole list, since the selection may have moved on, and stops at the first
// starred entry, because one at most is expected. Clearing also selects that entry, so callers
// that need the user's choice must read it beforehand.
void ToolAdjustment3D::MarkModified(bool modified) {
  if (!m_palette) return;
  if (modified) {
    const int selection = m_palette->GetSelection();
    if (selection == wxNOT_FOUND) return;
    const wxString label = m_palette->GetString(selection);
    if (label.EndsWith("*")) return;
    m_palette->SetString(selection, label + "*");
    m_palette->SetSelection(selection);
    return;
  }
  for (unsigned i = 0; i < m_palette->GetCount(); ++i) {
    const wxString label = m_palette->GetString(i);
    if (!label.EndsWith("*")) continue;
    m_palette->SetString(i, label.Left(label.length() - 1));
    m_palette->SetSelection(i);
    return;
  }
}

void ToolAdjustment3D::OnReset(wxCommandEvent&) {
  const int selection = m_palette ? m_palette->GetSelection() : wxNOT_FOUND;
  if (selection != wxNOT_FOUND)
    if (const auto* data = dynamic_cast<const wxComboClientData*>(m_palette->GetClientObject(selection))) {
      // A copy is sent because the request may lead back into SetColorSets, whose Clear would
      // destroy the entry's object while it is still in use.
      const VoruzoParam3DAdjustment stored = data->m_adjustment;
      Send(ZenaraDental::kNotify3DAdjustment, stored);
    }
  MarkModified(false);
}

void ToolAdjustment3D::OnManager(wxCommandEvent&) {
  // The copy keeps the parameter steady if ApplyAdjustment overwrites m_current while the request
  // is being handled.
  const VoruzoParam3DAdjustment current = m_current;
  Send(ZenaraDental::kNotifyQuery3DAdjustmentManager, current);
  MarkModified(false);
}

void ToolAdjustment3D::On3DControls(wxCommandEvent& event) {
  // For a toggle event, GetInt holds the new state, with nonzero meaning pressed.
  Send(ZenaraDental::kNotify3DTools, ZenaraDental::VoruzoParam3DTools(event.GetInt() != 0));
}

// A click does nothing while the list is disabled, empty or already open.
void ToolAdjustment3D::OnPaletteIcon(wxMouseEvent&) {
  if (m_palette && m_palette->IsEnabled() && m_palette->GetCount() > 0 &&
      !m_palette->IsPopupShown())
    m_palette->Popup();
}

void ToolAdjustment3D::OnPaletteSelected(wxCommandEvent&) {
  // The entry chosen, before the star of an edited one comes off: taking the star off selects
  // that entry again.
  const int selection = m_palette->GetSelection();
  MarkModified(false);
  if (selection == wxNOT_FOUND) return;
  if (const auto* data = dynamic_cast<const wxComboClientData*>(m_palette->GetClientObject(selection))) {
    const VoruzoParam3DAdjustment stored = data->m_adjustment;
    Send(ZenaraDental::kNotify3DAdjustment, stored);
  }
}

}  // namespace Voruzo
