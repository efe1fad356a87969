/*
 * Holds a bitmap and a label for each row in two parallel arrays and draws the rows itself over
 * the toolkit's scrolling list. AddItem grows both arrays and then the row count, after which the
 * toolkit asks OnMeasureItem for heights and OnDrawItem for the painting. Mouse movement stores
 * the hovered row, which together with the toolkit's selection chooses the background bitmap and
 * the text colour. The best width is measured from the items, by sampling when the list is long.
 */
#include "widgets/basics/VListBox.h"

#include "widgets/utils/BitmapUtils.h"

#include <wx/dc.h>

#include <algorithm>

namespace ZediduGUIFramework {
namespace Basics {

wxIMPLEMENT_DYNAMIC_CLASS(VListBox, wxVListBox);

VListBox::VListBox(wxWindow* parent, const wxString& name)
{
    Create(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, name);
    m_hovered = -1;
    m_backgrounds.assign(4, wxBitmap());
    SetBackgroundColour(*wxBLACK);
    Bind(wxEVT_MOTION, &VListBox::OnMotion, this);
}

VListBox::~VListBox()
{
    Unbind(wxEVT_MOTION, &VListBox::OnMotion, this);
}

wxBitmap VListBox::GetItemBitmap(size_t index) const
{
    return index < m_bitmaps.size() ? m_bitmaps[index] : wxBitmap();
}

void VListBox::SetItemBitmap(size_t index, const wxBitmap& bitmap)
{
    if (index < m_bitmaps.size())
        m_bitmaps[index] = bitmap;
}

void VListBox::SetBackgroundBitmaps(const wxBitmap& normal, const wxBitmap& hovered,
                                    const wxBitmap& selected, const wxBitmap& disabled)
{
    m_backgrounds.clear();
    m_backgrounds.resize(4);
    m_backgrounds[0] = normal;
    m_backgrounds[1] = hovered;
    m_backgrounds[2] = selected;
    m_backgrounds[3] = disabled;
}

int VListBox::AddItem(const wxBitmap& bitmap, const wxString& label)
{
    m_bitmaps.push_back(bitmap);
    m_labels.Add(label);
    // The count goes up only after both arrays have grown, so a row measured from here on finds
    // its bitmap and label.
    SetItemCount(m_labels.size());
    return static_cast<int>(m_labels.size()) - 1;
}

int VListBox::GetItemWidth(size_t index) const
{
    const wxBitmap bitmap = GetItemBitmap(index);
    const int bw = bitmap.IsOk() ? bitmap.GetWidth() : 0;
    // The 9 is three gaps of 3: before the bitmap, between bitmap and text, and after the text,
    // matching the offsets 3 and 6 in OnDrawItem.
    return bw + GetTextExtent(GetLabel(index)).x + 9;
}

int VListBox::GetMaxItemWidth(size_t from, size_t to) const
{
    if (from == to)
        return 0;
    const_cast<VListBox*>(this)->OnGetRowsHeightHint(from, to);
    int widest = 0;
    for (size_t i = from; i < to; ++i)
        widest = std::max(widest, GetItemWidth(i));
    return widest;
}

int VListBox::EstimateWidestItem() const
{
    const size_t c = m_labels.size();
    if (c < 30)
        return GetMaxItemWidth(0, c);
    // From 30 items on, only ten at each end and ten in the middle are measured: 100 items give 0
    // to 9, 45 to 54 and 90 to 99. With exactly 30 the three runs meet without overlap and cover
    // the list; in a longer one a wider item between them is not counted.
    const size_t middle = c / 2 - 5;
    return std::max({GetMaxItemWidth(0, 10), GetMaxItemWidth(c - 10, c),
                     GetMaxItemWidth(middle, middle + 10)});
}

wxSize VListBox::DoGetBestSize() const
{
    return wxSize(EstimateWidestItem(), static_cast<int>(EstimateTotalHeight()) + 3);
}

wxColour VListBox::GetItemTextColour(size_t index) const
{
    if (IsSelected(index))
        return wxColour(56, 165, 242);
    if (static_cast<int>(index) == m_hovered)
        return wxColour(112, 153, 176);
    return wxColour(100, 102, 103);
}

void VListBox::OnDrawItem(wxDC& dc, const wxRect& rect, size_t n) const
{
    if (n == static_cast<size_t>(wxNOT_FOUND) || n >= m_labels.size())
        return;
    const wxBitmap bitmap = GetItemBitmap(n);
    if (!bitmap.IsOk())
        return;
    int background = 0;
    if (IsSelected(n))
        background = 2;
    else if (static_cast<int>(n) == m_hovered)
        background = 1;
    dc.SetFont(GetFont());
    dc.SetTextForeground(GetItemTextColour(n));
    wxBitmap picture = bitmap;
    if (background < static_cast<int>(m_backgrounds.size()) && m_backgrounds[background].IsOk()) {
        // Blends into a copy, since ScreenBlend writes into its first argument and the stored
        // background must stay unchanged for the next item.
        picture = m_backgrounds[background].GetSubBitmap(wxRect(m_backgrounds[background].GetSize()));
        ScreenBlend(picture, bitmap);
    }
    dc.DrawBitmap(picture, rect.x + 3, rect.y + 3 + (rect.height - bitmap.GetHeight()) / 2, true);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc.DrawText(m_labels[n], rect.x + bitmap.GetWidth() + 6,
                rect.y + 3 + (rect.height - dc.GetCharHeight()) / 2);
}

wxCoord VListBox::OnMeasureItem(size_t n) const
{
    const wxBitmap bitmap = GetItemBitmap(n);
    return (bitmap.IsOk() ? bitmap.GetHeight() : GetCharHeight()) + 6;
}

// Left empty so that the toolkit does not paint its own selection background; OnDrawItem shows the
// selection through bitmap and text colour.
void VListBox::OnDrawBackground(wxDC&, const wxRect&, size_t) const
{
}

void VListBox::OnMotion(wxMouseEvent& event)
{
    const int item = VirtualHitTest(event.GetPosition().y);
    if (item != wxNOT_FOUND) {
        const int previous = m_hovered;
        m_hovered = item;
        // Both rows need a repaint, the old one to lose the hover look and the new one to gain it.
        // The old index is checked because the list may have shrunk since it was stored.
        if (previous >= 0 && previous < static_cast<int>(GetItemCount()))
            RefreshRow(previous);
        RefreshRow(item);
    }
    event.Skip();
}

}  // namespace Basics
}  // namespace ZediduGUIFramework
