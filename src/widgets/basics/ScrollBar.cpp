/*
 * Draws a scroll bar from art and turns mouse, timer and key input into scroll events.
 * UpdateLayout derives the arrow and thumb rectangles from the client size, and both the hit tests
 * and Render run it first. Arrow presses and keys go through LineUp and LineDown, which change
 * m_position and then send the event. A thumb drag moves just the thumb's pixel position, and
 * m_position follows on release. A press sets m_capturing and m_pressedPart, which motion, timer
 * and release rely on until OnLeftUp or a lost capture clears them.
 */
#include "widgets/basics/ScrollBar.h"

#include "widgets/utils/BitmapUtils.h"

#include <wx/artprov.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

namespace ZediduGUIFramework {
namespace Basics {

wxIMPLEMENT_DYNAMIC_CLASS(ScrollBar, wxControl);

namespace {

// Art is named for the upper end alone; Oriented derives the opposite end and the horizontal bar
// from it.
const char* const kThumbEnd[3] = {"wxART_SCROLLTHUMBUPN", "wxART_SCROLLTHUMBUPH", "wxART_SCROLLTHUMBUPD"};
const char* const kThumbCentre[3] = {"wxART_SCROLLTHUMBCENTERN", "wxART_SCROLLTHUMBCENTERH",
                                     "wxART_SCROLLTHUMBCENTERD"};
const char* const kArrow[3] = {"wxART_SCROLLARROWUPN", "wxART_SCROLLARROWUPH", "wxART_SCROLLARROWUPD"};
const int kMinThumb = 17;

}  // namespace

ScrollBar::ScrollBar(wxWindow* parent, long style, const wxString& name)
{
    Create(parent, style, name);
}

ScrollBar::~ScrollBar()
{
    if (m_timer.IsRunning())
        m_timer.Stop();
}

bool ScrollBar::Create(wxWindow* parent, long style, const wxString& name)
{
    // wxWANTS_CHARS lets Tab and the arrow keys arrive at OnKeyDown, which is why Tab navigation
    // is done by hand there.
    if (!CreateSkinned(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, style | wxWANTS_CHARS,
                       wxDefaultValidator, name))
        return false;
    m_range = 3;
    m_position = 0;
    m_pressedPart = PART_NONE;
    m_capturing = false;
    m_repeatActive = false;
    m_state = 0;
    // The timer needs its id before the wxEVT_TIMER binding below reads it with GetId.
    m_timer.SetOwner(this, NewControlId());
    SetCursor(wxCursor(wxCURSOR_ARROW));
    if (parent)
        SetBackgroundColour(parent->GetBackgroundColour());
    // Keys 0 normal (N), 2 disabled (D), 1 highlighted while pressed (H).
    const int keys[3] = {0, 1, 2};
    for (int i = 0; i < 3; ++i) {
        m_thumbEnds[keys[i]] = wxArtProvider::GetBitmap(kThumbEnd[i], wxART_OTHER, wxDefaultSize);
        m_thumbCentres[keys[i]] =
            wxArtProvider::GetBitmap(kThumbCentre[i], wxART_OTHER, wxDefaultSize);
        m_arrows[keys[i]] = wxArtProvider::GetBitmap(kArrow[i], wxART_OTHER, wxDefaultSize);
    }
    // The arrow art has to be loaded by now, since its width gives the breadth of the bar.
    const wxSize best = DoGetBestSize();
    CacheBestSize(best);
    SetMinSize(best);
    SetSize(wxSize(best.x, IsVertical() ? best.y : best.y));
    Bind(wxEVT_ERASE_BACKGROUND, &ScrollBar::OnEraseBackground, this);
    // The second press of a fast pair arrives as a double click; handled as a plain press, it
    // still steps the bar.
    Bind(wxEVT_LEFT_DCLICK, &ScrollBar::OnLeftDown, this);
    Bind(wxEVT_LEFT_DOWN, &ScrollBar::OnLeftDown, this);
    Bind(wxEVT_LEFT_UP, &ScrollBar::OnLeftUp, this);
    Bind(wxEVT_MOTION, &ScrollBar::OnMotion, this);
    Bind(wxEVT_KEY_DOWN, &ScrollBar::OnKeyDown, this);
    Bind(wxEVT_KEY_UP, &ScrollBar::OnKeyUp, this);
    Bind(wxEVT_SYS_COLOUR_CHANGED, &ScrollBar::OnSysColourChanged, this);
    Bind(wxEVT_TIMER, &ScrollBar::OnTimer, this, m_timer.GetId());
    // The capture is already gone here, so the press is ended as in OnLeftUp but without
    // ReleaseMouse and without scroll events.
    Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) {
        m_capturing = false;
        m_pressedPart = PART_NONE;
        m_repeatActive = false;
        if (m_timer.IsRunning())
            m_timer.Stop();
        Refresh(false);
    });
    return true;
}

