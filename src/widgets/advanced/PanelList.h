// A list whose rows are whole panels, stacked vertically or side by side, with single or multiple
// selection, row-by-row scrolling and the skinned scroll bar; reports wxListEvents.
#pragma once

#include <wx/panel.h>

class wxBoxSizer;

namespace ZediduGUIFramework {
namespace Basics {
class ScrollBar;
}

namespace Advanced {

class PanelListItem;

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

protected:
    PanelList* m_list = nullptr;
    wxWindow* m_slot1 = nullptr;
    wxWindow* m_slot2 = nullptr;
    wxPanel* m_header = nullptr;
    wxColour m_lineColour = wxColour(114, 114, 114);
};

}  // namespace Advanced
}  // namespace ZediduGUIFramework
