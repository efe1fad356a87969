#pragma once
// Links between the rows of a parent table and the rows of a child table. The relation owns no
// row; it only refuses rows that do not belong to its tables.

#include "common/TwoWayMaps.h"
#include "datamodel/DataCollection.h"
#include "datamodel/DataRow.h"

namespace ZenaraDental {
namespace DataModule {

class DataTable;

class DataRelation {
 public:
  DataRelation(DataTable* parentTable, DataTable* childTable);
  virtual ~DataRelation();

  DataRelation(const DataRelation&) = delete;
  DataRelation& operator=(const DataRelation&) = delete;

  DataTable* GetParentTable() const { return parentTable_; }
  DataTable* GetChildTable() const { return childTable_; }

  // Every operation refuses (false, nothing changed) a null row and a row that is not held by
  // the relation's table on its side.
  virtual void Clear() = 0;
  virtual bool Link(DataRow* parent, DataRow* child) = 0;
  // Erases the child's link whatever parent it is stored under.
  virtual bool Unlink(DataRow* parent, DataRow* child) = 0;
  // Clears the collection, then fills it with the parent's children; true also for none.
  virtual bool GetChildRows(DataRow* parent, DataCollection<DataRow*>& children) const = 0;
  // Clears the collection, then adds the child's parent when it has one.
  virtual bool GetParentRows(DataRow* child, DataCollection<DataRow*>& parents) const = 0;
  // Erases every link of the parent; true only when it had a child.
  virtual bool RemoveParent(DataRow* parent) = 0;
  // Erases the child's link; false when it had none.
  virtual bool RemoveChild(DataRow* child) = 0;

  // The same queries into a collection of a row class: a linked row of another class makes the
  // query return false with the collection empty.
  template <typename Row>
  bool GetChildRows(DataRow* parent, DataCollection<Row*>& children) const {
    DataCollection<DataRow*> rows;
    children.Clear();
    return GetChildRows(parent, rows) && children.Assign(rows);
  }
  template <typename Row>
  bool GetParentRows(DataRow* child, DataCollection<Row*>& parents) const {
    DataCollection<DataRow*> rows;
    parents.Clear();
    return GetParentRows(child, rows) && parents.Assign(rows);
  }

 protected:
  bool IsParentRow(const DataRow* row) const;
  bool IsChildRow(const DataRow* row) const;

 private:
  DataTable* parentTable_;
  DataTable* childTable_;
};

template <typename Links>
class DataRelationInterface : public DataRelation {
 public:
  using DataRelation::DataRelation;
  using DataRelation::GetChildRows;
  using DataRelation::GetParentRows;

  void Clear() override { links_.Clear(); }

  bool Link(DataRow* parent, DataRow* child) override {
    if (!IsParentRow(parent) || !IsChildRow(child)) return false;
    return links_.Insert(parent, child);
  }

  bool Unlink(DataRow* parent, DataRow* child) override {
    if (!IsParentRow(parent) || !IsChildRow(child)) return false;
    return links_.EraseValue(child);
  }

  bool GetChildRows(DataRow* parent, DataCollection<DataRow*>& children) const override {
    children.Clear();
    if (!IsParentRow(parent)) return false;
    for (DataRow* child : links_.Values(parent)) children.Add(child);
    return true;
  }

  bool GetParentRows(DataRow* child, DataCollection<DataRow*>& parents) const override {
    parents.Clear();
    if (!IsChildRow(child)) return false;
    DataRow* parent = nullptr;
    if (links_.FindKey(child, parent)) parents.Add(parent);
    return true;
  }

  bool RemoveParent(DataRow* parent) override {
    if (!IsParentRow(parent)) return false;
    return links_.EraseKey(parent);
  }

  bool RemoveChild(DataRow* child) override {
    if (!IsChildRow(child)) return false;
    return links_.EraseValue(child);
  }

 private:
  Links links_;
};

extern template class DataRelationInterface<ZenaraDental::onetonmap<DataRow*, DataRow*>>;
extern template class DataRelationInterface<ZenaraDental::bimap<DataRow*, DataRow*>>;

using OneToManyDataRelation = DataRelationInterface<ZenaraDental::onetonmap<DataRow*, DataRow*>>;
using OneToOneDataRelation = DataRelationInterface<ZenaraDental::bimap<DataRow*, DataRow*>>;

}  // namespace DataModule
}  // namespace ZenaraDental
