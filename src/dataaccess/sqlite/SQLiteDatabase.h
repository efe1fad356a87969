// A thin wrapper of the SQLite library for the patient database: one connection, the cursor of
// a SELECT, a statement with bound parameters, and the description of a failure. Nothing
// throws: failures answer false, 0, "" or null and leave their description as the last error.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace SQLite {

// One value bound to a "?" of a statement, in order from index 1.
struct Binding {
  enum class Kind { Null, Int64, Text, Blob };
  Kind kind = Kind::Null;
  int64_t number = 0;
  std::string bytes;

  static Binding Null() { return Binding(); }
  static Binding Int64(int64_t value) {
    Binding b;
    b.kind = Kind::Int64;
    b.number = value;
    return b;
  }
  static Binding Text(std::string value) {
    Binding b;
    b.kind = Kind::Text;
    b.bytes = std::move(value);
    return b;
  }
};
using Bindings = std::vector<Binding>;

class DatabaseException {
 public:
  DatabaseException(std::string context, std::string detail);
  DatabaseException(int32_t code, std::string context, std::string detail);
  virtual ~DatabaseException() = default;

  static std::string getCodeName(int32_t code);
  // context "[" code "] : [" code name "] : " detail, and a line feed.
  std::string getMessage() const;
  int32_t getCode() const { return m_code; }

 private:
  int32_t m_code = 0;
  std::string m_codeName;
  std::string m_context;
  std::string m_detail;
};

// The message of the failure recorded last by any wrapper object; for diagnostics.
std::string GetLastError();

class Query {
 public:
  Query() = default;
  Query(sqlite3_stmt* statement, sqlite3* connection, bool atEnd);
  // Copying moves the statement, so exactly one query finalises it.
  Query(Query& other);
  Query& operator=(Query& other);
  virtual ~Query();

  bool eof() const { return m_end; }
  int32_t getIntValue(int32_t column);
  std::string getStringValue(int32_t column);
  bool nextRecord();
  bool finalize();
  int32_t getColumnCount() const { return m_columnCount; }

 private:
  bool CheckColumn(int32_t column, const char* context) const;
  void MoveFrom(Query& other);

  sqlite3_stmt* m_statement = nullptr;
  sqlite3* m_connection = nullptr;
  int32_t m_columnCount = 0;
  bool m_end = true;
  bool m_owner = true;
};

class PreparedStmt {
 public:
  PreparedStmt(sqlite3_stmt* statement, sqlite3* connection);
  PreparedStmt(PreparedStmt&& other) noexcept;
  PreparedStmt(const PreparedStmt&) = delete;
  PreparedStmt& operator=(const PreparedStmt&) = delete;
  virtual ~PreparedStmt();

  bool setString(int32_t index, const std::string& text);
  bool setInt(int32_t index, int32_t value);
  bool setInt64(int32_t index, int64_t value);
  bool setNull(int32_t index);
  // The bytes with their length, zero bytes included.
  bool setBlob(int32_t index, const std::string& bytes);
  bool bind(const Bindings& bindings);
  // One step; true when the statement is done, with the number of changed rows.
  bool execute(int32_t* changes);
  bool isValid() const { return m_statement != nullptr; }
  // Hands the statement over to the caller, who finalises it.
  sqlite3_stmt* release();

 private:
  bool CheckIndex(int32_t index, const char* context) const;
  bool Result(int result, const char* context) const;

  sqlite3_stmt* m_statement = nullptr;
  sqlite3* m_connection = nullptr;
  int32_t m_parameterCount = 0;
};

class Database {
 public:
  Database();
  // A copy shares the connection and never opens or closes it.
  Database(const Database& other) = default;
  Database& operator=(const Database& other) = default;
  virtual ~Database() = default;

  void setFileName(const std::string& fileName) { m_fileName = fileName; }
  const std::string& getFileName() const { return m_fileName; }
  // Opens the file for reading and writing, creating it when missing.
  bool open();
  // Opens an existing file for reading and writing; a missing file is an error, not created.
  bool openExisting();
  bool close();
  bool isOpen() const { return m_open && m_connection != nullptr; }
  bool setBusyTimeout(int32_t milliseconds);

  sqlite3_stmt* prepareQuery(const std::string& sql);
  bool executeQuery(const std::string& sql, Query& query);
  bool executeQuery(const std::string& sql, const Bindings& bindings, Query& query);
  PreparedStmt prepareStatement(const std::string& sql);
  int32_t executeScalarQuery(const std::string& sql);
  int32_t executeScalarQuery(const std::string& sql, const Bindings& bindings);
  int64_t lastInsertRowId() const;
  // A statement without result rows ("BEGIN", "COMMIT" ...).
  bool executeCommand(const std::string& sql);

 private:
  bool OpenWithFlags(int flags);

  std::string m_fileName;
  bool m_open = false;
  sqlite3* m_connection = nullptr;
};

}  // namespace SQLite
