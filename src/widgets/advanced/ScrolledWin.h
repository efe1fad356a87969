// A panel that scrolls its content like a scrolled window but shows the skin's scroll bars. The
// inner window keeps the scrolling arithmetic (lines of a scroll rate over the virtual size) and
// hands every scroll-bar update to its handler; bar movements come back as window-scroll events.
#pragma once

#include <wx/panel.h>

class wxScrollWinEvent;
class wxScrollEvent;

namespace ZediduGUIFramework {
namespace Basics {
class ScrollBar;
}
namespace Advanced {

class IScrolledWindowHandler
{
public:
    virtual ~IScrolledWindowHandler() = default;
    virtual void UpdateScrollPos(int orientation, int position) = 0;
    virtual void UpdateScrollbar(int orientation, int position, int visibleThumb, int range,
                                 bool refresh) = 0;
};

}  // namespace Advanced
}  // namespace ZediduGUIFramework

// The inner window: owners give it its content (a sizer) and a scroll rate, as to a toolkit
// scrolled window. It never shows native bars; the content is laid out shifted by the view start.
// It keeps its own scroll arithmetic rather than the toolkit's scrolled window: on GTK that
// window's scroll engine sets the native scroll-bar widgets directly and never calls
// SetScrollbar, so the skinned bars could not follow it. It scrolls as the toolkit's does: by
// lines of the scroll rate, pages of the client size, the wheel, the keys (arrows, Page Up/Down,
// Home, End) and, when a control inside it takes the focus, far enough to show that control.
class ScrolledWindow : public wxPanel
{
public:
    ScrolledWindow() = default;
    ScrolledWindow(wxWindow* parent, const wxString& name = "panel");

    void SetHandler(ZediduGUIFramework::Advanced::IScrolledWindowHandler* handler) { m_handler = handler; }

    void SetScrollRate(int xstep, int ystep);
    void GetScrollPixelsPerUnit(int* x, int* y) const;
    // View start in scroll units.
    void GetViewStart(int* x, int* y) const;
    void Scroll(int x, int y);
    // The virtual size: the content sizer's minimum size (or the set virtual size).
    wxSize GetContentSize() const;
    void FitInside() override;

    void SetScrollbar(int orientation, int position, int thumb, int range, bool refresh = true) override;
    void SetScrollPos(int orientation, int position, bool refresh = true) override;
    int GetScrollPos(int orientation) const override;
    int GetScrollRange(int orientation) const override;
    int GetScrollThumb(int orientation) const override;

    // The window-scroll events of the bars, as the toolkit's scroll engine takes them.
    void HandleOnScroll(wxScrollWinEvent& event);
    // Recomputes the bars from the client and virtual sizes and lays the content out.
    void AdjustScrollbars();

private:
    void OnSize(wxSizeEvent& event);
    void OnWheel(wxMouseEvent& event);
    void OnChar(wxKeyEvent& event);
    void OnChildFocus(wxChildFocusEvent& event);
    void LayoutContent();

    ZediduGUIFramework::Advanced::IScrolledWindowHandler* m_handler = nullptr;
    int m_ppl[2] = {0, 0};       // pixels per line, horizontal then vertical
    int m_position[2] = {0, 0};  // in lines
    int m_range[2] = {0, 0};
    int m_thumb[2] = {0, 0};

    wxDECLARE_DYNAMIC_CLASS(ScrolledWindow);
};

namespace ZediduGUIFramework {
namespace Advanced {

class ScrolledWin : public wxPanel, public IScrolledWindowHandler
{
public:
    ScrolledWin(wxWindow* parent, const wxString& name = "ScrolledWin");

    void FitInside() override;
    bool SetBackgroundColour(const wxColour& colour) override;
    void SetScrollbar(int orientation, int position, int thumb, int range, bool refresh = true) override;
    void SetScrollPos(int orientation, int position, bool refresh = true) override;
    void ScrollWindow(int dx, int dy, const wxRect* rect = nullptr) override;
    bool ScrollLines(int lines) override;
    bool ScrollPages(int pages) override;
    virtual int GetScrollPos(int orientation);
    virtual int GetScrollRange(int orientation);
    virtual int GetScrollThumb(int orientation);
    virtual bool CanScroll(int) { return true; }

    void UpdateScrollPos(int orientation, int position) override;
    void UpdateScrollbar(int orientation, int position, int visibleThumb, int range,
                         bool refresh) override;

    ScrolledWindow* GetInner() const { return m_inner; }
    Basics::ScrollBar* GetHorizontalBar() const { return m_horizontal; }
    Basics::ScrollBar* GetVerticalBar() const { return m_vertical; }
    wxPanel* GetCorner() const { return m_corner; }

protected:
    wxSize DoGetBestSize() const override;

private:
    void OnScroll(wxScrollEvent& event);

    ScrolledWindow* m_inner = nullptr;
    wxPanel* m_corner = nullptr;
    Basics::ScrollBar* m_horizontal = nullptr;
    Basics::ScrollBar* m_vertical = nullptr;
};

}  // namespace Advanced
}  // namespace ZediduGUIFramework
