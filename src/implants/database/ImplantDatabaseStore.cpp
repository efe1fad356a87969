/*
 * Runs SQL on an encrypted SQLite file through a pool of keyed connections. A Query takes a
 * connection from the Database when it is built and gives it back when it is destroyed. In
 * between, get_result prepares a statement and takes its first step, NextRow moves through the
 * rows and the getters read the current one. Failures go two ways: NoteResult keeps refusal and
 * damage codes in the Database under m_damageLock, and error passes the text to the sink. The pool
 * has a lock of its own, m_poolLock.
 */
#include "implants/database/ImplantDatabaseStore.h"

// Must stand before the include: the header declares sqlite3_key and sqlite3_rekey only when this
// is defined.
#define SQLITE_HAS_CODEC 1
#include <sqlcipher/sqlite3.h>

#include <cstdarg>
#include <cstdio>
#include <iostream>

namespace ZenaraDental {

namespace {

constexpr int kMessageCapacity = 5000;

std::string FormatMessage(const char* format, va_list args) {
  char buffer[kMessageCapacity];
  std::vsnprintf(buffer, sizeof buffer, format, args);
  return buffer;
}

// Some messages carry the library's own line end: each report is one line.
std::string OneLine(std::string message) {
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) message.pop_back();
  return message;
}

}  // namespace

ErrorLog::ErrorLog(std::ostream* out) : m_out(out != nullptr ? out : &std::cout) {}

void ErrorLog::Write(const std::string& line) {
  (*m_out) << line << std::flush;
}

void ErrorLog::ReportQueryError(Database&, Query& query, const std::string& message) {
  const std::string& sql = query.GetLastQuery();
  Write((sql.empty() ? std::string("Database error: ") : "Database error in query \"" + sql + "\": ") +
        OneLine(message) + "\n");
}

void ErrorLog::ReportDatabaseError(Database&, const std::string& message) {
  Write("Database error: " + OneLine(message) + "\n");
}

Database::Database(std::string fileName, std::string key, IError* errorSink)
    : m_fileName(std::move(fileName)), m_key(std::move(key)), m_errorSink(errorSink) {}

// Statements go before connections, because sqlite3_close refuses a connection that still has one.
// Detach leaves the busy flag set, so the second loop can still report connections a Query was
// holding.
Database::~Database() {
  for (Query* query : m_queries) query->Detach();
  for (OPENDB* entry : m_pool) {
    if (entry->db != nullptr) sqlite3_close(entry->db);
  }
  for (OPENDB* entry : m_pool) {
    if (entry->busy) error("destroying Database object before Query object");
    delete entry;
  }
  m_pool.clear();
}

void Database::NoteResult(int result, sqlite3* connection) {
  // The low byte is the primary code: SQLITE_IOERR_WRITE is 778, and 778 & 0xff gives 10,
  // SQLITE_IOERR.
  const int primary = result & 0xff;
  switch (primary) {
    case SQLITE_FULL: case SQLITE_IOERR: case SQLITE_READONLY: case SQLITE_CORRUPT:
    case SQLITE_NOTADB: case SQLITE_NOMEM: case SQLITE_BUSY: case SQLITE_LOCKED:
    case SQLITE_CANTOPEN: case SQLITE_PERM: {
      // This guard ends with the case's braces, since the same mutex is locked again below for a
      // damaged file.
      std::lock_guard<std::mutex> guard(m_damageLock);
      m_refusalCode = primary;
      m_refusalMessage = connection != nullptr ? sqlite3_errmsg(connection) : sqlite3_errstr(result);
      ++m_refusals;
      break;
    }
    default:
      break;
  }
  if (primary != SQLITE_CORRUPT && primary != SQLITE_NOTADB) return;
  std::lock_guard<std::mutex> guard(m_damageLock);
  // The first damage is kept, while a later refusal replaces the one before. The code is atomic
  // because DamageCode reads it without the lock.
  if (m_damageCode.load() != 0) return;
  m_damageMessage = connection != nullptr ? sqlite3_errmsg(connection) : sqlite3_errstr(result);
  m_damageCode = primary;
}

int Database::LastRefusal(std::string& message) {
  std::lock_guard<std::mutex> guard(m_damageLock);
  message = m_refusalMessage;
  return m_refusalCode;
}

std::string Database::DamageMessage() {
  std::lock_guard<std::mutex> guard(m_damageLock);
  return m_damageMessage;
}

void Database::error(const char* format, ...) {
  if (m_errorSink == nullptr) return;
  va_list args;
  va_start(args, format);
  const std::string message = FormatMessage(format, args);
  va_end(args);
  m_errorSink->ReportDatabaseError(*this, message);
}

void Database::error(Query& query, const char* format, ...) {
  if (m_errorSink == nullptr) return;
  va_list args;
  va_start(args, format);
  const std::string message = FormatMessage(format, args);
  va_end(args);
  m_errorSink->ReportQueryError(*this, query, message);
}

