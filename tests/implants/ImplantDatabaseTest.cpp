// The keyed implant database: creation, keys, migration, login, and the catalogue operations
// of the business layer on real files in a temporary folder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <iostream>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

#include "ImplantTestSupport.h"
#include "TestData.h"
#include "implants/database/BusinessLayer.h"
#include "implants/database/DatabaseKey.h"
#include "implants/database/ImplantDatabaseStore.h"
#include "implants/database/ImplantLibraryDataBase.h"
#include "implants/database/SqlValues.h"

namespace {

// What the database layer writes to standard output while the object lives (its error log's
// lines).
class CapturedOutput {
 public:
  // Swaps the buffer of std::cout for that of m_text and keeps the old one. m_text is declared
  // before m_previous, so it already exists when this initialiser runs; with the members the other
  // way round the stream would be used before its construction.
  CapturedOutput() : m_previous(std::cout.rdbuf(m_text.rdbuf())) {}
  // Gives std::cout its own buffer back before m_text is destroyed; otherwise later output would
  // go to a buffer that no longer exists.
  ~CapturedOutput() { std::cout.rdbuf(m_previous); }
  // A copy would put the old buffer back a second time, so copying is ruled out.
  CapturedOutput(const CapturedOutput&) = delete;
  CapturedOutput& operator=(const CapturedOutput&) = delete;
  // Has to be called while the object lives, which is why the tests copy the text out inside the
  // capturing scope.
  std::string str() const { return m_text.str(); }

 private:
  std::ostringstream m_text;
  std::streambuf* m_previous;
};

using namespace ZenaraDental;
using zdtest::Implant;

// A raw 256-bit key, as the program passes its installation key (no passphrase derivation).
using zdtest::kTestDatabaseKey;

// Gives each test its own temporary folder and a path in it. The file does not exist at first:
// Connect creates it, and a test that needs another starting state writes the file itself before
// connecting.
class ImplantDatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_folder = zdtest::MakeTempDir();
    m_path = m_folder + "/implantLibrary.db";
  }
  bool Connect(CImplantLibraryDataBase& db, const std::string& key = kTestDatabaseKey) {
    // Logs in as anonymous with an empty password, so between calls on the same file only the key
    // can differ.
    return db.Connect(m_path, "anonymous", "", key);
  }
  std::string m_folder;
  std::string m_path;
};

TEST_F(ImplantDatabaseTest, NewFileGetsSchemaDefaultRowsAndAllRights) {
  CImplantLibraryDataBase db;
  sSession session;
  session.databasePath = m_path;
  session.userName = "anonymous";
  session.key = kTestDatabaseKey;
  // Making the schema of a new file is no failure: nothing is reported on the way.
  bool connected = false;
  std::string messages;
  {
    CapturedOutput output;
    // This form of Connect also writes the user's rights back into the session, where they are
    // checked below.
    connected = db.Connect(session);
    messages = output.str();
  }
  ASSERT_TRUE(connected);
  EXPECT_EQ(messages, "");
  EXPECT_TRUE(session.canRead && session.canWrite && session.canDelete);
  db.Close();
  // Nor at any later start of the same file.
  {
    CapturedOutput output;
    CImplantLibraryDataBase again;
    EXPECT_TRUE(Connect(again));
    again.Close();
    messages = output.str();
  }
  EXPECT_EQ(messages, "");

  EXPECT_EQ(zdtest::RawScalar(m_path, kTestDatabaseKey, "SELECT dbversion FROM status;"), "1.0.1");
  EXPECT_EQ(zdtest::RawScalar(m_path, kTestDatabaseKey, "SELECT ovisaversion FROM status;"), "1.5.0");
  EXPECT_EQ(zdtest::RawScalar(m_path, kTestDatabaseKey, "SELECT status_comment FROM status;"),
            "implant library database");
  // The rights are stored as text, so the joined row reads as the user name followed by "true"
  // three times.
  EXPECT_EQ(zdtest::RawScalar(m_path, kTestDatabaseKey, "SELECT user_name||read||write||supprime FROM user;"),
            "anonymoustruetruetrue");
  // Six tables and two further schema objects: all eight names must be found.
  EXPECT_EQ(zdtest::RawScalar(m_path, kTestDatabaseKey,
                              "SELECT COUNT(*) FROM sqlite_master WHERE name IN ('manufacturer',"
                              "'brand','model','user','selection','status',"
                              "'update_selection_updatetime','model_dimension_ID');"),
            "8");
  // The page encryption is on: the file does not start with SQLite's plain header.
  const std::string bytes = zdtest::ReadFileBytes(m_path);
  EXPECT_NE(bytes.substr(0, 15), "SQLite format 3");
}

TEST_F(ImplantDatabaseTest, WrongKeyIsRefusedAndTheFileIsLeftAlone) {
  {
    CImplantLibraryDataBase db;
    ASSERT_TRUE(Connect(db));
    ASSERT_TRUE(db.AddImplant(Implant("Acme", "Fix", "A1")));
  }
  // The scope above has closed the first connection, so these bytes are the finished file.
  // Comparing them later shows whether the refused connection wrote anything.
  const std::string before = zdtest::ReadFileBytes(m_path);
  std::string messages;
  {
    CapturedOutput output;
    CImplantLibraryDataBase wrong;
    EXPECT_FALSE(Connect(wrong, "another key"));
    messages = output.str();
  }
  EXPECT_EQ(zdtest::ReadFileBytes(m_path), before);
  // Searching backwards from position 0 can match at the very start only, so the output has to
  // begin with this text.
  EXPECT_EQ(messages.rfind("Database error", 0), 0u) << messages;

  CImplantLibraryDataBase right;
  ASSERT_TRUE(Connect(right));
  EXPECT_EQ(right.CountImplants(sImplantFilter(true)), 1u);
}

