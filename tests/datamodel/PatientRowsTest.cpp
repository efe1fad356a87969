/*
 * Pins down the contract of the data rows for patients, studies, series and equipment: member
 * order, fresh defaults, copying and disposal. Each test on rows builds them on the stack, sets a
 * few members and reads back whether others are unset, preset or replaced. In the copy tests the
 * target is first filled with values the source lacks, so a copy that merged instead of resetting
 * would leave them behind. The SOP class is set where it should survive, because neither copying
 * nor disposal may touch it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datamodel/EquipmentRows.h"
#include "datamodel/OrganisationUID.h"
#include "datamodel/PatientRows.h"
#include "datamodel/SeriesRows.h"

using namespace ZenaraDental::DataModule;

namespace {

// Turns one entry of a member list into its quoted name plus a comma, so that a whole list expands
// into a braced string list; C++ accepts the trailing comma. The type argument is dropped.
#define ZD_TEST_MEMBER_NAME(type, name) #name,

// A fresh UID value holds its generated default until it is assigned.
std::string GeneratedDefault(const UIDDataType& uid) {
  return uid.GetValue();
}

}  // namespace

// The lists are the order in which the adapters and the writers walk the members.
TEST(PatientRows, MemberOrders) {
  struct Case {
    std::vector<std::string> listed;
    std::vector<std::string> expected;
  };
  // Each case sets the names a list macro expands to against the literal order. Moving, adding or
  // renaming a member in a macro fails here until the literal follows.
  const Case cases[] = {
      {{ZD_PATIENT_ROW_MEMBERS(ZD_TEST_MEMBER_NAME)},
       {"patientName", "patientID", "patientBirthDate", "patientSex", "otherPatientIDs",
        "otherPatientNames", "ethnicGroup", "patientComments", "patientBirthName", "occupation",
        "patientSize", "patientWeight", "patientAddress", "patientTelephoneNumbers",
        "medicalAlerts", "additionalPatientHistory", "pregnancyStatus", "photo"}},
      {{ZD_STUDY_ROW_MEMBERS(ZD_TEST_MEMBER_NAME)},
       {"studyInstanceUID", "studyDate", "referringPhysicianName", "studyID", "accessionNumber",
        "studyDescription", "physiciansOfRecord", "nameOfPhysiciansReadingStudy",
        "procedureCodeSequence"}},
      {{ZD_SERIES_ROW_MEMBERS(ZD_TEST_MEMBER_NAME)},
       {"modality", "seriesInstanceUID", "seriesNumber", "laterality", "seriesDate",
        "performingPhysicianName", "protocolName", "seriesDescription", "operatorsName",
        "bodyPartExamined", "patientPosition"}},
      {{ZD_DX_SERIES_ROW_MEMBERS(ZD_TEST_MEMBER_NAME)},
       {"presentationIntentType", "frameOfReferenceUID", "positionReferenceIndicator"}},
      {{ZD_CR_SERIES_ROW_MEMBERS(ZD_TEST_MEMBER_NAME)},
       {"viewPosition", "filterType", "plateType"}},
      {{ZD_EQUIPMENT_ROW_MEMBERS(ZD_TEST_MEMBER_NAME)},
       {"manufacturer", "institutionName", "institutionAddress", "stationName",
        "institutionalDepartmentName", "manufacturerModelName", "deviceSerialNumber",
        "softwareVersions", "pixelPaddingValue"}},
      {{ZD_DX_EQUIPMENT_ROW_MEMBERS(ZD_TEST_MEMBER_NAME)},
       {"imagerPixelSpacing", "fieldOfViewOrigin", "fieldOfViewRotation",
        "fieldOfViewHorizontalFlip", "detectorType", "detectorID", "detectorManufacturerName",
        "detectorManufacturerModelName", "dateOfLastDetectorCalibration", "detectorBinning",
        "detectorActiveShape", "detectorActiveDimensions", "detectorMode", "pixelSpacing",
        "pixelSpacingCalibrationType", "pixelSpacingCalibrationDescription"}},
      {{ZD_SC_EQUIPMENT_ROW_MEMBERS(ZD_TEST_MEMBER_NAME)},
       {"conversionType", "secondaryCaptureDeviceID", "secondaryCaptureDeviceManufacturer",
        "secondaryCaptureDeviceManufacturerModelName", "secondaryCaptureDeviceSoftwareVersions"}},
  };
  for (const Case& c : cases) EXPECT_EQ(c.listed, c.expected);
}

TEST(PatientRows, NewStudiesAndSeriesHaveFreshUidsOfTheirTypeAsUnsetDefaults) {
  const std::string root = GetOrganisationUIDRoot();
  StudyDataRow study;
  StudyDataRow otherStudy;
  SeriesDataRow series;
  EXPECT_EQ(study.GetRowKind(), DataRowKind::Study);
  EXPECT_TRUE(study.studyInstanceUID.IsUnset());
  // rfind with start 0 can match at the first character only, so a result of 0 means the UID
  // begins with the root followed by the type's number: 4 for a study here, 3 for a series below.
  EXPECT_EQ(GeneratedDefault(study.studyInstanceUID).rfind(root + ".4.", 0), 0u);
  EXPECT_NE(GeneratedDefault(study.studyInstanceUID),
            GeneratedDefault(otherStudy.studyInstanceUID));
  EXPECT_TRUE(series.seriesInstanceUID.IsUnset());
  EXPECT_EQ(GeneratedDefault(series.seriesInstanceUID).rfind(root + ".3.", 0), 0u);
}

TEST(PatientRows, SeriesKindsPresetTheirModality) {
  struct Case {
    SeriesDataRow* row;
    int32_t kind;
    Modality::Enum modality;
  };
  SeriesDataRow plain;
  DxSeriesDataRow dx;
  IoSeriesDataRow io;
  CtSeriesDataRow ct;
  CrSeriesDataRow cr;
  XRay3DCraniofacialSeriesDataRow xray3D;
  PresentationStateSeriesDataRow presentation;
  // Modality alone does not tell the kind: the craniofacial row presets DX just as the DX row
  // does.
  const Case cases[] = {
      {&dx, DataRowKind::DxSeries, Modality::DX},
      {&io, DataRowKind::IoSeries, Modality::IO},
      {&ct, DataRowKind::CtSeries, Modality::CT},
      {&cr, DataRowKind::CrSeries, Modality::CR},
      {&xray3D, DataRowKind::XRay3DCraniofacialSeries, Modality::DX},
      {&presentation, DataRowKind::PresentationStateSeries, Modality::PR},
  };
  EXPECT_TRUE(plain.modality.IsUnset());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    EXPECT_EQ(c.row->GetRowKind(), c.kind);
    EXPECT_EQ(c.row->GetRowFamily(), DataRowFamily::Series);
    EXPECT_FALSE(c.row->modality.IsUnset());
    // A preset is neither unset nor present: the value counts as assigned, while the present flag
    // is a separate state that constructing a row does not raise.
    EXPECT_FALSE(c.row->modality.IsPresent());
    EXPECT_EQ(c.row->modality.GetValue(), c.modality);
  }
}

TEST(PatientRows, CopyResetsFirstAndLeavesTheSopClassAlone) {
  PatientDataRow source;
  source.patientID.SetValue("P-1");
  source.patientName.SetDicomValue(MultiCharSetDataType(), "Doe^Jane");
  // The C++ escape leaves one backslash, the DICOM value delimiter, so A and B are read as two
  // values.
  source.otherPatientIDs.SetCode("A\\B");
  source.photo = true;
  PatientDataRow target;
  target.patientComments.SetValue("old");
  target.patientSize = 1.8;
  target.CopyFrom(source);
  EXPECT_EQ(target.patientID.GetEncodedValue(1), "P-1");
  EXPECT_EQ(target.patientName.GetComponent(PersonNameComponent::GivenName).GetEncodedValue(1),
            "Jane");
  EXPECT_EQ(target.otherPatientIDs.GetCount(), 2u);
  EXPECT_TRUE(target.photo.GetValue());
  EXPECT_TRUE(target.patientComments.IsUnset());
  EXPECT_TRUE(target.patientSize.IsUnset());

  CtSeriesDataRow ctSource;
  ctSource.sopClass = SOPClass::CTImageStorage;
  ctSource.seriesNumber = 4;
  ctSource.frameOfReferenceUID = "1.2.3";
  CtSeriesDataRow ctTarget;
  ctTarget.sopClass = SOPClass::XRay3DCraniofacialImageStorage;
  ctTarget.protocolName.SetValue("kept?");
  // Covers both levels of the row: seriesNumber belongs to the series level and
  // frameOfReferenceUID to the CT level, and both must arrive.
  ctTarget.CopyFrom(ctSource);
  EXPECT_EQ(ctTarget.sopClass.GetValue(), SOPClass::XRay3DCraniofacialImageStorage);
  EXPECT_EQ(ctTarget.seriesNumber.GetValue(), 4);
  EXPECT_EQ(ctTarget.frameOfReferenceUID.GetValue(), "1.2.3");
  EXPECT_TRUE(ctTarget.protocolName.IsUnset());
  EXPECT_EQ(ctTarget.modality.GetValue(), Modality::CT);

  ctTarget.seriesDescription.SetValue("x");
  // The qualified name skips any override, so just the series level is reset. That takes the CT
  // preset of modality with it: after disposal the row no longer says CT until it is set again.
  ctTarget.SeriesDataRow::Dispose(false);
  EXPECT_TRUE(ctTarget.seriesNumber.IsUnset());
  EXPECT_TRUE(ctTarget.modality.IsUnset());
  EXPECT_TRUE(ctTarget.seriesDescription.IsUnset());
  EXPECT_FALSE(ctTarget.frameOfReferenceUID.IsUnset());  // a lower level's own member
  EXPECT_EQ(ctTarget.sopClass.GetValue(), SOPClass::XRay3DCraniofacialImageStorage);
}

TEST(PatientRows, EquipmentRowsOfDifferentKindsShareOnlyTheBaseMembers) {
  ScEquipmentDataRow capture;
  capture.sopClass = SOPClass::CTImageStorage;
  capture.manufacturer.SetValue("Maker");
  capture.pixelPaddingValue = -2000;
  capture.conversionType.SetCode("WSD");
  DxEquipmentDataRow detector;
  // The base level is reset before the copy, which removes this serial number as the source has
  // none. The two detector members after it lie outside the shared level and stay.
  detector.deviceSerialNumber.SetValue("old serial");
  detector.detectorID.SetValue("D-7");
  detector.pixelSpacing.SetCode("0.1\\0.1");
  EXPECT_TRUE(detector.fieldOfViewHorizontalFlip.IsUnset());
  EXPECT_EQ(detector.fieldOfViewHorizontalFlip.ToString(), "NO");

  // The capture and detector rows meet at the plain equipment level, so copying between them stops
  // there.
  EXPECT_EQ(GetCommonEquipmentKind(capture, detector), DataRowKind::Equipment);
  EXPECT_TRUE(CopyEquipmentRowValues(capture, detector));
  EXPECT_EQ(detector.manufacturer.GetEncodedValue(1), "Maker");
  EXPECT_EQ(detector.pixelPaddingValue.GetValue(), -2000);
  EXPECT_TRUE(detector.deviceSerialNumber.IsUnset());
  EXPECT_EQ(detector.detectorID.GetEncodedValue(1), "D-7");
  EXPECT_EQ(detector.pixelSpacing.GetCount(), 2u);
  EXPECT_TRUE(detector.sopClass.IsUnset());

  DxEquipmentDataRow sameKind;
  sameKind.detectorMode.SetValue("stale");
  EXPECT_EQ(GetCommonEquipmentKind(detector, sameKind), DataRowKind::DxEquipment);
  // With equal kinds the detector members are copied too, which is why the stale mode disappears.
  // Maker got into detector through the earlier copy and is now passed on a second time.
  CopyEquipmentRowValues(detector, sameKind);
  EXPECT_EQ(sameKind.detectorID.GetEncodedValue(1), "D-7");
  EXPECT_TRUE(sameKind.detectorMode.IsUnset());
  EXPECT_EQ(sameKind.manufacturer.GetEncodedValue(1), "Maker");

  // Disposal resets every member but the SOP class, here and at the base level.
  capture.Dispose(true);
  EXPECT_TRUE(capture.conversionType.IsUnset());
  EXPECT_TRUE(capture.manufacturer.IsUnset());
  EXPECT_EQ(capture.sopClass.GetValue(), SOPClass::CTImageStorage);
}
