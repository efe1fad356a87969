/*
 * Owns the tables, relations and comparer of a data set and deletes rows with everything linked
 * below them. DeleteRow and DeleteRowInRelation call each other, so a deletion walks down the
 * relations and removes the children before their parent.
 */
#include "datamodel/DataSet.h"

#include <utility>

namespace ZenaraDental {
namespace DataModule {

DataSet::DataSet(int32_t kind) : kind_(kind) {}

DataSet::~DataSet() { DataSet::Dispose(true); }

void DataSet::Dispose(bool) {
  tables_.DeleteAll();
  relations_.DeleteAll();
  comparer_.reset();
}

void DataSet::DeleteRows() {
  for (DataTable* table : tables_) table->Dispose();
  // Links hold row pointers without owning the rows, so they are dropped together with the rows;
  // the tables and relations themselves stay.
  for (DataRelation* relation : relations_) relation->Clear();
}

void DataSet::DiscardNewRows() {
  for (DataTable* table : tables_) table->DiscardNewRows();
}

bool DataSet::AddTable(DataTable* table) {
  // A table belongs to one set at most, because that set deletes it.
  if (table == nullptr || table->dataSet_ != nullptr) return false;
  if (!tables_.Add(table)) return false;
  table->dataSet_ = this;
  return true;
}

bool DataSet::AddRelation(DataRelation* relation) {
  if (relation == nullptr) return false;
  return relations_.Add(relation);
}

bool DataSet::SetComparer(std::unique_ptr<DataSetComparer> comparer) {
  // The earlier comparer is deleted even when null is passed, which then returns false.
  comparer_ = std::move(comparer);
  return comparer_ != nullptr;
}

bool DataSet::DeleteRow(DataRow* row) {
  DataTable* table = row != nullptr ? row->GetTable() : nullptr;
  if (table == nullptr) return false;
  const bool passed = ForEachRelation(
      [row](DataSet& dataSet, DataRelation& relation) {
        return dataSet.DeleteRowInRelation(row, relation);
      });
  // The row leaves its table last: relations recognise a row by its table and would refuse it
  // afterwards.
  return passed && table->RemoveRow(row);
}

bool DataSet::DeleteRowInRelation(DataRow* row, DataRelation& relation) {
  DataTable* table = row->GetTable();
  if (table != relation.GetParentTable() && table != relation.GetChildTable()) return true;
  if (table != relation.GetParentTable()) return relation.RemoveChild(row);

  DataCollection<DataRow*> children;
  relation.GetChildRows(row, children);
  if (children.IsEmpty()) {
    // A parent without children has nothing to cascade; its (absent) links are not a refusal.
    relation.RemoveParent(row);
    return true;
  }
  // Walks a local copy, since each DeleteRow(child) cuts that child's link in this relation.
  for (DataRow* child : children) {
    if (!DeleteRow(child)) return false;
  }
  return true;
}

}  // namespace DataModule
}  // namespace ZenaraDental
