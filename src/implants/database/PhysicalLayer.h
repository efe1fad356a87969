// The physical layer of the implant database: a session (file, user, password, key and the
// rights the login grants), opening and closing the keyed file, changing its key, running one
// statement at a time and reading its columns by name or in order.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace ZenaraDental {

class Database;
class ErrorLog;
class Query;

struct sSession {
  virtual ~sSession() = default;
  std::string databasePath;
  std::string userName;
  std::string password;
  std::string key;
  bool canRead = false;
  bool canWrite = false;
  bool canDelete = false;
};

class cPhysicalLyr {
 public:
  cPhysicalLyr();
  virtual ~cPhysicalLyr();
  cPhysicalLyr(const cPhysicalLyr&) = delete;
  cPhysicalLyr& operator=(const cPhysicalLyr&) = delete;

  // False when already open (also half-open after a failed connection test) or the file
  // cannot be opened and keyed.
  virtual bool Open(const sSession& session);
  virtual bool OpenSession(const std::string& path, const std::string& user,
                           const std::string& password, const std::string& key);
  virtual bool Close();
  // Re-encrypts the open file under the new key.
  virtual bool ChangeKey(const std::string& key);
  // Releases the previous statement, then prepares and first-steps the new one; false when
  // it does not prepare or its first step fails.
  virtual bool Execute(const std::string& sql);
  virtual bool NextRow();
  virtual bool ReleaseResult();
  virtual bool GetInt64(int64_t& out, const std::string& column = std::string());
  virtual bool GetUInt64(int64_t& out, const std::string& column = std::string());
  // True exactly when the stored text is "true".
  virtual bool GetBool(bool& out, const std::string& column = std::string());
  virtual bool GetInt(int32_t& out, const std::string& column = std::string());
  virtual bool GetUInt(uint32_t& out, const std::string& column = std::string());
  virtual bool GetDouble(double& out, const std::string& column = std::string());
  virtual bool GetText(std::string& out, const std::string& column = std::string());

  bool IsOpen() const { return m_query != nullptr; }
  // What the open file first answered when a statement found it damaged (SQLITE_CORRUPT) or no
  // data base under the key (SQLITE_NOTADB), and SQLite's words for it.
  enum class Damage { None, Malformed, NotADatabase };
  Damage FoundDamage() const;
  std::string DamageMessage() const;
  const sSession& GetSession() const { return m_session; }
  // How many statements the open file could not take (the disk full, a write error, the file
  // locked or read-only), and whether the last of them found the disk full, with SQLite's words.
  uint64_t RefusalCount() const;
  bool LastRefusal(std::string& message) const;
  // Whether a transaction is open on the file (SQLite ends one itself on some refusals).
  bool InOpenTransaction() const;
  // Whether the last statement failed with SQLite's plain error (SQLITE_ERROR: what a statement
  // naming a table the file does not hold gets), not with a refusal of the file or a constraint.
  bool LastFailedWithPlainError() const;
  // The page size of the file's encryption, in bytes (0 while closed or when not told).
  uint64_t PageBytes();

 protected:
  sSession m_session;
  // Runs a statement that returns no rows and releases it.
  bool ExecuteOnly(const std::string& sql);

 private:
  std::unique_ptr<ErrorLog> m_errorLog;
  std::unique_ptr<Database> m_database;
  std::unique_ptr<Query> m_query;
};

}  // namespace ZenaraDental
