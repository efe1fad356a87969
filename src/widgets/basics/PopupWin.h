// A transient pop-up window of the skin: closes when the user clicks elsewhere or presses
// Escape.
#pragma once

#include <wx/popupwin.h>

#include "widgets/basics/EscapeCloser.h"

#include <functional>

namespace ZediduGUIFramework {
namespace Basics {

class PopupWin : public wxPopupTransientWindow
{
public:
    PopupWin() = default;
    PopupWin(wxWindow* parent, int style) : wxPopupTransientWindow(parent, style) {}

    void Popup(wxWindow* focus = nullptr) override;
    void Dismiss() override;

    // Called when the pop-up closes by itself (a click elsewhere, Escape, the focus gone).
    std::function<void()> m_onDismiss;

protected:
    void OnDismiss() override
    {
        if (m_onDismiss)
            m_onDismiss();
    }

private:
    // Closed as a click elsewhere closes it.
    EscapeCloser m_escape{[this] { return IsShown(); }, [this] { DismissAndNotify(); }};

    wxDECLARE_DYNAMIC_CLASS(PopupWin);
};

}  // namespace Basics
}  // namespace ZediduGUIFramework
