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

// The lock file at `path`, open (read and write where this user may write it), or -1 with the
// reason. One made here is made writable for everyone who can reach the folder: the umask would
// leave other users only read access, and a network share's lock service refuses an exclusive
// lock on a descriptor open only to read, so their saves would go on without the lock. A file
// another made is left as it is (it holds no data; its mode is its maker's choice).
int OpenLockFile(const std::string& path, std::string& reason) {
  for (int attempt = 0;; ++attempt) {
    int descriptor = ::open(path.c_str(),
                            O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0666);
    if (descriptor >= 0) {
      // Where the file system keeps no modes of its own (or refuses this), the file stays as
      // it was made: the lock still serves this user.
      (void)::fchmod(descriptor, 0666);
      return descriptor;
    }
    const int makeError = errno;
    descriptor = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    // Another user's lock file made before lock files were made writable for all, or one on
    // read-only media: read access is enough for a local lock (a network share's lock service
    // may still want it written, and then says so when it is taken).
    if (descriptor < 0 && (errno == EACCES || errno == EROFS || errno == EPERM))
      descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (descriptor >= 0) return descriptor;
    // Found and then removed before it could be opened: made again, a few times at most.
    if (errno == ENOENT && makeError == EEXIST && attempt < 3) continue;
    reason = LockErrorText("the lock file cannot be opened", errno == ENOENT ? makeError : errno);
    return -1;
  }
}

}  // namespace

bool PathNamesOpenFile(const std::string& path, int descriptor, struct stat* named) {
  struct stat held {}, atPath {};
  if (::fstat(descriptor, &held) != 0 || ::lstat(path.c_str(), &atPath) != 0 ||
      held.st_dev != atPath.st_dev || held.st_ino != atPath.st_ino)
    return false;
  if (named) *named = atPath;
  return true;
}

FileLock::FileLock(const std::string& path, std::chrono::milliseconds wait,
                   const std::function<void(double spent)>& waiting) {
  if (path.empty()) {
    m_reason = "no lock file";
    return;
  }
  const auto start = std::chrono::steady_clock::now();
  const auto deadline = start + wait;
  // When the waiting was last told (none yet).
  std::chrono::steady_clock::time_point told{};
  bool toldOnce = false;
  // A lock file removed while it is waited for (by a user tidying the folder, a sync or restore
  // tool) is replaced by the next program that comes, which locks the new file: the lock of the
  // removed one would keep nobody out, so the file at the path is taken again, within the wait.
  for (int attempt = 0;; ++attempt) {
    const int descriptor = OpenLockFile(path, m_reason);
    if (descriptor < 0) return;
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
    for (;;) {
      if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0) break;
      const int error = errno;
      if (error == EINTR) continue;
      if (error != EWOULDBLOCK) {
        m_reason = LockErrorText("the file system takes no lock", error);
        ::close(descriptor);
        return;
      }
      const auto now = std::chrono::steady_clock::now();
      if (now >= deadline) {
        m_state = State::kBusy;
        m_reason = "another program holds the lock";
        ::close(descriptor);
        return;
      }
      if (waiting && (!toldOnce || now - told >= std::chrono::milliseconds(100))) {
        waiting(toldOnce ? std::chrono::duration<double>(now - start) / wait : 0.0);
        toldOnce = true;
        told = now;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (PathNamesOpenFile(path, descriptor)) {
      const std::lock_guard<std::mutex> guard(g_holdsMutex);
      g_holds.push_back({m_device, m_inode, m_thread, descriptor, 1});
      m_state = State::kHeld;
      return;
    }
    ::close(descriptor);
    // Past the wait, the file now at the path is still tried once (it may be free); one
    // replaced again while it is tried is given up as held.
    if (attempt > 0 && std::chrono::steady_clock::now() >= deadline) {
      m_state = State::kBusy;
      m_reason = "the lock file was replaced while it was waited for";
      return;
    }
  }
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
