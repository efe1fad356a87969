/*
 * Sizes and paints an icon button from bitmaps its owner assigns to public members. Render picks
 * the bitmap from the enabled and hover state and leaves the drawing to PaintIconButton, a free
 * function that works on any window. A click ends as wxEVT_BUTTON.
 */
#include "widgets/basics/Button.h"

#include "widgets/utils/BitmapUtils.h"

#include <wx/dc.h>

namespace ZediduGUIFramework {
namespace Basics {

wxIMPLEMENT_DYNAMIC_CLASS(Button, wxControl);

Button::Button(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos,
               const wxSize& size, long style, const wxValidator& validator, const wxString& name)
{
    Create(parent, id, label, pos, size, style, validator, name);
}

bool Button::Create(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos,
                    const wxSize& size, long style, const wxValidator& validator,
                    const wxString& name)
{
    if (!CreateClickable(parent, id, label, pos, size, style, validator, name))
        return false;
    // Both switches are reset here, so an owner has to set them after Create, not before.
    m_showLabel = false;
    m_focusFrame = false;
    SetInitialSize(size);
    return true;
}

void Button::SetShowLabel(const bool& show)
{
    m_showLabel = show;
    Refresh(true);
}

void Button::UpdateBitmaps()
{
    // DoGetBestSize caches its result, so without this a new bitmap would be laid out at the old
    // size.
    InvalidateBestSize();
    Refresh(true);
}

void Button::DrawFocusRect(wxDC& dc, const wxRect& rect)
{
    if (m_focusFrame)
        DrawInvertedFocusRect(dc, rect);
}

void Button::SetLabel(const wxString& label)
{
    SetLabelAndRepaint(label, false);
}

bool Button::Enable(bool enable)
{
    return EnableAndRepaint(enable);
}

wxSize Button::DoGetBestSize() const
{
    if (!m_bitmapNormal.IsOk())
        return wxSize(24, 24);
    wxSize best = m_bitmapNormal.GetSize();
    if (m_showLabel) {
        const wxSize text = GetTextExtent(GetLabel());
        // The label goes under the bitmap, so widths compete and heights add: a 32x32 bitmap over
        // a 50x13 label asks for 50x45.
        best.x = std::max(best.x, text.x);
        best.y += text.y;
    }
    CacheBestSize(best);
    return best;
}

void PaintIconButton(wxWindow* control, wxDC& dc, const wxSize& size, const wxBitmap& bitmap,
                     bool showLabel)
{
    const wxColour parentColour = control->GetParent() ? control->GetParent()->GetBackgroundColour()
                                                       : *wxBLACK;
    if (!bitmap.IsOk()) {
        dc.SetPen(*wxRED_PEN);
        dc.SetBrush(*wxRED_BRUSH);
        dc.DrawRectangle(wxRect(size));
        return;
    }
    DrawParentBackground(control, dc, parentColour);
    int tw = 0;
    int th = 0;
    if (showLabel) {
        dc.SetFont(control->GetFont());
        dc.GetTextExtent(control->GetLabel(), &tw, &th);
    }
    // th is still 0 without a label, which centres the bitmap alone. With a control 64 high, a
    // bitmap 32 high and a label 14 high, y is 9 and the label starts at 41, leaving 9 below it.
    const int y = (size.y - th - bitmap.GetHeight()) / 2;
    const int x = (size.x - bitmap.GetWidth()) / 2;
    dc.DrawBitmap(bitmap, x, y, true);
    if (showLabel) {
        dc.SetTextForeground(*wxBLACK);
        dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
        dc.DrawText(control->GetLabel(), (size.x - tw) / 2, y + bitmap.GetHeight());
    }
}

void Button::Render(wxDC& dc, const wxSize& size)
{
    // The normal bitmap stays unless a state applies and its own bitmap is valid.
    wxBitmap bitmap = m_bitmapNormal;
    if (!IsEnabled() && m_bitmapDisabled.IsOk())
        bitmap = m_bitmapDisabled;
    else if (IsHovered() && m_bitmapHover.IsOk())
        bitmap = m_bitmapHover;
    PaintIconButton(this, dc, size, bitmap, m_showLabel);
    if (FindFocus() == this)
        DrawFocusRect(dc, wxRect(size));
}

void Button::OnClick()
{
    SendCommand(wxEVT_BUTTON, 0);
}

}  // namespace Basics
}  // namespace ZediduGUIFramework
