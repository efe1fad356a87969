// An owner-drawn list of bitmaps and labels on black, with skin bitmaps behind the normal,
// hovered and selected item; selection, keys and events are the toolkit's list box's.
#pragma once

#include <wx/arrstr.h>
#include <wx/bitmap.h>
#include <wx/vlbox.h>

#include <vector>

namespace ZediduGUIFramework {
namespace Basics {

class VListBox : public wxVListBox
{
public:
    VListBox() = default;
    VListBox(wxWindow* parent, const wxString& name = "VListBox");
    ~VListBox() override;

    virtual wxBitmap GetItemBitmap(size_t index) const;
    virtual void SetItemBitmap(size_t index, const wxBitmap& bitmap);
    virtual void SetBackgroundBitmaps(const wxBitmap& normal, const wxBitmap& hovered,
                                      const wxBitmap& selected, const wxBitmap& disabled);
    virtual int EstimateWidestItem() const;
    virtual int GetMaxItemWidth(size_t from, size_t to) const;
    virtual int GetItemWidth(size_t index) const;

    // Appends an item; answers its index.
    int AddItem(const wxBitmap& bitmap, const wxString& label);
    wxString GetLabel(size_t index) const { return index < m_labels.size() ? m_labels[index] : wxString(); }
    int GetHoveredItem() const { return m_hovered; }

    // The colour an item's text is drawn in now.
    wxColour GetItemTextColour(size_t index) const;

    void OnDrawItem(wxDC& dc, const wxRect& rect, size_t n) const override;
    wxCoord OnMeasureItem(size_t n) const override;
    void OnDrawBackground(wxDC& dc, const wxRect& rect, size_t n) const override;

protected:
    wxSize DoGetBestSize() const override;
    virtual void OnMotion(wxMouseEvent& event);

private:
    std::vector<wxBitmap> m_bitmaps;
    wxArrayString m_labels;
    std::vector<wxBitmap> m_backgrounds;
    int m_hovered = -1;

    wxDECLARE_DYNAMIC_CLASS(VListBox);
};

}  // namespace Basics
}  // namespace ZediduGUIFramework
