#include "vtkext/Threader.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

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

}  // namespace VtkExtensionsAPI
