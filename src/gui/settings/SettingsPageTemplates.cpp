/*
 * Edits the print template of five layouts and the corner of the 3D view in the four-view layout.
 * The choices are filled from the template names that PrintHelper lists, and the toggles act as a
 * radio group whose state is derived from the parameter. Handlers write to the parameter;
 * UpdateControls draws choices and toggles from it. FireEvent broadcasts only for a changed
 * corner, so a new print template alone sends nothing.
 */
#include "gui/settings/SettingsPageTemplates.h"

#include <wx/arrstr.h>
#include <wx/choice.h>
#include <wx/log.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/tglbtn.h>

#include "appcore/keywords/Keywords.h"
#include "appcore/mediator/NotificationCodes.h"
#include "appcore/params/VoruzoParamTemplates.h"
#include "gui/printing/PrintHelper.h"
#include "widgets/basics/ToggleButton.h"

namespace {

// The choices take ids 5 to 9, clear of the toggles' 1 to 4. OnPrintTemplate subtracts this to get
// the row: id 7 is row 2.
const int kFirstChoiceId = 5;

// The toggles from left to right: their corner, window id and art.
struct CornerToggle {
  int corner;
  int id;
  const char* art;
};
// The corner numbers follow neither the screen order nor the ids: top left is corner 1, top right
// 0, bottom right 2 and bottom left 3.
const CornerToggle kCornerToggles[4] = {{1, 1, "wxART_TEMPLATE4VIEWS3DTOPLEFT"},
                                        {0, 2, "wxART_TEMPLATE4VIEWS3DTOPRIGHT"},
                                        {2, 4, "wxART_TEMPLATE4VIEWS3DBOTTOMRIGHT"},
                                        {3, 3, "wxART_TEMPLATE4VIEWS3DBOTTOMLEFT"}};

}  // namespace

// The key under which a template is stored and the label on the page are separate texts, and they
// differ in the second and third rows. Lookups must use layoutKey.
const VoruzoSettingsPageTemplates::TemplateRow VoruzoSettingsPageTemplates::kRows[5] = {
    {"4 Views", "4 Views"},
    {"Curved Slicing", "Oblique Slicing"},
    {"Oblique Slicing", "Implants"},
    {"Single View", "Single View"},
    {"Slicing Tool", "Slicing Tool"}};

void VoruzoSettingsPageTemplates::ListPrintTemplates(wxArrayString& names) {
  names.clear();
  // The names printing finds in the composer's template folder.
  const std::vector<std::string> found = VoruzoCore::PrintHelper::ListTemplateNames();
  // An empty list is only logged; UpdateControls then turns the choices into disabled displays.
  if (found.empty()) wxLogMessage("Can't find Print templates or templates ere not readabled");
  for (const std::string& name : found) names.push_back(wxString::FromUTF8(name));
}

