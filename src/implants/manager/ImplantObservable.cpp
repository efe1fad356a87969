/*
 * Keeps a progress value and a status text and passes them, with the plain work events, to a list
 * of observers. Two locks divide the work: m_lock guards the list and is held while observers are
 * called, m_stateLock guards only the two values. Observers run on the thread that notifies.
 */
#include "implants/manager/ImplantObservable.h"

#include "appcore/program/ProgramEvents.h"

namespace ZenaraDental {

void ImplantObservable::NotifyStarted() { SendToAll(zdEVT_IMPLANT_WORK_STARTED); }
void ImplantObservable::NotifyFinished() { SendToAll(zdEVT_IMPLANT_WORK_FINISHED); }
void ImplantObservable::NotifyUpdateAvailable() { SendToAll(zdEVT_IMPLANT_UPDATE_AVAILABLE); }

void ImplantObservable::SendToAll(wxEventType type) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  for (ImplantObserver* observer : m_observers) {
    // A fresh event for each observer, so that what one does to it is not seen by the next.
    wxCommandEvent event(type, 0);
    observer->OnImplantEvent(event);
  }
}

void ImplantObservable::AddObserver(ImplantObserver* observer) {
  if (observer == nullptr) return;
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  // An observer added twice is listed twice and gets each event twice.
  m_observers.push_back(observer);
  NotifyObserver(observer);
}

void ImplantObservable::RemoveObserver(ImplantObserver* observer) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  m_observers.remove(observer);
}

void ImplantObservable::NotifyAll() {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  for (ImplantObserver* observer : m_observers) NotifyObserver(observer);
}

void ImplantObservable::NotifyObserver(ImplantObserver* observer) {
  double progress = 0.0;
  wxString status;
  {
    // The state lock ends with this block, before the observer is called: it is not recursive, and
    // an observer that calls GetStatusText would otherwise deadlock.
    std::lock_guard<std::mutex> state(m_stateLock);
    progress = m_progress;
    // A deep copy: the event travels to another thread.
    status = wxString(m_statusText.wc_str());
  }
  wxCommandEvent event = MakeImplantProgressEvent(progress, status);
  observer->OnImplantEvent(event);
}

void ImplantObservable::SetProgress(double progress, bool notify) {
  {
    std::lock_guard<std::mutex> state(m_stateLock);
    m_progress = progress;
  }
  if (notify) NotifyAll();
}

void ImplantObservable::SetStatus(const wxString& status, bool notify) {
  {
    std::lock_guard<std::mutex> state(m_stateLock);
    m_statusText = wxString(status.wc_str());
  }
  if (notify) NotifyAll();
}

wxString ImplantObservable::GetStatusText() const {
  std::lock_guard<std::mutex> state(m_stateLock);
  return wxString(m_statusText.wc_str());
}

}  // namespace ZenaraDental
