// The patient database on real database files: the wrapper's contract, the statements over the
// schema, searches whose criteria hold quotes and wildcards, whole-chain writes and what an
// independent reader (Python's sqlite3) finds in the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <future>
#include <memory>
#include <string>

#include "TestData.h"
#include "dataaccess/adapters/AdapterFactory.h"
#include "dataaccess/sqlite/SQLiteDataAdapter.h"
#include "dataaccess/sqlite/SQLiteDatabase.h"
#include "dataaccess/sqlite/SQLiteEntities.h"
#include "datamodel/InstanceRows.h"
#include "datamodel/PatientDataSet.h"
#include "datamodel/PatientRows.h"
#include "datamodel/SeriesRows.h"

namespace {

using namespace ZenaraDental::DataModule;
using namespace ZenaraDental::DataModule::DataAdapterModule;
using SQLiteModule::SQLiteDataAdapter;

// Statements that build an empty database, run one at a time. The FK columns are plain integers
// without a REFERENCES clause, so SQLite does not enforce the links between tables; the tests
// check them with joins.
const char* const kSchema[] = {
    "CREATE TABLE Patient (PatientPK INTEGER PRIMARY KEY, LastUpdate TEXT, PatientID TEXT, "
    "LastName TEXT, FirstName TEXT, Sex TEXT, BirthDate TEXT, SSN TEXT);",
    "CREATE TABLE Study (StudyPK INTEGER PRIMARY KEY, LastUpdate TEXT, PatientFK INTEGER, UID "
    "TEXT, Date TEXT, StudyID TEXT, AccessionNumber TEXT, Description TEXT);",
    "CREATE TABLE Series (SeriesPK INTEGER PRIMARY KEY, LastUpdate TEXT, StudyFK INTEGER, UID "
    "TEXT, Number TEXT, Modality TEXT, Date TEXT, Description TEXT);",
    "CREATE TABLE Equipment (EquipmentPK INTEGER PRIMARY KEY, LastUpdate TEXT, SeriesFK INTEGER, "
    "ManufacturerName TEXT, ModelName TEXT, InstitutionName TEXT, DepartmentName TEXT, "
    "StationName TEXT);",
    "CREATE TABLE Instance (InstancePK INTEGER PRIMARY KEY, LastUpdate TEXT, SeriesFK INTEGER, "
    "Type INTEGER, UID TEXT, SOPClassUID TEXT, Date TEXT, Number TEXT, SourceFile TEXT, "
    "TransferSyntaxUID TEXT);",
    "CREATE TABLE Image (ImagePK INTEGER PRIMARY KEY, LastUpdate TEXT, InstanceFK INTEGER, "
    "ImageComments TEXT, NumberOfFrames INTEGER, Rows INTEGER, Columns INTEGER, BitsStored "
    "INTEGER);",
    "CREATE TABLE PresentationState (PresentationStatePK INTEGER PRIMARY KEY, LastUpdate TEXT, "
    "InstanceFK INTEGER, Key TEXT, Item TEXT);",
};

// Failures are recorded with EXPECT because ASSERT needs a function returning void, so the path
// comes back even after a failed step. The connection is closed first, which lets each test open
// the file on its own terms.
std::string NewDatabase(const std::string& name) {
  const std::string path = zdtest::MakeTempDir() + "/" + name;
  SQLite::Database database;
  database.setFileName(path);
  EXPECT_TRUE(database.open());
  for (const char* statement : kSchema) EXPECT_TRUE(database.executeCommand(statement));
  EXPECT_TRUE(database.close());
  return path;
}

// Reads one number over a connection of its own, so it sees what is stored in the file and not the
// state of an adapter. It returns -1 when the file cannot be opened, which no count can equal; a
// statement that yields no row gives 0.
int32_t Scalar(const std::string& path, const std::string& sql) {
  SQLite::Database database;
  database.setFileName(path);
  // openExisting keeps a check from creating the very file it is asking about.
  if (!database.openExisting()) return -1;
  const int32_t value = database.executeScalarQuery(sql);
  database.close();
  return value;
}

// All four texts must be non-null, since ImageChain builds strings from them.
struct Patient {
  const char* last;
  const char* first;
  const char* birth;  // YYYYMMDD
  const char* studyId;
};

// One image of one patient, in a data set of its own; WriteRow takes the instance row.
class ImageChain {
 public:
  // Creates the five rows and adds them from the patient down, because each Add call names the
  // parent that the row goes under.
  ImageChain(const Patient& p, SOPClass::Enum sopClass = SOPClass::SecondaryCaptureImageStorage,
             bool withEquipment = true) {
    auto* patient = m_set.NewPatientRow();
    patient->patientID.SetValue(std::string("ID-") + p.last);
    patient->patientName.Component(PersonNameComponent::FamilyName).SetValue(p.last);
    patient->patientName.Component(PersonNameComponent::GivenName).SetValue(p.first);
    patient->patientSex.SetCode("F");
    // The date gets a fixed time of day: "19700102" becomes "19700102101500", the form that the
    // tests later expect in the BirthDate column.
    patient->patientBirthDate.SetDateTimeText(std::string(p.birth) + "101500");
    auto* study = m_set.NewStudyRow();
    study->studyInstanceUID.Assign(std::string("1.2.3.") + std::to_string(++s_counter));
    study->studyID.SetValue(p.studyId);
    auto* series = m_set.NewSeriesRow(sopClass);
    series->seriesInstanceUID.Assign(std::string("1.2.4.") + std::to_string(s_counter));
    series->seriesNumber = 3;
    series->modality.SetCode("OT");
    auto* equipment = m_set.NewEquipmentRow(sopClass);
    equipment->manufacturer.SetValue("Maker");
    m_instance = m_set.NewInstanceRow(sopClass);
    m_instance->sopInstanceUID.Assign(std::string("1.2.5.") + std::to_string(s_counter));
    m_instance->instanceNumber = 7;
    m_instance->filePath.Assign("/images/a.dcm");
    EXPECT_TRUE(m_set.AddPatient(patient, false));
    EXPECT_TRUE(m_set.AddStudy(patient, study, false));
    EXPECT_TRUE(m_set.AddSeries(study, series, false));
    // Without equipment the row stays in its table, linked to no series.
    if (withEquipment) {
      EXPECT_TRUE(m_set.AddEquipment(series, equipment, false));
    }
    EXPECT_TRUE(m_set.AddInstance(series, m_instance, false));
  }
  // The row belongs to the chain's data set, so the ImageChain must outlive every use of the
  // pointer.
  InstanceDataRow* Instance() { return m_instance; }

