#include "implants/database/DatabaseKey.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <random>

namespace ZenaraDental {
namespace ImplantDatabaseKey {

const char* const kKeyFileName = "implantLibrary.key";

namespace {

constexpr std::size_t kKeyBytes = 32;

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

bool ReadKey(const std::string& path, std::string& key) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > 1024) {
    ::close(fd);
    return false;
  }
  char buffer[1024];
  const ssize_t n = ::read(fd, buffer, sizeof buffer);
  ::close(fd);
  if (n <= 0) return false;
  std::string text(buffer, static_cast<std::size_t>(n));
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  if (text.empty()) return false;
  key = text;
  return true;
}

}  // namespace

bool LoadOrCreate(const std::string& folder, std::string& key) {
  const std::string path = folder + "/" + kKeyFileName;
  struct stat info {};
  if (::lstat(path.c_str(), &info) == 0) return S_ISREG(info.st_mode) && ReadKey(path, key);
  std::string fresh;
  if (!RandomKey(fresh)) return false;
  const int fd =
      ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
  if (fd < 0) return errno == EEXIST && ReadKey(path, key);
  const std::string line = fresh + "\n";
  const bool written = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
  const bool closed = ::close(fd) == 0;
  if (!written || !closed) {
    ::unlink(path.c_str());
    return false;
  }
  key = fresh;
  return true;
}

bool Exists(const std::string& folder) {
  struct stat info {};
  return ::lstat((folder + "/" + kKeyFileName).c_str(), &info) == 0;
}

std::string DatabaseKeyText(const std::string& key) {
  if (key.size() != 2 * kKeyBytes) return key;
  for (char c : key)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return key;
  return "x'" + key + "'";
}

}  // namespace ImplantDatabaseKey
}  // namespace ZenaraDental
