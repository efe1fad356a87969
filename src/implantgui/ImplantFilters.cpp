/*
 * Builds the two filter views and turns what the user enters into sImplantFilter values. In the
 * extended view, validators move the fields' text into m_texts, and Collect parses that into a
 * lower and an upper filter. The short view yields a single filter, or the pair remembered from
 * the extended view. Applying posts an event that travels up to the panel, which posts
 * wxEVT_IMPLANT_FILTER_APPLIED in turn; the events carry no criteria, so a receiver has to call
 * GetFilters.
 */
#include "implantgui/ImplantFilters.h"

#include <wx/artprov.h>
#include <wx/tglbtn.h>
#include <wx/gbsizer.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valtext.h>

#include "appcore/constants/ProgramConstants.h"
#include "appcore/text/StringHelpers.h"
#include "implantgui/ImplantGuiEvents.h"
#include "implantgui/ImplantLibraryRules.h"
#include "widgets/basics/Button2.h"
#include "widgets/basics/ToggleButton.h"
#include "widgets/managers/ToggleGroup.h"

using namespace ZenaraDental;
using ZediduGUIFramework::Basics::Button2;
using ZediduGUIFramework::Basics::ToggleButton;

namespace {

wxFont TitleFont() {
  return wxFont(8, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD, false, "Tahoma");
}

wxStaticText* WhiteText(wxWindow* parent, const wxString& label, bool title) {
  auto* text = new wxStaticText(parent, wxID_ANY, label);
  text->SetForegroundColour(*wxWHITE);
  if (title) text->SetFont(TitleFont());
  return text;
}

// Art that the provider can't supply leaves the toggle's own bitmaps in place. The best size is
// invalidated because the new bitmap may measure differently when the sizer asks.
void SetToggleArt(ToggleButton* toggle, const char* released, const char* pressed) {
  const wxBitmap normal = wxArtProvider::GetBitmap(released, "wxART_OTHER_C");
  const wxBitmap selected = wxArtProvider::GetBitmap(pressed, "wxART_OTHER_C");
  if (normal.IsOk()) {
    toggle->m_bitmapNormal = normal;
    toggle->m_bitmapHover = normal;
    toggle->m_bitmapDisabled = normal;
  }
  if (selected.IsOk()) toggle->m_bitmapSelected = selected;
  toggle->InvalidateBestSize();
  toggle->Refresh();
}

}  // namespace

// --- the factory -------------------------------------------------------------------------------

wxPanelFilterFactory::wxPanelFilterFactory(wxWindow* parent)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "panel") {}

// --- the extended view's form -----------------------------------------------------------------