TEST_F(ImplantDatabaseTest, ChangeKeyReencryptsAndClearsTheOldPassword) {
  {
    CImplantLibraryDataBase db;
    ASSERT_TRUE(db.Connect(m_path, "anonymous", "", "old"));
    ASSERT_TRUE(db.AddImplant(Implant("Acme", "Fix", "A1")));
    // A file made under a built-in secret carries it as the user's password.
    ASSERT_TRUE(zdtest::RawExecute(m_path, "old", "UPDATE user SET password = 'old';"));
  }
  {
    CImplantLibraryDataBase db;
    // The user row now holds the password "old", so this login passes it in addition to the key.
    ASSERT_TRUE(db.Connect(m_path, "anonymous", "old", "old"));
    ASSERT_TRUE(db.ChangeKey("new", "old"));
  }
  // After the change the old key no longer opens the file and the stored password is empty. The
  // session further down therefore sets no password and still gets write access.
  CImplantLibraryDataBase stale;
  EXPECT_FALSE(stale.Connect(m_path, "anonymous", "", "old"));
  EXPECT_EQ(zdtest::RawScalar(m_path, "new", "SELECT password FROM user;"), "");
  CImplantLibraryDataBase fresh;
  sSession session;
  session.databasePath = m_path;
  session.userName = "anonymous";
  session.key = "new";
  ASSERT_TRUE(fresh.Connect(session));
  EXPECT_TRUE(session.canWrite);
  EXPECT_EQ(fresh.CountImplants(sImplantFilter(true)), 1u);
}

TEST_F(ImplantDatabaseTest, VersionOneZeroZeroIsMigratedOnceKeepingSelections) {
  // The schema of version 1.0.0, whose selection table has no time columns. Each table gets one
  // row, with values that can be recognised after the migration: selection 7 is a favourite with
  // counter 5 and the text "note".
  const std::string schema100 =
      "CREATE TABLE manufacturer (manufacturer_pkey integer PRIMARY KEY, manufacturer_name "
      "varchar(256) UNIQUE, manufacturer_customdata TEXT DEFAULT '');"
      "CREATE TABLE brand (brand_pkey integer PRIMARY KEY, brand_name varchar(256), "
      "manufacturer_fkey integer, brand_customdata TEXT DEFAULT '');"
      "CREATE TABLE model (model_pkey integer PRIMARY KEY, model_name varchar(256), brand_fkey "
      "integer, builder_user_fkey integer, apicaldiameter float(1), diameter float(1), issystem "
      "boolean DEFAULT 'false', red integer, green integer, blue integer, template varchar(256), "
      "length float(1), model_version varchar(256) DEFAULT '0', model_customdata1 TEXT, "
      "model_customdata2 TEXT);"
      "CREATE TABLE user (user_pkey integer PRIMARY KEY, user_name varchar(256) DEFAULT "
      "'anonymous', read boolean DEFAULT 'true', write boolean DEFAULT 'true', supprime boolean "
      "DEFAULT 'true', password varchar(256) DEFAULT '');"
      "CREATE TABLE selection (selection_pkey integer PRIMARY KEY, favorite boolean DEFAULT "
      "'false', counter integer DEFAULT 0, model_fkey integer NOT NULL, user_fkey integer NOT "
      "NULL, selection_customdata TEXT DEFAULT '');"
      "CREATE TABLE status (status_pkey integer PRIMARY KEY, dbversion varchar(256), "
      "ovisaversion varchar(256), status_comment varchar(256));"
      "INSERT INTO status VALUES(1, '1.0.0', '1.5.0', 'implant library database');"
      "INSERT INTO user(user_pkey) VALUES(1);"
      "INSERT INTO manufacturer VALUES(1, 'Acme', '4');"
      "INSERT INTO brand VALUES(1, 'Fix', 1, '');"
      "INSERT INTO model VALUES(1, 'A1', 1, 1, 3.5, 4, 'true', 1, 2, 3, 'cyl', 10, '4', '', '');"
      "INSERT INTO selection VALUES(7, 'true', 5, 1, 1, 'note');";
  ASSERT_TRUE(zdtest::RawExecute(m_path, kTestDatabaseKey, schema100));
  {
    CImplantLibraryDataBase db;
    ASSERT_TRUE(Connect(db));
    ImplantVector implants;
    ASSERT_TRUE(db.SelectImplants(sImplantFilter(true), implants, -1, -1));
    ASSERT_EQ(implants.size(), 1u);
    EXPECT_TRUE(implants[0].favorite);
    EXPECT_FALSE(implants[0].insertTime.empty());
    // The old selection had no times. The migration gives it one, the same for insertion and
    // update.
    EXPECT_EQ(implants[0].insertTime, implants[0].updateTime);
  }
  EXPECT_EQ(zdtest::RawScalar(m_path, kTestDatabaseKey, "SELECT dbversion FROM status;"), "1.0.1");
  // Key 7, counter 5 and "note" joined together give "75note": the row keeps its key as well as
  // its contents.
  EXPECT_EQ(zdtest::RawScalar(m_path, kTestDatabaseKey,
                              "SELECT selection_pkey||counter||selection_customdata FROM selection;"),
            "75note");
  // The table of this name must not remain once the migration is done.
  EXPECT_EQ(zdtest::RawScalar(m_path, kTestDatabaseKey,
                              "SELECT COUNT(*) FROM sqlite_master WHERE name='oldselection';"),
            "0");
  // A second connection finds the current version and changes nothing.
  const std::string migrated = zdtest::ReadFileBytes(m_path);
  CImplantLibraryDataBase again;
  ASSERT_TRUE(Connect(again));
  // Closed before the bytes are read, so the comparison covers the file as this connection leaves
  // it.
  again.Close();
  EXPECT_EQ(zdtest::ReadFileBytes(m_path), migrated);
}

// A version other than the known ones is neither migrated nor refused: the file opens and still
// says 2.0. A layer that is already connected turns down a further Open and keeps its connection,
// as the ReadVersion after it shows.
TEST_F(ImplantDatabaseTest, UnknownVersionOpensUnchangedAndSecondOpenIsRefused) {
  {
    CImplantLibraryDataBase db;
    ASSERT_TRUE(Connect(db));
  }
  ASSERT_TRUE(zdtest::RawExecute(m_path, kTestDatabaseKey, "UPDATE status SET dbversion='2.0';"));
  CBusinessLayer layer;
  sSession session;
  session.databasePath = m_path;
  session.userName = "anonymous";
  session.key = kTestDatabaseKey;
  ASSERT_TRUE(layer.Connect(session));
  EXPECT_FALSE(layer.Open(session));
  std::string version;
  ASSERT_TRUE(layer.ReadVersion(version));
  EXPECT_EQ(version, "2.0");
}

