// The catalogue operations of the implant database as SQL: connecting (open, create or
// migrate the schema, log in), adding, updating, deleting and favouring implants, and paged,
// filtered and ordered queries into a vector or a destination.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "implants/database/ImplantRecords.h"
#include "implants/database/PhysicalLayer.h"

namespace ZenaraDental {

class cSystemLyr : public cPhysicalLyr {};

class CBusinessLayer : public cSystemLyr {
 public:
  // The schema version this program writes and the one older version it migrates.
  static const char* const kSchemaVersion;
  static const char* const kPreviousSchemaVersion;

  // Open, read the version, create or migrate the schema, check it, log in. True when the
  // database is usable; the login's rights are copied back into `session`. A file that opens
  // with its key but lacks a table or column the catalogue operations use is refused unchanged
  // (GetSchemaProblem says what is missing).
  virtual bool Connect(sSession& session);
  // With the delete right, empties the four catalogue tables; false in every case.
  virtual bool ClearAll();
  virtual uint64_t CountImplants(const sImplantFilter& filter);
  virtual uint64_t CountImplantsInRange(const sImplantFilter& lower, const sImplantFilter& upper);
  // True when a model was inserted, updated or already up to date.
  virtual bool AddImplant(const sImplant& implant);
  // Offset and limit both given (not negative): ordered and paged.
  virtual bool SelectImplantsInRangeInto(const sImplantFilter& lower, const sImplantFilter& upper,
                                         IDataDestImplant& destination, int64_t offset,
                                         int64_t limit);
  virtual bool SelectImplantsInto(const sImplantFilter& filter, IDataDestImplant& destination,
                                  int64_t offset, int64_t limit);
  virtual bool SelectImplantsInRange(const sImplantFilter& lower, const sImplantFilter& upper,
                                     ImplantVector& implants, int64_t offset, int64_t limit);
  virtual bool SelectImplants(const sImplantFilter& filter, ImplantVector& implants,
                              int64_t offset, int64_t limit);
  virtual bool GetManufacturerCustomData(const std::string& name, std::string& data);
  virtual bool GetBrandKeys(int64_t manufacturerKey, std::vector<int32_t>& keys);
  virtual bool GetModelKeys(int64_t brandKey, std::vector<int32_t>& keys);
  // Refuses catalogue models.
  virtual bool UpdateUserImplant(const sImplant& oldImplant, const sImplant& newImplant);
  virtual bool SetManufacturerCustomData(const std::string& name, const std::string& data);
  virtual bool UpdateImplant(const sImplant& oldImplant, const sImplant& newImplant);
  virtual bool GetManufacturers(std::map<std::string, std::string>& manufacturers);
  // Without force, catalogue models are refused. Empty brands and manufacturers go too.
  virtual bool DeleteImplant(const sImplant& implant, bool force);
  virtual bool RemoveManufacturer(const std::string& name);
  virtual bool DeleteManufacturer(const std::string& name);
  virtual bool SetFavorite(const sImplant& implant);
  virtual bool SelectFavorites(ImplantVector& implants);

  // Connection steps.
  bool ReadVersion(std::string& version);
  // Whether the open database holds a table of that name.
  bool HasTable(const std::string& name);
  bool CheckVersion(const std::string& version);
  bool CreateSchema();
  // Whether every table and column the catalogue operations use is there; the first one
  // missing is kept for GetSchemaProblem.
  bool CheckSchema();
  bool Login();
  // What makes the file damaged, or empty: what the last Connect found missing from it ("the
  // table ... has no column ..."), what its integrity check found, that it ends inside a page,
  // or, once connected, that a statement was answered that the file is malformed or found the
  // tables gone that it held when it opened. From that answer on, a connected layer runs no
  // statement on the file.
  std::string GetSchemaProblem() const;
  // Checks every page of the open file; false, with the first finding kept as the problem,
  // when it is not sound.
  bool CheckIntegrity();
  bool Execute(const std::string& sql) override;
  // The names of a table's columns in the open file (none for a table it lacks).
  std::vector<std::string> TableColumns(const std::string& table);
  // The implants of an opened file whatever its schema lacks, once each: every model whose
  // manufacturer, brand, name and three dimensions can be read; a colour, template, version,
  // favourite or installed version the file lacks takes its default, and a model whose
  // catalogue flag is lacking counts as the user's own. False when no model can be read.
  bool ReadableImplants(ImplantVector& implants);

  bool InTransaction() const { return m_transaction; }
  void SetInTransaction(bool open) { m_transaction = open; }

  // The statement texts, for the tests of their exact form.
  static std::string FilterConditions(const sImplantFilter& filter);
  static std::string RangeConditions(const sImplantFilter& lower, const sImplantFilter& upper);
  static std::string OrderAndPaging(const sImplantFilter& filter, int64_t offset, int64_t limit);

 private:
  struct ImplantKeys {
    int64_t manufacturer = -1, brand = -1, user = -1, model = -1, selection = -1;
    bool isSystem = false;
  };

  // Whether the open file holds any table at all (a new, empty file holds none).
  bool HasAnyTable();
  // After a statement of a connected layer failed with SQLite's plain error: when the tables the
  // catalogue uses are no longer all in the file, that is kept as its problem.
  void FindTablesGone();
  bool ManufacturerKey(const std::string& name, int64_t& key);
  bool BrandKey(int64_t manufacturer, const std::string& name, int64_t& key);
  bool UserKey(int64_t& key);
  bool ModelRow(int64_t brand, int64_t user, const std::string& name, int64_t& key,
                sImplant& stored);
  bool SelectionRow(int64_t model, int64_t user, int64_t& key, bool& favorite);
  bool FindImplantKeys(const sImplant& implant, ImplantKeys& keys);
  bool InsertModel(const sImplant& implant, int64_t brand, int64_t user);
  bool UpdateModel(const sImplant& implant, int64_t model);
  uint64_t CountOf(const std::string& sql);
  bool ReadImplantRow(sImplant& implant);
  bool Update(const sImplant& oldImplant, const sImplant& newImplant, bool userOnly);
  // Runs the row statement and hands each row to `add`; false when it did not run.
  template <typename AddRow>
  bool RunImplantQuery(const std::string& sql, AddRow&& add);

  bool m_transaction = false;
  std::string m_schemaProblem;
  // Set by a successful Connect: a later answer that the file is damaged stops every statement.
  bool m_guarded = false;
};

}  // namespace ZenaraDental
