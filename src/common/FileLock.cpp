#include "common/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

namespace ZenaraDental {

namespace {

std::string LockErrorText(const char* what, int error) {
  return std::string(what) + ": " + std::strerror(error);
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
  m_descriptor = descriptor;
  m_state = State::kHeld;
}

FileLock::~FileLock() {
  if (m_descriptor >= 0) ::close(m_descriptor);  // releases the lock
}

}  // namespace ZenaraDental
