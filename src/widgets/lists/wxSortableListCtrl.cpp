/*
 * Shows row objects in a report list and sorts them by column, with an arrow in the header of the
 * sorted one. In virtual mode the objects live in m_rows and the toolkit fetches texts and images
 * through the OnGetItem callbacks; otherwise each row carries its object's pointer as item data
 * and its texts are copied in by UpdateItem. Header clicks go through ToggleSortColumn and calls
 * from code through SortItems, and both end in SortByColumn, which orders the rows with
 * CompareItems in either mode. The list owns the objects inserted into it and deletes them with
 * their rows.
 */
#include "widgets/lists/wxSortableListCtrl.h"

#include <wx/image.h>
#include <wx/imaglist.h>

#include <algorithm>
#include <string>

wxBEGIN_EVENT_TABLE(wxSortableListCtrl, wxListView)
    EVT_SIZE(wxSortableListCtrl::OnSize)
wxEND_EVENT_TABLE()

bool wxSortableListCtrlItemData::GetColumnInfo(int, wxString& heading, int& format, int& width)
{
    heading.clear();
    format = wxLIST_FORMAT_LEFT;
    width = -1;
    return true;
}

wxString wxSortableListCtrlItemData::GetText(int)
{
    return wxString();
}

int wxSortableListCtrlItemData::GetColumnImage(int)
{
    return -1;
}

wxListItemAttr* wxSortableListCtrlItemData::GetAttr(long)
{
    return nullptr;
}

namespace {

// The text as UTF-16 code units, the order the comparison uses.
std::u16string Utf16(const wxString& text)
{
    std::u16string units;
    for (wxUniChar ch : text) {
        const wxUint32 cp = ch.GetValue();
        // Code points from 0x10000 on take two units: for 0x1F600 the remainder 0xF600 gives
        // 0xD800 + 0x3D = 0xD83D and 0xDC00 + 0x200 = 0xDE00. Such a character therefore sorts
        // before 0xFF5E, although its code point is higher.
        if (cp >= 0x10000) {
            units.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
            units.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
        } else {
            units.push_back(static_cast<char16_t>(cp));
        }
    }
    return units;
}

}  // namespace

int wxSortableListCtrlItemData::Compare(wxSortableListCtrlItemData* other, int column)
{
    // Compares unit by unit, so case matters and digits are not read as numbers: "10" comes before
    // "9". A row type that needs another order must override this. The other object must not be
    // null; CompareItems sees to that.
    const int r = Utf16(GetText(column)).compare(Utf16(other->GetText(column)));
    return r > 0 ? 1 : r < 0 ? -1 : 0;
}

namespace {

// The key of the virtual-mode sort that runs now; also the guard against a nested sort.
const wxSortableListCtrl::SortKey* g_runningKey = nullptr;

// Arrows: 16 x 16, magenta background, a triangle in "#ACA899".
wxBitmap ArrowBitmap(bool up)
{
    wxImage image(16, 16);
    image.SetRGB(wxRect(0, 0, 16, 16), 255, 0, 255);
    // Five rows centred on x = 8. The up arrow grows from 1 to 9 pixels over rows 5 to 9, the down
    // arrow shrinks from 9 to 1 over rows 6 to 10; a run of 9 covers x = 4 to 12.
    for (int i = 0; i < 5; ++i) {
        const int row = up ? 5 + i : 6 + i;
        const int run = up ? 1 + 2 * i : 9 - 2 * i;
        for (int x = 8 - run / 2; x <= 8 + run / 2; ++x)
            image.SetRGB(x, row, 0xAC, 0xA8, 0x99);
    }
    return wxBitmap(image, -1);
}

// The toolkit passes the item data of two rows, which here are the object pointers, and the
// address of the key that SortByColumn keeps on its stack while the sort runs.
int wxCALLBACK NativeCompare(wxIntPtr a, wxIntPtr b, wxIntPtr key)
{
    return wxSortableListCtrl::CompareItems(reinterpret_cast<wxSortableListCtrlItemData*>(a),
                                            reinterpret_cast<wxSortableListCtrlItemData*>(b),
                                            reinterpret_cast<const wxSortableListCtrl::SortKey*>(key));
}

}  // namespace

