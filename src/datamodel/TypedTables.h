// The series, equipment and instance tables of the patient data set, which create each row in
// the row class of its SOP class (a DX series gets a DxSeriesDataRow, a CT image a
// CtImageDataRow, a SOP class without a class of its own the table's base class) and copy
// rows class by class.
#pragma once

#include <cstddef>
#include <map>
#include <new>
#include <string>

#include "datamodel/DataTable.h"
#include "datamodel/EquipmentRows.h"
#include "datamodel/InstanceRows.h"
#include "datamodel/ModalityImageRows.h"
#include "datamodel/ReportRows.h"
#include "datamodel/SOPClass.h"
#include "datamodel/SeriesRows.h"

namespace ZenaraDental {
namespace DataModule {

// A map from a key to a creator of rows of a class derived from Row.
template <class Row, class Key, class Creator>
class Factory {
 public:
  virtual ~Factory() = default;

  // A key already registered keeps its first creator.
  void Register(const Key& key, Creator creator) { m_creators.emplace(key, creator); }
  // Null for an unregistered key, else the creator's row (null when it could not be made).
  Row* Create(const Key& key) const {
    const auto found = m_creators.find(key);
    return found == m_creators.end() || found->second == nullptr ? nullptr : found->second();
  }

 private:
  std::map<Key, Creator> m_creators;
};

// A creator of a factory of TableRow rows: a new Row, null when it cannot be made.
template <class TableRow, class Row>
TableRow* CreateRow() {
  return new (std::nothrow) Row();
}

// Copies source into target as the first class of the chain that both rows are; the chain
// runs from a row class down to its table's base class. A source whose class is not that of
// its SOP class is so copied with the deepest class it shares with the new row.
template <class TableRow, class Row, class... Bases>
void CopyRowAs(TableRow& target, const TableRow& source) {
  Row* typedTarget = dynamic_cast<Row*>(&target);
  const Row* typedSource = dynamic_cast<const Row*>(&source);
  if (typedTarget != nullptr && typedSource != nullptr) {
    typedTarget->CopyFrom(*typedSource);
    return;
  }
  if constexpr (sizeof...(Bases) > 0) CopyRowAs<TableRow, Bases...>(target, source);
}

// One row class of a table: the SOP class it serves, how to make it and how to copy into it.
template <class TableRow>
struct RowClassEntry {
  SOPClass::Enum sopClass;
  TableRow* (*create)();
  void (*copy)(TableRow& target, const TableRow& source);
};

// The entry of the class Row (whose chain of classes down to TableRow is Row, Bases...).
template <class TableRow, class Row, class... Bases>
constexpr RowClassEntry<TableRow> RowClass(SOPClass::Enum sopClass) {
  return {sopClass, &CreateRow<TableRow, Row>, &CopyRowAs<TableRow, Row, Bases...>};
}

// A table whose rows are made by SOP class. TableRow has a `sopClass` value.
template <class TableRow>
class SOPClassDataTable : public DataTableInterface<TableRow> {
 public:
  using Entry = RowClassEntry<TableRow>;
  using Creator = TableRow* (*)();

  // The row class of a SOP class without an entry.
  using FallbackFunction = Entry (*)(SOPClass::Enum sopClass);

  SOPClassDataTable(const std::string& name, const Entry* entries, std::size_t count,
                    FallbackFunction fallback)
      : DataTableInterface<TableRow>(name), m_fallback(fallback) {
    for (std::size_t i = 0; i < count; ++i) {
      m_factory.Register(entries[i].sopClass, entries[i].create);
      m_copies.emplace(entries[i].sopClass, entries[i].copy);
    }
  }

  // A new row (state New) of the SOP class's row class with its SOP class set; null when the
  // row cannot be made.
  TableRow* NewRow(SOPClass::Enum sopClass) {
    TableRow* row = m_factory.Create(sopClass);
    if (row == nullptr) row = m_fallback(sopClass).create();
    if (row == nullptr) return nullptr;
    this->RegisterNewRow(row);
    row->sopClass = sopClass;
    return row;
  }

  // A new row of the source's SOP class holding a copy of the source's values, copied with
  // the row class of that SOP class; null for a null source or when the row cannot be made.
  TableRow* NewRowFrom(const TableRow* source) {
    if (source == nullptr) return nullptr;
    const SOPClass::Enum sopClass = source->sopClass.GetValue();
    TableRow* row = NewRow(sopClass);
    if (row == nullptr) return nullptr;
    const auto found = m_copies.find(sopClass);
    const auto copy = found != m_copies.end() ? found->second : m_fallback(sopClass).copy;
    copy(*row, *source);
    return row;
  }

 private:
  Factory<TableRow, SOPClass::Enum, Creator> m_factory;
  std::map<SOPClass::Enum, void (*)(TableRow&, const TableRow&)> m_copies;
  FallbackFunction m_fallback;
};

class SeriesDataTable : public SOPClassDataTable<SeriesDataRow> {
 public:
  explicit SeriesDataTable(const std::string& name);
};

class EquipmentDataTable : public SOPClassDataTable<EquipmentDataRow> {
 public:
  explicit EquipmentDataTable(const std::string& name);
};

// SOP classes without a row class of their own get an InstanceDataRow when they are no image
// class, else an ImageDataRow.
class InstanceDataTable : public SOPClassDataTable<InstanceDataRow> {
 public:
  explicit InstanceDataTable(const std::string& name);
};

}  // namespace DataModule
}  // namespace ZenaraDental
