#include "vtkext/Threader.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

namespace VtkExtensionsAPI {

Threader::~Threader() {
  // A thread still running uses this object: wait for it instead of leaving it dangling.
  if (m_thread.joinable()) m_thread.join();
}

bool Threader::Start() {
  if (m_running || m_thread.joinable()) return false;
  m_running = true;
  m_exitCode = -1;
  try {
    m_thread = std::thread(&Threader::Procedure, this);
  } catch (...) {
    m_running = false;
    return false;
  }
  return true;
}

void Threader::Wait() {
  if (m_thread.joinable()) m_thread.join();
}

void Threader::Procedure() {
  // The lowest priority of this thread only (Linux nice values are per thread).
  setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 19);
  int code = 1;
  try {
    const bool ok = Run();
    OnDone();
    code = ok ? 0 : 1;
  } catch (...) {
    code = 1;
  }
  m_exitCode = code;
  m_running = false;
}

void ThreaderSleep(int milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

RenderThreadPool& RenderThreadPool::Instance() {
  static RenderThreadPool pool;
  return pool;
}

RenderThreadPool::~RenderThreadPool() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stop = true;
  }
  m_wake.notify_all();
  for (std::thread& worker : m_workers) worker.join();
}


void RenderThreadPool::SetBeforeCall(std::function<void(int index)> hook) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_beforeCall = std::move(hook);
}

void RenderThreadPool::Work(int index) {
  unsigned long seen = 0;
  for (;;) {
    const std::function<void(int, int)>* job = nullptr;
    std::function<void(int)> before;
    int count = 0;
    {
      std::unique_lock<std::mutex> lock(m_mutex);
      m_wake.wait(lock, [&] { return m_stop || (m_generation != seen && index < m_count); });
      if (m_stop) return;
      seen = m_generation;
      if (m_shared && m_closed) continue;  // too late: the others have done the work
      job = m_job;
      count = m_count;
      before = m_beforeCall;
      ++m_running;
    }
    if (before) before(index);
    (*job)(index, count);
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      --m_running;
      if (!m_shared) --m_pending;
      m_done.notify_one();
    }
  }
}

void RenderThreadPool::Run(int count, const std::function<void(int, int)>& job) {
  Dispatch(count, job, false);
}

void RenderThreadPool::RunShared(int count, const std::function<void(int, int)>& job) {
  Dispatch(count, job, true);
}

void RenderThreadPool::Dispatch(int count, const std::function<void(int, int)>& job, bool shared) {
  if (count <= 1) {
    job(0, 1);
    return;
  }
  std::function<void(int)> before;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    before = m_beforeCall;
  }
  // Runs one index on this thread.
  const auto call = [&](int index) {
    if (before) before(index);
    job(index, count);
  };
  bool idle = false;
  if (!m_busy.compare_exchange_strong(idle, true)) {
    // The kept threads are busy (another thread's frame, or a job that runs jobs itself): this
    // call starts threads of its own rather than wait.
    std::vector<std::thread> own;
    int index = 1;
    for (; index < count; ++index) {
      try {
        own.emplace_back([&call, index] { call(index); });
      } catch (...) {
        break;
      }
    }
    call(0);
    for (; index < count; ++index) call(index);
    for (std::thread& thread : own) thread.join();
    return;
  }
  int workersUsed;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Worker w runs index w; a pool that cannot grow runs fewer indices on its threads and
    // the calling thread takes the rest.
    while (static_cast<int>(m_workers.size()) < count - 1) {
      const int index = static_cast<int>(m_workers.size()) + 1;
      try {
        m_workers.emplace_back(&RenderThreadPool::Work, this, index);
      } catch (...) {
        break;
      }
    }
    workersUsed = std::min(count - 1, static_cast<int>(m_workers.size()));
    m_job = &job;
    m_count = workersUsed + 1;
    m_pending = workersUsed;
    m_running = 0;
    m_shared = shared;
    m_closed = false;
    ++m_generation;
  }
  m_wake.notify_all();
  call(0);
  for (int index = workersUsed + 1; index < count; ++index) call(index);
  std::unique_lock<std::mutex> lock(m_mutex);
  if (shared) {
    m_closed = true;
    m_done.wait(lock, [&] { return m_running == 0; });
  } else {
    m_done.wait(lock, [&] { return m_pending == 0; });
  }
  m_job = nullptr;
  m_busy.store(false);
}

}  // namespace VtkExtensionsAPI
