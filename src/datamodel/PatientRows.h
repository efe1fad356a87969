// The rows of the two upper levels of the patient model: one patient and one study.
#pragma once

#include "datamodel/CodeSequence.h"
#include "datamodel/CodedDataType.h"
#include "datamodel/CoreDataType.h"
#include "datamodel/DataRow.h"
#include "datamodel/DateTimeDataType.h"
#include "datamodel/DicomEnumerations.h"
#include "datamodel/MemberList.h"
#include "datamodel/MultiDataType.h"
#include "datamodel/PersonNameDataType.h"
#include "datamodel/UIDGenerator.h"
#include "datamodel/WStringDataType.h"

namespace ZenaraDental {
namespace DataModule {

using PersonNameListDataType = CoreMultiDataType<PersonNameDataType, unsigned int>;
using TextListDataType = MultiCodedWStringDataType<unsigned int>;
using CodeSequenceListDataType = CoreMultiDataType<CodeSequenceDataType, unsigned int>;
using DoubleListDataType = MultiCodedStringDataType<NumberDataType<double>, unsigned int>;

// Patient's Name (0010,0010) to Pregnancy Status (0010,21C0); `photo` is the photo flag of
// the legacy patient cards, which no DICOM file carries.
#define ZD_PATIENT_ROW_MEMBERS(X)                                \
  X(PersonNameDataType, patientName)                             \
  X(WStringDataType, patientID)                                  \
  X(DateTimeDataType, patientBirthDate)                          \
  X(CodedStringDataType<Sex::Enum>, patientSex)                  \
  X(TextListDataType, otherPatientIDs)                           \
  X(PersonNameListDataType, otherPatientNames)                   \
  X(WStringDataType, ethnicGroup)                                \
  X(WStringDataType, patientComments)                            \
  X(PersonNameDataType, patientBirthName)                        \
  X(WStringDataType, occupation)                                 \
  X(NumberDataType<double>, patientSize)                         \
  X(NumberDataType<double>, patientWeight)                       \
  X(TextListDataType, patientAddress)                            \
  X(TextListDataType, patientTelephoneNumbers)                   \
  X(TextListDataType, medicalAlerts)                             \
  X(WStringDataType, additionalPatientHistory)                   \
  X(CodedNumberDataType<PregnancyStatus::Enum>, pregnancyStatus) \
  X(CoreDataType<bool>, photo)

class PatientDataRow : public PatientDataSetDataRow {
 public:
  PatientDataRow();
  ~PatientDataRow() override;
  void Dispose(bool disposing) override;
  void CopyFrom(const PatientDataRow& other);

  ZD_PATIENT_ROW_MEMBERS(ZD_DECLARE_MEMBER)
};

// Study Instance UID (0020,000D) to Procedure Code Sequence (0008,1032).
#define ZD_STUDY_ROW_MEMBERS(X)                           \
  X(UIDDataType, studyInstanceUID)                        \
  X(DateTimeDataType, studyDate)                          \
  X(PersonNameDataType, referringPhysicianName)           \
  X(WStringDataType, studyID)                             \
  X(WStringDataType, accessionNumber)                     \
  X(WStringDataType, studyDescription)                    \
  X(PersonNameListDataType, physiciansOfRecord)           \
  X(PersonNameListDataType, nameOfPhysiciansReadingStudy) \
  X(CodeSequenceListDataType, procedureCodeSequence)

// A new study has a freshly generated study UID as the default of its unset UID.
class StudyDataRow : public PatientDataSetDataRow {
 public:
  StudyDataRow();
  ~StudyDataRow() override;
  void Dispose(bool disposing) override;
  void CopyFrom(const StudyDataRow& other);

  ZD_STUDY_ROW_MEMBERS(ZD_DECLARE_MEMBER)
};

}  // namespace DataModule
}  // namespace ZenaraDental
