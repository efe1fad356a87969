/*
 * Wraps the SQLite C interface in a connection, a prepared statement and a query over result rows.
 * The connection compiles the SQL, a prepared statement binds the values, and then it either runs
 * the command itself or gives the raw statement up to a query, which reads the columns and
 * finalizes it. Failures are not thrown: they come back as false, 0 or null, and their text goes
 * into one last-error string shared by the whole process. Statements have to be finalized before
 * their connection can close.
 */
#include "dataaccess/sqlite/SQLiteDatabase.h"

// Has to stand before the include, because the SQLCipher header declares its key functions only
// when this is defined.
#define SQLITE_HAS_CODEC 1
#include <sqlcipher/sqlite3.h>

#include <iterator>
#include <mutex>

namespace SQLite {

namespace {

const char kNotOpen[] = " unable to open database due to initialization problem";

// In the order of the library's primary result codes 0 to 26.
const char* const kCodeNames[] = {
    "SQLITE_ERROR",    "SQLITE_ERROR",   "SQLITE_INTERNAL", "SQLITE_PERM",     "SQLITE_ABORT",
    "SQLITE_BUSY",     "SQLITE_LOCKED",  "SQLITE_NOMEM",    "SQLITE_READONLY", "SQLITE_INTERRUPT",
    "SQLITE_IOERR",    "SQLITE_CORRUPT", "SQLITE_NOTFOUND", "SQLITE_FULL",     "SQLITE_CANTOPEN",
    "SQLITE_PROTOCOL", "SQLITE_EMPTY",   "SQLITE_SCHEMA",   "SQLITE_TOOBIG",   "SQLITE_CONSTRAINT",
    "SQLITE_MISMATCH", "SQLITE_MISUSE",  "SQLITE_NOLFS",    "SQLITE_AUTH",     "SQLITE_FORMAT",
    "SQLITE_RANGE",    "SQLITE_NOTADB",
};

// A static inside a function is built on first use, and C++ makes that safe between threads, so
// errors can be recorded even while other static objects are still being constructed.
std::mutex& LastErrorMutex() {
  static std::mutex mutex;
  return mutex;
}

// Touch this only with LastErrorMutex held. A later success does not clear it, so the text means
// something only right after a call that reported failure.
std::string& LastErrorText() {
  static std::string text;
  return text;
}

void Record(const DatabaseException& failure) {
  std::lock_guard<std::mutex> lock(LastErrorMutex());
  LastErrorText() = failure.getMessage();
}

void Record(const std::string& context, const std::string& detail) {
  Record(DatabaseException(context, detail));
}

// Call this before any further call on the same connection, as SQLite keeps only the message of
// the most recent one. Without a connection the detail stays empty.
void Record(int32_t code, const std::string& context, sqlite3* connection) {
  const char* message = connection != nullptr ? sqlite3_errmsg(connection) : nullptr;
  Record(DatabaseException(code, context, message != nullptr ? message : ""));
}

}  // namespace

// For failures this layer finds itself, without a result code from SQLite; the code is then 0 and
// its name "no message".
DatabaseException::DatabaseException(std::string context, std::string detail)
    : m_code(0),
      m_codeName("no message"),
      m_context(std::move(context)),
      m_detail(std::move(detail)) {}

DatabaseException::DatabaseException(int32_t code, std::string context, std::string detail)
    : m_code(code),
      m_codeName(getCodeName(code)),
      m_context(std::move(context)),
      m_detail(std::move(detail)) {}

// Looks up codes 0 to 26 by position, so 5 gives "SQLITE_BUSY"; the row and done codes lie outside
// the table and are tested on their own. Extended codes are not reduced to their primary code: 261
// gives "UNKNOWN".
std::string DatabaseException::getCodeName(int32_t code) {
  if (code >= 0 && code < static_cast<int32_t>(std::size(kCodeNames))) return kCodeNames[code];
  if (code == SQLITE_ROW) return "SQLITE_ROW";
  if (code == SQLITE_DONE) return "SQLITE_DONE";
  return "UNKNOWN";
}

// A wrong column in getIntValue reads "getIntValue[0] : [no message] : bad column index", followed
// by a line break.
std::string DatabaseException::getMessage() const {
  return m_context + "[" + std::to_string(m_code) + "] : [" + m_codeName + "] : " + m_detail + "\n";
}

// Returns a copy made under the lock, so a later failure cannot change it in the caller's hands.
// The text may come from another thread's call.
std::string GetLastError() {
  std::lock_guard<std::mutex> lock(LastErrorMutex());
  return LastErrorText();
}

// ---- Query

Query::Query(sqlite3_stmt* statement, sqlite3* connection, bool atEnd)
    : m_statement(statement),
      m_connection(connection),
      m_columnCount(statement != nullptr ? sqlite3_column_count(statement) : 0),
      m_end(atEnd) {}

// Takes the statement over instead of sharing it, which is why the source is not const: afterwards
// the source is empty and its calls report a bad statement.
Query::Query(Query& other) {
  MoveFrom(other);
}

// Finalizes the statement held so far before taking the new one; without the self test an
// assignment to itself would finalize the statement it is meant to keep.
Query& Query::operator=(Query& other) {
  if (this != &other) {
    finalize();
    MoveFrom(other);
  }
  return *this;
}

Query::~Query() {
  finalize();
}

void Query::MoveFrom(Query& other) {
  m_statement = other.m_statement;
  m_connection = other.m_connection;
  m_columnCount = other.m_columnCount;
  m_end = other.m_end;
  m_owner = other.m_owner;
  other.m_statement = nullptr;
}

// With three columns the valid indexes are 0 to 2. Whether a current row exists is not tested
// here, so callers look at eof() before they read.
bool Query::CheckColumn(int32_t column, const char* context) const {
  if (m_statement == nullptr) {
    Record(context, "bad statement");
    return false;
  }
  if (column < 0 || column > m_columnCount - 1) {
    Record(context, "bad column index");
    return false;
  }
  return true;
}

// Gives 0 for a bad column or statement and also for a NULL value, so 0 cannot be told from a
// stored 0.
int32_t Query::getIntValue(int32_t column) {
  if (!CheckColumn(column, "getIntValue")) return 0;
  return sqlite3_column_int(m_statement, column);
}

std::string Query::getStringValue(int32_t column) {
  if (!CheckColumn(column, "getStringValue")) return std::string();
  const unsigned char* text = sqlite3_column_text(m_statement, column);
  if (text == nullptr) return std::string();
  // Asked for after the text, because sqlite3_column_text may convert the value and the count has
  // to be that of the converted form. Using the count keeps zero bytes inside the text, and the
  // copy is needed because SQLite's buffer does not outlive the next step.
  const int bytes = sqlite3_column_bytes(m_statement, column);
  return std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(bytes));
}

