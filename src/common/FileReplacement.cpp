#include "common/FileReplacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <random>

namespace ZenaraDental {

namespace {

// The file a path names, through a symbolic link when it is one (a link that leads nowhere is
// replaced itself).
std::string ResolvedPath(const std::string& path) {
  struct stat info;
  if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
  char* real = ::realpath(path.c_str(), nullptr);
  if (real == nullptr) return path;
  std::string resolved(real);
  std::free(real);
  return resolved;
}

// "<folder>/.<stem>-<six hex digits><extension>", made with O_EXCL so that no other file is
// taken over.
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
    std::snprintf(suffix, sizeof(suffix), "-%06x", static_cast<unsigned>(random() & 0xFFFFFF));
    temporary = folder + "." + stem + suffix + extension;
    const int descriptor =
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (descriptor >= 0 || errno != EEXIST) return descriptor;
  }
  return -1;
}

void SyncFolderOf(const std::string& target) {
  const std::size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
  const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return;
  ::fsync(descriptor);
  ::close(descriptor);
}

}  // namespace

FileReplacement::FileReplacement(const std::string& path) {
  if (path.empty()) return;
  m_target = ResolvedPath(path);
  struct stat old;
  m_replacing = ::stat(m_target.c_str(), &old) == 0;
  if (m_replacing && !S_ISREG(old.st_mode)) return;
  m_mode = m_replacing ? static_cast<unsigned>(old.st_mode & 07777) : 0;
  std::string temporary;
  const int descriptor = MakeTemporary(m_target, temporary);
  if (descriptor < 0) return;
  ::close(descriptor);
  m_temporary = temporary;
}

FileReplacement::~FileReplacement() {
  if (!m_temporary.empty()) ::unlink(m_temporary.c_str());
}

bool FileReplacement::Commit() {
  if (m_temporary.empty()) return false;
  // The writer may have closed and made the file again by its name: flush what the name holds.
  const int written = ::open(m_temporary.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  bool ok = written >= 0 && ::fsync(written) == 0;
  if (written >= 0) ::close(written);
  if (ok && m_replacing) ok = ::chmod(m_temporary.c_str(), m_mode) == 0;
  ok = ok && ::rename(m_temporary.c_str(), m_target.c_str()) == 0;
  if (!ok) return false;  // the destructor removes the temporary file
  m_temporary.clear();
  SyncFolderOf(m_target);
  return true;
}

bool ReplaceFile(const std::string& path,
                 const std::function<bool(const std::string& temporaryPath)>& write) {
  if (!write) return false;
  FileReplacement replacement(path);
  return !replacement.TemporaryPath().empty() && write(replacement.TemporaryPath()) &&
         replacement.Commit();
}

bool ReplaceFileContent(const std::string& path, const void* data, std::size_t size) {
  return ReplaceFile(path, [data, size](const std::string& temporary) {
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (file == nullptr) return false;
    const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && written;
  });
}

bool ReplaceFileContent(const std::string& path, const std::string& bytes) {
  return ReplaceFileContent(path, bytes.data(), bytes.size());
}

}  // namespace ZenaraDental
