// The keyed SQLite wrapper under the implant database: a Database keeps a pool of keyed
// connections, a Query holds one of them and one prepared statement with its column map, and
// an error sink receives every message of both.
#pragma once

#include <atomic>
#include <cstdint>
#include <list>
#include <map>
#include <mutex>
#include <ostream>
#include <set>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace ZenaraDental {

class Database;
class Query;

// Receives the wrapper's messages.
class IError {
 public:
  virtual ~IError() = default;
  virtual void ReportQueryError(Database& database, Query& query, const std::string& message) = 0;
  virtual void ReportDatabaseError(Database& database, const std::string& message) = 0;
};

// Writes each message as one line beginning "Database error" (standard output unless told
// otherwise).
class ErrorLog : public IError {
 public:
  explicit ErrorLog(std::ostream* out = nullptr);
  void ReportQueryError(Database& database, Query& query, const std::string& message) override;
  void ReportDatabaseError(Database& database, const std::string& message) override;

 private:
  void Write(const std::string& line);
  std::ostream* m_out;
};

// One pooled connection; busy while a Query holds it.
struct OPENDB {
  sqlite3* db = nullptr;
  bool busy = false;
};

class Database {
 public:
  Database(std::string fileName, std::string key, IError* errorSink);
  virtual ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // A keyed connection marked busy, or null (reported).
  OPENDB* grabdb();
  void ReleaseConnection(OPENDB* connection);
  bool CanConnect();

  // printf-style, cut to 5000 characters.
  void error(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void error(Query& query, const char* format, ...) __attribute__((format(printf, 3, 4)));
  const std::string& GetKey() const { return m_key; }
  void SetKey(const std::string& key) { m_key = key; }

  // The first answer of any statement that the file is damaged (SQLITE_CORRUPT) or no data
  // base under this key (SQLITE_NOTADB), with SQLite's words for it; 0 while there is none.
  int DamageCode() const { return m_damageCode.load(); }
  std::string DamageMessage();
  // How many statements the file could not take (the disk full, a write or read error, the file
  // locked, read-only or damaged, no memory), and the last one's result code and SQLite's words
  // for it. A statement refused for what it says (a constraint, a mistake) is not counted.
  uint64_t RefusalCount() const { return m_refusals.load(); }
  int LastRefusal(std::string& message);

 private:
  friend class Query;
  // Keeps a statement's result when it says the file is damaged.
  void NoteResult(int result, sqlite3* connection);
  std::atomic<int> m_damageCode{0};
  std::string m_damageMessage;
  std::atomic<uint64_t> m_refusals{0};
  int m_refusalCode = 0;
  std::string m_refusalMessage;
  std::mutex m_damageLock;
  // A query still alive when its database goes loses its connection instead of keeping a
  // dangling one.
  std::set<Query*> m_queries;
  std::string m_fileName;
  std::string m_key;
  std::list<OPENDB*> m_pool;
  IError* m_errorSink;
  std::mutex m_poolLock;
};

class Query {
 public:
  explicit Query(Database& database);
  virtual ~Query();
  Query(const Query&) = delete;
  Query& operator=(const Query&) = delete;

  // Prepares the first statement of the text and steps it once; null when it does not
  // prepare or its first step fails (so a rejected INSERT is a failure).
  sqlite3_stmt* get_result(const std::string& sql);
  bool NextRow();
  void ReleaseResult();
  bool ChangeKey(const std::string& key);
  bool HasConnection() const { return m_connection != nullptr; }
  // The result code of the last statement that did not prepare or whose first step failed
  // (its primary code); 0 when the last statement ran.
  int LastFailure() const { return m_lastFailure; }
  // Whether the connection is inside a transaction (SQLite may have ended one itself on a
  // refused statement).
  bool InTransaction() const;

  // By column name, or the next column when the name is empty. Defaults when unreadable.
  std::string GetText(const std::string& column = std::string());
  double GetDouble(const std::string& column = std::string());
  int32_t GetInt(const std::string& column = std::string());
  uint32_t GetUInt(const std::string& column = std::string());
  int64_t GetInt64(const std::string& column = std::string());
  uint64_t GetUInt64(const std::string& column = std::string());

  const std::string& GetLastQuery() const { return m_lastQuery; }

 private:
  friend class Database;
  void Detach();
  // Reports a failed step or key change with the text its result code stands for.
  void ReportFailure(int result);
  // The zero-based column to read, or -1 (reported for an unknown name).
  int ColumnIndex(const std::string& column);
  bool Readable(int index) const;

  Database* m_database;
  OPENDB* m_connection = nullptr;
  sqlite3_stmt* m_statement = nullptr;
  bool m_row = false;
  uint16_t m_cursor = 0;
  int m_cachedResult = 0;
  bool m_cached = false;
  std::map<std::string, int> m_columns;
  int m_columnCount = 0;
  int m_lastFailure = 0;
  std::string m_lastQuery;
};

}  // namespace ZenaraDental
