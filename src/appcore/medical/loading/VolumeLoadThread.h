// Runs one volume load on its own thread for the GUI: the previous medical object is released
// and the new one made on the GUI thread before the thread starts; progress messages and the
// result reach the GUI thread through its event queue, in order; the filled volume is handed to
// the views on the GUI thread. Cancel belongs to the load.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "appcore/medical/loading/SeriesChoice.h"

class VoruzoMedicalObject3D;

struct VolumeLoadResult {
  int outcome = -1;      // 1 loaded, 0 cancelled, -1 failed
  std::string name;      // the medical object's registered name when loaded
  std::string message;   // why it failed, for the user (English); empty otherwise
  std::string notes;     // what the loader changed to give a regular geometry (English, its
                         // lengths marked: ShowMarkedLengths)
};

class VolumeLoadThread {
 public:
  // Runs a task on the GUI thread, after the tasks posted before it (CallAfter in the program).
  using GuiPoster = std::function<void(std::function<void()>)>;
  // GUI thread: English text and fraction (-1 for a status without progress).
  using ProgressHandler = std::function<void(const std::string& text, double value)>;
  using DoneHandler = std::function<void(const VolumeLoadResult& result)>;

  explicit VolumeLoadThread(GuiPoster poster);
  // Cancels a load that still runs and waits for its thread.
  ~VolumeLoadThread();
  VolumeLoadThread(const VolumeLoadThread&) = delete;
  VolumeLoadThread& operator=(const VolumeLoadThread&) = delete;

  // GUI thread. The first file is the one the user chose (the object's name), the others the
  // candidate slices of its folder; `choice` says whether the user chose that file or the
  // folder. False when a load is already running, the list is empty or no medical object can be
  // made (then nothing is posted).
  bool Start(const std::vector<std::string>& files, ProgressHandler progress, DoneHandler done,
             SeriesChoice choice = SeriesChoice::ByFile);
  // GUI thread: stops this load; the result comes as cancelled.
  void Cancel();
  bool IsRunning() const;
  // Waits for the thread (the posted messages may still be in the GUI queue).
  void Join();

 private:
  struct Shared;
  GuiPoster m_poster;
  std::shared_ptr<Shared> m_shared;
  std::thread m_thread;
};

// The poster of a wx application: queues the task on the application's GUI thread.
VolumeLoadThread::GuiPoster WxGuiThreadPoster();
