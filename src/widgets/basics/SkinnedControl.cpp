/*
 * Paints a control through a cached off-screen bitmap and turns mouse and key input into clicks.
 * CreateSkinned must run first, as it makes the window and connects painting, hover and focus;
 * CreateClickable adds press handling on top. A paint asks RenderBitmap for the picture, which
 * calls the derived class's Render only when the cache no longer matches. State changes go through
 * Refresh, which marks that cache stale, and press handlers end in OnClick, from which a subclass
 * can raise its event with SendCommand.
 */
#include "widgets/basics/SkinnedControl.h"

#include "widgets/utils/BitmapUtils.h"

#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>

namespace ZediduGUIFramework {
namespace Basics {

SkinnedControl::~SkinnedControl()
{
    // The toolkit does not allow a window to be destroyed while it still holds the mouse capture,
    // which happens when a control dies during a press.
    if (HasCapture())
        ReleaseMouse();
}

bool SkinnedControl::CreateSkinned(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                   const wxSize& size, long style, const wxValidator& validator,
                                   const wxString& name)
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    if (!wxControl::Create(parent, id, pos, size, style | wxBORDER_NONE, validator, name))
        return false;
    Bind(wxEVT_PAINT, &SkinnedControl::OnPaint, this);
    Bind(wxEVT_ENTER_WINDOW, &SkinnedControl::OnHoverChange, this);
    Bind(wxEVT_LEAVE_WINDOW, &SkinnedControl::OnHoverChange, this);
    Bind(wxEVT_SET_FOCUS, &SkinnedControl::OnFocusChange, this);
    Bind(wxEVT_KILL_FOCUS, &SkinnedControl::OnFocusChange, this);
    return true;
}

bool SkinnedControl::CreateClickable(wxWindow* parent, wxWindowID id, const wxString& label,
                                     const wxPoint& pos, const wxSize& size, long style,
                                     const wxValidator& validator, const wxString& name)
{
    if (!CreateSkinned(parent, id, pos, size, style, validator, name))
        return false;
    // The qualified call goes straight to the toolkit's label and bypasses any SetLabel override
    // of a derived class.
    wxControl::SetLabel(label);
    SetCursor(wxCursor(wxCURSOR_HAND));
    EnableClickHandling();
    return true;
}

void SkinnedControl::SetLabelAndRepaint(const wxString& label, bool sizeFollowsLabel)
{
    Freeze();
    wxControl::SetLabel(label);
    if (sizeFollowsLabel)
        InvalidateBestSize();
    Refresh(true);
    Thaw();
}

bool SkinnedControl::EnableAndRepaint(bool enable)
{
    Freeze();
    const bool result = wxControl::Enable(enable);
    Refresh(true);
    Thaw();
    return result;
}

void SkinnedControl::EnableClickHandling()
{
    // The flag keeps a repeated call from binding the same handlers twice.
    if (m_clicks)
        return;
    m_clicks = true;
    Bind(wxEVT_LEFT_DOWN, &SkinnedControl::OnLeftDown, this);
    // The second press of a quick pair arrives as a double click instead of a left down, so
    // without this binding fast clicking would lose every other click.
    Bind(wxEVT_LEFT_DCLICK, &SkinnedControl::OnLeftDown, this);
    Bind(wxEVT_LEFT_UP, &SkinnedControl::OnLeftUp, this);
    Bind(wxEVT_MOTION, &SkinnedControl::OnMotion, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &SkinnedControl::OnCaptureLost, this);
    Bind(wxEVT_KEY_DOWN, &SkinnedControl::OnKeyDown, this);
}

void SkinnedControl::Refresh(bool eraseBackground, const wxRect* rect)
{
    // The comparison in RenderBitmap knows nothing of labels, values or press state, so this mark
    // is what makes such changes visible. Even a refresh of a small rect redraws the whole
    // picture.
    m_cacheDirty = true;
    wxControl::Refresh(eraseBackground, rect);
}

bool SkinnedControl::SetFont(const wxFont& font)
{
    m_cacheDirty = true;
    return wxControl::SetFont(font);
}

wxBitmap SkinnedControl::RenderBitmap()
{
    const wxSize size = GetClientSize();
    // An empty client area gives an invalid bitmap, which OnPaint checks for before drawing.
    if (size.x <= 0 || size.y <= 0)
        return wxBitmap();
    const wxRect rect = GetScreenRect();
    const bool hover = IsHovered();
    const bool focus = FindFocus() == this;
    const bool enabled = IsEnabled();
    // The screen rectangle is compared because the picture may contain the parent's skin, which
    // differs by position. Comparing the enabled state also catches a parent being disabled, which
    // does not pass through EnableAndRepaint.
    if (!m_cacheDirty && m_cache.IsOk() && rect == m_cacheRect && hover == m_cacheHover &&
        focus == m_cacheFocus && enabled == m_cacheEnabled && m_cache.GetSize() == size)
        return m_cache;
    wxBitmap bitmap(size.x, size.y, -1);
    {
        wxMemoryDC dc(bitmap);
        dc.SetFont(GetFont());
        Render(dc, size);
        dc.SelectObject(wxNullBitmap);
    }
    m_cache = bitmap;
    // Cleared after Render, so a Refresh made from inside Render would lose its mark here.
    m_cacheDirty = false;
    m_cacheRect = rect;
    m_cacheHover = hover;
    m_cacheFocus = focus;
    m_cacheEnabled = enabled;
    return bitmap;
}

void SkinnedControl::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    PrepareDC(dc);
    const wxBitmap bitmap = RenderBitmap();
    if (bitmap.IsOk())
        dc.DrawBitmap(bitmap, 0, 0, true);
}

