/*
 * Paints a drop-down list and its closed control by hand, with an optional icon per item. The base
 * class keeps the texts and m_bitmaps keeps the icons under the same index, so items should be
 * added through this class's Append. For each row the base class calls OnDrawBackground and then
 * OnDrawItem; the first picks the text colour and leaves it in s_nextItemColour for the second.
 * The measuring methods use the same icons, so row sizes follow what is drawn.
 */
#include "widgets/basics/BlackComboBox.h"

#include "widgets/utils/BitmapUtils.h"

#include <wx/artprov.h>
#include <wx/dcmemory.h>

#include <algorithm>

namespace ZediduGUIFramework {
namespace Basics {

// Being static, it can be written from the const drawing methods. It is shared by all instances,
// and its value is meaningful only between the two drawing calls for one row.
wxColour BlackComboBox::s_nextItemColour;

BlackComboBox::BlackComboBox(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                             const wxSize& size)
{
    Create(parent, id, pos, size);
}

bool BlackComboBox::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
{
    const bool ok = wxOwnerDrawnComboBox::Create(parent, id, wxString(), pos, size, 0, nullptr,
                                                 wxBORDER_NONE | wxCB_READONLY, wxDefaultValidator,
                                                 "bitmapComboBox");
    if (!ok)
        return false;
    m_background = *wxBLACK;
    m_showText = true;
    m_imageInControl = true;
    SetColours(wxColour(127, 127, 127), *wxWHITE, wxColour(64, 64, 64), wxColour(127, 127, 127));
    SetBackgroundColour(*wxBLACK);
    const wxBitmap arrow = wxArtProvider::GetBitmap("wxART_ARROWDOWNN", wxART_OTHER, wxDefaultSize);
    // One picture serves the normal, pressed, hover and disabled states; without it the button
    // keeps its default look.
    if (arrow.IsOk())
        SetButtonBitmaps(arrow, false, arrow, arrow, arrow);
    m_centreInControl = true;
    // The closed control follows the pointer: repaint on entry and exit.
    Bind(wxEVT_ENTER_WINDOW, [this](wxMouseEvent& e) { Refresh(false); e.Skip(); });
    Bind(wxEVT_LEAVE_WINDOW, [this](wxMouseEvent& e) { Refresh(false); e.Skip(); });
    return true;
}

void BlackComboBox::DoShowPopup(const wxRect& rect, int flags)
{
    // Started at each opening; the closing action in the header stops it again.
    m_escape.Start();
    wxOwnerDrawnComboBox::DoShowPopup(rect, flags);
}

void BlackComboBox::SetColours(const wxColour& controlText, const wxColour& highlight,
                               const wxColour& disabled, const wxColour& item)
{
    m_controlText = controlText;
    m_highlight = highlight;
    // The selected row starts out in the highlight colour; an owner wanting another must set
    // m_current after this call.
    m_current = highlight;
    m_disabledColour = disabled;
    m_item = item;
}

int BlackComboBox::Append(const wxString& text, const wxBitmap& bitmap)
{
    const int index = wxOwnerDrawnComboBox::Append(text);
    if (index >= 0) {
        // Fills gaps with null bitmaps: index 3 on an empty vector grows it to four entries.
        if (static_cast<size_t>(index) >= m_bitmaps.size())
            m_bitmaps.resize(index + 1);
        m_bitmaps[index] = bitmap;
    }
    return index;
}

wxBitmap BlackComboBox::GetItemBitmap(unsigned index) const
{
    // The range test also covers -1, which becomes a huge number as unsigned.
    return index < m_bitmaps.size() ? m_bitmaps[index] : wxBitmap();
}

int BlackComboBox::ImageAreaWidth() const
{
    int widest = 0;
    for (const wxBitmap& b : m_bitmaps) {
        if (b.IsOk())
            widest = std::max(widest, b.GetWidth());
    }
    return widest;
}

void BlackComboBox::OnDrawBackground(wxDC& dc, const wxRect& rect, int item, int flags) const
{
    dc.SetBrush(wxBrush(m_background, wxBRUSHSTYLE_SOLID));
    dc.SetPen(wxPen(m_background, 1, wxPENSTYLE_SOLID));
    dc.DrawRectangle(rect);
    // The row under the pointer is tested first, so it wins over the selected row.
    if (flags & wxODCB_PAINTING_SELECTED)
        s_nextItemColour = m_highlight;
    else if (item == GetSelection())
        s_nextItemColour = m_current;
    else
        s_nextItemColour = m_item;
}

wxString BlackComboBox::DisabledPlaceholder(wxDC& dc, int width, bool* coloured) const
{
    const int dashes = dc.GetTextExtent("---").x;
    const int space = dc.GetTextExtent(" ").x;
    // For a width of 100, dashes 12 wide and spaces 4 wide, p is 44 and 11 spaces go in front.
    // With no room to centre, the bare dashes return with coloured false, and the caller leaves
    // the text colour alone.
    const double p = width * 0.5 - dashes * 0.5;
    *coloured = false;
    wxString text = "---";
    if (p > 0 && space > 0) {
        text = wxString(' ', static_cast<size_t>(static_cast<int>(p / space))) + text;
        *coloured = true;
    }
    return text;
}

void BlackComboBox::OnDrawItem(wxDC& dc, const wxRect& rect, int item, int flags) const
{
    // -1 means no selection, and the code below needs a real row for its icon.
    if (item == -1)
        return;
    const bool control = (flags & wxODCB_PAINTING_CONTROL) != 0;
    const bool ltr = GetLayoutDirection() != wxLayout_RightToLeft;
    wxString text;
    bool recolour = false;
    bool drawText = true;
    if (!control) {
        text = GetString(item);
        dc.SetTextForeground(s_nextItemColour);
        // The choice is made by comparing colours, so the selected row's icon is recoloured too
        // while m_current equals m_highlight.
        recolour = s_nextItemColour == m_highlight;
    } else if (IsEnabled()) {
        text = GetValue();
        if (IsPointerOver(this)) {
            dc.SetTextForeground(m_highlight);
            recolour = true;
        } else {
            dc.SetTextForeground(m_controlText);
        }
        // m_showText affects the closed control only; rows in the list keep their text.
        drawText = m_showText;
    } else {
        bool coloured = false;
        text = DisabledPlaceholder(dc, rect.width, &coloured);
        if (coloured)
            dc.SetTextForeground(m_disabledColour);
        drawText = m_showText;
    }

    int textOffset = 0;
    const wxBitmap image = GetItemBitmap(static_cast<unsigned>(item));
    if (image.IsOk() && (!control || m_imageInControl)) {
        wxBitmap picture = image;
        if (recolour) {
            // A separate copy, since recolouring the shared pixels would alter the stored icon for
            // good.
            picture = image.GetSubBitmap(wxRect(image.GetSize()));
            ReplaceColour(*wxWHITE, picture, wxColour(128, 128, 128));
        }
        // Icons are centred in a column as wide as the widest: with a column of 24, an icon of 16
        // and rect.x 0, x is 8. Right to left, it is measured back from the right edge.
        const int area = ImageAreaWidth();
        const int x = ltr ? rect.x + (area - picture.GetWidth()) / 2 + 4
                          : rect.width - (area - picture.GetWidth()) / 2 - picture.GetWidth() - 4;
        const int y = rect.y + (rect.height - picture.GetHeight()) / 2;
        dc.DrawBitmap(picture, x, y, true);
        // The text starts after the icon's own width plus 9, so that 16 pixel icon puts list text
        // at 26.
        textOffset = picture.GetWidth() + 9;
    }
    if (!drawText)
        return;
    const int tw = dc.GetTextExtent(text).x;
    // List rows are not centred. In a closed control 200 wide, with offset 25 and text 75,
    // centring is 50 and the text starts at 76.
    const int centring = (m_centreInControl && control) ? (rect.width - textOffset - tw) / 2 : 0;
    const int y = rect.y + (rect.height - dc.GetCharHeight()) / 2;
    const int x = ltr ? rect.x + centring + textOffset + 1
                      : rect.width + centring - tw - textOffset - 1;
    dc.DrawText(text, x, y);
}

wxCoord BlackComboBox::OnMeasureItem(size_t item) const
{
    const wxBitmap image = GetItemBitmap(static_cast<unsigned>(item));
    // The taller of text and icon decides, each with 4 pixels to spare: text of 13 and an icon of
    // 24 give 28.
    return std::max(GetCharHeight() + 4, image.IsOk() ? image.GetHeight() + 4 : 0);
}

wxCoord BlackComboBox::OnMeasureItemWidth(size_t item) const
{
    const wxBitmap image = GetItemBitmap(static_cast<unsigned>(item));
    // Counts the whole icon column, not this icon's width: text of 60 and a column of 24 give 95,
    // or 62 for an item without an icon.
    return GetTextExtent(GetString(static_cast<unsigned>(item))).x + (image.IsOk() ? ImageAreaWidth() + 9 : 0) + 2;
}

void BlackComboBox::OnThemeChange()
{
    // The base class is not called, so a theme change leaves the control black.
    SetBackgroundColour(*wxBLACK);
}

wxSize BlackComboBox::DoGetBestSize() const
{
    // The button's height also stands in for its width in the sum below. A height of 0 becomes -1,
    // which leaves the height unspecified.
    const int buttonHeight = m_btnSize.y;
    const int width = const_cast<BlackComboBox*>(this)->GetWidestItemWidth() + GetMargins().x +
                      m_btnSpacingX + buttonHeight;
    return wxSize(width, buttonHeight == 0 ? -1 : buttonHeight);
}

}  // namespace Basics
}  // namespace ZediduGUIFramework
