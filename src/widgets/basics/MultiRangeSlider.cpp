/*
 * Shows a track divided by draggable thumbs and reports their values. Thumbs are held in
 * m_fractions as ascending positions from 0 to 1, turned into integers by GetValues and into
 * pixels by FractionToPixel. Mouse capture marks a drag: OnLeftDown takes it, OnMotion follows it,
 * OnLeftUp ends it, and MoveThumbTo does the work. m_current is the dragged thumb, or -1, and also
 * decides which thumb is painted as current.
 */
#include "widgets/basics/MultiRangeSlider.h"

#include "widgets/utils/BitmapUtils.h"

#include <wx/dcclient.h>
#include <wx/dcmemory.h>

#include <algorithm>
#include <cmath>

namespace ZediduGUIFramework {
namespace Basics {

wxIMPLEMENT_DYNAMIC_CLASS(MultiRangeEvent, wxCommandEvent);
wxIMPLEMENT_DYNAMIC_CLASS(MultiRangeSlider, wxControl);
wxDEFINE_EVENT(wxEVT_MULTIRANGE_THUMBTRACK, MultiRangeEvent);
wxDEFINE_EVENT(wxEVT_MULTIRANGE_THUMBRELEASE, MultiRangeEvent);

MultiRangeSlider::MultiRangeSlider(wxWindow* parent, const int& minimum, const int& maximum,
                                   const wxString& name)
{
    m_current = -1;
    m_minimum = minimum;
    m_maximum = maximum;
    m_left = 4;
    // Until OnSize runs, the track has zero width; MoveThumbTo tests for this before dividing.
    m_right = 4;
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Create(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE | wxWANTS_CHARS,
           wxDefaultValidator, name);
    Bind(wxEVT_PAINT, &MultiRangeSlider::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN, &MultiRangeSlider::OnLeftDown, this);
    Bind(wxEVT_LEFT_UP, &MultiRangeSlider::OnLeftUp, this);
    Bind(wxEVT_MOTION, &MultiRangeSlider::OnMotion, this);
    Bind(wxEVT_KILL_FOCUS, [](wxFocusEvent& e) { e.Skip(); });
    Bind(wxEVT_SET_FOCUS, [](wxFocusEvent& e) { e.Skip(); });
    Bind(wxEVT_SIZE, &MultiRangeSlider::OnSize, this);
    Bind(wxEVT_ERASE_BACKGROUND, [](wxEraseEvent&) {});
    // The toolkit expects a window that captures the mouse to handle this event. No release event
    // is sent for a drag that ends this way.
    Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) { m_current = -1; });
}

MultiRangeSlider::~MultiRangeSlider()
{
    // A window must not be destroyed while it holds the capture.
    if (HasCapture())
        ReleaseMouse();
}

void MultiRangeSlider::SetRanges(const std::vector<Range>& ranges)
{
    if (ranges.empty())
        return;
    m_ranges = ranges;
    Refresh(true);
}

void MultiRangeSlider::SetValues(const std::vector<int>& values)
{
    if (values.empty())
        return;
    std::vector<int> sorted = values;
    // MoveThumbTo takes the entries beside a thumb as its limits, which works only in ascending
    // order.
    std::sort(sorted.begin(), sorted.end());
    m_fractions.clear();
    for (int v : sorted) {
        if (m_maximum == m_minimum) {
            m_fractions.push_back(0.0);
            continue;
        }
        // With a range of 0 to 200, 50 becomes 0.25, while 250 is cut to 200 and becomes 1.0.
        const int clamped = std::min(std::max(v, m_minimum), m_maximum);
        m_fractions.push_back(static_cast<double>(clamped - m_minimum) / (m_maximum - m_minimum));
    }
    // A thumb held by a drag that no longer exists is let go: the drag goes on with the thumb
    // its next move finds.
    if (m_current >= static_cast<int>(m_fractions.size()))
        m_current = -1;
    Refresh(true);
}