// A file that opens with its key but lacks a table or column the catalogue operations use is
// refused when it opens, unchanged, with what is missing; what can still be read of it is read.
TEST_F(ImplantDatabaseTest, ADamagedSchemaIsRefusedUnchangedAndWhatIsReadableIsRead) {
  // Each case damages a new file in one way. The status case has to stay last: the check after the
  // loop starts from the file it leaves. With another case last, the status table would still be
  // there and creating it again would fail.
  const struct {
    const char* name;
    const char* table;  // the table losing `column`, or the one dropped when `column` is null
    const char* column;
    const char* problem;
    size_t readable;  // implants that can still be read
  } cases[] = {
      {"model without template", "model", "template",
       "the table \"model\" has no column \"template\"", 2},
      {"model without length", "model", "length", "the table \"model\" has no column \"length\"",
       0},
      {"selection without its update time", "selection", "selection_updatetime",
       "the table \"selection\" has no column \"selection_updatetime\"", 2},
      {"no selection table", "selection", nullptr, "the table \"selection\" is missing", 2},
      {"no status table", "status", nullptr, "the table \"status\" is missing", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::error_code ignored;
    // Each case starts without a file, so Connect builds a complete one. This form of remove
    // reports through the error code and does not throw.
    std::filesystem::remove(m_path, ignored);
    {
      CImplantLibraryDataBase db;
      ASSERT_TRUE(Connect(db));
      // One catalogue implant and one of the user's own. They differ in sizes, origin and
      // favourite mark, so values read from the wrong row would show.
      ASSERT_TRUE(db.AddImplant(Implant("Acme", "Fix", "A1", 10, 4, 3.5, true, "3")));
      sImplant own = Implant("Mine", "Own", "P1", 11.5, 4.5, 3, false);
      own.favorite = true;
      ASSERT_TRUE(db.AddImplant(own));
    }
    // Without a column name the whole table goes.
    ASSERT_TRUE(c.column ? zdtest::DropColumn(m_path, kTestDatabaseKey, c.table, c.column)
                         : zdtest::RawExecute(m_path, kTestDatabaseKey,
                                              std::string("DROP TABLE ") + c.table + ";"));
    const std::string before = zdtest::ReadFileBytes(m_path);
    CImplantLibraryDataBase damaged;
    EXPECT_FALSE(Connect(damaged));
    EXPECT_EQ(damaged.GetSchemaProblem(), c.problem);
    damaged.Close();
    EXPECT_EQ(zdtest::ReadFileBytes(m_path), before) << "a damaged file is left as it is";

    CBusinessLayer reader;
    sSession session;
    session.databasePath = m_path;
    session.key = kTestDatabaseKey;
    // Open takes the file that Connect has just refused, which gives ReadableImplants a way to the
    // rows. Its result is true in the cases that still have rows and false in the one that has
    // none.
    ASSERT_TRUE(reader.Open(session));
    ImplantVector implants;
    EXPECT_EQ(reader.ReadableImplants(implants), c.readable > 0);
    ASSERT_EQ(implants.size(), c.readable);
    // With no rows there is nothing more to compare, and the indexing below needs two of them.
    if (c.readable == 0) continue;
    // No row order is assumed: the user's implant is found by its model name. The catalogue
    // implant is then the other one, picked by comparing addresses, which works because own is a
    // reference into the vector.
    const sImplant& own = implants[1].modelName == "P1" ? implants[1] : implants[0];
    EXPECT_EQ(own.manufacturerName + "/" + own.brandName + "/" + own.modelName, "Mine/Own/P1");
    EXPECT_FALSE(own.isSystem);
    // The mark is kept in the selection table, so it is lost when that whole table is dropped.
    // Losing the update time column, or something in another table, leaves it readable.
    EXPECT_EQ(own.favorite, std::string(c.table) != "selection" || c.column != nullptr);
    EXPECT_DOUBLE_EQ(own.length, 11.5);
    EXPECT_DOUBLE_EQ(own.diameter, 4.5);
    EXPECT_DOUBLE_EQ(own.apicalDiameter, 3);
    // A lost template column costs the template name alone, which is then empty; the rest of the
    // row is still read.
    EXPECT_EQ(own.templateName, std::string(c.column ? c.column : "") == "template" ? "" : "cyl");
    const sImplant& catalogue = &own == &implants[0] ? implants[1] : implants[0];
    EXPECT_TRUE(catalogue.isSystem);
    EXPECT_EQ(catalogue.version, "3");
  }
  // A file whose tables are all there but whose version record is gone is damaged too, never
  // taken for a new file.
  ASSERT_TRUE(zdtest::RawExecute(m_path, kTestDatabaseKey,
                                 "CREATE TABLE status (status_pkey integer, dbversion text);"));
  // The last case dropped the status table. It is now back with a dbversion column but without a
  // row, hence a problem text other than the one for a missing table.
  CImplantLibraryDataBase noVersion;
  EXPECT_FALSE(Connect(noVersion));
  EXPECT_EQ(noVersion.GetSchemaProblem(), "the table \"status\" holds no version");
}

// One damaged page in the middle of a file of 300 implants: the integrity check finds it when
// the file opens, and the file is refused as it is. A file cut to 0 or 1 byte is no new data
// base. A page that goes bad while the file is open is found by the first statement that reads
// it, and from then on nothing more runs on the file.
TEST_F(ImplantDatabaseTest, ADamagedFileIsFoundWhenItOpensAndByTheFirstStatementThatReadsIt) {
  // Replaces the file by one with 300 implants spread over seven brands, B0 to B6, added in one
  // transaction. The connection closes at the end of the call, so the file can then be altered
  // from outside. A failed ASSERT in here leaves the lambda only, not the test.
  const auto build = [this] {
    std::error_code ignored;
    std::filesystem::remove(m_path, ignored);
    CImplantLibraryDataBase db;
    ASSERT_TRUE(Connect(db));
    db.BeginTransaction();
    for (int i = 0; i < 300; ++i)
      ASSERT_TRUE(db.AddImplant(Implant("Acme", "B" + std::to_string(i % 7),
                                        "M" + std::to_string(i), 8 + i % 9, 4, 3.5)));
    db.EndTransaction();
  };
  build();
  const uint64_t size = std::filesystem::file_size(m_path);
  // Spoils 200 bytes starting at three quarters of the file's length.
  ASSERT_TRUE(zdtest::DamageBytes(m_path, size * 3 / 4, 200));
  std::string before = zdtest::ReadFileBytes(m_path);
  {
    // Keeps the expected error lines out of the test output.
    CapturedOutput quiet;
    CImplantLibraryDataBase damaged;
    EXPECT_FALSE(Connect(damaged));
    EXPECT_NE(damaged.GetSchemaProblem().find("integrity check"), std::string::npos)
        << damaged.GetSchemaProblem();
  }
  EXPECT_EQ(zdtest::ReadFileBytes(m_path), before);

  // The two strings give files of 0 and 1 byte. A path without a file leads to a new database, but
  // a file that exists and is this short is refused, and it must keep the length it had.
  for (const std::string& cut : {std::string(), std::string("S")}) {
    zdtest::WriteFileBytes(m_path, cut);
    CImplantLibraryDataBase db;
    EXPECT_FALSE(Connect(db)) << cut.size();
    EXPECT_EQ(db.GetSchemaProblem(), "it holds no implant data base (the file is " +
                                         std::to_string(cut.size()) +
                                         (cut.empty() ? " bytes long)" : " byte long)"));
    db.Close();
    EXPECT_EQ(zdtest::ReadFileBytes(m_path), cut);
  }

  build();
  CImplantLibraryDataBase db;
  ASSERT_TRUE(Connect(db));
  EXPECT_EQ(db.GetSchemaProblem(), "");
  // Another writer commits, so that the open connection reads the file again, and then every
  // page but the first goes bad.
  ASSERT_TRUE(zdtest::RawExecute(m_path, kTestDatabaseKey,
                                 "UPDATE status SET status_comment = 'touched';"));
  // The size was measured after the first build; the second build adds the same rows.
  ASSERT_TRUE(zdtest::DamageBytes(m_path, 1024, size - 1024));
  before = zdtest::ReadFileBytes(m_path);
  CapturedOutput quiet;
  // A count that fails gives 0, just as an empty catalogue does. The problem text is what tells
  // the two apart.
  EXPECT_EQ(db.CountImplants(sImplantFilter(true)), 0u);
  EXPECT_NE(db.GetSchemaProblem().find("malformed"), std::string::npos) << db.GetSchemaProblem();
  EXPECT_FALSE(db.AddImplant(Implant("Acme", "New", "N1")));
  EXPECT_FALSE(db.SetManufacturerCustomData("Acme", "9"));
  db.Close();
  EXPECT_EQ(zdtest::ReadFileBytes(m_path), before) << "nothing written into a damaged file";
}

TEST_F(ImplantDatabaseTest, StatementFailuresAreReported) {
  CImplantLibraryDataBase db;
  ASSERT_TRUE(Connect(db));
  CBusinessLayer& layer = *db.GetLayer();
  // Held by pointer so that the capture can end before the test does. The text is copied out
  // first, because it goes away with the object.
  auto output = std::make_unique<CapturedOutput>();
  ASSERT_TRUE(layer.Execute("INSERT INTO manufacturer(manufacturer_name) VALUES('M');"));
  // A rejected insert is a failure, and the duplicate is not stored.
  EXPECT_FALSE(layer.Execute("INSERT INTO manufacturer(manufacturer_name) VALUES('M');"));
  std::map<std::string, std::string> names;
  EXPECT_TRUE(db.GetManufacturers(names));
  EXPECT_EQ(names.size(), 1u);
  ASSERT_TRUE(layer.Execute("SELECT manufacturer_name FROM manufacturer;"));
  ASSERT_TRUE(layer.NextRow());
  // Starts as "x" so that the empty result proves GetText wrote to it. An unknown column is no
  // failure for the caller: the call returns true with an empty text, and the log gets the
  // message.
  std::string text = "x";
  EXPECT_TRUE(layer.GetText(text, "no_such_column"));
  EXPECT_EQ(text, "");
  // The one stored manufacturer has been read, so there is no second row.
  EXPECT_FALSE(layer.NextRow());
  layer.ReleaseResult();
  const std::string messages = output->str();
  output.reset();
  EXPECT_NE(messages.find("Column name lookup failure: no_such_column"), std::string::npos);
  EXPECT_NE(messages.find("UNIQUE"), std::string::npos);
}

// The stream and the log are declared first and so outlive the database and the query. Resetting
// the pointer while the query still has its connection breaks the expected order, query first and
// database second, and this is what gets reported.
TEST_F(ImplantDatabaseTest, DestroyingTheDatabaseBeforeItsQueryIsReported) {
  std::ostringstream out;
  ErrorLog log(&out);
  auto database = std::make_unique<Database>(m_path, kTestDatabaseKey, &log);
  Query query(*database);
  ASSERT_TRUE(query.HasConnection());
  database.reset();
  EXPECT_EQ(out.str(), "Database error: destroying Database object before Query object\n");
}

TEST(ImplantSqlValues, FormatsAndParses) {
  using namespace SqlValue;
  // A quote inside the text is doubled, so it does not end the SQL literal.
  EXPECT_EQ(Quoted("O'Neil"), "'O''Neil'");
  EXPECT_EQ(Quoted(""), "''");
  EXPECT_EQ(Key(-1), "-1");
  EXPECT_EQ(Key(0), "0");
  // Numbers are written with at most six significant digits and without trailing zeros: 3 stays
  // "3", while 1234567 becomes "1.23457e+06" and loses its last digit's precision.
  const struct {
    double value;
    const char* text;
  } numbers[] = {{3.5, "3.5"}, {0.1, "0.1"}, {3, "3"}, {4.1, "4.1"}, {0.125, "0.125"},
                 {1234567.0, "1.23457e+06"}};
  for (const auto& n : numbers) EXPECT_EQ(Number(n.value), n.text);
  // Parsing skips leading spaces, accepts a sign and stops at the first character that is no
  // digit, so "7b" gives 7. Text without a number at its start, such as "x2" or "", gives 0.
  const struct {
    const char* text;
    int64_t value;
  } integers[] = {{"12", 12}, {"7b", 7}, {"", 0}, {"x2", 0}, {"  5", 5}, {"-1", -1}};
  for (const auto& i : integers) EXPECT_EQ(ToInteger(i.text), i.value) << i.text;
  EXPECT_EQ(Boolean(true), "'true'");
  // The wildcards _ and % and the backslash itself each get a backslash in front, and the result
  // is put between two % signs, so the text is found anywhere in a value.
  EXPECT_EQ(ContainsPattern("a_b%c\\"), "%a\\_b\\%c\\\\%");
}

TEST(ImplantDatabaseKey, CreatedOnceOwnerOnlyAndSymlinksRefused) {
  const std::string folder = zdtest::MakeTempDir();
  std::string first, second;
  ASSERT_TRUE(ImplantDatabaseKey::LoadOrCreate(folder, first));
  // The second call finds the file the first one made and returns the same 64 characters.
  ASSERT_TRUE(ImplantDatabaseKey::LoadOrCreate(folder, second));
  EXPECT_EQ(first, second);
  EXPECT_EQ(first.size(), 64u);
  // A generated key is wrapped as x'...', which marks it as raw; a text like "pass phrase" is
  // passed on as it stands.
  EXPECT_EQ(ImplantDatabaseKey::DatabaseKeyText(first), "x'" + first + "'");
  EXPECT_EQ(ImplantDatabaseKey::DatabaseKeyText("pass phrase"), "pass phrase");
  struct stat info {};
  ASSERT_EQ(::stat((folder + "/" + ImplantDatabaseKey::kKeyFileName).c_str(), &info), 0);
  // The mask leaves the permission bits; 0600 lets the owner read and write and gives nobody else
  // access.
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  const std::string other = zdtest::MakeTempDir();
  // The link leads to a file with a valid key, so it is refused for being a link and not for what
  // it contains. On failure the output string keeps its value.
  ASSERT_EQ(::symlink((folder + "/" + ImplantDatabaseKey::kKeyFileName).c_str(),
                      (other + "/" + ImplantDatabaseKey::kKeyFileName).c_str()),
            0);
  std::string key = "untouched";
  EXPECT_FALSE(ImplantDatabaseKey::LoadOrCreate(other, key));
  EXPECT_EQ(key, "untouched");
}

// Copies of the program starting at once on a fresh library each take the one key one of them
// made: none finds the key file empty while another writes it, and the folder keeps the key file
// alone.
TEST(ImplantDatabaseKey, CopiesStartingAtOnceTakeOneKey) {
  // Twenty rounds, each in a new folder, give the threads repeated chances to meet while the key
  // file is being made.
  for (int round = 0; round < 20; ++round) {
    const std::string folder = zdtest::MakeTempDir();
    constexpr int kCopies = 6;
    std::vector<std::string> keys(kCopies);
    // Holds int and not bool: a std::vector<bool> packs its elements into shared bytes, and
    // threads writing neighbouring elements would then race.
    std::vector<int> made(kCopies, 0);
    std::vector<std::thread> copies;
    // Each thread gets its own copy of i, since the loop goes on changing it, and writes only to
    // the elements with that index. The keys are compared after every thread has been joined.
    for (int i = 0; i < kCopies; ++i)
      copies.emplace_back([&, i] { made[i] = ImplantDatabaseKey::LoadOrCreate(folder, keys[i]); });
    for (std::thread& copy : copies) copy.join();
    for (int i = 0; i < kCopies; ++i) {
      EXPECT_TRUE(made[i]) << "copy " << i;
      EXPECT_EQ(keys[i], keys[0]) << "copy " << i;
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder),
                            std::filesystem::directory_iterator()),
              1);
  }
}

