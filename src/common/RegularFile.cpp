/*
 * Opens a path once, judges it by its descriptor, then lends or gives that descriptor away. The
 * path constructor leaves either an open descriptor with its fstat result or a refusal text, and
 * the methods tell the two apart by m_descriptor being negative. Release and ReleaseAsStream end
 * the ownership; otherwise the destructor closes the file. ReadRegularFile builds on this to fill
 * a string within a byte limit.
 */
#include "common/RegularFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace ZenaraDental {

RegularFile::RegularFile(const std::string& path, bool writable) {
  // A NUL inside the name would end c_str() early, and a different, shorter path would be opened.
  if (path.empty() || path.find('\0') != std::string::npos) {
    m_refusal = "no file is named";
    return;
  }
  // O_NONBLOCK: a pipe without a writer opens at once instead of waiting for one (for a
  // regular file the flag changes nothing, and it is cleared below all the same). O_NOCTTY: a
  // terminal named here never becomes the process's.
  const int flags = (writable ? O_RDWR : O_RDONLY) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  int descriptor = -1;
  do {
    descriptor = ::open(path.c_str(), flags);
  } while (descriptor < 0 && errno == EINTR);
  if (descriptor < 0) {
    // Saved first, because building the message may change errno.
    m_openError = errno;
    m_refusal = path + " cannot be opened: " + std::strerror(m_openError);
    return;
  }
  struct stat status {};
  if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(descriptor);
    m_refusal = path + " is not a regular file";
    m_notRegular = true;
    // Set after close, which may change errno itself, so that a caller of OpenRegularFileStream
    // finds a reason beside the null stream.
    errno = EINVAL;
    return;
  }
  // The flags are read and written back with one bit cleared, which keeps the others as open set
  // them.
  const int mode = ::fcntl(descriptor, F_GETFL);
  if (mode < 0 || ::fcntl(descriptor, F_SETFL, mode & ~O_NONBLOCK) != 0) {
    m_openError = errno;
    m_refusal = path + " cannot be opened: " + std::strerror(m_openError);
    ::close(descriptor);
    return;
  }
  m_descriptor = descriptor;
  m_status = status;
}

RegularFile::~RegularFile() { Close(); }

void RegularFile::Close() {
  if (m_descriptor >= 0) ::close(m_descriptor);
  m_descriptor = -1;
}

int64_t RegularFile::Read(void* buffer, std::size_t count) {
  if (m_descriptor < 0 || (buffer == nullptr && count > 0)) return -1;
  auto* at = static_cast<char*>(buffer);
  std::size_t done = 0;
  while (done < count) {
    const ssize_t n = ::read(m_descriptor, at + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    // An error after some bytes were read also gives -1; the file offset has moved by then.
    if (n < 0) return -1;
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return static_cast<int64_t>(done);
}

std::string RegularFile::DescriptorPath() const {
  return m_descriptor >= 0 ? "/proc/self/fd/" + std::to_string(m_descriptor) : std::string();
}

bool RegularFile::IsSameFile(const struct stat& status) const {
  return m_descriptor >= 0 && status.st_dev == m_status.st_dev && status.st_ino == m_status.st_ino;
}

int RegularFile::Release() {
  const int descriptor = m_descriptor;
  m_descriptor = -1;
  return descriptor;
}

FILE* RegularFile::ReleaseAsStream(const char* mode) {
  if (m_descriptor < 0 || mode == nullptr) return nullptr;
  // On success the stream owns the descriptor, so the member is only forgotten below; closing it
  // here too would close the stream's file. On failure it is still ours and Close ends it.
  FILE* stream = ::fdopen(m_descriptor, mode);
  if (stream == nullptr) Close();
  m_descriptor = -1;
  return stream;
}

FILE* OpenRegularFileStream(const std::string& path, const char* mode) {
  if (mode == nullptr) return nullptr;
  // The access asked of open must suit the stream mode, or fdopen refuses: "r+b" needs O_RDWR,
  // "rb" only O_RDONLY.
  RegularFile file(path, std::strchr(mode, '+') != nullptr);
  return file.ReleaseAsStream(mode);
}

WholeFileRead ReadRegularFile(RegularFile& file, std::string& bytes, uint64_t maxBytes) {
  using Outcome = WholeFileRead::Outcome;
  bytes.clear();
  WholeFileRead read;
  if (!file.IsOpen()) {
    read.refusal = file.Refusal();
    return read;
  }
  if (file.Size() > maxBytes) {
    read.outcome = Outcome::TooLarge;
    read.size = file.Size();
    return read;
  }
  // Set ahead of the work, so that a failed seek or read needs no assignment of its own.
  read.outcome = Outcome::Unreadable;
  if (::lseek(file.Descriptor(), 0, SEEK_SET) != 0) return read;
  bytes.reserve(static_cast<std::size_t>(file.Size()));
  char block[65536];
  for (;;) {
    // At most one byte past the bound is asked for: reading it tells the file is larger.
    const uint64_t room = maxBytes - bytes.size();
    // With maxBytes 100 and 100 bytes already held, room is 0 and one byte is asked for: getting
    // none proves the end, getting one proves the file too large.
    const std::size_t ask = room < sizeof block ? static_cast<std::size_t>(room) + 1 : sizeof block;
    const int64_t n = file.Read(block, ask);
    if (n < 0) break;
    if (n == 0) {
      read.outcome = Outcome::Read;
      return read;
    }
    if (static_cast<uint64_t>(n) > room) {
      read.outcome = Outcome::TooLarge;
      read.size = maxBytes + 1;
      break;
    }
    bytes.append(block, static_cast<std::size_t>(n));
  }
  bytes.clear();
  bytes.shrink_to_fit();
  return read;
}

WholeFileRead ReadRegularFile(const std::string& path, std::string& bytes, uint64_t maxBytes) {
  RegularFile file(path);
  return ReadRegularFile(file, bytes, maxBytes);
}

bool IsRegularFile(const std::string& path) {
  struct stat status {};
  return !path.empty() && ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace ZenaraDental
