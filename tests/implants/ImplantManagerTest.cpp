// The implant manager end to end in a temporary library folder: start-up, the keyed database,
// progress events, install, update (over local HTTP and FTP servers), remove, import and
// export of libraries, and the interrupted work kept for the next start.
#include <gtest/gtest.h>
#include <wx/log.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <set>

#include "ImplantManagerTestAccess.h"
#include "ImplantTestSupport.h"
#include "LocalServers.h"
#include "ScopedEnv.h"
#include "SmallFileSystem.h"
#include "TestData.h"
#include "appcore/constants/ProgramConstants.h"
#include "appcore/program/ProgramEvents.h"
#include "appcore/text/StringHelpers.h"
#include "common/ProgramPaths.h"
#include "implants/DataBaseManager.h"
#include "implants/ImplantDataSet.h"
#include "implants/database/DatabaseKey.h"
#include "implants/database/ImplantLibraryDataBase.h"
#include "implants/files/LibraryFiles.h"
#include "appcore/bridge/VoruzoVisuNotificationHandler.h"
#include "implants/manager/ImplantManager.h"
#include "implants/manager/ImplantModelMakerHook.h"
#include "implants/manager/ImplantWebUpdate.h"

namespace {

using namespace ZenaraDental;
namespace fs = std::filesystem;

using zdtest::WriteFileBytes;

// Records every event it is told, as the windows would receive them.
class Recorder : public ImplantObserver {
 public:
  void OnImplantEvent(wxCommandEvent& event) override {
    std::lock_guard<std::mutex> guard(m_lock);
    if (event.GetEventType() == zdEVT_IMPLANT_WORK_PROGRESS)
      m_events.push_back("progress " + std::to_string(event.GetInt()) + " " +
                         ToStdString(event.GetString()));
    else if (event.GetEventType() == zdEVT_IMPLANT_WORK_STARTED)
      m_events.push_back("started");
    else if (event.GetEventType() == zdEVT_IMPLANT_WORK_FINISHED)
      m_events.push_back("finished");
    else
      m_events.push_back("update available");
  }
  std::vector<std::string> Events() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_events;
  }
  bool Saw(const std::string& text) {
    for (const std::string& e : Events())
      if (e.find(text) != std::string::npos) return true;
    return false;
  }
  std::string LastStatus() {
    for (auto events = Events(); !events.empty(); events.pop_back())
      if (events.back().rfind("progress", 0) == 0)
        return events.back().substr(events.back().find(' ', 9) + 1);
    return std::string();
  }

 private:
  std::mutex m_lock;
  std::vector<std::string> m_events;
};

TEST(ImplantObservable, ProgressPercentAndObserverRegistration) {
  ImplantObservable subject;
  subject.SetProgress(0.0);  // nobody to tell
  subject.SetStatus(wxS("working"), false);
  subject.SetProgress(0.996, false);
  Recorder recorder;
  subject.AddObserver(&recorder);
  ASSERT_EQ(recorder.Events().size(), 1u);
  EXPECT_EQ(recorder.Events()[0], "progress 100 working");
  const struct {
    double fraction;
    const char* event;
  } cases[] = {{0.994, "progress 99 working"}, {1.0, "progress 100 working"}};
  for (const auto& c : cases) {
    subject.SetProgress(c.fraction);
    EXPECT_EQ(recorder.Events().back(), c.event);
  }
  subject.NotifyStarted();
  subject.NotifyUpdateAvailable();
  EXPECT_EQ(recorder.Events().back(), "update available");
  subject.RemoveObserver(&recorder);
  subject.NotifyFinished();
  EXPECT_EQ(recorder.Events().size(), 5u);
}

class ImplantManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wxLog::EnableLogging(false);
    m_library = zdtest::MakeTempDir() + "/Implant Library";
    fs::create_directories(m_library);
    m_manager = std::make_unique<CImplantManager>();
    ImplantManagerTestAccess::SetTransferTimeouts(*m_manager, 3, 2);
    m_manager->AddObserver(&m_recorder);
  }
  void TearDown() override {
    m_manager->RemoveObserver(&m_recorder);
    m_manager.reset();
    wxLog::EnableLogging(true);
  }
  bool Start() {
    EXPECT_TRUE(m_manager->SetLibraryPath(m_library));
    return m_manager->Initialize();
  }
  uint64_t Count() { return m_manager->CountImplants(sImplantFilter(true)); }
  std::string Installed(const std::string& name) {
    std::map<std::string, std::string> manufacturers;
    m_manager->GetManufacturers(manufacturers);
    auto found = manufacturers.find(name);
    return found == manufacturers.end() ? "<none>" : found->second;
  }
  // Runs one updater task to its end.
  void RunTask(const LibraryRequests& install, const std::string& source,
               const LibraryRequests& update, const std::vector<std::string>& remove,
               const std::string& import, const std::string& exportTo) {
    m_manager->StartUpdater(source, install, update, remove, import, exportTo);
    m_manager->StopThreads(false);
  }

  std::string m_library;
  std::unique_ptr<CImplantManager> m_manager;
  Recorder m_recorder;
};