// Takes the first idle connection or opens one more. The lock is held throughout, error calls
// included, so a sink must not ask for or release a connection from there: it would deadlock.
OPENDB* Database::grabdb() {
  std::lock_guard<std::mutex> guard(m_poolLock);
  for (OPENDB* entry : m_pool) {
    if (!entry->busy) {
      entry->busy = true;
      return entry;
    }
  }
  auto* entry = new OPENDB();
  if (sqlite3_open(m_fileName.c_str(), &entry->db) != SQLITE_OK) {
    // sqlite3_open normally hands out a handle even when it fails: it carries the message and
    // still has to be closed.
    error("Can't open database: %s\n", sqlite3_errmsg(entry->db));
    sqlite3_close(entry->db);
    delete entry;
    return nullptr;
  }
  // The key has to be set before the first statement. A wrong key is not noticed here, but as
  // SQLITE_NOTADB once a statement reads the file.
  if (sqlite3_key(entry->db, m_key.data(), static_cast<int>(m_key.size())) != SQLITE_OK) {
    error("Can't decrypt database: %s\n", sqlite3_errmsg(entry->db));
    sqlite3_close(entry->db);
    delete entry;
    return nullptr;
  }
  // Another thread's writer holds the file briefly while it commits: wait rather than fail.
  sqlite3_busy_timeout(entry->db, 5000);
  entry->busy = true;
  m_pool.push_back(entry);
  return entry;
}

void Database::ReleaseConnection(OPENDB* connection) {
  std::lock_guard<std::mutex> guard(m_poolLock);
  if (connection != nullptr) connection->busy = false;
}

bool Database::CanConnect() {
  OPENDB* connection = grabdb();
  if (connection == nullptr) return false;
  ReleaseConnection(connection);
  return true;
}

// The connection is null when none could be opened. Being listed in m_queries lets the Database
// detach this query if it is destroyed first.
Query::Query(Database& database) : m_database(&database), m_connection(database.grabdb()) {
  database.m_queries.insert(this);
}

Query::~Query() {
  if (m_database == nullptr) return;
  if (m_statement != nullptr) {
    m_database->error(*this, "sqlite3_finalize in destructor");
    sqlite3_finalize(m_statement);
    m_statement = nullptr;
  }
  if (m_connection != nullptr) m_database->ReleaseConnection(m_connection);
  m_database->m_queries.erase(this);
  m_columns.clear();
}

void Query::Detach() {
  // The connection is closed by the database: the statement goes first.
  if (m_statement != nullptr) sqlite3_finalize(m_statement);
  m_statement = nullptr;
  m_connection = nullptr;
  m_row = false;
  m_cached = false;
  m_database = nullptr;
}

sqlite3_stmt* Query::get_result(const std::string& sql) {
  if (m_statement != nullptr) {
    // The new text is not run: the caller gets the statement still open, so ReleaseResult has to
    // come between two statements.
    m_database->error(*this, "get_result: query busy");
    return m_statement;
  }
  m_lastFailure = 0;
  if (m_connection == nullptr) return nullptr;
  const char* rest = nullptr;
  const int prepared = sqlite3_prepare_v2(m_connection->db, sql.c_str(),
                                          static_cast<int>(sql.size()), &m_statement, &rest);
  if (prepared != SQLITE_OK) {
    m_lastFailure = prepared & 0xff;
    m_database->NoteResult(prepared, m_connection->db);
    m_database->error(*this, "get_result: prepare query failed: %s",
                     sqlite3_errmsg(m_connection->db));
    if (m_statement != nullptr) sqlite3_finalize(m_statement);
    m_statement = nullptr;
    return nullptr;
  }
  // SQLite answers OK without a statement when the text is empty or only a comment.
  if (m_statement == nullptr) {
    m_database->error(*this, "get_result: query failed");
    return nullptr;
  }
  m_columns.clear();
  m_columnCount = sqlite3_column_count(m_statement);
  for (int i = 0; i < m_columnCount; ++i) {
    const char* name = sqlite3_column_name(m_statement, i);
    if (name == nullptr) break;
    // Stored one higher than SQLite's index, and ColumnIndex takes the one off again: the first
    // column is kept as 1 and read as 0. Of two columns with the same name, emplace keeps the left
    // one.
    m_columns.emplace(name, i + 1);
  }
  m_cursor = 0;
  // This step does the work of an INSERT at once. For a SELECT its result is kept, or NextRow
  // would skip a row: with two rows, the first NextRow hands over row one from here, the second
  // steps to row two, the third reaches SQLITE_DONE and returns false.
  m_cachedResult = sqlite3_step(m_statement);
  m_cached = true;
  m_row = m_cachedResult == SQLITE_ROW;
  if (m_cachedResult != SQLITE_ROW && m_cachedResult != SQLITE_DONE) {
    m_lastFailure = m_cachedResult & 0xff;
    m_database->NoteResult(m_cachedResult, m_connection->db);
    // A statement whose first step fails did not do its work: say so to the caller.
    m_database->error(*this, "execute: %s", sqlite3_errmsg(m_connection->db));
    ReleaseResult();
    return nullptr;
  }
  return m_statement;
}

