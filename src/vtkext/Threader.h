// Runs one job on a background thread of the lowest priority (the visualisation core builds the
// toolkit volume with it). The owner starts it once and waits for it or polls it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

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

// Render threads kept for the whole process, so that a frame does not pay for starting and
// ending its threads. Run(count, job) calls job(index, count) once for every index from 0 to
// count - 1 (index 0 on the calling thread, the others on parked workers) and returns when every
// call has returned. A Run that finds the workers busy (a call from another thread, or from
// inside a job) starts threads of its own instead of waiting. Jobs must not throw.
class RenderThreadPool {
 public:
  static RenderThreadPool& Instance();
  void Run(int count, const std::function<void(int index, int count)>& job);
  // For jobs whose calls share the work out among themselves (each call takes pieces until none
  // is left): returns once the calling thread's call and every call a worker has begun have
  // returned; a worker that has not begun by then skips the job. A worker the system holds back
  // then costs the frame nothing.
  void RunShared(int count, const std::function<void(int index, int count)>& job);

  // Called on each thread of a job of several calls with the call's index, just before the call
  // (an empty function: nothing). A test holds a thread back with it, as a busy machine does.
  void SetBeforeCall(std::function<void(int index)> hook);

  RenderThreadPool() = default;
  ~RenderThreadPool();
  RenderThreadPool(const RenderThreadPool&) = delete;
  RenderThreadPool& operator=(const RenderThreadPool&) = delete;

 private:
  void Work(int index);
  void Dispatch(int count, const std::function<void(int, int)>& job, bool shared);

  std::atomic<bool> m_busy{false};  // a Run holds the workers
  std::mutex m_mutex;
  std::condition_variable m_wake;
  std::condition_variable m_done;
  std::vector<std::thread> m_workers;
  const std::function<void(int, int)>* m_job = nullptr;
  int m_count = 0;
  int m_pending = 0;   // workers yet to run the job (all must run it)
  int m_running = 0;   // workers inside the job
  bool m_shared = false;
  bool m_closed = false;  // shared job: no worker begins it any more
  unsigned long m_generation = 0;
  bool m_stop = false;
  std::function<void(int)> m_beforeCall;  // under m_mutex
};

}  // namespace VtkExtensionsAPI
