/*
 * Sets up newly built instance, image and presentation state rows and generates their teardown and
 * copying from the member lists in the header. Construction runs from the base class outwards, so
 * each level sets its own row kind after its base has set a more general one. The reference
 * operations defined here are the fallback for presentation states that keep no references; the
 * grayscale row overrides them all.
 */
#include "datamodel/InstanceRows.h"

#include "datamodel/RowLevel.h"

namespace ZenaraDental {
namespace DataModule {

InstanceDataRow::InstanceDataRow() {
  // Derived constructors set the kind again: a grayscale state passes through Instance and
  // PresentationState before it ends as GrayscalePresentationState.
  SetRowKind(DataRowKind::Instance);
  sopInstanceUID.Generate(2, std::string());
  transferStatus = TransferStatus::New;
}

ZD_DEFINE_TOP_ROW_LEVEL(InstanceDataRow, PatientDataSetDataRow, ZD_INSTANCE_ROW_MEMBERS)

ImageDataRow::ImageDataRow()
    : qualityControlImage(BooleanDataType::YesNo),
      burnedInAnnotation(BooleanDataType::YesNo),
      lossyImageCompression(BooleanDataType::ZeroOne),
      imageInverseVideo(BooleanDataType::ZeroOne) {
  SetRowKind(DataRowKind::Image);
  // The icon and the image share one value type, so only this mark tells them apart.
  iconImage.SetIcon(true);
}

ZD_DEFINE_ROW_LEVEL(ImageDataRow, InstanceDataRow, ZD_IMAGE_ROW_MEMBERS)

PresentationStateDataRow::PresentationStateDataRow() {
  SetRowKind(DataRowKind::PresentationState);
}

ZD_DEFINE_ROW_LEVEL(PresentationStateDataRow, InstanceDataRow, ZD_PRESENTATION_STATE_ROW_MEMBERS)

bool PresentationStateDataRow::AddReferencedImage(const UIDDataType&, const UIDDataType&,
                                                  SOPClass::Enum, const FrameNumberListDataType&) {
  // The arguments are ignored and nothing is stored; false tells the caller that no reference was
  // added.
  return false;
}

bool PresentationStateDataRow::AddReferencedFrame(const UIDDataType&, const UIDDataType&,
                                                  SOPClass::Enum, uint32_t) {
  return false;
}

bool PresentationStateDataRow::AddReferencedImage(const UIDDataType&, const UIDDataType&,
                                                  SOPClass::Enum) {
  return false;
}

bool PresentationStateDataRow::AddReferencedImageRow(InstanceDataRow*,
                                                     const FrameNumberListDataType&) {
  return false;
}

bool PresentationStateDataRow::AddReferencedImageRowFrame(InstanceDataRow*, uint32_t) {
  return false;
}

bool PresentationStateDataRow::AddReferencedImageRow(InstanceDataRow*) {
  return false;
}

bool PresentationStateDataRow::ReferencesFrame(const UIDDataType&, uint32_t) const {
  // No references are held at this level, so every instance and frame tests as not referenced.
  return false;
}

bool PresentationStateDataRow::ReferencesInstance(const UIDDataType&) const {
  return false;
}

bool PresentationStateDataRow::ReferencesRowFrame(const InstanceDataRow*, uint32_t) const {
  return false;
}

bool PresentationStateDataRow::ReferencesRow(const InstanceDataRow*) const {
  return false;
}

GrayscalePresentationStateDataRow::GrayscalePresentationStateDataRow() {
  SetRowKind(DataRowKind::GrayscalePresentationState);
}

ZD_DEFINE_ROW_LEVEL(GrayscalePresentationStateDataRow, PresentationStateDataRow,
                    ZD_GRAYSCALE_PRESENTATION_STATE_ROW_MEMBERS)

}  // namespace DataModule
}  // namespace ZenaraDental
