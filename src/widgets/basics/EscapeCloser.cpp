#include "widgets/basics/EscapeCloser.h"

#include <wx/event.h>

#include <utility>

namespace ZediduGUIFramework {
namespace Basics {

EscapeCloser::EscapeCloser(std::function<bool()> shown, std::function<void()> close)
    : m_shown(std::move(shown)), m_close(std::move(close))
{
}

EscapeCloser::~EscapeCloser()
{
    Stop();
}

void EscapeCloser::Start()
{
    if (m_filtering)
        return;
    wxEvtHandler::AddFilter(this);
    m_filtering = true;
}

void EscapeCloser::Stop()
{
    if (!m_filtering)
        return;
    wxEvtHandler::RemoveFilter(this);
    m_filtering = false;
}

int EscapeCloser::FilterEvent(wxEvent& event)
{
    const wxEventType type = event.GetEventType();
    if ((type != wxEVT_CHAR_HOOK && type != wxEVT_KEY_DOWN) ||
        static_cast<wxKeyEvent&>(event).GetKeyCode() != WXK_ESCAPE || !m_shown())
        return Event_Skip;
    // The key goes no further: it would drop the object being drawn in the views, or close the
    // dialog beneath.
    m_close();
    return Event_Processed;
}

}  // namespace Basics
}  // namespace ZediduGUIFramework
