// What the gallery's loader threads tell the GUI thread: a notice per load started, per frame
// decoded and per load finished, carrying the shared thumbnail, and the handler that receives
// them. Notices gather in the handler's inbox and the GUI thread is woken once for all that
// gather meanwhile; it handles them a slice of time at a time, coming back to the user's input
// between slices, so that hundreds of files loading at once never freeze the window.
#pragma once

#include <wx/event.h>
#include <wx/timer.h>

#include <deque>
#include <memory>
#include <mutex>

struct GuiTestAccess;

namespace Gallery {
namespace Core {

class Thumbnail;

enum class LoaderNotice { Started, Progress, Finished };

class LoaderNotificationHandler : public wxEvtHandler {
 public:
  LoaderNotificationHandler();
  ~LoaderNotificationHandler() override;

  // Any thread: the notice joins the inbox, in order.
  void Post(LoaderNotice notice, std::shared_ptr<Thumbnail> thumbnail, double progress);
  // GUI thread: handles the waiting notices in their order until the slice of time is used
  // (at least one), then lets the event loop run before it goes on. False when none waited.
  bool HandleNotices();
  // The longest the GUI thread spends on notices before it comes back to the event loop.
  void SetTimeSlice(int milliseconds) { m_sliceMs = milliseconds; }

  virtual void OnLoadStarted(const std::shared_ptr<Thumbnail>& thumbnail) = 0;
  virtual void OnLoadProgress(const std::shared_ptr<Thumbnail>& thumbnail, double progress) = 0;
  virtual void OnLoadFinished(const std::shared_ptr<Thumbnail>& thumbnail) = 0;

 protected:
  // Around each slice of notices (a view lays its rows out once, at the end).
  virtual void OnNoticesBegin() {}
  virtual void OnNoticesEnd() {}
  // Notices that arrive while the handler is being destroyed are dropped.
  bool m_ignoreEvents = false;

 private:
  // The window tests count the notices waiting.
  friend struct ::GuiTestAccess;
  struct Entry {
    LoaderNotice notice;
    std::shared_ptr<Thumbnail> thumbnail;
    double progress;
  };
  void OnWake(wxThreadEvent& event);
  void OnTimer(wxTimerEvent& event);

  mutable std::mutex m_lock;
  std::deque<Entry> m_inbox;
  bool m_wakePending = false;  // a wake-up is queued or the timer runs: no other is needed
  int m_sliceMs = 15;
  wxTimer m_timer;
};

}  // namespace Core
}  // namespace Gallery
