/*
 * Shows implant models as table rows that can be sorted and starred. LoadDataSet walks
 * manufacturers, brands and models and asks the virtual CreateItemData for a row object per model;
 * that object copies out the texts and measures it needs for display and comparison. The extended
 * list adds the star image and two time columns. Its mouse handlers update the star or the sort
 * state first and then post a command, so a listener reads the new state back from the list. The
 * data set is borrowed: it has to stay alive while rows are shown.
 */
#include "implantgui/ImplantListCtrl.h"

#include <wx/artprov.h>
#include <wx/intl.h>

#include <algorithm>

#include "appcore/text/StringHelpers.h"
#include "implantgui/ImplantGuiEvents.h"
#include "implantgui/ImplantLibraryRules.h"
#include "implants/ImplantDataSet.h"

using namespace ZenaraDental;
using namespace ZenaraDental::DataModule;

namespace {

// Index of the plain star in the list's images; the favourite star is the next one. It stays -1
// until an extended list is constructed, and the value is shared by the lists and their rows.
int g_favoriteImageBase = -1;

struct ColumnInfo {
  const char* title;
  int format;
  int width;
};
// The six-column row reads entries 0 to 5; the extended row answers for 6 and 7 itself. Titles are
// stored untranslated and looked up when a heading is asked for, so they follow the language in
// use then.
const ColumnInfo kColumns[8] = {
    {"Manufacturer", wxLIST_FORMAT_LEFT, 100}, {"Brand", wxLIST_FORMAT_LEFT, 100},
    {"Reference", wxLIST_FORMAT_LEFT, 100},    {"Length", wxLIST_FORMAT_RIGHT, 80},
    {"Diameter", wxLIST_FORMAT_RIGHT, 80},     {"Apical Diameter", wxLIST_FORMAT_RIGHT, 80},
    {"Insert time", wxLIST_FORMAT_LEFT, 100},  {"Update time", wxLIST_FORMAT_LEFT, 100},
};

int CompareNumbers(double a, double b) { return a < b ? -1 : (a > b ? 1 : 0); }

// Null for a null row, for a row with nothing attached and for an attached object of another type,
// so callers need just one check.
ImplantLibraryCustom::CustomModel* CustomOf(ImplantModelDataRow* row) {
  return row ? dynamic_cast<ImplantLibraryCustom::CustomModel*>(row->GetAttachedObject())
             : nullptr;
}

// Brings the art to 16 by 16 pixels, the width OnLeftDown counts on when it decides whether a
// click hit the star. Art that cannot be found comes back as an invalid bitmap, unscaled.
wxBitmap StarBitmap(const char* id) {
  wxBitmap bitmap = wxArtProvider::GetBitmap(id, "wxART_OTHER_C");
  if (bitmap.IsOk() && (bitmap.GetWidth() != 16 || bitmap.GetHeight() != 16))
    bitmap = wxBitmap(bitmap.ConvertToImage().Rescale(16, 16, wxIMAGE_QUALITY_HIGH));
  return bitmap;
}

}  // namespace

// --- six-column rows --------------------------------------------------------------------------

wxImplantDataSetImplantListCtrlItemData::wxImplantDataSetImplantListCtrlItemData(
    wxImplantDataSetImplantListCtrl* list, ImplantManufacturerDataRow* m, ImplantBrandDataRow* b,
    ImplantModelDataRow* l)
    : m_list(list), m_manufacturer(m), m_brand(b), m_model(l) {
  // Null rows and unset fields are both allowed: the text then stays empty and the measure 0.0.
  // InsertColumns relies on this when it builds a row object from three nulls.
  if (m && !m->name.IsUnset()) m_manufacturerName = ToWxString(m->name.GetValue());
  if (b && !b->name.IsUnset()) m_brandName = ToWxString(b->name.GetValue());
  if (l) {
    if (!l->name.IsUnset()) m_reference = ToWxString(l->name.GetValue());
    if (!l->upperDiameter.IsUnset()) m_diameter = l->upperDiameter.GetValue();
    if (!l->lowerDiameter.IsUnset()) m_apicalDiameter = l->lowerDiameter.GetValue();
    if (!l->length.IsUnset()) m_length = l->length.GetValue();
  }
}

