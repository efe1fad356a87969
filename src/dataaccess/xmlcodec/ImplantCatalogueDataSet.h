// What the implant catalogue XML adapter needs of the catalogue's in-memory data set (data-set
// kind 5, tables "Manufacturers", "Brands" and "Models" joined by one-to-many relations). The
// implant catalogue's own data set derives from it and brings the tables, the relations and the
// equality rules of its rows.
#pragma once

#include "datamodel/DataCollection.h"
#include "datamodel/DataSet.h"
#include "datamodel/ImplantCatalogueRows.h"

namespace ZenaraDental {
namespace DataModule {

using ImplantManufacturerCollection = DataCollection<ImplantManufacturerDataRow*>;
using ImplantBrandCollection = DataCollection<ImplantBrandDataRow*>;
using ImplantModelCollection = DataCollection<ImplantModelDataRow*>;

class ImplantCatalogueDataSet : public DataSet {
 public:
  ImplantCatalogueDataSet() : DataSet(DataSetKind::ImplantCatalogue) {}

  // A new row registered in its table as not yet added; null when the tables do not exist.
  virtual ImplantManufacturerDataRow* NewManufacturerRow() = 0;
  virtual ImplantBrandDataRow* NewBrandRow() = 0;
  virtual ImplantModelDataRow* NewModelRow() = 0;

  // An added row equal to the given one (same identifier when its identifier is set, else the
  // same name; a model of empty name by its three dimensions), looked for under the parent.
  virtual bool FindManufacturer(ImplantManufacturerDataRow* row,
                                ImplantManufacturerDataRow*& found) = 0;
  virtual bool FindBrand(ImplantManufacturerDataRow* manufacturer, ImplantBrandDataRow* row,
                         ImplantBrandDataRow*& found) = 0;
  virtual bool FindModel(ImplantBrandDataRow* brand, ImplantModelDataRow* row,
                         ImplantModelDataRow*& found) = 0;

  // False when an equal row exists (under the parent) or the row cannot be added and linked.
  virtual bool AddManufacturer(ImplantManufacturerDataRow* row) = 0;
  virtual bool AddBrand(ImplantManufacturerDataRow* manufacturer, ImplantBrandDataRow* row) = 0;
  virtual bool AddModel(ImplantBrandDataRow* brand, ImplantModelDataRow* row) = 0;

  // Empty the collection, then fill it.
  virtual bool GetManufacturers(ImplantManufacturerCollection& rows) = 0;
  virtual bool GetBrands(ImplantManufacturerDataRow* manufacturer,
                         ImplantBrandCollection& rows) = 0;
  virtual bool GetModels(ImplantBrandDataRow* brand, ImplantModelCollection& rows) = 0;

  // The single parent; false unless exactly one exists.
  virtual bool GetBrandOfModel(ImplantModelDataRow* model, ImplantBrandDataRow*& brand) = 0;
  virtual bool GetManufacturerOfBrand(ImplantBrandDataRow* brand,
                                      ImplantManufacturerDataRow*& manufacturer) = 0;

  // True when a model under one of its brands is user-made (system flag false).
  virtual bool ManufacturerHasUserImplants(ImplantManufacturerDataRow* manufacturer) = 0;

  // The catalogue data set owning the row's table; null when the row is in none.
  static ImplantCatalogueDataSet* GetDataSetOfRow(const DataRow* row) {
    return row != nullptr ? dynamic_cast<ImplantCatalogueDataSet*>(row->GetDataSet()) : nullptr;
  }
};

}  // namespace DataModule
}  // namespace ZenaraDental
