// The equipment rows: the equipment that produced a series, the DX detector with its
// calibration and the device of a secondary capture. A SOP class without an equipment class
// of its own gets a plain EquipmentDataRow.
#pragma once

#include "datamodel/BooleanDataType.h"
#include "datamodel/CodedDataType.h"
#include "datamodel/CoreDataType.h"
#include "datamodel/DataRow.h"
#include "datamodel/DateTimeDataType.h"
#include "datamodel/DicomEnumerations.h"
#include "datamodel/FrameGeometry.h"
#include "datamodel/MemberList.h"
#include "datamodel/MultiDataType.h"
#include "datamodel/PatientRows.h"
#include "datamodel/SOPClass.h"
#include "datamodel/WStringDataType.h"

namespace ZenaraDental {
namespace DataModule {

// Manufacturer (0008,0070) to Pixel Padding Value (0028,0120).
#define ZD_EQUIPMENT_ROW_MEMBERS(X)               \
  X(WStringDataType, manufacturer)                \
  X(WStringDataType, institutionName)             \
  X(WStringDataType, institutionAddress)          \
  X(WStringDataType, stationName)                 \
  X(WStringDataType, institutionalDepartmentName) \
  X(WStringDataType, manufacturerModelName)       \
  X(WStringDataType, deviceSerialNumber)          \
  X(TextListDataType, softwareVersions)           \
  X(NumberDataType<int>, pixelPaddingValue)

class EquipmentDataRow : public PatientDataSetDataRow {
 public:
  EquipmentDataRow();
  ~EquipmentDataRow() override;
  void Dispose(bool disposing) override;
  void CopyFrom(const EquipmentDataRow& other);

  ZD_EQUIPMENT_ROW_MEMBERS(ZD_DECLARE_MEMBER)
  // The SOP class the row was created for: set by the equipment table, never reset or copied.
  CodedStringDataType<SOPClass::Enum> sopClass;
};

// Imager Pixel Spacing (0018,1164) to Pixel Spacing Calibration Description (0028,0404).
// The reader also takes the pixel spacing from the maker's private Patient Pixel Spacing
// (0009,111B).
#define ZD_DX_EQUIPMENT_ROW_MEMBERS(X)                                                   \
  X(PixelSpacingDataType, imagerPixelSpacing)                                            \
  X(DoubleListDataType, fieldOfViewOrigin)                                               \
  X(NumberDataType<double>, fieldOfViewRotation)                                         \
  X(BooleanDataType, fieldOfViewHorizontalFlip)                                          \
  X(CodedStringDataType<DetectorType::Enum>, detectorType)                               \
  X(WStringDataType, detectorID)                                                         \
  X(WStringDataType, detectorManufacturerName)                                           \
  X(WStringDataType, detectorManufacturerModelName)                                      \
  X(DateTimeDataType, dateOfLastDetectorCalibration)                                     \
  X(DoubleListDataType, detectorBinning)                                                 \
  X(CodedStringDataType<DetectorActiveShape::Enum>, detectorActiveShape)                 \
  X(DoubleListDataType, detectorActiveDimensions)                                        \
  X(WStringDataType, detectorMode)                                                       \
  X(PixelSpacingDataType, pixelSpacing)                                                  \
  X(CodedStringDataType<PixelSpacingCalibrationType::Enum>, pixelSpacingCalibrationType) \
  X(WStringDataType, pixelSpacingCalibrationDescription)

class DxEquipmentDataRow : public EquipmentDataRow {
 public:
  DxEquipmentDataRow();
  ~DxEquipmentDataRow() override;
  void Dispose(bool disposing) override;
  void CopyFrom(const DxEquipmentDataRow& other);

  ZD_DX_EQUIPMENT_ROW_MEMBERS(ZD_DECLARE_MEMBER)
};

// Conversion Type (0008,0064) and the Secondary Capture Device attributes (0018,1010) to
// (0018,1019).
#define ZD_SC_EQUIPMENT_ROW_MEMBERS(X)                            \
  X(CodedStringDataType<ConversionType::Enum>, conversionType)    \
  X(WStringDataType, secondaryCaptureDeviceID)                    \
  X(WStringDataType, secondaryCaptureDeviceManufacturer)          \
  X(WStringDataType, secondaryCaptureDeviceManufacturerModelName) \
  X(TextListDataType, secondaryCaptureDeviceSoftwareVersions)

class ScEquipmentDataRow : public EquipmentDataRow {
 public:
  ScEquipmentDataRow();
  ~ScEquipmentDataRow() override;
  void Dispose(bool disposing) override;
  void CopyFrom(const ScEquipmentDataRow& other);

  ZD_SC_EQUIPMENT_ROW_MEMBERS(ZD_DECLARE_MEMBER)
};

// The kind of source when target is of the same kind, else that of the base equipment row.
int32_t GetCommonEquipmentKind(const EquipmentDataRow& source, const EquipmentDataRow& target);
// Copies source into target at their common kind: rows of different kinds share only the
// base members, and the target keeps its own detector or device values. Always true.
bool CopyEquipmentRowValues(const EquipmentDataRow& source, EquipmentDataRow& target);

}  // namespace DataModule
}  // namespace ZenaraDental
