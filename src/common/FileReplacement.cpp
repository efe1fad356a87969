#include "common/FileReplacement.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>
#include <random>
#include <vector>

namespace ZenaraDental {

namespace {

// A temporary file untouched for this long, and not locked by a live replacement, was left by a
// save that never ended.
constexpr std::time_t kStaleSeconds = 60 * 60;
constexpr int kMaxLinks = 40;

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string ErrorText(const char* what, int error) {
  return std::string(what) + ": " + std::strerror(error);
}

// What sets the program's temporary files apart from the user's own: ".notes-a1b2c3.txt" may be
// the user's, never a file of the program's.
constexpr char kTemporaryMark[] = ".morvantis-save-";
constexpr std::size_t kTemporaryMarkLength = sizeof(kTemporaryMark) - 1;

// "<folder>/.<stem>.morvantis-save-<six hex digits><extension>", made with O_EXCL so that no
// other file is taken over, and locked at once so that no other program takes it for a stale one.
int MakeTemporary(const std::string& target, std::string& temporary) {
  const std::size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  const std::size_t dot = name.rfind('.');
  const bool hasExtension = dot != std::string::npos && dot != 0;
  const std::string stem = hasExtension ? name.substr(0, dot) : name;
  const std::string extension = hasExtension ? name.substr(dot) : std::string();
  static thread_local std::mt19937 random(std::random_device{}());
  for (int attempt = 0; attempt < 64; ++attempt) {
    char suffix[16];
    std::snprintf(suffix, sizeof(suffix), "%06x", static_cast<unsigned>(random() & 0xFFFFFF));
    temporary = folder + "." + stem + kTemporaryMark + suffix + extension;
    const int descriptor =
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (descriptor >= 0) {
      ::flock(descriptor, LOCK_EX | LOCK_NB);
      return descriptor;
    }
    if (errno != EEXIST) return -1;
  }
  return -1;
}

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

// Whether a name has the form MakeTemporary gives its files: a hidden name, the mark, six hex
// digits, then nothing or one extension.
bool IsTemporaryName(const std::string& name) {
  if (name.size() < 2 || name[0] != '.') return false;
  const std::size_t mark = name.rfind(kTemporaryMark);
  if (mark == std::string::npos || mark < 1) return false;
  const std::size_t digits = mark + kTemporaryMarkLength;
  if (name.size() < digits + 6) return false;
  for (std::size_t i = digits; i < digits + 6; ++i)
    if (!IsHexDigit(name[i])) return false;
  const std::string extension = name.substr(digits + 6);
  return extension.empty() ||
         (extension[0] == '.' && extension.find('.', 1) == std::string::npos);
}

// Removes the temporary files a killed save left in `folder`: this naming, regular, the user's
// own, untouched for a while, and not locked by a replacement still under way.
void RemoveStaleTemporaries(const std::string& folder) {
  // A folder written again and again (the slices of a volume) is looked through once a while.
  static std::mutex mutex;
  static std::map<std::string, std::time_t> swept;
  {
    std::lock_guard<std::mutex> lock(mutex);
    const std::time_t now = std::time(nullptr);
    auto found = swept.find(folder);
    if (found != swept.end() && now - found->second < 60) return;
    if (swept.size() > 1024) swept.clear();
    swept[folder] = now;
  }
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  std::vector<std::string> candidates;
  while (const dirent* entry = ::readdir(dir))
    if (IsTemporaryName(entry->d_name)) candidates.push_back(entry->d_name);
  ::closedir(dir);
  const std::time_t now = std::time(nullptr);
  for (const std::string& name : candidates) {
    const std::string path = folder + "/" + name;
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (descriptor < 0) continue;
    struct stat info;
    if (::fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid() &&
        now - info.st_mtime >= kStaleSeconds && ::flock(descriptor, LOCK_EX | LOCK_NB) == 0) {
      // Still the file examined (not one made under the name since)?
      struct stat named;
      if (::lstat(path.c_str(), &named) == 0 && named.st_ino == info.st_ino &&
          named.st_dev == info.st_dev)
        ::unlink(path.c_str());
    }
    ::close(descriptor);
  }
}

void SyncFolderOf(const std::string& target) {
  const int descriptor = ::open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return;
  ::fsync(descriptor);
  ::close(descriptor);
}

// Whether the user may write the file: its permission bits must allow some writing (a file made
// read-only stays so for the super-user too) and the system must let this user write it.
bool Writable(const std::string& path, const struct stat& info) {
  return (info.st_mode & 0222) != 0 && ::access(path.c_str(), W_OK) == 0;
}

}  // namespace

std::string ReplacedFilePath(const std::string& path) {
  std::string current = path;
  for (int step = 0; step <= kMaxLinks; ++step) {
    struct stat info;
    if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return current;
    std::vector<char> buffer(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : PATH_MAX) + 1);
    const ssize_t length = ::readlink(current.c_str(), buffer.data(), buffer.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= buffer.size()) return std::string();
    const std::string destination(buffer.data(), static_cast<std::size_t>(length));
    current = destination[0] == '/' ? destination : FolderOf(current) + "/" + destination;
  }
  return std::string();
}