TEST_F(ImplantManagerTest, StartUpImportsCatalogueFilesAndKeysTheDatabase) {
  EXPECT_FALSE(m_manager->SetLibraryPath(m_library + "/missing"));
  EXPECT_EQ(m_manager->GetLibraryPath(), "");
  for (const char* name : {"A", "B", "C"})
    WriteFileBytes(m_library + "/" + name + ".xml",
              zdtest::CatalogueText(name, "1", "Fix", {"name=\"M1\" lenght=\"10\""}));
  WriteFileBytes(m_library + "/broken.xml", "<implantfile");
  ASSERT_TRUE(Start());
  EXPECT_EQ(Count(), 3u);
  EXPECT_FALSE(m_manager->IsBusy());
  EXPECT_FALSE(fs::exists(m_library + "/A.xml"));
  EXPECT_TRUE(fs::exists(m_library + "/broken.xml"));  // tried again at the next start
  EXPECT_TRUE(m_recorder.Saw("Updating manufacturer data: 1/4"));
  EXPECT_TRUE(m_recorder.Saw("Updating manufacturer data: 4/4"));
  EXPECT_TRUE(m_recorder.Saw("progress 100 Updating data done"));
  EXPECT_EQ(m_recorder.Events().front(), "progress 0 ");
  EXPECT_EQ(m_recorder.Events()[1], "started");
  EXPECT_EQ(m_recorder.Events().back(), "finished");

  struct stat info {};
  ASSERT_EQ(::stat((m_library + "/" + ImplantDatabaseKey::kKeyFileName).c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  // The database opens with the installation key only.
  std::string key;
  ASSERT_TRUE(ImplantDatabaseKey::LoadOrCreate(m_library, key));
  EXPECT_EQ(zdtest::RawScalar(m_library + "/implantLibrary.db",
                              ImplantDatabaseKey::DatabaseKeyText(key),
                              "SELECT COUNT(*) FROM model;"),
            "3");
  EXPECT_EQ(zdtest::RawScalar(m_library + "/implantLibrary.db", "", "SELECT COUNT(*) FROM model;"),
            "<error>");
}

TEST_F(ImplantManagerTest, UnreadableDatabaseIsReportedAndLeavesTheManagerIdle) {
  WriteFileBytes(m_library + "/implantLibrary.db", std::string(4096, 'x'));
  std::string key;
  ASSERT_TRUE(ImplantDatabaseKey::LoadOrCreate(m_library, key));
  EXPECT_FALSE(Start());
  EXPECT_FALSE(m_manager->IsBusy());
  const auto events = m_recorder.Events();
  EXPECT_EQ(events[1], "started");
  EXPECT_NE(events[events.size() - 2].find("The implant data base cannot be read"),
            std::string::npos);
  EXPECT_EQ(events.back(), "finished");
  EXPECT_EQ(m_manager->CountImplants(sImplantFilter(true)), 0u);
}

// A folder in the data base's place is nothing a key could read: it is named as what it is, left
// alone, and not offered the rebuild.
TEST_F(ImplantManagerTest, AFolderInTheDataBasesPlaceIsNamedAndLeftAlone) {
  const std::string file = m_library + "/implantLibrary.db";
  fs::create_directories(file + "/inside");
  EXPECT_FALSE(Start());
  EXPECT_FALSE(m_manager->IsDataBaseDamaged());
  const std::string problem = ToStdString(m_manager->GetLibraryProblem());
  EXPECT_NE(problem.find("The implant data base cannot be used: " + file +
                         " is not a regular file. It is kept unchanged."),
            std::string::npos)
      << problem;
  EXPECT_FALSE(fs::exists(m_library + "/" + ImplantDatabaseKey::kKeyFileName));
  EXPECT_TRUE(fs::is_directory(file + "/inside"));
}

TEST_F(ImplantManagerTest, MissingKeyFileOfAnExistingDatabaseIsReportedAndNothingIsReplaced) {
  ASSERT_TRUE(Start());
  ASSERT_TRUE(m_manager->AddImplant(zdtest::Implant("Acme", "Fix", "A1")));
  m_manager->CloseDataBase();
  m_manager = std::make_unique<CImplantManager>();
  m_manager->AddObserver(&m_recorder);
  const std::string keyFile = m_library + "/" + ImplantDatabaseKey::kKeyFileName;
  std::string key;
  ASSERT_TRUE(ImplantDatabaseKey::LoadOrCreate(m_library, key));
  ASSERT_TRUE(fs::remove(keyFile));
  const std::string before = zdtest::ReadFileBytes(m_library + "/implantLibrary.db");

  EXPECT_FALSE(Start());
  EXPECT_TRUE(m_recorder.Saw("key file of the implant data base is missing"));
  EXPECT_FALSE(fs::exists(keyFile));
  EXPECT_EQ(zdtest::ReadFileBytes(m_library + "/implantLibrary.db"), before);
  // The key put back opens the same database, implant and all.
  WriteFileBytes(keyFile, key + "\n");
  fs::permissions(keyFile, fs::perms::owner_read | fs::perms::owner_write);
  m_manager = std::make_unique<CImplantManager>();
  ASSERT_TRUE(m_manager->SetLibraryPath(m_library));
  ASSERT_TRUE(m_manager->Initialize());
  EXPECT_EQ(Count(), 1u);
}

TEST_F(ImplantManagerTest, DatabaseUnderTheFormerFixedKeyIsRekeyedOnce) {
  {
    CImplantLibraryDataBase old;
    ASSERT_TRUE(old.Connect(m_library + "/implantLibrary.db", "anonymous", "", "fixed"));
    ASSERT_TRUE(old.AddImplant(zdtest::Implant("Acme", "Fix", "A1")));
  }
  ASSERT_TRUE(zdtest::RawExecute(m_library + "/implantLibrary.db", "fixed",
                                 "UPDATE user SET password = 'fixed';"));
  m_manager->SetArchivePassword("fixed");
  ASSERT_TRUE(Start());
  EXPECT_EQ(Count(), 1u);
  m_manager->CloseDataBase();
  EXPECT_EQ(zdtest::RawScalar(m_library + "/implantLibrary.db", "fixed", "SELECT 1 FROM user;"),
            "<error>");
  // The user row no longer carries the fixed secret; a new manager opens without it.
  CImplantManager again;
  again.SetArchivePassword("");
  ASSERT_TRUE(again.SetLibraryPath(m_library));
  ASSERT_TRUE(again.Initialize());
  EXPECT_EQ(again.CountImplants(sImplantFilter(true)), 1u);
}

// A database that opens with its key but lacks a column the catalogue uses: the start says so,
// with the path and the column, and leaves the file alone (no write is tried and blamed on the
// folder); the rebuild keeps every implant it can read, the personal one with its favourite,
// imports the catalogue files waiting in the folder and the program's starter catalogue (18
// implants), and keeps the damaged file beside the new.
TEST_F(ImplantManagerTest, ADamagedDatabaseIsSaidAtTheStartAndRebuiltKeepingPersonalImplants) {
  WriteFileBytes(m_library + "/Acme.xml",
                 zdtest::CatalogueText("Acme", "4", "Fix",
                                       {"name=\"A1\" lenght=\"10\"", "name=\"A2\" lenght=\"12\""}));
  ASSERT_TRUE(Start());
  sImplant own = zdtest::Implant("Mine", "Own", "P1", 11.5, 4.5, 3, false);
  own.favorite = true;
  ASSERT_TRUE(m_manager->AddImplant(own));
  m_manager->RemoveObserver(&m_recorder);
  m_manager = std::make_unique<CImplantManager>();
  m_manager->AddObserver(&m_recorder);
  const std::string file = m_library + "/implantLibrary.db";
  std::string key;
  ASSERT_TRUE(ImplantDatabaseKey::LoadOrCreate(m_library, key));
  ASSERT_TRUE(
      zdtest::DropColumn(file, ImplantDatabaseKey::DatabaseKeyText(key), "model", "template"));
  WriteFileBytes(m_library + "/Bolt.xml",
                 zdtest::CatalogueText("Bolt", "2", "Screw", {"name=\"B1\" lenght=\"8\""}));
  const std::string damaged = zdtest::ReadFileBytes(file);

  EXPECT_FALSE(Start());
  EXPECT_TRUE(m_manager->IsDataBaseDamaged());
  EXPECT_TRUE(m_recorder.Saw("The implant data base is damaged"));
  const std::string problem = ToStdString(m_manager->GetLibraryProblem());
  EXPECT_NE(problem.find(file), std::string::npos) << problem;
  EXPECT_NE(problem.find("the table \"model\" has no column \"template\""), std::string::npos)
      << problem;
  EXPECT_FALSE(m_manager->AddImplant(zdtest::Implant("Mine", "Own", "P2", 10, 4, 3, false)));
  EXPECT_EQ(ToStdString(m_manager->GetLibraryProblem()), problem);
  EXPECT_EQ(zdtest::ReadFileBytes(file), damaged);
  EXPECT_TRUE(fs::exists(m_library + "/Bolt.xml")) << "nothing imported into a damaged file";

  ASSERT_TRUE(m_manager->RebuildDataBase()) << ToStdString(m_manager->GetLibraryProblem());
  EXPECT_FALSE(m_manager->IsDataBaseDamaged());
  EXPECT_EQ(m_manager->GetLibraryProblem(), wxString());
  EXPECT_TRUE(m_recorder.Saw("implants kept from the damaged file: 3"));
  EXPECT_EQ(zdtest::ReadFileBytes(file + ".damaged"), damaged);
  EXPECT_FALSE(fs::exists(m_library + "/Bolt.xml"));
  EXPECT_EQ(Count(), 4u + 18u);
  EXPECT_EQ(Installed("Acme"), "4");
  EXPECT_EQ(Installed("Generic"), "1");
  sImplantFilter personal(true);
  personal.ignoreIsSystem = false;
  personal.isSystem = false;
  ImplantVector mine;
  ASSERT_TRUE(
      m_manager->GetDataBaseManager()->GetDataBase()->SelectImplants(personal, mine, -1, -1));
  ASSERT_EQ(mine.size(), 1u);
  EXPECT_EQ(mine[0].modelName, "P1");
  EXPECT_TRUE(mine[0].favorite);
  EXPECT_DOUBLE_EQ(mine[0].length, 11.5);
  EXPECT_TRUE(m_manager->AddImplant(zdtest::Implant("Mine", "Own", "P2", 10, 4, 3, false)));
  EXPECT_FALSE(m_manager->RebuildDataBase()) << "nothing to rebuild any more";
}

// A data base with one bad page (of 300 implants) is found at the start, said, kept as it is,
// and not written into; the rebuild keeps what can still be read and the damaged file beside
// the new one (and the starter catalogue). A file cut to nothing, or to fewer bytes than a data
// base has under any key, is no new data base either. A page that goes bad later is found by
// the first query that reads it, which takes the same path.
TEST_F(ImplantManagerTest, ADamagedPageOrACutFileIsFoundTakenAsDamagedAndRebuilt) {
  std::vector<std::string> implants;
  for (int i = 0; i < 300; ++i)
    implants.push_back("name=\"M" + std::to_string(i) + "\" lenght=\"" + std::to_string(8 + i % 9) +
                       "\"");
  WriteFileBytes(m_library + "/Acme.xml", zdtest::CatalogueText("Acme", "4", "Fix", implants));
  ASSERT_TRUE(Start());
  ASSERT_EQ(Count(), 300u);
  const std::string file = m_library + "/implantLibrary.db";
  const uint64_t size = fs::file_size(file);
  const auto restart = [this] {
    m_manager->RemoveObserver(&m_recorder);
    m_manager = std::make_unique<CImplantManager>();
    m_manager->AddObserver(&m_recorder);
    return Start();
  };
  m_manager->CloseDataBase();
  ASSERT_TRUE(zdtest::DamageBytes(file, size * 3 / 4, 200));
  const std::string damaged = zdtest::ReadFileBytes(file);
  EXPECT_FALSE(restart());
  EXPECT_TRUE(m_manager->IsDataBaseDamaged());
  EXPECT_TRUE(m_recorder.Saw("The implant data base is damaged"));
  const std::string problem = ToStdString(m_manager->GetLibraryProblem());
  EXPECT_NE(problem.find(file + " is damaged: its integrity check"), std::string::npos) << problem;
  EXPECT_FALSE(m_manager->AddImplant(zdtest::Implant("Mine", "Own", "P1", 10, 4, 3, false)));
  EXPECT_EQ(zdtest::ReadFileBytes(file), damaged);
  ASSERT_TRUE(m_manager->RebuildDataBase()) << ToStdString(m_manager->GetLibraryProblem());
  EXPECT_EQ(zdtest::ReadFileBytes(file + ".damaged"), damaged);
  const uint64_t kept = Count() - 18u;
  EXPECT_EQ(Installed("Generic"), "1");
  EXPECT_GT(kept, 0u);
  EXPECT_LE(kept, 300u);
  EXPECT_TRUE(m_manager->AddImplant(zdtest::Implant("Mine", "Own", "P1", 10, 4, 3, false)));

  // Cut to nothing or to a few bytes: damaged, not made anew (nor taken for a file under
  // another key).
  int copies = 1;
  for (const std::size_t size : {0, 20, 511}) {
    SCOPED_TRACE(size);
    const std::string cut = zdtest::ReadFileBytes(file).substr(0, size);
    m_manager->CloseDataBase();
    WriteFileBytes(file, cut);
    EXPECT_FALSE(restart());
    EXPECT_TRUE(m_manager->IsDataBaseDamaged());
    EXPECT_NE(ToStdString(m_manager->GetLibraryProblem())
                  .find("holds no implant data base (the file is " + std::to_string(size) +
                        " bytes long)"),
              std::string::npos)
        << ToStdString(m_manager->GetLibraryProblem());
    EXPECT_EQ(zdtest::ReadFileBytes(file), cut);
    ASSERT_TRUE(m_manager->RebuildDataBase());
    EXPECT_EQ(zdtest::ReadFileBytes(file + ".damaged-" + std::to_string(++copies)), cut);
    EXPECT_EQ(Count(), 18u) << "the starter catalogue";
  }

  // Bad while open: the query that meets it says so and the file is left alone.
  ASSERT_TRUE(m_manager->AddImplant(zdtest::Implant("Mine", "Own", "P2", 10, 4, 3, false)));
  std::string key;
  ASSERT_TRUE(ImplantDatabaseKey::LoadOrCreate(m_library, key));
  ASSERT_TRUE(zdtest::RawExecute(file, ImplantDatabaseKey::DatabaseKeyText(key),
                                 "UPDATE status SET status_comment = 'touched';"));
  ASSERT_TRUE(zdtest::DamageBytes(file, 1024, fs::file_size(file) - 1024));
  const std::string bad = zdtest::ReadFileBytes(file);
  EXPECT_FALSE(m_manager->IsDataBaseDamaged());
  EXPECT_EQ(Count(), 0u);
  EXPECT_TRUE(m_manager->IsDataBaseDamaged());
  EXPECT_NE(ToStdString(m_manager->GetLibraryProblem()).find("malformed"), std::string::npos)
      << ToStdString(m_manager->GetLibraryProblem());
  EXPECT_FALSE(m_manager->AddImplant(zdtest::Implant("Mine", "Own", "P3", 10, 4, 3, false)));
  EXPECT_EQ(zdtest::ReadFileBytes(file), bad);
  ASSERT_TRUE(m_manager->RebuildDataBase()) << ToStdString(m_manager->GetLibraryProblem());
  EXPECT_EQ(zdtest::ReadFileBytes(file + ".damaged-5"), bad);
}

// A data base that no key of the installation reads, whatever its size, is kept and offered the
// rebuild: cut inside a page it is said to be damaged; written over with bytes of its own size,
// or made under another installation's key, it is said to be damaged or made under another key,
// naming the key file. The rebuild keeps the file unchanged where its description says and takes
// in the starter catalogue again, whose library the user had removed: its implants come back.
// The file made under another key still opens with that key.
TEST_F(ImplantManagerTest, ADataBaseNoKeyReadsIsOfferedTheRebuildAndKeptAside) {
  const std::string starter = ProgramDataFile(Constants::ImplantLibrary::kStarterCatalogue);
  ASSERT_TRUE(fs::is_regular_file(starter)) << starter;
  // Another installation's library, under its own key.
  const std::string other = zdtest::MakeTempDir();
  {
    CImplantManager elsewhere;
    ASSERT_TRUE(elsewhere.SetLibraryPath(other));
    ASSERT_TRUE(elsewhere.Initialize());
    ASSERT_TRUE(elsewhere.AddImplant(zdtest::Implant("Mine", "Own", "P1", 11, 4, 3, false)));
  }
  std::string otherKey;
  ASSERT_TRUE(ImplantDatabaseKey::LoadOrCreate(other, otherKey));
  const std::string cannotBeRead = " cannot be read with the key file ";
  const struct {
    const char* name;
    std::function<void(const std::string& file)> damage;
    std::string said;
  } cases[] = {
      {"cut to 1,000 bytes", [](const std::string& file) { fs::resize_file(file, 1000); },
       " is damaged: the file is 1000 bytes long, not a whole number of the data base's "},
      {"written over with bytes of its own size",
       [](const std::string& file) {
         ASSERT_TRUE(zdtest::DamageBytes(file, 0, fs::file_size(file)));
       },
       cannotBeRead},
      {"made under another key",
       [&other](const std::string& file) {
         fs::copy_file(other + "/implantLibrary.db", file, fs::copy_options::overwrite_existing);
       },
       cannotBeRead},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    m_library = zdtest::MakeTempDir() + "/Implant Library";
    fs::create_directories(m_library);
    fs::copy_file(starter, m_library + "/" + fs::path(starter).filename().string());
    m_manager = std::make_unique<CImplantManager>();
    ASSERT_TRUE(Start());
    ASSERT_EQ(Installed("Generic"), "1");
    RunTask({}, "", {}, {"Generic"}, "", "");
    ASSERT_EQ(Count(), 0u) << "the starter catalogue's library removed";
    m_manager.reset();
    const std::string file = m_library + "/implantLibrary.db";
    c.damage(file);
    const std::string damaged = zdtest::ReadFileBytes(file);

    m_manager = std::make_unique<CImplantManager>();
    m_manager->AddObserver(&m_recorder);
    EXPECT_FALSE(Start());
    ASSERT_TRUE(m_manager->IsDataBaseDamaged());
    const std::string problem = ToStdString(m_manager->GetLibraryProblem());
    EXPECT_NE(problem.find(file + c.said), std::string::npos) << problem;
    if (c.said == cannotBeRead) {
      EXPECT_NE(problem.find(cannotBeRead + m_library + "/implantLibrary.key: it is damaged, or "
                                                        "it was made under another key"),
                std::string::npos)
          << problem;
    }
    EXPECT_NE(problem.find("It is kept unchanged"), std::string::npos) << problem;
    const std::string rebuild = ToStdString(m_manager->DescribeRebuild());
    for (const std::string& part : {"kept unchanged as " + file + ".damaged,",
                                    std::string("starter catalogue: its implants you had removed "
                                                "come back")})
      EXPECT_NE(rebuild.find(part), std::string::npos) << rebuild;
    EXPECT_FALSE(m_manager->AddImplant(zdtest::Implant("Mine", "Own", "P2", 10, 4, 3, false)));
    EXPECT_EQ(zdtest::ReadFileBytes(file), damaged);

    ASSERT_TRUE(m_manager->RebuildDataBase()) << ToStdString(m_manager->GetLibraryProblem());
    EXPECT_FALSE(m_manager->IsDataBaseDamaged());
    EXPECT_EQ(zdtest::ReadFileBytes(file + ".damaged"), damaged);
    EXPECT_TRUE(m_recorder.Saw("is kept as " + file + ".damaged"));
    EXPECT_EQ(Count(), 18u) << "the starter catalogue's implants are back";
    EXPECT_TRUE(m_manager->AddImplant(zdtest::Implant("Mine", "Own", "P2", 10, 4, 3, false)));
  }
  EXPECT_EQ(zdtest::RawScalar(m_library + "/implantLibrary.db.damaged",
                              ImplantDatabaseKey::DatabaseKeyText(otherKey),
                              "SELECT COUNT(*) FROM model;"),
            "1")
      << "the file made under another key is whole";
}

// The key file at fault is named. Missing or empty beside its data base, the data base cannot be
// read without the key it was made under: it is kept unchanged and offered the rebuild, which
// keeps it aside and writes a new key file; the old key still opens the kept file. A key file
// that is a link is refused: nothing is read through it, nothing is written in its place, and no
// rebuild is offered. An empty key file without a data base is given a key, and the data base is
// made.
TEST_F(ImplantManagerTest, AKeyFileAtFaultIsNamedAndItsDataBaseNeverLost) {
  const std::string elsewhere = zdtest::MakeTempDir() + "/implantLibrary.key";
  WriteFileBytes(elsewhere, std::string(64, 'a') + "\n");
  const struct {
    const char* name;
    std::function<void(const std::string& keyFile)> fault;
    std::string said;
    bool offered;
  } cases[] = {
      {"empty", [](const std::string& keyFile) { WriteFileBytes(keyFile, ""); },
       "its key file %s is empty, and the data base cannot be read without the key it was made "
       "under",
       true},
      {"only a line end", [](const std::string& keyFile) { WriteFileBytes(keyFile, "\n"); },
       "its key file %s is empty", true},
      {"missing", [](const std::string& keyFile) { fs::remove(keyFile); },
       "its key file %s is missing", true},
      {"a link to another key file",
       [&elsewhere](const std::string& keyFile) {
         fs::remove(keyFile);
         fs::create_symlink(elsewhere, keyFile);
       },
       "The key file %s of the implant data base", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    m_library = zdtest::MakeTempDir() + "/Implant Library";
    fs::create_directories(m_library);
    m_manager = std::make_unique<CImplantManager>();
    ASSERT_TRUE(Start());
    ASSERT_TRUE(m_manager->AddImplant(zdtest::Implant("Mine", "Own", "P1", 11, 4, 3, false)));
    m_manager.reset();
    const std::string file = m_library + "/implantLibrary.db";
    const std::string keyFile = m_library + "/" + ImplantDatabaseKey::kKeyFileName;
    std::string key;
    ASSERT_TRUE(ImplantDatabaseKey::LoadOrCreate(m_library, key));
    c.fault(keyFile);
    const std::string before = zdtest::ReadFileBytes(file);

    m_manager = std::make_unique<CImplantManager>();
    EXPECT_FALSE(Start());
    std::string said = c.said;
    said.replace(said.find("%s"), 2, keyFile);
    const std::string problem = ToStdString(m_manager->GetLibraryProblem());
    EXPECT_NE(problem.find(said), std::string::npos) << problem;
    EXPECT_EQ(problem.find("another key"), std::string::npos) << problem;
    EXPECT_EQ(zdtest::ReadFileBytes(file), before);
    EXPECT_EQ(m_manager->IsDataBaseDamaged(), c.offered);
    if (!c.offered) {
      EXPECT_NE(problem.find(file + " cannot be read"), std::string::npos) << problem;
      EXPECT_FALSE(m_manager->RebuildDataBase());
      EXPECT_TRUE(fs::is_symlink(keyFile));
      EXPECT_EQ(zdtest::ReadFileBytes(elsewhere), std::string(64, 'a') + "\n");
      EXPECT_EQ(zdtest::ReadFileBytes(file), before);
      continue;
    }
    EXPECT_NE(ToStdString(m_manager->DescribeRebuild()).find("a new key file is written"),
              std::string::npos)
        << ToStdString(m_manager->DescribeRebuild());
    ASSERT_TRUE(m_manager->RebuildDataBase()) << ToStdString(m_manager->GetLibraryProblem());
    EXPECT_EQ(zdtest::ReadFileBytes(file + ".damaged"), before);
    std::string fresh;
    ASSERT_TRUE(ImplantDatabaseKey::LoadOrCreate(m_library, fresh));
    EXPECT_NE(fresh, key);
    struct stat info {};
    ASSERT_EQ(::stat(keyFile.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_TRUE(m_manager->AddImplant(zdtest::Implant("Mine", "Own", "P2", 10, 4, 3, false)));
    EXPECT_EQ(zdtest::RawScalar(file + ".damaged", ImplantDatabaseKey::DatabaseKeyText(key),
                                "SELECT model_name FROM model;"),
              "P1");
  }

  // Without a data base, an empty key file holds nothing to lose: it is given a key (owner only)
  // and the data base is made under it.
  m_library = zdtest::MakeTempDir() + "/Implant Library";
  fs::create_directories(m_library);
  const std::string keyFile = m_library + "/" + ImplantDatabaseKey::kKeyFileName;
  WriteFileBytes(keyFile, "");
  m_manager = std::make_unique<CImplantManager>();
  ASSERT_TRUE(Start()) << ToStdString(m_manager->GetLibraryProblem());
  ASSERT_TRUE(m_manager->AddImplant(zdtest::Implant("Mine", "Own", "P1", 11, 4, 3, false)));
  std::string key;
  ASSERT_TRUE(ImplantDatabaseKey::LoadOrCreate(m_library, key));
  EXPECT_EQ(key.size(), 64u);
  struct stat info {};
  ASSERT_EQ(::stat(keyFile.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(zdtest::RawScalar(m_library + "/implantLibrary.db",
                              ImplantDatabaseKey::DatabaseKeyText(key),
                              "SELECT model_name FROM model;"),
            "P1");
}

// A data base cut to nothing while the library is open reads as an empty one: the first query
// that meets it takes it as damaged at once (its tables gone), closes it and writes nothing into
// it; the rebuild keeps the empty file aside.
TEST_F(ImplantManagerTest, ADataBaseCutToNothingWhileOpenIsTakenAsDamagedAtOnce) {
  ASSERT_TRUE(Start());
  ASSERT_TRUE(m_manager->AddImplant(zdtest::Implant("Mine", "Own", "P1", 11, 4, 3, false)));
  ASSERT_EQ(Count(), 1u);
  const std::string file = m_library + "/implantLibrary.db";
  fs::resize_file(file, 0);
  EXPECT_EQ(Count(), 0u);
  EXPECT_TRUE(m_manager->IsDataBaseDamaged());
  const std::string problem = ToStdString(m_manager->GetLibraryProblem());
  EXPECT_NE(problem.find(file + " is damaged: the tables it held when it opened are gone (the "
                                "file is now 0 bytes long)"),
            std::string::npos)
      << problem;
  EXPECT_FALSE(m_manager->AddImplant(zdtest::Implant("Mine", "Own", "P2", 10, 4, 3, false)));
  EXPECT_EQ(fs::file_size(file), 0u);
  ASSERT_TRUE(m_manager->RebuildDataBase()) << ToStdString(m_manager->GetLibraryProblem());
  EXPECT_EQ(fs::file_size(file + ".damaged"), 0u);
  EXPECT_TRUE(m_manager->AddImplant(zdtest::Implant("Mine", "Own", "P2", 10, 4, 3, false)));
}

TEST_F(ImplantManagerTest, InstallRemoveImportAndExportEndToEnd) {
  ASSERT_TRUE(Start());
  const std::string source = zdtest::MakeTempDir();
  WriteFileBytes(source + "/Acme/models/a1.impl", "model");
  WriteFileBytes(source + "/Acme.xml",
                 zdtest::ScrambleUpdateData(zdtest::CatalogueText("Acme", "5", "Fix",
                                                                  {"name=\"A1\" lenght=\"10\"",
                                                                   "name=\"A2\" lenght=\"12\""}),
                                            "k"));
  RunTask({{"Acme", {"5", ""}}, {"../evil", {"1", ""}}}, source, {}, {}, "", "");
  EXPECT_EQ(Count(), 2u);
  EXPECT_EQ(Installed("Acme"), "5");
  EXPECT_EQ(zdtest::ReadFileBytes(m_library + "/Acme/models/a1.impl"), "model");
  EXPECT_FALSE(m_recorder.LastStatus().find("finished") != std::string::npos);
  EXPECT_NE(m_recorder.LastStatus().find("../evil"), std::string::npos);

  // Personal implants: export writes an archive, import reads it back.
  const std::string exported = zdtest::MakeTempDir() + "/personal.zip";
  RunTask({}, "", {}, {}, "", exported);
  EXPECT_FALSE(fs::exists(exported));
  EXPECT_EQ(m_recorder.LastStatus(), "Cannot find any personal implant");
  ASSERT_TRUE(m_manager->AddImplant(zdtest::Implant("Me", "Mine", "U1", 9, 4, 4, false)));
  RunTask({}, "", {}, {}, "", exported);
  EXPECT_EQ(m_recorder.LastStatus(), "Finished exporting.");
  ASSERT_TRUE(fs::exists(exported));
  EXPECT_FALSE(fs::exists(m_library + "/userCatalog.xml"));

  ASSERT_TRUE(m_manager->DeleteImplant(zdtest::Implant("Me", "Mine", "U1")));
  EXPECT_FALSE(m_manager->HasPersonalImplants());
  const std::string importFolder = fs::path(exported).parent_path().string();
  RunTask({}, "", {}, {}, importFolder, "");
  EXPECT_EQ(m_recorder.LastStatus(), "Finished importing.");
  EXPECT_TRUE(m_manager->HasPersonalImplants());

  // Removal: the library and its folder go; an unknown one is named and its folder stays.
  fs::create_directories(m_library + "/Ghost");
  RunTask({}, "", {}, {"Acme", "Ghost"}, "", "");
  EXPECT_FALSE(fs::exists(m_library + "/Acme"));
  EXPECT_TRUE(fs::exists(m_library + "/Ghost"));
  EXPECT_EQ(Installed("Acme"), "<none>");
  EXPECT_EQ(m_recorder.LastStatus(), "Cannot delete: Ghost.");
}

// An installation whose catalogue is past what such a file may hold (sparse, so that nothing of
// it is written) fails saying so, with the file's size and the bound, as an import names a
// catalogue it leaves out; the other library of the request is installed all the same.
TEST_F(ImplantManagerTest, AnInstallationCatalogueTooLargeIsSaidWithItsSize) {
  ASSERT_TRUE(Start());
  const std::string source = zdtest::MakeTempDir();
  WriteFileBytes(
      source + "/Beta.xml",
      zdtest::ScrambleUpdateData(
          zdtest::CatalogueText("Beta", "1", "Fix", {"name=\"B1\" lenght=\"10\""}), "k"));
  fs::create_directories(source + "/Acme");
  fs::create_directories(source + "/Beta");
  for (const uint64_t size : {ImplantLibrary::kMaxScrambledBytes + 2, uint64_t{5} << 30}) {
    SCOPED_TRACE(size);
    WriteFileBytes(source + "/Acme.xml", "x");
    fs::resize_file(source + "/Acme.xml", size);
    EXPECT_FALSE(m_manager->InstallLibraries({{"Acme", {"5", ""}}, {"Beta", {"1", ""}}}, source));
    EXPECT_EQ(m_recorder.LastStatus(),
              "Error during the installation for \"Acme\" library: Acme.xml (it holds " +
                  std::to_string((size + (1u << 20) - 1) >> 20) +
                  " MB, more than the 32 MB a catalogue may hold)");
    EXPECT_EQ(Installed("Acme"), "<none>");
    EXPECT_EQ(Installed("Beta"), "1");
  }
  fs::remove(source + "/Acme.xml");
}

// A folder import takes one catalogue at a time and says at the end what it left out, by
// name: a catalogue protected with another password (the files after it are still imported),
// an archive of many large entries cut where the import's limit is reached, and a text that is
// no catalogue.
TEST_F(ImplantManagerTest, AnImportGoesOnPastWhatItCannotTakeAndNamesIt) {
  ASSERT_TRUE(Start());
  const std::string folder = zdtest::MakeTempDir();
  WriteFileBytes(folder + "/inner.xml",
                 zdtest::CatalogueText("Hidden", "1", "H", {"name=\"H1\" lenght=\"9\""}, false));
  ASSERT_EQ(std::system(("cd '" + folder + "' && zip -q -P other a.xml inner.xml && rm inner.xml")
                            .c_str()),
            0);
  WriteFileBytes(folder + "/b.xml",
                 zdtest::CatalogueText("Mine", "1", "Own", {"name=\"P1\" lenght=\"9\""}, false));
  WriteFileBytes(folder + "/c.xml", "not a catalogue");
  // Large entries that compress to almost nothing.
  std::vector<std::pair<std::string, std::string>> entries;
  const std::string filler(200 * 1024, ' ');
  for (int i = 0; i < 30; ++i)
    entries.emplace_back(
        "e" + std::to_string(100 + i) + ".xml",
        zdtest::CatalogueText("Big", "1", "B" + std::to_string(i),
                              {"name=\"M\" lenght=\"9\" comment=\"" + filler + "\""}, false));
  ASSERT_TRUE(zdtest::MakeZip(folder + "/d.zip", entries, ""));
  ImplantLibrary::CatalogueLimits limits;
  limits.importBytes = 1 << 20;
  ImplantManagerTestAccess::SetCatalogueLimits(*m_manager, limits);

  EXPECT_FALSE(m_manager->ImportPersonalImplants(folder));
  EXPECT_FALSE(m_manager->IsBusy());
  EXPECT_EQ(Installed("Hidden"), "<none>");
  EXPECT_EQ(Installed("Mine"), "1");
  // b.xml and five entries of about 200 KB fill the 1 MB.
  sImplantFilter big(true);
  big.ignoreManufacturer = false;
  big.exactManufacturer = true;
  big.manufacturerName = "Big";
  EXPECT_EQ(m_manager->CountImplants(big), 5u);
  EXPECT_EQ(m_recorder.LastStatus(),
            "Finished importing. Not imported: a.xml (it does not open with the library's "
            "password, or it is damaged); c.xml (it is not an implant catalogue the library can "
            "take); d.zip: e105.xml (the catalogues before it already hold the 1 MB one import "
            "may read; the import stopped there).");
}

// An archive of a thousand empty entries with names of a kilobyte: the status counts them and
// names the first few, each cut, instead of growing by every name; a folder that holds only a
// link to a catalogue and a pipe named like one says that it held nothing to import.
TEST_F(ImplantManagerTest, AnImportCountsWhatItLeftOutAndSaysWhenNothingWasFound) {
  ASSERT_TRUE(Start());
  const std::string folder = zdtest::MakeTempDir();
  std::vector<std::pair<std::string, std::string>> entries;
  for (int i = 0; i < 1000; ++i)
    entries.emplace_back(std::to_string(1000 + i) + std::string(1000, 'n') + ".xml", "");
  ASSERT_TRUE(zdtest::MakeZip(folder + "/many.zip", entries, ""));
  EXPECT_FALSE(m_manager->ImportPersonalImplants(folder));
  const std::string status = m_recorder.LastStatus();
  EXPECT_LT(status.size(), 1500u) << status.substr(0, 300);
  EXPECT_EQ(status.rfind("Finished importing. Not imported (1000 entries): many.zip: 1000nnn", 0),
            0u)
      << status.substr(0, 300);
  EXPECT_NE(status.find("nnn... (it is not an implant catalogue the library can take); many.zip: "
                        "1001nnn"),
            std::string::npos)
      << status.substr(0, 300);
  EXPECT_NE(status.find("; and 995 more."), std::string::npos) << status;
  EXPECT_EQ(status.find("1005nnn"), std::string::npos);

  const std::string other = zdtest::MakeTempDir();
  const std::string links = zdtest::MakeTempDir();
  WriteFileBytes(other + "/real.xml",
                 zdtest::CatalogueText("Linked", "1", "L", {"name=\"L1\" lenght=\"9\""}, false));
  fs::create_symlink(other + "/real.xml", links + "/linked.xml");
  ASSERT_EQ(::mkfifo((links + "/pipe.xml").c_str(), 0600), 0);
  EXPECT_FALSE(m_manager->ImportPersonalImplants(links));
  EXPECT_EQ(Installed("Linked"), "<none>");
  EXPECT_EQ(m_recorder.LastStatus(),
            "Nothing imported: no implant catalogue (a .xml or .zip file) was found in the "
            "folder " + links + ".");
}

// On a full disk (none left, or room for a few pages of the data base) a catalogue goes in whole
// or not at all, and each one left out is named with the disk as the reason; with room again
// the same import takes them all.
TEST_F(ImplantManagerTest, OnAFullDiskACatalogueGoesInWholeOrNotAtAllAndTheDiskIsSaid) {
  zdtest::SmallFileSystem disk;
  ZD_REQUIRE_SMALL_FILE_SYSTEM(disk);
  m_library = disk.Path() + "/Implant Library";
  fs::create_directories(m_library);
  ASSERT_TRUE(Start());
  const std::string folder = zdtest::MakeTempDir();
  const std::vector<std::string> makers = {"Alpha", "Beta", "Gamma", "Delta"};
  const std::size_t models = 300;
  for (const std::string& maker : makers) {
    std::vector<std::string> implants;
    for (std::size_t i = 0; i < models; ++i)
      implants.push_back("name=\"" + maker + "-" + std::to_string(i) + std::string(80, 'x') +
                         "\" lenght=\"9\"");
    WriteFileBytes(folder + "/" + maker + ".xml", zdtest::CatalogueText(maker, "1", "B", implants));
  }
  const auto countOf = [this](const std::string& maker) {
    sImplantFilter filter(true);
    filter.ignoreManufacturer = false;
    filter.exactManufacturer = true;
    filter.manufacturerName = maker;
    return m_manager->CountImplants(filter);
  };
  for (const std::uint64_t room : {std::uint64_t(0), std::uint64_t(8 * 4096), std::uint64_t(40 * 4096)}) {
    SCOPED_TRACE(room);
    ASSERT_TRUE(disk.LeaveFree(room));
    EXPECT_FALSE(m_manager->ImportPersonalImplants(folder));
    disk.Release();
    const std::string status = m_recorder.LastStatus();
    std::size_t leftOut = 0;
    for (const std::string& maker : makers) {
      const uint64_t count = countOf(maker);
      EXPECT_TRUE(count == 0 || count == models) << maker << " holds " << count << " implants";
      const bool named = status.find(maker + ".xml (the disk of the implant data base is full; "
                                             "nothing of it was kept)") != std::string::npos;
      EXPECT_EQ(named, count == 0) << maker << ": " << status;
      if (count == 0) ++leftOut;
    }
    if (room == 0) { EXPECT_EQ(leftOut, makers.size()) << status; }
    EXPECT_EQ(status.find("not an implant catalogue"), std::string::npos) << status;
  }
  EXPECT_TRUE(m_manager->ImportPersonalImplants(folder)) << m_recorder.LastStatus();
  EXPECT_EQ(m_recorder.LastStatus(), "Finished importing.");
  for (const std::string& maker : makers) EXPECT_EQ(countOf(maker), models) << maker;
}

// Whatever the work on a worker thread throws (here: no memory left while the catalogue goes
// into the data base) is said to the observers and ends the task, not the program; the
// manager is idle again and the next task runs.
TEST_F(ImplantManagerTest, AFailureThrownOnAWorkerIsReportedAndTheProgramGoesOn) {
  class ThrowingDataBase : public CImplantLibraryDataBase {
   public:
    // The second implant added fails, whichever of the catalogue's it is.
    bool AddImplant(const sImplant& implant) override {
      if (++m_adds == 2) throw std::bad_alloc();
      return CImplantLibraryDataBase::AddImplant(implant);
    }

   private:
    int m_adds = 0;
  };
  m_manager->SetDataBase(new ThrowingDataBase);
  ASSERT_TRUE(Start());
  const std::string folder = zdtest::MakeTempDir();
  WriteFileBytes(folder + "/a.xml",
                 zdtest::CatalogueText("Mine", "1", "Own",
                                       {"name=\"P1\" lenght=\"9\"", "name=\"P3\" lenght=\"9\""},
                                       false));
  RunTask({}, "", {}, {}, folder, "");
  EXPECT_FALSE(m_manager->IsBusy());
  EXPECT_EQ(m_recorder.Events().back(), "finished");
  EXPECT_EQ(m_recorder.LastStatus(), "The implant library stopped its work: not enough memory.");
  // The half-done import was undone, not left open: nothing of the catalogue is in the file
  // for any other reader, and the data base takes the next task.
  std::string key;
  ASSERT_TRUE(ImplantDatabaseKey::LoadOrCreate(m_library, key));
  const std::string file = m_library + "/implantLibrary.db";
  EXPECT_EQ(zdtest::RawScalar(file, ImplantDatabaseKey::DatabaseKeyText(key),
                              "SELECT COUNT(*) FROM model;"),
            "0");
  WriteFileBytes(folder + "/a.xml",
                 zdtest::CatalogueText("Mine", "2", "Own", {"name=\"P2\" lenght=\"9\""}, false));
  RunTask({}, "", {}, {}, folder, "");
  EXPECT_EQ(m_recorder.LastStatus(), "Finished importing.");
  EXPECT_EQ(Count(), 1u);
}

TEST_F(ImplantManagerTest, InterruptedRemovalsAreFinishedAtTheNextStart) {
  ASSERT_TRUE(Start());
  ASSERT_TRUE(m_manager->AddImplant(zdtest::Implant("Acme", "Fix", "A1")));
  m_manager->CloseDataBase();
  WriteFileBytes(m_library + "/deleteLibrary.tmp", "Acme\n");
  CImplantManager next;
  ASSERT_TRUE(next.SetLibraryPath(m_library));
  ASSERT_TRUE(next.Initialize());
  EXPECT_FALSE(fs::exists(m_library + "/deleteLibrary.tmp"));
  EXPECT_EQ(next.CountImplants(sImplantFilter(true)), 0u);
}

TEST_F(ImplantManagerTest, MeshesUseTheLibraryFolder) {
  ASSERT_TRUE(Start());
  std::string text;
  EXPECT_FALSE(m_manager->SaveImplantModel(0, 2, 1.5, text));
  ASSERT_TRUE(m_manager->SaveImplantModel(10, 2, 1.5, text));
  EXPECT_NE(text.find("<object3D"), std::string::npos);
  ASSERT_TRUE(m_manager->CreateImplantModelFile("unknown", 10, 2, 1.5, text));
  EXPECT_EQ(m_manager->GetTemplateFile(""), "");
  EXPECT_EQ(m_manager->MakeTemplateName(wxS("h"), wxS("b"), wxString()), wxS("h,b"));

  // The visualisation bridge asks the manager for a placed implant's surface.
  InstallImplantModelMaker(*m_manager);
  std::string reference = "unknown", file;
  VoruzoVisuNotificationHandler::GetInstance()->OnGetImplantModelFile(&reference, 10, 2, 1.5,
                                                                      &file);
  RemoveImplantModelMaker();
  EXPECT_NE(file.find("<object3D"), std::string::npos);
}

// --- web update -----------------------------------------------------------------------------

// A server tree: update.xml offering Acme version 2, and the two version steps of Acme.
void MakeServerTree(const std::string& root, bool hostileListing = false) {
  auto put = [&](const std::string& path, const std::string& text) {
    WriteFileBytes(root + "/" + path, zdtest::ScrambleUpdateData(text, "server key"));
  };
  put("update.xml",
      "<zedidu type=\"implantlibrary\" version=\"1.0\"><manufacturer name=\"Acme\" version=\"2\" "
      "size=\"3 MB\"/><manufacturer name=\"Other\" version=\"9\"/></zedidu>");
  // Version 0 is the first step of a library that is not installed yet.
  put("Acme/Acme_V_0.xml", zdtest::CatalogueText("Acme", "0", "Fix", {}));
  put("Acme/Acme_V_0/ImplList.xml", "<zedidu/>");
  put("Acme/Acme_V_1.xml", zdtest::CatalogueText("Acme", "1", "Fix", {"name=\"A1\" lenght=\"10\""}));
  put("Acme/Acme_V_2.xml", zdtest::CatalogueText("Acme", "2", "Fix", {"name=\"A2\" lenght=\"11\""}));
  put("Acme/Acme_V_1/ImplList.xml",
      "<zedidu><folder name=\"sub\"/><file name=\"a1.impl\"/><file name=\"empty.impl\"/></zedidu>");
  WriteFileBytes(root + "/Acme/Acme_V_1/a1.impl", "model one");
  WriteFileBytes(root + "/Acme/Acme_V_1/empty.impl", "");
  put("Acme/Acme_V_1/sub/ImplList.xml", "<zedidu><file name=\"deep.impl\"/></zedidu>");
  WriteFileBytes(root + "/Acme/Acme_V_1/sub/deep.impl", "deep");
  put("Acme/Acme_V_2/ImplList.xml",
      hostileListing ? "<zedidu><file name=\"../x\"/></zedidu>"
                     : "<zedidu><file name=\"a2.impl\"/></zedidu>");
  WriteFileBytes(root + "/Acme/Acme_V_2/a2.impl", "model two");
}

void WriteConfig(const std::string& library, const std::string& server) {
  WriteFileBytes(library + "/.config",
            "[CONFIG]\nserver=" + server + "\nusername=implants\npassword=pass word\n");
}

class ImplantWebUpdateTest : public ImplantManagerTest,
                             public ::testing::WithParamInterface<zdtest::LocalServer::Kind> {};

TEST_P(ImplantWebUpdateTest, VersionStepsAreDownloadedAndImported) {
  const std::string root = zdtest::MakeTempDir();
  MakeServerTree(root);
  zdtest::LocalServer server(GetParam(), root);
  ASSERT_GT(server.port(), 0) << "the local server did not start";
  WriteConfig(m_library, server.url(GetParam() == zdtest::LocalServer::Kind::Ftp ? "ftp" : "http"));
  ASSERT_TRUE(Start());

  std::map<std::string, std::pair<std::string, std::string>> offer;
  ASSERT_TRUE(m_manager->GetAvailableUpdates(offer));
  EXPECT_EQ(offer["Acme"], std::make_pair(std::string("2"), std::string("3 MB")));
  std::map<std::string, std::string> offered;
  EXPECT_FALSE(m_manager->CheckForUpdates(offered));  // nothing installed: nothing reported

  RunTask({}, "", {{"Acme", {"2", ""}}}, {}, "", "");
  EXPECT_EQ(m_recorder.LastStatus(), "Updating libraries done");
  EXPECT_EQ(Count(), 2u);
  EXPECT_EQ(Installed("Acme"), "2");
  EXPECT_EQ(zdtest::ReadFileBytes(m_library + "/Acme/a1.impl"), "model one");
  EXPECT_EQ(zdtest::ReadFileBytes(m_library + "/Acme/sub/deep.impl"), "deep");
  EXPECT_EQ(zdtest::ReadFileBytes(m_library + "/Acme/a2.impl"), "model two");
  EXPECT_TRUE(fs::exists(m_library + "/Acme/empty.impl"));
  EXPECT_FALSE(fs::exists(m_library + "/Acme/a1.impl.part"));

  // Installed "2.0" against offered "2" counts as another version (text comparison).
  EXPECT_FALSE(m_manager->CheckForUpdates(offered));
  ASSERT_TRUE(m_manager->GetDataBaseManager() != nullptr);
  {
    auto lock = m_manager->GetDataBaseManager()->LockDatabase();
    ASSERT_TRUE(m_manager->GetDataBaseManager()->GetDataBase()->SetManufacturerCustomData("Acme",
                                                                                         "2.0"));
  }
  EXPECT_TRUE(m_manager->CheckForUpdates(offered));
  EXPECT_EQ(offered["Acme"], "2");
}

INSTANTIATE_TEST_SUITE_P(HttpAndFtp, ImplantWebUpdateTest,
                         ::testing::Values(zdtest::LocalServer::Kind::Http,
                                           zdtest::LocalServer::Kind::Ftp));

TEST_F(ImplantManagerTest, HostileListingsAndFailedStepsImportNothing) {
  const std::string root = zdtest::MakeTempDir();
  MakeServerTree(root, true);
  zdtest::LocalServer server(zdtest::LocalServer::Kind::Http, root);
  ASSERT_GT(server.port(), 0);
  WriteConfig(m_library, server.url("http"));
  ASSERT_TRUE(Start());
  RunTask({}, "", {{"Acme", {"2", ""}}, {"../Acme", {"2", ""}}}, {}, "", "");
  EXPECT_EQ(Count(), 0u);
  EXPECT_FALSE(fs::exists(fs::path(m_library).parent_path() / "x"));
  EXPECT_EQ(m_recorder.LastStatus(), "Cannot update: ../Acme, Acme.");
}

TEST(ImplantWebFTP, StalledServerTimesOutAndStopAborts) {
  zdtest::LocalServer stall(zdtest::LocalServer::Kind::Stall, "");
  ASSERT_GT(stall.port(), 0);
  UpdateContext context;
  context.config = {{"server", stall.url("http")}, {"username", "u"}, {"password", "p"}};
  context.libraryPath = zdtest::MakeTempDir();
  context.connectTimeout = 2;
  context.stallTimeout = 1;
  const auto start = std::chrono::steady_clock::now();
  std::string text;
  EXPECT_FALSE(GetUpdateDescription(context, text));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));

  std::atomic<bool> stop{true};
  context.stop = &stop;
  context.stallTimeout = 60;
  ImplantWebFTP web(context);
  const auto aborted = std::chrono::steady_clock::now();
  EXPECT_FALSE(web.DownloadFile("x.impl", "x.impl"));
  EXPECT_LT(std::chrono::steady_clock::now() - aborted, std::chrono::seconds(20));
  EXPECT_FALSE(fs::exists(context.libraryPath + "/x.impl"));
  EXPECT_FALSE(fs::exists(context.libraryPath + "/x.impl.part"));

  UpdateContext noCredentials;
  noCredentials.config = {{"server", stall.url("http")}};
  EXPECT_FALSE(ImplantWebFTP(noCredentials).HasHandle());
}

TEST(ImplantWebFTP, VersionLoopIsCappedAndEqualVersionsNeedNoTransfer) {
  UpdateContext context;  // no server at all: any transfer would fail
  std::vector<std::string> texts;
  EXPECT_TRUE(DownloadManufacturerVersions(texts, "3", "Acme", context, "3"));
  EXPECT_TRUE(texts.empty());
  EXPECT_FALSE(DownloadManufacturerVersions(texts, "0", "Acme", context, "5000"));
  EXPECT_FALSE(DownloadManufacturerVersions(texts, "-1", "../Acme", context, "2"));
  // Versions beyond any real one are refused before their steps are counted (the difference
  // once overflowed and slipped under the cap).
  for (const char* offered : {"9223372036854775807", "99999999999999999999", "1000000001"})
    EXPECT_FALSE(DownloadManufacturerVersions(texts, "-1", "Acme", context, offered)) << offered;
  EXPECT_FALSE(DownloadManufacturerVersions(texts, "-9223372036854775807", "Acme", context, "1"));
  EXPECT_TRUE(texts.empty());
}

TEST(ImplantWebFTP, TextsFilesAndStepsBeyondTheLimitsAreDroppedAndAFailedStepLeavesNothing) {
  const std::string root = zdtest::MakeTempDir();
  auto put = [&](const std::string& path, const std::string& text) {
    WriteFileBytes(root + "/" + path, zdtest::ScrambleUpdateData(text, "k"));
  };
  put("big.xml", std::string(8192, 'x'));
  WriteFileBytes(root + "/big.impl", std::string(8192, 'y'));
  // Step 0 misses a file; step 1 holds two files of 3000 bytes.
  put("Acme/Acme_V_0.xml", zdtest::CatalogueText("Acme", "0", "Fix", {}));
  put("Acme/Acme_V_0/ImplList.xml",
      "<zedidu><file name=\"a0.impl\"/><file name=\"missing.impl\"/><folder name=\"sub\"/>"
      "</zedidu>");
  WriteFileBytes(root + "/Acme/Acme_V_0/a0.impl", "model");
  put("Acme/Acme_V_0/sub/ImplList.xml", "<zedidu><file name=\"s.impl\"/></zedidu>");
  WriteFileBytes(root + "/Acme/Acme_V_0/sub/s.impl", "sub");
  put("Acme/Acme_V_1.xml", zdtest::CatalogueText("Acme", "1", "Fix", {}));
  put("Acme/Acme_V_1/ImplList.xml",
      "<zedidu><folder name=\"meshes\"/><file name=\"f1.impl\"/></zedidu>");
  WriteFileBytes(root + "/Acme/Acme_V_1/f1.impl", std::string(3000, '1'));
  put("Acme/Acme_V_1/meshes/ImplList.xml", "<zedidu><file name=\"f2.impl\"/></zedidu>");
  WriteFileBytes(root + "/Acme/Acme_V_1/meshes/f2.impl", std::string(3000, '2'));
  zdtest::LocalServer server(zdtest::LocalServer::Kind::Http, root);
  ASSERT_GT(server.port(), 0);
  UpdateContext context;
  context.config = {{"server", server.url("http")}, {"username", "u"}, {"password", "p"}};
  context.libraryPath = zdtest::MakeTempDir();
  context.maxTextBytes = 4096;
  context.maxFileBytes = 4096;
  ImplantWebFTP web(context);
  std::string text;
  EXPECT_FALSE(web.GetText("big.xml", text));
  EXPECT_FALSE(web.DownloadFile("big.impl", "big.impl"));
  EXPECT_FALSE(fs::exists(context.libraryPath + "/big.impl"));
  EXPECT_FALSE(fs::exists(context.libraryPath + "/big.impl.part"));
  context.maxTextBytes = context.maxFileBytes = 1 << 20;
  ASSERT_TRUE(web.GetText("big.xml", text));
  EXPECT_EQ(text.size(), 8192u);

  // The failed step takes the library folder and its sub-folder it made with it.
  std::vector<std::string> texts;
  EXPECT_FALSE(DownloadManufacturerVersions(texts, "-1", "Acme", context, "0"));
  EXPECT_FALSE(fs::exists(context.libraryPath + "/Acme"));
  EXPECT_TRUE(fs::is_directory(context.libraryPath));

  // Each file fits the file limit, both together not the step's; a library folder that was
  // there before the step stays.
  context.maxFileBytes = 4096;
  context.maxStepBytes = 5000;
  fs::create_directories(context.libraryPath + "/Acme");
  EXPECT_FALSE(DownloadManufacturerVersions(texts, "0", "Acme", context, "1"));
  EXPECT_TRUE(fs::is_directory(context.libraryPath + "/Acme"));
  EXPECT_TRUE(fs::is_empty(context.libraryPath + "/Acme"));
  EXPECT_TRUE(texts.empty());
  context.maxStepBytes = 6000;
  ASSERT_TRUE(DownloadManufacturerVersions(texts, "0", "Acme", context, "1"));
  EXPECT_EQ(zdtest::ReadFileBytes(context.libraryPath + "/Acme/meshes/f2.impl").size(), 3000u);
  EXPECT_EQ(texts.size(), 1u);
}

}  // namespace

// A server whose listings never end, made of folders that link to themselves: every listing
// of step 1 names a file and three folders (a tree without end), every listing of step 2 one
// folder (a chain without end), every listing of step 3 five files; the one listing of step 4
// names thirty files.
void MakeEndlessServer(const std::string& root) {
  auto put = [&](const std::string& path, const std::string& text) {
    WriteFileBytes(root + "/" + path, zdtest::ScrambleUpdateData(text, "k"));
  };
  put("update.xml", "<zedidu><manufacturer name=\"Acme\" version=\"2\"/></zedidu>");
  for (int step = 0; step <= 4; ++step)
    put("Acme/Acme_V_" + std::to_string(step) + ".xml",
        zdtest::CatalogueText("Acme", std::to_string(step), "Fix", {}));
  put("Acme/Acme_V_0/ImplList.xml", "<zedidu/>");
  put("Acme/Acme_V_1/ImplList.xml",
      "<zedidu><file name=\"m.impl\"/><folder name=\"a\"/><folder name=\"b\"/>"
      "<folder name=\"c\"/></zedidu>");
  WriteFileBytes(root + "/Acme/Acme_V_1/m.impl", "model");
  for (const char* link : {"a", "b", "c"})
    fs::create_directory_symlink(".", root + "/Acme/Acme_V_1/" + link);
  put("Acme/Acme_V_2/ImplList.xml", "<zedidu><folder name=\"d\"/></zedidu>");
  fs::create_directory_symlink(".", root + "/Acme/Acme_V_2/d");
  std::string five = "<zedidu>";
  for (int i = 0; i < 5; ++i) {
    five += "<file name=\"f" + std::to_string(i) + ".impl\"/>";
    WriteFileBytes(root + "/Acme/Acme_V_3/f" + std::to_string(i) + ".impl", "f");
  }
  put("Acme/Acme_V_3/ImplList.xml", five + "</zedidu>");
  std::string thirty = "<zedidu>";
  for (int i = 0; i < 30; ++i) {
    thirty += "<file name=\"g" + std::to_string(i) + ".impl\"/>";
    WriteFileBytes(root + "/Acme/Acme_V_4/g" + std::to_string(i) + ".impl", "g");
  }
  put("Acme/Acme_V_4/ImplList.xml", thirty + "</zedidu>");
}

// The folders of one version step are followed only so deep, their listings only so long and
// the step makes only so many requests; past a limit the step is refused with the reason and
// leaves nothing behind.
TEST(ImplantWebFTP, EndlessListingsAreRefusedPastTheStepsLimits) {
  zdtest::ImplantLogCapture log;
  const std::string root = zdtest::MakeTempDir();
  MakeEndlessServer(root);
  zdtest::LocalServer server(zdtest::LocalServer::Kind::Http, root);
  ASSERT_GT(server.port(), 0);
  const struct {
    const char* name;
    int step;
    int depth;
    uint64_t entries, requests;
    const char* refusal;
  } cases[] = {
      {"tree, requests", 1, 100, 100000, 30, "version 1: it needs more than 30 requests"},
      {"tree, entries", 1, 100, 20, 100000,
       "version 1: its listings name more than 20 files and folders"},
      {"chain, depth", 2, 5, 100000, 100000, "version 2: its folders lie deeper than 5 levels"},
      {"chain, default limits", 2, UpdateContext().maxFolderDepth, UpdateContext().maxStepEntries,
       UpdateContext().maxStepRequests, "version 2: its folders lie deeper than 12 levels"},
      {"five files within the limits", 3, 0, 5, 6, ""},
      // Refused on its listing: with room for one request after it, a walk that counted the
      // entries as it downloaded them would pass the request bound first.
      {"one listing longer than the bound", 4, 0, 20, 2,
       "version 4: its listings name more than 20 files and folders"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    UpdateContext context;
    context.config = {{"server", server.url("http")}, {"username", "u"}, {"password", "p"}};
    context.libraryPath = zdtest::MakeTempDir();
    context.maxFolderDepth = c.depth;
    context.maxStepEntries = c.entries;
    context.maxStepRequests = c.requests;
    std::vector<std::string> texts;
    std::string refusal;
    const bool done = DownloadManufacturerVersions(texts, std::to_string(c.step - 1), "Acme",
                                                   context, std::to_string(c.step), &refusal);
    EXPECT_EQ(refusal, c.refusal);
    EXPECT_EQ(done, std::string(c.refusal).empty());
    EXPECT_EQ(fs::exists(context.libraryPath + "/Acme"), done) << "a refused step leaves nothing";
  }
}

// The manager's update of a library whose server folders chain without end: refused at the
// default depth, named with the reason in the last status, nothing imported.
TEST_F(ImplantManagerTest, AnUpdateWhoseFoldersNeverEndIsRefusedWithTheReason) {
  const std::string root = zdtest::MakeTempDir();
  MakeEndlessServer(root);
  fs::remove(root + "/Acme/Acme_V_1/ImplList.xml");
  fs::remove_all(root + "/Acme/Acme_V_1");
  fs::create_directory_symlink("Acme_V_2", root + "/Acme/Acme_V_1");
  zdtest::LocalServer server(zdtest::LocalServer::Kind::Http, root);
  ASSERT_GT(server.port(), 0);
  WriteConfig(m_library, server.url("http"));
  ASSERT_TRUE(Start());
  RunTask({}, "", {{"Acme", {"2", ""}}}, {}, "", "");
  EXPECT_EQ(Installed("Acme"), "<none>");
  EXPECT_FALSE(fs::exists(m_library + "/Acme/d")) << "the refused step leaves nothing";
  EXPECT_EQ(m_recorder.LastStatus(),
            "Cannot update: Acme (version 1: its folders lie deeper than 12 levels).");
}

// The program starts the catalogue when its window shows and stops it first at exit.
TEST_F(ImplantManagerTest, CatalogueStartsOnItsThreadAndStopsWithItsDatabaseClosed) {
  ASSERT_TRUE(m_manager->SetLibraryPath(m_library));
  StartImplantCatalogue(*m_manager);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!m_recorder.Saw("finished") && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(m_recorder.Saw("finished"));
  ASSERT_TRUE(m_manager->AddImplant(zdtest::Implant("Acme", "Fix", "A1", 10, 4, 4, false)));
  std::string reference = "unknown", file;
  VoruzoVisuNotificationHandler::GetInstance()->OnGetImplantModelFile(&reference, 10, 2, 1.5,
                                                                      &file);
  EXPECT_NE(file.find("<object3D"), std::string::npos) << "the bridge asks the catalogue";

  StopImplantCatalogue(*m_manager);
  EXPECT_TRUE(m_manager->IsExiting());
  EXPECT_FALSE(m_manager->IsBusy());
  file.clear();
  VoruzoVisuNotificationHandler::GetInstance()->OnGetImplantModelFile(&reference, 10, 2, 1.5,
                                                                      &file);
  EXPECT_EQ(file, "") << "the bridge no longer reaches a stopped catalogue";
  // The database is closed: nothing more is written to it.
  EXPECT_FALSE(m_manager->AddImplant(zdtest::Implant("Acme", "Fix", "A2", 11, 4, 4, false)));
}

// A fresh install has no installer settings: the library lives in the user's data folder, made
// on first use; an installer's "AppDataPath" wins; a folder that cannot be made is named.
TEST(ImplantLibraryFolder, ComesFromTheDataPathAndAFolderThatCannotBeMadeIsNamed) {
  wxLog::EnableLogging(false);
  const std::string root = zdtest::MakeTempDir();
  zdtest::WriteFileBytes(root + "/machine-installed/ZEDIDU/Classes.conf",
                         "AppDataPath=" + root + "/installed\n");
  zdtest::WriteFileBytes(root + "/a-file", "not a folder");
  const struct {
    const char* machine;   // the machine configuration folder under root
    const char* dataHome;  // XDG_DATA_HOME under root, or null for none
    const char* library;   // the library folder expected under root, or null for a failure
  } cases[] = {
      {"machine-empty", "data", "data/ZEDIDU/Morvantis/Implant Library"},
      {"machine-empty", nullptr, "home/.local/share/ZEDIDU/Morvantis/Implant Library"},
      {"machine-installed", "data", "installed/Implant Library"},
      {"machine-empty", "a-file", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.machine) + " " + (c.dataHome ? c.dataHome : "(no XDG_DATA_HOME)"));
    const std::string machine = root + "/" + c.machine;
    fs::create_directories(machine);
    const std::string dataHome = c.dataHome ? root + "/" + c.dataHome : std::string();
    zdtest::ScopedEnv machineEnv("ZD_MACHINE_CONFIG_DIR", machine.c_str());
    zdtest::ScopedEnv dataEnv("XDG_DATA_HOME", c.dataHome ? dataHome.c_str() : nullptr);
    zdtest::ScopedEnv homeEnv("HOME", (root + "/home").c_str());
    CImplantManager manager;
    const sImplant acme = zdtest::Implant("Acme", "Basic", "B10", 10, 3, 4, false);
    if (c.library == nullptr) {
      EXPECT_FALSE(manager.Initialize());
      EXPECT_FALSE(manager.AddImplant(acme));
      const std::string problem = ToStdString(manager.GetLibraryProblem());
      EXPECT_NE(problem.find(dataHome + "/ZEDIDU/Morvantis/Implant Library"), std::string::npos)
          << problem;
      continue;
    }
    const std::string expected = root + "/" + c.library;
    ASSERT_TRUE(manager.Initialize()) << ToStdString(manager.GetLibraryProblem());
    EXPECT_EQ(manager.GetLibraryPath(), expected);
    EXPECT_TRUE(fs::exists(expected + "/implantLibrary.db"));
    EXPECT_TRUE(manager.AddImplant(acme));
    EXPECT_EQ(manager.CountImplants(sImplantFilter(true)), 1u);
    EXPECT_EQ(manager.GetLibraryProblem(), wxString());
    manager.CloseDataBase();
  }
  wxLog::EnableLogging(true);
}

#ifdef ZD_DEMO_CATALOGUE_TOOL
// What scripts/run.sh does for the demo on a fresh install: the installer puts the starter
// catalogue into the library folder of the data path, and the manager's start imports it: a
// handful of plainly generic cylindrical and tapered implants of common sizes.
TEST(ImplantLibraryFolder, TheDemoStarterCatalogueIsImportedAtTheNextStart) {
  wxLog::EnableLogging(false);
  const std::string root = zdtest::MakeTempDir();
  fs::create_directories(root + "/machine");
  zdtest::ScopedEnv machineEnv("ZD_MACHINE_CONFIG_DIR", (root + "/machine").c_str());
  zdtest::ScopedEnv dataEnv("XDG_DATA_HOME", (root + "/data").c_str());
  ASSERT_EQ(std::system(ZD_DEMO_CATALOGUE_TOOL " > /dev/null"), 0);
  const std::string library = root + "/data/ZEDIDU/Morvantis/Implant Library";
  EXPECT_TRUE(fs::exists(library + "/GenericStarterCatalogue.xml"));

  CImplantManager manager;
  ASSERT_TRUE(manager.Initialize()) << ToStdString(manager.GetLibraryProblem());
  EXPECT_FALSE(fs::exists(library + "/GenericStarterCatalogue.xml")) << "imported and removed";
  std::map<std::string, std::string> manufacturers;
  ASSERT_TRUE(manager.GetManufacturers(manufacturers));
  EXPECT_EQ(manufacturers, (std::map<std::string, std::string>{{"Generic", "1"}}));
  DataModule::ImplantDataSet* all = manager.SelectImplants(0, 1000);
  ASSERT_NE(all, nullptr);
  DataModule::ImplantManufacturerCollection makers;
  ASSERT_TRUE(all->GetManufacturers(makers));
  ASSERT_EQ(makers.Count(), 1u);
  DataModule::ImplantBrandCollection brands;
  ASSERT_TRUE(all->GetBrands(makers.First(), brands));
  std::set<std::string> brandNames;
  int implants = 0, tapered = 0;
  for (DataModule::ImplantBrandDataRow* brand : brands) {
    brandNames.insert(brand->name.GetValue());
    DataModule::ImplantModelCollection models;
    ASSERT_TRUE(all->GetModels(brand, models));
    for (DataModule::ImplantModelDataRow* model : models) {
      SCOPED_TRACE(model->name.GetValue());
      ++implants;
      EXPECT_GE(model->upperDiameter.GetValue(), 3.3);
      EXPECT_LE(model->upperDiameter.GetValue(), 5.0);
      EXPECT_GE(model->length.GetValue(), 8.0);
      EXPECT_LE(model->length.GetValue(), 14.0);
      EXPECT_LE(model->lowerDiameter.GetValue(), model->upperDiameter.GetValue());
      tapered += model->lowerDiameter.GetValue() < model->upperDiameter.GetValue();
      EXPECT_TRUE(model->isSystem.GetValue()) << "a catalogue implant, not a personal one";
    }
  }
  EXPECT_EQ(brandNames, (std::set<std::string>{"Cylindrical", "Tapered"}));
  EXPECT_GE(implants, 10);
  EXPECT_GT(tapered, 0);
  manager.CloseDataBase();
  wxLog::EnableLogging(true);
}
#endif