bool wxImplantDataSetImplantListCtrlItemData::GetColumnInfo(int column, wxString& heading,
                                                            int& format, int& width) {
  if (column >= 0 && column < 6) {
    heading = wxGetTranslation(kColumns[column].title);
    format = kColumns[column].format;
    width = kColumns[column].width;
  } else {
    // A column outside the six gets an empty heading and width -1, yet the answer is still true.
    heading.clear();
    format = wxLIST_FORMAT_LEFT;
    width = -1;
  }
  return true;
}

wxString wxImplantDataSetImplantListCtrlItemData::GetText(int column) {
  switch (column) {
    case 0: return m_manufacturerName;
    case 1: return m_brandName;
    case 2: return m_reference;
    // Two decimals whatever was stored: 11.5 reads "11.50 mm", and a length that was unset reads
    // "0.00 mm".
    case 3: return wxString::Format("%.2f mm", m_length);
    case 4: return wxString::Format("%.2f mm", m_diameter);
    case 5: return wxString::Format("%.2f mm", m_apicalDiameter);
    default: return wxString();
  }
}

// Gives the ascending order; the sort direction plays no part here. A row of another type counts
// as equal.
int wxImplantDataSetImplantListCtrlItemData::Compare(wxSortableListCtrlItemData* other,
                                                     int column) {
  auto* o = dynamic_cast<wxImplantDataSetImplantListCtrlItemData*>(other);
  if (!o) return 0;
  int r = 0;
  switch (column) {
    case 0:
      // Ties fall through to brand and then reference, so the models of one manufacturer stay
      // grouped by brand.
      r = m_manufacturerName.compare(o->m_manufacturerName);
      if (r == 0) r = m_brandName.compare(o->m_brandName);
      if (r == 0) r = m_reference.compare(o->m_reference);
      return r;
    case 1:
      r = m_brandName.compare(o->m_brandName);
      if (r == 0) r = m_reference.compare(o->m_reference);
      return r;
    case 2: return m_reference.compare(o->m_reference);
    // Measures are compared as numbers, not as their cell text: 9.0 comes before 10.0, whereas
    // "10.00 mm" would sort before "9.00 mm".
    case 3: return CompareNumbers(m_length, o->m_length);
    case 4: return CompareNumbers(m_diameter, o->m_diameter);
    case 5: return CompareNumbers(m_apicalDiameter, o->m_apicalDiameter);
    default: return wxSortableListCtrlItemData::Compare(other, column);
  }
}

// --- eight-column rows --------------------------------------------------------------------------

bool wxImplantListItemEx::GetColumnInfo(int column, wxString& heading, int& format, int& width) {
  if (column == 6 || column == 7) {
    heading = wxGetTranslation(kColumns[column].title);
    format = wxLIST_FORMAT_LEFT;
    width = 100;
    return true;
  }
  return wxImplantDataSetImplantListCtrlItemData::GetColumnInfo(column, heading, format, width);
}

wxString wxImplantListItemEx::GetText(int column) {
  if (column == 6 || column == 7) {
    ImplantLibraryCustom::CustomModel* custom = CustomOf(m_model);
    if (!custom) return wxString();
    return ImplantLibraryRules::StoredTimeText(column == 6 ? custom->insertTime
                                                           : custom->updateTime);
  }
  return wxImplantDataSetImplantListCtrlItemData::GetText(column);
}

// The image carries the favourite state: base for a plain star, base + 1 for a favourite.
// IsFavoriteRow reads it back by the same rule.
int wxImplantListItemEx::GetImage() {
  ImplantLibraryCustom::CustomModel* custom = CustomOf(m_model);
  return g_favoriteImageBase + ((custom && custom->favorite) ? 1 : 0);
}

int wxImplantListItemEx::Compare(wxSortableListCtrlItemData* other, int column) {
  auto* o = dynamic_cast<wxImplantListItemEx*>(other);
  ImplantLibraryCustom::CustomModel* mine = CustomOf(m_model);
  ImplantLibraryCustom::CustomModel* theirs = o ? CustomOf(o->m_model) : nullptr;
  if (!mine || !theirs) return 0;
  // Compares the stored values rather than the text GetText shows for them.
  if (column == 6) return ImplantLibraryRules::CompareStoredTimes(mine->insertTime, theirs->insertTime);
  if (column == 7) return ImplantLibraryRules::CompareStoredTimes(mine->updateTime, theirs->updateTime);
  return wxImplantDataSetImplantListCtrlItemData::Compare(other, column);
}

