// The manufacturer, brand and model rows of the implant catalogue (the "Manufacturers",
// "Brands" and "Models" tables of its data set); the catalogue itself builds the data set and its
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
constexpr int32_t kImplantModelUIDType = 1002;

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

// Written by the implant XML as "name", "upperdiameter", "lowerdiameter", "lenght", "r", "g",
// "b", "model", "sx", "sy", "sz", "version", "status" and "id"; dimensions are in millimetres
// (upper is the coronal diameter, lower the apical one) and created unset. The system flag is
// true for a model of a manufacturer's catalogue, false for one the user made.
#define ZD_IMPLANT_MODEL_MEMBERS(X)        \
  X(WStringDataType, name)                 \
  X(NumberDataType<double>, upperDiameter) \
  X(NumberDataType<double>, lowerDiameter) \
  X(NumberDataType<double>, length)        \
  X(CoreDataType<unsigned char>, red)      \
  X(CoreDataType<unsigned char>, green)    \
  X(CoreDataType<unsigned char>, blue)     \
  X(WStringDataType, model)                \
  X(NumberDataType<double>, scaleX)        \
  X(NumberDataType<double>, scaleY)        \
  X(NumberDataType<double>, scaleZ)        \
  X(WStringDataType, version)              \
  X(WStringDataType, status)               \
  X(CoreDataType<bool>, isSystem)          \
  X(UIDDataType, identifier)

class ImplantModelDataRow : public DataRow {
 public:
  ImplantModelDataRow();
  ~ImplantModelDataRow() override;
  void Dispose(bool disposing) override;

  ZD_IMPLANT_MODEL_MEMBERS(ZD_DECLARE_MEMBER)
};

}  // namespace DataModule
}  // namespace ZenaraDental