bool SkinnedControl::IsHovered() const
{
    return IsPointerOver(this);
}

void SkinnedControl::OnHoverChange(wxMouseEvent& event)
{
    Refresh(false);
    event.Skip();
}

void SkinnedControl::OnFocusChange(wxFocusEvent& event)
{
    Refresh(false);
    event.Skip();
}

void SkinnedControl::OnLeftDown(wxMouseEvent& event)
{
    if (!IsEnabled())
        return;
    if (AcceptsFocus())
        SetFocus();
    m_pressed = true;
    m_pressInside = true;
    // With the capture, motion and the release reach this control even when the pointer has left
    // it.
    if (!HasCapture())
        CaptureMouse();
    Refresh(false);
}

void SkinnedControl::OnMotion(wxMouseEvent& event)
{
    if (m_pressed) {
        const bool inside = wxRect(GetClientSize()).Contains(event.GetPosition());
        // Repaints only when the pointer crosses the edge, not on each move.
        if (inside != m_pressInside) {
            m_pressInside = inside;
            Refresh(false);
        }
    }
    event.Skip();
}

void SkinnedControl::OnLeftUp(wxMouseEvent& event)
{
    if (!m_pressed) {
        event.Skip();
        return;
    }
    // The press ends before OnClick runs, so a click handler sees the control released and without
    // capture. A release outside the client area cancels the click.
    m_pressed = false;
    if (HasCapture())
        ReleaseMouse();
    const bool inside = wxRect(GetClientSize()).Contains(event.GetPosition());
    Refresh(false);
    if (inside && IsEnabled())
        OnClick();
}

void SkinnedControl::OnCaptureLost(wxMouseCaptureLostEvent&)
{
    // The capture is already gone here, so there is nothing to release; the press is dropped
    // without a click.
    m_pressed = false;
    Refresh(false);
}

void SkinnedControl::OnKeyDown(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    // Any modifier, Shift included, leaves the key to the toolkit, as do all other keys.
    if (IsEnabled() && !event.HasAnyModifiers() &&
        (key == WXK_SPACE || key == WXK_RETURN || key == WXK_NUMPAD_ENTER)) {
        OnClick();
        return;
    }
    event.Skip();
}

bool SkinnedControl::SendCommand(wxEventType type, int intValue)
{
    wxCommandEvent event(type, GetId());
    event.SetEventObject(this);
    event.SetInt(intValue);
    // The event is handled before this returns; the result tells whether a handler processed it.
    return HandleWindowEvent(event);
}

}  // namespace Basics
}  // namespace ZediduGUIFramework
