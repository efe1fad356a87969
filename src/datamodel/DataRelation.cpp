#include "datamodel/DataRelation.h"

#include "datamodel/DataTable.h"

namespace ZenaraDental {
namespace DataModule {

DataRelation::DataRelation(DataTable* parentTable, DataTable* childTable)
    : parentTable_(parentTable), childTable_(childTable) {}

DataRelation::~DataRelation() = default;

// A row that is not held by any table never matches, even a relation built on a null table.
bool DataRelation::IsParentRow(const DataRow* row) const {
  return row != nullptr && row->GetTable() != nullptr && row->GetTable() == parentTable_;
}

bool DataRelation::IsChildRow(const DataRow* row) const {
  return row != nullptr && row->GetTable() != nullptr && row->GetTable() == childTable_;
}

template class DataRelationInterface<ZenaraDental::onetonmap<DataRow*, DataRow*>>;
template class DataRelationInterface<ZenaraDental::bimap<DataRow*, DataRow*>>;

}  // namespace DataModule
}  // namespace ZenaraDental