// What stands as the key file is told apart: only a plain file of its own is read, none is waited
// on (a pipe), and only one without a key is given one, once (a second fill, as another copy of
// the program would make, reads the first's key); nothing else is written.
TEST(ImplantDatabaseKey, WhatStandsAsTheKeyFileIsToldApartAndOnlyAnEmptyOneIsFilled) {
  using ImplantDatabaseKey::KeyFile;
  // The link case points at this file. It holds a text as long as a key, so following the link
  // would yield one, and it is read again at the end to show that nothing was written through the
  // link.
  const std::string target = zdtest::MakeTempDir() + "/elsewhere";
  zdtest::WriteFileBytes(target, std::string(64, 'b') + "\n");
  // Each make function puts the key file's path into one state; the link case alone uses the
  // second argument. The lambdas capture nothing, which is what allows them to convert to a plain
  // function pointer.
  const struct {
    const char* name;
    void (*make)(const std::string& path, const std::string& target);
    KeyFile found;
  } cases[] = {
      {"missing", [](const std::string&, const std::string&) {}, KeyFile::Missing},
      {"empty", [](const std::string& p, const std::string&) { zdtest::WriteFileBytes(p, ""); },
       KeyFile::Empty},
      {"line ends only",
       [](const std::string& p, const std::string&) { zdtest::WriteFileBytes(p, "\n\r\n"); },
       KeyFile::Empty},
      {"a key",
       [](const std::string& p, const std::string&) { zdtest::WriteFileBytes(p, "secret\n"); },
       KeyFile::Key},
      {"a link",
       [](const std::string& p, const std::string& t) { std::filesystem::create_symlink(t, p); },
       KeyFile::Unusable},
      {"a folder",
       [](const std::string& p, const std::string&) { std::filesystem::create_directory(p); },
       KeyFile::Unusable},
      {"a pipe", [](const std::string& p, const std::string&) { ::mkfifo(p.c_str(), 0600); },
       KeyFile::Unusable},
      {"larger than a key file",
       [](const std::string& p, const std::string&) {
         zdtest::WriteFileBytes(p, std::string(2000, 'c'));
       },
       KeyFile::Unusable},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string folder = zdtest::MakeTempDir();
    const std::string path = folder + "/" + ImplantDatabaseKey::kKeyFileName;
    c.make(path, target);
    // Opening a pipe for reading normally waits for a writer. There is none here, so an Inspect
    // that waited would hang the test.
    EXPECT_EQ(ImplantDatabaseKey::Inspect(folder), c.found);
    std::string key = "untouched";
    // An existing key is kept: FillEmpty returns "secret" without its line end and leaves the
    // file's bytes as they were.
    if (c.found == KeyFile::Key) {
      EXPECT_TRUE(ImplantDatabaseKey::FillEmpty(folder, key));
      EXPECT_EQ(key, "secret");
      EXPECT_EQ(zdtest::ReadFileBytes(path), "secret\n");
      continue;
    }
    // This covers the missing file too: FillEmpty does not stand in for LoadOrCreate and fails
    // when there is no file to fill.
    if (c.found != KeyFile::Empty) {
      EXPECT_FALSE(ImplantDatabaseKey::FillEmpty(folder, key));
      EXPECT_EQ(key, "untouched");
      continue;
    }
    // LoadOrCreate does not put a key into an empty file by itself; it fails and leaves the output
    // alone. Filling takes the separate call below.
    EXPECT_FALSE(ImplantDatabaseKey::LoadOrCreate(folder, key));
    EXPECT_EQ(key, "untouched");
    ASSERT_TRUE(ImplantDatabaseKey::FillEmpty(folder, key));
    EXPECT_EQ(key.size(), 64u);
    EXPECT_EQ(zdtest::ReadFileBytes(path), key + "\n");
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // One string is for a second fill, the other for an ordinary load afterwards; both have to
    // give the key that the first fill wrote.
    std::string again, loaded;
    ASSERT_TRUE(ImplantDatabaseKey::FillEmpty(folder, again));
    ASSERT_TRUE(ImplantDatabaseKey::LoadOrCreate(folder, loaded));
    EXPECT_EQ(again, key);
    EXPECT_EQ(loaded, key);
  }
  EXPECT_EQ(zdtest::ReadFileBytes(target), std::string(64, 'b') + "\n");
}