std::vector<int> MultiRangeSlider::GetValues() const
{
    std::vector<int> values;
    // Adding 0.5 before the cast rounds to the nearest integer: 0.26 on a range of 0 to 10 gives
    // 3.1, hence 3.
    for (double f : m_fractions)
        values.push_back(m_minimum + static_cast<int>((m_maximum - m_minimum) * f + 0.5));
    return values;
}

wxSize MultiRangeSlider::DoGetBestSize() const
{
    return wxSize(20, 34);
}

int MultiRangeSlider::FractionToPixel(double fraction) const
{
    return static_cast<int>((m_right - m_left) * fraction + 0.5) + m_left;
}

void MultiRangeSlider::MoveThumbTo(int x)
{
    const double d = m_right == m_left ? 0.0 : static_cast<double>(x - m_left) / (m_right - m_left);
    // The thumb is chosen once and kept for the drag. With thumbs at 0.2 and 0.6, a press at 0.3
    // picks the first and one at 0.5 the second; a tie goes to the left one. Outside the track
    // nothing is picked, and the next move tries again.
    if (m_current < 0) {
        double prev = 0.0;
        const int count = static_cast<int>(m_fractions.size());
        int choice = -1;
        int i = 0;
        for (; i < count; ++i) {
            const double t = m_fractions[i];
            if (prev < d && d <= t) {
                choice = i;
                if (i > 0 && !(std::fabs(d - t) < std::fabs(d - prev)))
                    choice = i - 1;
                break;
            }
            prev = t;
        }
        if (choice < 0 && i == count && count > 0 && prev <= d && d <= 1.0)
            choice = count - 1;
        m_current = choice;
    }
    if (m_current < 0)
        return;
    // Neighbours bound the move, so thumbs can meet but not cross and the order holds: with thumbs
    // at 0.2 and 0.6, the first dragged to 0.8 stops at 0.6.
    const double lower = m_current == 0 ? 0.0 : m_fractions[m_current - 1];
    const double upper =
        m_current + 1 == static_cast<int>(m_fractions.size()) ? 1.0 : m_fractions[m_current + 1];
    double f = d;
    if (f < lower)
        f = lower;
    if (f > upper)
        f = upper;
    m_fractions[m_current] = f;
    SendMultiRangeEvent(wxEVT_MULTIRANGE_THUMBTRACK);
    Refresh(true);
}

void MultiRangeSlider::SendMultiRangeEvent(wxEventType type)
{
    MultiRangeEvent event(type, GetId(), GetValues());
    GetEventHandler()->ProcessEvent(event);
}

void MultiRangeSlider::OnLeftDown(wxMouseEvent& event)
{
    if (!HasCapture()) {
        CaptureMouse();
        MoveThumbTo(event.GetX());
        SetFocus();
    }
    event.Skip();
}

void MultiRangeSlider::OnMotion(wxMouseEvent& event)
{
    if (HasCapture())
        MoveThumbTo(event.GetX());
    event.Skip();
}

void MultiRangeSlider::OnLeftUp(wxMouseEvent& event)
{
    if (HasCapture()) {
        ReleaseMouse();
        // Cleared before the event and the repaint, so no thumb is drawn as current afterwards.
        // The event goes out even if the press picked no thumb.
        m_current = -1;
        SendMultiRangeEvent(wxEVT_MULTIRANGE_THUMBRELEASE);
        Refresh(true);
    }
    event.Skip();
}

void MultiRangeSlider::OnSize(wxSizeEvent& event)
{
    // A width of 109 gives 104, which leaves 4 pixels on either side for the feet of the outermost
    // thumbs. In a very narrow window the right end stops at the left one.
    m_right = std::max(event.GetSize().x - m_left - 1, m_left);
    Refresh(true);
    event.Skip();
}

