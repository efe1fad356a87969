/*
 * Scrolls a sizer's content inside an inner window and shows the place on two separate scroll bars
 * beside it. The inner window holds the state of each axis, counted in lines: rate, position,
 * range and thumb. AdjustScrollbars works these out from the client and content sizes and hands
 * them through the handler to the bars, which are shown or hidden to match. A bar's movement takes
 * the opposite path: OnScroll turns it into a window-scroll event, and HandleOnScroll clamps the
 * new position, tells the bar and shifts the content.
 */
#include "widgets/advanced/ScrolledWin.h"

#include "widgets/basics/ScrollBar.h"

#include <wx/sizer.h>

#include <algorithm>

wxIMPLEMENT_DYNAMIC_CLASS(ScrolledWindow, wxPanel);

namespace {
// Index into the two-element arrays: 1 for wxVERTICAL and 0 for any other value, the same order as
// the loops over i.
int Index(int orientation)
{
    return orientation == wxVERTICAL ? 1 : 0;
}
}  // namespace

ScrolledWindow::ScrolledWindow(wxWindow* parent, const wxString& name)
{
    Create(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, name);
    SetWindowStyleFlag(GetWindowStyleFlag() & 0x3FFFFFFF);  // never native bars
    Bind(wxEVT_SIZE, &ScrolledWindow::OnSize, this);
    Bind(wxEVT_MOUSEWHEEL, &ScrolledWindow::OnWheel, this);
    Bind(wxEVT_CHAR, &ScrolledWindow::OnChar, this);
    Bind(wxEVT_CHILD_FOCUS, &ScrolledWindow::OnChildFocus, this);
}

// A rate of 0 turns an axis off, since AdjustScrollbars then gives it range 0. The position is
// kept in lines, so a new rate keeps the line number and not the pixel offset, as far as the new
// range allows.
void ScrolledWindow::SetScrollRate(int xstep, int ystep)
{
    m_ppl[0] = xstep;
    m_ppl[1] = ystep;
    AdjustScrollbars();
}

void ScrolledWindow::GetScrollPixelsPerUnit(int* x, int* y) const
{
    if (x)
        *x = m_ppl[0];
    if (y)
        *y = m_ppl[1];
}

void ScrolledWindow::GetViewStart(int* x, int* y) const
{
    if (x)
        *x = m_position[0];
    if (y)
        *y = m_position[1];
}

// A sizer takes precedence over the virtual size. Its minimum size is worked out from its items at
// each call, so grown content counts as soon as FitInside is called.
wxSize ScrolledWindow::GetContentSize() const
{
    if (GetSizer())
        return GetSizer()->GetMinSize();
    return GetVirtualSize();
}

void ScrolledWindow::FitInside()
{
    AdjustScrollbars();
    Refresh(true);
}

// Can be entered again from its own loop: SetScrollbar may make the handler show or hide a bar,
// which changes the client size and calls FitInside. The nesting ends with a pass that changes no
// bar's visibility, and LayoutContent measures afresh, so the content is placed by the final
// sizes.
void ScrolledWindow::AdjustScrollbars()
{
    const wxSize client = GetClientSize();
    const wxSize content = GetContentSize();
    const int clientLen[2] = {client.x, client.y};
    const int virtLen[2] = {content.x, content.y};
    for (int i = 0; i < 2; ++i) {
        const int orientation = i == 0 ? wxHORIZONTAL : wxVERTICAL;
        int lines = 0;
        int page = 0;
        // When the content fits, or the axis has no rate, lines and page stay 0. That puts the
        // position back to 0 and tells the handler to hide the bar.
        if (m_ppl[i] > 0 && clientLen[i] > 0 && clientLen[i] < virtLen[i]) {
            // Lines round up so that the last partial line can be reached, and the page rounds
            // down to whole lines. With a rate of 20, a client of 100 and content of 250 this
            // gives 13 lines and a page of 5, so the last position is 8: pixels 160 to 260, past
            // the end at 250.
            lines = (virtLen[i] + m_ppl[i] - 1) / m_ppl[i];
            page = clientLen[i] / m_ppl[i];
        }
        m_position[i] = std::max(0, std::min(m_position[i], lines - page));
        SetScrollbar(orientation, m_position[i], page, lines, true);
    }
    LayoutContent();
}