// --- the list ---------------------------------------------------------------------------------

wxImplantDataSetImplantListCtrl::wxImplantDataSetImplantListCtrl(wxWindow* parent, wxWindowID id,
                                                                 long style)
    : wxSortableListCtrl(parent, id, wxDefaultPosition, wxDefaultSize, style) {}

wxImplantDataSetImplantListCtrl::~wxImplantDataSetImplantListCtrl() { m_dataSet = nullptr; }

void wxImplantDataSetImplantListCtrl::InsertColumns() {
  // A throwaway row object describes the columns. It comes from the virtual CreateItemData, so the
  // extended list gets its eight columns; for that the call has to come after construction, when
  // the override is in force.
  std::unique_ptr<wxImplantDataSetImplantListCtrlItemData> prototype(
      CreateItemData(nullptr, nullptr, nullptr));
  wxSortableListCtrl::InsertColumns(prototype.get());
}

wxImplantDataSetImplantListCtrlItemData* wxImplantDataSetImplantListCtrl::CreateItemData(
    ImplantManufacturerDataRow* m, ImplantBrandDataRow* b, ImplantModelDataRow* l) {
  if (m && b && l) return new wxImplantDataSetImplantListCtrlItemData(this, m, b, l);
  return new wxImplantDataSetImplantListCtrlItemData(this, nullptr, nullptr, nullptr);
}

void wxImplantDataSetImplantListCtrl::WidenColumnsToFit() {
  // The columns' set widths (80 and 100 pixels) cut "Apical Diameter", the times and a long
  // reference ("Cyl 3.75 x 1..."): they are the least a column gets.
  for (int column = 0; column < GetColumnCount(); ++column) {
    // Each width is set to fit the header, then the cells, and measured after each step; the
    // largest wins. With 80 kept, 104 for the header and 60 for the cells, the column ends at 104.
    const int kept = GetColumnWidth(column);
    SetColumnWidth(column, wxLIST_AUTOSIZE_USEHEADER);
    int needed = GetColumnWidth(column);
    if (GetItemCount() > 0) {
      SetColumnWidth(column, wxLIST_AUTOSIZE);
      needed = std::max(needed, GetColumnWidth(column));
    }
    SetColumnWidth(column, std::max(kept, needed));
  }
}

// Appends without clearing, so a caller showing a new page empties the list first. On failure the
// rows inserted so far stay and the result is false.
bool wxImplantDataSetImplantListCtrl::LoadDataSet(ImplantDataSet& dataSet) {
  ImplantManufacturerCollection manufacturers;
  if (!dataSet.GetManufacturers(manufacturers)) return false;
  m_dataSet = &dataSet;
  bool ok = true;
  // No return may come between here and Thaw, or the list would stay frozen; failures therefore
  // set ok and break out loop by loop.
  Freeze();
  for (ImplantManufacturerDataRow* m : manufacturers) {
    if (!ok) break;
    ImplantBrandCollection brands;
    if (!dataSet.GetBrands(m, brands)) {
      ok = false;
      break;
    }
    for (ImplantBrandDataRow* b : brands) {
      if (!ok) break;
      ImplantModelCollection models;
      if (!dataSet.GetModels(b, models)) {
        ok = false;
        break;
      }
      for (ImplantModelDataRow* l : models) {
        wxImplantDataSetImplantListCtrlItemData* item = CreateItemData(m, b, l);
        if (!item || !InsertItem(item)) {
          // A row that was not inserted still belongs to this method.
          delete item;
          ok = false;
          break;
        }
      }
    }
  }
  Thaw();
  return ok;
}

ImplantModelDataRow* wxImplantDataSetImplantListCtrl::GetModelRow(long row) const {
  auto* item = dynamic_cast<wxImplantDataSetImplantListCtrlItemData*>(GetItemDataObject(row));
  return item ? item->GetModelRow() : nullptr;
}

bool wxImplantDataSetImplantListCtrl::DeleteRow(long row) {
  // The model is fetched before the list row goes, because afterwards the row number no longer
  // leads to it. Without a loaded data set nothing is deleted.
  ImplantModelDataRow* model = GetModelRow(row);
  if (!m_dataSet || !wxSortableListCtrl::DeleteItem(row)) return false;
  return m_dataSet->RemoveRow(model);
}

// --- the extended list ------------------------------------------------------------------------