wxFilterBase::wxFilterBase(wxWindow* parent) : wxPanelFilterFactory(parent) {
  SetBackgroundColour(*wxBLACK);
  auto* grid = new wxGridBagSizer(0, 0);
  grid->SetFlexibleDirection(wxBOTH);
  grid->SetNonFlexibleGrowMode(wxFLEX_GROWMODE_SPECIFIED);

  const int kNameFlags = wxALIGN_CENTER_HORIZONTAL | wxALL;
  grid->Add(WhiteText(this, _("Favorite"), true), wxGBPosition(0, 0), wxGBSpan(2, 1), kNameFlags, 2);
  grid->Add(WhiteText(this, _("Manufacturer"), true), wxGBPosition(0, 2), wxGBSpan(2, 1), kNameFlags, 2);
  grid->Add(WhiteText(this, _("Brand"), true), wxGBPosition(0, 3), wxGBSpan(2, 1), kNameFlags, 2);
  grid->Add(WhiteText(this, _("Reference"), true), wxGBPosition(0, 4), wxGBSpan(2, 1), kNameFlags, 2);
  // Each range takes two columns: the title spans both in row 0, with min and max under it in row
  // 1. Diameter has column 9, so its title covers 9 and 10, with min in 9 and max in 10, above the
  // fields that kColumns places there.
  const struct {
    const char* title;
    int column;
  } kRanges[3] = {{"Length", 6}, {"Diameter", 9}, {"Apical Diameter", 12}};
  for (const auto& range : kRanges) {
    grid->Add(WhiteText(this, wxGetTranslation(range.title), true), wxGBPosition(0, range.column),
              wxGBSpan(1, 2), wxALIGN_CENTER_HORIZONTAL | wxALIGN_BOTTOM, 0);
    grid->Add(WhiteText(this, _("min"), false), wxGBPosition(1, range.column), wxGBSpan(1, 1),
              wxALIGN_CENTER, 0);
    grid->Add(WhiteText(this, _("max"), false), wxGBPosition(1, range.column + 1), wxGBSpan(1, 1),
              wxALIGN_CENTER, 0);
  }
  m_favorite = new ToggleButton(this, ID_FAVORITE, _("Favorite"), wxDefaultPosition,
                                wxDefaultSize, 0, wxDefaultValidator, "check");
  SetToggleArt(m_favorite, "wxART_FAVORITEN", "wxART_FAVORITES");
  grid->Add(m_favorite, wxGBPosition(2, 0), wxGBSpan(1, 1), wxALIGN_CENTER, 0);
  // Grid column of each field, in the order of m_fields: field 5, the diameter minimum, goes to
  // column 9. The order must match the headings above and the index arithmetic in Collect.
  const int kColumns[9] = {2, 3, 4, 6, 7, 9, 10, 12, 13};
  for (int i = 0; i < 9; ++i) {
    m_fields[i] = new wxTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition,
                                 wxSize(i < 3 ? 50 : 40, -1), 0, wxDefaultValidator, "text");
    if (i < 3)
      grid->Add(m_fields[i], wxGBPosition(2, kColumns[i]), wxGBSpan(1, 1),
                wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL, 2);
    else
      grid->Add(m_fields[i], wxGBPosition(2, kColumns[i]), wxGBSpan(1, 1),
                wxEXPAND | wxTOP | wxBOTTOM, 2);
  }
  m_clear = new Button2(this, ID_CLEAR, _("Clear"), wxDefaultSize, "Button2");
  m_clear->SetForegroundColour(*wxWHITE);
  grid->Add(m_clear, wxGBPosition(2, 14), wxGBSpan(1, 1), wxALIGN_CENTER_VERTICAL | wxALL, 5);
  m_apply = new Button2(this, ID_APPLY, _("Apply"), wxDefaultSize, "Button2");
  m_apply->SetForegroundColour(*wxWHITE);
  grid->Add(m_apply, wxGBPosition(2, 16), wxGBSpan(1, 1), 0, 0);
  // Columns 0 and 16 keep their own width; spare width goes to those between.
  for (int column = 1; column <= 15; ++column) grid->AddGrowableCol(column);
  SetSizer(grid);
  Layout();

  m_clear->Bind(wxEVT_BUTTON, &wxFilterBase::Clear, this);
  m_apply->Bind(wxEVT_BUTTON, &wxFilterBase::Apply, this);
  m_favorite->Bind(wxEVT_TOGGLEBUTTON, &wxFilterBase::Favorite, this);
}

// Unbind needs the same event, method and object as the Bind calls of the constructor. The
// controls are child windows which the base window deletes later, so the pointers still hold here.
wxFilterBase::~wxFilterBase() {
  m_clear->Unbind(wxEVT_BUTTON, &wxFilterBase::Clear, this);
  m_apply->Unbind(wxEVT_BUTTON, &wxFilterBase::Apply, this);
  m_favorite->Unbind(wxEVT_TOGGLEBUTTON, &wxFilterBase::Favorite, this);
}

// --- the extended view ------------------------------------------------------------------------

wxFilter::wxFilter(wxWindow* parent) : wxFilterBase(parent) {
  // Each validator points to its own element of m_texts, so Validate and the TransferData calls
  // handle the whole form at once. Fields 0 to 2 take free text, 3 to 8 go through the numeric
  // filter.
  for (int i = 0; i < 9; ++i)
    m_fields[i]->SetValidator(
        wxTextValidator(i < 3 ? wxFILTER_NONE : wxFILTER_NUMERIC, &m_texts[i]));
}

