// The rows of the instance level: any instance, any image (the base of the image rows per
// modality) and the softcopy presentation states with the images they apply to.
#pragma once

#include <cstdint>
#include <string>

#include "datamodel/BooleanDataType.h"
#include "datamodel/CharSet.h"
#include "datamodel/CodedDataType.h"
#include "datamodel/CoreDataType.h"
#include "datamodel/DataRow.h"
#include "datamodel/DateTimeDataType.h"
#include "datamodel/DicomEnumerations.h"
#include "datamodel/FileMetaInformation.h"
#include "datamodel/ImageDisplay.h"
#include "datamodel/ImageType.h"
#include "datamodel/LossyCompressionMethod.h"
#include "datamodel/MemberList.h"
#include "datamodel/MultiDataType.h"
#include "datamodel/Orientation.h"
#include "datamodel/PatientRows.h"
#include "datamodel/PersonNameDataType.h"
#include "datamodel/PointerDataType.h"
#include "datamodel/References.h"
#include "datamodel/SOPClass.h"
#include "datamodel/TransferStatus.h"
#include "datamodel/UIDGenerator.h"
#include "datamodel/WStringDataType.h"

namespace ZenaraDental {
namespace DataModule {

// The maker's private custom data (0009,11A0): one buffer per key text.
using CustomDataListDataType = CoreMultiDataType<PointerDataType, std::string>;

// SOP Class UID (0008,0016) to Instance Number (0020,0013), the custom data, and what the
// adapters record beside the attributes: the file the instance was read from, its file meta
// information, its Referenced File ID (0004,1500) in a DICOMDIR and its transfer state.
// `extraNumber` and `extraText` are free for the program's own use; no adapter fills them.
#define ZD_INSTANCE_ROW_MEMBERS(X)                             \
  X(CodedStringDataType<SOPClass::Enum>, sopClass)             \
  X(UIDDataType, sopInstanceUID)                               \
  X(MultiCharSetDataType, specificCharacterSet)                \
  X(DateTimeDataType, instanceCreationDate)                    \
  X(NumberDataType<int>, instanceNumber)                       \
  X(CustomDataListDataType, customData)                        \
  X(StringDataType, filePath)                                  \
  X(DicomFileMetaInformationDataType, fileMetaInformation)     \
  X(StringDataType, referencedFileID)                          \
  X(CodedStringDataType<TransferStatus::Enum>, transferStatus) \
  X(NumberDataType<int>, extraNumber)                          \
  X(WStringDataType, extraText)

// A new instance has a freshly generated instance UID as the default of its unset UID, the
// default character repertoire and the transfer state New.
class InstanceDataRow : public PatientDataSetDataRow {
 public:
  InstanceDataRow();
  ~InstanceDataRow() override;
  void Dispose(bool disposing) override;
  void CopyFrom(const InstanceDataRow& other);

  ZD_INSTANCE_ROW_MEMBERS(ZD_DECLARE_MEMBER)
};

using InstanceReferenceListDataType = CoreMultiDataType<InstanceReferenceDataType, unsigned int>;
using LossyCompressionMethodListDataType =
    MultiCodedStringDataType<CodedStringDataType<LossyCompressionMethod::Enum>, unsigned int>;

// Patient Orientation (0020,0020) to Presentation LUT Shape (2050,0020), the icon image and
// the image itself, and the maker's private display settings (0009,0011) to (0009,111A).
#define ZD_IMAGE_ROW_MEMBERS(X)                                            \
  X(PatientOrientationDataType, patientOrientation)                        \
  X(DateTimeDataType, contentDate)                                         \
  X(ImageTypeDataType, imageType)                                          \
  X(NumberDataType<int>, acquisitionNumber)                                \
  X(DateTimeDataType, acquisitionDate)                                     \
  X(InstanceReferenceListDataType, sourceImageSequence)                    \
  X(NumberDataType<int>, imagesInAcquisition)                              \
  X(WStringDataType, imageComments)                                        \
  X(BooleanDataType, qualityControlImage)                                  \
  X(BooleanDataType, burnedInAnnotation)                                   \
  X(BooleanDataType, lossyImageCompression)                                \
  X(DoubleListDataType, lossyImageCompressionRatio)                        \
  X(LossyCompressionMethodListDataType, lossyImageCompressionMethod)       \
  X(ImagePixelDataType, iconImage)                                         \
  X(CodedStringDataType<PresentationLUTShape::Enum>, presentationLUTShape) \
  X(NumberDataType<int>, numberOfFrames)                                   \
  X(ImagePixelDataType, imagePixel)                                        \
  X(WStringDataType, privateCreator)                                       \
  X(NumberDataType<int>, imageFilterType)                                  \
  X(NumberDataType<int>, imageFilterParameters)                            \
  X(NumberDataType<int>, imageVisualizationLUT)                            \
  X(NumberDataType<int>, imageBrightness)                                  \
  X(NumberDataType<int>, imageContrast)                                    \
  X(NumberDataType<int>, imageGamma)                                       \
  X(BooleanDataType, imageInverseVideo)

// Quality control and burned-in annotation are written YES/NO, lossy compression and inverse
// video 01/00; `iconImage` describes the icon, `imagePixel` the image itself.
class ImageDataRow : public InstanceDataRow {
 public:
  ImageDataRow();
  ~ImageDataRow() override;
  void Dispose(bool disposing) override;
  void CopyFrom(const ImageDataRow& other);