// The other view styles are stripped and report mode is forced, because columns and their headers
// exist only there.
wxSortableListCtrl::wxSortableListCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                       const wxSize& size, long style)
    : wxListView(parent, id, pos, size,
                 (style & ~(wxLC_ICON | wxLC_SMALL_ICON | wxLC_LIST)) | wxLC_REPORT,
                 wxDefaultValidator, "listCtrl")
{
    m_sortDirection = 1;
    m_sortColumn = -1;
    DeleteAllItemData();
    CreateSortImages();
    // Binds with GetId() rather than the id argument, which may be wxID_ANY and is then replaced
    // by a generated id.
    Bind(wxEVT_LIST_COL_CLICK, &wxSortableListCtrl::OnColumnClick, this, GetId());
}

wxSortableListCtrl::~wxSortableListCtrl()
{
    DeleteAllItemData();
    delete m_sortImages;
}

void wxSortableListCtrl::OnSize(wxSizeEvent& event)
{
    // Consumed here: the toolkit's own layout runs anyway in the generic list on this platform.
    event.Skip();
}

// The one place that knows where a row's object is kept. A row out of range gives null, which the
// callbacks below turn into empty text, no image or no attribute.
wxSortableListCtrlItemData* wxSortableListCtrl::GetItemDataObject(long row) const
{
    if (IsVirtualMode())
        return row >= 0 && row < static_cast<long>(m_rows.size()) ? m_rows[row] : nullptr;
    if (row < 0 || row >= GetItemCount())
        return nullptr;
    return reinterpret_cast<wxSortableListCtrlItemData*>(GetItemData(row));
}

wxString wxSortableListCtrl::OnGetItemText(long row, long column) const
{
    wxSortableListCtrlItemData* object = GetItemDataObject(row);
    return object ? object->GetText(object->MapColumn(static_cast<int>(column))) : wxString();
}

int wxSortableListCtrl::OnGetItemImage(long row) const
{
    wxSortableListCtrlItemData* object = GetItemDataObject(row);
    return object ? object->GetImage() : -1;
}

int wxSortableListCtrl::OnGetItemColumnImage(long row, long column) const
{
    wxSortableListCtrlItemData* object = GetItemDataObject(row);
    return object ? object->GetColumnImage(object->MapColumn(static_cast<int>(column))) : -1;
}

wxListItemAttr* wxSortableListCtrl::OnGetItemAttr(long row) const
{
    wxSortableListCtrlItemData* object = GetItemDataObject(row);
    return object ? object->GetAttr(row) : nullptr;
}

// The prototype only describes the columns. An empty list gets them appended with format and
// width; a list that already has columns keeps their layout and gets new heading texts only, which
// allows headings to be renamed in place. A column whose GetColumnInfo answers false is skipped,
// and a null prototype changes nothing.
int wxSortableListCtrl::InsertColumns(wxSortableListCtrlItemData* prototype)
{
    const int existing = GetColumnCount();
    if (!prototype || prototype->GetColumnCount() < 1)
        return existing;
    for (int i = 0; i < prototype->GetColumnCount(); ++i) {
        wxString heading;
        int format = wxLIST_FORMAT_LEFT;
        int width = -1;
        if (!prototype->GetColumnInfo(prototype->MapColumn(i), heading, format, width))
            continue;
        if (existing == 0) {
            AppendColumn(heading, static_cast<wxListColumnFormat>(format), width);
        } else if (i < GetColumnCount()) {
            wxListItem item;
            item.SetMask(wxLIST_MASK_TEXT);
            item.SetText(heading);
            SetColumn(i, item);
        }
    }
    return GetColumnCount();
}

