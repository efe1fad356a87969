// A horizontal slider with several thumbs over one integer range; the thumbs split the track
// into coloured segments and never pass each other. Raises MultiRangeEvent with all values.
#pragma once

#include <wx/control.h>
#include <wx/event.h>

#include <vector>

namespace ZediduGUIFramework {
namespace Basics {

class MultiRangeEvent : public wxCommandEvent
{
public:
    MultiRangeEvent() = default;
    MultiRangeEvent(wxEventType type, int id, const std::vector<int>& values)
        : wxCommandEvent(type, id), m_values(values)
    {
    }
    MultiRangeEvent(const MultiRangeEvent&) = default;

    wxEvent* Clone() const override { return new MultiRangeEvent(*this); }
    const std::vector<int>& GetValues() const { return m_values; }

private:
    std::vector<int> m_values;

    wxDECLARE_DYNAMIC_CLASS_NO_ASSIGN(MultiRangeEvent);
};

wxDECLARE_EVENT(wxEVT_MULTIRANGE_THUMBTRACK, MultiRangeEvent);
wxDECLARE_EVENT(wxEVT_MULTIRANGE_THUMBRELEASE, MultiRangeEvent);

class MultiRangeSlider : public wxControl
{
public:
    // One segment of the track; a colour never set paints the segment in the background.
    struct Range
    {
        wxColour colour;
        wxString name;
    };

    MultiRangeSlider() = default;
    MultiRangeSlider(wxWindow* parent, const int& minimum, const int& maximum,
                     const wxString& name = "MultiRangeSlider");
    ~MultiRangeSlider() override;

    void SetRanges(const std::vector<Range>& ranges);
    // Sorted, clamped into [minimum, maximum]; an empty vector changes nothing.
    void SetValues(const std::vector<int>& values);
    std::vector<int> GetValues() const;

    const std::vector<double>& GetFractions() const { return m_fractions; }
    int GetCurrentThumb() const { return m_current; }
    int GetLeftEnd() const { return m_left; }
    int GetRightEnd() const { return m_right; }
    // Pixel of a fraction of the range.
    int FractionToPixel(double fraction) const;
    // Takes hold of (or moves) a thumb as a press or drag at mouse x does.
    void MoveThumbTo(int x);

    // The picture the paint copies to the screen.
    wxBitmap RenderBitmap();

protected:
    wxSize DoGetBestSize() const override;

private:
    void OnPaint(wxPaintEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnSize(wxSizeEvent& event);
    void SendMultiRangeEvent(wxEventType type);
    void DrawSegment(wxDC& dc, int x0, int x1, const Range& range, int height);
    void DrawThumb(wxDC& dc, int x, bool current, int height);

    int m_current = -1;
    std::vector<Range> m_ranges;
    std::vector<double> m_fractions;
    int m_minimum = 0;
    int m_maximum = 0;
    int m_left = 4;
    int m_right = 4;

    wxDECLARE_DYNAMIC_CLASS(MultiRangeSlider);
};

}  // namespace Basics
}  // namespace ZediduGUIFramework
