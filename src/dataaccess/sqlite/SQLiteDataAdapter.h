// The patient database (adapter kind 17): patients found by name, birth date or study ID become
// one chain of rows each (patient, study, series, equipment, instance) in a patient data set, and
// an instance is appended to the database with its whole chain of parent rows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dataaccess/adapters/DataAdapter.h"
#include "dataaccess/sqlite/SQLiteDatabase.h"

namespace ZenaraDental {
namespace DataModule {

class CorePatientDataSet;
class EquipmentDataRow;
class InstanceDataRow;
class PatientDataRow;
class SeriesDataRow;
class StudyDataRow;

namespace DataAdapterModule {
namespace SQLiteModule {

// Which search Fill runs (the adapter's filter mode).
namespace SQLiteFilterMode {
enum Enum : int32_t { All = 0, LastName = 2, Name = 3, BirthDate = 4, StudyID = 5 };
}

class SQLiteDataAdapter : public DataAdapter {
 public:
  explicit SQLiteDataAdapter(std::string databasePath);
  ~SQLiteDataAdapter() override;

  static DataAdapter* Make(const std::string& databasePath);

  // Loads the patients the filter finds (mode 0 every patient, modes 2 to 5 the first match)
  // into a patient data set; `optionA` is the fill-option byte of the merge. False when nothing
  // is found or the database cannot be read.
  bool Fill(DataSet& dataSet, DataRowCollection& rows, const int32_t* optionA,
            const int32_t* optionB, const int32_t* optionC, const int32_t* optionD,
            const int32_t* sopClass) override;
  using DataAdapter::Fill;
  // Appends the instance row with copies of its patient, study, series and equipment to the
  // database at `target`, all in one transaction.
  bool WriteRow(DataRow* row, const std::string& target, const TransferSyntax::Enum* syntax,
                const std::vector<int32_t>* attributeIds) override;

 private:
  bool Open(const std::string& path);
  void Close();
  bool LoadPatient(int32_t key, CorePatientDataSet& dataSet, DataRowCollection& rows,
                   const int32_t* fillOptions);
  // An instance row with its parents in its data set.
  struct Chain {
    InstanceDataRow* instance = nullptr;
    SeriesDataRow* series = nullptr;
    EquipmentDataRow* equipment = nullptr;
    StudyDataRow* study = nullptr;
    PatientDataRow* patient = nullptr;
  };
  bool InsertChain(const Chain& chain);
  bool InsertDependents(InstanceDataRow& instance);

  std::string m_path;
  SQLite::Database m_database;
  int32_t m_keys[5] = {0, 0, 0, 0, 0};
};

}  // namespace SQLiteModule
}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
