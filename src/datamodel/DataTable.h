#pragma once
// A named table of rows. It owns every row created for it: the rows it holds and the new rows
// (created, not yet added, or removed again), and deletes them with itself.

#include <cstddef>
#include <string>

#include "datamodel/DataCollection.h"
#include "datamodel/DataRow.h"

namespace ZenaraDental {
namespace DataModule {

class DataSet;

class DataTable {
 public:
  explicit DataTable(std::string name);
  virtual ~DataTable();
  // Deletes every row, the held rows first, then the new rows.
  virtual void Dispose();

  DataTable(const DataTable&) = delete;
  DataTable& operator=(const DataTable&) = delete;

  const std::string& GetName() const { return name_; }
  // The data set that owns the table; null until it is added to one.
  DataSet* GetDataSet() const { return dataSet_; }

  // Makes a freshly constructed row a new row of this table (state New) and returns it; a null
  // row is returned as it is.
  DataRow* RegisterNewRow(DataRow* row);

  // Moves a new row of this table among its rows, in state Accepted when accept is true, else
  // Added. Refused for any row that is not a new row of this table in state New.
  bool AddRow(DataRow* row, bool accept);
  // Takes a held row out again: back among the new rows (still owned), state Removed, no table.
  bool RemoveRow(DataRow* row);
  // RemoveRow without its checks.
  bool DetachRow(DataRow* row);
  // Deletes the new rows, leaving the held rows alone.
  void DiscardNewRows();

  bool Contains(DataRow* row) const { return rows_.Contains(row); }
  std::size_t GetRowCount(bool newRows) const;

  // Walks the held rows. One cursor per table: two walks of the same table interfere.
  DataRow* FirstRow() { return rows_.First(); }
  DataRow* NextRow() { return rows_.Next(); }

  const DataCollection<DataRow*>& GetRows() const { return rows_; }
  const DataCollection<DataRow*>& GetNewRows() const { return newRows_; }

 private:
  friend class DataSet;

  std::string name_;
  DataSet* dataSet_ = nullptr;
  DataCollection<DataRow*> newRows_;
  DataCollection<DataRow*> rows_;
};

// A table typed on its row class.
template <typename Row>
class DataTableInterface : public DataTable {
 public:
  using DataTable::DataTable;

  Row* NewRow() {
    Row* row = new Row();
    RegisterNewRow(row);
    return row;
  }
};

}  // namespace DataModule
}  // namespace ZenaraDental
