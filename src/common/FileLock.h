// An exclusive advisory lock that programs sharing files hold while they read and then write
// them, taken on a file of its own that stays in place while the files it guards are replaced
// (a lock on a file that a save renames over would be lost with the old file).
#pragma once

#include <sys/stat.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace ZenaraDental {

// Whether `path` itself (a symbolic link there not followed) still names the file open at
// `descriptor`: same device and inode. Its status then in `named`, when given. A lock taken on
// a file found at a path is that path's lock only while it does.
bool PathNamesOpenFile(const std::string& path, int descriptor, struct stat* named = nullptr);

class FileLock {
 public:
  enum class State {
    kHeld,
    // Another holder (another program, or a hold of another thread of this one) kept it past
    // the wait.
    kBusy,
    // No lock to be had here: the lock file cannot be made or opened, or the file system takes
    // no locks (a network share without a lock service). Reason() says why.
    kUnavailable,
  };

  // Takes the lock of the file at `path` (made empty when missing, writable for every user; a
  // symbolic link there is not followed), waiting up to `wait` while another holds it. The lock
  // is held on the file the path names when it is taken: one removed or replaced while it was
  // waited for is left for the file now there, within the same wait. A thread that holds it
  // already shares its own hold at once: a step held as a whole may call one that holds the
  // lock for itself. Released when the last of the thread's holds ends. `waiting`, when given,
  // is called on the calling thread once another holder is found, and then about every tenth of
  // a second while it is waited for, with the share of the wait spent (0 at first, below 1):
  // a thread that blocks a window meanwhile says there that it waits.
  FileLock(const std::string& path, std::chrono::milliseconds wait,
           const std::function<void(double spent)>& waiting = nullptr);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  // The hold goes with the move; the lock moved from holds nothing.
  FileLock(FileLock&& other) noexcept;
  FileLock& operator=(FileLock&&) = delete;

  State GetState() const { return m_state; }
  bool Held() const { return m_state == State::kHeld; }
  const std::string& Reason() const { return m_reason; }

 private:
  State m_state = State::kUnavailable;
  std::string m_reason;
  // The lock file held (device and inode), whose descriptor the thread's holds share.
  unsigned long long m_device = 0, m_inode = 0;
  std::thread::id m_thread;
};

}  // namespace ZenaraDental
