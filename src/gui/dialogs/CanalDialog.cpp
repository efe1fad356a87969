/*
 * Lets the user pick a canal diameter from a fixed list of twelve, shown in the configured length
 * unit but held in millimetres. The constructor builds the window and fills the combo, recording
 * two maps, from diameter to index and back. SelectDiameter uses the first to show the current
 * m_diameter, and the selection handler uses the second to update it.
 */
#include "gui/dialogs/CanalDialog.h"

#include <wx/sizer.h>
#include <wx/stattext.h>

#include "appcore/params/VoruzoParamUnits.h"
#include "appcore/text/Units.h"
#include "gui/shell/Arts.h"
#include "widgets/basics/BlackComboBox.h"
#include "widgets/basics/Button2.h"
#include "widgets/basics/StaticText.h"

namespace Voruzo {

namespace {
const int kCanalDiameterCount = 12;
// The list runs from 0.5 mm to 12 * 0.5 = 6 mm.
const double kCanalDiameterStep = 0.5;  // mm
}  // namespace

CanalDialog::CanalDialog(wxWindow* parent, const wxString& title, const wxString& name)
    : ModalDialog(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize,
                  ZediduGUIFramework::Advanced::MODALDIALOG_NO_COVER, name) {
  const VoruzoDesign::Arts* arts = VoruzoDesign::Arts::GetInstance();
  SetBackgroundImage(arts->GetBlackPanel());
  SetSizeHints(-1, -1, -1, -1);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  SetBackgroundColour(*wxBLACK);
  SetForegroundColour(*wxWHITE);
  SetFont(wxFont(8, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD));
  auto* caption = new ZediduGUIFramework::Basics::StaticText(this, wxID_ANY, title, wxDefaultPosition,
                                                             wxDefaultSize, wxALIGN_CENTRE,
                                                             "StaticText");
  caption->SetFont(arts->GetFont());
  caption->SetForegroundColour(arts->GetTextColour());
  sizer->Add(caption, 0, wxEXPAND | wxALL, 5);
  sizer->Add(VoruzoDesign::CreateSeparator(this), 0, wxEXPAND);
  // This stretch spacer and the one after the diameter line share the spare height, which centres
  // the line between the two separators.
  sizer->AddStretchSpacer();
  auto* line = new wxBoxSizer(wxHORIZONTAL);
  auto* label = new wxStaticText(this, wxID_ANY, _("Diameter :"), wxDefaultPosition, wxDefaultSize,
                                 0, "staticText");
  label->SetForegroundColour(arts->GetTextColour());
  line->Add(label, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
  m_combo = new ZediduGUIFramework::Basics::BlackComboBox(this, wxID_ANY, wxDefaultPosition,
                                                         wxSize(90, 20));
  m_combo->SetCursor(wxCursor(wxCURSOR_HAND));
  m_combo->SetFont(arts->GetFont());
  m_combo->SetForegroundColour(arts->GetTextColour());
  line->Add(m_combo, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
  sizer->Add(line, 0, wxALL | wxALIGN_CENTER, 5);
  sizer->AddStretchSpacer();
  sizer->Add(VoruzoDesign::CreateSeparator(this), 0, wxEXPAND);
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  buttons->SetMinSize(-1, 50);
  for (wxWindowID id : {wxID_CANCEL, wxID_OK})
    buttons->Add(new ZediduGUIFramework::Basics::Button2(this, id, wxEmptyString, wxSize(-1, 32),
                                                         "Button2"),
                 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
  sizer->Add(buttons, 0, wxALL | wxALIGN_CENTER, 5);
  SetSizer(sizer);
  // Filled before the handler is bound, so filling can't reach OnDiameterSelected.
  FillCombo();
  m_combo->Bind(wxEVT_COMBOBOX, &CanalDialog::OnDiameterSelected, this);
  SetSize(wxSize(260, 180));
}

CanalDialog::~CanalDialog() {
  if (m_combo) m_combo->Unbind(wxEVT_COMBOBOX, &CanalDialog::OnDiameterSelected, this);
}

void CanalDialog::FillCombo() {
  if (!m_combo) return;
  ZenaraDental::VoruzoParamUnits units;
  // Default units stand in when the stored ones can't be loaded, so the entries can still be
  // formatted.
  if (!units.Load(wxString())) units.SetDefaults();
  const int unit = units.GetUnit();
  for (int i = 0; i < kCanalDiameterCount; ++i) {
    const double diameter = kCanalDiameterStep * (i + 1);
    // Only the text is converted to the unit; the maps below keep millimetres. The loop counter
    // serves as the combo index, which holds only if the combo was empty: a second call would
    // append twelve more entries that the maps don't know.
    m_combo->Append(ZenaraDental::FormatLength(unit, ZenaraDental::MillimetresToUnit(unit, diameter)));
    m_indexByDiameter[diameter] = i;
    m_diameterByIndex[i] = diameter;
  }
}

void CanalDialog::SelectDiameter() {
  // The lookup needs an exact match on a double. That works for the listed values because
  // multiples of 0.5 are exact in binary: 2.5 finds index 4. A value between steps, such as 2.3,
  // finds nothing and the selection stays as it was.
  const auto it = m_indexByDiameter.find(m_diameter);
  if (it != m_indexByDiameter.end() && m_combo) m_combo->SetSelection(it->second);
}

void CanalDialog::OnDiameterSelected(wxCommandEvent& event) {
  // Index 4 gives 2.5 mm. An index not in the map, such as -1 for no selection, leaves m_diameter
  // unchanged.
  const auto it = m_diameterByIndex.find(event.GetSelection());
  if (it != m_diameterByIndex.end()) m_diameter = it->second;
  event.Skip();
}

}  // namespace Voruzo