// --- business layer -------------------------------------------------------------------------

class ImplantCatalogueOperationsTest : public ImplantDatabaseTest {
 protected:
  void SetUp() override {
    // The base has to run first: it sets m_path, which Connect uses.
    ImplantDatabaseTest::SetUp();
    ASSERT_TRUE(Connect(m_db));
  }
  // Returns the whole catalogue. The result of the query is not checked, so the callers rely on
  // the size of the vector.
  ImplantVector All() {
    ImplantVector implants;
    m_db.SelectImplants(sImplantFilter(true), implants, -1, -1);
    return implants;
  }
  CImplantLibraryDataBase m_db;
};

TEST_F(ImplantCatalogueOperationsTest, CatalogueVersionsDecideWhetherAnImplantIsReplaced) {
  ASSERT_TRUE(m_db.AddImplant(Implant("Acme", "Fix", "A1", 10, 4, 3.5, true, "12")));
  // Versions are compared as numbers: as text, "3" would come after "12" and the implant would be
  // replaced. AddImplant returns true although it keeps the old entry, so the length of 10 is what
  // shows that nothing changed.
  EXPECT_TRUE(m_db.AddImplant(Implant("Acme", "Fix", "A1", 11, 4, 3.5, true, "3")));
  ASSERT_EQ(All().size(), 1u);
  EXPECT_EQ(All()[0].length, 10.0);
  EXPECT_TRUE(m_db.AddImplant(Implant("Acme", "Fix", "A1", 12, 4, 3.5, true, "13")));
  ASSERT_EQ(All().size(), 1u);
  EXPECT_EQ(All()[0].length, 12.0);
  EXPECT_EQ(All()[0].version, "13");
  // A user-made implant of an existing name is refused.
  ASSERT_TRUE(m_db.AddImplant(Implant("Me", "Mine", "U1", 8, 4, 4, false)));
  EXPECT_FALSE(m_db.AddImplant(Implant("Me", "Mine", "U1", 9, 4, 4, false)));
  EXPECT_EQ(All().size(), 2u);
}

