#include "dataaccess/codebase/ZediduCodebaseDataConnection.h"

#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <thread>
#include <vector>

#include "dataaccess/adapters/DataAdapterError.h"
#include "dataaccess/codebase/CodebaseFields.h"
#include "dataaccess/codebase/DbfTable.h"
#include "datamodel/StringUtils.h"

namespace ZenaraDental {
namespace DataModule {
namespace DataAdapterModule {
namespace CodebaseCodecModule {

namespace {

// A writer holds the lock for one command: a read and a write of the whole table.
std::atomic<int> g_lockWaitMilliseconds{30000};

void Unlock(int& descriptor) {
  if (descriptor < 0) return;
  ::close(descriptor);  // releases the lock
  descriptor = -1;
}

// Takes the writers' lock of the file at `path`, waiting for another writer up to the lock wait.
// The lock is taken on the file the path names once it is held: a writer replaces the file, so a
// lock won on the file it replaced is given up and taken again on the new one. -1 with `reason`
// set when the file cannot be opened or the lock is not had in time.
// A lock of the open file (not of the process, so that two connections of one program exclude
// each other too) on the table's second byte; the engine keeps readers apart from a replacement
// with the same kind of lock on the first byte (DbfTable). Both are record locks, which network
// file systems carry as well.
int LockFile(const std::string& path, std::string& reason) {
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(g_lockWaitMilliseconds.load());
  for (;;) {
    int descriptor = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (descriptor < 0) {
      reason = path + ": " + std::strerror(errno);
      return -1;
    }
    bool locked = false;
    while (!locked) {
      struct flock range {};
      range.l_type = F_WRLCK;
      range.l_whence = SEEK_SET;
      range.l_start = 1;
      range.l_len = 1;
      if (::fcntl(descriptor, F_OFD_SETLK, &range) == 0) {
        locked = true;
      } else if (errno != EAGAIN && errno != EACCES && errno != EINTR) {
        reason = path + " cannot be locked: " + std::strerror(errno);
        Unlock(descriptor);
        return -1;
      } else if (std::chrono::steady_clock::now() >= deadline) {
        reason = path + " is being changed by another connection or program";
        Unlock(descriptor);
        return -1;
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
    }
    struct stat held {}, named {};
    if (::fstat(descriptor, &held) == 0 && ::stat(path.c_str(), &named) == 0 &&
        held.st_dev == named.st_dev && held.st_ino == named.st_ino)
      return descriptor;
    Unlock(descriptor);  // replaced while we waited
  }
}

}  // namespace

void ZediduCodebaseDataConnection::SetLockWaitForTests(int milliseconds) {
  g_lockWaitMilliseconds = milliseconds;
}

ZediduCodebaseDataConnection::ZediduCodebaseDataConnection(std::string folder,
                                                           std::string tableName)
    : DataConnection(kCodebaseKind),
      m_folder(std::move(folder)),
      m_tableName(std::move(tableName)),
      m_table(std::make_unique<DbfTable>()) {}

ZediduCodebaseDataConnection::~ZediduCodebaseDataConnection() { Unlock(m_lock); }

bool ZediduCodebaseDataConnection::IsValid() {
  return !Trim(m_folder, kWhiteSpaces).empty() && !m_tableName.empty() && m_table != nullptr;
}

std::string ZediduCodebaseDataConnection::GetTablePath() const {
  std::string folder = Trim(m_folder, kWhiteSpaces);
  if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
  const std::string stem = folder + m_tableName;
  for (const char* ext : {".dbf", ".DBF"}) {
    std::ifstream probe(stem + ext, std::ios::binary);
    if (probe.is_open()) return stem + ext;
  }
  return stem + ".dbf";
}

bool ZediduCodebaseDataConnection::CreateTable() {
  if (!IsValid()) {
    m_error.Set(10, 0, DataAdapterErrorText(10));
    return false;
  }
  std::vector<DbfField> fields;
  for (int32_t id = 0; id < kCodebaseFieldCount; ++id) {
    DbfField field;
    field.name = CodebaseFieldName(id);
    field.type = CodebaseFieldType(id);
    field.width = static_cast<uint8_t>(CodebaseFieldWidth(id));
    fields.push_back(field);
  }
  std::string reason;
  if (!DbfTable::Create(GetTablePath(), fields, reason)) {
    m_error.Set(11, 0, DataAdapterErrorText(11) + ": " + reason);
    return false;
  }
  return true;
}

bool ZediduCodebaseDataConnection::OpenTable() {
  std::string reason;
  // Only a missing table is made: one that cannot be read is never replaced by an empty one.
  struct stat status {};
  const bool created = m_createIfMissing && ::stat(GetTablePath().c_str(), &status) != 0 &&
                       errno == ENOENT;
  if (created && !CreateTable()) return false;
  const int32_t failure = created ? 14 : 13;
  if (m_write) {
    m_lock = LockFile(GetTablePath(), reason);
    if (m_lock < 0) {
      m_error.Set(failure, 0, DataAdapterErrorText(failure) + ": " + reason);
      return false;
    }
  }
  if (!m_table->Open(GetTablePath(), reason)) {
    Unlock(m_lock);
    m_error.Set(failure, 0, DataAdapterErrorText(failure) + ": " + reason);
    return false;
  }
  m_open = true;
  // The legacy program keeps its name, external id and internal id tags in a compound index
  // that this program cannot update; writing would leave them stale.
  if (m_write && m_table->HasCompoundIndex()) {
    m_open = false;
    Unlock(m_lock);
    m_error.Set(13, 0,
                DataAdapterErrorText(13) + ": " + GetTablePath() +
                    " has a compound index (.cdx) this program cannot keep up to date; the "
                    "patient cards can be read but not changed");
    return false;
  }
  return true;
}

bool ZediduCodebaseDataConnection::Open(const int32_t&) {
  if (!IsValid()) {
    m_error.Set(12, 0, DataAdapterErrorText(12));
    return false;
  }
  if (!m_open) OpenTable();
  return m_open;
}

bool ZediduCodebaseDataConnection::Close() {
  if (!IsValid()) {
    m_error.Set(15, 0, DataAdapterErrorText(15));
    return false;
  }
  if (!m_open) return true;
  m_open = false;
  *m_table = DbfTable();
  Unlock(m_lock);
  return true;
}

}  // namespace CodebaseCodecModule
}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
