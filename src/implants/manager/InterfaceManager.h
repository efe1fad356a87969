// The operation table through which the library windows and the visualisation bridge reach
// the implant catalogue.
#pragma once

#include <wx/string.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "implants/database/ImplantRecords.h"

class vtkPolyData;

namespace ZenaraDental {

class ImplantObservable;
class InterfaceDataBase;

namespace DataModule {
class ImplantDataSet;
class ImplantModelDataRow;
}  // namespace DataModule

using LibraryRequests = std::map<std::string, std::pair<std::string, std::string>>;

class InterfaceManager {
 public:
  virtual ~InterfaceManager() = default;
  virtual bool Initialize() = 0;
  virtual bool CloseDataBase() = 0;
  virtual bool ExportPersonalImplants(const std::string& destination) = 0;
  virtual bool ImportPersonalImplants(const std::string& folder) = 0;
  virtual void StartUpdater(const std::string& installSource, const LibraryRequests& toInstall,
                            const LibraryRequests& toUpdate,
                            const std::vector<std::string>& toRemove,
                            const std::string& importFolder, const std::string& exportArchive) = 0;
  virtual bool AddImplant(const sImplant& implant) = 0;
  virtual bool DeleteImplant(const sImplant& implant) = 0;
  virtual bool DeleteImplantRow(DataModule::ImplantModelDataRow* row) = 0;
  virtual bool UpdateImplant(const sImplant& oldImplant, const sImplant& newImplant) = 0;
  virtual bool GetManufacturers(std::map<std::string, std::string>& manufacturers) = 0;
  virtual bool GetAvailableUpdates(
      std::map<std::string, std::pair<std::string, std::string>>& offer) = 0;
  // The same, given up as soon as `cancel` is set (the wizard sets it when it closes while the
  // server has not answered).
  virtual bool GetAvailableUpdates(
      std::map<std::string, std::pair<std::string, std::string>>& offer,
      const std::atomic<bool>& cancel) = 0;
  virtual bool CheckForUpdates(std::map<std::string, std::string>& offered) = 0;
  virtual bool SetFavorite(DataModule::ImplantModelDataRow* row, bool favorite) = 0;
  virtual bool HasPersonalImplants() = 0;
  virtual uint64_t CountImplants(const sImplantFilter& filter) = 0;
  virtual uint64_t CountImplantsInRange(const sImplantFilter& lower,
                                        const sImplantFilter& upper) = 0;
  virtual DataModule::ImplantDataSet* SelectImplants(int64_t offset, int64_t limit) = 0;
  virtual DataModule::ImplantDataSet* SelectImplantsInRange(const sImplantFilter& lower,
                                                            const sImplantFilter& upper,
                                                            int64_t offset, int64_t limit) = 0;
  virtual DataModule::ImplantDataSet* SelectImplantsInto(const sImplantFilter& filter,
                                                         int64_t offset, int64_t limit) = 0;
  // A new reference for the caller, or null. Dimensions: diameter, apical diameter, length.
  virtual vtkPolyData* BuildImplantModel(const wxString& templateName, const double dimensions[3],
                                         bool separateParts) = 0;
  virtual std::string GetLibraryPath() = 0;
  // What last kept the library folder or its data base from opening, or a write from landing,
  // in words for the user with the path; empty when nothing went wrong.
  virtual wxString GetLibraryProblem() = 0;
  // Whether the library folder's ".config" names an update server ("server").
  virtual bool HasUpdateServer() = 0;
  // Whether the data base opened with its key but lacks tables or columns the catalogue uses,
  // fails its integrity check, holds no data base at all (a file cut to a few bytes, or not to
  // a whole number of pages), was answered malformed by a later query or found its tables gone
  // under it; or whether no key of the installation reads it (damaged, or made under another
  // key) or its key file is missing or empty (GetLibraryProblem says which, with the paths). It
  // is then kept unchanged and not open, and can be rebuilt.
  virtual bool IsDataBaseDamaged() = 0;
  // What a rebuild of the damaged data base does, in words for the user: what it keeps of the
  // file, what it imports again (the starter catalogue's implants the user had removed come
  // back) and where the file is kept. Empty when there is nothing to rebuild.
  virtual wxString DescribeRebuild() = 0;
  // Moves the damaged data base aside (kept beside it), makes a new one holding every implant
  // that could still be read from it, personal ones above all, and imports the catalogue files
  // waiting in the library folder and the starter catalogue. A file that cannot be read gives
  // no implant; one whose key file was lost gets a new key file. False, with the damaged file
  // back in place, on failure.
  virtual bool RebuildDataBase() = 0;
  virtual wxString MakeTemplateName(const wxString& head, const wxString& body,
                                    const wxString& baseFolder) = 0;
  virtual std::string GetTemplateFile(const std::string& name) = 0;
  virtual DataModule::ImplantDataSet* GetImplantDataSet() = 0;
  virtual bool CreateImplantModelFile(const std::string& templateName, double length,
                                      double coronalRadius, double apicalRadius,
                                      std::string& text) = 0;
  virtual bool SaveImplantModel(double length, double coronalRadius, double apicalRadius,
                                std::string& text) = 0;
  virtual void SplitTemplateName(wxString& head, wxString& body, const wxString& name,
                                 const wxString& second, const wxString& baseFolder) = 0;
  virtual bool IsBusy() = 0;
  virtual ImplantObservable* GetObservable() = 0;
  virtual void SetDataBase(InterfaceDataBase* database) = 0;
  virtual void SetAuxiliaryValue(int32_t value) = 0;
  virtual bool SetLibraryPath(const std::string& folder) = 0;
  virtual void SetExportFileName(const std::string& name) = 0;
  virtual bool UpdateLibraries(const LibraryRequests& libraries) = 0;
  virtual bool InstallLibraries(const LibraryRequests& libraries, const std::string& source) = 0;
  virtual bool RemoveLibraries(const std::vector<std::string>& names) = 0;
  virtual void StopThreads(bool stop) = 0;
  // Lowers the stop flag a Cancel left raised (the threads it stopped have ended by then),
  // without waiting for anything; not while the program exits. A window that is about to ask
  // the manager for work calls it first.
  virtual void ClearStopRequest() = 0;
  virtual bool IsStopRequested() = 0;
};

}  // namespace ZenaraDental
