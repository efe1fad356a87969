// Loads the volume chosen in the start dialog away from the GUI thread. The thread is joinable
// and owned by the dialog, which joins it (also when it is destroyed). Progress and the one
// completion event reach the dialog through the GUI thread's event queue; the loaded volume is
// handed over on the GUI thread.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include <wx/event.h>

#include "gui/shell/LoadedVolume.h"

// Progress of the load: a wxThreadEvent whose int is the fraction x 1000 (or -1 to hide the
// gauge) and whose string is the text.
wxDECLARE_EVENT(EVT_LOADING_PROGRESS, wxThreadEvent);

namespace Voruzo {

class LoadingThread {
 public:
  // Result codes of the completion event.
  enum Result { kCancelled = 0, kLoaded = 1, kFailed = -1 };

  LoadingThread(wxEvtHandler* receiver, const std::string& volumeFile,
                const std::string& contextFile);
  ~LoadingThread();  // cancels and joins
  LoadingThread(const LoadingThread&) = delete;
  LoadingThread& operator=(const LoadingThread&) = delete;

  // Starts the worker; false when it could not be started.
  bool Run();
  // Asks the worker to stop; it still posts its completion event (normally with 0).
  void Cancel() { m_cancelled = true; }
  bool IsCancelled() const { return m_cancelled; }
  void Join();
  bool IsRunning() const { return m_thread.joinable(); }

  // After the completion event, on the GUI thread: the loaded volume (once).
  std::shared_ptr<LoadedVolume> TakeVolume() { return std::move(m_volume); }
  const std::string& GetError() const { return m_error; }

 private:
  void Entry();
  bool LoadVolumeFile();

  wxEvtHandler* m_receiver;
  std::string m_volumeFile;
  std::string m_contextFile;
  std::shared_ptr<LoadedVolume> m_volume;
  std::string m_error;
  std::atomic<bool> m_cancelled{false};
  std::thread m_thread;
};

}  // namespace Voruzo
