// The series rows: the general series and its kinds per modality, each presetting its
// modality as a set value that was not read. A series whose SOP class has no row class of its own is a plain SeriesDataRow.
#pragma once

#include "datamodel/CodedDataType.h"
#include "datamodel/CoreDataType.h"
#include "datamodel/DataRow.h"
#include "datamodel/DateTimeDataType.h"
#include "datamodel/DicomEnumerations.h"
#include "datamodel/MemberList.h"
#include "datamodel/Modality.h"
#include "datamodel/PatientRows.h"
#include "datamodel/SOPClass.h"
#include "datamodel/UIDGenerator.h"
#include "datamodel/WStringDataType.h"

namespace ZenaraDental {
namespace DataModule {

// Modality (0008,0060) to Patient Position (0018,5100).
#define ZD_SERIES_ROW_MEMBERS(X)                           \
  X(CodedStringDataType<Modality::Enum>, modality)         \
  X(UIDDataType, seriesInstanceUID)                        \
  X(NumberDataType<int>, seriesNumber)                     \
  X(CodedStringDataType<Laterality::Enum>, laterality)     \
  X(DateTimeDataType, seriesDate)                          \
  X(PersonNameListDataType, performingPhysicianName)       \
  X(WStringDataType, protocolName)                         \
  X(WStringDataType, seriesDescription)                    \
  X(PersonNameListDataType, operatorsName)                 \
  X(CodedStringDataType<BodyPart::Enum>, bodyPartExamined) \
  X(CodedStringDataType<PatientPosition::Enum>, patientPosition)

// A new series has a freshly generated series UID as the default of its unset UID.
class SeriesDataRow : public PatientDataSetDataRow {
 public:
  SeriesDataRow();
  ~SeriesDataRow() override;
  void Dispose(bool disposing) override;
  void CopyFrom(const SeriesDataRow& other);

  ZD_SERIES_ROW_MEMBERS(ZD_DECLARE_MEMBER)
  // The SOP class the row was created for: set by the series table, never reset or copied.
  CodedStringDataType<SOPClass::Enum> sopClass;
};

// Presentation Intent Type (0008,0068), Frame of Reference UID (0020,0052) and Position
// Reference Indicator (0020,1040).
#define ZD_DX_SERIES_ROW_MEMBERS(X)                                            \
  X(CodedStringDataType<PresentationIntentType::Enum>, presentationIntentType) \
  X(UIDDataType, frameOfReferenceUID)                                          \
  X(WStringDataType, positionReferenceIndicator)

class DxSeriesDataRow : public SeriesDataRow {
 public:
  DxSeriesDataRow();
  ~DxSeriesDataRow() override;
  void Dispose(bool disposing) override;
  void CopyFrom(const DxSeriesDataRow& other);

  ZD_DX_SERIES_ROW_MEMBERS(ZD_DECLARE_MEMBER)
};

class IoSeriesDataRow : public DxSeriesDataRow {
 public:
  IoSeriesDataRow();
  ~IoSeriesDataRow() override;
  void Dispose(bool disposing) override;
};

// Frame of Reference UID (0020,0052) and Position Reference Indicator (0020,1040) of the
// volume series.
#define ZD_FRAME_OF_REFERENCE_MEMBERS(X) \
  X(UIDDataType, frameOfReferenceUID)    \
  X(WStringDataType, positionReferenceIndicator)

class CtSeriesDataRow : public SeriesDataRow {
 public:
  CtSeriesDataRow();
  ~CtSeriesDataRow() override;
  void Dispose(bool disposing) override;
  void CopyFrom(const CtSeriesDataRow& other);

  ZD_FRAME_OF_REFERENCE_MEMBERS(ZD_DECLARE_MEMBER)
};

// View Position (0018,5101), Filter Type (0018,1160) and Plate Type (0018,1260).
#define ZD_CR_SERIES_ROW_MEMBERS(X)                        \
  X(CodedStringDataType<ViewPosition::Enum>, viewPosition) \
  X(WStringDataType, filterType)                           \
  X(WStringDataType, plateType)

class CrSeriesDataRow : public SeriesDataRow {
 public:
  CrSeriesDataRow();
  ~CrSeriesDataRow() override;
  void Dispose(bool disposing) override;
  void CopyFrom(const CrSeriesDataRow& other);

  ZD_CR_SERIES_ROW_MEMBERS(ZD_DECLARE_MEMBER)
};

// Cone-beam volumes are series of modality DX.
class XRay3DCraniofacialSeriesDataRow : public SeriesDataRow {
 public:
  XRay3DCraniofacialSeriesDataRow();
  ~XRay3DCraniofacialSeriesDataRow() override;
  void Dispose(bool disposing) override;
  void CopyFrom(const XRay3DCraniofacialSeriesDataRow& other);

  ZD_FRAME_OF_REFERENCE_MEMBERS(ZD_DECLARE_MEMBER)
};

class PresentationStateSeriesDataRow : public SeriesDataRow {
 public:
  PresentationStateSeriesDataRow();
  ~PresentationStateSeriesDataRow() override;
  void Dispose(bool disposing) override;
};

}  // namespace DataModule
}  // namespace ZenaraDental
