/*
 * Runs the implant library: it picks the library folder, opens the data base under the key kept
 * beside it, and carries out installs, updates, removals, imports and exports while telling
 * observers the status and progress. Initialize prepares the folder, the settings, the data base
 * and the waiting work in that order; StartUpdater then runs the tasks the user asks for on a
 * worker thread. Catalogue texts from installs, downloads and folder imports meet in
 * ImportCatalogueText. The threads share the data base under the database manager's lock, a stop
 * flag read between items, and a damage state that OpenDataBase and CheckDamage set and
 * RebuildDataBase acts on.
 */
#include "implants/manager/ImplantManager.h"

#include <vtkPolyData.h>
#include <wx/intl.h>
#include <wx/log.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <new>

#include "appcore/config/MachineSettings.h"
#include "appcore/constants/ProgramConstants.h"
#include "appcore/program/ProgramEvents.h"
#include "appcore/text/StringHelpers.h"
#include "common/FileReplacement.h"
#include "common/ProgramPaths.h"
#include "common/RegularFile.h"
#include "dataaccess/xmlcodec/ImplantXmlDataAdapter.h"
#include "implants/DataBaseManager.h"
#include "implants/ImplantDataSet.h"
#include "implants/ImplantLog.h"
#include "implants/database/BusinessLayer.h"
#include "implants/database/DatabaseKey.h"
#include "implants/database/ImplantLibraryDataBase.h"
#include "implants/manager/ImplantWebUpdate.h"
#include "implants/mesh/ImplantMeshes.h"

