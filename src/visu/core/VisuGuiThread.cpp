/*
 * Chooses, at each post, between two carriers for a task: wxWidgets while an application object
 * exists, a mutex-guarded queue otherwise. RunPendingVisuTasks and PendingVisuTaskCount address
 * the queue alone, whichever carrier is in use. A task queued before the application object exists
 * therefore stays there until RunPendingVisuTasks takes it.
 */
#include "visu/core/VisuGuiThread.h"

#include <wx/app.h>
#include <wx/timer.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <mutex>

namespace {

using Clock = std::chrono::steady_clock;

// Without a GUI application: tasks wait until RunPendingVisuTasks runs them.
class QueueGuiThread : public IVisuGuiThread {
 public:
  void Post(std::function<void()> task) override { Add(Clock::now(), std::move(task)); }
  void PostDelayed(int ms, std::function<void()> task) override {
    Add(Clock::now() + std::chrono::milliseconds(std::max(0, ms)), std::move(task));
  }

  int Run(bool ignoreDelays) {
    int ran = 0;
    for (;;) {
      std::function<void()> task;
      {
        // The lock covers the search and removal but not the task itself: the mutex is not
        // recursive, so a task that posts another would deadlock under it. The clock is read
        // afresh on each pass, so entries that fall due meanwhile are taken too.
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto now = Clock::now();
        // Searches from the oldest entry, so due tasks run in posting order, not by due time:
        // after posts of 50 ms and then 10 ms, both due, the 50 ms one runs first.
        auto it = std::find_if(m_tasks.begin(), m_tasks.end(), [&](const Entry& e) {
          return ignoreDelays || e.due <= now;
        });
        if (it == m_tasks.end()) break;
        task = std::move(it->task);
        m_tasks.erase(it);
      }
      if (task) task();
      ++ran;
    }
    return ran;
  }

  int Count() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<int>(m_tasks.size());
  }

 private:
  struct Entry {
    Clock::time_point due;
    std::function<void()> task;
  };
  void Add(Clock::time_point due, std::function<void()> task) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_tasks.push_back({due, std::move(task)});
  }

  std::mutex m_mutex;
  std::deque<Entry> m_tasks;
};

// One-shot timer that runs its task on the GUI thread and then deletes itself.
class OneShotTask : public wxTimer {
 public:
  explicit OneShotTask(std::function<void()> task) : m_task(std::move(task)) {}
  void Notify() override {
    // Held in a local because a task that runs a nested event loop can trigger the queued
    // deletion, which destroys m_task. The deletion is deferred because wx is still inside this
    // timer's call.
    std::function<void()> task = std::move(m_task);
    if (wxAppConsole* app = wxAppConsole::GetInstance())
      app->CallAfter([this] { delete this; });
    if (task) task();
  }

 private:
  std::function<void()> m_task;
};

class WxGuiThread : public IVisuGuiThread {
 public:
  void Post(std::function<void()> task) override {
    if (wxAppConsole* app = wxAppConsole::GetInstance()) app->CallAfter(std::move(task));
  }
  void PostDelayed(int ms, std::function<void()> task) override {
    auto* timer = new OneShotTask(std::move(task));
    // wxTimer reads -1 as its previous interval, so zero and negative delays become 1 ms.
    timer->StartOnce(std::max(1, ms));
  }
};

QueueGuiThread& Queue() {
  static QueueGuiThread queue;
  return queue;
}

WxGuiThread& Wx() {
  static WxGuiThread wx;
  return wx;
}

}  // namespace

IVisuGuiThread& VisuGuiThread() {
  if (wxAppConsole::GetInstance()) return Wx();
  return Queue();
}

void PostToGuiThread(std::function<void()> task) { VisuGuiThread().Post(std::move(task)); }

void PostToGuiThreadLater(int milliseconds, std::function<void()> task) {
  VisuGuiThread().PostDelayed(milliseconds, std::move(task));
}

int RunPendingVisuTasks(bool ignoreDelays) { return Queue().Run(ignoreDelays); }

int PendingVisuTaskCount() { return Queue().Count(); }
