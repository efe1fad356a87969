/*
 * Keeps an integer within a range, draws it as a thumb on a rail and changes it by dragging, keys
 * and wheel. GetThumbOffset maps the value to pixels for Render, and ValueFromThumbX maps pixels
 * back for the mouse handlers. User input goes through MoveTo, which clamps, repaints and raises
 * events, while SetValue and SetRange change the value silently. The mouse handlers share the drag
 * flag and the grab offset, which hold from press to release or loss of capture.
 */
#include "widgets/basics/Slider.h"

#include "widgets/utils/BitmapUtils.h"

#include <wx/artprov.h>
#include <wx/slider.h>
#include <wx/dc.h>

#include <cmath>

namespace ZediduGUIFramework {
namespace Basics {

wxIMPLEMENT_DYNAMIC_CLASS(Slider, wxControl);

namespace {
const int kMargin = 8;       // the rail runs from x = 8 to x = width - 8; the thumb top is y = 8
// Equals two margins of 8 plus a thumb 11 wide, so at the maximum such a thumb ends 8 pixels
// before the right edge. A thumb bitmap of another width does not change the travel.
const int kTravelLoss = 27;  // width minus the thumb's travel
}  // namespace

Slider::Slider(wxWindow* parent, int value, const wxString& name)
{
    Create(parent, value, name);
}

bool Slider::Create(wxWindow* parent, int value, const wxString& name)
{
    if (!CreateSkinned(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSL_HORIZONTAL,
                       wxDefaultValidator, name))
        return false;
    m_min = 0;
    m_max = 100;
    // Clamped to the starting range, so a value of 150 becomes 100.
    m_value = std::min(std::max(value, m_min), m_max);
    SetBackgroundColour(*wxBLACK);
    m_railLeft = wxArtProvider::GetBitmap("wxART_SLIDERRAILLEFT", wxART_OTHER, wxDefaultSize);
    m_railMiddle = wxArtProvider::GetBitmap("wxART_SLIDERRAILMIDDLE", wxART_OTHER, wxDefaultSize);
    m_railRight = wxArtProvider::GetBitmap("wxART_SLIDERRAILRIGHT", wxART_OTHER, wxDefaultSize);
    m_thumb = wxArtProvider::GetBitmap("wxART_SLIDERTHUMB", wxART_OTHER, wxDefaultSize);
    Bind(wxEVT_ERASE_BACKGROUND, &Slider::OnEraseBackground, this);
    Bind(wxEVT_SYS_COLOUR_CHANGED, &Slider::OnSysColourChanged, this);
    // CreateSkinned leaves the base class's click handling off, so these are the handlers that
    // deal with presses here.
    Bind(wxEVT_LEFT_DOWN, &Slider::OnLeftDown, this);
    Bind(wxEVT_LEFT_DCLICK, &Slider::OnLeftDown, this);
    Bind(wxEVT_MOTION, &Slider::OnMotion, this);
    Bind(wxEVT_LEFT_UP, &Slider::OnLeftUp, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &Slider::OnCaptureLost, this);
    Bind(wxEVT_KEY_DOWN, &Slider::OnKeyDown, this);
    Bind(wxEVT_MOUSEWHEEL, &Slider::OnWheel, this);
    // Comes after the bitmaps are loaded, because the best size depends on the thumb's height.
    SetInitialSize(wxDefaultSize);
    return true;
}

void Slider::SetValue(int value)
{
    value = std::min(std::max(value, m_min), m_max);
    // An unchanged value costs no repaint. No event is raised on this path, so code may call it
    // from its own scroll handler without causing another event.
    if (value == m_value)
        return;
    m_value = value;
    Refresh(false);
}

void Slider::SetRange(int minValue, int maxValue)
{
    m_min = minValue;
    // A maximum below the minimum is raised to it: a range of 50 to 20 becomes 50 to 50, and the
    // value follows to 50.
    m_max = std::max(minValue, maxValue);
    m_value = std::min(std::max(m_value, m_min), m_max);
    Refresh(false);
}

bool Slider::Enable(bool enable)
{
    return EnableAndRepaint(enable);
}

wxSize Slider::DoGetBestSize() const
{
    const int thumbHeight = m_thumb.IsOk() ? m_thumb.GetHeight() : 13;
    // Without a thumb bitmap this gives 100 by 29, from 13 + 2 * 8.
    return wxSize(100, thumbHeight + 2 * kMargin);
}

int Slider::GetThumbOffset() const
{
    // A range of a single value would divide by zero below.
    if (m_max == m_min)
        return 0;
    const double fraction = static_cast<double>(m_value - m_min) / (m_max - m_min);
    // Rounded to the nearest pixel and counted from the margin, so callers add kMargin. At width
    // 127 the travel is 100, and value 25 of 0 to 100 gives offset 25, drawn at x = 33.
    return static_cast<int>(std::floor((GetClientSize().x - kTravelLoss) * fraction + 0.5));
}

void Slider::Render(wxDC& dc, const wxSize& size)
{
    dc.SetBackground(*wxBLACK_BRUSH);
    dc.SetBrush(*wxBLACK_BRUSH);
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.Clear();
    const int W = size.x;
    const int lw = m_railLeft.IsOk() ? m_railLeft.GetWidth() : 0;
    const int rw = m_railRight.IsOk() ? m_railRight.GetWidth() : 0;
    const int mh = m_railMiddle.IsOk() ? m_railMiddle.GetHeight() : 0;
    const int th = m_thumb.IsOk() ? m_thumb.GetHeight() : 0;
    const int middleWidth = W - lw - rw - 2 * kMargin;
    // Centres the rail on the thumb's height: a thumb 13 high and a rail 5 high give y = 4 + 8 =
    // 12.
    const int y = (th - mh) / 2 + kMargin;
    DrawBitmapTiled(dc, wxRect(lw + kMargin, y, middleWidth, mh), m_railMiddle);
    if (m_railLeft.IsOk())
        dc.DrawBitmap(m_railLeft, kMargin, y, false);
    if (m_railRight.IsOk())
        dc.DrawBitmap(m_railRight, lw + middleWidth + kMargin, y, false);
    // Drawn last so that the thumb lies over the rail.
    if (m_thumb.IsOk())
        dc.DrawBitmap(m_thumb, GetThumbOffset() + kMargin, kMargin, false);
}

// Handling the event without Skip keeps the toolkit from erasing; Render fills the whole
// background itself.
void Slider::OnEraseBackground(wxEraseEvent&)
{
}

void Slider::OnSysColourChanged(wxSysColourChangedEvent&)
{
    if (GetParent())
        SetBackgroundColour(GetParent()->GetBackgroundColour());
}

// Inverse of GetThumbOffset, but takes an x that includes the margin. At width 127 and range 0 to
// 100, x = 58 gives 50 / 100 and so value 50. Positions beyond the rail are clamped, so a drag may
// run past either end.
int Slider::ValueFromThumbX(int thumbX) const
{
    const int travel = GetClientSize().x - kTravelLoss;
    if (travel <= 0 || m_max == m_min)
        return m_min;
    const double fraction = static_cast<double>(thumbX - kMargin) / travel;
    const int value = m_min + static_cast<int>(std::floor(fraction * (m_max - m_min) + 0.5));
    return std::min(std::max(value, m_min), m_max);
}

void Slider::SendScroll(wxEventType type)
{
    // The event carries m_value, so the new value must be stored before this is called.
    wxScrollEvent event(type, GetId(), m_value, wxHORIZONTAL);
    event.SetEventObject(this);
    HandleWindowEvent(event);
}

void Slider::MoveTo(int value, wxEventType type, bool always)
{
    value = std::min(std::max(value, m_min), m_max);
    if (value == m_value && !always)
        return;
    const bool changed = value != m_value;
    m_value = value;
    Refresh(false);
    SendScroll(type);
    // Sent after the scroll event and reads m_value again, so if a scroll handler called SetValue,
    // the command carries that newer value.
    if (changed)
        SendCommand(wxEVT_SLIDER, m_value);
}

void Slider::OnLeftDown(wxMouseEvent& event)
{
    if (!IsEnabled())
        return;
    SetFocus();
    const int thumbX = GetThumbOffset() + kMargin;
    const int tw = m_thumb.IsOk() ? m_thumb.GetWidth() : 11;
    const int x = event.GetX();
    if (x >= thumbX && x < thumbX + tw) {
        // Remembers where the thumb was grabbed so that it does not jump. With the thumb at 58, a
        // press at 62 stores 4, and moving to 72 puts the thumb at 68.
        m_dragOffset = x - thumbX;
    } else {
        // A press on the rail puts the thumb's centre under the pointer and starts a drag.
        m_dragOffset = tw / 2;
        MoveTo(ValueFromThumbX(x - m_dragOffset), wxEVT_SCROLL_THUMBTRACK);
    }
    m_dragging = true;
    if (!HasCapture())
        CaptureMouse();
}

void Slider::OnMotion(wxMouseEvent& event)
{
    if (m_dragging && event.LeftIsDown())
        MoveTo(ValueFromThumbX(event.GetX() - m_dragOffset), wxEVT_SCROLL_THUMBTRACK);
    event.Skip();
}

void Slider::OnLeftUp(wxMouseEvent& event)
{
    if (!m_dragging) {
        event.Skip();
        return;
    }
    m_dragging = false;
    if (HasCapture())
        ReleaseMouse();
    // Both events follow each finished drag, even when the value did not change.
    SendScroll(wxEVT_SCROLL_THUMBRELEASE);
    SendScroll(wxEVT_SCROLL_CHANGED);
}

void Slider::OnCaptureLost(wxMouseCaptureLostEvent&)
{
    // The value reached so far stays, and no release or changed event is sent.
    m_dragging = false;
}

void Slider::OnKeyDown(wxKeyEvent& event)
{
    if (!IsEnabled()) {
        event.Skip();
        return;
    }
    switch (event.GetKeyCode()) {
    case WXK_LEFT:
    case WXK_DOWN:
        MoveTo(m_value - 1, wxEVT_SCROLL_LINEUP);
        break;
    case WXK_RIGHT:
    case WXK_UP:
        MoveTo(m_value + 1, wxEVT_SCROLL_LINEDOWN);
        break;
    case WXK_PAGEUP:
        // MoveTo clamps the step: from 5 with a page of 10, the target -5 becomes the minimum 0.
        MoveTo(m_value - m_pageSize, wxEVT_SCROLL_PAGEUP);
        break;
    case WXK_PAGEDOWN:
        MoveTo(m_value + m_pageSize, wxEVT_SCROLL_PAGEDOWN);
        break;
    case WXK_HOME:
        MoveTo(m_min, wxEVT_SCROLL_TOP);
        break;
    case WXK_END:
        MoveTo(m_max, wxEVT_SCROLL_BOTTOM);
        break;
    default:
        event.Skip();
        return;
    }
    // Reached for each handled key, also at the end of the range where MoveTo returned without an
    // event.
    SendScroll(wxEVT_SCROLL_CHANGED);
}

void Slider::OnWheel(wxMouseEvent& event)
{
    if (!IsEnabled() || event.GetWheelRotation() == 0) {
        event.Skip();
        return;
    }
    // Only the sign of the rotation counts, so each wheel event moves the value by one however far
    // the wheel turned.
    if (event.GetWheelRotation() > 0)
        MoveTo(m_value + 1, wxEVT_SCROLL_LINEDOWN);
    else
        MoveTo(m_value - 1, wxEVT_SCROLL_LINEUP);
    SendScroll(wxEVT_SCROLL_CHANGED);
}

}  // namespace Basics
}  // namespace ZediduGUIFramework
