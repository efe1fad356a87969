/*
 * Lays out the 3D scene page and ties its controls to the setting that the base class owns. The
 * constructor makes and loads the setting first, then builds the controls, and UpdateControls
 * copies the values into them. Each handler writes its change straight into the setting, so the
 * base class can save it without reading any control.
 */
#include "gui/settings/SettingsPage3DScene.h"

#include <wx/checkbox.h>
#include <wx/slider.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "appcore/mediator/NotificationCodes.h"
#include "appcore/params/VoruzoParam3DScene.h"

VoruzoSettingsPage3DScene::VoruzoSettingsPage3DScene(wxWindow* parent, wxWindowID id,
                                                     const wxPoint& position, const wxSize& size,
                                                     long style, const wxString& name)
    : VoruzoSettingsPage(parent, id, position, size, style, name) {
  // A typed pointer to the object the base owns. It must come before LoadParameter, which returns
  // false without a setting, and before UpdateControls, which uses it unchecked.
  m_scene = MakeEditedParameter<ZenaraDental::VoruzoParam3DScene>();
  LoadParameter(wxString());

  m_activate = new wxCheckBox(this, 0, _("3D scene"));
  m_activate->SetForegroundColour(*wxWHITE);
  // A hidden window takes no room in its sizer, but the box is still bound and still follows the
  // setting.
  m_activate->Hide();
  m_group = new wxStaticBoxSizer(wxVERTICAL, this, wxString());
  wxWindow* box = m_group->GetStaticBox();
  box->SetForegroundColour(*wxWHITE);
  // Three positions, 0 to 2, starting in the middle until UpdateControls sets the stored quality.
  // The controls of the group are children of the static box, as wxWidgets advises for a
  // wxStaticBoxSizer.
  m_slider = new wxSlider(box, 2, 1, 0, 2, wxDefaultPosition, wxSize(200, -1), wxSL_HORIZONTAL);
  auto* labels = new wxBoxSizer(wxHORIZONTAL);
  auto* performance = new wxStaticText(box, wxID_ANY, _("Performance"));
  auto* quality = new wxStaticText(box, wxID_ANY, _("Quality"));
  performance->SetForegroundColour(*wxWHITE);
  quality->SetForegroundColour(*wxWHITE);
  labels->Add(performance, 0, wxALL, 2);
  labels->AddStretchSpacer();
  labels->Add(quality, 0, wxALL, 2);
  m_shading = new wxCheckBox(box, 1, _("Shading"));
  m_shading->SetForegroundColour(*wxWHITE);
  m_group->Add(labels, 0, wxEXPAND | wxALL, 4);
  m_group->Add(m_slider, 0, wxEXPAND | wxALL, 4);
  m_group->Add(m_shading, 0, wxALL, 4);

  auto* main = new wxBoxSizer(wxVERTICAL);
  main->Add(m_activate, 0, wxALL, 5);
  // With the second spacer below the group, this keeps the group centred vertically in the spare
  // height.
  main->AddStretchSpacer();
  main->Add(m_group, 0, wxEXPAND | wxALL, 10);
  main->AddStretchSpacer();
  main->Add(CreateResetSizer(), 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
  SetSizer(main);
  Layout();

  m_slider->Bind(wxEVT_SLIDER, &VoruzoSettingsPage3DScene::OnQuality, this);
  m_activate->Bind(wxEVT_CHECKBOX, &VoruzoSettingsPage3DScene::OnActivate, this);
  m_shading->Bind(wxEVT_CHECKBOX, &VoruzoSettingsPage3DScene::OnShading, this);
  UpdateControls();
}

// Setting a check box from code sends no wxEVT_CHECKBOX, so the handlers do not run and the
// setting is not written back.
void VoruzoSettingsPage3DScene::UpdateControls() {
  m_activate->SetValue(m_scene->m_activate);
  m_shading->SetValue(m_scene->m_shading);
  // An undefined quality leaves the thumb outside the range until the user moves it.
  m_slider->SetValue(m_scene->m_quality >= 0 && m_scene->m_quality <= 2 ? m_scene->m_quality : -1);
  EnableSceneControls(m_group, m_scene->m_activate);
}

void VoruzoSettingsPage3DScene::FireEvent() {
  Broadcast("VoruzoSettingsPage3DScene", ZenaraDental::kNotify3DScene);
}

// Walks the nested sizers: from m_group it reaches the slider and the shading box directly and the
// two captions through their row, while the stretch spacer in that row is neither window nor sizer
// and is passed over. The Reset button lies outside the group and stays usable.
void VoruzoSettingsPage3DScene::EnableSceneControls(wxSizer* sizer, bool enable) {
  if (!sizer) return;
  for (wxSizerItem* item : sizer->GetChildren()) {
    if (item->IsWindow())
      item->GetWindow()->Enable(enable);
    else if (item->IsSizer())
      EnableSceneControls(item->GetSizer(), enable);
  }
}

void VoruzoSettingsPage3DScene::OnQuality(wxCommandEvent& event) {
  const int value = event.GetInt();
  // A value outside 0 to 2 is stored as 3, which UpdateControls treats as undefined like any other
  // value out of range.
  m_scene->m_quality = value >= 0 && value <= 2 ? value : 3;
}

void VoruzoSettingsPage3DScene::OnActivate(wxCommandEvent& event) {
  m_scene->m_activate = event.IsChecked();
  // Applied at once, so that the group follows the switch without a full UpdateControls.
  EnableSceneControls(m_group, m_scene->m_activate);
}

void VoruzoSettingsPage3DScene::OnShading(wxCommandEvent& event) {
  m_scene->m_shading = event.IsChecked();
}