TEST_F(ImplantCatalogueOperationsTest, DeletionCascadesAndRespectsCatalogueModels) {
  ASSERT_TRUE(m_db.AddImplant(Implant("Acme", "Fix", "A1")));
  ASSERT_TRUE(m_db.AddImplant(Implant("Acme", "Fix", "A2")));
  ASSERT_TRUE(m_db.AddImplant(Implant("Acme", "Other", "B1")));
  // The last argument says whether a catalogue model may be deleted. With false the call is
  // refused and all three implants stay.
  EXPECT_FALSE(m_db.DeleteImplant(Implant("Acme", "Fix", "A1"), false));
  EXPECT_EQ(All().size(), 3u);
  EXPECT_TRUE(m_db.DeleteImplant(Implant("Acme", "Fix", "A1"), true));
  EXPECT_TRUE(m_db.DeleteImplant(Implant("Acme", "Fix", "A2"), true));
  // Fix went with its last model, A2, while Other still has B1, so one brand is left. Deleting B1
  // then removes that brand and, with it, the manufacturer.
  EXPECT_EQ(zdtest::RawScalar(m_path, kTestDatabaseKey, "SELECT COUNT(*) FROM brand;"), "1");
  EXPECT_TRUE(m_db.DeleteImplant(Implant("Acme", "Other", "B1"), true));
  EXPECT_EQ(zdtest::RawScalar(m_path, kTestDatabaseKey, "SELECT COUNT(*) FROM manufacturer;"), "0");
  std::map<std::string, std::string> manufacturers;
  // With no manufacturer left the call returns false, so false here does not have to mean a failed
  // query.
  EXPECT_FALSE(m_db.GetManufacturers(manufacturers));
  EXPECT_TRUE(manufacturers.empty());
}

