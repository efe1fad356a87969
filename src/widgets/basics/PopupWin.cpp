/*
 * Starts m_escape just before the pop-up is shown and stops it just before the window is
 * dismissed.
 */
#include "widgets/basics/PopupWin.h"

namespace ZediduGUIFramework {
namespace Basics {

wxIMPLEMENT_DYNAMIC_CLASS(PopupWin, wxPopupTransientWindow);

void PopupWin::Popup(wxWindow* focus)
{
    m_escape.Start();
    wxPopupTransientWindow::Popup(focus);
}

void PopupWin::Dismiss()
{
    m_escape.Stop();
    wxPopupTransientWindow::Dismiss();
}

}  // namespace Basics
}  // namespace ZediduGUIFramework
