#include "gui/gallery/core/ThreadsManager.h"

#include <chrono>
#include <exception>
#include <string>
#include <thread>

#include "gui/gallery/core/FilenamesQueue.h"
#include "gui/gallery/core/Loader.h"
#include "gui/gallery/core/Thumbnail.h"
#include "image/ZDDebuggerString.h"

namespace Gallery {
namespace Core {

// One worker: takes files from the queue until it is stopped or the file it loads (or last
// loaded) is cancelled; an idle worker looks at the queue at least once a second.
class LoadingThread : public ILoaderAborter {
 public:
  explicit LoadingThread(const std::atomic<LoaderNotificationHandler*>* handler) : m_handler(handler) {}
  ~LoadingThread() { Join(); }

  void Start() { m_thread = std::thread([this] { Entry(); }); }
  void RequestStop() { m_stop = true; }
  void Join() {
    if (m_thread.joinable()) m_thread.join();
  }
  bool HasEnded() const { return m_ended; }

  bool IsAborted() const override {
    if (m_stop) return true;
    int state = NotQueued;
    FilenamesQueue::Instance().GetState(m_current, &state);
    return state == Cancelled;
  }

 private:
  void Entry() {
    while (!IsAborted()) {
      std::shared_ptr<Thumbnail> thumbnail;
      if (FilenamesQueue::Instance().PopNext(thumbnail)) {
        m_current = thumbnail ? thumbnail->GetFileName() : std::string();
        Load(thumbnail);
      } else {
        m_current.clear();
        FilenamesQueue::Instance().WaitForWork(std::chrono::milliseconds(1000),
                                               [this] { return m_stop.load(); });
      }
    }
    m_ended = true;
  }

  void Load(const std::shared_ptr<Thumbnail>& thumbnail) {
    if (!thumbnail) return;
    const std::shared_ptr<Loader> loader = Loader::Create(thumbnail->GetKind());
    if (!loader) return;
    loader->SetAborter(this);
    loader->SetHandler(m_handler->load());
    // Nothing a file's load throws leaves the thread (that would end the program): the file is
    // finished with what it got, as one that cannot be read, and the worker goes on.
    try {
      loader->Run(thumbnail);
    } catch (const std::exception& error) {
      Skip(*loader, thumbnail, error.what());
    } catch (...) {
      Skip(*loader, thumbnail, "an unknown failure");
    }
  }

  void Skip(Loader& loader, const std::shared_ptr<Thumbnail>& thumbnail, const char* what) {
    ZDDebuggerString(__FILE__, __LINE__, "Gallery")("%s could not be loaded: %s",
                                                   thumbnail->GetFileName().c_str(), what);
    if (!IsAborted()) loader.PostFinished(thumbnail);
  }

  const std::atomic<LoaderNotificationHandler*>* m_handler;
  std::atomic<bool> m_stop{false};
  std::atomic<bool> m_ended{false};
  std::string m_current;  // only this thread touches it
  std::thread m_thread;
};

ThreadsManager& ThreadsManager::Instance() {
  static ThreadsManager manager;
  return manager;
}

ThreadsManager::ThreadsManager() {
  // The queue outlives the threads at exit.
  FilenamesQueue::Instance();
}

ThreadsManager::~ThreadsManager() {
  StopThreads();
  m_handler = nullptr;
}

void ThreadsManager::SetNotificationHandler(LoaderNotificationHandler* handler) {
  if (handler == m_handler.load()) return;
  StopThreads();
  m_handler = handler;
}

void ThreadsManager::ReapEnded() {
  for (auto it = m_threads.begin(); it != m_threads.end();) {
    if ((*it)->HasEnded()) {
      (*it)->Join();
      it = m_threads.erase(it);
    } else {
      ++it;
    }
  }
}

void ThreadsManager::StartThreads() {
  std::lock_guard<std::mutex> lock(m_lock);
  ReapEnded();
  if (!m_handler.load()) return;
  while (static_cast<int>(m_threads.size()) < m_maximum) {
    auto thread = std::make_unique<LoadingThread>(&m_handler);
    thread->Start();
    m_threads.push_back(std::move(thread));
  }
}

void ThreadsManager::StopThreads() {
  std::list<std::unique_ptr<LoadingThread>> threads;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    threads.swap(m_threads);
  }
  for (auto& t : threads) t->RequestStop();
  FilenamesQueue::Instance().WakeAll();
  for (auto& t : threads) t->Join();
}

}  // namespace Core
}  // namespace Gallery