VoruzoSettingsPageTemplates::VoruzoSettingsPageTemplates(wxWindow* parent, wxWindowID id,
                                                         const wxPoint& position,
                                                         const wxSize& size, long style,
                                                         const wxString& name)
    : VoruzoSettingsPage(parent, id, position, size, style, name) {
  m_templates = MakeEditedParameter<ZenaraDental::VoruzoParamTemplates>();
  LoadParameter(wxString());
  // Taken after the parameter is loaded and before the user can click, as FireEvent compares
  // against it.
  m_cornerAtCreation = m_templates->m_template4Views;

  auto* main = new wxBoxSizer(wxVERTICAL);
  main->Add(new wxStaticText(this, wxID_ANY, _("Print Templates")), 0,
            wxALL | wxALIGN_CENTER_HORIZONTAL, 5);
  main->AddStretchSpacer();
  auto* grid = new wxFlexGridSizer(2, 0, 0);
  grid->AddGrowableCol(1);
  grid->SetFlexibleDirection(wxBOTH);
  for (int row = 0; row < 5; ++row) {
    wxArrayString names;
    ListPrintTemplates(names);
    grid->Add(new wxStaticText(this, wxID_ANY, wxGetTranslation(kRows[row].label)), 0,
              wxALL | wxALIGN_CENTER_VERTICAL, 5);
    m_choices[row] = new wxChoice(this, kFirstChoiceId + row, wxDefaultPosition, wxDefaultSize,
                                  names, 0);
    m_choices[row]->Bind(wxEVT_CHOICE, &VoruzoSettingsPageTemplates::OnPrintTemplate, this);
    grid->Add(m_choices[row], 1, wxEXPAND | wxALL, 5);
  }
  main->Add(grid, 0, wxEXPAND);
  main->AddStretchSpacer();
  main->Add(new wxStaticLine(this, wxID_ANY), 0, wxEXPAND | wxALL, 5);
  main->Add(new wxStaticText(this, wxID_ANY, _("4 Views Template")), 0,
            wxALIGN_CENTER_HORIZONTAL);
  main->AddStretchSpacer();
  auto* toggles = new wxBoxSizer(wxHORIZONTAL);
  toggles->AddStretchSpacer();
  for (const CornerToggle& t : kCornerToggles) {
    auto* toggle = new ZediduGUIFramework::Basics::ToggleButton(this, t.id, wxString(),
                                                                wxDefaultPosition, wxDefaultSize, 0);
    toggle->SetIcon(t.art);
    toggle->Bind(wxEVT_TOGGLEBUTTON, &VoruzoSettingsPageTemplates::OnTemplate3DPosition, this);
    m_toggles[t.corner] = toggle;
    // Links each toggle to the keyword of its corner. A click is resolved through this map by the
    // toggle's address, not by its window id.
    m_keywords[toggle] = ZenaraDental::GetTemplate3DPositionKeyword(t.corner);
    toggles->Add(toggle, 0, wxALL, 5);
    toggles->AddStretchSpacer();
  }
  main->Add(toggles, 0, wxEXPAND);
  main->AddStretchSpacer();
  main->Add(CreateResetSizer(), 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
  SetSizer(main);
  Layout();
  UpdateControls();
}

void VoruzoSettingsPageTemplates::UpdateControls() {
  const wxString keyword = ZenaraDental::GetTemplate3DPositionKeyword(m_templates->m_template4Views);
  // Every toggle is set, so pressing one releases the others.
  for (const auto& entry : m_keywords) entry.first->SetValue(entry.second == keyword);
  for (int row = 0; row < 5; ++row) {
    wxChoice* choice = m_choices[row];
    const auto it = m_templates->m_printTemplates.find(kRows[row].layoutKey);
    // Without a template folder (no film composer installed) there is nothing to choose from:
    // the choice shows the template the settings hold, and says why it cannot change.
    if (choice->IsEmpty() || !choice->IsEnabled()) {
      // A disabled choice comes here again although it now holds an entry; without that second
      // test, a later call would search the one old text instead of showing the template now
      // stored.
      choice->Clear();
      if (it != m_templates->m_printTemplates.end()) choice->Append(it->second);
      // With no stored template either, the list stays empty and nothing can be selected.
      choice->SetSelection(choice->IsEmpty() ? wxNOT_FOUND : 0);
      choice->Enable(false);
      choice->SetToolTip(_("No print templates were found: the film composer is not installed."));
      continue;
    }
    if (it == m_templates->m_printTemplates.end()) continue;
    const int index = choice->FindString(it->second, true);
    // A stored template that is no longer in the list leaves the selection alone, and the
    // parameter keeps its name until the user picks another.
    if (index != wxNOT_FOUND) choice->SetSelection(index);
  }
}

void VoruzoSettingsPageTemplates::FireEvent() {
  if (m_templates->m_template4Views == m_cornerAtCreation) return;
  Broadcast("VoruzoSettingsPageTemplates", ZenaraDental::kNotifyTemplates);
}

void VoruzoSettingsPageTemplates::OnTemplate3DPosition(wxCommandEvent& event) {
  auto* toggle = dynamic_cast<ZediduGUIFramework::Basics::ToggleButton*>(event.GetEventObject());
  // If the event comes from another kind of object, the cast gives null, which is not in the map,
  // and the corner stays unchanged.
  const auto it = m_keywords.find(toggle);
  if (it != m_keywords.end())
    m_templates->m_template4Views = ZenaraDental::ParseTemplate3DPositionKeyword(it->second);
  // Clicking the toggle that is already pressed would release it; redrawing from the parameter
  // presses it again.
  UpdateControls();
}

void VoruzoSettingsPageTemplates::OnPrintTemplate(wxCommandEvent& event) {
  const int row = event.GetId() - kFirstChoiceId;
  if (row < 0 || row >= 5) {
    wxLogMessage("OnPrintTemplate call from an unknon id");
    return;
  }
  // The name is stored, not the position, so the setting still fits when the list of templates
  // changes. The index operator adds an entry for a layout that had none.
  m_templates->m_printTemplates[kRows[row].layoutKey] = m_choices[row]->GetStringSelection();
}
