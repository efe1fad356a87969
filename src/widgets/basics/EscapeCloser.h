// Escape for a pop-up of the skin, wherever the keyboard focus is: the toolkit's pop-ups never
// hold the keyboard here (the key goes on to the control that had the focus), so their own
// handling of keys never sees one, and the key went on to the window beneath (a dialog's Escape
// is its Cancel).
#pragma once

#include <wx/eventfilter.h>

#include <functional>

namespace ZediduGUIFramework {
namespace Basics {

class EscapeCloser : private wxEventFilter
{
public:
    // `shown` says whether the pop-up shows; `close` closes it as a click elsewhere would.
    EscapeCloser(std::function<bool()> shown, std::function<void()> close);
    ~EscapeCloser() override;
    EscapeCloser(const EscapeCloser&) = delete;
    EscapeCloser& operator=(const EscapeCloser&) = delete;

    // While started, an Escape the program gets while the pop-up shows closes it and goes no
    // further.
    void Start();
    void Stop();

private:
    int FilterEvent(wxEvent& event) override;

    std::function<bool()> m_shown;
    std::function<void()> m_close;
    bool m_filtering = false;
};

}  // namespace Basics
}  // namespace ZediduGUIFramework
