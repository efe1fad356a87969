/*
 * Runs LoadVolume on a worker thread and reports to the receiver through queued events. Entry
 * stores the volume or the error before it queues the completion event, so the receiver can read
 * them once that event arrives.
 */
#include "gui/shell/LoadingThread.h"

#include <wx/log.h>

#include "gui/shell/VolumeFiles.h"

wxDEFINE_EVENT(EVT_LOADING_PROGRESS, wxThreadEvent);

namespace Voruzo {

LoadingThread::LoadingThread(wxEvtHandler* receiver, const std::string& volumeFile,
                             const std::string& contextFile)
    : m_receiver(receiver), m_volumeFile(volumeFile), m_contextFile(contextFile) {}

// The worker uses this object's members, and destroying a joinable std::thread ends the program,
// so it must finish first.
LoadingThread::~LoadingThread() {
  Cancel();
  Join();
}

bool LoadingThread::Run() {
  // A finished worker stays joinable until Join, so a second Run fails until then.
  if (m_thread.joinable()) return false;
  try {
    m_thread = std::thread(&LoadingThread::Entry, this);
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

void LoadingThread::Join() {
  if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id()) m_thread.join();
}

bool LoadingThread::LoadVolumeFile() {
  auto volume = std::make_shared<LoadedVolume>();
  wxEvtHandler* receiver = m_receiver;
  int lastPermille = -1;
  auto progress = [receiver, &lastPermille](double fraction, const std::string& text) {
    const int permille = static_cast<int>(fraction * 1000.0);
    // Posts only when the whole percent changes: after 0.234 (234), 0.239 is dropped and 0.240 is
    // sent.
    if (!receiver || permille / 10 == lastPermille / 10) return;
    lastPermille = permille;
    auto* event = new wxThreadEvent(EVT_LOADING_PROGRESS);
    event->SetInt(permille);
    event->SetString(wxString::FromUTF8(text));
    wxQueueEvent(receiver, event);
  };
  std::string error;
  if (!LoadVolume(m_volumeFile, *volume, m_cancelled, progress, error)) {
    m_error = error;
    return false;
  }
  m_volume = std::move(volume);
  return true;
}

void LoadingThread::Entry() {
  const bool loaded = LoadVolumeFile();
  // The flag is read once, after the load returned.
  const int result = m_cancelled ? kCancelled : (loaded ? kLoaded : kFailed);
  // A cancel that arrives after a successful load still discards the volume.
  if (result != kLoaded) m_volume.reset();
  if (m_receiver) {
    auto* event = new wxCommandEvent(wxEVT_BUTTON, 0);
    event->SetInt(result);
    event->SetString(result == kLoaded ? wxString::FromUTF8(m_volumeFile) : wxString());
    wxQueueEvent(m_receiver, event);
  }
}

}  // namespace Voruzo
