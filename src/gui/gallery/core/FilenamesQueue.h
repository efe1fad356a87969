// The process's queue of gallery files waiting for a loader thread, with the state of each:
// queued, being (or done) loading, or cancelled. A file is loaded once; a cancelled file added
// again starts over with an empty thumbnail.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Gallery {
namespace Core {

class Thumbnail;

enum LoadState : int { Queued = 0, Loading = 2, Cancelled = 3, NotQueued = 4 };

class FilenamesQueue {
 public:
  static FilenamesQueue& Instance();

  void Add(const std::string& fileName, int kind);
  void Cancel(const std::string& fileName);
  void CancelAll();
  // The oldest queued entry, which becomes Loading.
  bool PopNext(std::shared_ptr<Thumbnail>& out);
  // False and NotQueued for a name without an entry (the empty name of an idle thread too).
  bool GetState(const std::string& fileName, int* state) const;

  // Waits until a file is queued, `woken` holds or the time is over (loader threads idle here).
  template <class Predicate>
  void WaitForWork(std::chrono::milliseconds timeout, Predicate woken);
  // Wakes every waiting loader thread.
  void WakeAll();

 private:
  struct Entry {
    std::string fileName;
    int kind;
    // Emptied when cancelled: a removed file's frames are not kept for the process's lifetime.
    std::shared_ptr<Thumbnail> thumbnail;
    int state;
  };
  Entry* Find(const std::string& fileName);
  const Entry* Find(const std::string& fileName) const;
  bool HasQueued() const;

  mutable std::mutex m_lock;
  std::condition_variable m_wake;
  std::vector<Entry> m_entries;
};

template <class Predicate>
void FilenamesQueue::WaitForWork(std::chrono::milliseconds timeout, Predicate woken) {
  std::unique_lock<std::mutex> lock(m_lock);
  m_wake.wait_for(lock, timeout, [&] { return woken() || HasQueued(); });
}

// Queues the files and tops the loader threads up.
void QueueFiles(const std::vector<std::string>& fileNames, const std::vector<int>& kinds);

}  // namespace Core
}  // namespace Gallery