TEST_F(ImplantCatalogueOperationsTest, UpdatesRenamesAndFavourites) {
  ASSERT_TRUE(m_db.AddImplant(Implant("Me", "Mine", "U1", 8, 4, 4, false)));
  ASSERT_TRUE(m_db.AddImplant(Implant("Me", "Mine", "U2", 9, 4, 4, false)));
  ASSERT_TRUE(m_db.AddImplant(Implant("Acme", "Fix", "A1")));
  sImplant renamed = Implant("Me", "Mine", "U2", 7, 4, 4, false);
  // U2 is the name of another implant, so U1 cannot be renamed to it. With the name kept as U1,
  // the same change goes through, bringing the length 7 and the favourite mark.
  EXPECT_FALSE(m_db.UpdateUserImplant(Implant("Me", "Mine", "U1"), renamed));
  renamed.modelName = "U1";
  renamed.favorite = true;
  EXPECT_TRUE(m_db.UpdateUserImplant(Implant("Me", "Mine", "U1"), renamed));
  // A catalogue implant is refused here even when the old and new values are the same.
  EXPECT_FALSE(m_db.UpdateUserImplant(Implant("Acme", "Fix", "A1"), Implant("Acme", "Fix", "A1")));

  sImplant favourite = Implant("Acme", "Fix", "A1");
  favourite.favorite = true;
  EXPECT_TRUE(m_db.SetFavorite(favourite));
  ImplantVector favourites;
  ASSERT_TRUE(m_db.SelectFavorites(favourites));
  // U1 became a favourite through the update and A1 through SetFavorite.
  ASSERT_EQ(favourites.size(), 2u);
  sImplantFilter filter(true);
  filter.favorite = true;
  EXPECT_EQ(m_db.CountImplants(filter), 2u);

  std::string version;
  ASSERT_TRUE(m_db.SetManufacturerCustomData("Acme", "3"));
  ASSERT_TRUE(m_db.GetManufacturerCustomData("Acme", version));
  EXPECT_EQ(version, "3");
  EXPECT_FALSE(m_db.GetManufacturerCustomData("Nobody", version));
}

TEST_F(ImplantCatalogueOperationsTest, ContainsMatchesTakeWildcardsLiterally) {
  ASSERT_TRUE(m_db.AddImplant(Implant("Acme", "Fix", "a_b")));
  ASSERT_TRUE(m_db.AddImplant(Implant("Acme", "Fix", "axb")));
  ASSERT_TRUE(m_db.AddImplant(Implant("Acme", "Fix", "50%")));
  ASSERT_TRUE(m_db.AddImplant(Implant("Acme", "Fix", "O'Neil")));
  // Were _ taken as a wildcard, "a_b" would also match "axb" and count 2, and "%" would match all
  // four names instead of "50%" alone. The empty text is contained in each name, hence 4.
  const struct {
    const char* text;
    uint64_t count;
  } cases[] = {{"a_b", 1}, {"x", 1}, {"%", 1}, {"_", 1}, {"'", 1}, {"", 4}};
  for (const auto& c : cases) {
    sImplantFilter filter(true);
    filter.ignoreModel = false;
    filter.modelName = c.text;
    EXPECT_EQ(m_db.CountImplants(filter), c.count) << c.text;
  }
}

TEST_F(ImplantCatalogueOperationsTest, TransactionsPairUp) {
  EXPECT_FALSE(m_db.EndTransaction());
  EXPECT_TRUE(m_db.BeginTransaction());
  // Transactions do not nest: a second Begin is refused and the first stays open. One End
  // therefore closes it, and the next one has nothing to end.
  EXPECT_FALSE(m_db.BeginTransaction());
  // Adding inside the open transaction keeps it open (a savepoint, not a commit).
  EXPECT_TRUE(m_db.AddImplant(Implant("Acme", "Fix", "A1")));
  EXPECT_TRUE(m_db.EndTransaction());
  EXPECT_FALSE(m_db.EndTransaction());
  EXPECT_EQ(All().size(), 1u);
}

TEST(ImplantStatements, OrderingAndPagingText) {
  sImplantFilter filter(true);
  filter.orderByManufacturer = true;
  filter.orderByModel = true;
  filter.descending = true;
  // The arguments are the first row and then the number of rows: 20 and 10 give LIMIT 10 OFFSET
  // 20. Descending applies to each ordering column, and names are ordered in upper case.
  EXPECT_EQ(CBusinessLayer::OrderAndPaging(filter, 20, 10),
            " ORDER BY UPPER(manufacturer_name) DESC  , UPPER(model_name) DESC  LIMIT 10 OFFSET 20");
  // With no column chosen the rows are ordered by rowid, so pages are still cut from a defined
  // order.
  EXPECT_EQ(CBusinessLayer::OrderAndPaging(sImplantFilter(true), 0, 5),
            " ORDER BY model.rowid ASC  LIMIT 5 OFFSET 0");
  // A negative first row gives no text at all: the ordering asked for in the filter is dropped
  // together with the limit.
  EXPECT_EQ(CBusinessLayer::OrderAndPaging(filter, -1, 10), "");
  sImplantFilter lo(true), hi(true);
  // Equal bounds in both filters become "=", as for length 10. A bound set in hi alone becomes
  // "<=" and one set in lo alone ">=", as for the two diameters.
  lo.ignoreLength = hi.ignoreLength = false;
  lo.length = hi.length = 10;
  lo.ignoreDiameter = false;
  lo.diameter = 3;
  hi.ignoreApicalDiameter = false;
  hi.apicalDiameter = 4.5;
  EXPECT_EQ(CBusinessLayer::RangeConditions(lo, hi),
            " AND length = 10 AND apicaldiameter <= 4.5 AND diameter >= 3");
}

// A few thousand implants: every filter and ordering against the same selection made here.
class ImplantQueryTest : public ::testing::Test {
 protected:
  // Runs once for the whole suite, since adding 2000 implants for each test would be slow. The
  // tests share the result, so they may only read from it. s_all holds the same implants in the
  // order they were added and is what the expected results are computed from.
  static void SetUpTestSuite() {
    s_folder = new std::string(zdtest::MakeTempDir());
    s_db = new CImplantLibraryDataBase();
    ASSERT_TRUE(s_db->Connect(*s_folder + "/q.db", "anonymous", "", kTestDatabaseKey));
    s_all = new ImplantVector();
    const char* manufacturers[] = {"Acme", "beta", "Cortex", "delta"};
    s_db->BeginTransaction();
    for (int i = 0; i < 2000; ++i) {
      // The remainders spread the values independently: implant 57 is of beta, Brand1, Model57,
      // with length 8, diameter 4 and apical diameter 2.5. Every tenth is user-made. Sizes move in
      // steps of 0.5, which a double holds exactly, so the tests can compare them with ==.
      sImplant implant = Implant(manufacturers[i % 4], "Brand" + std::to_string(i % 7),
                                 "Model" + std::to_string(i), 6 + (i % 11), 3 + (i % 5) * 0.5,
                                 2.5 + (i % 3) * 0.5, i % 10 != 0);
      implant.favorite = i % 13 == 0;
      ASSERT_TRUE(s_db->AddImplant(implant));
      s_all->push_back(implant);
    }
    s_db->EndTransaction();
  }
  static void TearDownTestSuite() {
    delete s_db;
    delete s_all;
    delete s_folder;
  }
  template <typename Pred>
  static uint64_t Expected(Pred pred) {
    return static_cast<uint64_t>(std::count_if(s_all->begin(), s_all->end(), pred));
  }
  static std::string* s_folder;
  static CImplantLibraryDataBase* s_db;
  static ImplantVector* s_all;
};
std::string* ImplantQueryTest::s_folder = nullptr;
CImplantLibraryDataBase* ImplantQueryTest::s_db = nullptr;
ImplantVector* ImplantQueryTest::s_all = nullptr;