int ScrollBar::Length() const
{
    const wxSize size = GetClientSize();
    return IsVertical() ? size.y : size.x;
}

int ScrollBar::Breadth() const
{
    const wxSize size = GetClientSize();
    return IsVertical() ? size.x : size.y;
}

int ScrollBar::ThumbLength() const
{
    return IsVertical() ? m_thumbRect.height : m_thumbRect.width;
}

int ScrollBar::ThumbStart() const
{
    return IsVertical() ? m_thumbRect.y : m_thumbRect.x;
}

void ScrollBar::SetThumbStart(int pixel)
{
    if (IsVertical())
        m_thumbRect.y = pixel;
    else
        m_thumbRect.x = pixel;
}

// Lays out an arrow square at each end and sizes the thumb as its share of the track between them.
// A vertical bar 17 wide and 200 long has a track of 166, so thumb size 2 in range 10 gives 33
// pixels. Thumb size 1 in range 100 would give 1 and is raised to kMinThumb.
void ScrollBar::UpdateLayout()
{
    const int L = Length();
    const int B = Breadth();
    m_firstArrow = wxRect(0, 0, B, B);
    m_secondArrow = IsVertical() ? wxRect(0, L - B, B, B) : wxRect(L - B, 0, B, B);
    int T = m_range > 0 ? static_cast<int>(static_cast<double>(L - 2 * B) * m_thumbSize / m_range) : 0;
    if (T < kMinThumb)
        T = kMinThumb;
    // The start pixel is kept and not taken from m_position; otherwise a paint during a drag would
    // pull the thumb back.
    const int start = ThumbStart();
    m_thumbRect = IsVertical() ? wxRect(0, start, B, T) : wxRect(start, 0, T, B);
    SetThumbStart(ClampThumbPixel(start));
}

int ScrollBar::ClampThumbPixel(int pixel) const
{
    const int B = Breadth();
    const int upper = Length() - ThumbLength() - B;
    if (pixel < B)
        return B;
    if (pixel > upper)
        return upper;
    return pixel;
}

// Spreads the positions over the pixels the thumb can travel. In the bar of 200 by 17 with a 33
// pixel thumb, F is 133, so position 4 of range 10 and thumb size 2 gives 66 + 17 = 83. Equal
// range and thumb size would divide by zero, so the thumb then sits right after the first arrow.
int ScrollBar::PositionToPixel(int position) const
{
    const int B = Breadth();
    const int F = Length() - 2 * B - ThumbLength();
    if (m_range == m_thumbSize)
        return B;
    return static_cast<int>(static_cast<double>(position) * F / (m_range - m_thumbSize)) + B;
}

// The inverse of PositionToPixel. Adding 0.5 rounds to the nearest position and makes up for the
// pixel fraction cut off there: pixel 83 gives 3.97, which becomes 4 and not 3. F is 0 when the
// thumb fills the track.
int ScrollBar::PixelToPosition(int pixel) const
{
    const int B = Breadth();
    const int F = Length() - 2 * B - ThumbLength();
    if (F == 0)
        return 0;
    return static_cast<int>(static_cast<double>(m_range - m_thumbSize) * (pixel - B) / F + 0.5);
}

void ScrollBar::UpdateThumbRect()
{
    // The clamp matters for positions above m_range - m_thumbSize: in that same bar position 9
    // maps to 166, while the thumb may start at 150 at most.
    SetThumbStart(ClampThumbPixel(PositionToPixel(m_position)));
}

