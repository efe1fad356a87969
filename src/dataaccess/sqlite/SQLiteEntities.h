// The patient database: its fixed statements (the whole of what the program knows of the
// schema) and one entity class per table, each holding one row's values as texts and running
// its statements over a copy of the adapter's connection. Every criterion and key is a bound
// parameter; search criteria are prefixes matched with LIKE, their wildcards escaped.
#pragma once

#include <cstdint>
#include <string>

#include "dataaccess/sqlite/SQLiteDatabase.h"

namespace ZenaraDental {
namespace DataModule {
namespace DataAdapterModule {
namespace SQLiteModule {

// The statement of that id (0 to 24), "" for any other.
std::string SqlStatementText(int32_t id);
// The criterion with "\", "%" and "_" escaped by "\", for "LIKE ? || '%' ESCAPE '\'".
std::string EscapeLikePrefix(const std::string& criterion);

class SQLitePatientEntity {
 public:
  explicit SQLitePatientEntity(const SQLite::Database& database) : m_database(database) {}
  virtual ~SQLitePatientEntity() = default;

  bool Insert(int32_t* key);
  bool ReadByPatient(int32_t key);
  bool CountAll(int32_t* count);
  bool CountByLastName(const std::string& lastName, int32_t* count);
  bool FindByLastName(const std::string& lastName);
  bool CountByName(const std::string& firstName, const std::string& lastName, int32_t* count);
  bool FindByName(const std::string& firstName, const std::string& lastName);
  bool CountByBirthDate(const std::string& birthDate, int32_t* count);
  bool FindByBirthDate(const std::string& birthDate);

  int32_t foundKey = 0;
  std::string lastUpdate, patientID, lastName, firstName, sex, birthDate, ssn;

 private:
  bool Find(int32_t id, const SQLite::Bindings& criteria);
  SQLite::Database m_database;
};

class SQLiteStudyEntity {
 public:
  explicit SQLiteStudyEntity(const SQLite::Database& database) : m_database(database) {}
  virtual ~SQLiteStudyEntity() = default;

  bool Insert(int32_t* key);
  bool ReadByPatient(int32_t key);
  bool CountByStudyID(const std::string& studyID, int32_t* count);
  // The key of the first patient with a matching study goes into patientKey.
  bool FindByStudyID(const std::string& studyID);

  std::string lastUpdate;
  int32_t patientKey = 0;
  std::string uid, date, studyID, accessionNumber, description;

 private:
  SQLite::Database m_database;
};

class SQLiteSeriesEntity {
 public:
  explicit SQLiteSeriesEntity(const SQLite::Database& database) : m_database(database) {}
  virtual ~SQLiteSeriesEntity() = default;

  bool Insert(int32_t* key);
  bool ReadByPatient(int32_t key);

  std::string lastUpdate;
  int32_t studyKey = 0;
  std::string uid, number, modality, date, description;

 private:
  SQLite::Database m_database;
};

class SQLiteEquipmentEntity {
 public:
  explicit SQLiteEquipmentEntity(const SQLite::Database& database) : m_database(database) {}
  virtual ~SQLiteEquipmentEntity() = default;

  bool Insert(int32_t* key);
  bool ReadByPatient(int32_t key);

  std::string lastUpdate;
  int32_t seriesKey = 0;
  std::string manufacturerName, modelName, institutionName, departmentName, stationName;

 private:
  SQLite::Database m_database;
};

class SQLiteInstanceEntity {
 public:
  explicit SQLiteInstanceEntity(const SQLite::Database& database) : m_database(database) {}
  virtual ~SQLiteInstanceEntity() = default;

  bool Insert(int32_t* key);
  bool ReadByPatient(int32_t key);
  bool ReadSOPClassUID(int32_t key);

  std::string lastUpdate;
  int32_t seriesKey = 0;
  int32_t typeToWrite = 1;  // 2 for a grayscale presentation state
  int32_t typeRead = 0;
  std::string uid, sopClassUID, date, number, sourceFile, transferSyntaxUID;

 private:
  SQLite::Database m_database;
};

class SQLiteImageEntity {
 public:
  explicit SQLiteImageEntity(const SQLite::Database& database) : m_database(database) {}
  virtual ~SQLiteImageEntity() = default;

  bool Insert(int32_t* key);

  int32_t instanceKey = 0;
  std::string imageComments;
  int32_t numberOfFrames = 0, rows = 0, columns = 0, bitsStored = 0;

 private:
  SQLite::Database m_database;
};

class SQLitePresentationStateEntity {
 public:
  explicit SQLitePresentationStateEntity(const SQLite::Database& database) : m_database(database) {}
  virtual ~SQLitePresentationStateEntity() = default;

  // The item's bytes are stored whole, zero bytes included.
  bool Insert(int32_t* key);

  int32_t instanceKey = 0;
  std::string key;
  std::string item;

 private:
  SQLite::Database m_database;
};

}  // namespace SQLiteModule
}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
