/*
 * Keeps one entry per file name in a list that only grows, guarded by one mutex. Add queues a file
 * and wakes one waiting thread, PopNext hands its thumbnail over for loading, and Cancel empties
 * the thumbnail so that a later Add can queue the file again.
 */
#include "gui/gallery/core/FilenamesQueue.h"

#include "gui/gallery/core/Thumbnail.h"
#include "gui/gallery/core/ThreadsManager.h"

namespace Gallery {
namespace Core {

FilenamesQueue& FilenamesQueue::Instance() {
  static FilenamesQueue queue;
  return queue;
}

// Call with m_lock held, and drop the pointer before releasing it: a push_back from another thread
// can move the entries.
FilenamesQueue::Entry* FilenamesQueue::Find(const std::string& fileName) {
  for (Entry& e : m_entries)
    if (e.fileName == fileName) return &e;
  return nullptr;
}

const FilenamesQueue::Entry* FilenamesQueue::Find(const std::string& fileName) const {
  for (const Entry& e : m_entries)
    if (e.fileName == fileName) return &e;
  return nullptr;
}

// Takes no lock itself, because WaitForWork calls it from the wait predicate with m_lock already
// held.
bool FilenamesQueue::HasQueued() const {
  for (const Entry& e : m_entries)
    if (e.state == Queued) return true;
  return false;
}

void FilenamesQueue::Add(const std::string& fileName, int kind) {
  {
    std::lock_guard<std::mutex> lock(m_lock);
    if (Entry* e = Find(fileName)) {
      if (e->state != Cancelled) return;
      // The same thumbnail, emptied: the gallery's row keeps showing it. A thread still
      // finishing its last step of the cancelled load has its writes refused.
      e->thumbnail->Reset();
      e->state = Queued;
    } else {
      m_entries.push_back({fileName, kind, std::make_shared<Thumbnail>(fileName, kind), Queued});
    }
  }
  m_wake.notify_one();
}

void FilenamesQueue::Cancel(const std::string& fileName) {
  std::lock_guard<std::mutex> lock(m_lock);
  if (Entry* e = Find(fileName)) {
    e->state = Cancelled;
    e->thumbnail->Reset();
  }
}

void FilenamesQueue::CancelAll() {
  std::lock_guard<std::mutex> lock(m_lock);
  for (Entry& e : m_entries) {
    e.state = Cancelled;
    e.thumbnail->Reset();
  }
}

bool FilenamesQueue::PopNext(std::shared_ptr<Thumbnail>& out) {
  std::lock_guard<std::mutex> lock(m_lock);
  for (Entry& e : m_entries)
    if (e.state == Queued) {
      // Changed under the same lock as the search, so two threads cannot take one entry. A
      // requeued file keeps its old place in the list.
      e.state = Loading;
      out = e.thumbnail;
      return true;
    }
  return false;
}

bool FilenamesQueue::GetState(const std::string& fileName, int* state) const {
  std::lock_guard<std::mutex> lock(m_lock);
  const Entry* e = fileName.empty() ? nullptr : Find(fileName);
  if (state) *state = e ? e->state : NotQueued;
  return e != nullptr;
}

// Passing through the lock closes the gap in which a waiter has tested its predicate but is not
// yet asleep, and would miss the notification.
void FilenamesQueue::WakeAll() {
  { std::lock_guard<std::mutex> lock(m_lock); }
  m_wake.notify_all();
}

void QueueFiles(const std::vector<std::string>& fileNames, const std::vector<int>& kinds) {
  for (size_t i = 0; i < fileNames.size() && i < kinds.size(); ++i)
    FilenamesQueue::Instance().Add(fileNames[i], kinds[i]);
  ThreadsManager::Instance().StartThreads();
}

}  // namespace Core
}  // namespace Gallery
