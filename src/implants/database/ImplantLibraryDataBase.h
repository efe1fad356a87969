// The operation table through which the implant library reaches its database, and its one
// implementation, which forwards to the business layer it owns.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "implants/database/ImplantRecords.h"

namespace ZenaraDental {

class CBusinessLayer;
struct sSession;

class InterfaceDataBase {
 public:
  virtual ~InterfaceDataBase() = default;
  virtual bool Connect(const std::string& path, const std::string& user,
                       const std::string& password, const std::string& key) = 0;
  virtual bool Close() = 0;
  virtual bool BeginTransaction() = 0;
  virtual bool EndTransaction() = 0;
  // Ends the open transaction undoing all it changed (nothing to undo when SQLite already did).
  virtual bool RollbackTransaction() = 0;
  // How many statements the file could not take so far (the disk full, a write error, the file
  // locked or read-only): a change of many statements compares the count before and after.
  virtual uint64_t CountRefusedStatements() = 0;
  virtual sRefusal GetLastRefusal() = 0;
  virtual bool SetFavorite(const sImplant& implant) = 0;
  virtual bool UpdateUserImplant(const sImplant& oldImplant, const sImplant& newImplant) = 0;
  virtual bool AddImplant(const sImplant& implant) = 0;
  virtual bool SetManufacturerCustomData(const std::string& name, const std::string& data) = 0;
  // The implant found by its names takes the record's values and favourite.
  virtual bool UpdateImplant(const sImplant& implant) = 0;
  virtual bool GetManufacturers(std::map<std::string, std::string>& manufacturers) = 0;
  virtual bool DeleteImplant(const sImplant& implant, bool force) = 0;
  virtual bool RemoveManufacturer(const std::string& name) = 0;
  virtual bool SelectImplantsInRangeInto(const sImplantFilter& lower, const sImplantFilter& upper,
                                         IDataDestImplant& destination, int64_t offset,
                                         int64_t limit) = 0;
  virtual bool SelectImplantsInto(const sImplantFilter& filter, IDataDestImplant& destination,
                                  int64_t offset, int64_t limit) = 0;
  virtual bool SelectImplantsInRange(const sImplantFilter& lower, const sImplantFilter& upper,
                                     ImplantVector& implants, int64_t offset, int64_t limit) = 0;
  // Never ordered or paged, whatever is given.
  virtual bool SelectImplants(const sImplantFilter& filter, ImplantVector& implants,
                              int64_t offset, int64_t limit) = 0;
  virtual bool GetManufacturerCustomData(const std::string& name, std::string& data) = 0;
  virtual uint64_t CountImplants(const sImplantFilter& filter) = 0;
  virtual uint64_t CountImplantsInRange(const sImplantFilter& lower,
                                        const sImplantFilter& upper) = 0;
  // Re-encrypts the open database under a new key; when `oldPassword` is not empty the
  // user rows that still carry it get the empty password.
  virtual bool ChangeKey(const std::string& key, const std::string& oldPassword) = 0;
  // What the last Connect found missing from a file it could read (a damaged file, refused
  // unchanged), or empty.
  virtual std::string GetSchemaProblem() = 0;
};

class CImplantLibraryDataBase : public InterfaceDataBase {
 public:
  CImplantLibraryDataBase();
  ~CImplantLibraryDataBase() override;

  bool Connect(const std::string& path, const std::string& user, const std::string& password,
               const std::string& key) override;
  bool Close() override;
  bool BeginTransaction() override;
  bool EndTransaction() override;
  bool RollbackTransaction() override;
  uint64_t CountRefusedStatements() override;
  sRefusal GetLastRefusal() override;
  bool SetFavorite(const sImplant& implant) override;
  bool UpdateUserImplant(const sImplant& oldImplant, const sImplant& newImplant) override;
  bool AddImplant(const sImplant& implant) override;
  bool SetManufacturerCustomData(const std::string& name, const std::string& data) override;
  bool UpdateImplant(const sImplant& implant) override;
  bool GetManufacturers(std::map<std::string, std::string>& manufacturers) override;
  bool DeleteImplant(const sImplant& implant, bool force) override;
  bool RemoveManufacturer(const std::string& name) override;
  bool SelectImplantsInRangeInto(const sImplantFilter& lower, const sImplantFilter& upper,
                                 IDataDestImplant& destination, int64_t offset,
                                 int64_t limit) override;
  bool SelectImplantsInto(const sImplantFilter& filter, IDataDestImplant& destination,
                          int64_t offset, int64_t limit) override;
  bool SelectImplantsInRange(const sImplantFilter& lower, const sImplantFilter& upper,
                             ImplantVector& implants, int64_t offset, int64_t limit) override;
  bool SelectImplants(const sImplantFilter& filter, ImplantVector& implants, int64_t offset,
                      int64_t limit) override;
  bool GetManufacturerCustomData(const std::string& name, std::string& data) override;
  uint64_t CountImplants(const sImplantFilter& filter) override;
  uint64_t CountImplantsInRange(const sImplantFilter& lower,
                                const sImplantFilter& upper) override;
  bool ChangeKey(const std::string& key, const std::string& oldPassword) override;
  std::string GetSchemaProblem() override;

  virtual bool Connect(sSession& session);
  virtual bool ClearAll();
  virtual bool SelectFavorites(ImplantVector& implants);

  // The business layer, for tests and the schema checks; may be null.
  CBusinessLayer* GetLayer() const { return m_layer.get(); }

 private:
  std::unique_ptr<CBusinessLayer> m_layer;
};

}  // namespace ZenaraDental