  ZD_IMAGE_ROW_MEMBERS(ZD_DECLARE_MEMBER)
};

using FrameNumberListDataType =
    MultiCodedStringDataType<NumberDataType<unsigned int>, unsigned int>;

// Presentation Creation Date and Time (0070,0082/0083) to Content Creator's Name (0070,0084).
#define ZD_PRESENTATION_STATE_ROW_MEMBERS(X)    \
  X(DateTimeDataType, presentationCreationDate) \
  X(StringDataType, contentLabel)               \
  X(WStringDataType, contentDescription)        \
  X(PersonNameDataType, contentCreatorName)

// The common part of a softcopy presentation state. The reference operations record and test
// the images and frames the state applies to; at this level they refuse everything.
class PresentationStateDataRow : public InstanceDataRow {
 public:
  PresentationStateDataRow();
  ~PresentationStateDataRow() override;
  void Dispose(bool disposing) override;
  void CopyFrom(const PresentationStateDataRow& other);

  virtual bool AddReferencedImage(const UIDDataType& seriesUID, const UIDDataType& sopInstanceUID,
                                  SOPClass::Enum sopClass, const FrameNumberListDataType& frames);
  virtual bool AddReferencedFrame(const UIDDataType& seriesUID, const UIDDataType& sopInstanceUID,
                                  SOPClass::Enum sopClass, uint32_t frameNumber);
  virtual bool AddReferencedImage(const UIDDataType& seriesUID, const UIDDataType& sopInstanceUID,
                                  SOPClass::Enum sopClass);
  // The row forms take the series from the patient data set that holds the row.
  virtual bool AddReferencedImageRow(InstanceDataRow* row, const FrameNumberListDataType& frames);
  virtual bool AddReferencedImageRowFrame(InstanceDataRow* row, uint32_t frameNumber);
  virtual bool AddReferencedImageRow(InstanceDataRow* row);
  virtual bool ReferencesFrame(const UIDDataType& sopInstanceUID, uint32_t frameNumber) const;
  virtual bool ReferencesInstance(const UIDDataType& sopInstanceUID) const;
  virtual bool ReferencesRowFrame(const InstanceDataRow* row, uint32_t frameNumber) const;
  virtual bool ReferencesRow(const InstanceDataRow* row) const;

  ZD_PRESENTATION_STATE_ROW_MEMBERS(ZD_DECLARE_MEMBER)
};

using SeriesReferenceListDataType = CoreMultiDataType<SeriesReferenceDataType, unsigned int>;

// Referenced Series Sequence (0008,1115): one series reference per entry.
#define ZD_GRAYSCALE_PRESENTATION_STATE_ROW_MEMBERS(X) \
  X(SeriesReferenceListDataType, referencedSeriesSequence)

// A grayscale softcopy presentation state with the series and images it applies to. A
// reference goes under the entry of its series; a series without an entry gets a new one after
// the last, so that the references already held stay under their own series.
class GrayscalePresentationStateDataRow : public PresentationStateDataRow {
 public:
  GrayscalePresentationStateDataRow();
  ~GrayscalePresentationStateDataRow() override;
  void Dispose(bool disposing) override;
  void CopyFrom(const GrayscalePresentationStateDataRow& other);

  // False, adding no instance reference, for an unset SOP class or instance UID or an
  // instance the series entry already holds.
  bool AddReferencedImage(const UIDDataType& seriesUID, const UIDDataType& sopInstanceUID,
                          SOPClass::Enum sopClass, const FrameNumberListDataType& frames) override;
  bool AddReferencedFrame(const UIDDataType& seriesUID, const UIDDataType& sopInstanceUID,
                          SOPClass::Enum sopClass, uint32_t frameNumber) override;
  bool AddReferencedImage(const UIDDataType& seriesUID, const UIDDataType& sopInstanceUID,
                          SOPClass::Enum sopClass) override;
  // False for a row that no patient data set holds under a series.
  bool AddReferencedImageRow(InstanceDataRow* row, const FrameNumberListDataType& frames) override;
  bool AddReferencedImageRowFrame(InstanceDataRow* row, uint32_t frameNumber) override;
  bool AddReferencedImageRow(InstanceDataRow* row) override;
  bool ReferencesFrame(const UIDDataType& sopInstanceUID, uint32_t frameNumber) const override;
  bool ReferencesInstance(const UIDDataType& sopInstanceUID) const override;
  bool ReferencesRowFrame(const InstanceDataRow* row, uint32_t frameNumber) const override;
  bool ReferencesRow(const InstanceDataRow* row) const override;

  ZD_GRAYSCALE_PRESENTATION_STATE_ROW_MEMBERS(ZD_DECLARE_MEMBER)

 private:
  SeriesReferenceDataType& SeriesEntry(const UIDDataType& seriesUID);
  // The SOP class is taken with its code, so that a class the program does not know is
  // referenced by the UID that was read.
  bool AddReference(const UIDDataType& seriesUID, const UIDDataType& sopInstanceUID,
                    const CodedStringDataType<SOPClass::Enum>& sopClass,
                    const FrameNumberListDataType* frames);
  bool AddRowReference(InstanceDataRow* row, const FrameNumberListDataType* frames);
};

}  // namespace DataModule
}  // namespace ZenaraDental
