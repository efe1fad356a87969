/*
 * Holds the checks that apply to DICOM files of all kinds, and the additions for images in
 * general. The derived controllers run their own rules first and then call the versions here, so a
 * default set by a more specific class is already in place when the general rule looks at the
 * value. The checks change the row they are given and record findings through the controller
 * passed to each rule. In the base class the checks always answer true; refusing a row is left to
 * the derived classes, which know what row type they need.
 */
#include "dataaccess/controllers/DicomFileDataController.h"

#include "dataaccess/controllers/ControllerAttributeIds.h"
#include "dataaccess/controllers/DataControllerRules.h"
#include "dataaccess/controllers/DicomDataControllerError.h"
#include "datamodel/EquipmentRows.h"
#include "datamodel/InstanceRows.h"
#include "datamodel/PatientRows.h"
#include "datamodel/SeriesRows.h"

namespace ZenaraDental {
namespace DataModule {
namespace DataAdapterModule {
namespace DicomCodecModule {

using namespace ControllerRules;
namespace Id = ControllerAttributeId;

// UID kinds of the generated identifiers.
namespace {
// These three kinds tell CheckMandatoryUID which level an identifier belongs to, so instance,
// series and study each pass their own.
constexpr int32_t kInstanceUIDKind = 2;
constexpr int32_t kSeriesUIDKind = 3;
constexpr int32_t kStudyUIDKind = 4;
}  // namespace

DicomFileDataController::DicomFileDataController() {
  // The derived controllers declare no constructor, so this is also the list in which their
  // findings are collected. Each controller object has its own.
  m_errors = std::make_unique<DicomDataControllerErrors>();
}

DicomFileDataController::~DicomFileDataController() = default;

bool DicomFileDataController::CheckInstance(InstanceDataRow& row) {
  DicomFileMetaInformationDataType& meta = row.fileMetaInformation;
  CheckPresent(*this, row.sopClass, Id::SOPClassUID);
  // The row's SOP class is the reference and the meta information is measured against it, not the
  // other way round.
  CheckEqual(*this, meta.mediaStorageSOPClass, Id::MediaStorageSOPClassUID, row.sopClass, false);
  CheckMandatoryUID(*this, row.sopInstanceUID, Id::SOPInstanceUID, kInstanceUIDKind, true);
  // The meta information names the instance by the UID just checked, filled or not.
  CheckEqual(*this, meta.mediaStorageSOPInstanceUID, Id::SOPInstanceUID, row.sopInstanceUID, true);
  // Explicit VR Little Endian is the value offered when the row names no transfer syntax.
  CheckMandatory(*this, meta.transferSyntax, Id::TransferSyntaxUID,
                 CodedStringDataType<TransferSyntax::Enum>(TransferSyntax::ExplicitVRLittleEndian),
                 true);
  return true;
}

bool DicomFileDataController::CheckEquipment(EquipmentDataRow& row) {
  KeepPresent(row.manufacturer);
  return true;
}

bool DicomFileDataController::CheckSeries(SeriesDataRow& row) {
  // No default is offered here because the base class cannot know the modality. Image controllers
  // have filled in a missing one before they call this check.
  CheckPresent(*this, row.modality, Id::Modality);
  CheckMandatoryUID(*this, row.seriesInstanceUID, Id::SeriesInstanceUID, kSeriesUIDKind, true);
  KeepPresent(row.seriesNumber);
  return true;
}

bool DicomFileDataController::CheckStudy(StudyDataRow& row) {
  CheckMandatoryUID(*this, row.studyInstanceUID, Id::StudyInstanceUID, kStudyUIDKind, true);
  KeepPresent(row.studyDate);
  KeepPresent(row.referringPhysicianName);
  KeepPresent(row.studyID);
  KeepPresent(row.accessionNumber);
  return true;
}

bool DicomFileDataController::CheckPatient(PatientDataRow& row) {
  KeepPresent(row.patientName);
  KeepPresent(row.patientID);
  KeepPresent(row.patientBirthDate);
  // Sex is the one patient value with a default, Other. The name, ID and birth date above may stay
  // empty.
  CheckMandatory(*this, row.patientSex, Id::PatientSex, CodedStringDataType<Sex::Enum>(Sex::Other),
                 true);
  return true;
}

bool GeneralImageDicomFileDataController::CheckInstance(InstanceDataRow& row) {
  // Both tests must hold: the cast gives access to the image members, and the family is what the
  // row itself claims to be.
  auto* image = dynamic_cast<ImageDataRow*>(&row);
  if (image == nullptr || !row.IsOfFamily(DataRowFamily::Image)) return false;
  // The icon must pass the same test as the main image. A failure ends the check before the
  // identifiers and the file meta information are looked at.
  if (!CheckPixelDescription(image->imagePixel) || !CheckPixelDescription(image->iconImage))
    return false;
  KeepPresent(image->instanceNumber);
  return DicomFileDataController::CheckInstance(row);
}

bool GeneralImageDicomFileDataController::CheckSeries(SeriesDataRow& row) {
  // This has to run before the base check, which only asks for a modality. The DX, intra-oral and
  // CT controllers apply their own modality rule earlier, so OT is left for images without a more
  // specific one.
  CheckMandatory(*this, row.modality, Id::Modality,
                 CodedStringDataType<Modality::Enum>(Modality::OT), true);
  return DicomFileDataController::CheckSeries(row);
}

}  // namespace DicomCodecModule
}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
