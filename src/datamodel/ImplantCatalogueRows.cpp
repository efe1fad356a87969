/*
 * Gives each new manufacturer, brand or model row an identifier generated from the UID type of its
 * kind, then marks the row with that kind. Disposal comes from the same member lists for all
 * three.
 */
#include "datamodel/ImplantCatalogueRows.h"

#include <string>

#include "datamodel/RowLevel.h"

namespace ZenaraDental {
namespace DataModule {

ImplantManufacturerDataRow::ImplantManufacturerDataRow() {
  identifier.Assign(GenerateUID(kImplantManufacturerUIDType, std::string()));
  SetRowKind(DataRowKind::ImplantManufacturer);
}

ZD_ROW_LEVEL_DISPOSE(ImplantManufacturerDataRow, DataRow, ZD_IMPLANT_MANUFACTURER_MEMBERS)

ImplantBrandDataRow::ImplantBrandDataRow() : red(0), green(0), blue(0) {
  // The UID type must match the row kind set below.
  identifier.Assign(GenerateUID(kImplantBrandUIDType, std::string()));
  SetRowKind(DataRowKind::ImplantBrand);
}

ZD_ROW_LEVEL_DISPOSE(ImplantBrandDataRow, DataRow, ZD_IMPLANT_BRAND_MEMBERS)

ImplantModelDataRow::ImplantModelDataRow() : red(0), green(0), blue(0), isSystem(false) {
  // A new model starts as a non-system one.
  identifier.Assign(GenerateUID(kImplantModelUIDType, std::string()));
  SetRowKind(DataRowKind::ImplantModel);
}

ZD_ROW_LEVEL_DISPOSE(ImplantModelDataRow, DataRow, ZD_IMPLANT_MODEL_MEMBERS)

}  // namespace DataModule
}  // namespace ZenaraDental