void ScrollBar::SetScrollbar(int position, int thumbSize, int range, int, bool refresh)
{
    // The range goes first because the position and thumb size below are limited by it. A range of
    // zero or less is ignored and the old one stays.
    if (range > 0 && range != m_range) {
        m_range = range;
        UpdateLayout();
    }
    SetThumbPosition(position);
    const int thumb = thumbSize <= 0 ? 0 : thumbSize >= m_range ? m_range : thumbSize;
    if (thumb != m_thumbSize) {
        m_thumbSize = thumb;
        UpdateLayout();
    }
    if (refresh)
        Refresh(true);
}

void ScrollBar::SetThumbPosition(int position)
{
    if (position <= 0)
        m_position = 0;
    else if (position >= m_range)
        m_position = m_range - m_thumbSize;
    else
        m_position = position;
    // Refreshed once before and once after the move, so that both the place the thumb leaves and
    // the one it reaches are repainted. No scroll event is sent from here.
    RefreshRect(m_thumbRect, false);
    UpdateThumbRect();
    RefreshRect(m_thumbRect, false);
}

bool ScrollBar::Enable(bool enable)
{
    const bool result = wxControl::Enable(enable);
    // m_state is the key into the art maps that Render uses for parts not being pressed.
    m_state = enable ? 0 : 2;
    Refresh(true);
    return result;
}

wxSize ScrollBar::DoGetBestSize() const
{
    // Used as the breadth when the arrow art is missing.
    int w = 17;
    const auto it = m_arrows.find(0);
    if (it != m_arrows.end() && it->second.IsOk())
        w = it->second.GetWidth();
    const wxSize best = IsVertical() ? wxSize(w, 100) : wxSize(100, w);
    CacheBestSize(best);
    return best;
}

wxBitmap ScrollBar::Oriented(const wxBitmap& art, bool flipVertically) const
{
    if (!art.IsOk())
        return art;
    wxImage image = art.ConvertToImage();
    // Mirroring has to come before the turn. An up arrow becomes a down arrow, and the
    // counterclockwise turn then makes it point right; flipped after the turn, it would still
    // point left.
    if (flipVertically)
        image = image.Mirror(false);
    if (!IsVertical())
        image = image.Rotate90(false);
    return wxBitmap(image, -1);
}

void ScrollBar::Render(wxDC& dc, const wxSize& size)
{
    UpdateLayout();
    const wxColour background = GetBackgroundColour();
    dc.SetBackground(wxBrush(background, wxBRUSHSTYLE_SOLID));
    dc.SetBrush(wxBrush(background, wxBRUSHSTYLE_SOLID));
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.Clear();
    (void)size;

    // Arrows: the art shows the upper arrow; the second is mirrored, a horizontal bar turns them.
    const wxBitmap first = Oriented(m_arrows[m_pressedPart == PART_FIRST_ARROW ? 1 : m_state], false);
    const wxBitmap second = Oriented(m_arrows[m_pressedPart == PART_SECOND_ARROW ? 1 : m_state], true);
    auto centred = [&dc](const wxBitmap& bitmap, const wxRect& rect) {
        if (bitmap.IsOk())
            dc.DrawBitmap(bitmap, rect.x + (rect.width - bitmap.GetWidth()) / 2,
                          rect.y + (rect.height - bitmap.GetHeight()) / 2, false);
    };
    centred(first, m_firstArrow);
    centred(second, m_secondArrow);

    // Thumb: start piece, tiled middle, end piece, overlapping by one pixel.
    const int key = m_pressedPart == PART_THUMB ? 1 : m_state;
    const wxBitmap start = Oriented(m_thumbEnds[key], false);
    const wxBitmap end = Oriented(m_thumbEnds[key], true);
    const wxBitmap centre = Oriented(m_thumbCentres[key], false);
    if (!start.IsOk() || !end.IsOk() || !centre.IsOk())
        return;
    const bool vertical = IsVertical();
    auto along = [vertical](const wxBitmap& b) { return vertical ? b.GetHeight() : b.GetWidth(); };
    auto across = [vertical](const wxBitmap& b) { return vertical ? b.GetWidth() : b.GetHeight(); };
    const int T = ThumbLength();
    const int t0 = ThumbStart();
    const int B = Breadth();
    // For a 33 pixel thumb at 17 with end pieces of 5, M is 23, the middle starts at 21 and the
    // end piece at 43. If the end pieces fill the thumb, M is zero or less and no middle is drawn.
    const int M = T - along(start) - along(end);
    auto place = [&](const wxBitmap& b, int pos) {
        const int cross = (B - across(b)) / 2;
        if (vertical)
            dc.DrawBitmap(b, cross, pos, false);
        else
            dc.DrawBitmap(b, pos, cross, false);
    };
    place(start, t0);
    const int middleStart = t0 + along(start) - 1;
    if (M > 0) {
        const wxSize middleSize = vertical ? wxSize(across(centre), M) : wxSize(M, across(centre));
        wxBitmap middle(middleSize.x, middleSize.y, -1);
        {
            wxMemoryDC mdc(middle);
            // The middle is later drawn without a mask, so it gets the background colour under the
            // tiles first.
            mdc.SetBackground(wxBrush(background, wxBRUSHSTYLE_SOLID));
            mdc.Clear();
            DrawBitmapTiled(mdc, wxRect(middleSize), centre);
            mdc.SelectObject(wxNullBitmap);
        }
        place(middle, middleStart);
    }
    place(end, middleStart + std::max(M, 0) - 1);
}

