// Runs one job on a background thread of the lowest priority (the visualisation core builds the
// toolkit volume with it). The owner starts it once and waits for it or polls it.
#pragma once

#include <atomic>
#include <thread>

namespace VtkExtensionsAPI {

class Threader {
 public:
  Threader() = default;
  virtual ~Threader();
  Threader(const Threader&) = delete;
  Threader& operator=(const Threader&) = delete;

  virtual bool Run() = 0;
  virtual void OnDone() = 0;
  // Waits without time limit for the thread to end (nothing when it was never started).
  virtual void Wait();

  // False when a thread is running already or cannot be started.
  bool Start();
  bool IsRunning() const { return m_running; }
  // 0 when Run returned true, 1 when it returned false or threw; -1 before the end.
  int ExitCode() const { return m_exitCode; }

 private:
  void Procedure();

  std::thread m_thread;
  std::atomic<bool> m_running{false};
  std::atomic<int> m_exitCode{-1};
};

void ThreaderSleep(int milliseconds);

}  // namespace VtkExtensionsAPI
