#include "dataaccess/codebase/ZediduCodebaseDataConnection.h"

#include <fstream>
#include <vector>

#include "dataaccess/adapters/DataAdapterError.h"
#include "dataaccess/codebase/CodebaseFields.h"
#include "dataaccess/codebase/DbfTable.h"
#include "datamodel/StringUtils.h"

namespace ZenaraDental {
namespace DataModule {
namespace DataAdapterModule {
namespace CodebaseCodecModule {

ZediduCodebaseDataConnection::ZediduCodebaseDataConnection(std::string folder,
                                                           std::string tableName)
    : DataConnection(kCodebaseKind),
      m_folder(std::move(folder)),
      m_tableName(std::move(tableName)),
      m_table(std::make_unique<DbfTable>()) {}

ZediduCodebaseDataConnection::~ZediduCodebaseDataConnection() = default;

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
  if (m_table->Open(GetTablePath(), reason)) {
    m_open = true;
  } else if (m_createIfMissing) {
    if (!CreateTable()) return false;
    if (!m_table->Open(GetTablePath(), reason)) {
      m_error.Set(14, 0, DataAdapterErrorText(14) + ": " + reason);
      return false;
    }
    m_open = true;
  } else {
    m_error.Set(13, 0, DataAdapterErrorText(13) + ": " + reason);
    return false;
  }
  // The legacy program keeps its name, external id and internal id tags in a compound index
  // that this program cannot update; writing would leave them stale.
  if (m_write && m_table->HasCompoundIndex()) {
    m_open = false;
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
  return true;
}

}  // namespace CodebaseCodecModule
}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