// Returns false before touching either filter when validation or transfer fails, so both then keep
// the values they had. On success a blank field sets its ignore flag and a filled one clears it,
// so no flag carries over from an earlier search.
bool wxFilter::Collect() {
  if (!Validate() || !TransferDataFromWindow()) return false;
  // The skinned toggle is no standard control: read it as the form's favourite value.
  m_favoriteValue = m_favorite->GetValue();
  std::string* names[3] = {&m_lower.manufacturerName, &m_lower.brandName, &m_lower.modelName};
  bool* ignoreNames[3] = {&m_lower.ignoreManufacturer, &m_lower.ignoreBrand, &m_lower.ignoreModel};
  for (int i = 0; i < 3; ++i) {
    *names[i] = ToStdString(m_texts[i]);
    *ignoreNames[i] = m_texts[i].empty();
  }
  // Pointers to members let one loop serve all three dimensions. The numbers belong to sImplant,
  // the flags to sImplantFilter, which derives from it.
  double sImplant::*values[3] = {&sImplant::length, &sImplant::diameter, &sImplant::apicalDiameter};
  bool sImplantFilter::*ignores[3] = {&sImplantFilter::ignoreLength, &sImplantFilter::ignoreDiameter,
                                      &sImplantFilter::ignoreApicalDiameter};
  for (int i = 0; i < 3; ++i) {
    // Minimums sit at 3, 5 and 7 of m_texts, maximums at 4, 6 and 8. For the diameter i is 1, so
    // the minimum comes from 3 + 2 * 1 = 5 and the maximum from 4 + 2 * 1 = 6.
    m_lower.*values[i] = ImplantLibraryRules::ReadLocaleNumber(m_texts[3 + 2 * i]);
    m_lower.*ignores[i] = m_texts[3 + 2 * i].empty();
  }
  m_lower.favorite = m_favoriteValue;
  // The copy gives the upper filter the same names, name flags and favourite, so it must come
  // after these are set; the loop then replaces the dimensions. With a minimum length of 10 and no
  // maximum, m_lower gets length 10 and ignoreLength false, m_upper gets ignoreLength true.
  m_upper = m_lower;
  for (int i = 0; i < 3; ++i) {
    m_upper.*values[i] = ImplantLibraryRules::ReadLocaleNumber(m_texts[4 + 2 * i]);
    m_upper.*ignores[i] = m_texts[4 + 2 * i].empty();
  }
  return true;
}

sImplantFilter& wxFilter::GetFilter(sImplantFilter& out) {
  Collect();
  out = m_lower;
  return out;
}

// The lower bound goes first and the upper second; wxShortFilter::SetLastFilters relies on that
// order.
void wxFilter::GetFilters(std::vector<sImplantFilter>& out) {
  Collect();
  out = {m_lower, m_upper};
}

// The stored texts are emptied first and then pushed to the fields through the validators; the
// toggle takes no part in that transfer and is reset by hand. The ignore flags are worked out anew
// by the next Collect. No event is posted.
void wxFilter::OnClear(wxCommandEvent&) {
  m_lower.manufacturerName.clear();
  m_lower.brandName.clear();
  m_lower.modelName.clear();
  m_lower.length = m_lower.diameter = m_lower.apicalDiameter = 0.0;
  m_lower.favorite = false;
  for (wxString& text : m_texts) text.clear();
  m_favoriteValue = false;
  m_favorite->SetValue(false);
  TransferDataToWindow();
}

void wxFilter::OnApply(wxCommandEvent&) {
  Collect();
  SetApplied(true);
  PostImplantCommand(this, wxEVT_EXTENDED_FILTER_APPLY);
}

// --- the short view ---------------------------------------------------------------------------

