#include "common/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace ZenaraDental {

namespace {

std::string LockErrorText(const char* what, int error) {
  return std::string(what) + ": " + std::strerror(error);
}

// The locks this process holds, by lock file and thread: the first hold's descriptor carries
// the lock, and the thread's later holds of the same file count on it. (A second descriptor of
// the same file would wait on the first one's lock, which only this thread can release.)
struct Hold {
  unsigned long long device, inode;
  std::thread::id thread;
  int descriptor;
  int count;
};
std::mutex g_holdsMutex;
std::vector<Hold> g_holds;

std::vector<Hold>::iterator FindHold(unsigned long long device, unsigned long long inode,
                                     std::thread::id thread) {
  return std::find_if(g_holds.begin(), g_holds.end(), [&](const Hold& hold) {
    return hold.device == device && hold.inode == inode && hold.thread == thread;
  });
}

}  // namespace

FileLock::FileLock(const std::string& path, std::chrono::milliseconds wait) {
  if (path.empty()) {
    m_reason = "no lock file";
    return;
  }
  int descriptor =
      ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0666);
  // Another user's lock file, or one on read-only media: read access is enough for a local lock
  // (a network share's lock service may still want it written, and then says so below).
  if (descriptor < 0 && (errno == EACCES || errno == EROFS || errno == EPERM))
    descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (descriptor < 0) {
    m_reason = LockErrorText("the lock file cannot be opened", errno);
    return;
  }
  struct stat info {};
  if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
    m_reason = "the lock file is no regular file";
    ::close(descriptor);
    return;
  }
  m_device = info.st_dev;
  m_inode = info.st_ino;
  m_thread = std::this_thread::get_id();
  {
    const std::lock_guard<std::mutex> guard(g_holdsMutex);
    const auto held = FindHold(m_device, m_inode, m_thread);
    if (held != g_holds.end()) {
      ++held->count;
      ::close(descriptor);
      m_state = State::kHeld;
      return;
    }
  }
  const auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0) break;
    const int error = errno;
    if (error == EINTR) continue;
    if (error != EWOULDBLOCK) {
      m_reason = LockErrorText("the file system takes no lock", error);
      ::close(descriptor);
      return;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      m_state = State::kBusy;
      m_reason = "another program holds the lock";
      ::close(descriptor);
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  const std::lock_guard<std::mutex> guard(g_holdsMutex);
  g_holds.push_back({m_device, m_inode, m_thread, descriptor, 1});
  m_state = State::kHeld;
}

FileLock::FileLock(FileLock&& other) noexcept
    : m_state(other.m_state),
      m_reason(std::move(other.m_reason)),
      m_device(other.m_device),
      m_inode(other.m_inode),
      m_thread(other.m_thread) {
  other.m_state = State::kUnavailable;
}

FileLock::~FileLock() {
  if (m_state != State::kHeld) return;
  const std::lock_guard<std::mutex> guard(g_holdsMutex);
  const auto held = FindHold(m_device, m_inode, m_thread);
  if (held == g_holds.end() || --held->count > 0) return;
  ::close(held->descriptor);  // releases the lock
  g_holds.erase(held);
}

}  // namespace ZenaraDental
