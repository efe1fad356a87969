/*
 * Translates between tissue classes and the bands and thumbs of one slider. Colour sets and class
 * limits come in through SetParameter: the first sets the bands, the second the thumbs. When the
 * user drags a thumb, OnSliderEvent reads both back into classes and reports them to
 * m_viewHandler. For n classes with a valid colour there are n + 2 bands, the outer two being the
 * trimmed ends, and n + 1 thumbs are needed to part them.
 */
#include "gui/tools/Tool3DView.h"

#include <wx/sizer.h>

#include <cmath>

#include "appcore/params/VoruzoParam3DAdjustment.h"

namespace Voruzo {

using ZediduGUIFramework::Basics::MultiRangeEvent;
using ZediduGUIFramework::Basics::MultiRangeSlider;

Tool3DView::Tool3DView(wxWindow* parent)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "panel") {
  m_slider = new MultiRangeSlider(this, 0, 100, "MultiRangeSlider");
  m_slider->SetValues({0, 1, 2, 3, 4, 5, 6});
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(m_slider, 0, wxEXPAND, 5);
  SetSizer(sizer);
  Layout();
  sizer->Fit(this);
  // The handlers sit on the panel and are filtered by the slider's id, so the destructor has to
  // unbind them with the same id.
  Bind(ZediduGUIFramework::Basics::wxEVT_MULTIRANGE_THUMBTRACK, &Tool3DView::OnSliderEvent, this, m_slider->GetId());
  Bind(ZediduGUIFramework::Basics::wxEVT_MULTIRANGE_THUMBRELEASE, &Tool3DView::OnSliderEvent, this,
       m_slider->GetId());
}

Tool3DView::~Tool3DView() {
  Unbind(ZediduGUIFramework::Basics::wxEVT_MULTIRANGE_THUMBTRACK, &Tool3DView::OnSliderEvent, this,
         m_slider->GetId());
  Unbind(ZediduGUIFramework::Basics::wxEVT_MULTIRANGE_THUMBRELEASE, &Tool3DView::OnSliderEvent, this,
         m_slider->GetId());
}

void Tool3DView::SetParameter(const ZenaraDental::VoruzoParameter& parameter) {
  // The parameter's run-time type picks the path; a parameter of another type changes nothing.
  if (const auto* adjustment = dynamic_cast<const ZenaraDental::VoruzoParam3DAdjustment*>(&parameter))
    ApplyColorSet(*adjustment);
  else if (const auto* classes = dynamic_cast<const ZenaraDental::VoruzoParam3DClasses*>(&parameter))
    ApplyClassLimits(*classes);
}

void Tool3DView::ApplyColorSet(const ZenaraDental::VoruzoParam3DAdjustment& adjustment) {
  if (!m_slider) return;
  std::vector<MultiRangeSlider::Range> ranges;
  for (const ZenaraDental::TissueClassEntry& entry : adjustment.m_classes)
    if (entry.colour.IsOk()) ranges.push_back({entry.colour, entry.name});
  // A set without a valid colour leaves the present bands as they are.
  if (ranges.empty()) return;
  ranges.insert(ranges.begin(), MultiRangeSlider::Range{wxNullColour, "Trimmed"});
  ranges.push_back({wxNullColour, "Trimmed"});
  m_ranges = ranges;
  m_slider->SetRanges(m_ranges);
}

void Tool3DView::ApplyClassLimits(const ZenaraDental::VoruzoParam3DClasses& classes) {
  if (!m_slider) return;
  std::vector<int> values;
  double lastUpper = 100.0;
  for (const ZenaraDental::TissueClassEntry& entry : classes.m_classes) {
    // -1 marks a limit that is not set and adds no thumb. The others are rounded to the nearest
    // whole number, so 30.4 becomes 30 and 30.5 becomes 31.
    if (entry.minimum != -1.0) values.push_back(static_cast<int>(std::floor(entry.minimum + 0.5)));
    if (entry.maximum != -1.0) lastUpper = std::floor(entry.maximum + 0.5);
  }
  if (values.empty()) return;
  // Only the last upper limit gets a thumb, as the other bounds are taken from the lower limits:
  // classes 10 to 30 and 30 to 60 give the thumbs 10, 30 and 60.
  values.push_back(static_cast<int>(lastUpper));
  m_slider->SetValues(values);
}

ZenaraDental::VoruzoParam3DClasses Tool3DView::ReadClassLimits() const {
  ZenaraDental::VoruzoParam3DClasses classes;
  classes.SetDefaults();
  const std::vector<int> values = m_slider->GetValues();
  std::vector<MultiRangeSlider::Range> ranges = m_ranges;
  // The closing trimmed band is dropped here and the opening one is passed over by starting the
  // loop at 1.
  if (!ranges.empty()) ranges.pop_back();
  size_t position = 0;
  for (size_t i = 1; i < ranges.size(); ++i) {
    ZenaraDental::TissueClassEntry entry;
    entry.colour = ranges[i].colour;
    entry.name = ranges[i].name;
    entry.opacity = -1.0;
    entry.minimum = position < values.size() ? values[position] : -1.0;
    // The position moves once per class, so one class's upper thumb is the next one's lower:
    // thumbs 10, 30 and 60 give 10 to 30 and 30 to 60. A limit with no thumb left becomes -1.
    if (position < values.size()) ++position;
    entry.maximum = position < values.size() ? values[position] : -1.0;
    classes.m_classes.push_back(entry);
  }
  return classes;
}

void Tool3DView::SendClassLimits() {
  if (!m_slider || !m_viewHandler) return;
  m_viewHandler->OnIntegrated3DClasses(ReadClassLimits());
}

void Tool3DView::OnSliderEvent(MultiRangeEvent& event) {
  event.Skip();
  // Tracking reports an interaction in progress and a release reports its end. The view hears this
  // before the limits that follow, so it already knows which kind they belong to.
  if (m_viewHandler)
    m_viewHandler->OnIntegratedInteraction(event.GetEventType() ==
                                                ZediduGUIFramework::Basics::wxEVT_MULTIRANGE_THUMBTRACK);
  SendClassLimits();
}

}  // namespace Voruzo
