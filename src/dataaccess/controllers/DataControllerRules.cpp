/*
 * Checks single values of a row, many of them by SOP class, and reports findings through the
 * controller. A null value is usually dealt with first, by a default, a new UID or an empty value
 * marked present, and only a set value is compared with the rule. Wrong modalities, high bits,
 * image types, rescale types and mapping matrices are then corrected, while photometric
 * interpretation and the two bit counts are only reported. The result of a report is ignored, so
 * corrections happen even when the controller keeps no list. CheckPixelDescription has no reporter
 * and answers through its return value.
 */
#include "dataaccess/controllers/DataControllerRules.h"

#include "dataaccess/controllers/ControllerAttributeIds.h"
#include "datamodel/DicomEnumerations.h"

namespace ZenaraDental {
namespace DataModule {
namespace DataAdapterModule {
namespace DicomCodecModule {
namespace ControllerRules {

namespace {

bool IsDxImageClass(SOPClass::Enum sopClass) {
  return sopClass == SOPClass::DigitalXRayImageStorage_ForPresentation ||
         sopClass == SOPClass::DigitalXRayImageStorage_ForProcessing;
}

bool IsIntraoralImageClass(SOPClass::Enum sopClass) {
  return sopClass == SOPClass::DigitalIntraoralXRayImageStorage_ForPresentation ||
         sopClass == SOPClass::DigitalIntraoralXRayImageStorage_ForProcessing;
}

using ImageTypeValue = CodedStringDataType<ImageType::Enum>;

// Replaces the value at `position` by the default's when it is none of the accepted codes.
void CheckImageTypeValue(DataController& reporter, ImageTypeDataType& imageType,
                         const ImageTypeDataType& fallback, ImageTypeCharacteristics::Enum position,
                         const char* first, const char* second) {
  // A reference into the image type, not a copy: it must not be used for the old value once the
  // position is overwritten.
  const ImageTypeValue& value = imageType.Get(position);
  if (HasCode(value, first) || HasCode(value, second)) return;
  // Reported before the replacement, so that the text shows the image type as it was found.
  ReportWrongValue(reporter, ControllerAttributeId::ImageType, TextOf(imageType));
  imageType[position] = fallback.Get(position);
}

// Replaces the whole image type, including values that were acceptable; the report carries the
// default's text, not the old one.
void ReplaceImageType(DataController& reporter, ImageTypeDataType& imageType,
                      const ImageTypeDataType& fallback) {
  ReportDefaultUsed(reporter, ControllerAttributeId::ImageType, TextOf(fallback));
  imageType = fallback;
}

// The 16-bit flag of a buffer follows the bits per sample it holds, when it has any.
void SetWordsFlag(PointerDataType& buffer, const NumberDataType<int>& bits) {
  // A buffer that is null but marked present still gets its flag; without a bit count the flag
  // stays as it was.
  if ((buffer.IsNull() && !buffer.IsPresent()) || bits.IsUnset()) return;
  // 8 bits clear the flag and 12 set it; 9 is the first count that does not fit a byte.
  buffer.SetIsWords(bits.GetValue() > 8);
}

// A table's own bits per entry: those of its descriptor, else its memory width.
void SetLutWordsFlag(LUTDataType& lut) {
  SetWordsFlag(lut.data, lut.bitsStored.IsUnset() ? lut.bitsAllocated : lut.bitsStored);
}

}  // namespace

void CheckMandatoryUID(DataController& reporter, UIDDataType& member, int32_t attributeId,
                       int32_t uidKind, bool useDefault) {
  if (!IsNull(member)) return;
  if (!useDefault) {
    ReportEmptyUsed(reporter, attributeId);
    MarkPresent(member);
    return;
  }
  // Generated once and kept, since a second call for the report would name a different identifier
  // from the one assigned.
  const std::string uid = GenerateUID(uidKind, std::string());
  ReportDefaultUsed(reporter, attributeId, uid);
  member.Assign(uid);
}

void CheckModality(DataController& reporter, CodedStringDataType<Modality::Enum>& member,
                   int32_t attributeId, const CodedStringDataType<Modality::Enum>& fallback,
                   bool useDefault, SOPClass::Enum sopClass) {
  if (IsNull(member)) {
    CheckMandatory(reporter, member, attributeId, fallback, useDefault);
    return;
  }
  // Any set modality passes for a SOP class that neither branch below covers.
  bool accepted = true;
  if (IsDxImageClass(sopClass)) {
    const Modality::Enum value = member.GetValue();
    accepted = value == Modality::DX || value == Modality::PX || value == Modality::IO ||
               value == Modality::MG;
  } else if (IsIntraoralImageClass(sopClass) || sopClass == SOPClass::CTImageStorage) {
    // The written code must match as well as the enumeration value.
    accepted = SameValue(member, fallback);
  }
  if (accepted) return;
  ReportWrongValue(reporter, attributeId, TextOf(member));
  // The switch useDefault governs only a missing modality; a wrong one is overwritten whatever it
  // says.
  CopyValue(member, fallback);
}

void CheckPhotometricInterpretation(DataController& reporter, ImagePixelDataType& pixel,
                                    SOPClass::Enum sopClass) {
  auto& member = pixel.photometricInterpretation;
  // Comes before the SOP class test, so a missing interpretation is reported for every class,
  // while a set one is judged only for X-ray and CT images.
  if (IsNull(member)) {
    ReportEmptyUsed(reporter, ControllerAttributeId::PhotometricInterpretation);
    MarkPresent(member);
    return;
  }
  if (!IsDxImageClass(sopClass) && !IsIntraoralImageClass(sopClass) &&
      sopClass != SOPClass::CTImageStorage)
    return;
  const PhotometricInterpretation::Enum value = member.GetValue();
  if (value == PhotometricInterpretation::Monochrome1 ||
      value == PhotometricInterpretation::Monochrome2)
    return;
  ReportWrongValue(reporter, ControllerAttributeId::PhotometricInterpretation, TextOf(member));
}

void CheckBitsAllocated(DataController& reporter, NumberDataType<int>& member, int32_t first,
                        int32_t second) {
  if (IsNull(member)) {
    ReportEmptyUsed(reporter, ControllerAttributeId::BitsAllocated);
    MarkPresent(member);
    return;
  }
  const int32_t value = member.GetValue();
  if (value == first || value == second) return;
  ReportWrongValue(reporter, ControllerAttributeId::BitsAllocated, TextOf(member));
}

void CheckBitsStored(DataController& reporter, NumberDataType<int>& member, int32_t lowest,
                     int32_t highest) {
  if (IsNull(member)) {
    ReportEmptyUsed(reporter, ControllerAttributeId::BitsStored);
    MarkPresent(member);
    return;
  }
  const int32_t value = member.GetValue();
  // Both limits belong to the range: with 10 and 16, the values 10 and 16 pass while 9 and 17 are
  // reported.
  if (value >= lowest && value <= highest) return;
  ReportWrongValue(reporter, ControllerAttributeId::BitsStored, TextOf(member));
}

void CheckHighBit(DataController& reporter, ImagePixelDataType& pixel) {
  if (pixel.bitsStored.IsUnset()) {
    CheckPresent(reporter, pixel.highBit, ControllerAttributeId::HighBit);
    return;
  }
  // With 12 bits stored the expected value is 11, so a High Bit of 15 is reported and becomes 11.
  // The false in the next call means that a missing High Bit is written empty, not filled with 11.
  const NumberDataType<int> expected(pixel.bitsStored.GetValue() - 1);
  CheckEqual(reporter, pixel.highBit, ControllerAttributeId::HighBit, expected, false);
}

void CheckRescale(DataController& reporter, RescaleDataType& rescale,
                  const RescaleDataType& fallback, SOPClass::Enum sopClass) {
  // An empty rescale takes the default for every SOP class; the unit test below is for CT alone.
  if (rescale.IsEmpty()) {
    ReportDefaultUsed(reporter, ControllerAttributeId::RescaleIntercept, fallback.ToString(" - "));
    rescale = fallback;
    return;
  }
  if (sopClass != SOPClass::CTImageStorage || HasCode(rescale.rescaleType, "HU")) return;
  ReportWrongValue(reporter, ControllerAttributeId::RescaleIntercept, rescale.ToString(" - "));
  // Only the type changes; the other rescale values stay as they were and are not converted.
  rescale.rescaleType.SetCode("HU");
}

void CheckImageType(DataController& reporter, ImageTypeDataType& imageType,
                    const ImageTypeDataType& fallback, SOPClass::Enum sopClass) {
  using Position = ImageTypeCharacteristics::Enum;
  if (IsDxImageClass(sopClass) || IsIntraoralImageClass(sopClass)) {
    // Both image-type values are required; a third one has no meaning for these images.
    if (IsNull(imageType) || imageType.GetCount() < 2) {
      // One value alone is not completed: the default replaces it as a whole.
      ReplaceImageType(reporter, imageType, fallback);
      return;
    }
    if (IsNull(imageType.Get(Position::ModalitySpecific))) return;
    // Reported while the third value is still in place; it is then overwritten with the Empty
    // value.
    ReportWrongValue(reporter, ControllerAttributeId::ImageType, TextOf(imageType));
    imageType[Position::ModalitySpecific] = ImageTypeValue(ImageType::Empty);
    return;
  }
  if (sopClass != SOPClass::CTImageStorage) return;
  if (IsNull(imageType)) {
    ReplaceImageType(reporter, imageType, fallback);
    return;
  }
  // Each wrong position makes its own finding, and a later one already shows the earlier
  // replacements. With AXIAL as the default's third value, ORIGINAL\PRIMARY\OTHER is reported once
  // and becomes ORIGINAL\PRIMARY\AXIAL.
  CheckImageTypeValue(reporter, imageType, fallback, Position::PixelData, "ORIGINAL", "DERIVED");
  CheckImageTypeValue(reporter, imageType, fallback, Position::PatientExamination, "PRIMARY",
                      "SECONDARY");
  CheckImageTypeValue(reporter, imageType, fallback, Position::ModalitySpecific, "AXIAL",
                      "LOCALIZER");
  // Surplus values are removed from the end, so the three positions just checked are kept.
  if (imageType.GetCount() == 3) return;
  // A CT image type has exactly three values: everything after the third goes.
  ReportWrongValue(reporter, ControllerAttributeId::ImageType, TextOf(imageType));
  while (imageType.GetCount() > 3) imageType.Remove(imageType.GetItems().rbegin()->first);
}

bool IsMatrixValid(const MatrixDataType<NumberDataType<double>, 4, 4>& matrix) {
  const int count = matrix.GetRowCount() * matrix.GetColumnCount();
  // One running index covers rows and columns, 0 to 15 for a 4 by 4 matrix; a single null element
  // makes the matrix invalid.
  for (int i = 0; i < count; ++i)
    if (IsNull(matrix.Get(static_cast<unsigned int>(i)))) return false;
  return true;
}

void CheckMappingMatrix(DataController& reporter,
                        MatrixDataType<NumberDataType<double>, 4, 4>& matrix) {
  // A null matrix passes without a finding, so only a partly filled one is reported.
  if (IsNull(matrix) || IsMatrixValid(matrix)) return;
  ReportWrongValue(reporter, ControllerAttributeId::ImageToEquipmentMappingMatrix,
                   "Matrix not valid");
  // The elements that were set are lost too.
  matrix.Reset();
}

bool CheckPixelDescription(ImagePixelDataType& pixel) {
  if (pixel.HasNoPixelData()) return pixel.IsIcon();
  if (IsNull(pixel.samplesPerPixel) || IsNull(pixel.photometricInterpretation)) return false;
  // Three samples pass only as RGB. A null planar configuration is then filled in, but one already
  // set is kept.
  if (pixel.samplesPerPixel.GetValue() > 1) {
    if (pixel.photometricInterpretation.GetValue() != PhotometricInterpretation::RGB) return false;
    if (IsNull(pixel.planarConfiguration))
      pixel.planarConfiguration.SetNumber(PlanarConfiguration::ColorByPixel);
  }
  SetWordsFlag(pixel.pixelData, pixel.bitsAllocated);
  // An icon is done once its own pixel buffer is flagged; the lookup tables below are handled for
  // full images only.
  if (pixel.IsIcon()) return true;
  SetLutWordsFlag(pixel.modalityLut.lut);
  // Each table follows its own bit counts, so an 8-bit image may carry a table of 16-bit entries.
  for (auto& entry : pixel.voiLut.luts.GetItems()) SetLutWordsFlag(pixel.voiLut.luts[entry.first]);
  for (auto& entry : pixel.paletteColorLuts.GetItems())
    SetLutWordsFlag(pixel.paletteColorLuts[entry.first]);
  return true;
}

}  // namespace ControllerRules
}  // namespace DicomCodecModule
}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
