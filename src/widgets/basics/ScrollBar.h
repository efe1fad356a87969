// The scroll bar of the skin: arrows and a three-piece thumb drawn from art, mouse, timer and
// keyboard handled itself, every movement reported as the toolkit's scroll events.
#pragma once

#include "widgets/basics/SkinnedControl.h"

#include <wx/scrolbar.h>
#include <wx/timer.h>

#include <map>

namespace ZediduGUIFramework {
namespace Basics {

class ScrollBar : public SkinnedControl
{
public:
    enum Part { PART_THUMB = 0, PART_FIRST_ARROW = 1, PART_SECOND_ARROW = 2, PART_NONE = 3 };

    ScrollBar() = default;
    // style: wxSB_VERTICAL or wxSB_HORIZONTAL.
    ScrollBar(wxWindow* parent, long style, const wxString& name = "scrollBar");
    ~ScrollBar() override;

    bool Create(wxWindow* parent, long style, const wxString& name = "scrollBar");

    // Argument order of the toolkit's scroll bar; the page size is ignored.
    void SetScrollbar(int position, int thumbSize, int range, int pageSize, bool refresh = true);
    void SetThumbPosition(int position);
    int GetThumbPosition() const { return m_position; }
    int GetThumbSize() const { return m_thumbSize; }
    int GetRange() const { return m_range; }
    bool IsVertical() const { return HasFlag(wxSB_VERTICAL); }

    bool Enable(bool enable = true) override;

    // Geometry (client coordinates), recomputed from the client size.
    void UpdateLayout();
    int ClampThumbPixel(int pixel) const;
    int PositionToPixel(int position) const;
    int PixelToPosition(int pixel) const;
    const wxRect& GetThumbRect() const { return m_thumbRect; }
    const wxRect& GetFirstArrowRect() const { return m_firstArrow; }
    const wxRect& GetSecondArrowRect() const { return m_secondArrow; }
    int GetPressedPart() const { return m_pressedPart; }

    void LineUp();
    void LineDown();

protected:
    wxSize DoGetBestSize() const override;
    void Render(wxDC& dc, const wxSize& size) override;

    virtual void OnEraseBackground(wxEraseEvent& event);
    virtual void OnLeftUp(wxMouseEvent& event);
    virtual void OnMotion(wxMouseEvent& event);
    virtual void OnLeftDown(wxMouseEvent& event);
    virtual void OnTimer(wxTimerEvent& event);
    virtual void OnSysColourChanged(wxSysColourChangedEvent& event);
    virtual void OnKeyUp(wxKeyEvent& event);
    virtual void OnKeyDown(wxKeyEvent& event);

private:
    void UpdateThumbRect();
    void RepeatStep();
    void SendScrollEvent(wxEventType type, int position);
    int Length() const;
    int Breadth() const;
    int ThumbLength() const;
    int ThumbStart() const;
    void SetThumbStart(int pixel);
    wxBitmap Oriented(const wxBitmap& art, bool flipVertically) const;

    int m_state = 0;  // 0 normal, 2 disabled
    std::map<int, wxBitmap> m_thumbEnds;
    std::map<int, wxBitmap> m_thumbCentres;
    std::map<int, wxBitmap> m_arrows;
    int m_range = 3;
    int m_position = 0;
    int m_thumbSize = 1;
    bool m_capturing = false;
    wxRect m_thumbRect;
    wxRect m_firstArrow;
    wxRect m_secondArrow;
    int m_dragOffsetX = 0;
    int m_dragOffsetY = 0;
    wxTimer m_timer;
    int m_pressedPart = PART_NONE;
    bool m_repeatActive = false;

    wxDECLARE_DYNAMIC_CLASS(ScrollBar);
};

}  // namespace Basics
}  // namespace ZediduGUIFramework