void MultiRangeSlider::DrawSegment(wxDC& dc, int x0, int x1, const Range& range, int height)
{
    const int L = m_left;
    // Corners (x0, L) and (x1, h - 3L) inclusive, one pixel less at top and bottom.
    const wxRect rect(x0, L + 1, x1 - x0 + 1, (height - 3 * L) - L - 1);
    wxColour colour = range.colour;
    if (!colour.IsOk())
        colour = FindParentBackgroundColour(this);
    if (!colour.IsOk())
        colour = *wxBLACK;
    // Two thumbs on the same pixel give a width of 0, so nothing is drawn between them.
    if (rect.width > 0 && rect.height > 0)
        dc.GradientFillLinear(rect, colour, colour, wxRIGHT);
}

void MultiRangeSlider::DrawThumb(wxDC& dc, int x, bool current, int height)
{
    const wxPen oldPen = dc.GetPen();
    const wxBrush oldBrush = dc.GetBrush();
    const int L = m_left;
    dc.SetPen(*wxWHITE_PEN);
    dc.DrawRectangle(x, 0, 1, height);
    dc.SetBrush(current ? *wxWHITE_BRUSH : *wxGREY_BRUSH);
    // For a height of 34 and x at 50, the tip is at (50, 24) and the base runs from 46 to 54 on
    // row 33, below the track.
    const wxPoint triangle[3] = {wxPoint(x, height - 2 * L - 2), wxPoint(x - L, height - 1),
                                 wxPoint(x + L, height - 1)};
    dc.DrawPolygon(3, triangle, 0, 0, wxODDEVEN_RULE);
    dc.SetPen(oldPen);
    dc.SetBrush(oldBrush);
}

wxBitmap MultiRangeSlider::RenderBitmap()
{
    const wxSize size = GetClientSize();
    if (size.x <= 0 || size.y <= 0)
        return wxBitmap();
    wxBitmap bitmap(size.x, size.y, -1);
    wxMemoryDC dc(bitmap);
    const int h = size.y;
    const int L = m_left;
    dc.SetBackground(wxBrush(FindParentBackgroundColour(this), wxBRUSHSTYLE_SOLID));
    dc.Clear();
    {
        const wxPen oldPen = dc.GetPen();
        const wxBrush oldBrush = dc.GetBrush();
        dc.SetPen(wxPen(wxColour(114, 114, 114), 1, wxPENSTYLE_SOLID));
        dc.SetBrush(wxBrush(wxColour(57, 57, 57), wxBRUSHSTYLE_SOLID));
        dc.DrawRectangle(wxRect(wxPoint(L - 1, L), wxPoint(m_right + 1, h - 3 * L)));
        dc.SetPen(oldPen);
        dc.SetBrush(oldBrush);
    }
    // Range i fills the space up to thumb i, and one more range fills the rest. On a track from 4
    // to 104, thumbs at 0.25 and 0.75 sit at 29 and 79, so the segments span 4 to 29, 30 to 79 and
    // 80 to 104. Surplus ranges are ignored.
    size_t record = 0;
    int prev = m_left;
    for (size_t i = 0; i < m_fractions.size(); ++i) {
        const int xi = FractionToPixel(m_fractions[i]);
        if (record < m_ranges.size())
            DrawSegment(dc, prev + (i > 0 ? 1 : 0), xi, m_ranges[record++], h);
        DrawThumb(dc, xi, static_cast<int>(i) == m_current, h);
        prev = xi;
    }
    if (record < m_ranges.size() && prev != m_right)
        DrawSegment(dc, prev + 1, m_right, m_ranges[record], h);
    // The bitmap has to leave this DC before OnPaint can draw it through another.
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

void MultiRangeSlider::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    PrepareDC(dc);
    const wxBitmap bitmap = RenderBitmap();
    if (bitmap.IsOk())
        dc.DrawBitmap(bitmap, 0, 0, true);
}

}  // namespace Basics
}  // namespace ZediduGUIFramework
