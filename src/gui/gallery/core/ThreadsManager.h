// The gallery's loader threads: at most three, sharing the file queue, each loading one file at
// a time and posting its events to the one notification handler of the moment.
#pragma once

#include <atomic>
#include <list>
#include <memory>
#include <mutex>

namespace Gallery {
namespace Core {

class LoaderNotificationHandler;
class LoadingThread;

class ThreadsManager {
 public:
  static ThreadsManager& Instance();
  ~ThreadsManager();

  // A different handler stops the running threads before it is stored (null for none).
  void SetNotificationHandler(LoaderNotificationHandler* handler);
  LoaderNotificationHandler* GetNotificationHandler() const { return m_handler.load(); }
  // Tops the pool up to the maximum; nothing starts without a handler.
  void StartThreads();
  // Asks every thread to end and returns when all have ended.
  void StopThreads();
  int GetMaximum() const { return m_maximum; }

 private:
  ThreadsManager();
  // Joins the threads that ended by themselves (after a cancel of their file).
  void ReapEnded();

  const int m_maximum = 3;
  std::mutex m_lock;
  std::list<std::unique_ptr<LoadingThread>> m_threads;
  std::atomic<LoaderNotificationHandler*> m_handler{nullptr};
};

}  // namespace Core
}  // namespace Gallery
