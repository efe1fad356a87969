// A list whose rows are whole panels, stacked vertically or side by side, with single or multiple
// selection, row-by-row scrolling and the skinned scroll bar; reports wxListEvents.
#pragma once

#include <wx/panel.h>

#include <vector>

class wxBoxSizer;

namespace ZediduGUIFramework {
namespace Basics {
class ScrollBar;
}

namespace Advanced {

class PanelListItem;

// Makes and fills the row windows of a list whose entries are data of the caller's: the list
// makes windows only for the entries in view, and gives each the entry it shows as it scrolls.
class PanelListRowSource
{
public:
    virtual ~PanelListRowSource() = default;
    // A new row on `parent` (the list's inner panel); every row of one list has the same extent.
    virtual PanelListItem* MakeRow(wxWindow* parent) = 0;
    // Fills `row` with the entry at `index` (the selected flag is the list's).
    virtual void ShowEntry(PanelListItem* row, int index) = 0;
    // The list no longer holds the entries [first, first + count): the caller's data goes too.
    virtual void EraseEntries(int first, int count) = 0;
};

class PanelList : public wxPanel
{
public:
    PanelList(wxWindow* parent, wxWindowID id, const int& orientation,
              const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL,
              const wxString& name = "PanelList");
    ~PanelList() override;

    // Without the layout update the caller lays the list out once (UpdateLayout) after adding
    // many rows: one layout and paint per row made long lists slow to fill (each layout places
    // every row, so filling a list of n rows cost n squared).
    void AddItem(PanelListItem* row, bool updateLayout = true);
    // Rows added between BeginBatch and EndBatch are laid out once, at EndBatch, and the list is
    // not repainted meanwhile: AddItem (even with its layout update) only appends. Batches nest;
    // the outermost EndBatch lays out.
    void BeginBatch();
    void EndBatch();
    bool InBatch() const { return m_batch > 0; }

    // A list of entries (thousands, say) shown through as many row windows as its view holds:
    // making a window for each entry cost seconds a thousand. With a source set (on an empty
    // list) the rows are the source's, the indexes are the entries', GetItem answers the row that
    // shows an entry (null for an entry out of view), AddItem does nothing, and DeleteItem and
    // DeleteAllItems erase entries through the source. Null goes back to rows of their own.
    void SetRowSource(PanelListRowSource* source);
    PanelListRowSource* GetRowSource() const { return m_source; }
    // The source holds `count` more entries at the end.
    void AppendEntries(int count = 1);
    // Erases the entry (through the source) and posts the delete event with its index.
    void DeleteEntry(int index);
    // The source's data changed: the rows in view (or the entry's row, when shown) are filled
    // again.
    void RefreshEntries();
    void RefreshEntry(int index);
    // Scrolls an entry into view as EnsureVisible does a row.
    void EnsureEntryVisible(int index);
    // The row windows made for the entries (however many entries there are).
    int GetRowWindowCount() const { return static_cast<int>(m_pool.size()); }
    void DeleteItem(PanelListItem* row);
    void DeleteAllItems();
    int GetItemCount() const;
    PanelListItem* GetItem(int index) const;
    int GetItemIndex(const PanelListItem* row) const;

    void SelectItem(int index);
    void DeselectItem(int index);
    void DeselectAll();
    int GetSelectedCount() const;
    int GetSelection() const;
    virtual void SetMultipleSelection(const bool& multiple) { m_multiple = multiple; }
    virtual void SetOptionFlag(const bool& flag) { m_option = flag; }

    void ScrollWindow(int dx, int dy, const wxRect* rect = nullptr) override;
    void EnsureVisible(PanelListItem* row);
    void UpdateLayout();
    bool SetBackgroundColour(const wxColour& colour) override;

    // Arithmetic of the visible rows and the scroll range.
    int VisibleRowCount(bool* allFit) const;
    int ScrollRange() const;
    int ClampScrollDelta(int delta) const;
    bool IsItemVisible(const PanelListItem* row) const;

    int GetScrollOffset() const { return m_offset; }
    int GetRowPitch() const { return m_pitch; }
    int GetFirstVisible() const { return m_firstVisible; }
    int GetPressedRow() const { return m_pressedRow; }
    Basics::ScrollBar* GetScrollBar() const { return m_scrollBar; }
    wxPanel* GetInnerPanel() const { return m_inner; }

    // Mouse handlers (rows post their presses here).
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);

protected:
    wxSize DoGetBestSize() const override;

private:
    void OnMotion(wxMouseEvent& event);
    void OnMouseWheel(wxMouseEvent& event);
    void OnInnerSize(wxSizeEvent& event);
    void OnScroll(wxScrollEvent& event);
    void UpdateFirstVisible();
    void PostListEvent(wxEventType type, int index);
    int Along(const wxSize& size) const { return m_orientation == wxVERTICAL ? size.y : size.x; }
    int ViewExtent() const { return m_orientation == wxVERTICAL ? m_viewHeight : m_viewWidth; }
    int ContentExtent() const;
    void LayoutRows();
    // Entries: gives the entries in view their rows (the row of entry i is the pool's i modulo
    // its size, so a row in view keeps its entry while the list scrolls) and places them.
    void PlaceEntryRows(bool refill);
    int EntryCapacity() const;
    int IndexOfEventObject(const wxObject* object) const;

    Basics::ScrollBar* m_scrollBar = nullptr;
    wxPanel* m_inner = nullptr;
    wxBoxSizer* m_rows = nullptr;
    bool m_option = true;
    bool m_multiple = false;
    int m_offset = 0;
    int m_pitch = 20;
    int m_border = 4;
    int m_viewWidth = 20;
    int m_viewHeight = 20;
    int m_firstVisible = 0;
    int m_orientation = wxVERTICAL;
    // The row pressed while already selected, decided at the release. Kept per list, so that a
    // press in one list and a release in another never deselect the wrong row.
    int m_pressedRow = -1;
    int m_batch = 0;
    PanelListRowSource* m_source = nullptr;
    int m_entryCount = 0;
    std::vector<char> m_entrySelected;
    std::vector<PanelListItem*> m_pool;
    std::vector<int> m_poolEntry;  // the entry each pool row shows, -1 when hidden
    int m_rowExtent = 0;
    unsigned m_showings = 0;
};

// A ready-made frame around one panel list: a header strip for buttons above it, between thin
// lines.
class ScrolledPanelEx : public wxPanel
{
public:
    ScrolledPanelEx() = default;
    bool Create(wxWindow* parent, const int& orientation, const wxSize& size,
                const wxString& name = "ScrolledPanelEx");
    bool SetBackgroundColour(const wxColour& colour) override;

    PanelList* GetList() const { return m_list; }
    wxPanel* GetHeader() const { return m_header; }
    // The frame takes `height`: the header and its lines keep theirs, the list takes the rest
    // (and scrolls its rows within it).
    void SetHeight(int height);

protected:
    PanelList* m_list = nullptr;
    wxWindow* m_slot1 = nullptr;
    wxWindow* m_slot2 = nullptr;
    wxPanel* m_header = nullptr;
    wxColour m_lineColour = wxColour(114, 114, 114);
};

}  // namespace Advanced
}  // namespace ZediduGUIFramework
