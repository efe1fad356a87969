#include "datamodel/ImplantCatalogueRows.h"

#include <string>

namespace ZenaraDental {
namespace DataModule {

ImplantManufacturerDataRow::ImplantManufacturerDataRow() {
  identifier.Assign(GenerateUID(kImplantManufacturerUIDType, std::string()));
  SetRowKind(DataRowKind::ImplantManufacturer);
}

ImplantManufacturerDataRow::~ImplantManufacturerDataRow() {
  ImplantManufacturerDataRow::Dispose(false);
}

void ImplantManufacturerDataRow::Dispose(bool disposing) {
  ZD_IMPLANT_MANUFACTURER_MEMBERS(ZD_RESET_MEMBER)
  if (disposing) DataRow::Dispose(true);
}

ImplantBrandDataRow::ImplantBrandDataRow() : red(0), green(0), blue(0) {
  identifier.Assign(GenerateUID(kImplantBrandUIDType, std::string()));
  SetRowKind(DataRowKind::ImplantBrand);
}

ImplantBrandDataRow::~ImplantBrandDataRow() {
  ImplantBrandDataRow::Dispose(false);
}

void ImplantBrandDataRow::Dispose(bool disposing) {
  ZD_IMPLANT_BRAND_MEMBERS(ZD_RESET_MEMBER)
  if (disposing) DataRow::Dispose(true);
}

}  // namespace DataModule
}  // namespace ZenaraDental