wxImplantListEx::wxImplantListEx(wxWindow* parent)
    : wxImplantDataSetImplantListCtrl(parent, 1002, wxLC_SINGLE_SEL | wxLC_HRULES) {
  // Taken before the two images are added: with n images present, the plain star becomes n and the
  // favourite n + 1. The order of the two AddImage calls matters for that.
  g_favoriteImageBase = GetImageCount();
  AddImage(StarBitmap("wxART_FAVORITEN"), wxColour(255, 0, 255));
  AddImage(StarBitmap("wxART_FAVORITES"), wxColour(255, 0, 255));
  RowsWindow()->Bind(wxEVT_LEFT_DOWN, &wxImplantListEx::OnLeftDown, this);
  Bind(wxEVT_LIST_COL_CLICK, &wxImplantListEx::OnColumnClick, this);
}

wxWindow* wxImplantListEx::RowsWindow() {
  // The toolkit's list on this platform draws its rows in a child window, which gets the clicks.
  for (wxWindow* child : GetChildren())
    if (static_cast<void*>(child) == static_cast<void*>(m_mainWin)) return child;
  return this;
}

wxImplantListEx::~wxImplantListEx() {
  // The child windows still exist at this point; the base window destroys them later.
  RowsWindow()->Unbind(wxEVT_LEFT_DOWN, &wxImplantListEx::OnLeftDown, this);
  Unbind(wxEVT_LIST_COL_CLICK, &wxImplantListEx::OnColumnClick, this);
  m_dataSet = nullptr;
}


wxImplantDataSetImplantListCtrlItemData* wxImplantListEx::CreateItemData(
    ImplantManufacturerDataRow* m, ImplantBrandDataRow* b, ImplantModelDataRow* l) {
  if (m && b && l) return new wxImplantListItemEx(this, m, b, l);
  return new wxImplantListItemEx(this, nullptr, nullptr, nullptr);
}

// Judges by the image shown, not by the attached custom data. A row that cannot be read is no
// favourite.
bool wxImplantListEx::IsFavoriteRow(long row) {
  wxListItem item;
  item.SetId(row);
  item.SetMask(wxLIST_MASK_IMAGE);
  if (!GetItem(item)) return false;
  return item.GetImage() == g_favoriteImageBase + 1;
}

void wxImplantListEx::SetFavoriteRow(long row, bool favorite) {
  SetItemImage(row, g_favoriteImageBase + (favorite ? 1 : 0));
  if (auto* item = dynamic_cast<wxImplantListItemEx*>(GetItemDataObject(row))) {
    if (ImplantLibraryCustom::CustomModel* custom = CustomOf(item->GetModelRow()))
      custom->favorite = favorite;
  }
  // Posted last, since the panel's handler calls IsFavoriteRow to learn what to store.
  PostImplantCommand(this, wxEVT_IMPLANT_FAVORITE_CHANGED, static_cast<int>(row));
}

void wxImplantListEx::OnLeftDown(wxMouseEvent& event) {
  int flags = 0;
  const long row = HitTest(event.GetPosition(), flags);
  // The star is the row's image at the start of the first column.
  const int starEnd = 5 + 16 + 2;
  // The fallback range is x from 0 to 22 (5 + 16 + 2 = 23). It holds just while the list is not
  // scrolled sideways, as the first column moves away with scrolling.
  const bool onStar = (flags & wxLIST_HITTEST_ONITEMICON) ||
                      (event.GetX() >= 0 && event.GetX() < starEnd &&
                       GetScrollPos(wxHORIZONTAL) == 0);
  if (row >= 0 && onStar) {
    SetFavoriteRow(row, !IsFavoriteRow(row));
    // Without Skip the list does not get the click, so toggling a star leaves the selection alone.
    return;
  }
  event.Skip();
}

// Sorts nothing itself; it records the wish and posts it. Starting at column 0 ascending, a click
// on 0 gives descending, one on 3 gives 3 ascending, and a second on 3 gives descending.
void wxImplantListEx::OnColumnClick(wxListEvent& event) {
  const int column = event.GetColumn();
  if (column == m_sortColumn)
    m_sortDirection = m_sortDirection == 1 ? -1 : 1;
  else
    m_sortDirection = 1;
  m_sortColumn = column;
  PostImplantCommand(this, wxEVT_IMPLANT_SORT_REQUESTED, column);
}