wxShortFilter::wxShortFilter(wxWindow* parent) : wxPanelFilterFactory(parent) {
  SetBackgroundColour(*wxBLACK);
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  const char* kLabels[3] = {"Favorite", "All", "Last filter"};
  for (int i = 0; i < 3; ++i) {
    wxStaticText* label = WhiteText(this, wxGetTranslation(kLabels[i]), false);
    row->Add(label, 0, wxALL | wxALIGN_CENTER_VERTICAL, 8);
    if (i == 2) m_lastLabel = label;
    m_toggles[i] = new ToggleButton(this, wxID_ANY, wxGetTranslation(kLabels[i]),
                                    wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator,
                                    "check");
    SetToggleArt(m_toggles[i], "wxART_CHECKBOXN", "wxART_CHECKBOXS");
    row->Add(m_toggles[i], 0, wxTOP | wxBOTTOM | wxRIGHT | wxALIGN_CENTER_VERTICAL, 8);
    m_toggles[i]->Bind(wxEVT_TOGGLEBUTTON, &wxShortFilter::OnToggleClicked, this);
  }
  SetSizer(row);
  m_group.reset(new ZediduGUIFramework::Managers::ToggleGroup());
  m_group->AddButton(m_toggles[0]);
  m_group->AddButton(m_toggles[2]);
  m_group->AddButton(m_toggles[1]);
  m_group->m_release = false;
  // Copies the initial flags to the toggles, so "All" starts out selected. "Last filter" stays
  // disabled and grey until SelectLast runs, as there are no criteria to repeat yet.
  RefreshToggles();
  m_toggles[2]->Enable(false);
  m_lastLabel->SetForegroundColour(wxColour(127, 127, 127));
  Layout();
}

// The group is dropped while the toggles registered with it still exist; the base window deletes
// those later.
wxShortFilter::~wxShortFilter() {
  for (ToggleButton* toggle : m_toggles)
    toggle->Unbind(wxEVT_TOGGLEBUTTON, &wxShortFilter::OnToggleClicked, this);
  m_group.reset();
}

// OnToggleClicked does not update the flags, so GetFilters calls this before it looks at them.
void wxShortFilter::ReadToggles() {
  m_favoriteSelected = m_toggles[0]->GetValue();
  m_allSelected = m_toggles[1]->GetValue();
  m_lastSelected = m_toggles[2]->GetValue();
}

void wxShortFilter::RefreshToggles() {
  m_toggles[0]->SetValue(m_favoriteSelected);
  m_toggles[1]->SetValue(m_allSelected);
  m_toggles[2]->SetValue(m_lastSelected);
}

// The event is queued, not handled on the spot, so its receivers run after this click has been
// dealt with. Skip lets other handlers of the same click run too.
void wxShortFilter::OnToggleClicked(wxCommandEvent& event) {
  PostImplantCommand(this, wxEVT_SHORT_FILTER_APPLY);
  SetApplied(true);
  event.Skip();
}

// Gives one filter for "Favorite" or "All", two for "Last filter" and none when no toggle is on.
// If several were on, favourite would win over all, and all over last. m_current keeps the first
// filter for GetFilter, which leaves its argument alone when there is none.
void wxShortFilter::GetFilters(std::vector<sImplantFilter>& out) {
  out.clear();
  ReadToggles();
  if (m_favoriteSelected) {
    m_current = sImplantFilter(true);
    m_current.favorite = true;
    out.push_back(m_current);
  } else if (m_allSelected) {
    m_current = sImplantFilter(true);
    out.push_back(m_current);
  } else if (m_lastSelected) {
    m_current = m_last;
    out.push_back(m_last);
    out.push_back(m_lastUpper);
  }
}

sImplantFilter& wxShortFilter::GetFilter(sImplantFilter& out) {
  std::vector<sImplantFilter> filters;
  GetFilters(filters);
  if (!filters.empty()) out = m_current;
  return out;
}

// The flags have to be set before RefreshToggles, which copies them to the controls.
void wxShortFilter::SelectLast() {
  m_lastSelected = true;
  m_favoriteSelected = m_allSelected = false;
  m_toggles[2]->Enable(true);
  m_lastLabel->SetForegroundColour(*wxWHITE);
  m_lastLabel->Refresh();
  RefreshToggles();
}

