/*
 * Builds new patient and study rows, each tagged with its row kind, and defines their remaining
 * methods through a macro fed with the member lists.
 */
#include "datamodel/PatientRows.h"

#include "datamodel/RowLevel.h"

namespace ZenaraDental {
namespace DataModule {

PatientDataRow::PatientDataRow() : photo(false) {
  SetRowKind(DataRowKind::Patient);
}

// The same list declares the class's fields, so a field added there reaches this expansion too.
ZD_DEFINE_TOP_ROW_LEVEL(PatientDataRow, PatientDataSetDataRow, ZD_PATIENT_ROW_MEMBERS)

StudyDataRow::StudyDataRow() {
  SetRowKind(DataRowKind::Study);
  studyInstanceUID.Generate(4, std::string());
}

ZD_DEFINE_TOP_ROW_LEVEL(StudyDataRow, PatientDataSetDataRow, ZD_STUDY_ROW_MEMBERS)

}  // namespace DataModule
}  // namespace ZenaraDental
