// The horizontal slider of the skin (rail of a left cap, tiled middle and right cap, and a thumb
// bitmap). Value, range, mouse and keys as the toolkit's slider, with its scroll events and
// wxEVT_SLIDER.
#pragma once

#include "widgets/basics/SkinnedControl.h"

namespace ZediduGUIFramework {
namespace Basics {

class Slider : public SkinnedControl
{
public:
    Slider() = default;
    Slider(wxWindow* parent, int value, const wxString& name = "slider");

    bool Create(wxWindow* parent, int value, const wxString& name = "slider");

    int GetValue() const { return m_value; }
    void SetValue(int value);
    int GetMin() const { return m_min; }
    int GetMax() const { return m_max; }
    void SetRange(int minValue, int maxValue);
    int GetPageSize() const { return m_pageSize; }
    void SetPageSize(int pageSize) { m_pageSize = pageSize; }

    bool Enable(bool enable = true) override;

    // Left edge of the thumb for the current value: 8 at the minimum, width - 19 at the maximum.
    int GetThumbOffset() const;

    wxBitmap m_railLeft;
    wxBitmap m_railMiddle;
    wxBitmap m_railRight;
    wxBitmap m_thumb;

protected:
    wxSize DoGetBestSize() const override;
    void Render(wxDC& dc, const wxSize& size) override;

private:
    void OnEraseBackground(wxEraseEvent& event);
    void OnSysColourChanged(wxSysColourChangedEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnWheel(wxMouseEvent& event);

    int ValueFromThumbX(int thumbX) const;
    // Moves to the value and raises the scroll event of the type and wxEVT_SLIDER when it changed.
    void MoveTo(int value, wxEventType type, bool always = false);
    void SendScroll(wxEventType type);

    int m_value = 0;
    int m_min = 0;
    int m_max = 100;
    int m_pageSize = 10;
    bool m_dragging = false;
    int m_dragOffset = 0;

    wxDECLARE_DYNAMIC_CLASS(Slider);
};

}  // namespace Basics
}  // namespace ZediduGUIFramework
