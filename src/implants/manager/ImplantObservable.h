// The implant catalogue's progress subject and its observers: a progress fraction and a status
// line, told to every registered observer as a command event (progress, started, finished,
// update available). Observers only post the event to their own window, so that the GUI work
// happens later on the GUI thread.
#pragma once

#include <wx/event.h>
#include <wx/string.h>

#include <atomic>
#include <list>
#include <mutex>

#include "appcore/program/ImplantObserver.h"

namespace ZenaraDental {

class ImplantObservable {
 public:
  ImplantObservable() = default;
  virtual ~ImplantObservable() = default;
  ImplantObservable(const ImplantObservable&) = delete;
  ImplantObservable& operator=(const ImplantObservable&) = delete;

  virtual void NotifyStarted();
  virtual void NotifyFinished();
  virtual void NotifyUpdateAvailable();

  // Registers and at once sends the current state to that observer.
  void AddObserver(ImplantObserver* observer);
  // Every entry of the observer goes; call before the observer is destroyed.
  void RemoveObserver(ImplantObserver* observer);
  void NotifyAll();
  void NotifyObserver(ImplantObserver* observer);

  // Writers set both, then call NotifyAll (or use SetProgress / SetStatus).
  void SetProgress(double progress, bool notify = true);
  void SetStatus(const wxString& status, bool notify = true);
  wxString GetStatusText() const;

  std::recursive_mutex& GetLock() { return m_lock; }

 private:
  void SendToAll(wxEventType type);

  mutable std::recursive_mutex m_lock;
  std::list<ImplantObserver*> m_observers;
  mutable std::mutex m_stateLock;
  double m_progress = 0.0;
  wxString m_statusText;
};

}  // namespace ZenaraDental