// On success the list takes ownership, so an object must be inserted once only, or it would be
// deleted twice. On false the caller still owns it. The new row goes to the end, whatever the
// current sort order, and its number is stored in index when that is given.
bool wxSortableListCtrl::InsertItem(wxSortableListCtrlItemData* object, long* index)
{
    if (!object)
        return false;
    if (IsVirtualMode()) {
        const long row = static_cast<long>(m_rows.size());
        m_rows.push_back(object);
        SetItemCount(static_cast<long>(m_rows.size()));
        if (index)
            *index = row;
        RefreshItem(row);
        return true;
    }
    wxListItem item;
    item.SetMask(wxLIST_MASK_DATA | wxLIST_MASK_TEXT);
    item.SetId(GetItemCount());
    item.SetText(wxString());
    item.SetData(object);
    const long row = wxListView::InsertItem(item);
    if (row < 0)
        return false;
    if (index)
        *index = row;
    // The row was created with an empty text, so its image and column texts are filled in here.
    UpdateItem(row, object);
    return true;
}

bool wxSortableListCtrl::UpdateItem(long row, wxSortableListCtrlItemData* object)
{
    if (IsVirtualMode()) {
        // Nothing is stored per cell in virtual mode; a repaint fetches the texts again from the
        // object.
        RefreshItem(row);
        return true;
    }
    if (!object)
        return false;
    SetItemImage(row, object->GetImage());
    for (int i = 0; i < GetColumnCount(); ++i)
        SetItem(row, i, object->GetText(object->MapColumn(i)));
    return true;
}