// True means that the step worked, not that there is a row: reaching the end also returns true and
// sets the end mark. Loops therefore have to test both this result and eof().
bool Query::nextRecord() {
  if (m_statement == nullptr) {
    Record("nextRecord", "bad statement");
    return false;
  }
  const int result = sqlite3_step(m_statement);
  if (result == SQLITE_DONE) {
    m_end = true;
    return true;
  }
  if (result == SQLITE_ROW) return true;
  Record(result, "nextRecord", m_connection);
  return false;
}

bool Query::finalize() {
  if (m_statement == nullptr || !m_owner) return true;
  const int result = sqlite3_finalize(m_statement);
  if (result != SQLITE_OK) {
    Record(result, " closing query ", m_connection);
    return false;
  }
  m_statement = nullptr;
  return true;
}

// ---- PreparedStmt

PreparedStmt::PreparedStmt(sqlite3_stmt* statement, sqlite3* connection)
    : m_statement(statement),
      m_connection(connection),
      m_parameterCount(statement != nullptr ? sqlite3_bind_parameter_count(statement) : 0) {}

// Emptying the source leaves one owner, so the statement is finalized once.
PreparedStmt::PreparedStmt(PreparedStmt&& other) noexcept
    : m_statement(other.m_statement),
      m_connection(other.m_connection),
      m_parameterCount(other.m_parameterCount) {
  other.m_statement = nullptr;
}

PreparedStmt::~PreparedStmt() {
  if (m_statement != nullptr) sqlite3_finalize(m_statement);
}

// Hands the statement to the caller, who then has to finalize it; the destructor no longer does.
sqlite3_stmt* PreparedStmt::release() {
  sqlite3_stmt* statement = m_statement;
  m_statement = nullptr;
  return statement;
}

// Parameters count from 1, so three parameters accept up to 3. The lower bound is left to SQLite,
// whose bind call returns an error for 0 that Result records.
bool PreparedStmt::CheckIndex(int32_t index, const char* context) const {
  if (m_statement == nullptr) {
    Record(context, "bad statement");
    return false;
  }
  if (index > m_parameterCount) {
    Record(context, "bad index");
    return false;
  }
  return true;
}

