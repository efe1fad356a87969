// A small implant catalogue data set for the adapter tests: the three tables, the two one-to-many
// relations and the equality rules of the catalogue's rows.
#pragma once

#include <string>

#include "dataaccess/xmlcodec/ImplantCatalogueDataSet.h"
#include "datamodel/DataRelation.h"
#include "datamodel/DataTable.h"

namespace zdtest {

using namespace ZenaraDental::DataModule;

// Rows are told apart only within their parent: a brand is looked up among its manufacturer's
// children and a model among its brand's, so the same name or identifier may recur elsewhere. Each
// Add method runs the matching Find method first and refuses a row that is already there. The Find
// methods set their out parameter only on a match.
class FakeImplantCatalogue : public ImplantCatalogueDataSet {
 public:
  FakeImplantCatalogue()
      : m_manufacturers(new DataTableInterface<ImplantManufacturerDataRow>("Manufacturers")),
        m_brands(new DataTableInterface<ImplantBrandDataRow>("Brands")),
        m_models(new DataTableInterface<ImplantModelDataRow>("Models")) {
    AddTable(m_manufacturers);
    AddTable(m_brands);
    AddTable(m_models);
    // The relations are built from the table pointers, so they are made here in the body, once the
    // initialiser list has created the tables.
    m_manufacturerBrands = new OneToManyDataRelation(m_manufacturers, m_brands);
    m_brandModels = new OneToManyDataRelation(m_brands, m_models);
    AddRelation(m_manufacturerBrands);
    AddRelation(m_brandModels);
  }

  ImplantManufacturerDataRow* NewManufacturerRow() override { return m_manufacturers->NewRow(); }
  ImplantBrandDataRow* NewBrandRow() override { return m_brands->NewRow(); }
  ImplantModelDataRow* NewModelRow() override { return m_models->NewRow(); }

  bool FindManufacturer(ImplantManufacturerDataRow* row,
                        ImplantManufacturerDataRow*& found) override {
    for (DataRow* candidate : m_manufacturers->GetRows())
      if (SameNamed(*row, static_cast<ImplantManufacturerDataRow&>(*candidate))) {
        found = static_cast<ImplantManufacturerDataRow*>(candidate);
        return true;
      }
    return false;
  }
  bool FindBrand(ImplantManufacturerDataRow* manufacturer, ImplantBrandDataRow* row,
                 ImplantBrandDataRow*& found) override {
    ImplantBrandCollection brands;
    m_manufacturerBrands->GetChildRows(manufacturer, brands);
    for (ImplantBrandDataRow* candidate : brands)
      if (SameNamed(*row, *candidate)) {
        found = candidate;
        return true;
      }
    return false;
  }
  bool FindModel(ImplantBrandDataRow* brand, ImplantModelDataRow* row,
                 ImplantModelDataRow*& found) override {
    ImplantModelCollection models;
    m_brandModels->GetChildRows(brand, models);
    for (ImplantModelDataRow* candidate : models) {
      // The first value the searched row has decides alone: its identifier, else a non-empty name.
      // A name that is set but empty falls back to the length, which both rows must have. A row
      // with neither identifier nor name matches nothing. For example, identifier 5 matches a
      // candidate with identifier 5 even if their names differ.
      bool equal = false;
      if (!row->identifier.IsUnset())
        equal = row->identifier.GetValue() == candidate->identifier.GetValue();
      else if (!row->name.IsUnset() && !row->name.GetValue().empty())
        equal = row->name.GetValue() == candidate->name.GetValue();
      else if (!row->name.IsUnset())
        equal = !row->length.IsUnset() && !candidate->length.IsUnset() &&
                row->length.GetValue() == candidate->length.GetValue();
      if (equal) {
        found = candidate;
        return true;
      }
    }
    return false;
  }