bool wxSortableListCtrl::DeleteItem(long row)
{
    wxSortableListCtrlItemData* object = GetItemDataObject(row);
    if (!object)
        return false;
    delete object;
    if (IsVirtualMode()) {
        m_rows.erase(m_rows.begin() + row);
        SetItemCount(static_cast<long>(m_rows.size()));
        if (!m_rows.empty())
            RefreshItems(GetTopItem(), static_cast<long>(m_rows.size()) - 1);
    } else {
        wxListView::DeleteItem(row);
    }
    const long count = GetItemCount();
    if (count > 0) {
        // The selection moves to the row that took the deleted one's place, or to the new last
        // row: deleting row 4 of 5 leaves 4 rows and selects row 3.
        const long select = std::min(row, count - 1);
        SetItemState(select, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        EnsureVisible(select);
    }
    return true;
}

bool wxSortableListCtrl::DeleteAllItemData()
{
    // The count is taken before the loop, which frees the objects but removes no rows; the rows go
    // afterwards.
    const long count = IsVirtualMode() ? static_cast<long>(m_rows.size()) : GetItemCount();
    for (long row = 0; row < count; ++row) {
        delete GetItemDataObject(row);
        // Clears the pointer at once, so that the row does not refer to a freed object while the
        // rows are being removed.
        if (!IsVirtualMode())
            SetItemPtrData(row, 0);
    }
    m_rows.clear();
    if (IsVirtualMode()) {
        SetItemCount(0);
        return true;
    }
    return DeleteAllItems();
}

int wxSortableListCtrl::CompareItems(wxSortableListCtrlItemData* a, wxSortableListCtrlItemData* b,
                                     const SortKey* key)
{
    if (!key)
        return 0;
    int r = 0;
    // Ascending order puts rows without an object first, and descending order puts them last,
    // because the sign is turned for the whole result. Two such rows count as equal.
    if (a && b)
        r = a->Compare(b, b->MapColumn(key->column));
    else if (a)
        r = 1;
    else if (b)
        r = -1;
    return key->direction < 0 ? -r : r;
}

// Arguments out of range mean "keep what is set": an invalid column keeps the current sort column,
// or takes 0 if there is none yet, and direction 0 keeps the current direction. Other directions
// are reduced to 1 or -1, the only values SortByColumn accepts.
void wxSortableListCtrl::SortItems(int column, int direction)
{
    if (column >= 0 && column < GetColumnCount())
        m_sortColumn = column;
    else if (m_sortColumn < 0)
        m_sortColumn = 0;
    if (direction != 0)
        m_sortDirection = direction > 0 ? 1 : -1;
    else if (m_sortDirection == 0)
        m_sortDirection = 1;
    SortByColumn(m_sortColumn, m_sortDirection);
}

// A new column starts ascending and the current one turns round: clicking column 2 three times
// gives 1, -1, 1. Passing -1 stands for the current column; other invalid numbers are ignored.
void wxSortableListCtrl::ToggleSortColumn(int column)
{
    if (column < 0 || column >= GetColumnCount()) {
        if (column != -1)
            return;
        column = m_sortColumn;
    }
    int direction = 1;
    if (column == m_sortColumn)
        direction = m_sortDirection == 0 ? 1 : -m_sortDirection;
    else
        m_sortColumn = column;
    m_sortDirection = direction;
    SortByColumn(m_sortColumn, direction);
}

void wxSortableListCtrl::OnColumnClick(wxListEvent& event)
{
    ToggleSortColumn(event.GetColumn());
    event.Skip();
}

void wxSortableListCtrl::SortByColumn(int column, int direction)
{
    // The arrows are cleared before the arguments are checked, so an invalid column leaves the
    // headers without one.
    for (int i = 0; i < GetColumnCount(); ++i)
        SetColumnImage(i, -1);
    if (column < 0 || column >= GetColumnCount() || (direction != 1 && direction != -1))
        return;
    // Image 0 is the up arrow for ascending order and 1 the down arrow, in the order
    // CreateSortImages adds them.
    SetColumnImage(column, direction == -1 ? 1 : 0);
    SortKey key{column, direction};
    if (!IsVirtualMode()) {
        wxListView::SortItems(NativeCompare, reinterpret_cast<wxIntPtr>(&key));
        return;
    }
    if (m_rows.empty())
        return;
    // The comparison reads the key through the global, so a sort started from within a running one
    // is not carried out; it would replace the key halfway.
    if (!g_runningKey) {
        g_runningKey = &key;
        // Rows that compare equal keep their present order, so sorting by one column and then
        // another leaves ties in the order of the first.
        std::stable_sort(m_rows.begin(), m_rows.end(),
                         [](wxSortableListCtrlItemData* a, wxSortableListCtrlItemData* b) {
                             return CompareItems(a, b, g_runningKey) < 0;
                         });
        g_runningKey = nullptr;
    }
    const long top = GetTopItem();
    // Only the visible rows are repainted, cut off at the last one: with top 10, 20 per page and
    // 15 rows, that is 10 to 14.
    const long last = std::min(top + GetCountPerPage(), static_cast<long>(m_rows.size()) - 1);
    if (last >= top)
        RefreshItems(top, last);
}

void wxSortableListCtrl::SetColumnImage(int column, int image)
{
    wxListItem item;
    item.SetMask(wxLIST_MASK_IMAGE);
    item.SetImage(image);
    SetColumn(column, item);
}

int wxSortableListCtrl::CreateSortImages()
{
    m_sortImages = new wxImageList(16, 16, true, 1);
    m_sortImages->Add(ArrowBitmap(true), wxColour(255, 0, 255));
    m_sortImages->Add(ArrowBitmap(false), wxColour(255, 0, 255));
    // SetImageList leaves ownership with this class, which is why the destructor deletes the list.
    // AssignImageList would hand it to the control and lead to a double delete.
    SetImageList(m_sortImages, wxIMAGE_LIST_SMALL);
    return m_sortImages->GetImageCount();
}

int wxSortableListCtrl::GetImageCount() const
{
    return m_sortImages ? m_sortImages->GetImageCount() : 0;
}

// Images share the list with the two arrows, so the first one added gets index 2. That index is
// what GetImage and GetColumnImage of a row object should answer; -1 means the image was not
// added.
int wxSortableListCtrl::AddImage(const wxBitmap& bitmap, const wxColour& mask)
{
    if (!m_sortImages || !bitmap.IsOk())
        return -1;
    return m_sortImages->Add(bitmap, mask);
}

int wxSortableListCtrl::AddImage(const wxImage& image, const wxColour& mask)
{
    if (!m_sortImages || !image.IsOk())
        return -1;
    const wxBitmap bitmap(image, -1);
    if (!bitmap.IsOk())
        return -1;
    return AddImage(bitmap, mask);
}

int wxSortableListCtrl::AddImage(const char* const* xpm, const wxColour& mask)
{
    if (!m_sortImages || !xpm)
        return -1;
    return AddImage(wxImage(xpm), mask);
}
