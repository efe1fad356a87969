/*
 * Lists the library's colour sets and collects the user's changes in m_entries, a working copy of
 * what the rendering manager holds. ReloadEntries fills the copy, RebuildList makes the rows and
 * the default combo from it, and both report back through Command, which changes the copy alone.
 * CommitEntries writes the copy to the manager, which happens on OK and before either way to the
 * edition page; Cancel leaves it unwritten. Colour sets are matched by key throughout, since rows
 * and combo items carry copies of their own.
 */
#include "gui/colorsets/Adjustement3dMngrSelection.h"

#include <wx/sizer.h>
#include <wx/stattext.h>

#include "gui/colorsets/ColorSetComboBox.h"
#include "gui/colorsets/ColorSetListItem.h"
#include "gui/shell/Arts.h"
#include "widgets/advanced/PanelList.h"
#include "widgets/basics/Button2.h"
#include "widgets/basics/StaticText.h"

namespace Voruzo {

namespace {
ZediduGUIFramework::Basics::Button2* PageButton(wxWindow* parent, wxWindowID id,
                                                const wxString& label) {
  auto* button = new ZediduGUIFramework::Basics::Button2(parent, id, label, wxDefaultSize, "Button2");
  button->SetForegroundColour(*wxWHITE);
  return button;
}
}  // namespace

Adjustement3dMngrSelection::Adjustement3dMngrSelection(wxWindow* parent)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "panel") {
  const VoruzoDesign::Arts* arts = VoruzoDesign::Arts::GetInstance();
  SetBackgroundColour(*wxBLACK);
  m_main = new wxBoxSizer(wxVERTICAL);
  m_title = new ZediduGUIFramework::Basics::StaticText(this, wxID_ANY,
                                                       _("Color set library for current hardware"),
                                                       wxDefaultPosition, wxDefaultSize, 0,
                                                       "StaticText");
  m_title->SetFont(arts->GetFont());
  m_title->SetForegroundColour(arts->GetTextColour());
  m_main->Add(m_title, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 10);
  m_main->Add(VoruzoDesign::CreateSeparator(this), 0, wxEXPAND, 0);

  m_listColumn = new wxBoxSizer(wxVERTICAL);
  m_list = new ZediduGUIFramework::Advanced::PanelList(this, wxID_ANY, wxVERTICAL, wxDefaultSize,
                                                       wxTAB_TRAVERSAL, "PanelList");
  // The list has proportion 1 and the default row 0, so spare height goes to the list.
  m_listColumn->Add(m_list, 1, wxEXPAND | wxALL, 5);
  m_defaultRow = new wxBoxSizer(wxHORIZONTAL);
  m_defaultLabel = new wxStaticText(this, wxID_ANY, _("Default color set:"), wxDefaultPosition,
                                    wxDefaultSize, 0, "staticText");
  m_defaultLabel->SetFont(arts->GetFont());
  m_defaultLabel->SetForegroundColour(arts->GetTextColour());
  m_defaultCombo = new ColorSetComboBox(this, wxID_ANY);
  m_defaultCombo->SetColours(*wxWHITE, *wxWHITE, wxColour(64, 64, 64), wxColour(127, 127, 127));
  m_defaultCombo->SetCursor(wxCursor(wxCURSOR_HAND));
  m_defaultCombo->m_imageInControl = false;
  m_defaultCombo->SetMaster(this);
  m_defaultRow->Add(m_defaultLabel, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  m_defaultRow->Add(m_defaultCombo, 1, wxEXPAND | wxALL, 5);
  m_listColumn->Add(m_defaultRow, 0, wxEXPAND, 5);
  m_main->Add(m_listColumn, 1, wxEXPAND, 5);
  m_main->Add(VoruzoDesign::CreateSeparator(this), 0, wxEXPAND | wxALL, 0);

  m_buttonRow = new wxBoxSizer(wxHORIZONTAL);
  m_save = PageButton(this, wxID_ANY, _("Save current color set"));
  m_ok = PageButton(this, wxID_OK, wxString());
  m_cancel = PageButton(this, wxID_CANCEL, wxString());
  // The casts give the braced list one element type, which the loop needs.
  for (wxWindow* button : {static_cast<wxWindow*>(m_save), static_cast<wxWindow*>(m_ok),
                           static_cast<wxWindow*>(m_cancel)})
    m_buttonRow->Add(button, 0, wxALL, 5);
  m_main->Add(m_buttonRow, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
  SetSizer(m_main);

  m_ok->Bind(wxEVT_BUTTON, &Adjustement3dMngrSelection::OnOK, this);
  m_cancel->Bind(wxEVT_BUTTON, &Adjustement3dMngrSelection::OnCancel, this);
  m_save->Bind(wxEVT_BUTTON, &Adjustement3dMngrSelection::OnSaveCurrent, this);
  m_defaultCombo->Bind(wxEVT_COMBOBOX, &Adjustement3dMngrSelection::OnDefaultSelected, this);
}

Adjustement3dMngrSelection::~Adjustement3dMngrSelection() {
  m_ok->Unbind(wxEVT_BUTTON, &Adjustement3dMngrSelection::OnOK, this);
  m_cancel->Unbind(wxEVT_BUTTON, &Adjustement3dMngrSelection::OnCancel, this);
  m_save->Unbind(wxEVT_BUTTON, &Adjustement3dMngrSelection::OnSaveCurrent, this);
  m_defaultCombo->Unbind(wxEVT_COMBOBOX, &Adjustement3dMngrSelection::OnDefaultSelected, this);
}

void Adjustement3dMngrSelection::ReloadEntries() {
  VoruzoRenderingManager* manager = VoruzoRenderingManager::GetInstance();
  // Without a manager the entries stay as they were.
  if (!manager) return;
  // Starts from the stored library; changes in m_entries that were not committed are lost with the
  // clear below.
  manager->Load();
  m_entries.clear();
  for (const ColorSetData& colorSet : manager->GetColorSets(false)) {
    Entry entry;
    entry.colorSet = colorSet;
    m_entries.push_back(entry);
  }
  bool hasDefault = false;
  for (const Entry& entry : m_entries) hasDefault = hasDefault || entry.colorSet.isDefault;
  // When no set is marked, the first one becomes the default: flags of false, false, false become
  // true, false, false. This is in the working copy, and reaches the manager with the next
  // CommitEntries.
  if (!hasDefault && !m_entries.empty()) m_entries.front().colorSet.isDefault = true;
}

void Adjustement3dMngrSelection::RebuildList() {
  // Cleared first, so that a rebuild still queued by ScheduleRebuild finds nothing left to do.
  m_rebuildPending = false;
  m_list->DeleteAllItems();
  m_defaultCombo->Clear();
  int defaultItem = -1;
  for (const Entry& entry : m_entries) {
    // Deleted entries stay in m_entries, out of sight, because CommitEntries needs their keys to
    // remove them from the library.
    if (entry.deleted) continue;
    const int item = m_defaultCombo->Append(wxString::FromUTF8(entry.colorSet.label), wxNullBitmap);
    // The combo owns this object and frees it when cleared. The item carries its colour set
    // because its index may differ from the entry's: with the first of three entries deleted, the
    // second is item 0.
    m_defaultCombo->SetClientObject(item, new ClientData(entry.colorSet));
    // Holds the combo index, not the entry index; if several sets are marked, the first visible
    // one wins.
    if (defaultItem < 0 && entry.colorSet.isDefault) defaultItem = item;
    auto* row = new ColorSetListItem(m_list);
    row->SetMaster(this);
    row->SetColorSet(entry.colorSet);
    m_list->AddItem(row);
  }
  // Falls back to the first item when the default set is among the deleted ones; an empty combo
  // has no item to select, hence the count check.
  if (m_defaultCombo->GetCount() > 0) m_defaultCombo->SetSelection(defaultItem < 0 ? 0 : defaultItem);
  Layout();
}

void Adjustement3dMngrSelection::CommitEntries() {
  VoruzoRenderingManager* manager = VoruzoRenderingManager::GetInstance();
  if (!manager) return;
  // Writes all entries, changed or not, so what the manager held for these keys is replaced.
  for (const Entry& entry : m_entries) {
    if (entry.deleted)
      manager->RemovePalette(entry.colorSet.key);
    else
      manager->SetColorSet(entry.colorSet);
  }
  // Saved before loading again, as a load first would bring back the state before these changes.
  manager->Save();
  manager->Load();
}

// Puts the rebuild off until the current event is handled: Command is called from a row or the
// combo, and rebuilding at once would remove the row whose handler is still running. Requests made
// meanwhile are joined, so two deletions in one event give one rebuild.
void Adjustement3dMngrSelection::ScheduleRebuild() {
  if (m_rebuildPending) return;
  m_rebuildPending = true;
  CallAfter([this] {
    // RebuildList may have run in between, for instance on a page switch; the list is then up to
    // date.
    if (m_rebuildPending) RebuildList();
  });
}

// Applies a command of a row or the combo to the entry with the same key; an unknown key changes
// nothing on a delete or a favourite toggle. Returns true for the favourite toggle alone, the one
// change of the entries here that queues no rebuild.
bool Adjustement3dMngrSelection::Command(int command, const ColorSetData& colorSet) {
  auto find = [this, &colorSet]() -> Entry* {
    for (Entry& entry : m_entries)
      if (entry.colorSet.key == colorSet.key) return &entry;
    return nullptr;
  };
  switch (command) {
    case kEdit:
      // Pending deletions, favourites and the default are stored before leaving, because coming
      // back to this page reloads the entries and would lose them.
      CommitEntries();
      // The page's entry, not the row's copy: a favourite toggled on the row since the list was
      // built is in the entry only.
      if (const Entry* entry = find()) m_working = entry->colorSet;
      else m_working = colorSet;
      // The host fetches m_working through GetWorkingColorSet during this call, so it has to be
      // set by now.
      if (m_host) m_host->Execute(Adjustement3d::IHost::kEditEntry);
      return false;
    case kDelete:
      if (Entry* entry = find()) entry->deleted = true;
      ScheduleRebuild();
      return false;
    case kToggleFavourite:
      if (Entry* entry = find()) entry->colorSet.isFavorite = !entry->colorSet.isFavorite;
      return true;
    case kMakeDefault:
      // Sets and clears in one pass: with a as default among a, b and c, choosing c leaves false,
      // false, true. A key that matches no entry would clear them all.
      for (Entry& entry : m_entries) entry.colorSet.isDefault = entry.colorSet.key == colorSet.key;
      ScheduleRebuild();
      return false;
    default:
      return false;
  }
}

void Adjustement3dMngrSelection::OnOK(wxCommandEvent& event) {
  // Stored before the host is told, as kOK ends the dialog.
  CommitEntries();
  if (m_host) m_host->Execute(Adjustement3d::IHost::kOK);
  event.Skip();
}

// Drops what changed since the last commit; changes already stored on the way to the edition page
// remain in the library.
void Adjustement3dMngrSelection::OnCancel(wxCommandEvent& event) {
  if (m_host) m_host->Execute(Adjustement3d::IHost::kCancel);
  event.Skip();
}

void Adjustement3dMngrSelection::OnSaveCurrent(wxCommandEvent& event) {
  // Same reason as for kEdit: the entries are read anew when the page is shown again.
  CommitEntries();
  if (m_host) m_host->Execute(Adjustement3d::IHost::kSaveCurrent);
  event.Skip();
}

void Adjustement3dMngrSelection::OnDefaultSelected(wxCommandEvent& event) {
  const int item = m_defaultCombo->GetSelection();
  // Without a selection, or with an item that carries no ClientData, the default stays as it is.
  if (item != wxNOT_FOUND)
    if (auto* data = dynamic_cast<ClientData*>(m_defaultCombo->GetClientObject(item)))
      Command(kMakeDefault, ColorSetData(data->GetColorSet()));
  event.Skip();
}

}  // namespace Voruzo
