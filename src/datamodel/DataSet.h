#pragma once
// The in-memory relational container of the data model: a data set owns its tables (and so
// their rows), the relations that link rows of its tables, and an optional duplicate test.

#include <cstdint>
#include <memory>

#include "datamodel/DataCollection.h"
#include "datamodel/DataRelation.h"
#include "datamodel/DataRow.h"
#include "datamodel/DataSetComparer.h"
#include "datamodel/DataTable.h"

namespace ZenaraDental {
namespace DataModule {

// Stored in the data set; the numbers are fixed.
namespace DataSetKind {
enum Enum : int32_t {
  PatientData = 1,
  DicomServers = 2,
  FileRepositories = 3,
  ImplantCatalogue = 5,
  Transfers = 6,
};
}  // namespace DataSetKind

class DataSet {
 public:
  explicit DataSet(int32_t kind);
  virtual ~DataSet();
  // Deletes every table (with its rows), every relation and the comparer.
  virtual void Dispose(bool disposing);
  // Deletes every row of every table and empties every relation; tables, relations and the
  // comparer stay.
  virtual void DeleteRows();
  // Deletes the rows created for the tables and not among their rows (never added, or removed).
  virtual void DiscardNewRows();

  DataSet(const DataSet&) = delete;
  DataSet& operator=(const DataSet&) = delete;

  int32_t GetKind() const { return kind_; }

  // Passed to DataTable::AddRow by every add of the derived data sets: true makes added rows
  // accepted at once.
  bool GetAcceptOnAdd() const { return acceptOnAdd_; }
  void SetAcceptOnAdd(bool accept) { acceptOnAdd_ = accept; }

  // Set by an adapter for the duration of a Fill.
  bool IsFilling() const { return filling_; }
  void SetFilling(bool filling) { filling_ = filling; }

  // Takes the table over; false for null or a table that some data set already owns.
  bool AddTable(DataTable* table);
  // Takes the relation over; false for null or a relation already added.
  bool AddRelation(DataRelation* relation);
  // Replaces (and deletes) the current comparer; false for null, which leaves none.
  bool SetComparer(std::unique_ptr<DataSetComparer> comparer);
  DataSetComparer* GetComparer() const { return comparer_.get(); }

  const DataCollection<DataTable*>& GetTables() const { return tables_; }
  const DataCollection<DataRelation*>& GetRelations() const { return relations_; }

  // Calls visit(dataSet, relation) for each relation while it returns true; returns the last
  // result, true when there is no relation. Walks without the collection's cursor, so visits
  // may nest.
  template <typename Visitor>
  bool ForEachRelation(Visitor&& visit) {
    bool result = true;
    for (DataRelation* relation : relations_) {
      result = visit(*this, *relation);
      if (!result) break;
    }
    return result;
  }

  // Takes the row and, through the relations, every row below it out of their tables (they
  // stay owned by their tables, state Removed). Stops at the first relation that refuses, and
  // what was taken out until then stays out.
  bool DeleteRow(DataRow* row);

 private:
  bool DeleteRowInRelation(DataRow* row, DataRelation& relation);

  int32_t kind_;
  bool acceptOnAdd_ = false;
  bool filling_ = false;
  DataCollection<DataTable*> tables_;
  DataCollection<DataRelation*> relations_;
  std::unique_ptr<DataSetComparer> comparer_;
};

}  // namespace DataModule
}  // namespace ZenaraDental
