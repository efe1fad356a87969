/*
 * Shows one boolean of the edited parameter as two exclusive radio buttons. The constructor
 * obtains the parameter first, since the closing UpdateControls reads it to press the right
 * button. A click travels up from either button to the page, where OnModeSelected writes the mode
 * back into the parameter. No notification is sent from here.
 */
#include "gui/settings/SettingsPageApplication.h"

#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "appcore/params/VoruzoParamApplication.h"

VoruzoSettingsPageApplication::VoruzoSettingsPageApplication(wxWindow* parent, wxWindowID id,
                                                             const wxPoint& position,
                                                             const wxSize& size, long style,
                                                             const wxString& name)
    : VoruzoSettingsPage(parent, id, position, size, style, name) {
  m_application = MakeEditedParameter<ZenaraDental::VoruzoParamApplication>();
  LoadParameter(wxString());

  // wxRB_GROUP opens a new group that m_advanced, created next without the flag, joins. Another
  // radio button created between or after them would join it too. Both have empty labels because
  // the text stands in a separate wxStaticText beside each.
  m_easy = new wxRadioButton(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                             wxRB_GROUP);
  m_advanced = new wxRadioButton(this, wxID_ANY, wxString());
  auto* choices = new wxBoxSizer(wxVERTICAL);
  choices->AddSpacer(15);
  auto* easyRow = new wxBoxSizer(wxHORIZONTAL);
  easyRow->Add(m_easy, 0, wxLEFT, 0);
  easyRow->Add(new wxStaticText(this, wxID_ANY, _("Easy")), 0, wxLEFT, 5);
  choices->Add(easyRow);
  choices->AddSpacer(15);
  auto* advancedRow = new wxBoxSizer(wxHORIZONTAL);
  advancedRow->Add(m_advanced, 0, wxLEFT, 0);
  advancedRow->Add(new wxStaticText(this, wxID_ANY, _("Advanced")), 0, wxLEFT, 5);
  choices->Add(advancedRow);
  choices->AddStretchSpacer();

  auto* main = new wxBoxSizer(wxVERTICAL);
  main->AddStretchSpacer(1);
  main->Add(new wxStaticText(this, wxID_ANY, _("Application Mode :")), 0, wxLEFT, 15);
  main->Add(choices, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
  main->Add(new wxStaticText(this, wxID_ANY,
                             _("Changes will be taken in account after the application restart.")),
            0, wxALL, 5);
  main->AddStretchSpacer(1);
  SetSizer(main);
  Layout();

  // Bound on the page and not on each button: command events propagate to the parent window, so
  // one handler serves both.
  Bind(wxEVT_RADIOBUTTON, &VoruzoSettingsPageApplication::OnModeSelected, this);
  UpdateControls();
}

VoruzoSettingsPageApplication::~VoruzoSettingsPageApplication() {
  Unbind(wxEVT_RADIOBUTTON, &VoruzoSettingsPageApplication::OnModeSelected, this);
}

void VoruzoSettingsPageApplication::UpdateControls() {
  m_easy->SetValue(m_application->IsEasyMode());
  m_advanced->SetValue(!m_application->IsEasyMode());
}

void VoruzoSettingsPageApplication::OnModeSelected(wxCommandEvent&) {
  // Reading the easy button is enough, as the group keeps exactly one of the two pressed after a
  // click.
  m_application->SetEasyMode(m_easy->GetValue());
}