TEST_F(ImplantQueryTest, FiltersCountWhatTheySelect) {
  auto upper = [](std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
  };
  sImplantFilter exact(true);
  exact.ignoreManufacturer = false;
  exact.exactManufacturer = true;
  exact.manufacturerName = "beta";
  EXPECT_EQ(s_db->CountImplants(exact), Expected([](const sImplant& i) {
              return i.manufacturerName == "beta";
            }));
  sImplantFilter contains(true);
  contains.ignoreBrand = false;
  // Without an exact match a part of the name is enough. The brands run from Brand0 to Brand6, so
  // "d3" occurs in Brand3 alone.
  contains.brandName = "d3";
  EXPECT_EQ(s_db->CountImplants(contains), Expected([](const sImplant& i) {
              return i.brandName == "Brand3";
            }));
  sImplantFilter personal(true);
  // The condition is switched on with its value left as constructed, which selects the user-made
  // implants: those with i % 10 == 0, 200 out of 2000.
  personal.ignoreIsSystem = false;
  EXPECT_EQ(s_db->CountImplants(personal), 200u);
  sImplantFilter sized(true);
  sized.ignoreLength = sized.ignoreDiameter = false;
  // Length 8 means i % 11 == 2 and diameter 4 means i % 5 == 2, so both hold for i = 2, 57, 112
  // and so on up to 1982: 37 implants.
  sized.length = 8;
  sized.diameter = 4;
  EXPECT_EQ(s_db->CountImplants(sized), Expected([](const sImplant& i) {
              return i.length == 8 && i.diameter == 4;
            }));
  sImplantFilter lo(true), hi(true);
  lo.ignoreLength = hi.ignoreLength = false;
  lo.length = 7;
  hi.length = 9;
  // The length is bounded on both sides, inclusively, but the apical diameter from above only,
  // since lo goes on ignoring it.
  hi.ignoreApicalDiameter = false;
  hi.apicalDiameter = 3;
  EXPECT_EQ(s_db->CountImplantsInRange(lo, hi), Expected([](const sImplant& i) {
              return i.length >= 7 && i.length <= 9 && i.apicalDiameter <= 3;
            }));
  ImplantVector ranged;
  ASSERT_TRUE(s_db->SelectImplantsInRange(lo, hi, ranged, -1, -1));
  EXPECT_EQ(ranged.size(), s_db->CountImplantsInRange(lo, hi));
  (void)upper;
}

TEST_F(ImplantQueryTest, PagesFollowTheChosenOrder) {
  // Pairs the flags that ask the database for an order with the comparison that makes the same
  // order in memory.
  struct Case {
    const char* name;
    void (*set)(sImplantFilter&);
    bool (*less)(const sImplant&, const sImplant&);
  };
  auto upper = [](const std::string& s) {
    std::string u = s;
    // std::toupper is defined for values of unsigned char, while a plain char may be negative,
    // hence the inner cast.
    for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return u;
  };
  // The comparisons below become plain function pointers and so cannot capture anything. A static
  // variable can be used in them without a capture.
  static decltype(upper) U = upper;
  const Case cases[] = {
      {"manufacturer, model",
       [](sImplantFilter& f) { f.orderByManufacturer = f.orderByModel = true; },
       [](const sImplant& a, const sImplant& b) {
         // Upper case matters for the mixed spelling of the manufacturers: compared as they stand,
         // "Cortex" would come before "beta".
         return std::make_pair(U(a.manufacturerName), U(a.modelName)) <
                std::make_pair(U(b.manufacturerName), U(b.modelName));
       }},
      {"diameter, length, model",
       [](sImplantFilter& f) { f.orderByDiameter = f.orderByLength = f.orderByModel = true; },
       [](const sImplant& a, const sImplant& b) {
         return std::make_tuple(a.diameter, a.length, U(a.modelName)) <
                std::make_tuple(b.diameter, b.length, U(b.modelName));
       }},
      {"brand, apical, model",
       [](sImplantFilter& f) { f.orderByBrand = f.orderByApicalDiameter = f.orderByModel = true; },
       [](const sImplant& a, const sImplant& b) {
         // Apical diameter comes before brand although the flags are set the other way round: the
         // order of the columns is fixed by the query, not by the caller.
         return std::make_tuple(a.apicalDiameter, U(a.brandName), U(a.modelName)) <
                std::make_tuple(b.apicalDiameter, U(b.brandName), U(b.modelName));
       }},
  };
  for (const Case& c : cases) {
    for (bool descending : {false, true}) {
      sImplantFilter filter(true);
      c.set(filter);
      filter.descending = descending;
      ImplantVector expected = *s_all;
      std::stable_sort(expected.begin(), expected.end(), c.less);
      // Each case ends with the model name, which is unique, so there are no ties and reversing
      // the ascending list gives exactly the descending one.
      if (descending) std::reverse(expected.begin(), expected.end());
      ImplantVector page;
      // Goes to the layer directly because paging is needed here. The page starts at row 100, so
      // its row i is compared with element 100 + i.
      ASSERT_TRUE(s_db->GetLayer()->SelectImplants(filter, page, 100, 50));
      ASSERT_EQ(page.size(), 50u) << c.name;
      for (std::size_t i = 0; i < page.size(); ++i)
        EXPECT_EQ(page[i].modelName, expected[100 + i].modelName) << c.name << " row " << i;
    }
  }
  // The facade's vector query ignores paging.
  ImplantVector all;
  ASSERT_TRUE(s_db->SelectImplants(sImplantFilter(true), all, 0, 10));
  EXPECT_EQ(all.size(), 2000u);
}

}  // namespace
