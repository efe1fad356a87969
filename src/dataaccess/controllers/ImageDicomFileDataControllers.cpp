/*
 * Adds the rules for digital X-ray, intra-oral and CT images to the general ones. Each
 * CheckInstance first refuses a row of the wrong type or kind, then applies its own rules, and
 * last calls the check of its parent class. An intra-oral image thus passes through the
 * intra-oral, DX, general image and base rules in that order. The order matters because a missing
 * value takes the first default offered, and later rules find it filled. Pixel values are checked
 * before the general image check judges the pixel description as a whole.
 */
#include "dataaccess/controllers/ControllerAttributeIds.h"
#include "dataaccess/controllers/DataControllerRules.h"
#include "dataaccess/controllers/DicomFileDataController.h"
#include "datamodel/AnatomicCodes.h"
#include "datamodel/EquipmentRows.h"
#include "datamodel/ModalityImageRows.h"
#include "datamodel/SeriesRows.h"

namespace ZenaraDental {
namespace DataModule {
namespace DataAdapterModule {
namespace DicomCodecModule {

using namespace ControllerRules;
namespace Id = ControllerAttributeId;

namespace {

// The Anatomic Region Sequence concept "Jaw region" (T-D1213, SRT).
constexpr AnatomicRegion::Enum kJawRegion = static_cast<AnatomicRegion::Enum>(42);

// The text holds several values parted by a backslash, the DICOM separator, so ORIGINAL\PRIMARY
// gives two values. The doubled backslash in the callers' literals is only C++ escaping.
ImageTypeDataType MakeImageType(const std::string& text) {
  ImageTypeDataType imageType;
  imageType.SetCode(text, "\\");
  return imageType;
}

// Intercept, slope and type belong together: a stored value means slope times value plus
// intercept, in the unit that the type names. They are therefore built and passed to the rule as
// one value.
RescaleDataType MakeRescale(double intercept, double slope, const char* type) {
  RescaleDataType rescale;
  rescale.rescaleIntercept = intercept;
  rescale.rescaleSlope = slope;
  rescale.rescaleType.SetCode(type);
  return rescale;
}

// The region is set through SetValue so that callers can hand a plain enumeration value to a rule
// that compares whole data types.
AnatomicRegionDataType MakeAnatomicRegion(AnatomicRegion::Enum region) {
  AnatomicRegionDataType value;
  value.SetValue(region);
  return value;
}

// Lets the compiler deduce the enumeration, so that a call can say Coded(Modality::CT) without
// spelling out the type.
template <class E>
CodedStringDataType<E> Coded(E value) {
  return CodedStringDataType<E>(value);
}

}  // namespace

// Digital X-ray --------------------------------------------------------------------------------

bool DxImageDicomFileDataController::CheckInstance(InstanceDataRow& row) {
  // The intra-oral kind has to be accepted as well, because the intra-oral check ends by calling
  // this one with its own row.
  auto* image = dynamic_cast<DxImageDataRow*>(&row);
  const int32_t kind = row.GetRowKind();
  if (image == nullptr || !row.IsOfFamily(DataRowFamily::Image) ||
      (kind != DataRowKind::DxImage && kind != DataRowKind::IoImage))
    return false;

  // These four values depend on how the image was taken or is to be shown, so they are asked for
  // without a default being offered.
  CheckPresent(*this, image->pixelIntensityRelationship, Id::PixelIntensityRelationship);
  CheckPresent(*this, image->pixelIntensityRelationshipSign, Id::PixelIntensityRelationshipSign);
  CheckPresent(*this, image->patientOrientation, Id::PatientOrientation);
  CheckPresent(*this, image->presentationLUTShape, Id::PresentationLUTShape);
  // Unpaired reaches only images that come without a laterality by way of the DX controller. The
  // intra-oral check has already put in Both.
  CheckMandatory(*this, image->imageLaterality, Id::ImageLaterality, Coded(Laterality::Unpaired),
                 true);
  CheckImageType(*this, image->imageType, MakeImageType("ORIGINAL\\PRIMARY"),
                 SOPClass::DigitalXRayImageStorage_ForPresentation);
  // A ratio without the statement that the image was compressed means nothing.
  if (IsNull(image->lossyImageCompression)) image->lossyImageCompressionRatio.Reset();
  // The default false takes over the text form of the field it replaces, so filling the value does
  // not change how it is spelled. After this step the flag is no longer null, which is why the
  // ratio had to be dealt with above.
  CheckMandatory(*this, image->lossyImageCompression, Id::LossyImageCompression,
                 BooleanDataType(false, image->lossyImageCompression.GetTextForm()), true);
  CheckMandatory(*this, image->burnedInAnnotation, Id::BurnedInAnnotation,
                 BooleanDataType(false, image->burnedInAnnotation.GetTextForm()), true);
  // Both may stay empty for a plain DX image. For an intra-oral one they have been filled with the
  // jaw region and None before this point.
  KeepPresent(image->anatomicRegion);
  KeepPresent(image->positionerType);
  CheckMappingMatrix(*this, image->imageToEquipmentMappingMatrix);
  // This has to precede the general check, whose test of the pixel description can refuse the row.
  CheckPixelValues(image->imagePixel);
  return GeneralImageDicomFileDataController::CheckInstance(row);
}

// Applies the limits of DX pixel data: one unsigned sample per pixel, 8 to 16 bits allocated and 6
// to 16 bits stored. An icon is left alone, since it need not follow the rules of the full image.
void DxImageDicomFileDataController::CheckPixelValues(ImagePixelDataType& pixel) {
  if (pixel.IsIcon()) return;
  CheckPhotometricInterpretation(*this, pixel, SOPClass::DigitalXRayImageStorage_ForPresentation);
  CheckBitsAllocated(*this, pixel.bitsAllocated, 8, 16);
  CheckBitsStored(*this, pixel.bitsStored, 6, 16);
  // The high bit follows from the bits stored, 11 for 12 stored bits, so it is checked after them
  // and gets the whole pixel description to compare.
  CheckHighBit(*this, pixel);
  CheckEqual(*this, pixel.samplesPerPixel, Id::SamplesPerPixel, NumberDataType<int>(1), true);
  CheckEqual(*this, pixel.pixelRepresentation, Id::PixelRepresentation,
             CodedNumberDataType<PixelRepresentation::Enum>(PixelRepresentation::UnsignedInteger),
             true);
  // Intercept 0 and slope 1 leave stored values as they are: 500 stays 500. The type US means
  // unspecified units.
  CheckRescale(*this, pixel.modalityLut.rescale, MakeRescale(0.0, 1.0, "US"),
               SOPClass::DigitalXRayImageStorage_ForPresentation);
}

bool DxImageDicomFileDataController::CheckEquipment(EquipmentDataRow& row) {
  // The row must be DX equipment, because the detector values below exist only there. Intra-oral
  // images use this same check, as their controller does not override it.
  auto* equipment = dynamic_cast<DxEquipmentDataRow*>(&row);
  if (equipment == nullptr || row.GetRowKind() != DataRowKind::DxEquipment) return false;
  CheckPresent(*this, equipment->imagerPixelSpacing, Id::ImagerPixelSpacing);
  KeepPresent(equipment->institutionName);
  KeepPresent(equipment->manufacturerModelName);
  KeepPresent(equipment->detectorType);
  KeepPresent(equipment->detectorID);
  KeepPresent(equipment->detectorManufacturerName);
  KeepPresent(equipment->detectorManufacturerModelName);
  return DicomFileDataController::CheckEquipment(row);
}

bool DxImageDicomFileDataController::CheckSeries(SeriesDataRow& row) {
  auto* series = dynamic_cast<DxSeriesDataRow*>(&row);
  // Intra-oral series are let through because their controller hands its rows on to this check.
  const int32_t kind = row.GetRowKind();
  if (series == nullptr || (kind != DataRowKind::DxSeries && kind != DataRowKind::IoSeries))
    return false;
  CheckPresent(*this, series->presentationIntentType, Id::PresentationIntentType);
  // The modality rule has to come before the general image check, which would otherwise put OT in
  // place of a missing modality.
  CheckModality(*this, series->modality, Id::Modality, Coded(Modality::DX), true,
                SOPClass::DigitalXRayImageStorage_ForPresentation);
  return GeneralImageDicomFileDataController::CheckSeries(row);
}

// Intra-oral X-ray ----------------------------------------------------------------------------

bool IoImageDicomFileDataController::CheckInstance(InstanceDataRow& row) {
  // Only the intra-oral kind passes here, whereas the DX check called at the end accepts both
  // kinds.
  auto* image = dynamic_cast<IoImageDataRow*>(&row);
  if (image == nullptr || !row.IsOfFamily(DataRowFamily::Image) ||
      row.GetRowKind() != DataRowKind::IoImage)
    return false;
  CheckPresent(*this, image->teeth, Id::PrimaryAnatomicStructureSequence);
  // This default and the two below must be set before the DX check. With no laterality given, Both
  // is filled in here and the DX rule then finds a value, so its own default Unpaired is not used.
  // The DX check merely keeps the positioner type and region present and would leave them empty.
  CheckMandatory(*this, image->positionerType, Id::PositionerType, Coded(PositionerType::None),
                 true);
  CheckMandatory(*this, image->imageLaterality, Id::ImageLaterality, Coded(Laterality::Both), true);
  CheckMandatory(*this, image->anatomicRegion, Id::AnatomicRegionSequence,
                 MakeAnatomicRegion(kJawRegion), true);
  return DxImageDicomFileDataController::CheckInstance(row);
}

// No cast is needed, since the modality is a member of the general series row. The kind of the row
// is tested in the DX check, so a refused row may already have had its modality set.
bool IoImageDicomFileDataController::CheckSeries(SeriesDataRow& row) {
  // Only a missing modality is set here; the DX rule then judges whatever modality there is.
  CheckModality(*this, row.modality, Id::Modality, Coded(Modality::IO), true, SOPClass::Unknown);
  return DxImageDicomFileDataController::CheckSeries(row);
}

// CT -------------------------------------------------------------------------------------------

bool CtImageDicomFileDataController::CheckInstance(InstanceDataRow& row) {
  auto* image = dynamic_cast<CtImageDataRow*>(&row);
  if (image == nullptr || !row.IsOfFamily(DataRowFamily::Image) ||
      row.GetRowKind() != DataRowKind::CtImage)
    return false;
  // Spacing, orientation and position place the slice in the patient. They cannot be guessed, so
  // no default is offered.
  CheckPresent(*this, image->pixelSpacing, Id::PixelSpacing);
  CheckPresent(*this, image->imageOrientationPatient, Id::ImageOrientationPatient);
  CheckPresent(*this, image->imagePositionPatient, Id::ImagePositionPatient);
  // The CT default has a third value, AXIAL, where the DX one stops after two.
  CheckImageType(*this, image->imageType, MakeImageType("ORIGINAL\\PRIMARY\\AXIAL"),
                 SOPClass::CTImageStorage);
  KeepPresent(image->sliceThickness);
  KeepPresent(image->kvp);
  KeepPresent(image->acquisitionNumber);
  CheckMappingMatrix(*this, image->imageToEquipmentMappingMatrix);
  CheckPixelValues(image->imagePixel);
  return GeneralImageDicomFileDataController::CheckInstance(row);
}

// CT pixel data needs exactly 16 bits allocated, as both limits are the same, and 12 to 16 bits
// stored. Unlike the DX version, this one sets no rule for the pixel representation, so signed and
// unsigned values are both left as they are.
void CtImageDicomFileDataController::CheckPixelValues(ImagePixelDataType& pixel) {
  if (pixel.IsIcon()) return;
  CheckPhotometricInterpretation(*this, pixel, SOPClass::CTImageStorage);
  CheckBitsAllocated(*this, pixel.bitsAllocated, 16, 16);
  CheckBitsStored(*this, pixel.bitsStored, 12, 16);
  CheckHighBit(*this, pixel);
  CheckEqual(*this, pixel.samplesPerPixel, Id::SamplesPerPixel, NumberDataType<int>(1), true);
  // With intercept -1024 and slope 1, a stored 1024 stands for 0 HU, the value of water, and a
  // stored 24 for -1000 HU, the value of air.
  CheckRescale(*this, pixel.modalityLut.rescale, MakeRescale(-1024.0, 1.0, "HU"),
               SOPClass::CTImageStorage);
}

bool CtImageDicomFileDataController::CheckSeries(SeriesDataRow& row) {
  auto* series = dynamic_cast<CtSeriesDataRow*>(&row);
  if (series == nullptr || row.GetRowKind() != DataRowKind::CtSeries) return false;
  // The frame of reference ties the positions of the slices to one coordinate system, so it is
  // asked for here and not made up.
  CheckPresent(*this, series->frameOfReferenceUID, Id::FrameOfReferenceUID);
  // As in the DX check, this precedes the general rule so that a missing modality becomes CT and
  // not OT.
  CheckModality(*this, series->modality, Id::Modality, Coded(Modality::CT), true,
                SOPClass::CTImageStorage);
  KeepPresent(series->positionReferenceIndicator);
  return GeneralImageDicomFileDataController::CheckSeries(row);
}

}  // namespace DicomCodecModule
}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
