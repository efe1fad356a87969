/*
 * Builds a text button out of three pieces of art per state: two end caps and a middle tiled over
 * the width left between them. Create fills maps keyed by state, DoGetBestSize measures the normal
 * caps and the label, and Render looks up the entries for GetState at each paint, so a change of
 * state needs only a repaint.
 */
#include "widgets/basics/Button2.h"

#include "widgets/utils/BitmapUtils.h"

#include <wx/artprov.h>
#include <wx/dc.h>
#include <wx/stockitem.h>

namespace ZediduGUIFramework {
namespace Basics {

wxIMPLEMENT_DYNAMIC_CLASS(Button2, wxControl);

namespace {

// One row per state; text is a grey level used for red, green and blue alike, so 57 gives the dark
// grey (57, 57, 57).
struct PartIds
{
    int state;
    const char* left;
    const char* middle;
    const char* right;
    unsigned char text;
};

// Render indexes the maps with operator[], so a state without a row here would get empty bitmaps
// and an unset colour.
const PartIds kParts[] = {
    {Button2::STATE_NORMAL, "wxART_STDBTNLEFTN", "wxART_STDBTNMIDDLEN", "wxART_STDBTNRIGHTN", 255},
    {Button2::STATE_HOVER, "wxART_STDBTNLEFTH", "wxART_STDBTNMIDDLEH", "wxART_STDBTNRIGHTH", 255},
    {Button2::STATE_DISABLED, "wxART_STDBTNLEFTD", "wxART_STDBTNMIDDLED", "wxART_STDBTNRIGHTD", 57},
};

wxBitmap Art(const char* id)
{
    return wxArtProvider::GetBitmap(id, wxART_OTHER, wxDefaultSize);
}

}  // namespace

Button2::Button2(wxWindow* parent, wxWindowID id, const wxString& label, const wxSize& size,
                 const wxString& name)
{
    Create(parent, id, label, size, name);
}

bool Button2::Create(wxWindow* parent, wxWindowID id, const wxString& label, const wxSize& size,
                     const wxString& name)
{
    if (!CreateSkinned(parent, id, wxDefaultPosition, size, 0, wxDefaultValidator, name))
        return false;
    wxString text = label;
    if (text.empty() && wxIsStockID(id))
        text = wxGetStockLabel(id, wxSTOCK_WITH_MNEMONIC);
    // Goes past this class's own SetLabel, which would also repaint. The text keeps its ampersand;
    // Render strips it.
    wxControl::SetLabel(text);
    for (const PartIds& p : kParts) {
        m_left[p.state] = Art(p.left);
        m_middle[p.state] = Art(p.middle);
        m_right[p.state] = Art(p.right);
        m_textColour[p.state] = wxColour(p.text, p.text, p.text);
    }
    m_showLabel = false;
    m_focusFrame = false;
    SetCursor(wxCursor(wxCURSOR_HAND));
    EnableClickHandling();
    // Has to come after the label and the art: it fills an unspecified dimension from
    // DoGetBestSize, which measures both.
    SetInitialSize(size);
    return true;
}

void Button2::SetShowLabel(const bool& show)
{
    m_showLabel = show;
    Refresh(true);
}

void Button2::DrawFocusRect(wxDC& dc, const wxRect& rect)
{
    if (m_focusFrame)
        DrawInvertedFocusRect(dc, rect);
}

void Button2::SetLabel(const wxString& label)
{
    SetLabelAndRepaint(label, true);
}

bool Button2::Enable(bool enable)
{
    return EnableAndRepaint(enable);
}

int Button2::GetState() const
{
    // Tested first, so a disabled button under the pointer still looks disabled.
    if (!IsEnabled())
        return STATE_DISABLED;
    return IsHovered() ? STATE_HOVER : STATE_NORMAL;
}

wxSize Button2::DoGetBestSize() const
{
    const auto left = m_left.find(STATE_NORMAL);
    const auto right = m_right.find(STATE_NORMAL);
    if (left == m_left.end() || right == m_right.end() || !left->second.IsOk() ||
        !right->second.IsOk())
        return wxSize(80, 23);
    const wxSize text = GetTextExtent(GetLabel());
    // Caps of 5 pixels each around a 60 pixel label ask for a width of 70; the height is the
    // larger of label and left cap.
    const wxSize best(left->second.GetWidth() + right->second.GetWidth() + text.x,
                      std::max(text.y, left->second.GetHeight()));
    CacheBestSize(best);
    return best;
}

void Button2::Render(wxDC& dc, const wxSize& size)
{
    const int state = GetState();
    const wxBitmap& left = m_left[state];
    const wxBitmap& middle = m_middle[state];
    const wxBitmap& right = m_right[state];
    dc.SetTextForeground(m_textColour[state]);

    const wxColour parentColour = GetParent() ? GetParent()->GetBackgroundColour() : *wxBLACK;
    dc.SetBackground(wxBrush(parentColour, wxBRUSHSTYLE_SOLID));
    dc.Clear();
    DrawParentBackground(this, dc, parentColour);

    wxString label = GetLabel();
    // The label is measured and centred without the mnemonic mark: "&Cancel" is drawn as "Cancel".
    label.Replace("&", "");
    dc.SetFont(GetFont());
    int tw = 0;
    int th = 0;
    dc.GetTextExtent(label, &tw, &th);

    const int w = size.x;
    const int h = size.y;
    if (left.IsOk() && middle.IsOk() && right.IsOk()) {
        const int lw = left.GetWidth();
        const int rw = right.GetWidth();
        dc.DrawBitmap(left, 0, (h - left.GetHeight()) / 2, false);
        dc.DrawBitmap(right, w - rw, (h - right.GetHeight()) / 2, false);
        // With w at 100 and caps of 5, tiling starts at x 5 and covers 90 pixels. The top follows
        // the left cap, so the middle lines up with it.
        DrawBitmapTiled(dc, wxRect(lw, (h - left.GetHeight()) / 2, w - lw - rw, middle.GetHeight()),
                        middle);
    }
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc.DrawText(label, (w - tw) / 2, (h - th) / 2);
    if (FindFocus() == this)
        DrawFocusRect(dc, wxRect(size));
}

void Button2::OnClick()
{
    SendCommand(wxEVT_BUTTON, 0);
}

}  // namespace Basics
}  // namespace ZediduGUIFramework