bool PreparedStmt::Result(int result, const char* context) const {
  if (result == SQLITE_OK) return true;
  Record(result, context, m_connection);
  return false;
}

// SQLITE_TRANSIENT makes SQLite copy the bytes at once, so the caller's string may be gone by the
// time the statement runs. The length is passed along, so the text may contain zero bytes.
bool PreparedStmt::setString(int32_t index, const std::string& text) {
  const char* context = " setting string parameter ";
  if (!CheckIndex(index, context)) return false;
  return Result(sqlite3_bind_text(m_statement, index, text.data(), static_cast<int>(text.size()),
                                  SQLITE_TRANSIENT),
                context);
}

bool PreparedStmt::setInt(int32_t index, int32_t value) {
  if (!CheckIndex(index, "setting integer parameter")) return false;
  return Result(sqlite3_bind_int(m_statement, index, value), " setting integer parameter ");
}

bool PreparedStmt::setInt64(int32_t index, int64_t value) {
  const char* context = " setting int64 parameter ";
  if (!CheckIndex(index, context)) return false;
  return Result(sqlite3_bind_int64(m_statement, index, static_cast<sqlite3_int64>(value)), context);
}

bool PreparedStmt::setNull(int32_t index) {
  const char* context = " setting null parameter ";
  if (!CheckIndex(index, context)) return false;
  return Result(sqlite3_bind_null(m_statement, index), context);
}

// An empty string still has a non-null data pointer, so it is bound as a blob of length zero and
// not as NULL.
bool PreparedStmt::setBlob(int32_t index, const std::string& bytes) {
  const char* context = " setting blob parameter ";
  if (!CheckIndex(index, context)) return false;
  return Result(sqlite3_bind_blob(m_statement, index, bytes.data(), static_cast<int>(bytes.size()),
                                  SQLITE_TRANSIENT),
                context);
}

// Binds by position, the first entry to parameter 1. The setter stands before "&& ok" so that
// later values are still bound after a failure. Parameters beyond the end of the list keep their
// NULL.
bool PreparedStmt::bind(const Bindings& bindings) {
  bool ok = true;
  int32_t index = 1;
  for (const Binding& binding : bindings) {
    switch (binding.kind) {
      case Binding::Kind::Null:
        ok = setNull(index) && ok;
        break;
      case Binding::Kind::Int64:
        ok = setInt64(index, binding.number) && ok;
        break;
      case Binding::Kind::Text:
        ok = setString(index, binding.bytes) && ok;
        break;
      case Binding::Kind::Blob:
        ok = setBlob(index, binding.bytes) && ok;
        break;
    }
    ++index;
  }
  return ok;
}

// Steps once and accepts only SQLITE_DONE, so a statement that yields a row counts as failed; such
// statements belong in executeQuery. The change count is written only on success.
bool PreparedStmt::execute(int32_t* changes) {
  const char* context = " executing statement ";
  if (m_connection == nullptr) {
    Record(context, "bad database");
    return false;
  }
  if (m_statement == nullptr) {
    Record(context, "bad statement");
    return false;
  }
  const int result = sqlite3_step(m_statement);
  if (result != SQLITE_DONE) {
    Record(result, context, m_connection);
    return false;
  }
  if (changes != nullptr) *changes = sqlite3_changes(m_connection);
  return true;
}

// ---- Database

Database::Database() {
  // This setting applies to the whole process and to connections opened after it, not just to this
  // object.
  sqlite3_enable_shared_cache(1);
}

// Overwrites the connection handle, so an earlier connection has to be closed first, as the
// adapter's Open does.
bool Database::OpenWithFlags(int flags) {
  m_open = false;
  const int result = sqlite3_open_v2(m_fileName.c_str(), &m_connection, flags, nullptr);
  if (result != SQLITE_OK) {
    // SQLite usually hands out a connection even when opening fails, and it holds the message; it
    // is therefore recorded first and closed afterwards.
    Record(result, " opening database file " + m_fileName + " ", m_connection);
    if (m_connection != nullptr) sqlite3_close(m_connection);
    m_connection = nullptr;
    return false;
  }
  m_open = true;
  return true;
}

