// The manufacturer and brand rows of the implant catalogue (the "Manufacturers" and "Brands"
// tables of its data set); the catalogue itself builds the data set, its model rows and its
// relations.
#pragma once

#include "datamodel/CoreDataType.h"
#include "datamodel/DataRow.h"
#include "datamodel/MemberList.h"
#include "datamodel/UIDGenerator.h"
#include "datamodel/WStringDataType.h"

namespace ZenaraDental {
namespace DataModule {

// The UID type numbers of the catalogue's identifiers.
constexpr int32_t kImplantManufacturerUIDType = 1000;
constexpr int32_t kImplantBrandUIDType = 1001;

// Written by the implant XML as "name", "id" and "version".
#define ZD_IMPLANT_MANUFACTURER_MEMBERS(X) \
  X(WStringDataType, name)                 \
  X(UIDDataType, identifier)               \
  X(WStringDataType, version)

class ImplantManufacturerDataRow : public DataRow {
 public:
  // A new manufacturer already has its own identifier, set.
  ImplantManufacturerDataRow();
  ~ImplantManufacturerDataRow() override;
  void Dispose(bool disposing) override;

  ZD_IMPLANT_MANUFACTURER_MEMBERS(ZD_DECLARE_MEMBER)
};

// Written as "name", "r", "g", "b", "model" and "id"; red, green and blue are the brand's
// display colour.
#define ZD_IMPLANT_BRAND_MEMBERS(X)     \
  X(WStringDataType, name)              \
  X(CoreDataType<unsigned char>, red)   \
  X(CoreDataType<unsigned char>, green) \
  X(CoreDataType<unsigned char>, blue)  \
  X(WStringDataType, model)             \
  X(UIDDataType, identifier)

class ImplantBrandDataRow : public DataRow {
 public:
  ImplantBrandDataRow();
  ~ImplantBrandDataRow() override;
  void Dispose(bool disposing) override;

  ZD_IMPLANT_BRAND_MEMBERS(ZD_DECLARE_MEMBER)
};

}  // namespace DataModule
}  // namespace ZenaraDental
