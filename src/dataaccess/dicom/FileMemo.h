// A small memo of what was found out about a file at some cost (what its deflated data set
// inflates to, how deep it nests), keyed by the file's identity: device, inode, size,
// modification and change times, a checksum of its content (a file rewritten within one tick of
// the file system's clock keeps its size and times) and a number of the caller's own (a start
// offset). The steps of one open read a file several times in turn; each asks the memo first, so
// a deflated file is inflated for measuring once, and a refusal holds for the next step at no
// cost. A file that changes gets a new key.
#pragma once

#include <sys/stat.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace ZenaraDental {
namespace DataModule {
namespace DataAdapterModule {
namespace DicomCodecModule {

struct FileIdentity {
  uint64_t device = 0, inode = 0, size = 0, modified = 0, changed = 0, extra = 0;
  uint32_t checksum = 0;
  bool operator==(const FileIdentity& o) const {
    return std::tie(device, inode, size, modified, changed, extra, checksum) ==
           std::tie(o.device, o.inode, o.size, o.modified, o.changed, o.extra, o.checksum);
  }
};

// The identity of the file at `path` (its whole content read for the checksum), or nothing
// when it cannot be read.
inline std::optional<FileIdentity> IdentityOf(const std::string& path, uint64_t extra) {
  struct stat status {};
  if (path.empty() || ::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
    return std::nullopt;
  FileIdentity id;
  id.device = static_cast<uint64_t>(status.st_dev);
  id.inode = static_cast<uint64_t>(status.st_ino);
  id.size = static_cast<uint64_t>(status.st_size);
  id.modified = uint64_t(status.st_mtim.tv_sec) * 1000000000u + uint64_t(status.st_mtim.tv_nsec);
  id.changed = uint64_t(status.st_ctim.tv_sec) * 1000000000u + uint64_t(status.st_ctim.tv_nsec);
  id.extra = extra;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return std::nullopt;
  std::vector<unsigned char> block(1u << 16);
  uLong checksum = crc32(0L, Z_NULL, 0);
  for (std::size_t got; (got = std::fread(block.data(), 1, block.size(), file)) > 0;)
    checksum = crc32(checksum, block.data(), static_cast<uInt>(got));
  std::fclose(file);
  id.checksum = static_cast<uint32_t>(checksum);
  return id;
}

// The last kCapacity findings, the oldest forgotten first; safe to use from any thread.
template <class Value>
class FileMemo {
 public:
  static constexpr std::size_t kCapacity = 64;

  std::optional<Value> Find(const FileIdentity& id) const {
    const std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto& entry : m_entries)
      if (entry.first == id) return entry.second;
    return std::nullopt;
  }
  void Remember(const FileIdentity& id, const Value& value) {
    const std::lock_guard<std::mutex> lock(m_mutex);
    for (auto& entry : m_entries)
      if (entry.first == id) {
        entry.second = value;
        return;
      }
    if (m_entries.size() == kCapacity) m_entries.pop_front();
    m_entries.emplace_back(id, value);
  }

 private:
  mutable std::mutex m_mutex;
  std::deque<std::pair<FileIdentity, Value>> m_entries;
};

}  // namespace DicomCodecModule
}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
