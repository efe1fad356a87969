/*
 * Runs the fixed SQL of the patient database for the entity classes. Each entity method picks a
 * statement by its position in kStatements and passes bound values to one of four helpers, which
 * insert a row, read a first row, count, or find a first key. Inserts go from parent to child: the
 * key handed back by one entity's Insert is set by the caller as the foreign key of the next, from
 * patient to study, series, equipment or instance, then image or presentation state. Reads start
 * from a patient key instead and join down to the table wanted.
 */
#include "dataaccess/sqlite/SQLiteEntities.h"

#include <cstdlib>
#include <iterator>
#include <vector>

namespace ZenaraDental {
namespace DataModule {
namespace DataAdapterModule {
namespace SQLiteModule {

namespace {

using SQLite::Binding;
using SQLite::Bindings;

// clang-format off
const char* const kStatements[] = {
  /* 0 */ "INSERT INTO Equipment VALUES (NULL, datetime('now'), ?, ?, ?, ?, ?, ?);",
  /* 1 */ "SELECT e.LastUpdate, e.ManufacturerName, e.ModelName, e.InstitutionName, e.DepartmentName, e.StationName FROM Patient p CROSS JOIN Study s CROSS JOIN Series se CROSS JOIN Equipment e WHERE p.PatientPK = ? AND s.PatientFK = +p.PatientPK AND se.StudyFK = +s.StudyPK AND e.SeriesFK = +se.SeriesPK;",
  /* 2 */ "INSERT INTO Image VALUES (NULL, datetime('now'), ?, ?, ?, ?, ?, ?);",
  /* 3 */ "INSERT INTO PresentationState VALUES (NULL, datetime('now'), ?, ?, ?);",
  /* 4 */ "INSERT INTO Instance VALUES (NULL, datetime('now'), ?, ?, ?, ?, ?, ?, ?, ?);",
  /* 5 */ "SELECT i.LastUpdate, i.Type, i.UID, i.SOPClassUID, i.Date, i.Number, i.SourceFile, i.TransferSyntaxUID FROM Patient p CROSS JOIN Study s CROSS JOIN Series se CROSS JOIN Instance i WHERE p.PatientPK = ? AND s.PatientFK = +p.PatientPK AND se.StudyFK = +s.StudyPK AND i.SeriesFK = +se.SeriesPK;",
  /* 6 */ "SELECT i.SOPClassUID FROM Patient p CROSS JOIN Study st CROSS JOIN Series se CROSS JOIN Instance i WHERE p.PatientPK = ? AND st.PatientFK = +p.PatientPK AND se.StudyFK = +st.StudyPK AND i.SeriesFK = +se.SeriesPK;",
  /* 7 */ "INSERT INTO Series VALUES (NULL, datetime('now'), ?, ?, ?, ?, ?, ?);",
  /* 8 */ "SELECT se.LastUpdate, se.UID, se.Number, se.Modality, se.Date, se.Description FROM Patient p CROSS JOIN Study s CROSS JOIN Series se WHERE p.PatientPK = ? AND s.PatientFK = +p.PatientPK AND se.StudyFK = +s.StudyPK;",
  /* 9 */ "INSERT INTO Study VALUES (NULL, datetime('now'), ?, ?, ?, ?, ?, ?);",
  /* 10 */ "SELECT s.LastUpdate, s.UID, s.Date, s.StudyID, s.AccessionNumber, s.Description FROM Patient p CROSS JOIN Study s WHERE p.PatientPK = ? AND s.PatientFK = +p.PatientPK;",
  /* 11 */ "SELECT COUNT(*) FROM Patient p, Study s WHERE p.PatientPK = s.PatientFK AND s.StudyID LIKE ? || '%' ESCAPE '\\';",
  /* 12 */ "SELECT p.PatientPK FROM Patient p, Study s WHERE p.PatientPK = s.PatientFK AND s.StudyID LIKE ? || '%' ESCAPE '\\';",
  /* 13 */ "INSERT INTO Patient VALUES (NULL, datetime('now'), ?, ?, ?, ?, ?, ?);",
  /* 14 */ "SELECT LastUpdate, PatientID, LastName, FirstName, Sex, BirthDate, SSN FROM Patient WHERE PatientPK = ?;",
  /* 15 */ "SELECT count(*) FROM Patient;",
  /* 16 */ "SELECT count(*) FROM Patient WHERE LastName LIKE ? || '%' ESCAPE '\\';",
  /* 17 */ "SELECT PatientPK FROM Patient WHERE LastName LIKE ? || '%' ESCAPE '\\';",
  /* 18 */ "SELECT count(*) FROM Patient WHERE FirstName LIKE ? || '%' ESCAPE '\\' AND LastName LIKE ? || '%' ESCAPE '\\';",
  /* 19 */ "SELECT PatientPK FROM Patient WHERE FirstName LIKE ? || '%' ESCAPE '\\' AND LastName LIKE ? || '%' ESCAPE '\\';",
  /* 20 */ "SELECT COUNT(*) FROM Patient WHERE PatientID LIKE ? || '%' ESCAPE '\\';",
  /* 21 */ "SELECT PatientPK FROM Patient WHERE PatientID LIKE ? || '%' ESCAPE '\\';",
  /* 22 */ "SELECT COUNT(*) FROM Patient WHERE BirthDate LIKE ? || '%' ESCAPE '\\';",
  /* 23 */ "SELECT PatientPK FROM Patient WHERE BirthDate LIKE ? || '%' ESCAPE '\\';",
  /* 24 */ "SELECT PatientPK FROM Patient;",
};
// clang-format on

Binding Prefix(const std::string& criterion) {
  // Only the criterion is escaped here; the trailing wildcard comes from the statement's own "||
  // '%'", so it must not be added to the text.
  return Binding::Text(EscapeLikePrefix(criterion));
}
// Entity keys are 32 bits wide and widen here to the one integer kind a Binding has.
Binding Key(int64_t key) {
  return Binding::Int64(key);
}

// The INSERT statements name no columns, so the values must stand in the table's column order,
// after the NULL and the datetime('now') that each statement supplies itself.
bool RunInsert(SQLite::Database& database, int32_t id, const Bindings& values, int32_t* key) {
  SQLite::PreparedStmt statement = database.prepareStatement(SqlStatementText(id));
  statement.bind(values);
  if (!statement.execute(nullptr)) return false;
  // SQLite keeps the last row id per connection, and the entities share theirs, so it has to be
  // read before any other insert runs. A failed insert returns earlier and leaves *key as it was.
  if (key != nullptr) *key = static_cast<int32_t>(database.lastInsertRowId());
  return true;
}

// The first row's columns into the texts, in order; every text empty when there is no row.
bool ReadFirstRow(SQLite::Database& database, int32_t id, int32_t key,
                  const std::vector<std::string*>& texts) {
  // The position in `texts` is the column number in the SELECT, so both lists must change
  // together; a null entry skips its column.
  SQLite::Query query;
  // When the query fails the texts keep their old values, unlike an empty result, which clears
  // them.
  if (!database.executeQuery(SqlStatementText(id), {Key(key)}, query)) return false;
  for (std::size_t i = 0; i < texts.size(); ++i)
    if (texts[i] != nullptr)
      *texts[i] = query.eof() ? std::string() : query.getStringValue(static_cast<int32_t>(i));
  // True means that the query ran, not that a row was found. A join may yield several rows, and
  // without an ORDER BY which one comes first is up to SQLite.
  return true;
}

// Criteria are bound in the order of the statement's "?" marks; `count` may be null.
bool Count(SQLite::Database& database, int32_t id, const Bindings& criteria, int32_t* count) {
  const int32_t value = database.executeScalarQuery(SqlStatementText(id), criteria);
  if (count != nullptr) *count = value;
  return true;
}

// A true result with key 0 means no match, so callers must look at the key as well. If the query
// fails, the key keeps the value of an earlier search.
bool FindFirstKey(SQLite::Database& database, int32_t id, const Bindings& criteria, int32_t& key) {
  SQLite::Query query;
  if (!database.executeQuery(SqlStatementText(id), criteria, query)) return false;
  key = 0;
  if (!query.eof()) key = query.getIntValue(0);
  return true;
}

}  // namespace

// Ids are plain array positions and the numbers beside the statements are only labels: inserting a
// statement anywhere but at the end shifts the ids that the entity methods pass.
std::string SqlStatementText(int32_t id) {
  if (id < 0 || id >= static_cast<int32_t>(std::size(kStatements))) return std::string();
  return kStatements[id];
}

// "50%_a" becomes "50\%\_a", so the two wildcards match only themselves. The backslash is escaped
// too because the statements declare it as their ESCAPE character. An empty criterion stays empty
// and the pattern becomes "%", which matches every value that is not NULL.
std::string EscapeLikePrefix(const std::string& criterion) {
  std::string escaped;
  escaped.reserve(criterion.size());
  for (char c : criterion) {
    if (c == '\\' || c == '%' || c == '_') escaped += '\\';
    escaped += c;
  }
  return escaped;
}

// ---- Patient

bool SQLitePatientEntity::Insert(int32_t* key) {
  // The social security number is never stored.
  return RunInsert(m_database, 13,
                   {Binding::Text(patientID), Binding::Text(lastName), Binding::Text(firstName),
                    Binding::Text(sex), Binding::Text(birthDate), Binding::Null()},
                   key);
}

// Statement 14 also selects SSN as a seventh column, but only six texts are passed, so the ssn
// member is left untouched.
bool SQLitePatientEntity::ReadByPatient(int32_t key) {
  return ReadFirstRow(m_database, 14, key,
                      {&lastUpdate, &patientID, &lastName, &firstName, &sex, &birthDate});
}

bool SQLitePatientEntity::CountAll(int32_t* count) {
  return Count(m_database, 15, {}, count);
}

// SQLite's LIKE ignores the case of ASCII letters by default, so "smi" counts both "Smith" and
// "SMITH".
bool SQLitePatientEntity::CountByLastName(const std::string& last, int32_t* count) {
  return Count(m_database, 16, {Prefix(last)}, count);
}

// Statement 17 has the same WHERE clause as the count in 16; keep such pairs alike, or the count
// and the search will disagree.
bool SQLitePatientEntity::FindByLastName(const std::string& last) {
  return Find(17, {Prefix(last)});
}

// The first name is bound first because statement 18 tests FirstName before LastName; swapped, the
// query would still run but match the wrong columns.
bool SQLitePatientEntity::CountByName(const std::string& first, const std::string& last,
                                      int32_t* count) {
  return Count(m_database, 18, {Prefix(first), Prefix(last)}, count);
}

bool SQLitePatientEntity::FindByName(const std::string& first, const std::string& last) {
  return Find(19, {Prefix(first), Prefix(last)});
}

// The date is compared as text, so a partial date matches only where the stored text begins with
// it.
bool SQLitePatientEntity::CountByBirthDate(const std::string& date, int32_t* count) {
  return Count(m_database, 22, {Prefix(date)}, count);
}

bool SQLitePatientEntity::FindByBirthDate(const std::string& date) {
  return Find(23, {Prefix(date)});
}

// Leaves the key of the first match in foundKey, ready to be passed to ReadByPatient.
bool SQLitePatientEntity::Find(int32_t id, const SQLite::Bindings& criteria) {
  return FindFirstKey(m_database, id, criteria, foundKey);
}

// ---- Study

bool SQLiteStudyEntity::Insert(int32_t* key) {
  // patientKey must already hold the key of an inserted patient.
  return RunInsert(
      m_database, 9,
      {Key(patientKey), Binding::Text(uid), Binding::Text(date), Binding::Text(studyID),
       Binding::Text(accessionNumber), Binding::Text(description)},
      key);
}

bool SQLiteStudyEntity::ReadByPatient(int32_t key) {
  return ReadFirstRow(m_database, 10, key,
                      {&lastUpdate, &uid, &date, &studyID, &accessionNumber, &description});
}

// Counts matching studies, not patients: a patient with two studies that match adds 2.
bool SQLiteStudyEntity::CountByStudyID(const std::string& id, int32_t* count) {
  return Count(m_database, 11, {Prefix(id)}, count);
}

// Since the key found is the patient's, a ReadByPatient with it reads the first study of that
// patient, which need not be the one that matched.
bool SQLiteStudyEntity::FindByStudyID(const std::string& id) {
  return FindFirstKey(m_database, 12, {Prefix(id)}, patientKey);
}

// ---- Series

bool SQLiteSeriesEntity::Insert(int32_t* key) {
  return RunInsert(m_database, 7,
                   {Key(studyKey), Binding::Text(uid), Binding::Text(number),
                    Binding::Text(modality), Binding::Text(date), Binding::Text(description)},
                   key);
}

// studyKey is not among the selected columns and keeps its value; the other entities' reads leave
// their foreign keys alone in the same way.
bool SQLiteSeriesEntity::ReadByPatient(int32_t key) {
  return ReadFirstRow(m_database, 8, key,
                      {&lastUpdate, &uid, &number, &modality, &date, &description});
}

// ---- Equipment

bool SQLiteEquipmentEntity::Insert(int32_t* key) {
  return RunInsert(
      m_database, 0,
      {Key(seriesKey), Binding::Text(manufacturerName), Binding::Text(modelName),
       Binding::Text(institutionName), Binding::Text(departmentName), Binding::Text(stationName)},
      key);
}

// The join runs through all studies and series of the patient, so the row read may belong to any
// of them.
bool SQLiteEquipmentEntity::ReadByPatient(int32_t key) {
  return ReadFirstRow(m_database, 1, key,
                      {&lastUpdate, &manufacturerName, &modelName, &institutionName,
                       &departmentName, &stationName});
}

// ---- Instance

bool SQLiteInstanceEntity::Insert(int32_t* key) {
  return RunInsert(m_database, 4,
                   {Key(seriesKey), Binding::Int64(typeToWrite), Binding::Text(uid),
                    Binding::Text(sopClassUID), Binding::Text(date), Binding::Text(number),
                    Binding::Text(sourceFile), Binding::Text(transferSyntaxUID)},
                   key);
}

bool SQLiteInstanceEntity::ReadByPatient(int32_t key) {
  // The type arrives as text like the other columns and is converted into typeRead; typeToWrite
  // stays as it is, so a read does not change what the next Insert stores.
  std::string type;
  if (!ReadFirstRow(m_database, 5, key,
                    {&lastUpdate, &type, &uid, &sopClassUID, &date, &number, &sourceFile,
                     &transferSyntaxUID}))
    return false;
  // No row gives an empty text and so type 0; a stored 2 arrives as "2" and becomes 2.
  typeRead = type.empty() ? 0 : std::atoi(type.c_str());
  return true;
}

// Replaces sopClassUID alone, leaving the rest of an instance read before in place.
bool SQLiteInstanceEntity::ReadSOPClassUID(int32_t key) {
  return ReadFirstRow(m_database, 6, key, {&sopClassUID});
}

// ---- Image and presentation state

bool SQLiteImageEntity::Insert(int32_t* key) {
  return RunInsert(m_database, 2,
                   {Key(instanceKey), Binding::Text(imageComments), Binding::Int64(numberOfFrames),
                    Binding::Int64(rows), Binding::Int64(columns), Binding::Int64(bitsStored)},
                   key);
}

bool SQLitePresentationStateEntity::Insert(int32_t* newKey) {
  // Filled by hand because Binding has no factory for blobs. The Blob kind makes the bytes count
  // by their length, where text could end at a zero byte.
  SQLite::Binding blob;
  blob.kind = SQLite::Binding::Kind::Blob;
  blob.bytes = item;
  // `key` here is the member, a text stored with the row; the new row's id goes to `newKey`.
  return RunInsert(m_database, 3, {Key(instanceKey), Binding::Text(key), blob}, newKey);
}

}  // namespace SQLiteModule
}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
