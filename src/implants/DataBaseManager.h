// The bridge between the implant database and the in-memory catalogue the library windows
// show: catalogue import (add, update and delete actions), single-implant changes applied to
// both, and queries that refill the data set. One lock serialises every operation on the
// database and the data set, whichever thread asks.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "implants/database/ImplantRecords.h"

namespace ZenaraDental {

class InterfaceDataBase;

namespace DataModule {
class ImplantDataSet;
class ImplantModelDataRow;
}  // namespace DataModule

class CDataBaseManager {
 public:
  // Fills an implant data set with query rows.
  class ImplantDataSetDest : public IDataDestImplant {
   public:
    explicit ImplantDataSetDest(DataModule::ImplantDataSet* dataSet) : m_dataSet(dataSet) {}
    bool Add(const sImplant& implant) override;
    void Clear() override;

   private:
    DataModule::ImplantDataSet* m_dataSet;
  };

  CDataBaseManager();
  virtual ~CDataBaseManager();

  using Lock = std::unique_lock<std::recursive_mutex>;
  // Held by every operation here; the manager holds it around its own database calls.
  Lock LockDatabase() { return Lock(m_lock); }
  std::recursive_mutex& DatabaseMutex() { return m_lock; }

  // Not owned.
  void SetDataBase(InterfaceDataBase* database);
  InterfaceDataBase* GetDataBase() const { return m_database; }
  DataModule::ImplantDataSet* GetDataSet() const { return m_dataSet.get(); }

  virtual uint64_t CountImplants(const sImplantFilter& filter);
  virtual uint64_t CountImplantsInRange(const sImplantFilter& lower, const sImplantFilter& upper);

  bool ReadCatalogueFile(const std::string& path);
  // Applies each model's action ("delete", "update", else add) in one transaction and records
  // the catalogue's version as the manufacturer's installed version. On any failure nothing of
  // the catalogue is kept; when the file could not take a statement (the disk full) `refusal`
  // says what it answered.
  bool ImportCatalogue(DataModule::ImplantDataSet& catalogue, sRefusal* refusal = nullptr);
  bool AddImplant(const sImplant& implant);
  // Refuses catalogue models; the row itself is left to the caller.
  bool DeleteImplantRow(DataModule::ImplantModelDataRow* row);
  bool SetFavorite(DataModule::ImplantModelDataRow* row, bool favorite);
  DataModule::ImplantModelDataRow* FindModelRow(const sImplant& implant);
  void CopyImplantIntoRow(DataModule::ImplantModelDataRow* row, const sImplant& implant);
  bool HasPersonalImplants();
  bool LoadPersonalImplants(DataModule::ImplantDataSet& dataSet);
  DataModule::ImplantDataSet* SelectAllImplants(int64_t offset, int64_t limit);
  DataModule::ImplantDataSet* SelectImplants(const sImplantFilter& filter, int64_t offset,
                                             int64_t limit);
  DataModule::ImplantDataSet* SelectImplantsInRange(const sImplantFilter& lower,
                                                    const sImplantFilter& upper, int64_t offset,
                                                    int64_t limit);

  // The implant record of a model row and its brand and manufacturer; false (record left
  // empty) when either parent is missing.
  static bool ImplantFromRow(DataModule::ImplantModelDataRow* row, sImplant& implant);

 private:
  std::recursive_mutex m_lock;
  std::unique_ptr<DataModule::ImplantDataSet> m_dataSet;
  InterfaceDataBase* m_database = nullptr;
};

}  // namespace ZenaraDental