// Scrolling is done here, by giving the sizer a negative origin: position 8 at a rate of 20 starts
// the content at -160. The size is at least the client's, so that small content still fills the
// window. A plain Layout would put the sizer back at the origin.
void ScrolledWindow::LayoutContent()
{
    if (!GetSizer())
        return;
    const wxSize client = GetClientSize();
    const wxSize content = GetContentSize();
    GetSizer()->SetDimension(wxPoint(-m_position[0] * m_ppl[0], -m_position[1] * m_ppl[1]),
                             wxSize(std::max(client.x, content.x), std::max(client.y, content.y)));
}

// Stores the values as given, without clamping, so callers pass a position within range - thumb.
// The handler hears of it last, when the getters already answer the new values.
void ScrolledWindow::SetScrollbar(int orientation, int position, int thumb, int range, bool refresh)
{
    const int i = Index(orientation);
    m_thumb[i] = thumb;
    m_range[i] = range;
    m_position[i] = position;
    if (m_handler)
        m_handler->UpdateScrollbar(orientation, position, thumb, range, refresh);
}

// Changes only the stored position and the bar. Whoever moves the view calls LayoutContent and
// Refresh afterwards, as Scroll and HandleOnScroll do.
void ScrolledWindow::SetScrollPos(int orientation, int position, bool)
{
    m_position[Index(orientation)] = position;
    if (m_handler)
        m_handler->UpdateScrollPos(orientation, position);
}

int ScrolledWindow::GetScrollPos(int orientation) const
{
    return m_position[Index(orientation)];
}

int ScrolledWindow::GetScrollRange(int orientation) const
{
    return m_range[Index(orientation)];
}

int ScrolledWindow::GetScrollThumb(int orientation) const
{
    return m_thumb[Index(orientation)];
}

// Takes lines, not pixels. A negative value leaves its axis alone, so a caller that means the top
// must pass 0.
void ScrolledWindow::Scroll(int x, int y)
{
    const int wanted[2] = {x, y};
    bool moved = false;
    for (int i = 0; i < 2; ++i) {
        if (wanted[i] < 0 || m_ppl[i] <= 0)
            continue;
        const int clamped = std::max(0, std::min(wanted[i], m_range[i] - m_thumb[i]));
        if (clamped != m_position[i]) {
            SetScrollPos(i == 0 ? wxHORIZONTAL : wxVERTICAL, clamped);
            moved = true;
        }
    }
    if (moved) {
        LayoutContent();
        Refresh(true);
    }
}

void ScrolledWindow::HandleOnScroll(wxScrollWinEvent& event)
{
    const int orientation = event.GetOrientation();
    const int i = Index(orientation);
    const wxEventType type = event.GetEventType();
    int position = m_position[i];
    // Event types get their values at run time, so they are compared one by one and not in a
    // switch. The steps may leave the range, as the clamp below brings them back: a page down from
    // 6 with range 13 and thumb 5 gives 11, then 8.
    if (type == wxEVT_SCROLLWIN_TOP)
        position = 0;
    else if (type == wxEVT_SCROLLWIN_BOTTOM)
        position = m_range[i] - m_thumb[i];
    else if (type == wxEVT_SCROLLWIN_LINEUP)
        position -= 1;
    else if (type == wxEVT_SCROLLWIN_LINEDOWN)
        position += 1;
    else if (type == wxEVT_SCROLLWIN_PAGEUP)
        position -= std::max(1, m_thumb[i]);
    else if (type == wxEVT_SCROLLWIN_PAGEDOWN)
        position += std::max(1, m_thumb[i]);
    else if (type == wxEVT_SCROLLWIN_THUMBTRACK || type == wxEVT_SCROLLWIN_THUMBRELEASE)
        position = event.GetPosition();
    position = std::max(0, std::min(position, m_range[i] - m_thumb[i]));
    if (position == m_position[i]) {
        // Still tell the bar where the engine stands (a drag may have left it elsewhere).
        SetScrollPos(orientation, position);
        return;
    }
    SetScrollPos(orientation, position);
    LayoutContent();
    Refresh(true);
}

