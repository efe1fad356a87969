/*
 * Builds report pages and report rows, whose copying and disposal are generated from their member
 * lists.
 */
#include "datamodel/ReportRows.h"

#include "datamodel/RowLevel.h"

namespace ZenaraDental {
namespace DataModule {

ZD_DEFINE_COMPOSITE_VALUE(ReportPageDataType, ZD_REPORT_PAGE_MEMBERS)

bool ReportPageDataType::IsEmpty() const {
  return imageBoxes.IsNull() && textBoxes.IsNull();
}

ReportDataRow::ReportDataRow() {
  SetRowKind(DataRowKind::Report);
}

ZD_DEFINE_EMPTY_ROW_LEVEL(ReportDataRow, InstanceDataRow)

ZediduReportDataRow::ZediduReportDataRow() {
  // The base constructor has already set the kind to Report; this replaces it.
  SetRowKind(DataRowKind::ZediduReport);
}

ZD_DEFINE_ROW_LEVEL(ZediduReportDataRow, ReportDataRow, ZD_ZEDIDU_REPORT_ROW_MEMBERS)

}  // namespace DataModule
}  // namespace ZenaraDental