  bool AddManufacturer(ImplantManufacturerDataRow* row) override {
    ImplantManufacturerDataRow* found = nullptr;
    // The search comes first, so a duplicate never reaches the table. False therefore means either
    // a duplicate or a row the table refused.
    return !FindManufacturer(row, found) && m_manufacturers->AddRow(row, false);
  }
  bool AddBrand(ImplantManufacturerDataRow* manufacturer, ImplantBrandDataRow* row) override {
    ImplantBrandDataRow* found = nullptr;
    return !FindBrand(manufacturer, row, found) &&
           AddLinked(*m_brands, *m_manufacturerBrands, manufacturer, row);
  }
  bool AddModel(ImplantBrandDataRow* brand, ImplantModelDataRow* row) override {
    ImplantModelDataRow* found = nullptr;
    return !FindModel(brand, row, found) && AddLinked(*m_models, *m_brandModels, brand, row);
  }

  bool GetManufacturers(ImplantManufacturerCollection& rows) override {
    return rows.Assign(m_manufacturers->GetRows());
  }
  bool GetBrands(ImplantManufacturerDataRow* manufacturer, ImplantBrandCollection& rows) override {
    return m_manufacturerBrands->GetChildRows(manufacturer, rows);
  }
  bool GetModels(ImplantBrandDataRow* brand, ImplantModelCollection& rows) override {
    return m_brandModels->GetChildRows(brand, rows);
  }
  bool GetBrandOfModel(ImplantModelDataRow* model, ImplantBrandDataRow*& brand) override {
    ImplantBrandCollection parents;
    // The relation is one-to-many, so a linked model has exactly one parent. With any other count
    // the method returns false and leaves the out parameter as it was.
    if (!m_brandModels->GetParentRows(model, parents) || parents.Count() != 1) return false;
    brand = parents.First();
    return true;
  }
  bool GetManufacturerOfBrand(ImplantBrandDataRow* brand,
                              ImplantManufacturerDataRow*& manufacturer) override {
    ImplantManufacturerCollection parents;
    if (!m_manufacturerBrands->GetParentRows(brand, parents) || parents.Count() != 1) return false;
    manufacturer = parents.First();
    return true;
  }
  // One model that is not a system implant is enough. A manufacturer without brands, or whose
  // brands have no models, yields false.
  bool ManufacturerHasUserImplants(ImplantManufacturerDataRow* manufacturer) override {
    ImplantBrandCollection brands;
    GetBrands(manufacturer, brands);
    for (ImplantBrandDataRow* brand : brands) {
      ImplantModelCollection models;
      GetModels(brand, models);
      for (ImplantModelDataRow* model : models)
        if (!model->isSystem.GetValue()) return true;
    }
    return false;
  }

  // An unknown table name gives 0, just like an empty table, so a test that expects 0 depends on
  // the name being spelled exactly as in the constructor.
  std::size_t Count(const char* table) const {
    for (DataTable* t : GetTables())
      if (t->GetName() == table) return t->GetRowCount(false);
    return 0;
  }
  DataTableInterface<ImplantModelDataRow>& Models() { return *m_models; }

 private:
  // Not symmetric: the values set in the first row choose the comparison. With an identifier
  // there, names are ignored; with only the name M there, a candidate named M matches whatever its
  // identifier is. A row with neither equals nothing.
  template <typename Row>
  static bool SameNamed(const Row& row, const Row& candidate) {
    if (!row.identifier.IsUnset())
      return row.identifier.GetValue() == candidate.identifier.GetValue();
    if (!row.name.IsUnset()) return row.name.GetValue() == candidate.name.GetValue();
    return false;
  }
  // The row enters the table before it is linked. If the link fails it is taken out again, so that
  // no row stays in the table without a parent.
  static bool AddLinked(DataTable& table, DataRelation& relation, DataRow* parent, DataRow* row) {
    if (!table.AddRow(row, false)) return false;
    if (relation.Link(parent, row)) return true;
    table.RemoveRow(row);
    return false;
  }

  DataTableInterface<ImplantManufacturerDataRow>* m_manufacturers;
  DataTableInterface<ImplantBrandDataRow>* m_brands;
  DataTableInterface<ImplantModelDataRow>* m_models;
  OneToManyDataRelation* m_manufacturerBrands = nullptr;
  OneToManyDataRelation* m_brandModels = nullptr;
};

}  // namespace zdtest
