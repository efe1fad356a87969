// A transient pop-up window of the skin: closes when the user clicks elsewhere.
#pragma once

#include <wx/popupwin.h>

#include <functional>

namespace ZediduGUIFramework {
namespace Basics {

class PopupWin : public wxPopupTransientWindow
{
public:
    PopupWin() = default;
    PopupWin(wxWindow* parent, int style) : wxPopupTransientWindow(parent, style) {}

    // Called when the pop-up closes by itself (a click elsewhere, a key, the focus gone).
    std::function<void()> m_onDismiss;

protected:
    void OnDismiss() override
    {
        if (m_onDismiss)
            m_onDismiss();
    }

private:
    wxDECLARE_DYNAMIC_CLASS(PopupWin);
};

}  // namespace Basics
}  // namespace ZediduGUIFramework