namespace ZenaraDental {

namespace fs = std::filesystem;
using namespace DataModule;
using ImplantLibrary::ChildPath;

namespace {

// The starter catalogue of the program's data folder; empty where it has none.
std::string StarterCatalogue() {
  const std::string starter = ProgramDataFile(Constants::ImplantLibrary::kStarterCatalogue);
  return !starter.empty() && IsRegularFile(starter) ? starter : std::string();
}
// These names are relative to the library folder and tie one run of the program to the next. With
// another data base name an existing file would no longer be found and a new one would be made
// beside it; the two ".tmp" lists are written at shutdown and read back at the next start.
const char kDatabaseFile[] = "implantLibrary.db";
const char kDatabaseUser[] = "anonymous";
const char kPendingUpdates[] = "updateLibrary.tmp";
const char kPendingRemovals[] = "deleteLibrary.tmp";
const char kPersonalCatalogue[] = "userCatalog.xml";

// Links are followed, so a link to a folder counts as a folder. The error code overload turns a
// failing lookup into false instead of an exception.
bool IsFolder(const std::string& path) {
  std::error_code error;
  return !path.empty() && fs::is_directory(path, error);
}

// Rounds up to whole megabytes, so that a size just past a bound does not read the same as the
// bound: 64 MB exactly gives "64", one byte more gives "65". One single byte gives "1".
std::string Megabytes(uint64_t bytes) {
  return std::to_string((bytes + (1u << 20) - 1) >> 20);
}

// Why a catalogue of `size` bytes is not read, in words for the user.
wxString CatalogueTooLarge(uint64_t size, uint64_t maxBytes) {
  return wxString::Format(
      wxGetTranslation("it holds %s MB, more than the %s MB a catalogue may hold"), Megabytes(size),
      Megabytes(maxBytes));
}
}  // namespace

// The manager is built at the first call and destroyed when the program ends; the language makes
// that first call safe to race from several threads.
CImplantManager& CImplantManager::GetInstance() {
  static CImplantManager manager;
  return manager;
}

// m_database owns the data base, while the database manager gets a plain pointer to it; whoever
// replaces or destroys the one must keep the other in step. The built-in key serves two purposes
// here: it is the password of the library's archives, and the former fixed key that OpenDataBase
// tries on older files.
CImplantManager::CImplantManager()
    : m_databaseManager(std::make_unique<CDataBaseManager>()),
      m_database(std::make_unique<CImplantLibraryDataBase>()),
      m_archivePassword(Constants::ImplantLibrary::BuiltInKey()) {
  m_databaseManager->SetDataBase(m_database.get());
  Bind(zdEVT_IMPLANT_WORK_PROGRESS, &CImplantManager::OnImplantProgress, this, 0);
}

// The order matters. The stop flag goes up before the joins so that the loops end early, and both
// threads are gone before anything they use is taken down. The lock has a block of its own because
// it must be given back before the database manager it came from is destroyed, and that manager
// goes before the data base it points to.
CImplantManager::~CImplantManager() {
  m_stopRequested = true;
  JoinThread(m_updaterThread);
  JoinThread(m_initThread);
  Unbind(zdEVT_IMPLANT_WORK_PROGRESS, &CImplantManager::OnImplantProgress, this, 0);
  if (m_databaseManager && m_database) {
    auto lock = m_databaseManager->LockDatabase();
    m_database->Close();
  }
  m_databaseManager.reset();
  m_database.reset();
}

// A thread cannot join itself, so a call from within the worker returns at once instead of
// failing. A thread that was not started, or was joined before, is left alone too.
void CImplantManager::JoinThread(std::thread& thread) {
  if (thread.joinable() && thread.get_id() != std::this_thread::get_id()) thread.join();
}

// --- status -----------------------------------------------------------------------------

void CImplantManager::Status(const wxString& text, double progress) {
  SetStatus(text, false);
  SetProgress(progress);
}

void CImplantManager::Status(const wxString& text) { SetStatus(text); }

// The busy flag lets RunGuarded tell, after a failure, whether observers still wait for the end of
// an operation. It must therefore change together with the notifications, here and in
// NotifyFinished.
void CImplantManager::NotifyStarted() {
  m_busy = true;
  ImplantObservable::NotifyStarted();
}

void CImplantManager::NotifyFinished() {
  m_busy = false;
  ImplantObservable::NotifyFinished();
}

// Queues a copy of the event for the event loop rather than handling it here, so a worker thread
// may call this without running handlers on its own stack.
void CImplantManager::OnImplantEvent(wxCommandEvent& event) { AddPendingEvent(event); }

// The event carries the progress as a whole percentage, while SetProgress takes a fraction: 45
// becomes 0.45.
void CImplantManager::OnImplantProgress(wxCommandEvent& event) {
  SetStatus(event.GetString());
  SetProgress(event.GetInt() / 100.0);
}

// --- folder and database ----------------------------------------------------------------

bool CImplantManager::ReadAppDataPath(std::string& path) {
  const std::string data = ApplicationDataPath();
  if (data.empty()) return false;
  path = data + "/" + Constants::ImplantLibrary::kLibraryFolder;
  return true;
}

// Success is judged by looking at the folder again, not by the error code: if nothing was reported
// and there is still no folder, the message says "not a folder". Missing parent folders are
// created as well.
bool CImplantManager::ResolveLibraryFolder() {
  std::string folder;
  if (!ReadAppDataPath(folder)) {
    SetLibraryProblem(wxGetTranslation(
        "The implant library has no folder: neither the installation's data path nor the "
        "user's data folder (HOME) is known."));
    return false;
  }
  std::error_code error;
  if (!IsFolder(folder)) fs::create_directories(folder, error);
  if (!IsFolder(folder)) {
    SetLibraryProblem(wxString::Format(
        wxGetTranslation("The implant library folder %s could not be created: %s."),
        ToWxString(folder), ToWxString(error ? error.message() : std::string("not a folder"))));
    return false;
  }
  return SetLibraryPath(folder);
}

// An empty text clears the problem and is not logged. The text has a lock of its own because a
// worker sets it while another thread may ask for it; logging is done before that lock is taken.
void CImplantManager::SetLibraryProblem(const wxString& text) {
  if (!text.empty()) ZD_IMPLANT_ERROR("MANAGER::LIBRARY::" + ToStdString(text));
  std::lock_guard<std::mutex> lock(m_problemLock);
  m_libraryProblem = text;
}

wxString CImplantManager::GetLibraryProblem() {
  std::lock_guard<std::mutex> lock(m_problemLock);
  return m_libraryProblem;
}

// A folder that does not exist is refused and the earlier path stays. Raising
// m_libraryFolderChanged is what makes the next Initialize import waiting catalogues and take up
// the pending lists; without it Initialize stops after opening the data base.
bool CImplantManager::SetLibraryPath(const std::string& folder) {
  if (!IsFolder(folder)) return false;
  m_libraryPath = folder;
  m_libraryFolderChanged = true;
  return true;
}

std::string CImplantManager::GetLibraryPath() { return m_libraryPath; }

void CImplantManager::SetExportFileName(const std::string& name) { m_exportFileName = name; }

// Takes ownership of the given data base and destroys the one before it. The lock spans both
// steps, since between them the database manager still points to the destroyed object.
void CImplantManager::SetDataBase(InterfaceDataBase* database) {
  auto lock = m_databaseManager->LockDatabase();
  m_database.reset(database);
  m_databaseManager->SetDataBase(database);
}

// There are three outcomes: true when the file is open; false with m_damage set when the key fits
// but the contents are not usable; false with m_damage unchanged when no schema problem is known,
// so that the caller may try another key. On both failures the data base is closed again. The
// caller holds the database lock, as m_damage is guarded by it.
bool CImplantManager::ConnectOrFindDamage(const std::string& file, const std::string& password,
                                          const std::string& key) {
  if (m_database->Connect(file, kDatabaseUser, password, key)) return true;
  const std::string problem = m_database->GetSchemaProblem();
  m_database->Close();
  if (problem.empty()) return false;
  // The key opened the file, but the file lacks what the catalogue needs or is not sound: it
  // is kept as it is until the user has it rebuilt.
  MarkDamaged(file, problem, key);
  return false;
}

// The key is kept with the damage because RebuildDataBase needs it to open the old file and save
// the implants that can still be read.
void CImplantManager::MarkDamaged(const std::string& file, const std::string& problem,
                                  const std::string& key) {
  m_damage = Damage::Damaged;
  m_damagedKey = key;
  Status(
      wxGetTranslation("The implant data base is damaged: open the implant library to "
                       "rebuild it"));
  SetLibraryProblem(wxString::Format(
      wxGetTranslation("The implant data base %s is damaged: %s. It is kept unchanged."),
      ToWxString(file), ToWxString(problem)));
}

// Used where no key opens the file. The cleared key goes with that: the rebuild then makes no
// attempt to read implants from the old file.
void CImplantManager::MarkUnreadable(Damage damage, const wxString& status,
                                     const wxString& problem) {
  m_damage = damage;
  m_damagedKey.clear();
  Status(status);
  SetLibraryProblem(problem);
}

void CImplantManager::CheckDamage() {
  if (!m_databaseManager || !m_database) return;
  auto lock = m_databaseManager->LockDatabase();
  // A non-empty m_openKey means that OpenDataBase opened a file and no damage was found in it
  // since. Clearing it at the end makes later calls return here, so one damage is reported once.
  if (m_damage != Damage::None || m_openKey.empty()) return;
  const std::string problem = m_database->GetSchemaProblem();
  if (problem.empty()) return;
  // A query answered that the open file is malformed, or found its tables gone: it is closed,
  // so that nothing more is written into it, and taken as one found damaged when it opened.
  m_database->Close();
  MarkDamaged(m_libraryPath + "/" + kDatabaseFile, problem, m_openKey);
  m_openKey.clear();
}

// Starts from a clean damage state, then chooses by two facts: whether the data base file exists,
// and what the key file holds. With no file, a key is loaded or made and a new data base is
// created. With a file and a key, that key is tried first and the former fixed key second. With a
// file but a missing or empty key file, the former key is the one possibility. Failing all that,
// the causes are told apart for the message and the rebuild offer.
bool CImplantManager::OpenDataBase() {
  if (!m_databaseManager || !m_database) return false;
  auto lock = m_databaseManager->LockDatabase();
  m_damage = Damage::None;
  m_damagedKey.clear();
  m_openKey.clear();
  using ImplantDatabaseKey::KeyFile;
  const std::string file = m_libraryPath + "/" + kDatabaseFile;
  const std::string keyFile = m_libraryPath + "/" + ImplantDatabaseKey::kKeyFileName;
  std::error_code error;
  // The link itself is looked at, not its target, so a link pointing nowhere counts as existing.
  // Otherwise the path would pass for free and a new data base would be tried through the link.
  const bool databaseExists = fs::exists(fs::symlink_status(file, error));
  if (const RegularFile opened(file); databaseExists && !opened.IsOpen()) {
    // Nothing a key could read (a folder, a file this user may not read): no key is read or
    // made for it.
    Status(wxGetTranslation("Cannot open the data base"));
    // m_damage stays None on this path, so no rebuild is offered for something that is not a
    // readable file.
    SetLibraryProblem(wxString::Format(
        wxGetTranslation("The implant data base cannot be used: %s. It is kept unchanged."),
        ToWxString(opened.Refusal())));
    return false;
  }
  // Read once, before takeKey can write a key file. The messages further down depend on the state
  // found here, not on the one takeKey leaves behind.
  const KeyFile keyState = ImplantDatabaseKey::Inspect(m_libraryPath);
  // A key file that holds no key is given one only where no data base depends on it any more.
  const auto takeKey = [&](std::string& key) {
    return keyState == KeyFile::Empty ? ImplantDatabaseKey::FillEmpty(m_libraryPath, key)
                                      : ImplantDatabaseKey::LoadOrCreate(m_libraryPath, key);
  };
  // A file made under the installation's former fixed key (from before the key file) is
  // opened with it and re-keyed once.
  const auto openUnderFormerKey = [&](const std::function<bool()>& keyed) {
    // The short-circuit keeps the steps in order: without a former key nothing is tried, and
    // `keyed` runs only on a file the former key has opened. If the re-keying fails, the whole
    // attempt counts as not open and the file is closed below.
    return !m_archivePassword.empty() &&
           ConnectOrFindDamage(file, m_archivePassword, m_archivePassword) && keyed();
  };
  std::string key;
  bool open = false;
  if (keyState == KeyFile::Unusable) {
    // Said below: nothing is read through it, and nothing is written in its place.
  } else if (databaseExists && keyState != KeyFile::Key) {
    // A new key would never open the existing file.
    open = openUnderFormerKey([&] {
      // The new key has to be obtained before the data base is changed to it. In the other order,
      // a failure to store the key would leave a file that nothing on disk can open.
      return takeKey(key) &&
             m_database->ChangeKey(ImplantDatabaseKey::DatabaseKeyText(key), m_archivePassword);
    });
  } else if (takeKey(key)) {
    open = ConnectOrFindDamage(file, "", ImplantDatabaseKey::DatabaseKeyText(key));
    // Covers a key file lying beside a data base still under the former key, as when an earlier
    // run ended after the key was stored but before ChangeKey was done. It is skipped when damage
    // was found, because then the first key did fit, and when there was no file before, because a
    // new one has no former key.
    if (!open && m_damage == Damage::None && databaseExists)
      open = openUnderFormerKey([&] {
        return m_database->ChangeKey(ImplantDatabaseKey::DatabaseKeyText(key), m_archivePassword);
      });
  }
  if (open) {
    // Remembered so that CheckDamage can pass it on if the file turns out damaged while in use.
    m_openKey = ImplantDatabaseKey::DatabaseKeyText(key);
    return true;
  }
  // ConnectOrFindDamage has already closed the file and set the status and the problem; going on
  // would overwrite them with a less exact reason.
  if (m_damage != Damage::None) return false;
  m_database->Close();
  // The second half covers a key file that looked good to Inspect but gave no key when it was
  // read.
  if (keyState == KeyFile::Unusable || (keyState == KeyFile::Key && key.empty())) {
    Status(wxGetTranslation("The key file of the implant data base cannot be read"));
    SetLibraryProblem(wxString::Format(
        databaseExists
            ? wxGetTranslation("The key file %s of the implant data base %s cannot be read: it is "
                               "a link, a folder or a pipe, larger than a key file, or it may not "
                               "be read. Nothing is changed: put the key file the data base was "
                               "made under in its place.")
            : wxGetTranslation("The key file %s of the implant data base %s cannot be read: it is "
                               "a link, a folder or a pipe, larger than a key file, or it may not "
                               "be read. No data base is made until it is removed."),
        ToWxString(keyFile), ToWxString(file)));
  } else if (databaseExists && keyState != KeyFile::Key) {
    // The key is lost with the key file, unless the user has a copy of it: the rebuild is
    // offered, which keeps the file aside, so that nothing is lost either way.
    const bool missing = keyState == KeyFile::Missing;
    // KeyFileLost is kept apart from Unreadable for the user's sake: DescribeRebuild then adds
    // that a new key file will be written. The rebuild itself treats both the same way, with
    // nothing read from the old file.
    MarkUnreadable(
        Damage::KeyFileLost,
        missing ? wxGetTranslation("The key file of the implant data base is missing: the data "
                                   "base is kept unchanged but cannot be opened")
                : wxGetTranslation("The key file of the implant data base is empty: the data "
                                   "base is kept unchanged but cannot be opened"),
        wxString::Format(
            missing ? wxGetTranslation("The implant data base %s cannot be opened: its key file "
                                       "%s is missing. The data base is kept unchanged: with a "
                                       "copy of the key file put back, it opens again at the "
                                       "next start.")
                    : wxGetTranslation("The implant data base %s cannot be opened: its key file "
                                       "%s is empty, and the data base cannot be read without "
                                       "the key it was made under. The data base is kept "
                                       "unchanged: with a copy of the key file put in its "
                                       "place, it opens again at the next start."),
            ToWxString(file), ToWxString(keyFile)));
  } else if (databaseExists) {
    // Whole pages that no key of the installation reads.
    MarkUnreadable(
        Damage::Unreadable,
        wxGetTranslation("The implant data base cannot be read: open the implant library to "
                         "rebuild it"),
        wxString::Format(
            wxGetTranslation("The implant data base %s cannot be read with the key file %s: it "
                             "is damaged, or it was made under another key (another "
                             "installation's key file, or one put in place of this one). It is "
                             "kept unchanged."),
            ToWxString(file), ToWxString(keyFile)));
  } else {
    // No data base file existed, so there is nothing to rebuild and m_damage stays None.
    Status(wxGetTranslation("Cannot open the data base"));
    SetLibraryProblem(wxString::Format(wxGetTranslation("The implant data base %s could not be "
                                                        "opened or created: check that the "
                                                        "folder can be written."),
                                       ToWxString(file)));
  }
  return false;
}

bool CImplantManager::IsDataBaseDamaged() {
  auto lock = m_databaseManager->LockDatabase();
  return m_damage != Damage::None;
}

namespace {
// What the file a rebuild keeps aside is named after: the data base's name and this.
const char kKeptAsideSuffix[] = ".damaged";
}  // namespace

// Builds the question shown before a rebuild from three parts: what is kept of the implants, which
// catalogues come in again, and where the old file goes. An empty text means there is nothing to
// rebuild. These sentences describe what RebuildDataBase does, so a change there has to be
// followed here.
wxString CImplantManager::DescribeRebuild() {
  if (!m_databaseManager) return wxString();
  // The small function limits the lock to reading the damage state; the file lookups below run
  // without it.
  const Damage damage = [this] {
    auto lock = m_databaseManager->LockDatabase();
    return m_damage;
  }();
  if (damage == Damage::None) return wxString();
  const std::string file = m_libraryPath + "/" + kDatabaseFile;
  const bool hasStarter = !StarterCatalogue().empty();
  wxString text = damage == Damage::Damaged
                      ? wxGetTranslation(
                            "Every implant that can still be read from it is kept, your "
                            "personal implants first among them.")
                      : wxGetTranslation(
                            "No implant can be read from it: the new data base holds none of "
                            "its implants, your personal ones among them.");
  text += " ";
  text += hasStarter ? wxGetTranslation(
                           "The catalogue files waiting in the library folder are imported "
                           "again, and so is the program's starter catalogue: its implants "
                           "you had removed come back.")
                     : wxGetTranslation(
                           "The catalogue files waiting in the library folder are imported "
                           "again.");
  text += " ";
  text += wxString::Format(
      damage == Damage::KeyFileLost
          ? wxGetTranslation("The file is kept unchanged as %s, beside the new data base, and a "
                             "new key file is written.")
          : wxGetTranslation("The file is kept unchanged as %s, beside the new data base."),
      ToWxString(FreeAsideName(file, kKeptAsideSuffix)));
  // The name shown is the one free at this moment. RebuildDataBase has MoveAside choose again, so
  // the name in its final status is the one that counts.
  return text;
}

// Works in four steps: read what can be saved into memory, move the old file aside, open a new
// data base in its place and add the saved implants, then import the catalogues. The first three
// run under one hold of the database lock, so that no other user of the lock sees the library
// between two files. OpenDataBase takes the same lock again, which requires a lock that one thread
// can take twice.
bool CImplantManager::RebuildDataBase() {
  if (!m_databaseManager || !m_database || !IsDataBaseDamaged()) return false;
  NotifyStarted();
  Status(wxGetTranslation("Rebuilding the implant data base"), 0.1);
  const std::string file = m_libraryPath + "/" + kDatabaseFile;
  std::string keptAs;
  size_t kept = 0;
  bool rebuilt = false;
  Damage damage = Damage::None;
  {
    auto lock = m_databaseManager->LockDatabase();
    damage = m_damage;
    const std::string damagedKey = m_damagedKey;
    // What can still be read of the damaged file (nothing without its key).
    ImplantVector implants;
    // A separate CBusinessLayer reads the old file, since the manager's own data base was closed
    // when the damage was marked. It must be closed again before the file is moved.
    if (damage == Damage::Damaged) {
      CBusinessLayer damaged;
      sSession session;
      session.databasePath = file;
      session.key = damagedKey;
      if (damaged.Open(session)) damaged.ReadableImplants(implants);
      damaged.Close();
    }
    // The damaged file stays beside the new one, under a name of its own.
    std::string why;
    // On failure the damage state is untouched, so the rebuild can be tried again. keptAs is used
    // for the message first and cleared afterwards.
    if (!MoveAside(file, kKeptAsideSuffix, keptAs, &why)) {
      SetLibraryProblem(wxString::Format(
          wxGetTranslation("The damaged implant data base %s could not be moved aside to %s: "
                           "%s. It is kept unchanged."),
          ToWxString(file), ToWxString(keptAs), ToWxString(why)));
      keptAs.clear();
    } else if (!OpenDataBase()) {
      // Nothing is lost: the damaged file goes back to its place.
      std::error_code ignored;
      // Whatever the failed attempt created at the old place is removed before the old file is
      // renamed back. OpenDataBase has also reset the damage state, possibly to a new one, so the
      // saved damage and key are put back with the file they belong to.
      fs::remove(file, ignored);
      fs::rename(keptAs, file, ignored);
      m_damage = damage;
      m_damagedKey = damagedKey;
      keptAs.clear();
    } else {
      // One transaction spans all the saved implants instead of one for each. An implant the new
      // data base refuses does not stop the others and is left out of the count: of 10 read with 1
      // refused, the status reports 9.
      m_database->BeginTransaction();
      for (const sImplant& implant : implants) kept += m_database->AddImplant(implant) ? 1 : 0;
      m_database->EndTransaction();
      rebuilt = true;
    }
  }
  if (rebuilt) {
    // The catalogues still waiting in the library folder go in as at a first start. Those the
    // starts imported before were removed from the folder, the demo's starter catalogue among
    // them: it goes in again from the program's data folder, so that the rebuilt library has
    // implants to place where the program brings them.
    InitializeDataBase();
    ImportStarterCatalogue();
    // Cleared last, so that the old damage message does not outlive a successful rebuild.
    SetLibraryProblem(wxString());
    Status(damage == Damage::Damaged
               ? wxString::Format(wxGetTranslation("The implant data base was rebuilt (implants "
                                                   "kept from the damaged file: %zu); the "
                                                   "damaged file is kept as %s."),
                                  kept, ToWxString(keptAs))
               : wxString::Format(wxGetTranslation("The implant data base was rebuilt; the file "
                                                   "that could not be read is kept as %s."),
                                  ToWxString(keptAs)),
           1.0);
  } else {
    Status(wxGetTranslation("The implant data base could not be rebuilt"), 1.0);
  }
  NotifyFinished();
  return rebuilt;
}

bool CImplantManager::CloseDataBase() {
  if (!m_databaseManager || !m_database) return false;
  auto lock = m_databaseManager->LockDatabase();
  return m_database->Close();
}

// May run again for the same folder: it then reads the settings and opens the data base anew, but
// leaves out the imports and pending lists, because the folder flag is down. False means that the
// library has no usable folder or no open data base, and a reason has been set where one was
// found.
bool CImplantManager::Initialize() {
  NotifyStarted();
  SetLibraryProblem(wxString());
  if (m_libraryPath.empty() && !ResolveLibraryFolder()) {
    NotifyFinished();
    return false;
  }
  if (!IsFolder(m_libraryPath)) {
    NotifyFinished();
    return false;
  }
  m_updateConfig.clear();
  // The result is not looked at, since the library works without update settings. An empty map
  // merely leaves out the update check at the end.
  ImplantLibrary::ReadUpdateConfiguration(m_libraryPath, m_updateConfig);
  if (!OpenDataBase()) {
    NotifyFinished();
    return false;
  }
  if (!m_libraryFolderChanged) {
    NotifyFinished();
    return true;
  }
  // Lowered before the work begins, so a later Initialize does not repeat it unless SetLibraryPath
  // is called again.
  m_libraryFolderChanged = false;
  InitializeDataBase();
  ProcessPendingUpdates();
  ProcessPendingRemovals();
  // The end is announced before the update check, which asks a server: observers need not count
  // the library as busy while it waits for the network.
  NotifyFinished();
  std::map<std::string, std::string> offered;
  if (!m_updateConfig.empty() && CheckForUpdates(offered)) NotifyUpdateAvailable();
  return true;
}

// --- threads ----------------------------------------------------------------------------

void CImplantManager::RunGuarded(const char* task, const std::function<void()>& work) {
  // An exception that leaves a std::thread's function ends the whole program, so each worker's
  // body runs in here. bad_alloc is caught ahead of std::exception, from which it derives, to give
  // it a plainer text. Reporting has its own try block because building the messages may throw as
  // well, for example when memory is short.
  std::string what;
  try {
    work();
    return;
  } catch (const std::bad_alloc&) {
    what = "not enough memory";
  } catch (const std::exception& error) {
    what = error.what();
  } catch (...) {
    what = "an unknown failure";
  }
  // Nothing may leave the thread: the program goes on, the observers hear what stopped and
  // the manager leaves its busy state.
  try {
    ZD_IMPLANT_ERROR(std::string("MANAGER::") + task + " stopped: " + what);
    Status(wxString::Format(wxGetTranslation("The implant library stopped its work: %s."),
                            ToWxString(what)),
           1.0);
  } catch (...) {
  }
  // Finished is sent only if the failed work had not sent it already.
  if (m_busy) NotifyFinished();
}

void CImplantManager::StartInitThread() {
  // Assigning to a std::thread that is still joinable ends the program, so an earlier start-up is
  // waited for first. The caller is blocked for that time.
  JoinThread(m_initThread);
  try {
    m_initThread = std::thread([this] { RunGuarded("start-up", [this] { Initialize(); }); });
  } catch (const std::system_error&) {
    wxLogMessage("Error on creating thread.");
  }
}

void CImplantManager::StartUpdater(const std::string& installSource,
                                   const LibraryRequests& toInstall,
                                   const LibraryRequests& toUpdate,
                                   const std::vector<std::string>& toRemove,
                                   const std::string& importFolder,
                                   const std::string& exportArchive) {
  // The wait has to come before the stop flag is lowered: a task that was asked to stop would
  // otherwise see the flag down again and carry on.
  JoinThread(m_updaterThread);
  // A new task starts with the stop flag down.
  m_stopRequested = false;
  try {
    // The arguments are copied into the thread, since the caller's lists may be gone before it has
    // read them. The tasks run in a fixed order, each whatever the one before it returned. After a
    // stop they are still entered, which lets UpdateLibraries and RemoveLibraries write their
    // pending lists at shutdown.
    m_updaterThread = std::thread([=] {
      RunGuarded("library task", [&] {
        if (!toInstall.empty()) InstallLibraries(toInstall, installSource);
        if (!toUpdate.empty()) UpdateLibraries(toUpdate);
        if (!toRemove.empty()) RemoveLibraries(toRemove);
        if (!importFolder.empty()) ImportPersonalImplants(importFolder);
        if (!exportArchive.empty()) ExportPersonalImplants(exportArchive);
      });
    });
  } catch (const std::system_error&) {
    wxLogMessage("Error on creating thread.");
  }
}

// Waits for both threads in either case; with false it lets them finish their work. The flag keeps
// the value given here until ClearStopRequest or StartUpdater lowers it.
void CImplantManager::StopThreads(bool stop) {
  m_stopRequested = stop;
  JoinThread(m_updaterThread);
  JoinThread(m_initThread);
}

void CImplantManager::ClearStopRequest() {
  // During shutdown the flag must stay up, or a loop still running would go on and delay the exit.
  if (!m_exiting) m_stopRequested = false;
}

// m_exiting goes up first because the loops read it as they stop: with it they save the remaining
// work for the next start, without it a stop simply drops the rest. The data base is closed once
// both threads are done with it.
void CImplantManager::Shutdown() {
  m_exiting = true;
  StopThreads(true);
  CloseDataBase();
}

// --- forwarding -------------------------------------------------------------------------

bool CImplantManager::AddImplant(const sImplant& implant) {
  if (m_databaseManager &&
      Checked([&] { return m_databaseManager->AddImplant(implant); }))
    return true;
  // A library that never opened has said why; anything else is a failed write.
  if (GetLibraryProblem().empty())
    SetLibraryProblem(wxString::Format(
        wxGetTranslation("The implant could not be written to the implant data base %s."),
        ToWxString(m_libraryPath + "/" + kDatabaseFile)));
  return false;
}

bool CImplantManager::DeleteImplant(const sImplant& implant) {
  if (!m_databaseManager || !m_database) return false;
  // One hold of the lock covers the data base and the loaded rows, so the two do not drift apart.
  // The data base comes first: if it refuses, the row stays. An implant without a loaded row is no
  // error.
  auto lock = m_databaseManager->LockDatabase();
  if (!Checked([&] { return m_database->DeleteImplant(implant, false); })) return false;
  ImplantModelDataRow* row = m_databaseManager->FindModelRow(implant);
  if (row != nullptr) m_databaseManager->GetDataSet()->RemoveRow(row);
  return true;
}

bool CImplantManager::DeleteImplantRow(ImplantModelDataRow* row) {
  return m_databaseManager && Checked([&] { return m_databaseManager->DeleteImplantRow(row); });
}

bool CImplantManager::UpdateImplant(const sImplant& oldImplant, const sImplant& newImplant) {
  if (!m_databaseManager || !m_database) return false;
  auto lock = m_databaseManager->LockDatabase();
  if (!Checked([&] { return m_database->UpdateUserImplant(oldImplant, newImplant); }))
    return false;
  // The row is looked up by the old implant, because it holds the old values until the copy is
  // made.
  ImplantModelDataRow* row = m_databaseManager->FindModelRow(oldImplant);
  if (row != nullptr) m_databaseManager->CopyImplantIntoRow(row, newImplant);
  return true;
}

bool CImplantManager::GetManufacturers(std::map<std::string, std::string>& manufacturers) {
  if (!m_databaseManager || !m_database) return false;
  auto lock = m_databaseManager->LockDatabase();
  return Checked([&] { return m_database->GetManufacturers(manufacturers); });
}

// The context points to the manager's own stop flag, so it must not outlive the manager, while the
// settings are copied into it.
UpdateContext CImplantManager::MakeContext() const {
  UpdateContext context;
  context.stop = &m_stopRequested;
  context.config = m_updateConfig;
  context.libraryPath = m_libraryPath;
  context.connectTimeout = m_connectTimeout;
  context.stallTimeout = m_stallTimeout;
  // The update configuration may raise or lower the transfer limits.
  for (auto [key, limit] : {std::make_pair("maxtextbytes", &context.maxTextBytes),
                            std::make_pair("maxfilebytes", &context.maxFileBytes),
                            std::make_pair("maxstepbytes", &context.maxStepBytes)}) {
    const auto found = m_updateConfig.find(key);
    if (found == m_updateConfig.end()) continue;
    char* end = nullptr;
    // A limit is taken only if the whole text is a decimal number above zero. "1048576" is used;
    // "10MB" stops at the M and is ignored, as are an empty text and "0". The context's default
    // then stays.
    const unsigned long long value = std::strtoull(found->second.c_str(), &end, 10);
    if (end != found->second.c_str() && *end == '\0' && value > 0) *limit = value;
  }
  return context;
}

bool CImplantManager::HasUpdateServer() {
  const auto server = m_updateConfig.find("server");
  return server != m_updateConfig.end() && !server->second.empty();
}

bool CImplantManager::GetAvailableUpdates(
    std::map<std::string, std::pair<std::string, std::string>>& offer) {
  // The flag stays down for the whole call, so this form can be ended early only through the
  // manager's stop flag.
  const std::atomic<bool> never{false};
  return GetAvailableUpdates(offer, never);
}

bool CImplantManager::GetAvailableUpdates(
    std::map<std::string, std::pair<std::string, std::string>>& offer,
    const std::atomic<bool>& cancel) {
  // Without a server there is nothing to ask, and nothing went wrong.
  if (!HasUpdateServer()) return false;
  UpdateContext context = MakeContext();
  context.cancel = &cancel;
  Updater updater(context, m_database.get(), nullptr);
  return updater.GetAvailableUpdates(offer);
}

// The lock is not held here during the check. The updater is handed the mutex instead, so it can
// limit locking to its own use of the data base.
bool CImplantManager::CheckForUpdates(std::map<std::string, std::string>& offered) {
  if (!m_databaseManager) return false;
  const UpdateContext context = MakeContext();
  Updater updater(context, m_database.get(), &m_databaseManager->DatabaseMutex());
  return Checked([&] { return updater.CheckForUpdates(offered); });
}

bool CImplantManager::SetFavorite(ImplantModelDataRow* row, bool favorite) {
  return m_databaseManager &&
         Checked([&] { return m_databaseManager->SetFavorite(row, favorite); });
}

bool CImplantManager::HasPersonalImplants() {
  return m_databaseManager && Checked([&] { return m_databaseManager->HasPersonalImplants(); });
}

// Without a database manager the counts are 0, which cannot be told from an empty library, and the
// selections below return null, which callers must check for.
uint64_t CImplantManager::CountImplants(const sImplantFilter& filter) {
  return m_databaseManager ? Checked([&] { return m_databaseManager->CountImplants(filter); })
                           : 0u;
}

uint64_t CImplantManager::CountImplantsInRange(const sImplantFilter& lower,
                                               const sImplantFilter& upper) {
  return m_databaseManager
             ? Checked([&] { return m_databaseManager->CountImplantsInRange(lower, upper); })
             : 0u;
}

ImplantDataSet* CImplantManager::SelectImplants(int64_t offset, int64_t limit) {
  return m_databaseManager
             ? Checked([&] { return m_databaseManager->SelectAllImplants(offset, limit); })
             : nullptr;
}

ImplantDataSet* CImplantManager::SelectImplantsInRange(const sImplantFilter& lower,
                                                       const sImplantFilter& upper,
                                                       int64_t offset, int64_t limit) {
  return m_databaseManager ? Checked([&] {
    return m_databaseManager->SelectImplantsInRange(lower, upper, offset, limit);
  })
                           : nullptr;
}

ImplantDataSet* CImplantManager::SelectImplantsInto(const sImplantFilter& filter, int64_t offset,
                                                    int64_t limit) {
  return m_databaseManager
             ? Checked([&] { return m_databaseManager->SelectImplants(filter, offset, limit); })
             : nullptr;
}

ImplantDataSet* CImplantManager::GetImplantDataSet() {
  return m_databaseManager ? m_databaseManager->GetDataSet() : nullptr;
}

// --- meshes -----------------------------------------------------------------------------

vtkPolyData* CImplantManager::BuildImplantModel(const wxString& templateName,
                                                const double dimensions[3], bool separateParts) {
  return ImplantMesh::BuildImplantModel(ToStdString(templateName), dimensions, separateParts,
                                        m_libraryPath, m_archivePassword);
}

wxString CImplantManager::MakeTemplateName(const wxString& head, const wxString& body,
                                           const wxString&) {
  return ToWxString(ImplantMesh::MakeTemplateName(ToStdString(head), ToStdString(body)));
}

bool CImplantManager::CreateImplantModelFile(const std::string& templateName, double length,
                                             double coronalRadius, double apicalRadius,
                                             std::string& text) {
  return ImplantMesh::CreateImplantModelFile(templateName, length, coronalRadius, apicalRadius,
                                             text, m_libraryPath, m_archivePassword);
}

// Needs neither a template nor the library folder: the text is made from the three sizes alone. It
// is returned in `text`; no file path is involved.
bool CImplantManager::SaveImplantModel(double length, double coronalRadius, double apicalRadius,
                                       std::string& text) {
  return ImplantMesh::MakeParametricModelText(length, coronalRadius, apicalRadius, text);
}

void CImplantManager::SplitTemplateName(wxString& head, wxString& body, const wxString& name,
                                        const wxString& second, const wxString& baseFolder) {
  // An empty base folder stands for the library folder.
  const std::string base = baseFolder.empty() ? m_libraryPath : ToStdString(baseFolder);
  std::string h, b;
  ImplantMesh::ResolveTemplateNames(
      ImplantMesh::ImplantTemplatePaths(base, ToStdString(name), ToStdString(second)), h, b);
  head = ToWxString(h);
  body = ToWxString(b);
}

// --- library operations -----------------------------------------------------------------

bool CImplantManager::ImportCatalogueText(const std::string& name, const std::string& text,
                                          wxString* why) {
  const wxString notACatalogue =
      wxGetTranslation("it is not an implant catalogue the library can take");
  // The text is parsed into a data set of its own first, so a text that is no catalogue is refused
  // before the data base is touched. `why` may be null, and is set only on failure.
  ImplantDataSet catalogue;
  DataAdapterModule::XmlCodecModule::ImplantXmlDataAdapter adapter(text);
  if (!adapter.Fill(catalogue)) {
    ZD_IMPLANT_ERROR("Error in Fill data set, on file \"" + name + "\"");
    if (why) *why = notACatalogue;
    return false;
  }
  sRefusal refusal;
  if (m_databaseManager &&
      Checked([&] { return m_databaseManager->ImportCatalogue(catalogue, &refusal); }))
    return true;
  // The most specific reason wins: a full disk, then the data base's own words, then the general
  // one.
  if (why) {
    if (refusal.diskFull)
      *why = wxGetTranslation("the disk of the implant data base is full; nothing of it was kept");
    else if (!refusal.message.empty())
      *why = wxString::Format(
          wxGetTranslation("the implant data base could not take it (%s); nothing of it was kept"),
          ToWxString(refusal.message));
    else
      *why = notACatalogue;
  }
  return false;
}

// Imports the catalogue files waiting in the library folder. A file is deleted only once it is in
// the data base; one that fails stays and is tried again at the next start or rebuild.
void CImplantManager::InitializeDataBase() {
  Status(wxGetTranslation("Initialization of the implant database"), 0.2);
  std::vector<std::string> files;
  if (!m_databaseManager || !ImplantLibrary::ListCatalogueFiles(m_libraryPath, files)) return;
  double progress = 0.2;
  const std::size_t n = files.size();
  for (std::size_t i = 0; i < n; ++i) {
    SetStatus(wxGetTranslation("Updating manufacturer data: ") + wxString::Format("%zu", i + 1) +
              wxGetTranslation("/") + wxString::Format("%zu", n));
    if (Checked([&] { return m_databaseManager->ReadCatalogueFile(files[i]); })) {
      std::error_code error;
      if (!fs::remove(files[i], error)) ZD_IMPLANT_ERROR("cannot remove file " + files[i]);
    } else {
      ZD_IMPLANT_ERROR("cannot add catalog in data base");
    }
    // The files share the range from 0.2 to 1.0: with four of them each adds 0.2. With none the
    // loop does not run, so there is no division by zero.
    progress += 0.8 / static_cast<double>(n);
    SetProgress(progress);
  }
  Status(wxGetTranslation("Updating data done"), 1.0);
}

void CImplantManager::ImportStarterCatalogue() {
  // Unlike the files in InitializeDataBase, the starter catalogue is not deleted after its import:
  // it belongs to the program's data folder and a later rebuild needs it again.
  const std::string starter = StarterCatalogue();
  if (!m_databaseManager || starter.empty()) return;
  if (!Checked([&] { return m_databaseManager->ReadCatalogueFile(starter); }))
    ZD_IMPLANT_ERROR("cannot add the starter catalogue " + starter + " in data base");
}

bool CImplantManager::ProcessPendingUpdates() {
  const std::string path = m_libraryPath + "/" + kPendingUpdates;
  LibraryRequests libraries;
  if (!ImplantLibrary::ReadPendingUpdates(path, libraries)) return false;
  std::error_code error;
  // The list is removed before the work starts, not after it. UpdateLibraries writes a new list
  // under the same name if the program exits meanwhile, and a later removal would delete that one.
  // ProcessPendingRemovals keeps the same order.
  if (!fs::remove(path, error)) ZD_IMPLANT_ERROR("cannot remove file " + path);
  return UpdateLibraries(libraries);
}

void CImplantManager::ProcessPendingRemovals() {
  const std::string path = m_libraryPath + "/" + kPendingRemovals;
  std::vector<std::string> names;
  if (!ImplantLibrary::ReadPendingRemovals(path, names)) return;
  std::error_code error;
  if (!fs::remove(path, error)) ZD_IMPLANT_ERROR("cannot remove file " + path);
  RemoveLibraries(names);
}

// One update may bring several texts. A text that fails to import does not hold back those after
// it, but makes the result false. `refusal` is filled by the download alone; import errors go to
// the log.
bool CImplantManager::UpdateManufacturer(const std::string& name, const std::string& installed,
                                         const std::string& offered, std::string* refusal) {
  const UpdateContext context = MakeContext();
  std::vector<std::string> texts;
  if (!DownloadManufacturerVersions(texts, installed, name, context, offered, refusal))
    return false;
  bool imported = true;
  for (const std::string& text : texts) {
    if (!ImportCatalogueText(name, text)) imported = false;
  }
  return imported;
}

bool CImplantManager::UpdateLibraries(const LibraryRequests& libraries) {
  NotifyStarted();
  // Returns early for an empty list, which also keeps the step below from dividing by zero. With
  // three libraries each step is 0.3, so the progress runs 0.1, 0.4, 0.7, 1.0.
  if (libraries.empty()) {
    NotifyFinished();
    return true;
  }
  Status(wxGetTranslation("Updating libraries in progress... (can take several minutes)"), 0.1);
  const double step = 0.9 / static_cast<double>(libraries.size());
  double progress = 0.1;
  std::vector<std::string> failed;
  std::string interrupted;
  for (const auto& entry : libraries) {
    if (m_stopRequested) {
      interrupted = entry.first;
      break;
    }
    Status(wxGetTranslation("Updating library : \"") + ToWxString(entry.first) + "\"");
    // The version now installed is read under the lock, which is given back before the download,
    // so other threads can use the data base meanwhile. An unknown manufacturer, a failed query
    // and an empty value are all passed on as "-1".
    std::string installed;
    {
      auto lock = m_databaseManager->LockDatabase();
      if (!m_database ||
          !Checked([&] { return m_database->GetManufacturerCustomData(entry.first, installed); }) ||
          installed.empty())
        installed = "-1";
    }
    std::string refusal;
    const bool updated = UpdateManufacturer(entry.first, installed, entry.second.first, &refusal);
    // Looked at again because a stop during the download can make it fail. The library then counts
    // as interrupted, not failed, and is taken up again: if the stop comes during B of A, B and C,
    // the saved list starts at B.
    if (m_stopRequested) {
      interrupted = entry.first;
      break;
    }
    if (!updated) failed.push_back(entry.first + (refusal.empty() ? "" : " (" + refusal + ")"));
    progress += step;
    SetProgress(progress);
  }
  // Saved only when the program is closing. When the user stops an update, the rest is dropped.
  if (!interrupted.empty() && m_exiting)
    ImplantLibrary::WritePendingUpdates(m_libraryPath + "/" + kPendingUpdates, libraries,
                                        interrupted);
  // Failures come before a stop in the status, so a run with both names the libraries that failed.
  wxString status = wxGetTranslation("Updating libraries done");
  if (!failed.empty()) {
    status = wxGetTranslation("Cannot update: ");
    for (std::size_t i = 0; i < failed.size(); ++i)
      status += (i == 0 ? "" : ", ") + ToWxString(failed[i]);
    status += ".";
  } else if (!interrupted.empty()) {
    status = wxGetTranslation("Update stopped");
  }
  Status(status, 1.0);
  NotifyFinished();
  return failed.empty() && interrupted.empty();
}

bool CImplantManager::InstallLibraries(const LibraryRequests& libraries,
                                       const std::string& source) {
  NotifyStarted();
  Status(wxGetTranslation("Installation in progress"), 0.1);
  const double step = libraries.empty() ? 0.0 : 0.9 / static_cast<double>(libraries.size());
  double progress = 0.1;
  // Holds the latest failure and doubles as the result: an empty text means that no library
  // failed. One bad library does not keep the others from being installed.
  wxString failure;
  for (const auto& entry : libraries) {
    if (m_stopRequested) break;
    const std::string& name = entry.first;
    const wxString quoted = ToWxString(name);
    Status(wxGetTranslation("Installation in progress : \"") + quoted + "\"");
    // A library is a folder `name` in the source, with its catalogue beside it as `name`.xml. A
    // name that is not one plain path component makes both paths empty and is refused below,
    // before anything is copied.
    const std::string target = ChildPath(m_libraryPath, name);
    const std::string tree = ChildPath(source, name);
    std::error_code error;
    if (!target.empty()) fs::create_directories(target, error);
    if (target.empty() || tree.empty() || !IsFolder(target)) {
      failure = wxGetTranslation("Cannot create directory. Manufacturer library \"") + quoted +
                wxGetTranslation("\" was not added");
      Status(failure);
      progress += step;
      continue;
    }
    // The result is not used: files that could not be copied are in the log, and whether the
    // library counts as installed depends on its catalogue.
    ImplantLibrary::CopyLibraryTree(tree, m_libraryPath, name);
    uint64_t tooLarge = 0;
    const std::string catalogue = ImplantLibrary::ReadScrambledFile(
        tree + ".xml", ImplantLibrary::kMaxScrambledBytes, &tooLarge);
    // An empty text stands for any failed read; tooLarge is then above zero only if the size was
    // the reason.
    if (!catalogue.empty() && ImportCatalogueText(name, catalogue)) {
      Status(wxGetTranslation("Installation in progress : \"") + quoted + wxGetTranslation("\" done"));
    } else {
      failure = wxGetTranslation("Error during the installation for \"") + quoted +
                wxGetTranslation("\" library");
      // Named with its size and the bound, as an import names a catalogue it leaves out.
      if (tooLarge > 0)
        failure += ": " + ToWxString(name) + ".xml (" +
                   CatalogueTooLarge(tooLarge, ImplantLibrary::kMaxScrambledBytes) + ")";
      Status(failure);
    }
    progress += step;
    SetProgress(progress);
  }
  // A failure stays the last word, never "finished".
  Status(failure.empty() ? wxGetTranslation("The installation is finished") : failure, 1.0);
  NotifyFinished();
  return failure.empty();
}

// Replaces each name by its path in place. A bad name becomes an empty entry instead of being
// dropped, so that paths[i] still belongs to names[i] in RemoveLibraries.
bool CImplantManager::MakeLibraryPaths(std::vector<std::string>& names,
                                       const std::string& folder) {
  if (!IsFolder(folder)) return false;
  for (std::string& name : names) name = ChildPath(folder, name);
  return true;
}

// The data base comes first: if the manufacturer cannot be removed there, its files stay. Once it
// is gone the library counts as removed, and a folder that cannot be deleted is only logged. The
// lock is given back before the tree is deleted, which may take long.
bool CImplantManager::RemoveLibrary(const std::string& path, const std::string& name) {
  bool removed = false;
  if (m_databaseManager && m_database) {
    auto lock = m_databaseManager->LockDatabase();
    removed = Checked([&] { return m_database->RemoveManufacturer(name); });
  }
  if (!removed) {
    ZD_IMPLANT_ERROR("cannot remove catalog from data base");
    return false;
  }
  if (!path.empty() && IsFolder(path) && !ImplantLibrary::RemoveDirectoryTree(path))
    ZD_IMPLANT_ERROR("cannot remove directory " + path);
  return true;
}

bool CImplantManager::RemoveLibraries(const std::vector<std::string>& names) {
  NotifyStarted();
  if (names.empty()) {
    NotifyFinished();
    return true;
  }
  Status(wxGetTranslation("Reading list of libraries to remove"), 0.1);
  std::vector<std::string> paths = names;
  bool result = MakeLibraryPaths(paths, m_libraryPath);
  std::vector<std::string> failed;
  if (result) {
    const double step = 0.9 / static_cast<double>(names.size());
    double progress = 0.1;
    std::size_t i = 0;
    for (; i < names.size() && !m_stopRequested; ++i) {
      Status(wxGetTranslation("Deleting library : \"") + ToWxString(names[i]) + "\"");
      // An empty path marks a name that ChildPath refused. It counts as failed, and neither the
      // data base nor the disk is touched for it.
      const bool removed = !paths[i].empty() && RemoveLibrary(paths[i], names[i]);
      result = result && removed;
      // Leaves before ++i, so that i still points to the library being handled when the stop came.
      // With A, B and C and a stop during B, i is 1 and the saved list starts at B. If the last
      // one was finished without a stop, i equals the size and nothing is written.
      if (m_stopRequested) break;
      if (!removed) failed.push_back(names[i]);
      progress += step;
      SetProgress(progress);
    }
    if (m_stopRequested && m_exiting && i < names.size())
      ImplantLibrary::WritePendingRemovals(m_libraryPath + "/" + kPendingRemovals, names, i);
  }
  if (!failed.empty()) {
    wxString status = wxGetTranslation("Cannot delete: ");
    for (std::size_t k = 0; k < failed.size(); ++k)
      status += (k == 0 ? "" : ", ") + ToWxString(failed[k]);
    Status(status + ".");
  } else {
    Status(wxGetTranslation("Deletion of libraries completed"));
  }
  SetProgress(1.0);
  NotifyFinished();
  return result;
}

namespace {

// Why a catalogue was left out, in words for the user.
wxString SkippedReason(const ImplantLibrary::SkippedCatalogue& skipped,
                       const ImplantLibrary::CatalogueLimits& limits) {
  using Why = ImplantLibrary::SkippedCatalogue::Why;
  // There is no default branch, so that a compiler can warn when a new reason is added without a
  // text. Unreadable leaves the switch for the general text at the end.
  switch (skipped.why) {
    case Why::Protected:
      return wxGetTranslation("it does not open with the library's password, or it is damaged");
    case Why::TooLarge:
      return CatalogueTooLarge(skipped.amount, limits.catalogueBytes);
    case Why::TooManyEntries:
      return wxString::Format(
          wxGetTranslation("it holds %llu entries, more than the %llu an archive may hold"),
          static_cast<unsigned long long>(skipped.amount),
          static_cast<unsigned long long>(limits.archiveEntries));
    case Why::ImportFull:
      return wxString::Format(
          wxGetTranslation("the catalogues before it already hold the %s MB one import may "
                           "read; the import stopped there"),
          Megabytes(limits.importBytes));
    case Why::NotTaken:
      return wxString::FromUTF8(skipped.detail.c_str());
    case Why::Unreadable:
      break;
  }
  return wxGetTranslation("it cannot be read");
}

// A folder import names the first few entries it did not take and counts the others, each name
// cut to a line's length: a folder of thousands of bad entries with long names still ends in a
// status of a few lines (the log keeps every one).
constexpr std::size_t kNamedSkipped = 5;
// Counted after the conversion to wxString, not in the bytes of the name. A name of 100 characters
// shows its first 80 and "...".
constexpr std::size_t kShownNameLength = 80;

wxString ShownName(const std::string& name) {
  const wxString whole = ToWxString(name);
  return whole.length() <= kShownNameLength ? whole : whole.Left(kShownNameLength) + "...";
}

}  // namespace

// Reads the folder's catalogues one by one and imports each from within the reader's callback.
// Entries the reader refuses and texts the data base refuses end up in the same `skipped` list, in
// the order they occur, so the status and the log treat them alike.
bool CImplantManager::ImportPersonalImplants(const std::string& folder) {
  NotifyStarted();
  Status(wxGetTranslation("Import in progress..."), 0.1);
  std::vector<ImplantLibrary::SkippedCatalogue> skipped;
  bool stopped = false;
  std::size_t imported = 0;
  // Each catalogue goes into the data base as soon as it is read, so that one import holds
  // one catalogue text at a time.
  const bool read = ImplantLibrary::ReadFolderCatalogues(
      folder, m_archivePassword, m_catalogueLimits,
      [this, &skipped, &stopped, &imported](const std::string& name, const std::string& text) {
        wxString why;
        if (ImportCatalogueText(name, text, &why))
          ++imported;
        else
          skipped.push_back(
              {name, ImplantLibrary::SkippedCatalogue::Why::NotTaken, 0, ToStdString(why)});
        // Read after the import, so a catalogue already begun is completed. Returning false ends
        // the reading.
        stopped = m_stopRequested.load();
        return !stopped;
      },
      skipped,
      [this](std::size_t done, std::size_t total) {
        // The first tenth was given to the start: one file of four done shows 0.325. The total is
        // above zero here, as the call follows a file of the folder.
        SetProgress(0.1 + 0.9 * static_cast<double>(done) / static_cast<double>(total));
      });
  // The cases are ordered by weight: an unreadable folder, entries left out, a stop, nothing
  // found. A stopped import that also left entries out therefore lists the entries.
  wxString status = wxGetTranslation("Finished importing.");
  if (!read) {
    status = wxString::Format(wxGetTranslation("Import failed: the folder %s cannot be read."),
                              ToWxString(folder));
  } else if (!skipped.empty()) {
    status += " ";
    status += skipped.size() <= kNamedSkipped
                  ? wxGetTranslation("Not imported:")
                  : wxString::Format(wxGetTranslation("Not imported (%llu entries):"),
                                     static_cast<unsigned long long>(skipped.size()));
    status += " ";
    // Runs over all the entries because each goes to the log, while the status names the first
    // five. With eight left out it says "(8 entries)", names five and ends with "and 3 more".
    for (std::size_t i = 0; i < skipped.size(); ++i) {
      const wxString reason = SkippedReason(skipped[i], m_catalogueLimits);
      if (i < kNamedSkipped)
        status += (i == 0 ? "" : "; ") + ShownName(skipped[i].name) + " (" + reason + ")";
      ZD_IMPLANT_ERROR("MANAGER::IMPORT::not imported: " + skipped[i].name + " (" +
                       ToStdString(reason) + ")");
    }
    if (skipped.size() > kNamedSkipped)
      status += "; " + wxString::Format(wxGetTranslation("and %llu more"),
                                        static_cast<unsigned long long>(skipped.size() -
                                                                        kNamedSkipped));
    status += ".";
  } else if (stopped) {
    status = wxGetTranslation("Import stopped");
  } else if (imported == 0) {
    // Links, pipes and folders are never read as catalogues: a folder of nothing else holds
    // nothing to import, which is said rather than a plain end.
    status = wxString::Format(
        wxGetTranslation("Nothing imported: no implant catalogue (a .xml or .zip file) was found "
                         "in the folder %s."),
        ToWxString(folder));
  }
  Status(status, 1.0);
  NotifyFinished();
  // True means a complete import: the folder was read, nothing was left out, no stop came and at
  // least one catalogue went in.
  return read && skipped.empty() && !stopped && imported > 0;
}

// With no personal implants it returns false before any file is written, so the export has nothing
// to clean up and keeps its message that none was found.
bool CImplantManager::WritePersonalCatalogue(const std::string& file) {
  ImplantDataSet personal;
  if (!m_databaseManager ||
      !Checked([&] { return m_databaseManager->LoadPersonalImplants(personal); }) ||
      personal.ModelCount() == 0)
    return false;
  DataAdapterModule::XmlCodecModule::ImplantXmlDataAdapter adapter(file);
  return adapter.Update(personal);
}

// Goes through a temporary file: the personal implants are written as a catalogue into the library
// folder, read back as a text within the import's bound, packed into the archive at the
// destination, and the temporary file is removed.
bool CImplantManager::ExportPersonalImplants(const std::string& destination) {
  NotifyStarted();
  Status(wxGetTranslation("Export in progress..."), 0.1);
  bool result = false;
  wxString failure = wxGetTranslation("Cannot find any personal implant");
  if (IsFolder(m_libraryPath)) {
    if (m_exportFileName.empty()) m_exportFileName = kPersonalCatalogue;
    // The export file name may have been set from outside. If it is not one plain path component
    // the path is empty and nothing is written.
    const std::string file = ChildPath(m_libraryPath, m_exportFileName);
    if (!file.empty() && WritePersonalCatalogue(file)) {
      ImplantLibrary::TextList list;
      // An export holds no more than an import takes back.
      if (ImplantLibrary::ReadFileIntoList(file, std::string(), list,
                                           m_catalogueLimits.catalogueBytes))
        result = ImplantLibrary::WriteExportArchive(list, destination);
      // Removed whether or not the archive was made. A ".xml" file left in the library folder
      // would be taken for a waiting catalogue by the next InitializeDataBase and imported.
      std::error_code error;
      if (!fs::remove(file, error)) ZD_IMPLANT_ERROR("cannot remove file");
      // From here on the catalogue had been written, so the implants exist and the message changes
      // from "Cannot find" to a failed export.
      if (!result) failure = wxGetTranslation("Export failed.");
    }
  }
  Status(result ? wxGetTranslation("Finished exporting.") : failure, 1.0);
  NotifyFinished();
  return result;
}

}  // namespace ZenaraDental
