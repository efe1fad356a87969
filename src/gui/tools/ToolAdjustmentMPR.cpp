/*
 * Shows brightness and contrast of the 2D views as two sliders and sends both values together
 * through the mediator whenever either one moves. The type of scroll event decides which request
 * goes out, so receivers can tell a drag in progress from its end. SetBrightness and SetContrast
 * work the other way: they move a slider and its number to match a value from outside and send
 * nothing. Positions are hundredths of the value in both directions.
 */
#include "gui/tools/ToolAdjustmentMPR.h"

#include <wx/artprov.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <utility>

#include "appcore/mediator/NotificationCodes.h"
#include "appcore/mediator/VoruzoMediator.h"
#include "appcore/params/VoruzoParamImageAdjustment.h"
#include "gui/shell/Arts.h"
#include "widgets/basics/Button.h"
#include "widgets/basics/Slider.h"

namespace Voruzo {

ToolAdjustmentMPR::ToolAdjustmentMPR(wxWindow* parent, ZenaraDental::VoruzoNotificationHandler* sender)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "panel"), m_sender(sender) {
  SetBackgroundColour(*wxBLACK);
  const VoruzoDesign::Arts* arts = VoruzoDesign::Arts::GetInstance();
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(VoruzoDesign::CreateSeparator(this), 0, wxEXPAND, 0);
  auto* title = new wxStaticText(this, wxID_ANY, _("MPR :"), wxDefaultPosition, wxDefaultSize, 0, "staticText");
  title->SetFont(arts->GetFont());
  title->SetForegroundColour(arts->GetTextColour());
  sizer->Add(title, 0, wxALL, 5);

  m_brightness = new ZediduGUIFramework::Basics::Slider(this, 50, "Slider");
  // The starting text has three digits, as many as position 100 needs, so the first layout leaves
  // room for the widest number.
  m_brightnessText = new wxStaticText(this, wxID_ANY, "000", wxDefaultPosition, wxDefaultSize, 0, "staticText");
  sizer->Add(VoruzoDesign::CreateIconLabelRow(VoruzoDesign::OtherArt("wxART_BRIGHTNESS"), m_brightness, m_brightnessText,
                                              _("Adjust Brightness")),
             0, wxEXPAND, 5);
  m_contrast = new ZediduGUIFramework::Basics::Slider(this, 50, "Slider");
  m_contrastText = new wxStaticText(this, wxID_ANY, "000", wxDefaultPosition, wxDefaultSize, 0, "staticText");
  sizer->Add(VoruzoDesign::CreateIconLabelRow(VoruzoDesign::OtherArt("wxART_CONTRAST"), m_contrast, m_contrastText,
                                              _("Adjust Contrast")),
             0, wxEXPAND, 5);
  m_reset = VoruzoDesign::CreateResetButton(this);
  sizer->Add(m_reset, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
  SetSizer(sizer);
  Layout();
  sizer->Fit(this);

  // Both sliders share one handler, which reads the two of them anyway and so need not know which
  // one moved. The destructor undoes the same pairs.
  for (ZediduGUIFramework::Basics::Slider* slider : {m_brightness, m_contrast}) {
    Bind(wxEVT_SCROLL_CHANGED, &ToolAdjustmentMPR::OnSliderScroll, this, slider->GetId());
    Bind(wxEVT_SCROLL_THUMBTRACK, &ToolAdjustmentMPR::OnSliderScroll, this, slider->GetId());
  }
  Bind(wxEVT_BUTTON, &ToolAdjustmentMPR::OnReset, this, m_reset->GetId());
}

// Runs while the child controls still exist, so their ids can be read to match the bindings made
// in the constructor.
ToolAdjustmentMPR::~ToolAdjustmentMPR() {
  for (ZediduGUIFramework::Basics::Slider* slider : {m_brightness, m_contrast}) {
    Unbind(wxEVT_SCROLL_CHANGED, &ToolAdjustmentMPR::OnSliderScroll, this, slider->GetId());
    Unbind(wxEVT_SCROLL_THUMBTRACK, &ToolAdjustmentMPR::OnSliderScroll, this, slider->GetId());
  }
  Unbind(wxEVT_BUTTON, &ToolAdjustmentMPR::OnReset, this, m_reset->GetId());
}

// The cast cuts off the fraction, so adding 0.5 first rounds to the nearest position for values
// from 0 up: 0.276 gives 27.6 + 0.5 = 28.1 and so 28.
int ToolAdjustmentMPR::PositionOfValue(double value) { return static_cast<int>(value * 100.0 + 0.5); }

// A finished change goes out as kNotifyLut2D, and thumb tracking as kNotifyImageAdjustment. Any
// other event type would also count as tracking, but only these two are bound.
int ToolAdjustmentMPR::CodeOfScrollEvent(int eventType) {
  return eventType == wxEVT_SCROLL_CHANGED ? ZenaraDental::kNotifyLut2D : ZenaraDental::kNotifyImageAdjustment;
}

// Does nothing unless both the slider and its text exist, so the two cannot drift apart. The label
// is written only when its text changes, which spares a needless repaint.
void ToolAdjustmentMPR::SetSliderValue(ZediduGUIFramework::Basics::Slider* slider, wxStaticText* text,
                                       double value) {
  if (!slider || !text) return;
  const int position = PositionOfValue(value);
  slider->SetValue(position);
  const wxString shown = wxString::Format("%d", position);
  if (text->GetLabel() != shown) text->SetLabel(shown);
}

void ToolAdjustmentMPR::SetBrightness(double value) { SetSliderValue(m_brightness, m_brightnessText, value); }

void ToolAdjustmentMPR::SetContrast(double value) { SetSliderValue(m_contrast, m_contrastText, value); }

void ToolAdjustmentMPR::OnSliderScroll(wxScrollEvent& event) {
  // The numbers follow the thumbs as they move: the views' answer comes back only to the other
  // panels of the volume, not to the one that sent the change.
  const std::pair<ZediduGUIFramework::Basics::Slider*, wxStaticText*> rows[] = {
      {m_brightness, m_brightnessText}, {m_contrast, m_contrastText}};
  for (const auto& [slider, text] : rows) {
    const wxString shown = wxString::Format("%d", slider->GetValue());
    if (text->GetLabel() != shown) text->SetLabel(shown);
  }
  // The parameter always carries the pair, so moving one slider sends the other's present value
  // too: positions 50 and 62 become 0.5 and 0.62.
  const ZenaraDental::VoruzoParamImageAdjustment adjustment(m_brightness->GetValue() / 100.0,
                                                            m_contrast->GetValue() / 100.0);
  ZenaraDental::VoruzoMediator::GetInstance()->SendRequest(m_sender, CodeOfScrollEvent(event.GetEventType()),
                                                           &adjustment);
}

// Only asks for the values and leaves the sliders where they are. They move when the answer is
// brought in through SetBrightness and SetContrast.
void ToolAdjustmentMPR::OnReset(wxCommandEvent&) {
  ZenaraDental::VoruzoMediator::GetInstance()->SendRequest(m_sender, ZenaraDental::kNotifyImageAdjustmentQuery,
                                                           &ZenaraDental::EmptyParameter());
}

}  // namespace Voruzo