// False means the end of the rows or a failed step; such a failure is reported but not kept in
// LastFailure. Stop calling after false, since SQLite may start a finished statement over.
bool Query::NextRow() {
  m_cursor = 0;
  m_row = false;
  if (m_connection == nullptr || m_statement == nullptr) return false;
  int result = 0;
  if (m_cached) {
    result = m_cachedResult;
    m_cached = false;
  } else {
    result = sqlite3_step(m_statement);
  }
  switch (result) {
    case SQLITE_ROW:
      m_row = true;
      return true;
    case SQLITE_DONE:
      return false;
    default:
      ReportFailure(result);
      return false;
  }
}

void Query::ReportFailure(int result) {
  m_database->NoteResult(result, m_connection->db);
  switch (result) {
    case SQLITE_ERROR:
      m_database->error(*this, "%s", sqlite3_errmsg(m_connection->db));
      break;
    case SQLITE_BUSY:
      m_database->error(*this, "execute: database busy");
      break;
    case SQLITE_NOMEM:
      m_database->error(*this, "execute: memory failed");
      break;
    case SQLITE_MISUSE:
      m_database->error(*this, "execute: database misuse");
      break;
    default:
      m_database->error(*this, "execute: %s", sqlite3_errmsg(m_connection->db));
      break;
  }
}

void Query::ReleaseResult() {
  if (m_connection != nullptr && m_statement != nullptr) {
    sqlite3_finalize(m_statement);
    m_statement = nullptr;
    m_row = false;
    m_cached = false;
  }
  m_columns.clear();
  m_columnCount = 0;
}

bool Query::InTransaction() const {
  return m_connection != nullptr && sqlite3_get_autocommit(m_connection->db) == 0;
}

bool Query::ChangeKey(const std::string& key) {
  if (m_connection == nullptr) return false;
  const int result = sqlite3_rekey(m_connection->db, key.data(), static_cast<int>(key.size()));
  if (result != SQLITE_OK) {
    ReportFailure(result);
    return false;
  }
  // Connections opened later are keyed with m_key, so it has to follow the file's new key.
  m_database->SetKey(key);
  return true;
}

int Query::ColumnIndex(const std::string& column) {
  // Nameless reads go left to right; NextRow restarts them and named reads do not move them. Past
  // the last column the index is one that Readable refuses, so the getter returns its default.
  if (column.empty()) return m_cursor++;
  if (m_database == nullptr) return -1;
  auto found = m_columns.find(column);
  if (found == m_columns.end()) {
    m_database->error(*this, "Column name lookup failure: %s", column.c_str());
    return -1;
  }
  return found->second - 1;
}

bool Query::Readable(int index) const {
  return index >= 0 && m_connection != nullptr && m_statement != nullptr && m_row &&
         index < m_columnCount;
}

std::string Query::GetText(const std::string& column) {
  const int index = ColumnIndex(column);
  if (!Readable(index)) return std::string();
  const unsigned char* text = sqlite3_column_text(m_statement, index);
  // Copied, because SQLite's text is valid only until the next step or finalize. An SQL null reads
  // as empty text.
  return text != nullptr ? std::string(reinterpret_cast<const char*>(text)) : std::string();
}

double Query::GetDouble(const std::string& column) {
  const int index = ColumnIndex(column);
  return Readable(index) ? sqlite3_column_double(m_statement, index) : 0.0;
}

int32_t Query::GetInt(const std::string& column) {
  const int index = ColumnIndex(column);
  return Readable(index) ? sqlite3_column_int(m_statement, index) : 0;
}

uint32_t Query::GetUInt(const std::string& column) {
  const int index = ColumnIndex(column);
  // The cast brings back values above the signed range: 4000000000 arrives as -294967296 and
  // becomes 4000000000 again.
  return Readable(index) ? static_cast<uint32_t>(sqlite3_column_int(m_statement, index)) : 0u;
}

int64_t Query::GetInt64(const std::string& column) {
  const int index = ColumnIndex(column);
  return Readable(index) ? sqlite3_column_int64(m_statement, index) : 0;
}

uint64_t Query::GetUInt64(const std::string& column) {
  const int index = ColumnIndex(column);
  return Readable(index) ? static_cast<uint64_t>(sqlite3_column_int64(m_statement, index)) : 0u;
}

}  // namespace ZenaraDental
