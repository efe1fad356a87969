// Patient, general study, general series and general equipment, with the series and equipment
// modules of the row kinds that have one.
#include "dataaccess/modules/AttributeMapping.h"
#include "dataaccess/modules/CodeItems.h"
#include "dataaccess/modules/DicomModules.h"
#include "datamodel/DataRow.h"
#include "datamodel/EquipmentRows.h"
#include "datamodel/PatientRows.h"
#include "datamodel/SeriesRows.h"

namespace ZenaraDental {
namespace DataModule {
namespace DataAdapterModule {
namespace DicomCodecModule {

namespace {

using namespace ModuleAttribute;
using MappingFlag::DateOnly;

// The birth time is read into the birth date but never written.
const AttributeMapping<PatientDataRow> kPatientModule[] = {
    Map<&PatientDataRow::patientName>(PatientName),
    Map<&PatientDataRow::patientID>(PatientID),
    MapDateTime<&PatientDataRow::patientBirthDate>(PatientBirthDate, PatientBirthTime, DateOnly),
    Map<&PatientDataRow::patientSex>(PatientSex),
    Map<&PatientDataRow::otherPatientIDs>(OtherPatientIDs),
    Map<&PatientDataRow::otherPatientNames>(OtherPatientNames),
    Map<&PatientDataRow::ethnicGroup>(EthnicGroup),
    Map<&PatientDataRow::patientComments>(PatientComments),
    Map<&PatientDataRow::patientBirthName>(PatientBirthName),
    Map<&PatientDataRow::occupation>(Occupation),
    Map<&PatientDataRow::patientSize>(PatientSize),
    Map<&PatientDataRow::patientWeight>(PatientWeight),
    Map<&PatientDataRow::patientAddress>(PatientAddress),
    Map<&PatientDataRow::patientTelephoneNumbers>(PatientTelephoneNumbers),
    Map<&PatientDataRow::medicalAlerts>(MedicalAlerts),
    Map<&PatientDataRow::additionalPatientHistory>(AdditionalPatientHistory),
    Map<&PatientDataRow::pregnancyStatus>(PregnancyStatus),
};

// One table serves ReadStudyModule and WriteStudyModule alike, so an entry added here takes effect
// in both directions. The study date and time share one field and go without the DateOnly flag
// that holds back the time of a birth date. The procedure codes are a sequence, so their entry
// names a function to read an item and another to write it.
const AttributeMapping<StudyDataRow> kStudyModule[] = {
    Map<&StudyDataRow::studyInstanceUID>(StudyInstanceUID),
    MapDateTime<&StudyDataRow::studyDate>(StudyDate, StudyTime),
    Map<&StudyDataRow::referringPhysicianName>(ReferringPhysicianName),
    Map<&StudyDataRow::studyID>(StudyID),
    Map<&StudyDataRow::accessionNumber>(AccessionNumber),
    Map<&StudyDataRow::studyDescription>(StudyDescription),
    Map<&StudyDataRow::physiciansOfRecord>(PhysiciansOfRecord),
    Map<&StudyDataRow::nameOfPhysiciansReadingStudy>(NameOfPhysiciansReadingStudy),
    MapSequence<&StudyDataRow::procedureCodeSequence, &ReadCodeItem, &WriteCodeItem>(
        ProcedureCodeSequence),
};

// The attributes held by the base series row, which every row kind runs through. What a kind has
// on top stands in its own table and is chosen by RunSeriesSubModule. A CT series thus goes
// through these eleven entries and then the two of the frame of reference table.
const AttributeMapping<SeriesDataRow> kSeriesModule[] = {
    Map<&SeriesDataRow::modality>(Modality),
    Map<&SeriesDataRow::seriesInstanceUID>(SeriesInstanceUID),
    Map<&SeriesDataRow::seriesNumber>(SeriesNumber),
    Map<&SeriesDataRow::laterality>(Laterality),
    MapDateTime<&SeriesDataRow::seriesDate>(SeriesDate, SeriesTime),
    Map<&SeriesDataRow::performingPhysicianName>(PerformingPhysicianName),
    Map<&SeriesDataRow::protocolName>(ProtocolName),
    Map<&SeriesDataRow::seriesDescription>(SeriesDescription),
    Map<&SeriesDataRow::operatorsName>(OperatorsName),
    Map<&SeriesDataRow::bodyPartExamined>(BodyPartExamined),
    Map<&SeriesDataRow::patientPosition>(PatientPosition),
};

// DX and intra-oral series.
const AttributeMapping<DxSeriesDataRow> kDxSeriesModule[] = {
    Map<&DxSeriesDataRow::presentationIntentType>(PresentationIntentType),
    Map<&DxSeriesDataRow::frameOfReferenceUID>(FrameOfReferenceUID),
    Map<&DxSeriesDataRow::positionReferenceIndicator>(PositionReferenceIndicator),
};

// CT and X-ray 3D series.
template <class Series>
const AttributeMapping<Series> kFrameOfReferenceModule[] = {
    Map<&Series::frameOfReferenceUID, Series>(FrameOfReferenceUID),
    Map<&Series::positionReferenceIndicator, Series>(PositionReferenceIndicator),
};

const AttributeMapping<CrSeriesDataRow> kCrSeriesModule[] = {
    Map<&CrSeriesDataRow::viewPosition>(ViewPosition),
    Map<&CrSeriesDataRow::filterType>(FilterType),
    Map<&CrSeriesDataRow::plateType>(PlateType),
};

// Shared by every equipment kind. Pixel Spacing is absent here because its field belongs to the
// detector row, not to the base row, so its entry is in the detector table.
const AttributeMapping<EquipmentDataRow> kEquipmentModule[] = {
    Map<&EquipmentDataRow::manufacturer>(Manufacturer),
    Map<&EquipmentDataRow::institutionName>(InstitutionName),
    Map<&EquipmentDataRow::institutionAddress>(InstitutionAddress),
    Map<&EquipmentDataRow::stationName>(StationName),
    Map<&EquipmentDataRow::institutionalDepartmentName>(InstitutionalDepartmentName),
    Map<&EquipmentDataRow::manufacturerModelName>(ManufacturerModelName),
    Map<&EquipmentDataRow::deviceSerialNumber>(DeviceSerialNumber),
    Map<&EquipmentDataRow::softwareVersions>(SoftwareVersions),
    Map<&EquipmentDataRow::pixelPaddingValue>(PixelPaddingValue),
};

// The calibration time is read into the calibration date but never written.
const AttributeMapping<DxEquipmentDataRow> kDxDetectorModule[] = {
    Map<&DxEquipmentDataRow::imagerPixelSpacing>(ImagerPixelSpacing),
    Map<&DxEquipmentDataRow::fieldOfViewOrigin>(FieldOfViewOrigin),
    Map<&DxEquipmentDataRow::fieldOfViewRotation>(FieldOfViewRotation),
    Map<&DxEquipmentDataRow::fieldOfViewHorizontalFlip>(FieldOfViewHorizontalFlip),
    Map<&DxEquipmentDataRow::detectorType>(DetectorType),
    Map<&DxEquipmentDataRow::detectorID>(DetectorID),
    Map<&DxEquipmentDataRow::detectorManufacturerName>(DetectorManufacturerName),
    Map<&DxEquipmentDataRow::detectorManufacturerModelName>(DetectorManufacturerModelName),
    MapDateTime<&DxEquipmentDataRow::dateOfLastDetectorCalibration>(
        DateOfLastDetectorCalibration, TimeOfLastDetectorCalibration, DateOnly),
    Map<&DxEquipmentDataRow::detectorBinning>(DetectorBinning),
    Map<&DxEquipmentDataRow::detectorActiveShape>(DetectorActiveShape),
    Map<&DxEquipmentDataRow::detectorActiveDimensions>(DetectorActiveDimensions),
    Map<&DxEquipmentDataRow::detectorMode>(DetectorMode),
    Map<&DxEquipmentDataRow::pixelSpacing>(PixelSpacing),
    Map<&DxEquipmentDataRow::pixelSpacingCalibrationType>(PixelSpacingCalibrationType),
    Map<&DxEquipmentDataRow::pixelSpacingCalibrationDescription>(
        PixelSpacingCalibrationDescription),
};

const AttributeMapping<ScEquipmentDataRow> kScEquipmentModule[] = {
    Map<&ScEquipmentDataRow::conversionType>(ConversionType),
    Map<&ScEquipmentDataRow::secondaryCaptureDeviceID>(SecondaryCaptureDeviceID),
    Map<&ScEquipmentDataRow::secondaryCaptureDeviceManufacturer>(
        SecondaryCaptureDeviceManufacturer),
    Map<&ScEquipmentDataRow::secondaryCaptureDeviceManufacturerModelName>(
        SecondaryCaptureDeviceManufacturerModelName),
    Map<&ScEquipmentDataRow::secondaryCaptureDeviceSoftwareVersions>(
        SecondaryCaptureDeviceSoftwareVersions),
};

// The series and equipment modules of a row kind, read or written after the general module.
template <bool Write, class Row, class Owner, std::size_t N>
bool RunModule(DicomFileDataAdapter& adapter, Row& row, const AttributeMapping<Owner> (&table)[N]) {
  // The choice is made at compile time because the row is const when writing. A plain if would
  // also have to compile the read call for a const row. Owner is named explicitly so that the
  // mappings work on the class the table was made for, without the const that Row may carry.
  if constexpr (Write)
    return WriteMappings<Owner>(adapter, row, table, nullptr);
  else
    return ReadMappings<Owner>(adapter, row, table, nullptr);
}

// Runs the extra table that belongs to the kind of the row. Series is deduced as const when called
// from WriteSeriesModule, and the aliases below add the same const to the derived type, since a
// static_cast may not remove it. These casts are not checked at run time: a row must really be of
// the class its kind stands for, or the table's members would be reached in an object that lacks
// them.
template <bool Write, class Series>
bool RunSeriesSubModule(DicomFileDataAdapter& adapter, Series& row) {
  using Dx = std::conditional_t<Write, const DxSeriesDataRow, DxSeriesDataRow>;
  using Ct = std::conditional_t<Write, const CtSeriesDataRow, CtSeriesDataRow>;
  using XRay3D = std::conditional_t<Write, const XRay3DCraniofacialSeriesDataRow,
                                    XRay3DCraniofacialSeriesDataRow>;
  using Cr = std::conditional_t<Write, const CrSeriesDataRow, CrSeriesDataRow>;
  switch (row.GetRowKind()) {
    case DataRowKind::DxSeries:
    // Intra-oral rows are handled as DxSeriesDataRow, so their class must be that one or derive
    // from it.
    case DataRowKind::IoSeries:
      return RunModule<Write>(adapter, static_cast<Dx&>(row), kDxSeriesModule);
    case DataRowKind::CtSeries:
      // The template argument must be the class the row is cast to, because the entries point to
      // members of that class.
      return RunModule<Write>(adapter, static_cast<Ct&>(row),
                              kFrameOfReferenceModule<CtSeriesDataRow>);
    case DataRowKind::XRay3DCraniofacialSeries:
      return RunModule<Write>(adapter, static_cast<XRay3D&>(row),
                              kFrameOfReferenceModule<XRay3DCraniofacialSeriesDataRow>);
    case DataRowKind::CrSeries:
      return RunModule<Write>(adapter, static_cast<Cr&>(row), kCrSeriesModule);
    // A kind without an extra table is a success, not an error. Returning false here would make
    // ReadSeriesModule fail and, through ReadRows, refuse the whole fill. A new kind with
    // attributes of its own needs a case above, or they are passed over without any sign.
    default:
      return true;
  }
}

// The counterpart of RunSeriesSubModule for equipment, with the same rule on const and the same
// need for the kind to match the real class of the row.
template <bool Write, class Equipment>
bool RunEquipmentSubModule(DicomFileDataAdapter& adapter, Equipment& row) {
  using Dx = std::conditional_t<Write, const DxEquipmentDataRow, DxEquipmentDataRow>;
  using Sc = std::conditional_t<Write, const ScEquipmentDataRow, ScEquipmentDataRow>;
  switch (row.GetRowKind()) {
    case DataRowKind::DxEquipment:
      return RunModule<Write>(adapter, static_cast<Dx&>(row), kDxDetectorModule);
    case DataRowKind::ScEquipment:
      return RunModule<Write>(adapter, static_cast<Sc&>(row), kScEquipmentModule);
    // Other kinds have just the general attributes, which the caller has already handled.
    default:
      return true;
  }
}

}  // namespace

// The first module that ReadRows runs, after it has read the character set into the adapter. A
// false result stops the modules that follow.
bool ReadPatientModule(DicomFileDataAdapter& adapter, PatientDataRow& row) {
  return ReadMappings(adapter, row, kPatientModule, nullptr);
}

bool WritePatientModule(DicomFileDataAdapter& adapter, const PatientDataRow& row) {
  return WriteMappings(adapter, row, kPatientModule, nullptr);
}

bool ReadStudyModule(DicomFileDataAdapter& adapter, StudyDataRow& row) {
  return ReadMappings(adapter, row, kStudyModule, nullptr);
}

bool WriteStudyModule(DicomFileDataAdapter& adapter, const StudyDataRow& row) {
  return WriteMappings(adapter, row, kStudyModule, nullptr);
}

// The general table runs first, and if it fails the kind's own table is not tried. The row is
// created for the chosen SOP class before this call, and the extra table follows from the kind
// that row reports.
bool ReadSeriesModule(DicomFileDataAdapter& adapter, SeriesDataRow& row) {
  return ReadMappings(adapter, row, kSeriesModule, nullptr) &&
         RunSeriesSubModule<false>(adapter, row);
}

bool WriteSeriesModule(DicomFileDataAdapter& adapter, const SeriesDataRow& row) {
  return WriteMappings(adapter, row, kSeriesModule, nullptr) &&
         RunSeriesSubModule<true>(adapter, row);
}

// Up to three steps fill the row, and the first to fail ends the read. For a detector these are
// the nine general entries, the sixteen detector entries and then the maker's private spacing.
// That last step must follow the detector table, as both work on the same pixelSpacing field.
bool ReadEquipmentModule(DicomFileDataAdapter& adapter, EquipmentDataRow& row) {
  if (!ReadMappings(adapter, row, kEquipmentModule, nullptr) ||
      !RunEquipmentSubModule<false>(adapter, row))
    return false;
  // A detector without Pixel Spacing may carry it in the maker's private block; another maker's
  // attribute under the same tag is something else.
  if (row.GetRowKind() != DataRowKind::DxEquipment) return true;
  // The cast relies on the kind test just above. The result is returned as it is, so a failure
  // here fails the whole equipment read.
  return ReadMakersPixelSpacing(adapter, static_cast<DxEquipmentDataRow&>(row).pixelSpacing);
}

// There is no step for the maker's private block. A spacing taken from it on reading sits in
// pixelSpacing and is therefore written through the detector table, as the standard Pixel Spacing.
// When the second step fails, the general attributes have already gone to the adapter.
bool WriteEquipmentModule(DicomFileDataAdapter& adapter, const EquipmentDataRow& row) {
  return WriteMappings(adapter, row, kEquipmentModule, nullptr) &&
         RunEquipmentSubModule<true>(adapter, row);
}

}  // namespace DicomCodecModule
}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
