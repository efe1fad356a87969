/*
 * Builds a column of tick boxes, one per flag of the edited parameter, with the reset row below.
 * The flag number ties the parts together: it indexes the texts and the box array and serves as
 * the window id, so a click reaches OnBox with the flag to set. UpdateControls carries the values
 * the other way, from the parameter into the boxes.
 */
#include "gui/settings/SettingsPageAdvance.h"

#include <wx/checkbox.h>
#include <wx/sizer.h>

namespace {
// The boxes in the order of the setting's flags (their window ids).
const char* const kAdvanceTexts[ZenaraDental::VoruzoParamAdvance::kCount] = {
    "Show debug dialog on start.",          "Show this setting page in preferences.",
    "Unique instance application.",         "Show Filename in Title bar.",
    "Enable user defined filters parameters.", "Enable segmentation tool.",
    "Enable 3D filter tool.",               "Enable draft mode."};
}  // namespace

VoruzoSettingsPageAdvance::VoruzoSettingsPageAdvance(wxWindow* parent, wxWindowID id,
                                                     const wxPoint& position, const wxSize& size,
                                                     long style, const wxString& name)
    : VoruzoSettingsPage(parent, id, position, size, style, name) {
  m_advance = MakeEditedParameter<ZenaraDental::VoruzoParamAdvance>();
  LoadParameter(wxString());

  auto* main = new wxBoxSizer(wxVERTICAL);
  // Each flag needs its entry in kAdvanceTexts: a shorter initialiser list still compiles and
  // leaves null pointers at the end of the array.
  for (int i = 0; i < ZenaraDental::VoruzoParamAdvance::kCount; ++i) {
    m_boxes[i] = new wxCheckBox(this, i, wxGetTranslation(kAdvanceTexts[i]), wxDefaultPosition,
                                wxDefaultSize, 0);
    m_boxes[i]->SetForegroundColour(*wxWHITE);
    m_boxes[i]->Bind(wxEVT_CHECKBOX, &VoruzoSettingsPageAdvance::OnBox, this);
    main->Add(m_boxes[i], 1, wxALL | wxFIXED_MINSIZE, 4);
  }
  main->Add(CreateResetSizer(), 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
  SetSizer(main);
  Layout();
  UpdateControls();
}

void VoruzoSettingsPageAdvance::UpdateControls() {
  for (int i = 0; i < ZenaraDental::VoruzoParamAdvance::kCount; ++i)
    m_boxes[i]->SetValue(m_advance->Get(static_cast<ZenaraDental::VoruzoParamAdvance::Flag>(i)));
}

void VoruzoSettingsPageAdvance::OnBox(wxCommandEvent& event) {
  const int flag = event.GetId();
  // The cast to Flag is only made for ids 0 to kCount - 1; an event with another id changes
  // nothing.
  if (flag >= 0 && flag < ZenaraDental::VoruzoParamAdvance::kCount)
    m_advance->Set(static_cast<ZenaraDental::VoruzoParamAdvance::Flag>(flag), event.IsChecked());
}
