#include "implants/database/DatabaseKey.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <random>

namespace ZenaraDental {
namespace ImplantDatabaseKey {

const char* const kKeyFileName = "implantLibrary.key";

namespace {

constexpr std::size_t kKeyBytes = 32;
// Far more than a key's line: a larger file is no key file.
constexpr off_t kKeyFileBytes = 1024;

std::string KeyPath(const std::string& folder) {
  return folder + "/" + kKeyFileName;
}

bool RandomKey(std::string& key) {
  unsigned char bytes[kKeyBytes];
  const int fd = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  std::size_t got = 0;
  while (got < kKeyBytes) {
    const ssize_t n = ::read(fd, bytes + got, kKeyBytes - got);
    if (n <= 0) {
      if (n < 0 && errno == EINTR) continue;
      ::close(fd);
      return false;
    }
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  static const char kHex[] = "0123456789abcdef";
  key.clear();
  for (unsigned char b : bytes) {
    key += kHex[b >> 4];
    key += kHex[b & 15];
  }
  return true;
}

bool Lock(int fd, int how) {
  while (::flock(fd, how) != 0)
    if (errno != EINTR) return false;
  return true;
}

// The open file's text without its line ends (empty when it holds no key). False when it is
// no plain file, is larger than a key file, or cannot be read.
bool ReadOpen(int fd, std::string& text) {
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > kKeyFileBytes)
    return false;
  char buffer[kKeyFileBytes];
  const ssize_t n = ::pread(fd, buffer, sizeof buffer, 0);
  if (n < 0) return false;
  text.assign(buffer, static_cast<std::size_t>(n));
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return true;
}

// Read under a shared lock: a key being written by another copy of the program is read whole.
KeyFile ReadKey(const std::string& path, std::string& key) {
  // Without waiting: a pipe put in the key file's place is refused, not waited on.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? KeyFile::Missing : KeyFile::Unusable;
  std::string text;
  const bool read = Lock(fd, LOCK_SH) && ReadOpen(fd, text);
  ::close(fd);
  if (!read) return KeyFile::Unusable;
  if (text.empty()) return KeyFile::Empty;
  key = text;
  return KeyFile::Key;
}

// Under an exclusive lock of the open key file: the key it holds, else a new one written into
// it (owner only). Two copies of the program that both find it without a key write it once.
bool TakeOrWrite(int fd, std::string& key) {
  std::string text;
  if (!Lock(fd, LOCK_EX) || !ReadOpen(fd, text)) return false;
  if (!text.empty()) {
    key = text;
    return true;
  }
  std::string fresh;
  if (!RandomKey(fresh)) return false;
  const std::string line = fresh + "\n";
  if (::fchmod(fd, S_IRUSR | S_IWUSR) != 0 || ::ftruncate(fd, 0) != 0 ||
      ::pwrite(fd, line.data(), line.size(), 0) != static_cast<ssize_t>(line.size()) ||
      ::fsync(fd) != 0)
    return false;
  key = fresh;
  return true;
}

// A new key written whole under a name of its own, then put in the key file's place without
// replacing anything: another copy of the program never finds the key file empty, and the key of
// one that put its own there first is the one taken. Null when the file system cannot rename so.
std::optional<bool> PlaceNewKey(const std::string& path, std::string& key) {
  std::string fresh;
  if (!RandomKey(fresh)) return false;
  const std::string line = fresh + "\n";
  std::string temporary = path + ".XXXXXX";
  const int fd = ::mkostemp(&temporary[0], O_CLOEXEC);  // owner only
  if (fd < 0) return false;
  const bool written =
      ::pwrite(fd, line.data(), line.size(), 0) == static_cast<ssize_t>(line.size()) &&
      ::fsync(fd) == 0;
  const bool closed = ::close(fd) == 0;
  const int placed = written && closed ? ::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD,
                                                     path.c_str(), RENAME_NOREPLACE)
                                       : -1;
  const int error = errno;
  if (placed == 0) {
    key = fresh;
    return true;
  }
  ::unlink(temporary.c_str());
  if (!written || !closed) return false;
  if (error == EINVAL || error == ENOSYS || error == ENOTSUP) return std::nullopt;
  // Another copy of the program put its key there this instant: that key is taken.
  return error == EEXIST && ReadKey(path, key) == KeyFile::Key;
}

}  // namespace

KeyFile Inspect(const std::string& folder) {
  std::string key;
  return ReadKey(KeyPath(folder), key);
}

bool LoadOrCreate(const std::string& folder, std::string& key) {
  const std::string path = KeyPath(folder);
  const KeyFile found = ReadKey(path, key);
  if (found != KeyFile::Missing) return found == KeyFile::Key;
  if (const std::optional<bool> placed = PlaceNewKey(path, key)) return *placed;
  // Without such a rename: made empty, and filled under its lock.
  const int fd =
      ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
  // Another copy of the program made it this instant: its key is taken, or written once.
  if (fd < 0) return errno == EEXIST && FillEmpty(folder, key);
  std::string taken;
  const bool written = TakeOrWrite(fd, taken);
  const bool closed = ::close(fd) == 0;
  if (!written || !closed) {
    ::unlink(path.c_str());
    return false;
  }
  key = taken;
  return true;
}

bool FillEmpty(const std::string& folder, std::string& key) {
  const int fd = ::open(KeyPath(folder).c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  std::string taken;
  const bool written = TakeOrWrite(fd, taken);
  const bool closed = ::close(fd) == 0;
  if (!written || !closed) return false;
  key = taken;
  return true;
}

std::string DatabaseKeyText(const std::string& key) {
  if (key.size() != 2 * kKeyBytes) return key;
  for (char c : key)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return key;
  return "x'" + key + "'";
}

}  // namespace ImplantDatabaseKey
}  // namespace ZenaraDental
