// The in-memory implant catalogue: manufacturers, brands and models joined by two one-to-many
// relations, filled from catalogue files and from database queries, shown by the library
// windows.
#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include "dataaccess/xmlcodec/ImplantCatalogueDataSet.h"
#include "datamodel/DataRelation.h"
#include "datamodel/DataTable.h"

namespace ZenaraDental {

namespace ImplantLibraryCustom {
// A model's selection data from the database, attached to its row.
class CustomModel : public DataModule::DataRowAttachedObject {
 public:
  CustomModel() = default;
  CustomModel(bool favorite, std::wstring insertTime, std::wstring updateTime)
      : favorite(favorite), insertTime(std::move(insertTime)), updateTime(std::move(updateTime)) {}
  bool favorite = false;
  std::wstring insertTime;
  std::wstring updateTime;
};
}  // namespace ImplantLibraryCustom

namespace DataModule {

class ImplantDataSet : public ImplantCatalogueDataSet {
 public:
  ImplantDataSet();
  ~ImplantDataSet() override;

  bool IsReady() const { return m_ready; }

  ImplantManufacturerDataRow* NewManufacturerRow() override;
  ImplantBrandDataRow* NewBrandRow() override;
  ImplantModelDataRow* NewModelRow() override;

  bool FindManufacturer(ImplantManufacturerDataRow* row,
                        ImplantManufacturerDataRow*& found) override;
  bool FindBrand(ImplantManufacturerDataRow* manufacturer, ImplantBrandDataRow* row,
                 ImplantBrandDataRow*& found) override;
  bool FindModel(ImplantBrandDataRow* brand, ImplantModelDataRow* row,
                 ImplantModelDataRow*& found) override;

  bool AddManufacturer(ImplantManufacturerDataRow* row) override;
  bool AddBrand(ImplantManufacturerDataRow* manufacturer, ImplantBrandDataRow* row) override;
  bool AddModel(ImplantBrandDataRow* brand, ImplantModelDataRow* row) override;

  // True when a new model row was added (false when an equal model exists under the brand;
  // the custom model is then deleted).
  bool AddImplant(const WStringDataType& manufacturer, const WStringDataType& brand,
                  const WStringDataType& model, const WStringDataType& templateName,
                  bool isSystem, double length, double diameter, double apicalDiameter,
                  unsigned char red, unsigned char green, unsigned char blue,
                  std::unique_ptr<ImplantLibraryCustom::CustomModel> custom);

  bool GetManufacturers(ImplantManufacturerCollection& rows) override;
  bool GetBrands(ImplantManufacturerDataRow* manufacturer, ImplantBrandCollection& rows) override;
  bool GetModels(ImplantBrandDataRow* brand, ImplantModelCollection& rows) override;
  bool GetBrandOfModel(ImplantModelDataRow* model, ImplantBrandDataRow*& brand) override;
  bool GetManufacturerOfBrand(ImplantBrandDataRow* brand,
                              ImplantManufacturerDataRow*& manufacturer) override;
  bool ManufacturerHasUserImplants(ImplantManufacturerDataRow* manufacturer) override;
  bool HasUserModels(ImplantBrandDataRow* brand);
  bool HasUserModels(ImplantManufacturerDataRow* manufacturer) {
    return ManufacturerHasUserImplants(manufacturer);
  }

  // Takes the row (and the rows below it) out of its relations and table; the reference is
  // cleared on success.
  template <typename Row>
  bool RemoveRow(Row*& row) {
    m_modelIndexValid = false;
    if (!m_ready || row == nullptr || !DeleteRow(row)) return false;
    row = nullptr;
    return true;
  }

  std::size_t ManufacturerCount() const;
  std::size_t ModelCount() const;
  static bool SameDimensions(const ImplantModelDataRow& a, const ImplantModelDataRow& b);

  // Empties every table and relation (new rows included) for reuse.
  void DeleteTables();
  void DeleteRows() override;

 private:
  template <typename Row>
  bool AddLinked(DataTableInterface<Row>& table, DataRelation& relation, DataRow* parent,
                 Row* row);

  // The models of each brand in the order they were added: the equality search walks it
  // instead of collecting the relation's children at every add. Rebuilt after a removal.
  const std::vector<ImplantModelDataRow*>& ModelsOf(ImplantBrandDataRow* brand);
  std::unordered_map<DataRow*, std::vector<ImplantModelDataRow*>> m_modelIndex;
  bool m_modelIndexValid = true;

  bool m_ready = false;
  DataTableInterface<ImplantManufacturerDataRow>* m_manufacturers = nullptr;
  DataTableInterface<ImplantBrandDataRow>* m_brands = nullptr;
  DataTableInterface<ImplantModelDataRow>* m_models = nullptr;
  OneToManyDataRelation* m_manufacturerBrands = nullptr;
  OneToManyDataRelation* m_brandModels = nullptr;
};

}  // namespace DataModule
}  // namespace ZenaraDental
