/*
 * Sets up the equipment rows and copies values between rows whose concrete type is known only at
 * run time. Each constructor sets its row kind after its base constructor has run, so the most
 * derived kind is the one that stays. The copy function picks its casts by that kind.
 */
#include "datamodel/EquipmentRows.h"

#include "datamodel/RowLevel.h"

namespace ZenaraDental {
namespace DataModule {

EquipmentDataRow::EquipmentDataRow() {
  SetRowKind(DataRowKind::Equipment);
}

ZD_DEFINE_TOP_ROW_LEVEL(EquipmentDataRow, PatientDataSetDataRow, ZD_EQUIPMENT_ROW_MEMBERS)

DxEquipmentDataRow::DxEquipmentDataRow() : fieldOfViewHorizontalFlip(BooleanDataType::YesNo) {
  SetRowKind(DataRowKind::DxEquipment);
}

ZD_DEFINE_ROW_LEVEL(DxEquipmentDataRow, EquipmentDataRow, ZD_DX_EQUIPMENT_ROW_MEMBERS)

ScEquipmentDataRow::ScEquipmentDataRow() {
  SetRowKind(DataRowKind::ScEquipment);
}

ZD_DEFINE_ROW_LEVEL(ScEquipmentDataRow, EquipmentDataRow, ZD_SC_EQUIPMENT_ROW_MEMBERS)

int32_t GetCommonEquipmentKind(const EquipmentDataRow& source, const EquipmentDataRow& target) {
  return source.GetRowKind() == target.GetRowKind() ? source.GetRowKind() : DataRowKind::Equipment;
}

bool CopyEquipmentRowValues(const EquipmentDataRow& source, EquipmentDataRow& target) {
  // The downcasts hold because a DX or secondary capture kind comes back only when both rows carry
  // it. A DX source with a plain target falls to the default branch.
  switch (GetCommonEquipmentKind(source, target)) {
    case DataRowKind::DxEquipment:
      static_cast<DxEquipmentDataRow&>(target).CopyFrom(
          static_cast<const DxEquipmentDataRow&>(source));
      break;
    case DataRowKind::ScEquipment:
      static_cast<ScEquipmentDataRow&>(target).CopyFrom(
          static_cast<const ScEquipmentDataRow&>(source));
      break;
    default:
      target.EquipmentDataRow::CopyFrom(source);
      break;
  }
  return true;
}

}  // namespace DataModule
}  // namespace ZenaraDental
