/*
 * Turns a choice between two radio buttons into a unit code. The constructor obtains and loads the
 * edited parameter first, then builds the controls, and UpdateControls carries the stored unit
 * over to them. The two handlers work the other way, writing the choice into the parameter and
 * into m_units. They do not announce it; that is left to FireEvent.
 */
#include "gui/settings/SettingsPageUnits.h"

#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "appcore/keywords/Keywords.h"
#include "appcore/mediator/NotificationCodes.h"

namespace {
const int kMillimetre = 0;
// These are the codes the parameter stores, not positions on the page; code 1, between them, has
// no radio here.
const int kInch = 2;

wxBoxSizer* UnitRow(wxWindow* page, wxRadioButton* radio, int unit) {
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  row->Add(radio, 0, wxLEFT | wxALIGN_CENTER_VERTICAL, 15);
  row->Add(new wxStaticText(page, wxID_ANY, ZenaraDental::UnitToLongLabel(unit)), 0,
           wxALL | wxALIGN_CENTER_VERTICAL, 5);
  return row;
}
}  // namespace

VoruzoSettingsPageUnits::VoruzoSettingsPageUnits(wxWindow* parent, wxWindowID id,
                                                 const wxPoint& position, const wxSize& size,
                                                 long style, const wxString& name)
    : VoruzoSettingsPage(parent, id, position, size, style, name) {
  m_edited = MakeEditedParameter<ZenaraDental::VoruzoParamUnits>();
  LoadParameter(wxString());

  // wxRB_GROUP starts a group and the next radio joins it, so choosing one clears the other.
  m_millimetre = new wxRadioButton(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                                   wxRB_GROUP);
  m_inch = new wxRadioButton(this, wxID_ANY, wxString());
  auto* block = new wxBoxSizer(wxVERTICAL);
  block->Add(new wxStaticText(this, wxID_ANY, _("Measurements unit:")), 0, wxALL, 5);
  block->Add(UnitRow(this, m_millimetre, kMillimetre), 0, wxEXPAND, 5);
  block->Add(UnitRow(this, m_inch, kInch), 0, wxEXPAND, 5);
  auto* main = new wxBoxSizer(wxVERTICAL);
  main->AddStretchSpacer();
  main->Add(block, 0, wxALIGN_CENTER_HORIZONTAL);
  main->AddStretchSpacer();
  main->Add(CreateResetSizer(), 0, wxEXPAND | wxALL, 0);
  SetSizer(main);
  Layout();

  m_millimetre->Bind(wxEVT_RADIOBUTTON, &VoruzoSettingsPageUnits::OnMillimeter, this);
  m_inch->Bind(wxEVT_RADIOBUTTON, &VoruzoSettingsPageUnits::OnInch, this);
  // Comes last because it needs both the loaded parameter and the finished radios.
  UpdateControls();
}

VoruzoSettingsPageUnits::~VoruzoSettingsPageUnits() {
  // Unbind finds a handler by the same event, method and object that Bind was given, so the two
  // lists must stay in step.
  m_millimetre->Unbind(wxEVT_RADIOBUTTON, &VoruzoSettingsPageUnits::OnMillimeter, this);
  m_inch->Unbind(wxEVT_RADIOBUTTON, &VoruzoSettingsPageUnits::OnInch, this);
}

void VoruzoSettingsPageUnits::UpdateControls() {
  // A stored mil shows as millimetres; the setting keeps it until a radio is chosen.
  if (m_edited->GetUnit() == kInch)
    m_inch->SetValue(true);
  else
    m_millimetre->SetValue(true);
}

void VoruzoSettingsPageUnits::FireEvent() {
  Broadcast("VoruzoSettingsPageUnits", ZenaraDental::kNotifyUnits);
}

void VoruzoSettingsPageUnits::OnMillimeter(wxCommandEvent&) {
  m_edited->SetUnit(kMillimetre);
  // Brings m_units in line with the edited parameter; without this copy it would keep the previous
  // unit.
  m_units = *m_edited;
}

void VoruzoSettingsPageUnits::OnInch(wxCommandEvent&) {
  m_edited->SetUnit(kInch);
  m_units = *m_edited;
}
