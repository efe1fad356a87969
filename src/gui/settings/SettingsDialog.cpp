/*
 * Builds the preferences pages and runs the save, apply and cancel protocol over them. CreatePages
 * ends by storing a memento of each page's setting; OK saves the settings and drops the mementos,
 * Apply saves and keeps them, and Cancel loads them back. m_finished records that OK or Cancel has
 * run, so that a later close or the destructor does not touch mementos that are gone. Selecting
 * the units page hands its unit to the other pages.
 */
#include "gui/settings/SettingsDialog.h"

#include <wx/intl.h>
#include <wx/sizer.h>

#include "appcore/params/VoruzoParamAdvance.h"
#include "gui/settings/SettingsPage.h"
#include "gui/settings/SettingsPageUnits.h"
#include "gui/shell/Arts.h"

namespace Voruzo {

namespace {
struct PageRow {
  const char* caption;
  const char* art;
  int kind;
};
// The row order is the page order. The units row must stay at index 3 to match kUnitsPosition, and
// the Advance row must stay last, because CreatePages leaves it out by stopping after
// kAlwaysShownPages rows.
const PageRow kPageRows[] = {
    {"Application", "wxART_SETTINGS", VoruzoSettingsPage::kApplication},
    {"3D Scene", "wxART_ADJUSTMENT3D", VoruzoSettingsPage::k3DScene},
    {"Colours", "wxART_COLOURS", VoruzoSettingsPage::kColours},
    {"Units", "wxART_FUNCTIONMEASURE", VoruzoSettingsPage::kUnits},
    {"Templates", "wxART_TEMPLATE4VIEWS3DTOPRIGHT", VoruzoSettingsPage::kTemplates},
    {"MPR", "wxART_ADJUSTMENTMPR", VoruzoSettingsPage::kMPR},
    {"Views orientations", "wxART_FUNCTIONORIENTATION", VoruzoSettingsPage::kViewOrientation},
    {"Export", "wxART_FUNCTIONSCREENSHOT", VoruzoSettingsPage::kExport},
    {"Advance", "wxART_SETTINGS", VoruzoSettingsPage::kAdvance},
};
const int kAlwaysShownPages = 8;
}  // namespace

SettingsDialog::SettingsDialog(wxWindow* parent, const wxString& title, const wxString& name)
    : ZediduGUIFramework::Advanced::SettingsDialog(parent, title, name) {
  SetBackgroundImage(VoruzoDesign::Arts::GetInstance()->GetBlackPanel());
  CreatePages();
  // The window manager's close (and any other close) is a Cancel.
  Bind(wxEVT_CLOSE_WINDOW, &SettingsDialog::OnClose, this);
}

SettingsDialog::~SettingsDialog() {
  Unbind(wxEVT_CLOSE_WINDOW, &SettingsDialog::OnClose, this);
  // Destroyed without OK or Cancel (the owner went away): leave no copies behind.
  if (!m_finished)
    for (VoruzoSettingsPage* page : m_pages) page->RemoveMemento();
}

void SettingsDialog::CreatePages() {
  ZenaraDental::VoruzoParamAdvance advance;
  advance.Load(wxString());
  const bool withAdvance = advance.Get(ZenaraDental::VoruzoParamAdvance::SettingPage);
  const int rows = withAdvance ? kAlwaysShownPages + 1 : kAlwaysShownPages;
  for (int i = 0; i < rows; ++i) {
    VoruzoSettingsPage* page = VoruzoSettingsPage::CreatePage(this, wxID_ANY, kPageRows[i].kind);
    if (!page) continue;
    AddPage(wxGetTranslation(kPageRows[i].caption), page, kPageRows[i].art);
    m_pages.push_back(page);
  }
  // The base fits the dialog to the page shown while adding; every page must fit the area.
  wxSize largest;
  // Width and height grow separately: pages of 300x200 and 250x260 give 300x260.
  for (VoruzoSettingsPage* page : m_pages) largest.IncTo(page->GetBestSize());
  for (VoruzoSettingsPage* page : m_pages) page->SetMinSize(largest);
  if (GetSizer()) GetSizer()->Fit(this);
  Centre(wxBOTH);
  SelectPage(0);
  // Taken before the user can edit anything, so the mementos hold the settings as they were at
  // opening.
  for (VoruzoSettingsPage* page : m_pages) page->SaveMemento();
}

void SettingsDialog::ConnectPages(const std::vector<ZenaraDental::VoruzoGraphicalObject*>& objects) {
  for (VoruzoSettingsPage* page : m_pages)
    for (ZenaraDental::VoruzoGraphicalObject* object : objects)
      if (object) page->ConnectTo(object);
}

VoruzoSettingsPage* SettingsDialog::GetSettingsPage(int position) const {
  return position >= 0 && position < static_cast<int>(m_pages.size()) ? m_pages[position] : nullptr;
}

void SettingsDialog::ApplyPages(bool removeMementos) {
  for (VoruzoSettingsPage* page : m_pages) {
    page->SaveParameter(wxString());
    if (removeMementos) page->RemoveMemento();
  }
}

void SettingsDialog::OnOK() {
  ApplyPages(true);
  m_finished = true;
}

// The mementos stay as taken at opening, so a Cancel after one or more Applies goes back to the
// state before all of them.
void SettingsDialog::OnApply() { ApplyPages(false); }

void SettingsDialog::OnCancel() {
  // After OK the mementos are removed, and a close that arrives then must not try to restore them.
  if (m_finished) return;
  for (VoruzoSettingsPage* page : m_pages) {
    page->LoadMemento();
    // Saving after loading the memento also broadcasts the restored setting, which undoes what an
    // earlier Apply had sent out. The memento can go only after that.
    page->SaveParameter(wxString());
    page->RemoveMemento();
  }
  m_finished = true;
}

void SettingsDialog::OnClose(wxCloseEvent& event) {
  OnCancel();
  // A modal dialog must leave its modal loop through EndModal; otherwise the default close
  // handling goes on.
  if (IsModal()) {
    EndModal(wxID_CANCEL);
  } else {
    event.Skip();
  }
}

void SettingsDialog::OnPageChanged(const int& currentPage, const int&) {
  if (currentPage != kUnitsPosition) return;
  auto* units = dynamic_cast<VoruzoSettingsPageUnits*>(GetSettingsPage(currentPage));
  if (!units) return;
  // The loop also reaches the units page itself, where SetParameter returns at once because the
  // unit is the same.
  const ZenaraDental::VoruzoParamUnits unit = units->GetUnits();
  for (VoruzoSettingsPage* page : m_pages) page->SetParameter(unit);
}

}  // namespace Voruzo