FileReplacement::FileReplacement(const std::string& path) {
  if (path.empty()) {
    m_reason = "no file name";
    return;
  }
  m_target = ReplacedFilePath(path);
  if (m_target.empty()) {
    m_reason = "the symbolic link leads nowhere (a loop or a chain too long)";
    return;
  }
  struct stat old;
  m_replacing = ::stat(m_target.c_str(), &old) == 0;
  if (m_replacing && !S_ISREG(old.st_mode)) {
    m_reason = "not a regular file";
    return;
  }
  if (m_replacing && !Writable(m_target, old)) {
    m_reason = "the file is read-only";
    return;
  }
  m_mode = m_replacing ? static_cast<unsigned>(old.st_mode & 07777) : 0;
  RemoveStaleTemporaries(FolderOf(m_target));
  std::string temporary;
  m_lock = MakeTemporary(m_target, temporary);
  if (m_lock < 0) {
    m_reason = ErrorText("cannot make a file in the folder", errno);
    return;
  }
  m_temporary = temporary;
}

FileReplacement::~FileReplacement() {
  if (!m_temporary.empty()) ::unlink(m_temporary.c_str());
  if (m_lock >= 0) ::close(m_lock);
}

bool FileReplacement::Commit() {
  if (m_temporary.empty()) {
    if (m_reason.empty()) m_reason = "nothing to commit";
    return false;
  }
  // The writer may have closed and made the file again by its name: flush what the name holds.
  const int written = ::open(m_temporary.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  bool ok = written >= 0 && ::fsync(written) == 0;
  if (!ok) m_reason = ErrorText("the file cannot be written to the disk", errno);
  if (written >= 0) ::close(written);
  if (ok && m_replacing && ::chmod(m_temporary.c_str(), m_mode) != 0) {
    ok = false;
    m_reason = ErrorText("the file's permissions cannot be kept", errno);
  }
  if (ok && ::rename(m_temporary.c_str(), m_target.c_str()) != 0) {
    ok = false;
    m_reason = ErrorText("the file cannot take the old one's place", errno);
  }
  if (!ok) return false;  // the destructor removes the temporary file
  m_temporary.clear();
  SyncFolderOf(m_target);
  return true;
}

namespace {

// Far more names than a folder of the user's ever holds of one file's kept copies.
constexpr int kMaxAsideNames = 10000;

std::string AsideName(const std::string& path, const std::string& suffix, int n) {
  return path + suffix + (n == 1 ? std::string() : "-" + std::to_string(n));
}

bool NamesSomething(const std::string& path) {
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0;
}

}  // namespace

bool MoveAside(const std::string& path, const std::string& suffix, std::string& movedTo,
               std::string* reason) {
  for (int n = 1; n <= kMaxAsideNames; ++n) {
    movedTo = AsideName(path, suffix, n);
    if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, movedTo.c_str(), RENAME_NOREPLACE) == 0)
      return true;
    int error = errno;
    if (error == EINVAL || error == ENOSYS || error == ENOTSUP) {
      // A file system that cannot rename without replacing: a name seen free is taken.
      if (NamesSomething(movedTo)) continue;
      if (::rename(path.c_str(), movedTo.c_str()) == 0) return true;
      error = errno;
    }
    if (error == EEXIST) continue;
    if (reason != nullptr) *reason = std::strerror(error);
    return false;
  }
  if (reason != nullptr) *reason = "every name for it is taken";
  return false;
}

std::string FreeAsideName(const std::string& path, const std::string& suffix) {
  int n = 1;
  while (n < kMaxAsideNames && NamesSomething(AsideName(path, suffix, n))) ++n;
  return AsideName(path, suffix, n);
}

bool ReplaceFile(const std::string& path,
                 const std::function<bool(const std::string& temporaryPath)>& write,
                 std::string* reason) {
  if (!write) return false;
  FileReplacement replacement(path);
  const bool replaced = !replacement.TemporaryPath().empty() &&
                        write(replacement.TemporaryPath()) && replacement.Commit();
  if (!replaced && reason != nullptr) *reason = replacement.Reason();
  return replaced;
}

bool ReplaceFileContent(const std::string& path, const void* data, std::size_t size,
                        std::string* reason) {
  std::string failure;
  const bool replaced = ReplaceFile(
      path,
      [data, size, &failure](const std::string& temporary) {
        std::FILE* file = std::fopen(temporary.c_str(), "wb");
        if (file == nullptr) {
          failure = ErrorText("cannot open the file", errno);
          return false;
        }
        const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
        int error = written ? 0 : errno;
        const bool closed = std::fclose(file) == 0;
        if (written && !closed) error = errno;
        if (!written || !closed) failure = ErrorText("the file cannot be written", error);
        return written && closed;
      },
      reason);
  if (!replaced && reason != nullptr && reason->empty()) *reason = failure;
  return replaced;
}

bool ReplaceFileContent(const std::string& path, const std::string& bytes, std::string* reason) {
  return ReplaceFileContent(path, bytes.data(), bytes.size(), reason);
}

}  // namespace ZenaraDental
