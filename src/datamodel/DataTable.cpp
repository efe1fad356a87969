/*
 * Keeps each row owned by moving it between two collections: a registered row starts among the new
 * rows, adding puts it among the held rows, and removal sends it back.
 */
#include "datamodel/DataTable.h"

#include <utility>

namespace ZenaraDental {
namespace DataModule {

DataTable::DataTable(std::string name) : name_(std::move(name)) {}

DataTable::~DataTable() { DataTable::Dispose(); }

void DataTable::Dispose() {
  rows_.DeleteAll();
  newRows_.DeleteAll();
}

DataRow* DataTable::RegisterNewRow(DataRow* row) {
  if (row == nullptr) return row;
  row->state_ = DataRowState::New;
  newRows_.Add(row);
  return row;
}

bool DataTable::AddRow(DataRow* row, bool accept) {
  // A removed row also sits among the new rows with no table, so the state test is what refuses to
  // add it again.
  if (row == nullptr || row->table_ != nullptr || !newRows_.Contains(row) ||
      row->state_ != DataRowState::New) {
    return false;
  }
  if (!rows_.Add(row)) return false;
  newRows_.Remove(row);
  row->table_ = this;
  row->state_ = accept ? DataRowState::Accepted : DataRowState::Added;
  return true;
}

bool DataTable::RemoveRow(DataRow* row) {
  if (row == nullptr || row->table_ != this || !rows_.Contains(row)) return false;
  return DetachRow(row);
}

bool DataTable::DetachRow(DataRow* row) {
  // Joining the new rows comes first: if that fails, the row is still held, owned and unchanged.
  if (!newRows_.Add(row)) return false;
  rows_.Remove(row);
  row->table_ = nullptr;
  row->state_ = DataRowState::Removed;
  row->index_ = -1;
  return true;
}

void DataTable::DiscardNewRows() { newRows_.DeleteAll(); }

std::size_t DataTable::GetRowCount(bool newRows) const {
  return newRows ? newRows_.Count() : rows_.Count();
}

}  // namespace DataModule
}  // namespace ZenaraDental