 private:
  // Shared by all chains of the process and not synchronised; the tests construct their chains on
  // the test's own thread.
  static int s_counter;
  PatientDataSet m_set;
  InstanceDataRow* m_instance = nullptr;
};
int ImageChain::s_counter = 0;

// The names and study IDs contain the characters that matter to SQL and LIKE: a quote, an
// underscore, a percent sign and a backslash. Order counts too: Smith comes first among the names
// starting with "Sm", and tests pick entries by index. Two births fall in 1970, which the count
// tests use.
const Patient kPatients[] = {
    {"Smith", "Anna", "19700102", "S-1"},   {"Smyth", "Bert", "19810203", "S_2"},
    {"O'Brien", "Cara", "19920304", "X%3"}, {"Sm_th", "Dora", "20030405", "S-4"},
    {"Doe", "Eve", "19700615", "D\\5"},
};

// Writes each patient as a separate chain through a new adapter, so a later patient is added to a
// file that already holds the earlier ones.
std::string FilledDatabase() {
  const std::string path = NewDatabase("patients.db");
  for (const Patient& p : kPatients) {
    ImageChain chain(p);
    SQLiteDataAdapter adapter(path);
    EXPECT_TRUE(adapter.WriteRow(chain.Instance(), path, nullptr, nullptr))
        << SQLite::GetLastError();
  }
  return path;
}

// The last names Fill loads with the filter.
std::string Search(const std::string& path, int32_t mode, const DataFilter& filter) {
  std::unique_ptr<DataAdapter> adapter(DataAdapter::Create(17, path));
  // A text that no search expects, so a missing adapter cannot pass for a search that finds
  // nothing.
  if (!adapter) return "no adapter";
  adapter->SetFilterMode(mode);
  adapter->GetFilter() = filter;
  PatientDataSet dataSet;
  DataRowCollection rows;
  const int32_t options = 0;
  // A failed Fill also gives an empty text, so an expected "" covers both a search without a match
  // and a database that cannot be opened.
  if (!adapter->Fill(dataSet, rows, &options, nullptr, nullptr, nullptr, nullptr)) return "";
  std::string names;
  for (DataRow* row : dataSet.GetPatientsTable()->GetRows()) {
    auto* patient = static_cast<PatientDataRow*>(row);
    // Names are joined without a trailing comma, so five names contain exactly four commas.
    if (!names.empty()) names += ",";
    names += patient->patientName.GetComponent(PersonNameComponent::FamilyName).GetEncodedValue(1);
  }
  return names;
}

// The arguments run first name, last name, birth date, study ID; the first two are easily swapped,
// as in Filter("Be", "Sm", "", "") for Bert Smyth.
DataFilter Filter(const char* first, const char* last, const char* birth, const char* study) {
  DataFilter filter;
  filter.firstName = first;
  filter.lastName = last;
  filter.birthDate = birth;
  filter.studyId = study;
  return filter;
}

TEST(SQLiteWrapper, QueriesStatementsAndRecordedFailures) {
  const std::string path = NewDatabase("wrapper.db");
  SQLite::Database database;
  EXPECT_TRUE(database.close());  // never opened
  database.setFileName(path);
  ASSERT_TRUE(database.open());

  // A count of 0 and a failed query both return 0, so only the recorded error tells them apart.
  // The text is kept here to show that a genuine 0 leaves it unchanged.
  const std::string before = SQLite::GetLastError();
  EXPECT_EQ(database.executeScalarQuery("SELECT count(*) FROM Patient;"), 0);
  EXPECT_EQ(SQLite::GetLastError(), before);  // nothing recorded
  EXPECT_EQ(database.executeScalarQuery("SELECT count(*) FROM Nothing;"), 0);
  EXPECT_NE(SQLite::GetLastError().find(" No row returned "), std::string::npos);

  {
    SQLite::Query query;
    // The table is empty, so the query itself succeeds but is at its end at once. It has two
    // columns, which makes 0 and 1 the valid indexes and -1 and 2 the nearest invalid ones.
    ASSERT_TRUE(database.executeQuery("SELECT LastName, 5 FROM Patient;", query));
    EXPECT_TRUE(query.eof());
    EXPECT_EQ(query.getStringValue(0), "");
    EXPECT_EQ(query.getIntValue(-1), 0);
    EXPECT_NE(SQLite::GetLastError().find("bad column index"), std::string::npos);
    EXPECT_EQ(query.getIntValue(2), 0);
    SQLite::Query other;
    // Assignment hands the statement over: the source is left without one, and reading from it
    // records "bad statement".
    other = query;
    EXPECT_EQ(query.getIntValue(0), 0);
    EXPECT_NE(SQLite::GetLastError().find("bad statement"), std::string::npos);
  }
  {
    SQLite::PreparedStmt statement =
        database.prepareStatement("INSERT INTO Patient (LastName) VALUES (?);");
    // The statement has a single placeholder and parameters count from 1, so both 0 and 2 are out
    // of range.
    EXPECT_FALSE(statement.setString(2, "x"));
    EXPECT_NE(SQLite::GetLastError().find("bad index"), std::string::npos);
    EXPECT_FALSE(statement.setInt(2, 7));
    EXPECT_NE(SQLite::GetLastError().find("setting integer parameter[0] : [no message] : bad index"),
              std::string::npos)
        << SQLite::GetLastError();
    EXPECT_TRUE(statement.setInt(1, 7));  // bound again below
    EXPECT_FALSE(statement.setNull(0));
    EXPECT_NE(SQLite::GetLastError().find("SQLITE_RANGE"), std::string::npos);
    // The length is given explicitly because a C string would end at the embedded zero byte. This
    // binding replaces the integer 7 set above.
    ASSERT_TRUE(statement.setString(1, std::string("a\0b", 3)));
    int32_t changes = 0;
    EXPECT_TRUE(statement.execute(&changes));
    EXPECT_EQ(changes, 1);
  }
  {
    SQLite::PreparedStmt select = database.prepareStatement("SELECT 1;");
    // A SELECT stops at SQLITE_ROW, code 100, instead of finishing, and execute reports that as a
    // failure. The null argument shows that the change count is optional.
    EXPECT_FALSE(select.execute(nullptr));
    EXPECT_EQ(SQLite::GetLastError().rfind(" executing statement [100] : [SQLITE_ROW] : ", 0), 0u)
        << SQLite::GetLastError();
  }
  // SQLite's length() of a text stops at the first zero byte and would give 1 for "a\0b"; the cast
  // to BLOB counts all 3 bytes.
  EXPECT_EQ(database.executeScalarQuery("SELECT length(CAST(LastName AS BLOB)) FROM Patient;"), 3);
  EXPECT_TRUE(database.close());

  // open() creates what openExisting() refuses.
  SQLite::Database fresh;
  fresh.setFileName(path + ".new");
  EXPECT_FALSE(fresh.openExisting());
  EXPECT_TRUE(zdtest::ReadFileBytes(path + ".new").empty());
  EXPECT_TRUE(fresh.open());
  EXPECT_TRUE(fresh.close());
  // A newly created SQLite file stays empty until something is written, so reading its bytes
  // cannot show that it exists; opening it can.
  std::FILE* created = std::fopen((path + ".new").c_str(), "rb");
  EXPECT_NE(created, nullptr);
  if (created) std::fclose(created);
}

TEST(SQLiteWrapper, StatementTableAndEscapes) {
  // Valid statement numbers run from 0 to 24; the numbers just outside, 25 and -1, give an empty
  // text.
  for (int32_t id = 0; id < 25; ++id) EXPECT_FALSE(SQLiteModule::SqlStatementText(id).empty());
  EXPECT_EQ(SQLiteModule::SqlStatementText(25), "");
  EXPECT_EQ(SQLiteModule::SqlStatementText(-1), "");
  // The percent sign, underscore and backslash each gain a backslash, while the quote stays as it
  // is.
  EXPECT_EQ(SQLiteModule::EscapeLikePrefix("a%b_c\\d'e"), "a\\%b\\_c\\\\d'e");
}

TEST(SQLiteAdapter, WritesWholeChainsAnIndependentReaderSees) {
  const std::string path = FilledDatabase();
  EXPECT_EQ(Scalar(path, "SELECT count(*) FROM Patient;"), 5);
  EXPECT_EQ(Scalar(path, "SELECT count(*) FROM Image;"), 5);
  // ImageChain sets no SSN, so the column must hold NULL in all five rows and not an empty text.
  EXPECT_EQ(Scalar(path, "SELECT count(*) FROM Patient WHERE SSN IS NULL;"), 5);
  EXPECT_EQ(Scalar(path, "SELECT count(*) FROM Instance WHERE Type = 1;"), 5);
  EXPECT_EQ(Scalar(path,
                   "SELECT count(*) FROM Study s, Patient p WHERE s.PatientFK = p.PatientPK "
                   "AND p.LastName = s.StudyID || '';"),
            0);
  // The join follows every key from patient to image. A row stored with a wrong parent key would
  // drop out or pair up twice, so 5 means that each chain is linked as a whole.
  EXPECT_EQ(Scalar(path,
                   "SELECT count(*) FROM Patient p, Study s, Series se, Equipment e, "
                   "Instance i, Image im WHERE s.PatientFK = p.PatientPK AND se.StudyFK = "
                   "s.StudyPK AND e.SeriesFK = se.SeriesPK AND i.SeriesFK = se.SeriesPK "
                   "AND im.InstanceFK = i.InstancePK;"),
            5);

  // Python's own sqlite3 module reads the same rows.
  const std::string command =
      "python3 -c \"import sqlite3,sys; c=sqlite3.connect(sys.argv[1]); "
      "print(';'.join(r[0]+'|'+r[1] for r in c.execute('SELECT LastName, "
      "BirthDate FROM Patient ORDER BY PatientPK')))\" '" +
      path + "' 2>/dev/null";
  std::FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  char buffer[512] = {};
  // fread gathers output until the pipe ends or 511 bytes are in, well above the length of the
  // five expected entries. Reading comes before pclose so that the script can finish writing.
  const std::string out(buffer, std::fread(buffer, 1, sizeof(buffer) - 1, pipe));
  pclose(pipe);
  // The command discards its error output, so a missing interpreter or module shows up as empty
  // output. The checks above have already run by then, and only this last comparison is skipped.
  if (out.empty()) GTEST_SKIP() << "python3 with its sqlite3 module is not available";
  EXPECT_EQ(out,
            "Smith|19700102101500;Smyth|19810203101500;O'Brien|19920304101500;"
            "Sm_th|20030405101500;Doe|19700615101500\n");
}

// The mode selects the criterion: 2 the last name, 3 first and last name together, 4 the birth
// date, 5 the study ID, and 0 loads everybody. Modes 1 and 6 find nothing even with a last name
// that would match.
TEST(SQLiteAdapter, SearchesTreatCriteriaAsPlainPrefixes) {
  const std::string path = FilledDatabase();
  struct Case {
    int32_t mode;
    DataFilter filter;
    const char* found;
  };
  // An unescaped wildcard would show here: "Sm_" as a LIKE pattern also fits Smith, which would be
  // found first, and "%" would fit everyone. The quoted inputs must stay plain text and match no
  // name.
  const Case cases[] = {
      {2, Filter("", "Sm", "", ""), "Smith"},  // the first of Smith, Smyth and Sm_th
      {2, Filter("", "O'Br", "", ""), "O'Brien"},
      {2, Filter("", "Sm_", "", ""), "Sm_th"},
      {2, Filter("", "%", "", ""), ""},
      {2, Filter("", "x' OR '1'='1", "", ""), ""},
      {2, Filter("", "'; DROP TABLE Patient; --", "", ""), ""},
      {3, Filter("Be", "Sm", "", ""), "Smyth"},
      {3, Filter("Be", "Do", "", ""), ""},
      {4, Filter("", "", "19700615", ""), "Doe"},
      {4, Filter("", "", "1992", ""), "O'Brien"},
      {5, Filter("", "", "", "S_"), "Smyth"},
      {5, Filter("", "", "", "X%"), "O'Brien"},
      {5, Filter("", "", "", "D\\"), "Doe"},
      {5, Filter("", "", "", "%"), ""},
      {1, Filter("", "Sm", "", ""), ""},
      {6, Filter("", "Sm", "", ""), ""},
      {0, Filter("", "", "", ""), "Smith,Smyth,O'Brien,Sm_th,Doe"},
  };
  for (const Case& c : cases) {
    std::string found = Search(path, c.mode, c.filter);
    if (c.mode == 0) {
      // Rows come back in no fixed order: compare as sets.
      for (const char* name : {"Smith", "Smyth", "O'Brien", "Sm_th", "Doe"})
        EXPECT_NE(found.find(name), std::string::npos) << found;
      // Four commas mean exactly five names, so together with the checks above no patient is
      // missing or repeated.
      EXPECT_EQ(std::count(found.begin(), found.end(), ','), 4) << found;
      continue;
    }
    EXPECT_EQ(found, c.found) << c.mode << " " << c.filter.lastName << c.filter.studyId;
  }
  // The DROP TABLE criterion was only searched for: the table still exists with all its rows.
  EXPECT_EQ(Scalar(path, "SELECT count(*) FROM Patient;"), 5);
}

// The entities' Count operations: the same escaped prefixes as the searches, the number of
// matching rows, and 0 (still true) where the table is missing.
TEST(SQLiteEntities, CountsMatchEscapedPrefixes) {
  using SQLiteModule::SQLitePatientEntity;
  using SQLiteModule::SQLiteStudyEntity;
  // Declared before the entities and the lambdas that use it, so the connection outlives them.
  SQLite::Database database;
  database.setFileName(FilledDatabase());
  ASSERT_TRUE(database.openExisting());
  SQLitePatientEntity patient(database);
  SQLiteStudyEntity study(database);
  struct Case {
    const char* what;
    std::function<bool(int32_t*)> count;
    int32_t expected;
  };
  // Counts cover all matches where a search loads only the first: "Sm" fits Smith, Smyth and
  // Sm_th, giving 3, and study "S" fits S-1, S_2 and S-4. Two empty prefixes fit all five
  // patients.
  const Case cases[] = {
      {"last Sm", [&](int32_t* n) { return patient.CountByLastName("Sm", n); }, 3},
      {"last Sm_", [&](int32_t* n) { return patient.CountByLastName("Sm_", n); }, 1},
      {"last %", [&](int32_t* n) { return patient.CountByLastName("%", n); }, 0},
      {"last O'", [&](int32_t* n) { return patient.CountByLastName("O'", n); }, 1},
      {"name Be Sm", [&](int32_t* n) { return patient.CountByName("Be", "Sm", n); }, 1},
      {"name empty", [&](int32_t* n) { return patient.CountByName("", "", n); }, 5},
      {"birth 1970", [&](int32_t* n) { return patient.CountByBirthDate("1970", n); }, 2},
      {"birth 2099", [&](int32_t* n) { return patient.CountByBirthDate("2099", n); }, 0},
      {"study S", [&](int32_t* n) { return study.CountByStudyID("S", n); }, 3},
      {"study S_", [&](int32_t* n) { return study.CountByStudyID("S_", n); }, 1},
      {"study D\\", [&](int32_t* n) { return study.CountByStudyID("D\\", n); }, 1},
  };
  for (const Case& c : cases) {
    // Starting at -1 shows that the operation really wrote its result, even where the expected
    // count is 0.
    int32_t n = -1;
    EXPECT_TRUE(c.count(&n)) << c.what;
    EXPECT_EQ(n, c.expected) << c.what;
  }
  ASSERT_TRUE(database.executeCommand("DROP TABLE Study;"));
  int32_t n = -1;
  EXPECT_TRUE(study.CountByStudyID("S", &n));
  EXPECT_EQ(n, 0);
  // The output pointer is optional: the operation still succeeds when there is nowhere to put the
  // count.
  EXPECT_TRUE(patient.CountByLastName("Sm", nullptr));
  database.close();
}

// Loads Doe by last name into an empty data set and compares the values with those that ImageChain
// gave the rows. It returns void because ASSERT needs that, and it is called twice on the same
// file.
void ExpectDoeChain(const std::string& path) {
  std::unique_ptr<DataAdapter> adapter(DataAdapter::Create(17, path));
  adapter->SetFilterMode(2);
  adapter->GetFilter().lastName = "Doe";
  PatientDataSet dataSet;
  DataRowCollection rows;
  // Null options are accepted here, whereas Search passes a pointer to zero.
  ASSERT_TRUE(adapter->Fill(dataSet, rows, nullptr, nullptr, nullptr, nullptr, nullptr));
  ASSERT_EQ(rows.Count(), 1u);
  auto* instance = static_cast<InstanceDataRow*>(rows.First());
  EXPECT_EQ(instance->instanceNumber.GetValue(), 7);
  EXPECT_EQ(instance->filePath.GetValue(), "/images/a.dcm");
  EXPECT_EQ(instance->sopClass.GetValue(), SOPClass::SecondaryCaptureImageStorage);
  PatientDataRow* patient = nullptr;
  // The patient is reached from the instance through the data set, so this also checks that the
  // loaded rows are linked to each other.
  ASSERT_TRUE(dataSet.GetPatientOfInstance(instance, patient));
  EXPECT_EQ(patient->patientID.GetEncodedValue(1), "ID-Doe");
  EXPECT_EQ(patient->patientName.GetComponent(PersonNameComponent::GivenName).GetEncodedValue(1),
            "Eve");
  // The time of day must come back with the date, hence all 14 digits.
  EXPECT_EQ(patient->patientBirthDate.Format(2), "19700615101500");
  EXPECT_EQ(patient->patientSex.ToString(), "F");
  SeriesDataRow* series = nullptr;
  ASSERT_TRUE(dataSet.GetSeriesOfInstance(instance, series));
  EXPECT_EQ(series->seriesNumber.GetValue(), 3);
}

// The chain reads take the same rows whether or not the database indexes its parent keys (the
// query plans differ).
TEST(SQLiteAdapter, LoadsTheChainBackWithItsValues) {
  const std::string path = FilledDatabase();
  ExpectDoeChain(path);
  {
    SQLite::Database database;
    database.setFileName(path);
    ASSERT_TRUE(database.open());
    for (const char* index :
         {"CREATE INDEX StudyPatient ON Study (PatientFK);",
          "CREATE INDEX SeriesStudy ON Series (StudyFK);",
          "CREATE INDEX EquipmentSeries ON Equipment (SeriesFK);",
          "CREATE INDEX InstanceSeries ON Instance (SeriesFK);"})
      ASSERT_TRUE(database.executeCommand(index));
    // The connection that created the indexes is closed before the second load, which then opens
    // the file anew and can plan its reads with them.
    database.close();
  }
  ExpectDoeChain(path);
}

// A write is all or nothing, and neither a search nor a write may create a database that is not
// there.
TEST(SQLiteAdapter, FailuresLeaveNoPartialChainAndCreateNoFile) {
  const std::string path = NewDatabase("broken.db");
  {
    SQLite::Database database;
    database.setFileName(path);
    ASSERT_TRUE(database.open());
    // Only the Image table is gone, so the patient, study, series, equipment and instance could
    // still be inserted. The zero counts below show that none of the checked rows stay behind when
    // the image fails.
    ASSERT_TRUE(database.executeCommand("DROP TABLE Image;"));
    database.close();
  }
  ImageChain chain(kPatients[0]);
  SQLiteDataAdapter adapter(path);
  EXPECT_FALSE(adapter.WriteRow(chain.Instance(), path, nullptr, nullptr));
  EXPECT_EQ(Scalar(path, "SELECT count(*) FROM Patient;"), 0);
  EXPECT_EQ(Scalar(path, "SELECT count(*) FROM Instance;"), 0);

  const std::string missing = zdtest::MakeTempDir() + "/missing.db";
  EXPECT_EQ(Search(missing, 0, DataFilter()), "");
  // The adapter was made for broken.db, but the path given to WriteRow decides which file is
  // written.
  EXPECT_FALSE(adapter.WriteRow(chain.Instance(), missing, nullptr, nullptr));
  EXPECT_EQ(std::fopen(missing.c_str(), "rb"), nullptr);
}

// The chain is built without linking its equipment, so the write must fail on that alone, before
// it tries to get at the locked database.
TEST(SQLiteAdapter, ARowWithoutItsParentsFailsWithoutWaitingForTheDatabase) {
  const std::string path = NewDatabase("held.db");
  // Another connection holds the write lock for as long as the write takes.
  SQLite::Database holder;
  holder.setFileName(path);
  ASSERT_TRUE(holder.open());
  ASSERT_TRUE(holder.executeCommand("BEGIN EXCLUSIVE;"));
  ImageChain chain(kPatients[0], SOPClass::SecondaryCaptureImageStorage, false);
  SQLiteDataAdapter adapter(path);
  // The write runs on a thread of its own so that this one can time it. The lambda captures by
  // reference, which holds because the chain, adapter and path are declared before the future and
  // outlive it.
  auto write = std::async(std::launch::async, [&] {
    return adapter.WriteRow(chain.Instance(), path, nullptr, nullptr);
  });
  // Checking the parents takes no time; waiting for the lock would take the busy timeout.
  const bool returned = write.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
  // EXPECT and not ASSERT, so the lock is released below even when the write is late.
  EXPECT_TRUE(returned);
  // The lock goes before get() is called: a write that was still waiting could then go on, and
  // get() would return instead of waiting on a lock held by this very thread.
  holder.executeCommand("ROLLBACK;");
  holder.close();
  EXPECT_FALSE(write.get());
  EXPECT_EQ(Scalar(path, "SELECT count(*) FROM Patient;"), 0);
}

TEST(SQLiteAdapter, PresentationStateKeepsBinaryCustomData) {
  const std::string path = NewDatabase("gsps.db");
  ImageChain chain(kPatients[1], SOPClass::GrayscaleSoftcopyPresentationStateStorageSOPClass);
  // Five bytes, namely A, zero, B, zero and 0xFF, with the length given because the text holds
  // zero bytes. The last byte is not valid UTF-8 either, so the value survives only if it is
  // stored byte for byte.
  const std::string bytes("A\0B\0\xFF", 5);
  chain.Instance()->customData["first"].SetFromString(bytes);
  chain.Instance()->customData["second"].SetFromString("text");
  SQLiteDataAdapter adapter(path);
  ASSERT_TRUE(adapter.WriteRow(chain.Instance(), path, nullptr, nullptr)) << SQLite::GetLastError();
  // Image instances are stored with Type 1, presentation states with Type 2.
  EXPECT_EQ(Scalar(path, "SELECT Type FROM Instance;"), 2);
  // Each custom data entry becomes a row of its own, with the entry's name in the Key column.
  EXPECT_EQ(Scalar(path, "SELECT count(*) FROM PresentationState;"), 2);
  // The cast to BLOB counts all 5 bytes; length() of the text alone would stop after the "A".
  EXPECT_EQ(Scalar(path,
                   "SELECT length(CAST(Item AS BLOB)) FROM PresentationState WHERE Key = "
                   "'first';"),
            5);
  EXPECT_EQ(Scalar(path, "SELECT count(*) FROM Image;"), 0);
  // The file holds a single instance, so whichever row LIMIT 1 picks must carry that instance's
  // key.
  EXPECT_EQ(Scalar(path, "SELECT InstanceFK FROM PresentationState LIMIT 1;"),
            Scalar(path, "SELECT InstancePK FROM Instance;"));
}

}  // namespace
