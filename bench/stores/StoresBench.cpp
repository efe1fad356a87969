// The other stores: a name-prefix search among 10,000 patients of the patient database, a
// name-prefix search among 10,000 legacy patient cards, and patient zip packages written and
// read back.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "dataaccess/adapters/DataAdapter.h"
#include "dataaccess/codebase/CodebaseFields.h"
#include "dataaccess/codebase/DbfTable.h"
#include "dataaccess/codebase/ZediduCodebaseDataCommand.h"
#include "dataaccess/codebase/ZediduCodebaseDataConnection.h"
#include "dataaccess/sqlite/SQLiteDatabase.h"
#include "dataaccess/sqlite/SQLiteEntities.h"
#include "dataaccess/zip/ZipDataAdapter.h"
#include "datamodel/EquipmentRows.h"
#include "datamodel/InstanceRows.h"
#include "datamodel/PatientRows.h"
#include "datamodel/SeriesRows.h"
#include "datamodel/PatientDataSet.h"
#include "TestData.h"

namespace {

// What the benchmarks write goes to a folder of the run's own, removed when the program ends.
const std::string& RunFolder() {
  // Created on the first call; later calls return the same path, so the databases, cards and
  // packages share one parent folder.
  static const std::string folder = zdtest::MakeTempDir();
  return folder;
}

using namespace ZenaraDental::DataModule;
using namespace ZenaraDental::DataModule::DataAdapterModule;

// Columns after the primary key have no declared type, so SQLite stores values as they are given.
// The FK columns are plain columns without a constraint: nothing in the schema checks that a
// parent row exists.
const char* const kSchema[] = {
    "CREATE TABLE Patient (PatientPK INTEGER PRIMARY KEY, LastUpdate, PatientID, LastName, "
    "FirstName, Sex, BirthDate, SSN);",
    "CREATE TABLE Study (StudyPK INTEGER PRIMARY KEY, LastUpdate, PatientFK, UID, Date, StudyID, "
    "AccessionNumber, Description);",
    "CREATE TABLE Series (SeriesPK INTEGER PRIMARY KEY, LastUpdate, StudyFK, UID, Number, "
    "Modality, Date, Description);",
    "CREATE TABLE Equipment (EquipmentPK INTEGER PRIMARY KEY, LastUpdate, SeriesFK, "
    "ManufacturerName, ModelName, InstitutionName, DepartmentName, StationName);",
    "CREATE TABLE Instance (InstancePK INTEGER PRIMARY KEY, LastUpdate, SeriesFK, Type, UID, "
    "SOPClassUID, Date, Number, SourceFile, TransferSyntaxUID);",
};

// Indexes on the parent keys, as a database that is searched often has them.
const char* const kIndexes[] = {
    "CREATE INDEX StudyPatient ON Study (PatientFK);",
    "CREATE INDEX SeriesStudy ON Series (StudyFK);",
    "CREATE INDEX EquipmentSeries ON Equipment (SeriesFK);",
    "CREATE INDEX InstanceSeries ON Instance (SeriesFK);",
};

// 10,000 patients, each with one study, series, equipment and instance, in a file of its own.
std::string MakePatientDatabase(bool indexed) {
  {
    // The two variants have different file names, so both databases can exist side by side.
    const std::string file = RunFolder() + (indexed ? "/patients_indexed.db" : "/patients.db");
    // A leftover file would already contain the tables, and CREATE TABLE would fail on it.
    std::remove(file.c_str());
    SQLite::Database database;
    database.setFileName(file);
    database.open();
    for (const char* statement : kSchema) database.executeCommand(statement);
    if (indexed)
      for (const char* statement : kIndexes) database.executeCommand(statement);
    // One transaction around all 50,000 inserts; otherwise SQLite would commit each one
    // separately, which is far slower.
    database.executeCommand("BEGIN;");
    for (int i = 0; i < 10000; ++i) {
      SQLiteModule::SQLitePatientEntity patient(database);
      // 7919 shares no factor with 10000, so the products modulo 10000 hit each number from 0 to
      // 9999 exactly once, in scattered order. Name4242 comes from i = 4318: 4318 * 7919 =
      // 34,194,242. The largest product, 9999 * 7919, still fits an int.
      patient.lastName = "Name" + std::to_string(i * 7919 % 10000);
      patient.firstName = "First" + std::to_string(i);
      patient.birthDate = "19700101000000";
      // Each Insert writes the new row's key here, and the next entity uses it as its parent key,
      // so the order of inserts matters.
      int32_t key = 0;
      patient.Insert(&key);
      SQLiteModule::SQLiteStudyEntity study(database);
      study.patientKey = key;
      study.studyID = "S" + std::to_string(i);
      study.Insert(&key);
      SQLiteModule::SQLiteSeriesEntity series(database);
      series.studyKey = key;
      series.Insert(&key);
      // Saved because the equipment insert overwrites key, while the instance needs the series key
      // as well.
      const int32_t seriesKey = key;
      SQLiteModule::SQLiteEquipmentEntity equipment(database);
      equipment.seriesKey = seriesKey;
      equipment.Insert(&key);
      SQLiteModule::SQLiteInstanceEntity instance(database);
      instance.seriesKey = seriesKey;
      instance.sopClassUID = "1.2.840.10008.5.1.4.1.1.7";
      instance.Insert(&key);
    }
    database.executeCommand("COMMIT;");
    database.close();
    return file;
  }
}

// The whole Fill: open, count, find, load the chain, close; argument 1 with parent-key indexes.
void BM_SQLiteNamePrefixSearch(benchmark::State& state) {
  // Both databases are built on the first entry, whichever argument is run, and before the loop,
  // so building them is not timed. Being static, they are reused when the library calls this
  // function again.
  static const std::string plain = MakePatientDatabase(false);
  static const std::string indexed = MakePatientDatabase(true);
  const std::string& path = state.range(0) != 0 ? indexed : plain;
  for (auto _ : state) {
    std::unique_ptr<DataAdapter> adapter(DataAdapter::Create(17, path));
    adapter->SetFilterMode(2);
    // With numbers of at most four digits, no other name starts with Name4242, so the prefix
    // matches a single patient.
    adapter->GetFilter().lastName = "Name4242";
    // The data set and rows are new in each iteration, so no result of an earlier search is
    // carried over.
    PatientDataSet dataSet;
    DataRowCollection rows;
    const bool found =
        adapter->Fill(dataSet, rows, nullptr, nullptr, nullptr, nullptr, nullptr);
    benchmark::DoNotOptimize(found);
    if (!found) state.SkipWithError("patient not found");
  }
}
BENCHMARK(BM_SQLiteNamePrefixSearch)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A card table of 10,000 patients (with memos) in a folder of its own.
std::string MakeCardFolder() {
  using namespace CodebaseCodecModule;
  const std::string folder = RunFolder() + "/cards";
  std::string command = "mkdir -p " + folder;
  if (std::system(command.c_str()) != 0) return folder;
  ZediduCodebaseDataConnection connection(folder, kPatientsTable);
  // The table must exist before Open below, which takes its path from this same connection.
  connection.CreateTable();
  DbfTable table;
  std::string error;
  table.Open(connection.GetTablePath(), error);
  for (int i = 0; i < 10000; ++i) {
    const std::size_t r = table.AppendBlank();
    // Starting at 1000000 keeps the ids the same length: N1000000 to N1009999.
    const std::string id = "N" + std::to_string(1000000 + i);
    table.SetText(r, table.FieldIndex("NUMERO"), id);
    table.SetText(r, table.FieldIndex("EXTNUM"), id);
    // The same scattering as in the patient database: each of the 10,000 names occurs once.
    table.SetText(r, table.FieldIndex("NOM"), "Name" + std::to_string(i * 7919 % 10000));
    table.SetText(r, table.FieldIndex("PRENOM"), "First" + std::to_string(i));
    table.SetText(r, table.FieldIndex("DATE"), "19700101");
    table.SetText(r, table.FieldIndex("INFO"), "Notes of card " + std::to_string(i));
  }
  // The rows have to reach the file before returning, since the benchmark gets only the folder and
  // opens the table through its own connections.
  table.Flush(error);
  return folder;
}

// Counts the records a select reports and ignores their values; use a new one for each select, as
// the count is never reset.
class CardCounter : public DataAdapterModule::DataCommandCallbackHandler {
 public:
  bool OnRecord(DataAdapterModule::DataCommandParameterStore&) override {
    ++count;
    return true;
  }
  int count = 0;
};

// A select by last-name prefix, opening the table (and reading it whole) each time.
void BM_CardNamePrefixSearch(benchmark::State& state) {
  using namespace CodebaseCodecModule;
  static const std::string folder = MakeCardFolder();
  for (auto _ : state) {
    ZediduCodebaseDataConnection connection(folder, kPatientsTable);
    ZediduCodebaseDataCommand select(DataAdapterModule::DataCommandType::Select);
    // The command is given only a pointer to it, so the counter must stay alive until Execute has
    // returned.
    CardCounter counter;
    select.SetCallbackHandler(&counter);
    for (const char* field : {"NUMERO", "NOM", "PRENOM", "DATE", "INFO"})
      select.AddParameter(new CodebaseDataCommandParameter(kPatientsTable, field, 0));
    select.AddCondition(new CodebaseDataCommandParameter(kPatientsTable, "NOM", "Name4242", 0));
    // Exactly one card carries this name, so both a missing match and a surplus one are reported
    // as errors.
    if (!select.Execute(&connection) || counter.count != 1) state.SkipWithError("not found");
  }
}
BENCHMARK(BM_CardNamePrefixSearch)->Unit(benchmark::kMillisecond);

// 50 patient packages written and read back, each a zip file of five XML documents.
void BM_ZipPackageRoundTrip(benchmark::State& state) {
  // All setup up to the loop runs outside the measured time.
  const std::string folder = RunFolder() + "/packages";
  std::string command = "mkdir -p " + folder;
  if (std::system(command.c_str()) != 0) state.SkipWithError("no folder");
  PatientDataSet source;
  auto* patient = source.NewPatientRow();
  patient->patientName.Component(PersonNameComponent::FamilyName).SetValue("Name");
  patient->patientID.SetValue("ID-1");
  auto* study = source.NewStudyRow();
  study->studyInstanceUID.Assign("1.2.3.4");
  const SOPClass::Enum ct = SOPClass::CTImageStorage;
  auto* series = source.NewSeriesRow(ct);
  series->seriesInstanceUID.Assign("1.2.3.5");
  auto* equipment = source.NewEquipmentRow(ct);
  auto* instance = source.NewInstanceRow(ct);
  instance->sopClass = ct;
  // Links the rows from the patient down, each call naming the parent just added; equipment and
  // instance both hang from the series. The chain stops at the first call that fails.
  if (!source.AddPatient(patient, false) || !source.AddStudy(patient, study, false) ||
      !source.AddSeries(study, series, false) || !source.AddEquipment(series, equipment, false) ||
      !source.AddInstance(series, instance, false))
    state.SkipWithError("no chain");
  for (auto _ : state) {
    // The reported time covers all 50 packages: 100 ms would mean 2 ms for one write and read.
    for (int i = 0; i < 50; ++i) {
      const std::string path = folder + "/p" + std::to_string(i) + ".zip";
      // Changes the shared source row in place, so the packages differ only in this UID, 1.2.3.6.0
      // to 1.2.3.6.49. File names repeat in each iteration, so from the second one on the paths
      // already exist.
      instance->sopInstanceUID.Assign("1.2.3.6." + std::to_string(i));
      ZipModule::ZipDataAdapter writer(path);
      if (!writer.WriteRow(instance, path, nullptr, nullptr)) state.SkipWithError("write");
      // Reading into an empty data set through a second adapter keeps the source rows and earlier
      // packages out of the result.
      PatientDataSet read;
      DataRowCollection rows;
      ZipModule::ZipDataAdapter reader(path);
      if (!reader.Fill(read, rows, nullptr, nullptr, nullptr, nullptr, nullptr))
        state.SkipWithError("read");
    }
  }
  // Runs after the loop and so is not timed. The library may call this function several times
  // while choosing an iteration count; each call creates the folder again.
  command = "rm -rf " + folder;
  if (std::system(command.c_str()) != 0) state.SkipWithError("cleanup");
}
BENCHMARK(BM_ZipPackageRoundTrip)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
