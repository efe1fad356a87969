/*
 * Lets the user pick four colours, each through a picker with its label in a row of its own. The
 * constructor obtains the edited parameter, builds the rows, binds one handler to each picker and
 * then fills the pickers through UpdateControls. A handler only stores the picked colour in the
 * parameter; the other windows hear of it when FireEvent broadcasts the colour notification.
 */
#include "gui/settings/SettingsPageColours.h"

#include <wx/clrpicker.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "appcore/keywords/Keywords.h"
#include "appcore/keywords/VoruzoKeyword.h"
#include "appcore/mediator/NotificationCodes.h"

namespace {
using Colours = ZenaraDental::VoruzoParamColors;
}

VoruzoSettingsPageColours::VoruzoSettingsPageColours(wxWindow* parent, wxWindowID id,
                                                     const wxPoint& position, const wxSize& size,
                                                     long style, const wxString& name)
    : VoruzoSettingsPage(parent, id, position, size, style, name) {
  m_colours = MakeEditedParameter<Colours>();
  LoadParameter(wxString());

  namespace K = ZenaraDental::Keywords::Colors;
  const int flags = wxALL | wxALIGN_CENTER_VERTICAL;
  auto* rows = new wxBoxSizer(wxVERTICAL);
  // The call creates the picker and stores it in the member passed by reference, so the rows must
  // exist before the Bind calls below use those members.
  rows->Add(CreateColourRow(m_background, 0, K::Background3D, flags, 4, 2), 1, wxEXPAND | wxALL, 0);
  rows->Add(CreateColourRow(m_axial, 1, K::Axial, flags, 4, 2), 1, wxEXPAND | wxALL, 0);
  rows->Add(CreateColourRow(m_coronal, 2, K::Coronal, flags, 4, 2), 1, wxEXPAND | wxALL, 0);
  rows->Add(CreateColourRow(m_sagittal, 3, K::Sagittal, flags, 4, 2), 1, wxEXPAND | wxALL, 0);
  auto* main = new wxBoxSizer(wxVERTICAL);
  main->Add(rows, 1, wxEXPAND);
  main->Add(CreateResetSizer(), 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
  SetSizer(main);
  Layout();

  m_background->Bind(wxEVT_COLOURPICKER_CHANGED, &VoruzoSettingsPageColours::OnBackgroundColour, this);
  m_axial->Bind(wxEVT_COLOURPICKER_CHANGED, &VoruzoSettingsPageColours::OnAxialColour, this);
  m_coronal->Bind(wxEVT_COLOURPICKER_CHANGED, &VoruzoSettingsPageColours::OnCoronalColour, this);
  m_sagittal->Bind(wxEVT_COLOURPICKER_CHANGED, &VoruzoSettingsPageColours::OnSagittalColour, this);
  // Comes last because it dereferences the parameter and all four pickers.
  UpdateControls();
}

wxBoxSizer* VoruzoSettingsPageColours::CreateColourRow(wxColourPickerCtrl*& picker, int id,
                                                       const ZenaraDental::VoruzoKeyword& keyword,
                                                       int flags, int border, int labelProportion) {
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  // A second call for the same member must not overwrite the pointer, or the page would lose track
  // of the picker already shown.
  if (picker) return row;
  picker = new wxColourPickerCtrl(this, id, *wxBLACK, wxDefaultPosition, wxDefaultSize, 0,
                                  wxDefaultValidator, "colourpicker");
  auto* label = new wxStaticText(this, wxID_ANY, keyword.GetLabel());
  row->Add(picker, 1, flags, border);
  // With a picker proportion of 1 and a labelProportion of 2, the picker gets one third of the
  // row's free width and the label two thirds.
  row->Add(label, labelProportion, flags, border);
  return row;
}

void VoruzoSettingsPageColours::UpdateControls() {
  // Only Background3D is shown; BackgroundCanvas has no picker of its own.
  m_background->SetColour(m_colours->Get(Colours::Background3D));
  m_axial->SetColour(m_colours->Get(Colours::Axial));
  m_coronal->SetColour(m_colours->Get(Colours::Coronal));
  m_sagittal->SetColour(m_colours->Get(Colours::Sagittal));
}

void VoruzoSettingsPageColours::FireEvent() {
  Broadcast("VoruzoSettingsPageColours", ZenaraDental::kNotifyColors);
}

void VoruzoSettingsPageColours::OnBackgroundColour(wxColourPickerEvent& event) {
  m_colours->Set(Colours::Background3D, event.GetColour());
  // One picker drives both background entries, so the 3D and the canvas background get the same
  // colour once the user picks one.
  m_colours->Set(Colours::BackgroundCanvas, event.GetColour());
}

void VoruzoSettingsPageColours::OnAxialColour(wxColourPickerEvent& event) {
  m_colours->Set(Colours::Axial, event.GetColour());
}

void VoruzoSettingsPageColours::OnCoronalColour(wxColourPickerEvent& event) {
  m_colours->Set(Colours::Coronal, event.GetColour());
}

void VoruzoSettingsPageColours::OnSagittalColour(wxColourPickerEvent& event) {
  m_colours->Set(Colours::Sagittal, event.GetColour());
}