void wxShortFilter::SetLastFilters(const std::vector<sImplantFilter>& filters) {
  if (filters.empty()) return;
  m_current = m_last = filters[0];
  if (filters.size() > 1) m_lastUpper = filters[1];
  SelectLast();
}

void wxShortFilter::SetLastFilter(const sImplantFilter& filter) {
  m_current = m_last = filter;
  SelectLast();
}

// --- the panel of both views ----------------------------------------------------------------------

wxFilterPanel::wxFilterPanel(wxWindow* parent)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "panel") {
  SetBackgroundColour(*wxBLACK);
  m_sizer = new wxBoxSizer(wxVERTICAL);
  m_extended = new wxFilter(this);
  m_short = new wxShortFilter(this);
  m_sizer->Add(m_short, 1, wxEXPAND | wxFIXED_MINSIZE, 0);
  m_sizer->Add(m_extended, 1, wxEXPAND | wxFIXED_MINSIZE, 0);
  // The minimum covers the larger view in each direction, so both fit after a switch: 500 by 40
  // and 300 by 60 give 500 by 60.
  const wxSize a = m_short->GetBestSize(), b = m_extended->GetBestSize();
  SetMinSize(wxSize(std::max(a.x, b.x), std::max(a.y, b.y)));
  m_switch = new Button2(this, wxID_ANY, Constants::ImplantFilter::ExtendedFilterLabel(), wxDefaultSize,
                         "Button2");
  m_sizer->Add(m_switch, 0, wxALIGN_RIGHT | wxALL, 5);
  SetSizer(m_sizer);
  ShowMode();
  m_sizer->Fit(this);
  m_switch->Bind(wxEVT_BUTTON, &wxFilterPanel::OnSwitchView, this);
  // A command event posted to a view travels up to its parent when the view doesn't handle it,
  // which is how both kinds reach this panel.
  Bind(wxEVT_EXTENDED_FILTER_APPLY, &wxFilterPanel::PostFilterApplied, this);
  Bind(wxEVT_SHORT_FILTER_APPLY, &wxFilterPanel::PostFilterApplied, this);
}

wxFilterPanel::~wxFilterPanel() {
  m_switch->Unbind(wxEVT_BUTTON, &wxFilterPanel::OnSwitchView, this);
}

// The button is labelled with the view it leads to, not the one on display. Going to the short
// view after an Apply reads the extended fields again and selects "Last filter" there, replacing
// the former choice. The closing Layout is needed because showing or hiding a sizer item does not
// move the others.
void wxFilterPanel::ShowMode() {
  if (!m_short || !m_extended || !m_switch) return;
  if (m_mode == -1) {
    m_sizer->Show(m_extended, true);
    m_sizer->Show(m_short, false);
    m_switch->SetLabel(Constants::ImplantFilter::ShortFilterLabel());
  } else {
    m_sizer->Show(m_extended, false);
    m_sizer->Show(m_short, true);
    if (m_extended->IsApplied()) {
      std::vector<sImplantFilter> filters;
      m_extended->GetFilters(filters);
      m_short->SetLastFilters(filters);
    }
    m_switch->SetLabel(Constants::ImplantFilter::ExtendedFilterLabel());
  }
  Layout();
}

void wxFilterPanel::OnSwitchView(wxCommandEvent&) {
  m_mode = m_mode == -1 ? 0 : -1;
  ShowMode();
}

void wxFilterPanel::GetFilters(std::vector<sImplantFilter>& out) {
  if (m_mode == -1)
    m_extended->GetFilters(out);
  else
    m_short->GetFilters(out);
}

void wxFilterPanel::GetFilter(sImplantFilter& out) {
  if (m_mode == -1)
    m_extended->GetFilter(out);
  else
    m_short->GetFilter(out);
}

// Posts a new event from the panel itself, so a listener need not know which view it came from.
void wxFilterPanel::PostFilterApplied(wxCommandEvent&) {
  PostImplantCommand(this, wxEVT_IMPLANT_FILTER_APPLIED);
}
