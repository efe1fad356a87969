#include "gui/gallery/core/LoaderEvent.h"

#include <chrono>

#include "gui/gallery/core/Thumbnail.h"

namespace Gallery {
namespace Core {

namespace {
wxDEFINE_EVENT(kLoaderWakeEvent, wxThreadEvent);
}

LoaderNotificationHandler::LoaderNotificationHandler() : m_timer(this) {
  Bind(kLoaderWakeEvent, &LoaderNotificationHandler::OnWake, this);
  Bind(wxEVT_TIMER, &LoaderNotificationHandler::OnTimer, this, m_timer.GetId());
}

LoaderNotificationHandler::~LoaderNotificationHandler() {
  m_ignoreEvents = true;
  m_timer.Stop();
  Unbind(kLoaderWakeEvent, &LoaderNotificationHandler::OnWake, this);
  Unbind(wxEVT_TIMER, &LoaderNotificationHandler::OnTimer, this, m_timer.GetId());
  std::lock_guard<std::mutex> lock(m_lock);
  m_inbox.clear();
}

void LoaderNotificationHandler::Post(LoaderNotice notice, std::shared_ptr<Thumbnail> thumbnail,
                                     double progress) {
  {
    std::lock_guard<std::mutex> lock(m_lock);
    m_inbox.push_back({notice, std::move(thumbnail), progress});
    if (m_wakePending) return;
    m_wakePending = true;
  }
  // One wake-up for every notice that gathers before the GUI thread gets to them.
  QueueEvent(new wxThreadEvent(kLoaderWakeEvent));
}

bool LoaderNotificationHandler::HandleNotices() {
  if (m_ignoreEvents) return false;
  using Clock = std::chrono::steady_clock;
  const Clock::time_point end = Clock::now() + std::chrono::milliseconds(m_sliceMs);
  bool handled = false, more = false;
  for (;;) {
    Entry entry;
    {
      std::lock_guard<std::mutex> lock(m_lock);
      if (m_inbox.empty()) {
        m_wakePending = false;
        break;
      }
      if (handled && Clock::now() >= end) {
        more = true;
        break;
      }
      entry = std::move(m_inbox.front());
      m_inbox.pop_front();
    }
    if (!handled) OnNoticesBegin();
    handled = true;
    switch (entry.notice) {
      case LoaderNotice::Started: OnLoadStarted(entry.thumbnail); break;
      case LoaderNotice::Progress: OnLoadProgress(entry.thumbnail, entry.progress); break;
      case LoaderNotice::Finished: OnLoadFinished(entry.thumbnail); break;
    }
  }
  if (handled) OnNoticesEnd();
  // The rest waits for a timer, which the event loop fires only after the user's input queued
  // meanwhile; a queued event would be handled in this same pass of pending events.
  if (more) m_timer.StartOnce(1);
  return handled;
}

void LoaderNotificationHandler::OnWake(wxThreadEvent&) { HandleNotices(); }

void LoaderNotificationHandler::OnTimer(wxTimerEvent&) { HandleNotices(); }

}  // namespace Core
}  // namespace Gallery
