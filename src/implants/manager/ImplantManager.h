// The single entry point of the implant catalogue: the library folder, the keyed database and
// its in-memory catalogue, the update settings, the start-up and updater worker threads and
// the progress subject the windows observe.
#pragma once

#include <wx/event.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "implants/files/LibraryFiles.h"
#include "implants/manager/ImplantObservable.h"
#include "implants/manager/InterfaceManager.h"

namespace ZenaraDental {

class CDataBaseManager;
struct UpdateContext;

class CImplantManager : public wxEvtHandler,
                        public InterfaceManager,
                        public ImplantObservable,
                        public ImplantObserver {
 public:
  static CImplantManager& GetInstance();

  // Tests make their own managers over a folder of their own.
  CImplantManager();
  ~CImplantManager() override;

  // --- InterfaceManager ---
  bool Initialize() override;
  bool CloseDataBase() override;
  bool ExportPersonalImplants(const std::string& destination) override;
  bool ImportPersonalImplants(const std::string& folder) override;
  void StartUpdater(const std::string& installSource, const LibraryRequests& toInstall,
                    const LibraryRequests& toUpdate, const std::vector<std::string>& toRemove,
                    const std::string& importFolder, const std::string& exportArchive) override;
  bool AddImplant(const sImplant& implant) override;
  bool DeleteImplant(const sImplant& implant) override;
  bool DeleteImplantRow(DataModule::ImplantModelDataRow* row) override;
  bool UpdateImplant(const sImplant& oldImplant, const sImplant& newImplant) override;
  bool GetManufacturers(std::map<std::string, std::string>& manufacturers) override;
  bool GetAvailableUpdates(
      std::map<std::string, std::pair<std::string, std::string>>& offer) override;
  bool GetAvailableUpdates(std::map<std::string, std::pair<std::string, std::string>>& offer,
                           const std::atomic<bool>& cancel) override;
  bool CheckForUpdates(std::map<std::string, std::string>& offered) override;
  bool SetFavorite(DataModule::ImplantModelDataRow* row, bool favorite) override;
  bool HasPersonalImplants() override;
  uint64_t CountImplants(const sImplantFilter& filter) override;
  uint64_t CountImplantsInRange(const sImplantFilter& lower, const sImplantFilter& upper) override;
  DataModule::ImplantDataSet* SelectImplants(int64_t offset, int64_t limit) override;
  DataModule::ImplantDataSet* SelectImplantsInRange(const sImplantFilter& lower,
                                                    const sImplantFilter& upper, int64_t offset,
                                                    int64_t limit) override;
  DataModule::ImplantDataSet* SelectImplantsInto(const sImplantFilter& filter, int64_t offset,
                                                 int64_t limit) override;
  vtkPolyData* BuildImplantModel(const wxString& templateName, const double dimensions[3],
                                 bool separateParts) override;
  std::string GetLibraryPath() override;
  wxString MakeTemplateName(const wxString& head, const wxString& body,
                            const wxString& baseFolder) override;
  std::string GetTemplateFile(const std::string& name) override { return name; }
  DataModule::ImplantDataSet* GetImplantDataSet() override;
  bool CreateImplantModelFile(const std::string& templateName, double length,
                              double coronalRadius, double apicalRadius,
                              std::string& text) override;
  bool SaveImplantModel(double length, double coronalRadius, double apicalRadius,
                        std::string& text) override;
  void SplitTemplateName(wxString& head, wxString& body, const wxString& name,
                         const wxString& second, const wxString& baseFolder) override;
  bool IsBusy() override { return m_busy.load(); }
  ImplantObservable* GetObservable() override { return this; }
  void SetDataBase(InterfaceDataBase* database) override;
  void SetAuxiliaryValue(int32_t value) override { m_auxiliaryValue = value; }
  bool SetLibraryPath(const std::string& folder) override;
  void SetExportFileName(const std::string& name) override;
  bool UpdateLibraries(const LibraryRequests& libraries) override;
  bool InstallLibraries(const LibraryRequests& libraries, const std::string& source) override;
  bool RemoveLibraries(const std::vector<std::string>& names) override;
  void StopThreads(bool stop) override;
  void ClearStopRequest() override;
  bool IsStopRequested() override { return m_stopRequested.load(); }

  // --- ImplantObservable ---
  void NotifyStarted() override;
  void NotifyFinished() override;

  // --- ImplantObserver ---
  void OnImplantEvent(wxCommandEvent& event) override;

  void StartInitThread();
  void Shutdown();
  bool OpenDataBase();
  bool ResolveLibraryFolder();
  // The library folder: the program's data path (the installation's, else the user's data
  // folder) + "/Implant Library". False when neither is known.
  static bool ReadAppDataPath(std::string& path);
  wxString GetLibraryProblem() override;
  bool HasUpdateServer() override;
  bool IsDataBaseDamaged() override;
  wxString DescribeRebuild() override;
  bool RebuildDataBase() override;

  // Long operations of the library folder.
  void InitializeDataBase();
  // The starter catalogue of the program's data folder into the data base, where there is one.
  void ImportStarterCatalogue();
  bool ProcessPendingUpdates();
  void ProcessPendingRemovals();
  // A step refused for passing a limit of the web update says why in `refusal`.
  bool UpdateManufacturer(const std::string& name, const std::string& installed,
                          const std::string& offered, std::string* refusal = nullptr);
  // Nothing of the catalogue is kept when it fails; `why` then says why, in words for the user.
  bool ImportCatalogueText(const std::string& name, const std::string& text,
                           wxString* why = nullptr);
  bool RemoveLibrary(const std::string& path, const std::string& name);
  bool WritePersonalCatalogue(const std::string& file);
  bool MakeLibraryPaths(std::vector<std::string>& names, const std::string& folder);

  CDataBaseManager* GetDataBaseManager() const { return m_databaseManager.get(); }
  const ImplantLibrary::ConfigMap& GetUpdateConfig() const { return m_updateConfig; }
  // The password of the catalogue archives and templates (installation data).
  void SetArchivePassword(const std::string& password) { m_archivePassword = password; }
  bool IsExiting() const { return m_exiting.load(); }

 private:
  void OnImplantProgress(wxCommandEvent& event);
  UpdateContext MakeContext() const;
  void Status(const wxString& text, double progress);
  void Status(const wxString& text);
  void JoinThread(std::thread& thread);
  // Runs a worker's task; whatever it throws is logged and said to the observers, never let
  // out of the thread.
  void RunGuarded(const char* task, const std::function<void()>& work);
  // Keeps (and logs) what went wrong with the library folder or its data base; empty clears it.
  void SetLibraryProblem(const wxString& text);
  // Connects the facade to the file; when the key opens it but its schema lacks what the
  // catalogue uses, the file is marked damaged and the problem said. False unless connected.
  bool ConnectOrFindDamage(const std::string& file, const std::string& password,
                           const std::string& key);
  // What keeps the data base from opening, once it is kept for a rebuild.
  enum class Damage {
    None,
    Damaged,      // opened with its key, and found damaged
    Unreadable,   // no key of the installation reads it: damaged, or made under another key
    KeyFileLost,  // its key file is missing or empty
  };
  // Keeps the file as damaged, opened with `key`, and says so.
  void MarkDamaged(const std::string& file, const std::string& problem, const std::string& key);
  // Keeps the file as one that cannot be read, and says so.
  void MarkUnreadable(Damage damage, const wxString& status, const wxString& problem);
  // After a database operation: when a statement was answered that the open file is
  // malformed, the file is closed and kept as damaged.
  void CheckDamage();
  // Runs a database operation, then CheckDamage.
  template <typename Operation>
  auto Checked(Operation&& operation) {
    auto result = operation();
    CheckDamage();
    return result;
  }

  std::string m_libraryPath;
  bool m_libraryFolderChanged = false;
  std::string m_exportFileName;
  std::unique_ptr<CDataBaseManager> m_databaseManager;
  int32_t m_auxiliaryValue = 0;
  std::unique_ptr<InterfaceDataBase> m_database;
  std::thread m_updaterThread;
  std::thread m_initThread;
  ImplantLibrary::ConfigMap m_updateConfig;
  std::atomic<bool> m_busy{false};
  std::atomic<bool> m_stopRequested{false};
  std::atomic<bool> m_exiting{false};
  std::string m_archivePassword;
  // What one import of a folder reads at most.
  ImplantLibrary::CatalogueLimits m_catalogueLimits;
  std::mutex m_problemLock;
  wxString m_libraryProblem;
  // What keeps the data base from opening, and the key that opened a damaged one (both under
  // the database lock).
  Damage m_damage = Damage::None;
  std::string m_damagedKey;
  // The key of the open data base; empty while none is open.
  std::string m_openKey;
  // The update transfers' time-outs in seconds.
  long m_connectTimeout = 20;
  long m_stallTimeout = 30;
  friend struct ImplantManagerTestAccess;
};

}  // namespace ZenaraDental
