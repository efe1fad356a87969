#include "dataaccess/zip/PackageMap.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <iterator>
#include <memory>
#include <mutex>

#include "common/FileReplacement.h"

#include "datamodel/ZipUtils.h"
#include "image/ZDDebuggerString.h"

using namespace ZenaraDental::DataModule;

namespace {

class ZipSaveCallbackHandler : public PackageMap::CallbackHandler {
 public:
  explicit ZipSaveCallbackHandler(std::string path) : m_path(std::move(path)) {}
  bool OnEntry(const std::string& name, const std::string& content) override {
    return WriteZipEntry(m_path, reinterpret_cast<const unsigned char*>(content.data()),
                         content.size(), name);
  }

 private:
  std::string m_path;
};

}  // namespace

bool PackageMap::Get(const std::string& name, std::string& content) const {
  content.clear();
  const auto found = m_entries.find(name);
  if (found == m_entries.end()) return false;
  content = found->second;
  return true;
}

bool PackageMap::Set(const std::string& name, const std::string& content) {
  m_entries[name] = content;
  return true;
}

bool PackageMap::GetNames(std::vector<std::string>& names) const {
  names.clear();
  for (const auto& entry : m_entries) names.push_back(entry.first);
  return true;
}

bool PackageMap::ForEach(CallbackHandler& handler) const {
  if (!handler.Begin()) return false;
  for (const auto& entry : m_entries) {
    if (!handler.OnEntry(entry.first, entry.second)) {
      handler.End();
      return false;
    }
  }
  return handler.End();
}

bool ZipMap::Load(const std::string& path) {
  Clear();
  std::string error;
  const bool loaded = ReadZipArchive(
      path, kMaxEntryBytes, kMaxPackageBytes,
      [this](const std::string& name, std::string&& content) { return Set(name, content); }, error);
  if (!loaded)
    ZDDebuggerString(__FILE__, __LINE__, "ZipMap")("package %s refused: %s", path.c_str(),
                                                   error.c_str());
  return loaded;
}

namespace {

// One package saved at a time: by the threads of this program (a mutex for each package file)
// and by other programs (a lock on the folder, whose file stays while packages are replaced).
class PackageSaveLock {
 public:
  PackageSaveLock(const std::string& target, const std::string& folder)
      : m_mutex(MutexOf(target)), m_lock(*m_mutex) {
    m_folder = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_folder >= 0)
      while (::flock(m_folder, LOCK_EX) != 0 && errno == EINTR) {
      }
  }
  ~PackageSaveLock() {
    if (m_folder >= 0) ::close(m_folder);  // releases the folder's lock
  }
  PackageSaveLock(const PackageSaveLock&) = delete;
  PackageSaveLock& operator=(const PackageSaveLock&) = delete;

 private:
  static std::shared_ptr<std::mutex> MutexOf(const std::string& target) {
    static std::mutex guard;
    static std::map<std::string, std::weak_ptr<std::mutex>> mutexes;
    std::lock_guard<std::mutex> lock(guard);
    std::shared_ptr<std::mutex> mutex = mutexes[target].lock();
    if (!mutex) {
      mutex = std::make_shared<std::mutex>();
      mutexes[target] = mutex;
    }
    for (auto it = mutexes.begin(); it != mutexes.end();)
      it = it->second.expired() ? mutexes.erase(it) : std::next(it);
    return mutex;
  }

  std::shared_ptr<std::mutex> m_mutex;
  std::lock_guard<std::mutex> m_lock;
  int m_folder = -1;
};

std::string FolderOfPath(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : path.substr(0, slash);
}

bool CopyFileBytes(const std::string& from, const std::string& to) {
  const int source = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (source < 0) return false;
  const int target = ::open(to.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOFOLLOW);
  bool ok = target >= 0;
  char buffer[1 << 16];
  while (ok) {
    const ssize_t got = ::read(source, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      ok = got == 0;
      break;
    }
    for (ssize_t done = 0; ok && done < got;) {
      const ssize_t put = ::write(target, buffer + done, static_cast<std::size_t>(got - done));
      if (put > 0)
        done += put;
      else if (!(put < 0 && errno == EINTR))
        ok = false;
    }
  }
  ok = ok && ::fsync(target) == 0;
  if (target >= 0) ok = ::close(target) == 0 && ok;
  ::close(source);
  return ok;
}

