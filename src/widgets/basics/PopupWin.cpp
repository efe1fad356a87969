#include "widgets/basics/PopupWin.h"

#include <wx/app.h>
#include <wx/event.h>

namespace ZediduGUIFramework {
namespace Basics {

wxIMPLEMENT_DYNAMIC_CLASS(PopupWin, wxPopupTransientWindow);

PopupWin::~PopupWin()
{
    if (m_filtering)
        wxEvtHandler::RemoveFilter(this);
}

void PopupWin::Popup(wxWindow* focus)
{
    // The toolkit's pop-up never holds the keyboard here (the key goes on to the control that
    // had the focus), so its own handling of keys never sees one: while it shows, Escape is
    // looked for among every key the program gets, wherever the focus is.
    if (!m_filtering) {
        wxEvtHandler::AddFilter(this);
        m_filtering = true;
    }
    wxPopupTransientWindow::Popup(focus);
}

void PopupWin::Dismiss()
{
    if (m_filtering) {
        wxEvtHandler::RemoveFilter(this);
        m_filtering = false;
    }
    wxPopupTransientWindow::Dismiss();
}

int PopupWin::FilterEvent(wxEvent& event)
{
    const wxEventType type = event.GetEventType();
    if ((type != wxEVT_CHAR_HOOK && type != wxEVT_KEY_DOWN) || !IsShown() ||
        static_cast<wxKeyEvent&>(event).GetKeyCode() != WXK_ESCAPE)
        return Event_Skip;
    // Closed as a click elsewhere closes it; the key goes no further (it would drop the object
    // being drawn in the views, or close the dialog beneath).
    DismissAndNotify();
    return Event_Processed;
}

}  // namespace Basics
}  // namespace ZediduGUIFramework