bool Database::open() {
  return OpenWithFlags(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
}

bool Database::openExisting() {
  return OpenWithFlags(SQLITE_OPEN_READWRITE);
}

// SQLite refuses to close while statements are unfinalized. The connection then stays marked open,
// so closing can be tried again once they are gone.
bool Database::close() {
  if (!m_open) return true;
  const int result = sqlite3_close(m_connection);
  if (result != SQLITE_OK) {
    Record(result, " closing database file " + m_fileName + " ", m_connection);
    return false;
  }
  m_open = false;
  m_connection = nullptr;
  return true;
}

// The timeout belongs to the connection, so it has to be set again after each open.
bool Database::setBusyTimeout(int32_t milliseconds) {
  const char* context = "executing setBusyTimeout ";
  if (!isOpen()) {
    Record(context, kNotOpen);
    return false;
  }
  const int result = sqlite3_busy_timeout(m_connection, milliseconds);
  if (result != SQLITE_OK) {
    Record(result, context, m_connection);
    return false;
  }
  return true;
}

// The caller has to finalize the returned statement. Only the first statement of the text is
// compiled; anything after it is ignored, because the rest is not asked for.
sqlite3_stmt* Database::prepareQuery(const std::string& sql) {
  const std::string context = "preparing query <" + sql + "> ";
  if (!isOpen()) {
    Record(context, kNotOpen);
    return nullptr;
  }
  sqlite3_stmt* statement = nullptr;
  const int result = sqlite3_prepare_v2(m_connection, sql.c_str(), -1, &statement, nullptr);
  if (result != SQLITE_OK) {
    Record(result, context, m_connection);
    if (statement != nullptr) sqlite3_finalize(statement);
    return nullptr;
  }
  return statement;
}

bool Database::executeQuery(const std::string& sql, Query& query) {
  return executeQuery(sql, Bindings(), query);
}

// Runs the first step itself, so the query already stands on the first row or at the end when this
// returns. On failure the caller's query is left as it was.
bool Database::executeQuery(const std::string& sql, const Bindings& bindings, Query& query) {
  if (!isOpen()) {
    Record("executing query <" + sql + "> ", kNotOpen);
    return false;
  }
  sqlite3_stmt* statement = nullptr;
  {
    // A failed bind shows in the step, as for a failed preparation (SQLITE_MISUSE).
    PreparedStmt binder(prepareQuery(sql), m_connection);
    if (binder.isValid()) binder.bind(bindings);
    // Released before the binder goes out of scope, whose destructor would otherwise finalize the
    // statement about to be stepped.
    statement = binder.release();
  }
  const int result = sqlite3_step(statement);
  if (result == SQLITE_DONE || result == SQLITE_ROW) {
    // Done on the first step means an empty result, so eof() holds at once. The query needs a name
    // because the assignment takes a non-const reference, which cannot bind to a temporary.
    Query fresh(statement, m_connection, result == SQLITE_DONE);
    query = fresh;
    return true;
  }
  // Copied before the statement is finalized, since that call may replace the connection's
  // message.
  const char* message = sqlite3_errmsg(m_connection);
  const std::string detail = message != nullptr ? message : "";
  if (statement != nullptr) sqlite3_finalize(statement);
  Record(DatabaseException(result, " executing query <" + sql + "> ", detail));
  return false;
}

// A failed preparation gives an object without a statement, whose setters then record "bad
// statement" and return false.
PreparedStmt Database::prepareStatement(const std::string& sql) {
  return PreparedStmt(prepareQuery(sql), m_connection);
}

int32_t Database::executeScalarQuery(const std::string& sql) {
  return executeScalarQuery(sql, Bindings());
}

// Reads the first column of the first row. The result 0 can mean a failure, no row, a NULL or a
// stored 0.
int32_t Database::executeScalarQuery(const std::string& sql, const Bindings& bindings) {
  if (!isOpen()) {
    Record("executing executeScalarQuery <" + sql + "> ", kNotOpen);
    return 0;
  }
  Query query;
  executeQuery(sql, bindings, query);
  if (query.eof()) {
    Record(" executeScalarQuery <" + sql + "> ", " No row returned ");
    return 0;
  }
  if (query.getColumnCount() < 1) {
    Record(" executeScalarQuery <" + sql + "> ", " No column returned ");
    return 0;
  }
  return query.getIntValue(0);
}

// The key of the latest insert on this connection, so read it before the next insert; 0 when there
// was none or no connection.
int64_t Database::lastInsertRowId() const {
  return m_connection != nullptr ? sqlite3_last_insert_rowid(m_connection) : 0;
}

// The statement is finalized on return, so a command leaves nothing behind that would keep the
// connection from closing.
bool Database::executeCommand(const std::string& sql) {
  PreparedStmt statement = prepareStatement(sql);
  return statement.execute(nullptr);
}

}  // namespace SQLite
