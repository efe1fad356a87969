/*
 * Edits two independent yes/no settings, each shown as a pair of radio buttons, and previews their
 * combined effect with letters around two pictures. A radio handler changes one setting and then
 * calls UpdateControls, which rebuilds the radios, letters and pictures from the parameter alone.
 * The parameter is therefore the single source of what is shown, and it must be loaded before the
 * first UpdateControls. Other parts of the program hear of a change through FireEvent, which the
 * handlers do not call.
 */
#include "gui/settings/SettingsPageViewOrientation.h"

#include <wx/artprov.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include "appcore/mediator/NotificationCodes.h"
#include "appcore/params/VoruzoParamViewOrientation.h"
#include "gui/shell/Arts.h"

namespace {

// Indexes into m_radios; the order must match the labels array in the constructor, and each pair
// of opposites must stay adjacent because the grouping is by twos.
enum Radio { kHeadToFeet, kFeetToHead, kBackToFace, kFaceToBack };
// Indexes into the letter arrays, and also the order in which the constructor lists the preview
// texts.
enum Side { kTop, kLeft, kRight, kBottom };


// A 3 by 3 grid: the letters on the middle of the sides, the picture in the centre.
wxFlexGridSizer* PreviewGrid(wxWindow* page, wxStaticText* letters[4], wxStaticBitmap** picture,
                             const char* const texts[4], const char* art) {
  for (int i = 0; i < 4; ++i) {
    letters[i] = new wxStaticText(page, wxID_ANY, texts[i]);
    letters[i]->SetForegroundColour(*wxWHITE);
  }
  *picture = new wxStaticBitmap(page, wxID_ANY, VoruzoDesign::OtherArt(art));
  // The sizer fills its cells row by row, so the four corner spacers are needed: without the first
  // one, the top letter would slide into the left corner.
  auto* grid = new wxFlexGridSizer(3, 3, 0, 0);
  grid->AddSpacer(0);
  grid->Add(letters[kTop], 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
  grid->AddSpacer(0);
  grid->Add(letters[kLeft], 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  grid->Add(*picture, 0, wxALL, 5);
  grid->Add(letters[kRight], 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  grid->AddSpacer(0);
  grid->Add(letters[kBottom], 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
  grid->AddSpacer(0);
  return grid;
}

}  // namespace

VoruzoSettingsPageViewOrientation::VoruzoSettingsPageViewOrientation(
    wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size, long style,
    const wxString& name)
    : VoruzoSettingsPage(parent, id, position, size, style, name) {
  m_orientation = MakeEditedParameter<ZenaraDental::VoruzoParamViewOrientation>();
  LoadParameter(wxString());

  auto* main = new wxBoxSizer(wxVERTICAL);
  main->Add(new wxStaticText(this, wxID_ANY, _("Indicate which way do you observe you patient:")),
            0, wxALL | wxEXPAND, 0);
  const char* const labels[4] = {"Head to feet", "Feet to head", "Back to face", "Face to back"};
  auto* radios = new wxBoxSizer(wxHORIZONTAL);
  wxBoxSizer* columns[2] = {new wxBoxSizer(wxVERTICAL), new wxBoxSizer(wxVERTICAL)};
  for (int i = 0; i < 4; ++i) {
    // Each even index opens a new radio group, so 0 and 1 exclude each other, as do 2 and 3, while
    // the two pairs stay independent. The same pairs form the columns: i / 2 gives 0, 0, 1, 1.
    const long radioStyle = (i % 2 == 0) ? wxRB_GROUP : 0;
    m_radios[i] = new wxRadioButton(this, wxID_ANY, wxGetTranslation(labels[i]),
                                    wxDefaultPosition, wxDefaultSize, radioStyle);
    m_radios[i]->SetForegroundColour(*wxWHITE);
    columns[i / 2]->Add(m_radios[i], 0, wxALL, 5);
  }
  radios->Add(columns[0], 1, wxEXPAND | wxALL, 5);
  radios->Add(columns[1], 1, wxEXPAND | wxALL, 5);
  main->Add(radios, 1, wxEXPAND, 0);

  // Starting letters only; the UpdateControls call at the end of the constructor replaces them
  // with those of the loaded orientation.
  const char* const axialTexts[4] = {"A", "R", "L", "P"};
  const char* const coronalTexts[4] = {"H", "R", "L", "F"};
  auto* previews = new wxBoxSizer(wxHORIZONTAL);
  previews->AddStretchSpacer(1);
  previews->Add(PreviewGrid(this, m_axial, &m_axialPicture, axialTexts, "wxART_VIEWORIENTATIONA1"));
  previews->AddStretchSpacer(4);
  previews->Add(PreviewGrid(this, m_coronal, &m_coronalPicture, coronalTexts,
                            "wxART_VIEWORIENTATIONC1"));
  previews->AddStretchSpacer(1);
  main->Add(previews, 0, wxEXPAND, 0);
  main->Add(CreateResetSizer(), 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
  SetSizer(main);
  Layout();

  m_radios[kHeadToFeet]->Bind(wxEVT_RADIOBUTTON, &VoruzoSettingsPageViewOrientation::OnHeadToFeet, this);
  m_radios[kFeetToHead]->Bind(wxEVT_RADIOBUTTON, &VoruzoSettingsPageViewOrientation::OnFeetToHead, this);
  m_radios[kBackToFace]->Bind(wxEVT_RADIOBUTTON, &VoruzoSettingsPageViewOrientation::OnBackToFace, this);
  m_radios[kFaceToBack]->Bind(wxEVT_RADIOBUTTON, &VoruzoSettingsPageViewOrientation::OnFaceToBack, this);
  UpdateControls();
}

VoruzoSettingsPageViewOrientation::~VoruzoSettingsPageViewOrientation() {
  m_radios[kHeadToFeet]->Unbind(wxEVT_RADIOBUTTON, &VoruzoSettingsPageViewOrientation::OnHeadToFeet, this);
  m_radios[kFeetToHead]->Unbind(wxEVT_RADIOBUTTON, &VoruzoSettingsPageViewOrientation::OnFeetToHead, this);
  m_radios[kBackToFace]->Unbind(wxEVT_RADIOBUTTON, &VoruzoSettingsPageViewOrientation::OnBackToFace, this);
  m_radios[kFaceToBack]->Unbind(wxEVT_RADIOBUTTON, &VoruzoSettingsPageViewOrientation::OnFaceToBack, this);
}

// Sets both radios of each pair explicitly from the parameter. wxRadioButton::SetValue sends no
// event, so the handlers can call this method without being called back.
void VoruzoSettingsPageViewOrientation::UpdateControls() {
  const bool f = m_orientation->IsFrontToBack();
  const bool h = m_orientation->IsHeadToFeet();
  m_radios[kHeadToFeet]->SetValue(h);
  m_radios[kFeetToHead]->SetValue(!h);
  m_radios[kFaceToBack]->SetValue(f);
  m_radios[kBackToFace]->SetValue(!f);

  // The top and bottom letters of the axial view depend on both settings together, the left and
  // right ones on f alone. With f and h both true the letters are P on top, A below, R left and L
  // right; clearing only h swaps P and A, while clearing only f swaps both pairs.
  const bool same = f == h;
  m_axial[kTop]->SetLabel(same ? "P" : "A");
  m_axial[kBottom]->SetLabel(same ? "A" : "P");
  m_axial[kLeft]->SetLabel(f ? "R" : "L");
  m_axial[kRight]->SetLabel(f ? "L" : "R");
  m_axialArt = same ? "wxART_VIEWORIENTATIONA2" : "wxART_VIEWORIENTATIONA1";
  m_axialPicture->SetBitmap(VoruzoDesign::OtherArt(m_axialArt));

  // Head stays on top in the coronal preview whatever h is; only f matters, swapping the sides and
  // the picture.
  m_coronal[kTop]->SetLabel("H");
  m_coronal[kBottom]->SetLabel("F");
  m_coronal[kLeft]->SetLabel(f ? "R" : "L");
  m_coronal[kRight]->SetLabel(f ? "L" : "R");
  m_coronalArt = f ? "wxART_VIEWORIENTATIONC1" : "wxART_VIEWORIENTATIONC2";
  m_coronalPicture->SetBitmap(VoruzoDesign::OtherArt(m_coronalArt));
  Layout();
}

void VoruzoSettingsPageViewOrientation::FireEvent() {
  Broadcast("VoruzoSettingsPageViewOrientation", ZenaraDental::kNotifyViewOrientation);
}

void VoruzoSettingsPageViewOrientation::OnHeadToFeet(wxCommandEvent& event) {
  m_orientation->SetHeadToFeet(event.IsChecked());
  UpdateControls();
}

void VoruzoSettingsPageViewOrientation::OnFeetToHead(wxCommandEvent& event) {
  // This radio stands for the opposite of the stored flag, hence the negation: choosing it stores
  // head-to-feet as false.
  m_orientation->SetHeadToFeet(!event.IsChecked());
  UpdateControls();
}

void VoruzoSettingsPageViewOrientation::OnBackToFace(wxCommandEvent& event) {
  // Negated as in OnFeetToHead, since the parameter stores front-to-back.
  m_orientation->SetFrontToBack(!event.IsChecked());
  UpdateControls();
}

void VoruzoSettingsPageViewOrientation::OnFaceToBack(wxCommandEvent& event) {
  m_orientation->SetFrontToBack(event.IsChecked());
  UpdateControls();
}
