/*
 * Keeps one keyed SQLite file open for the implant database and runs one statement at a time on
 * it. Database holds the connection; Query works on that object and holds the current result, so
 * it is made after Database and dropped before it. A caller opens, executes, reads columns through
 * the getters and releases; the next Execute or a key change releases a result still held. Without
 * a Query the getters return false and leave their output as it was.
 */
#include "implants/database/PhysicalLayer.h"

#include "implants/database/ImplantDatabaseStore.h"

// Has to stand before the include: SQLCipher's header declares its keying functions only when this
// is defined.
#define SQLITE_HAS_CODEC 1
#include <sqlcipher/sqlite3.h>

namespace ZenaraDental {

namespace {
constexpr int kMalformedCode = SQLITE_CORRUPT;
}  // namespace

cPhysicalLyr::cPhysicalLyr() : m_errorLog(std::make_unique<ErrorLog>()) {}

cPhysicalLyr::~cPhysicalLyr() {
  // Same order as in Close: the result, the query, then the database the query refers to.
  if (m_query) m_query->ReleaseResult();
  m_query.reset();
  m_database.reset();
}

bool cPhysicalLyr::Open(const sSession& session) {
  if (m_database) return false;
  m_session = session;
  m_database = std::make_unique<Database>(session.databasePath, session.key, m_errorLog.get());
  // The Database object stays after this failure, so a further Open is refused until Close has
  // dropped it.
  if (!m_database->CanConnect()) return false;
  if (!m_query) m_query = std::make_unique<Query>(*m_database);
  return m_query->HasConnection();
}

bool cPhysicalLyr::OpenSession(const std::string& path, const std::string& user,
                               const std::string& password, const std::string& key) {
  sSession session;
  session.databasePath = path;
  session.userName = user;
  session.password = password;
  session.key = key;
  return Open(session);
}

bool cPhysicalLyr::Close() {
  if (m_query) m_query->ReleaseResult();
  m_query.reset();
  if (!m_database) return false;
  m_database.reset();
  return true;
}

bool cPhysicalLyr::ChangeKey(const std::string& key) {
  if (!m_query) return false;
  m_query->ReleaseResult();
  if (!m_query->ChangeKey(key)) return false;
  // The session takes the new key only once the file has, so the two keep matching after a failed
  // change.
  m_session.key = key;
  return true;
}

bool cPhysicalLyr::Execute(const std::string& sql) {
  if (!m_query) return false;
  m_query->ReleaseResult();
  return m_query->get_result(sql) != nullptr;
}

bool cPhysicalLyr::ExecuteOnly(const std::string& sql) {
  const bool done = Execute(sql);
  ReleaseResult();
  return done;
}

cPhysicalLyr::Damage cPhysicalLyr::FoundDamage() const {
  const int code = m_database ? m_database->DamageCode() : 0;
  // Zero means no damage; SQLITE_CORRUPT is told apart, and any other code counts as NotADatabase.
  return code == 0 ? Damage::None
                   : code == kMalformedCode ? Damage::Malformed : Damage::NotADatabase;
}

std::string cPhysicalLyr::DamageMessage() const {
  return m_database ? m_database->DamageMessage() : std::string();
}

uint64_t cPhysicalLyr::RefusalCount() const { return m_database ? m_database->RefusalCount() : 0; }

bool cPhysicalLyr::LastRefusal(std::string& message) const {
  // Cleared first, so a closed file leaves no older message behind.
  message.clear();
  return m_database && m_database->LastRefusal(message) == SQLITE_FULL;
}

bool cPhysicalLyr::InOpenTransaction() const { return m_query && m_query->InTransaction(); }

bool cPhysicalLyr::LastFailedWithPlainError() const {
  return m_query && m_query->LastFailure() == SQLITE_ERROR;
}

uint64_t cPhysicalLyr::PageBytes() {
  // Told by the encryption itself, whether or not the key reads the file.
  int64_t bytes = 0;
  const bool told = Execute("PRAGMA cipher_page_size;") && NextRow() && GetInt64(bytes);
  ReleaseResult();
  return told && bytes > 0 ? static_cast<uint64_t>(bytes) : 0;
}

bool cPhysicalLyr::NextRow() { return m_query ? m_query->NextRow() : false; }

bool cPhysicalLyr::ReleaseResult() {
  if (!m_query) return false;
  m_query->ReleaseResult();
  return true;
}

bool cPhysicalLyr::GetInt64(int64_t& out, const std::string& column) {
  if (!m_query) return false;
  out = m_query->GetInt64(column);
  return true;
}

bool cPhysicalLyr::GetUInt64(int64_t& out, const std::string& column) {
  if (!m_query) return false;
  out = static_cast<int64_t>(m_query->GetUInt64(column));
  return true;
}

bool cPhysicalLyr::GetBool(bool& out, const std::string& column) {
  if (!m_query) return false;
  // The comparison is exact: "1", "TRUE" or an empty text reads as false. SqlValue::Boolean writes
  // the matching form.
  out = m_query->GetText(column) == "true";
  return true;
}

bool cPhysicalLyr::GetInt(int32_t& out, const std::string& column) {
  if (!m_query) return false;
  out = m_query->GetInt(column);
  return true;
}

bool cPhysicalLyr::GetUInt(uint32_t& out, const std::string& column) {
  if (!m_query) return false;
  out = m_query->GetUInt(column);
  return true;
}

bool cPhysicalLyr::GetDouble(double& out, const std::string& column) {
  if (!m_query) return false;
  out = m_query->GetDouble(column);
  return true;
}

bool cPhysicalLyr::GetText(std::string& out, const std::string& column) {
  if (!m_query) return false;
  out = m_query->GetText(column);
  return true;
}

}  // namespace ZenaraDental
