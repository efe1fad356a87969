// A transient pop-up window of the skin: closes when the user clicks elsewhere or presses
// Escape.
#pragma once

#include <wx/eventfilter.h>
#include <wx/popupwin.h>

#include <functional>

namespace ZediduGUIFramework {
namespace Basics {

class PopupWin : public wxPopupTransientWindow, private wxEventFilter
{
public:
    PopupWin() = default;
    PopupWin(wxWindow* parent, int style) : wxPopupTransientWindow(parent, style) {}
    ~PopupWin() override;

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
    int FilterEvent(wxEvent& event) override;

    bool m_filtering = false;

    wxDECLARE_DYNAMIC_CLASS(PopupWin);
};

}  // namespace Basics
}  // namespace ZediduGUIFramework
