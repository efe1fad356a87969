/*
 * Edits which device contexts have the tool active and the spacing, kept in micrometres and shown
 * in the page's unit. The constructor only obtains the parameter; Create builds the controls,
 * fills the spacing list and then selects the stored values. Each list entry carries a pointer to
 * its number in m_values, so OnSpacing reads the exact value and parses no text. A change of units
 * rewrites the texts and leaves the stored spacing alone.
 */
#include "gui/settings/SettingsPageMPR.h"

#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>

#include "appcore/keywords/Keywords.h"
#include "appcore/params/VoruzoParamMPR.h"
#include "appcore/text/Units.h"

VoruzoSettingsPageMPR::VoruzoSettingsPageMPR() {
  m_mpr = MakeEditedParameter<ZenaraDental::VoruzoParamMPR>();
  LoadParameter(wxString());
}

VoruzoSettingsPageMPR::~VoruzoSettingsPageMPR() {
  // The pointers are null if Create did not run or failed, and for contexts without a label.
  for (wxCheckBox* box : m_deviceBoxes)
    if (box) box->Unbind(wxEVT_CHECKBOX, &VoruzoSettingsPageMPR::OnActivation, this);
  if (m_spacingBox) m_spacingBox->Unbind(wxEVT_COMBOBOX, &VoruzoSettingsPageMPR::OnSpacing, this);
}

bool VoruzoSettingsPageMPR::Create(wxWindow* parent, wxWindowID id, const wxPoint& position,
                                   const wxSize& size, long style, const wxString& name) {
  // The window itself must exist before it can be the parent of the controls below.
  if (!VoruzoSettingsPage::Create(parent, id, position, size, style, name)) return false;

  auto* main = new wxBoxSizer(wxVERTICAL);
  main->Add(new wxStaticText(this, wxID_ANY, _("Activate reformat tool for:")), 0,
            wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
  auto* column = new wxBoxSizer(wxVERTICAL);
  // The other maker's model comes between the two own models when it has a label.
  for (int context : {1, 3, 2, 4}) {
    const wxString label = ZenaraDental::DeviceContextToLabel(context);
    if (label.empty()) continue;
    // The device key is stored as the window name; OnActivation turns it back into the context, so
    // the name must not be changed.
    auto* box = new wxCheckBox(this, wxID_ANY, wxGetTranslation(label), wxDefaultPosition,
                               wxDefaultSize, 0, wxDefaultValidator,
                               ZenaraDental::DeviceContextToKey(context));
    box->SetForegroundColour(*wxWHITE);
    box->Bind(wxEVT_CHECKBOX, &VoruzoSettingsPageMPR::OnActivation, this);
    m_deviceBoxes[context] = box;
    column->Add(box, 0, wxALL, 5);
  }
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  row->AddStretchSpacer();
  row->Add(column);
  row->AddStretchSpacer();
  main->Add(row, 0, wxEXPAND, 5);
  main->Add(new wxStaticLine(this, wxID_ANY), 0, wxEXPAND | wxALL, 5);
  main->Add(new wxStaticText(this, wxID_ANY, _("Spacing")), 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
  m_spacingBox = new wxComboBox(this, 0, wxString(), wxDefaultPosition, wxDefaultSize, 0, nullptr,
                                wxCB_READONLY | wxCB_DROPDOWN);
  main->Add(m_spacingBox, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
  main->AddStretchSpacer();
  main->Add(CreateResetSizer(), 0, wxEXPAND | wxALL, 0);
  SetSizer(main);
  // Must run before UpdateControls, which looks for the stored spacing among the list's texts.
  FillSpacingChoices();
  Layout();

  m_spacingBox->Bind(wxEVT_COMBOBOX, &VoruzoSettingsPageMPR::OnSpacing, this);
  UpdateControls();
  return true;
}

std::array<int, VoruzoSettingsPageMPR::kSpacingCount> VoruzoSettingsPageMPR::SpacingValues() {
  std::array<int, kSpacingCount> values{};
  int value = 0;
  for (int& v : values) {
    // The step depends on the value reached so far: 100 up to 500, then 750 and 1000, then by 500
    // up to 5000, then by 1000. That makes 5 + 2 + 8 + 5 = 20 values, ending at 10000, or 10 mm.
    value += value < 500 ? 100 : value < 1000 ? 250 : value < 5000 ? 500 : 1000;
    v = value;
  }
  return values;
}

wxString VoruzoSettingsPageMPR::FormatSpacing(int micrometres) const {
  const int unit = m_units.GetUnit();
  // Dividing by 1000.0 keeps the fraction: 250 gives 0.25 mm, where an integer division would give
  // 0.
  return ZenaraDental::FormatLength(unit, ZenaraDental::MillimetresToUnit(unit, micrometres / 1000.0));
}

void VoruzoSettingsPageMPR::FillSpacingChoices() {
  // A change of units may arrive before Create has made the box.
  if (!m_spacingBox) return;
  const int selected = m_spacingBox->GetSelection();
  m_spacingBox->Clear();
  m_values = SpacingValues();
  // The loop variable must be a reference: the box keeps the address without owning it, and the
  // address of a copy would dangle.
  for (int& value : m_values) m_spacingBox->Append(FormatSpacing(value), &value);
  // The same position means the same spacing, since only the texts differ between units.
  if (selected != wxNOT_FOUND) m_spacingBox->SetSelection(selected);
}

void VoruzoSettingsPageMPR::UpdateControls() {
  // The match is made on the formatted text in the current unit; if no entry has that text, the
  // selection stays as it was.
  const int index = m_spacingBox->FindString(FormatSpacing(m_mpr->m_spacing), true);
  if (index != wxNOT_FOUND) m_spacingBox->SetSelection(index);
  for (int context = 1; context <= 4; ++context) {
    if (!m_deviceBoxes[context]) continue;
    // A context missing from the map counts as off, and is stored so from now on.
    const auto it = m_mpr->m_activation.emplace(context, false).first;
    m_deviceBoxes[context]->SetValue(it->second);
  }
}

void VoruzoSettingsPageMPR::OnActivation(wxCommandEvent& event) {
  auto* box = dynamic_cast<wxCheckBox*>(event.GetEventObject());
  if (!box) return;
  m_mpr->m_activation[ZenaraDental::DeviceContextFromKey(box->GetName())] = event.IsChecked();
}

void VoruzoSettingsPageMPR::OnSpacing(wxCommandEvent&) {
  const int index = m_spacingBox->GetSelection();
  if (index == wxNOT_FOUND) return;
  if (const auto* value = static_cast<const int*>(m_spacingBox->GetClientData(index)))
    m_mpr->m_spacing = *value;
}