// The package as it is now, ready to become "<path>.old": a second name of the package file
// beside the backup (a copy where the file lies elsewhere), made under a temporary name of its
// own so that the previous backup stays until the new one takes its place.
class PendingBackup {
 public:
  PendingBackup(const std::string& package, const std::string& backup)
      : m_backup(backup), m_making(backup) {
    if (m_making.TemporaryPath().empty()) return;
    const std::string& temporary = m_making.TemporaryPath();
    bool ready = ::unlink(temporary.c_str()) == 0 && ::link(package.c_str(), temporary.c_str()) == 0;
    if (!ready) {
      const int made = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
      if (made >= 0) ::close(made);
      struct stat info;
      ready = made >= 0 && CopyFileBytes(package, temporary) && ::stat(package.c_str(), &info) == 0 &&
              ::chmod(temporary.c_str(), info.st_mode & 07777) == 0;
    }
    // Held locked while the save lives, as every temporary file of the program is.
    m_hold = ready ? ::open(temporary.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW) : -1;
    if (m_hold >= 0) ::flock(m_hold, LOCK_EX | LOCK_NB);
    m_ready = ready;
  }
  ~PendingBackup() {
    if (!m_placed && !m_making.TemporaryPath().empty()) ::unlink(m_making.TemporaryPath().c_str());
    if (m_hold >= 0) ::close(m_hold);
  }
  PendingBackup(const PendingBackup&) = delete;
  PendingBackup& operator=(const PendingBackup&) = delete;

  bool Ready() const { return m_ready; }
  // Puts the backup in the place of the previous one.
  bool Place() {
    if (!m_ready) return false;
    m_placed = ::rename(m_making.TemporaryPath().c_str(), m_backup.c_str()) == 0;
    return m_placed;
  }

 private:
  std::string m_backup;
  // Gives the temporary name (the program's own, removed when a killed save left it).
  ZenaraDental::FileReplacement m_making;
  int m_hold = -1;
  bool m_ready = false;
  bool m_placed = false;
};

}  // namespace

bool ZipMap::Save(const std::string& path) {
  // The file replaced is the one the path leads to; its backup, "<path>.old", holds that file's
  // previous content (never a second link to the package, which would follow it).
  const std::string target = ZenaraDental::ReplacedFilePath(path);
  if (target.empty()) return false;
  const std::string backupPath = path + ".old";
  PackageSaveLock serialised(target, FolderOfPath(target));
  struct stat info;
  const bool existed = ::stat(target.c_str(), &info) == 0 && S_ISREG(info.st_mode);
  std::unique_ptr<PendingBackup> backup;
  if (existed) {
    backup = std::make_unique<PendingBackup>(target, backupPath);
    if (!backup->Ready()) {
      ZDDebuggerString(__FILE__, __LINE__, "ZipMap")("package %s not saved: no backup can be made",
                                                     path.c_str());
      return false;
    }
  }
  std::vector<std::string> names;
  if (GetNames(names) && names.empty()) {
    // No entries: no package, the previous one kept as the backup only.
    if (!existed) return true;
    return backup->Place() && ::unlink(target.c_str()) == 0;
  }
  std::string reason;
  const bool saved = ZenaraDental::ReplaceFile(
      target,
      [this](const std::string& temporary) {
        ZipSaveCallbackHandler handler(temporary);
        return ForEach(handler);
      },
      &reason);
  if (!saved) {
    ZDDebuggerString(__FILE__, __LINE__, "ZipMap")("package %s not saved: %s", path.c_str(),
                                                   reason.c_str());
    return false;  // the package and its previous backup are as they were
  }
  if (backup && !backup->Place())
    ZDDebuggerString(__FILE__, __LINE__, "ZipMap")("package %s saved, its backup kept as it was",
                                                   path.c_str());
  return true;
}