// Left empty and without Skip so that no default erase runs; Render clears the whole area itself,
// and a separate erase could flicker.
void ScrollBar::OnEraseBackground(wxEraseEvent&)
{
}

void ScrollBar::SendScrollEvent(wxEventType type, int position)
{
    wxScrollEvent event(type, GetId(), position, IsVertical() ? wxVERTICAL : wxHORIZONTAL);
    event.SetEventObject(this);
    GetEventHandler()->ProcessEvent(event);
}

void ScrollBar::LineUp()
{
    // At position 0 nothing is repainted or sent, so an arrow held down goes quiet there.
    if (m_position > 0) {
        SetThumbPosition(m_position - 1);
        RefreshRect(m_firstArrow, false);
        SendScrollEvent(wxEVT_SCROLL_LINEUP, m_position);
    }
}

void ScrollBar::LineDown()
{
    if (m_position < m_range - 1) {
        SetThumbPosition(m_position + 1);
        RefreshRect(m_secondArrow, false);
        SendScrollEvent(wxEVT_SCROLL_LINEDOWN, m_position);
    }
}

void ScrollBar::RepeatStep()
{
    if (m_pressedPart == PART_SECOND_ARROW)
        LineDown();
    else if (m_pressedPart == PART_FIRST_ARROW)
        LineUp();
}

void ScrollBar::OnLeftDown(wxMouseEvent& event)
{
    SetFocus();
    if (m_capturing) {
        Refresh(true);
        event.Skip();
        return;
    }
    // The rectangles must fit the present client size before the press is tested against them. A
    // press on the track beside the thumb matches none of them and starts nothing.
    UpdateLayout();
    const wxPoint p = event.GetPosition();
    if (m_thumbRect.Contains(p)) {
        m_capturing = true;
        if (!HasCapture())
            CaptureMouse();
        m_pressedPart = PART_THUMB;
        // Remembers where in the thumb it was gripped, so it does not jump to the pointer. A press
        // at y 90 on a thumb starting at 83 stores 7, and moving to 100 puts the start at 93.
        m_dragOffsetX = p.x - m_thumbRect.x;
        m_dragOffsetY = p.y - m_thumbRect.y;
        Refresh(false);
    } else if (m_firstArrow.Contains(p)) {
        m_pressedPart = PART_FIRST_ARROW;
        m_repeatActive = true;
    } else if (m_secondArrow.Contains(p)) {
        m_pressedPart = PART_SECOND_ARROW;
        m_repeatActive = true;
    }
    if (m_pressedPart == PART_FIRST_ARROW || m_pressedPart == PART_SECOND_ARROW) {
        if (m_timer.IsRunning())
            m_timer.Stop();
        m_capturing = true;
        if (!HasCapture())
            CaptureMouse();
        // The first step happens at once; the one-shot timer then waits 500 ms before the repeat
        // begins.
        RepeatStep();
        Refresh(false);
        m_timer.StartOnce(500);
    }
    event.Skip();
}

