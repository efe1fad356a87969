// The connection to the patient-card table PATIENTS in a folder: opens the table (kept in
// memory by the dBase engine) for one command and closes it afterwards. A table that has the
// legacy program's compound index beside it is opened for reading only, since its tags would go
// stale.
//
// The table is read whole at the open and written whole by the command, so writers exclude each
// other with a lock on the table file: with the write flag set the open waits for (and holds
// until the close) the file's writers' lock, and reads the table once it has it. Readers take no
// part in it (the engine itself keeps them from reading a table without its memo file).
#pragma once

#include <memory>
#include <string>

#include "dataaccess/adapters/DataConnection.h"

namespace ZenaraDental {
namespace DataModule {
namespace DataAdapterModule {
namespace CodebaseCodecModule {

class DbfTable;

class ZediduCodebaseDataConnection : public DataConnection {
 public:
  ZediduCodebaseDataConnection(std::string folder, std::string tableName);
  ~ZediduCodebaseDataConnection() override;

  bool IsValid() override;
  bool Open(const int32_t& mode) override;
  bool Close() override;
  bool Load(const int32_t&) override { return false; }
  bool CreateTable();
  bool OpenTable();
  // How long an open waits for another connection's lock before it fails (code 13).
  static void SetLockWaitForTests(int milliseconds);

  // The table file: the folder, then the table name with ".dbf" (or ".DBF" when that exists).
  std::string GetTablePath() const;
  DbfTable* GetTable() { return m_open ? m_table.get() : nullptr; }
  void SetWriteFlag(bool write) { m_write = write; }
  bool GetWriteFlag() const { return m_write; }
  void SetCreateIfMissing(bool create) { m_createIfMissing = create; }

 private:
  std::string m_folder;
  std::string m_tableName;
  std::unique_ptr<DbfTable> m_table;
  bool m_open = false;
  bool m_createIfMissing = false;
  bool m_write = false;
  int m_lock = -1;  // the table file, locked, while a writing command holds the table
};

}  // namespace CodebaseCodecModule
}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
