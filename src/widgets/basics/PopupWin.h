// A transient pop-up window of the skin: closes when the user clicks elsewhere.
#pragma once

#include <wx/popupwin.h>

namespace ZediduGUIFramework {
namespace Basics {

class PopupWin : public wxPopupTransientWindow
{
public:
    PopupWin() = default;
    PopupWin(wxWindow* parent, int style) : wxPopupTransientWindow(parent, style) {}

private:
    wxDECLARE_DYNAMIC_CLASS(PopupWin);
};

}  // namespace Basics
}  // namespace ZediduGUIFramework