void ScrollBar::OnTimer(wxTimerEvent&)
{
    // The timer keeps running while the pointer is off the pressed arrow, and only the step is
    // left out, so the repeat resumes when the pointer returns.
    if (m_repeatActive)
        RepeatStep();
    // True for the first tick alone: it swaps the long delay for a steady 50 ms repeat.
    if (m_timer.IsOneShot()) {
        m_timer.Stop();
        m_timer.Start(50, wxTIMER_CONTINUOUS);
    }
}

void ScrollBar::OnMotion(wxMouseEvent& event)
{
    if (m_capturing) {
        const wxPoint p = event.GetPosition();
        if (m_pressedPart == PART_THUMB) {
            RefreshRect(m_thumbRect, false);
            const int oldPosition = PixelToPosition(ThumbStart());
            SetThumbStart(ClampThumbPixel(IsVertical() ? p.y - m_dragOffsetY : p.x - m_dragOffsetX));
            const int newPosition = PixelToPosition(ThumbStart());
            // An event goes out only when the rounded position changes. With the 133 pixel travel
            // and 8 steps above, one step is about 16.6 pixels, so moving from 83 to 84 sends
            // nothing. m_position keeps its old value meanwhile, and the event carries the new
            // one.
            if (newPosition != oldPosition) {
                SendScrollEvent(wxEVT_SCROLL_THUMBTRACK, newPosition);
                RefreshRect(m_thumbRect, false);
            }
        } else if (m_pressedPart == PART_FIRST_ARROW) {
            m_repeatActive = m_firstArrow.Contains(p);
        } else if (m_pressedPart == PART_SECOND_ARROW) {
            m_repeatActive = m_secondArrow.Contains(p);
        }
    }
    event.Skip();
}

void ScrollBar::OnLeftUp(wxMouseEvent& event)
{
    if (m_capturing) {
        if (m_timer.IsRunning())
            m_timer.Stop();
        if (m_pressedPart == PART_THUMB) {
            // Takes over the dragged position and snaps the thumb to the pixel of that whole
            // position, before the release event reports it.
            SetThumbPosition(PixelToPosition(ThumbStart()));
            SendScrollEvent(wxEVT_SCROLL_THUMBRELEASE, m_position);
        } else if (m_pressedPart == PART_SECOND_ARROW) {
            RefreshRect(m_secondArrow, false);
        } else if (m_pressedPart == PART_FIRST_ARROW) {
            RefreshRect(m_firstArrow, false);
        }
        // Sent after a press on any part, so a handler interested in the final position alone can
        // listen to this event.
        SendScrollEvent(wxEVT_SCROLL_CHANGED, m_position);
        m_capturing = false;
        if (HasCapture())
            ReleaseMouse();
        m_pressedPart = PART_NONE;
        m_repeatActive = false;
        Refresh(false);
    }
    event.Skip();
}

void ScrollBar::OnKeyDown(wxKeyEvent& event)
{
    switch (event.GetKeyCode()) {
    case WXK_TAB: {
        wxNavigationKeyEvent navigation;
        navigation.SetEventObject(this);
        navigation.SetFlags(wxNavigationKeyEvent::FromTab |
                            (event.ShiftDown() ? 0 : wxNavigationKeyEvent::IsForward));
        // Queued for the parent, so the focus moves after this key handler has returned; the queue
        // keeps its own copy of the local event.
        if (GetParent())
            GetParent()->GetEventHandler()->AddPendingEvent(navigation);
        break;
    }
    case WXK_LEFT:
    case WXK_UP:
        LineUp();
        break;
    case WXK_RIGHT:
    case WXK_DOWN:
        LineDown();
        break;
    default:
        break;
    }
}

void ScrollBar::OnKeyUp(wxKeyEvent&)
{
    // A held key sends line events as it repeats; its release ends the run as a mouse release
    // does.
    SendScrollEvent(wxEVT_SCROLL_CHANGED, m_position);
}

void ScrollBar::OnSysColourChanged(wxSysColourChangedEvent&)
{
    if (GetParent())
        SetBackgroundColour(GetParent()->GetBackgroundColour());
}

}  // namespace Basics
}  // namespace ZediduGUIFramework
