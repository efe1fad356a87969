// A small file system of its own for the tests of writers on a full disk: a tmpfs mounted on a
// fresh folder (as root; elsewhere the test skips with the reason), filled to leave a given room.
#pragma once

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

#include "TestData.h"

namespace zdtest {

class SmallFileSystem {
 public:
  explicit SmallFileSystem(std::uint64_t bytes = 16u << 20) {
    const std::string folder = MakeTempDir() + "/small";
    if (::mkdir(folder.c_str(), 0777) != 0) {
      m_reason = std::string("cannot make the mount point: ") + std::strerror(errno);
      return;
    }
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0777";
    if (::mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
      m_reason = std::string("a small file system cannot be mounted here (") +
                 std::strerror(errno) + "): the full-disk cases need root and mount rights";
      return;
    }
    m_path = folder;
  }
  ~SmallFileSystem() {
    if (!m_path.empty()) ::umount2(m_path.c_str(), MNT_DETACH);
  }
  SmallFileSystem(const SmallFileSystem&) = delete;
  SmallFileSystem& operator=(const SmallFileSystem&) = delete;

  bool Mounted() const { return !m_path.empty(); }
  const std::string& Reason() const { return m_reason; }
  const std::string& Path() const { return m_path; }

  std::uint64_t Free() const {
    struct statvfs info {};
    if (::statvfs(m_path.c_str(), &info) != 0) return 0;
    return static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize;
  }

  // Fills the file system so that `bytes` (rounded down to whole pages) stay free; false when
  // less than that is free already.
  bool LeaveFree(std::uint64_t bytes) {
    Release();
    const std::uint64_t page = 4096;
    bytes -= bytes % page;
    const std::uint64_t free = Free();
    if (free < bytes) return false;
    if (free == bytes) return true;
    const int descriptor = ::open(Filler().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (descriptor < 0) return false;
    const bool filled =
        ::posix_fallocate(descriptor, 0, static_cast<off_t>(free - bytes)) == 0;
    ::close(descriptor);
    return filled && Free() == bytes;
  }
  // Gives the room taken by LeaveFree back.
  void Release() { ::unlink(Filler().c_str()); }

 private:
  std::string Filler() const { return m_path + "/filler"; }

  std::string m_path;
  std::string m_reason;
};

// Room for a file of `bytes` less one page: the last page of such a file cannot be written.
inline std::uint64_t OnePageShortOf(std::uint64_t bytes) {
  const std::uint64_t pages = (bytes + 4095) / 4096;
  return pages == 0 ? 0 : (pages - 1) * 4096;
}

}  // namespace zdtest

#define ZD_REQUIRE_SMALL_FILE_SYSTEM(fileSystem)                         \
  do {                                                                   \
    if (!(fileSystem).Mounted()) GTEST_SKIP() << (fileSystem).Reason();  \
  } while (0)
