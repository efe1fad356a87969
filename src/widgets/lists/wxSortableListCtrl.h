// A report list whose rows are backed by row objects that supply their cells and compare
// themselves; a header click sorts by that column, a second click reverses; normal and virtual
// (wxLC_VIRTUAL) modes.
#pragma once

#include <wx/listctrl.h>

#include <vector>

class wxImageList;

// One row of a wxSortableListCtrl.
class wxSortableListCtrlItemData
{
public:
    virtual ~wxSortableListCtrlItemData() = default;
    virtual int GetColumnCount() = 0;
    virtual bool GetColumnInfo(int column, wxString& heading, int& format, int& width);
    virtual wxString GetText(int column);
    virtual int MapColumn(int column) { return column; }
    virtual int GetImage() { return -1; }
    virtual int GetColumnImage(int column);
    virtual wxListItemAttr* GetAttr(long row);
    // 1 when this row's text of the column sorts after the other's, -1 before, 0 equal (code
    // units compared, case-sensitive, no locale).
    virtual int Compare(wxSortableListCtrlItemData* other, int column);
};

class wxSortableListCtrl : public wxListView
{
public:
    struct SortKey
    {
        int column;
        int direction;
    };

    wxSortableListCtrl() = default;
    wxSortableListCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                       const wxSize& size = wxDefaultSize, long style = wxLC_REPORT);
    ~wxSortableListCtrl() override;

    wxSortableListCtrlItemData* GetItemDataObject(long row) const;
    // Takes ownership on success.
    bool InsertItem(wxSortableListCtrlItemData* object, long* index = nullptr);
    bool UpdateItem(long row, wxSortableListCtrlItemData* object);
    bool DeleteItem(long row);
    bool DeleteAllItemData();
    int InsertColumns(wxSortableListCtrlItemData* prototype);

    void SortItems(int column, int direction);
    void SortByColumn(int column, int direction);
    void ToggleSortColumn(int column);
    void OnColumnClick(wxListEvent& event);
    void SetColumnImage(int column, int image);

    int CreateSortImages();
    int GetImageCount() const;
    int AddImage(const wxBitmap& bitmap, const wxColour& mask);
    int AddImage(const wxImage& image, const wxColour& mask);
    int AddImage(const char* const* xpm, const wxColour& mask);

    int GetSortColumn() const { return m_sortColumn; }
    int GetSortDirection() const { return m_sortDirection; }

    static int CompareItems(wxSortableListCtrlItemData* a, wxSortableListCtrlItemData* b,
                            const SortKey* key);

protected:
    wxString OnGetItemText(long row, long column) const override;
    int OnGetItemImage(long row) const override;
    int OnGetItemColumnImage(long row, long column) const override;
    wxListItemAttr* OnGetItemAttr(long row) const override;

private:
    bool IsVirtualMode() const { return HasFlag(wxLC_VIRTUAL); }
    void OnSize(wxSizeEvent& event);

    int m_sortDirection = 1;
    int m_sortColumn = -1;
    wxImageList* m_sortImages = nullptr;
    std::vector<wxSortableListCtrlItemData*> m_rows;

    wxDECLARE_EVENT_TABLE();
};