void ScrolledWindow::OnSize(wxSizeEvent& event)
{
    AdjustScrollbars();
    // Leaving the event unskipped stops the size handlers after this one, so that no default
    // layout moves the shifted sizer back to the origin.
    event.Skip(false);
}

void ScrolledWindow::OnWheel(wxMouseEvent& event)
{
    // Each wheel event moves three lines, whatever the size of its rotation.
    const int lines = event.GetWheelRotation() > 0 ? -3 : 3;
    int x = 0;
    int y = 0;
    GetViewStart(&x, &y);
    Scroll(-1, std::max(0, y + lines));
}

// Upward and leftward steps are floored at 0 because Scroll ignores negative values; downward and
// rightward ones rely on its upper clamp. Control turns a left or right step into a page, and
// makes Home reset the horizontal position too. Other keys are skipped on to further handlers.
void ScrolledWindow::OnChar(wxKeyEvent& event)
{
    int x = 0;
    int y = 0;
    GetViewStart(&x, &y);
    const int page = std::max(1, m_thumb[1]);
    const int hpage = std::max(1, m_thumb[0]);
    switch (event.GetKeyCode()) {
    case WXK_UP:
        Scroll(-1, std::max(0, y - 1));
        break;
    case WXK_DOWN:
        Scroll(-1, y + 1);
        break;
    case WXK_PAGEUP:
        Scroll(-1, std::max(0, y - page));
        break;
    case WXK_PAGEDOWN:
        Scroll(-1, y + page);
        break;
    case WXK_HOME:
        Scroll(event.ControlDown() ? 0 : -1, 0);
        break;
    case WXK_END:
        Scroll(-1, std::max(0, m_range[1] - m_thumb[1]));
        break;
    case WXK_LEFT:
        Scroll(std::max(0, x - (event.ControlDown() ? hpage : 1)), -1);
        break;
    case WXK_RIGHT:
        Scroll(x + (event.ControlDown() ? hpage : 1), -1);
        break;
    default:
        event.Skip();
    }
}

void ScrolledWindow::OnChildFocus(wxChildFocusEvent& event)
{
    event.Skip();
    // The focused window, or the child of this window that holds it.
    wxWindow* child = event.GetWindow();
    // Climbs to the direct child that holds the focus. It ends at null when the window is not
    // inside this one, and then nothing scrolls.
    while (child && child->GetParent() != this)
        child = child->GetParent();
    wxWindow* focused = event.GetWindow();
    if (!child || !focused || focused == this)
        return;
    // Its place in this window's client area, from the positions the windows hold (what the
    // display reports of a window just moved may lag behind).
    wxPoint at;
    for (wxWindow* w = focused; w && w != this; w = w->GetParent()) {
        at += w->GetPosition();
        // A position counts from the parent's client area, which may itself start further in. This
        // window's own origin is left out because the sum is wanted in its client coordinates.
        if (w->GetParent() && w->GetParent() != this)
            at += w->GetParent()->GetClientAreaOrigin();
    }
    const wxRect shown(at, focused->GetSize());
    const wxSize client = GetClientSize();
    const int start[2] = {m_position[0] * m_ppl[0], m_position[1] * m_ppl[1]};
    // Adding the view start turns the place on screen into a place in the content, since the
    // children sit shifted back by that amount.
    const int low[2] = {shown.x + start[0], shown.y + start[1]};
    const int extent[2] = {shown.width, shown.height};
    const int clientLen[2] = {client.x, client.y};
    int wanted[2] = {-1, -1};
    for (int i = 0; i < 2; ++i) {
        if (m_ppl[i] <= 0)
            continue;
        if (low[i] < start[i])
            wanted[i] = low[i] / m_ppl[i];
        else if (low[i] + extent[i] > start[i] + clientLen[i])
            wanted[i] = (low[i] + std::min(extent[i], clientLen[i]) - clientLen[i] + m_ppl[i] - 1) / m_ppl[i];
    }
    if (wanted[0] >= 0 || wanted[1] >= 0)
        Scroll(wanted[0], wanted[1]);
}

namespace ZediduGUIFramework {
namespace Advanced {

// The inner window gets its handler before the bars exist, so the update methods must accept null
// bars.
ScrolledWin::ScrolledWin(wxWindow* parent, const wxString& name)
{
    Create(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxCLIP_CHILDREN, name);
    m_inner = new ScrolledWindow(this, "panel");
    m_inner->SetHandler(this);
    m_inner->SetBackgroundColour(*wxBLACK);
    m_horizontal = new Basics::ScrollBar(this, wxSB_HORIZONTAL, "scrollBar");
    m_horizontal->SetBackgroundColour(*wxBLACK);
    m_vertical = new Basics::ScrollBar(this, wxSB_VERTICAL, "scrollBar");
    m_vertical->SetBackgroundColour(*wxBLACK);
    // Fills the square where the two bars would meet, so it takes its width from one and its
    // height from the other.
    m_corner = new wxPanel(this, wxID_ANY, wxDefaultPosition,
                           wxSize(m_vertical->GetSize().x, m_horizontal->GetSize().y), wxTAB_TRAVERSAL,
                           "panel");
    m_corner->SetBackgroundColour(*wxBLACK);

    auto* left = new wxBoxSizer(wxVERTICAL);
    left->Add(m_inner, 1, wxEXPAND | wxALL, 0);
    left->Add(m_horizontal, 0, wxEXPAND | wxALL, 0);
    auto* right = new wxBoxSizer(wxVERTICAL);
    right->Add(m_vertical, 1, wxALL, 0);
    right->Add(m_corner, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 0);
    auto* main = new wxBoxSizer(wxHORIZONTAL);
    main->Add(left, 1, wxEXPAND, 0);
    main->Add(right, 0, wxEXPAND, 0);
    SetSizer(main);
    Layout();

    const wxEventTypeTag<wxScrollEvent> types[] = {
        wxEVT_SCROLL_TOP,    wxEVT_SCROLL_BOTTOM,   wxEVT_SCROLL_LINEUP,     wxEVT_SCROLL_LINEDOWN,
        wxEVT_SCROLL_PAGEUP, wxEVT_SCROLL_PAGEDOWN, wxEVT_SCROLL_THUMBTRACK, wxEVT_SCROLL_THUMBRELEASE};
    // Bound by the bars' ids, so scroll events of controls within the content are not taken for
    // the bars' own.
    for (Basics::ScrollBar* bar : {m_vertical, m_horizontal}) {
        for (const auto& type : types)
            Bind(type, &ScrolledWin::OnScroll, this, bar->GetId());
    }
}

void ScrolledWin::FitInside()
{
    if (!m_inner)
        return;
    m_inner->FitInside();
    m_inner->Refresh(true);
}

bool ScrolledWin::SetBackgroundColour(const wxColour& colour)
{
    bool result = true;
    for (wxWindow* w : {static_cast<wxWindow*>(m_inner), static_cast<wxWindow*>(m_corner),
                        static_cast<wxWindow*>(m_vertical), static_cast<wxWindow*>(m_horizontal)}) {
        // The call stands before the && so that every window gets the colour even after one has
        // reported false.
        if (w)
            result = w->SetBackgroundColour(colour) && result;
    }
    return result;
}

// Goes to the inner window, not to the bar: that one stores the values and calls back
// UpdateScrollbar, which keeps both in step.
void ScrolledWin::SetScrollbar(int orientation, int position, int thumb, int range, bool refresh)
{
    if (m_inner)
        m_inner->SetScrollbar(orientation, position, thumb, range, refresh);
}

void ScrolledWin::SetScrollPos(int orientation, int position, bool refresh)
{
    if (m_inner)
        m_inner->SetScrollPos(orientation, position, refresh);
}

void ScrolledWin::ScrollWindow(int dx, int dy, const wxRect*)
{
    if (!m_inner)
        return;
    int ppx = 0;
    int ppy = 0;
    int x = 0;
    int y = 0;
    m_inner->GetScrollPixelsPerUnit(&ppx, &ppy);
    m_inner->GetViewStart(&x, &y);
    m_inner->Scroll(ppx > 0 ? x - dx / ppx : -1, ppy > 0 ? y - dy / ppy : -1);
}

bool ScrolledWin::ScrollLines(int lines)
{
    if (!m_inner)
        return false;
    int x = 0;
    int y = 0;
    m_inner->GetViewStart(&x, &y);
    m_inner->Scroll(-1, std::max(0, y + lines));
    return true;
}

bool ScrolledWin::ScrollPages(int pages)
{
    if (!m_inner)
        return false;
    // A page is the vertical thumb in lines, and at least one: -1 page with a thumb of 5 is 5
    // lines up.
    return ScrollLines(pages * std::max(1, m_inner->GetScrollThumb(wxVERTICAL)));
}

int ScrolledWin::GetScrollPos(int orientation)
{
    return m_inner ? m_inner->GetScrollPos(orientation) : 0;
}

int ScrolledWin::GetScrollRange(int orientation)
{
    return m_inner ? m_inner->GetScrollRange(orientation) : 0;
}

int ScrolledWin::GetScrollThumb(int orientation)
{
    return m_inner ? m_inner->GetScrollThumb(orientation) : 0;
}

void ScrolledWin::UpdateScrollPos(int orientation, int position)
{
    Basics::ScrollBar* bar = orientation == wxVERTICAL ? m_vertical : m_horizontal;
    if (bar)
        bar->SetThumbPosition(position);
}

void ScrolledWin::UpdateScrollbar(int orientation, int position, int visibleThumb, int range,
                                  bool refresh)
{
    Basics::ScrollBar* bar = orientation == wxVERTICAL ? m_vertical : m_horizontal;
    if (!bar)
        return;
    const bool wasShown = bar->IsShown();
    // A thumb of 0 is how the inner window says that the content fits.
    bar->Show(visibleThumb != 0);
    const bool changed = wasShown != bar->IsShown();
    bar->SetScrollbar(position, visibleThumb, range, 1, refresh);
    // A bar that came or went changes the inner window's client size, so the lines and pages are
    // worked out again. Doing this only on a change is what ends the calls back and forth with
    // AdjustScrollbars.
    if (changed) {
        m_corner->Show(m_vertical->IsShown() && m_horizontal->IsShown());
        Layout();
        m_inner->FitInside();
    }
}

void ScrolledWin::OnScroll(wxScrollEvent& event)
{
    static const struct
    {
        wxEventType bar;
        wxEventType window;
    } kMap[] = {{wxEVT_SCROLL_TOP, wxEVT_SCROLLWIN_TOP},
                {wxEVT_SCROLL_BOTTOM, wxEVT_SCROLLWIN_BOTTOM},
                {wxEVT_SCROLL_LINEUP, wxEVT_SCROLLWIN_LINEUP},
                {wxEVT_SCROLL_LINEDOWN, wxEVT_SCROLLWIN_LINEDOWN},
                {wxEVT_SCROLL_PAGEUP, wxEVT_SCROLLWIN_PAGEUP},
                {wxEVT_SCROLL_PAGEDOWN, wxEVT_SCROLLWIN_PAGEDOWN},
                {wxEVT_SCROLL_THUMBTRACK, wxEVT_SCROLLWIN_THUMBTRACK},
                {wxEVT_SCROLL_THUMBRELEASE, wxEVT_SCROLLWIN_THUMBRELEASE}};
    for (const auto& entry : kMap) {
        if (entry.bar != event.GetEventType())
            continue;
        // The event is handed over by a direct call, carrying the inner window's id and object as
        // if that window had sent it.
        wxScrollWinEvent translated(entry.window, event.GetPosition(), event.GetOrientation());
        translated.SetEventObject(m_inner);
        translated.SetId(m_inner->GetId());
        translated.SetTimestamp(event.GetTimestamp());
        translated.Skip(event.GetSkipped());
        m_inner->HandleOnScroll(translated);
        break;
    }
}

// Counts both bars whether they are shown or not, so there is room for them when they appear.
wxSize ScrolledWin::DoGetBestSize() const
{
    wxSize best = m_inner ? m_inner->GetBestSize() : wxSize(20, 20);
    if (m_horizontal)
        best.y += m_horizontal->GetSize().y;
    if (m_vertical)
        best.x += m_vertical->GetSize().x;
    return best;
}

}  // namespace Advanced
}  // namespace ZediduGUIFramework
