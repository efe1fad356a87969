// The image rows per modality: digital X-ray and its intra-oral kind, CT, computed
// radiography, secondary capture, visible light and the enhanced X-ray 3D craniofacial image
// (a cone-beam volume). Each adds the modules of its modality to ImageDataRow; the DX rows also
// carry the maker's private dental attributes of group 0009 (panoramic trajectory, dental arch,
// sensor and geometry values).
#pragma once

#include <cstdint>

#include "datamodel/BooleanDataType.h"
#include "datamodel/CodedDataType.h"
#include "datamodel/CoreDataType.h"
#include "datamodel/DateTimeDataType.h"
#include "datamodel/DentalEnumerations.h"
#include "datamodel/DicomEnumerations.h"
#include "datamodel/FrameGeometry.h"
#include "datamodel/FunctionalGroups.h"
#include "datamodel/ImageZone.h"
#include "datamodel/InstanceRows.h"
#include "datamodel/MemberList.h"
#include "datamodel/MultiDataType.h"
#include "datamodel/PatientRows.h"
#include "datamodel/UIDGenerator.h"
#include "datamodel/WStringDataType.h"
#include "datamodel/XRay3DValues.h"

namespace ZenaraDental {
namespace DataModule {

using IntListDataType = MultiCodedStringDataType<NumberDataType<int>, unsigned int>;
using CollimatorShapeListDataType =
    MultiCodedStringDataType<CodedStringDataType<CollimatorShape::Enum>, unsigned int>;
using ImageZoneListDataType = CoreMultiDataType<ImageZoneDataType, unsigned int>;
using Matrix3x3DataType = MatrixDataType<NumberDataType<double>, 3, 3>;
using Matrix4x4DataType = MatrixDataType<NumberDataType<double>, 4, 4>;

// DX Image, DX Detector geometry and the maker's private panoramic, dental-arch and sensor
// attributes. Exposure time and tube current are also read from Exposure Time (0018,1150) and
// X-Ray Tube Current (0018,1151), the isocenter projection also from Position of Isocenter
// Projection (0018,9430).
#define ZD_DX_IMAGE_ROW_MEMBERS(X)                                                             \
  X(CodedStringDataType<Laterality::Enum>, imageLaterality)                                    \
  X(AnatomicRegionDataType, anatomicRegion)                                                    \
  X(CodedStringDataType<PixelIntensityRelationship::Enum>, pixelIntensityRelationship)         \
  X(CodedNumberDataType<PixelIntensityRelationshipSign::Enum>, pixelIntensityRelationshipSign) \
  X(BooleanDataType, calibrationImage)                                                         \
  X(WStringDataType, acquisitionDeviceProcessingCode)                                          \
  X(CodedStringDataType<PositionerType::Enum>, positionerType)                                 \
  X(NumberDataType<double>, positionerPrimaryAngle)                                            \
  X(NumberDataType<double>, positionerSecondaryAngle)                                          \
  X(NumberDataType<double>, kvp)                                                               \
  X(NumberDataType<double>, exposureTimeInMs)                                                  \
  X(NumberDataType<double>, imageAreaDoseProduct)                                              \
  X(NumberDataType<double>, xRayTubeCurrentInuA)                                               \
  X(NumberDataType<int>, relativeXRayExposure)                                                 \
  X(CollimatorShapeListDataType, collimatorShape)                                              \
  X(NumberDataType<int>, collimatorLeftVerticalEdge)                                           \
  X(NumberDataType<int>, collimatorRightVerticalEdge)                                          \
  X(NumberDataType<int>, collimatorUpperHorizontalEdge)                                        \
  X(NumberDataType<int>, collimatorLowerHorizontalEdge)                                        \
  X(IntListDataType, centerOfCircularCollimator)                                               \
  X(NumberDataType<int>, radiusOfCircularCollimator)                                           \
  X(IntListDataType, verticesOfThePolygonalCollimator)                                         \
  X(NumberDataType<int>, acquisitionProgramNumber)                                             \
  X(UIDDataType, acquisitionProgramUID)                                                        \
  X(ImageZoneListDataType, imageZones)                                                         \
  X(CodedStringDataType<PanoramicImageType::Enum>, panoramicImageType)                         \
  X(CodedStringDataType<PanoramicAcquisitionMode::Enum>, panoramicAcquisitionMode)             \
  X(CodedStringDataType<DentalArchType::Enum>, dentalArchType)                                 \
  X(IntListDataType, dentalArchSize)                                                           \
  X(CodedStringDataType<DentalArchShape::Enum>, dentalArchShape)                               \
  X(CodedStringDataType<ImageLayerPosition::Enum>, imageLayerPosition)                         \
  X(WStringDataType, trajectoryVersion)                                                        \
  X(NumberDataType<int>, sensorVDarkValue)                                                     \
  X(NumberDataType<int>, sensorVSatValue)                                                      \
  X(DoubleListDataType, positionOfSourceProjection)                                            \
  X(Matrix3x3DataType, sourceDetectorTiltMatrix)                                               \
  X(NumberDataType<double>, distanceSourceToIsocenter)                                         \
  X(NumberDataType<double>, distanceSourceToDetector)                                          \
  X(IntListDataType, headClampRingPosition)                                                    \
  X(Matrix4x4DataType, imageToEquipmentMappingMatrix)                                          \
  X(DoubleListDataType, isocenterProjectionPosition)                                           \
  X(NumberDataType<double>, positionerIsocenterDetectorRotationAngle)                          \
  X(NumberDataType<int>, imagePanoContrastMode)

// A digital X-ray image. A new row has an unset acquisition program UID over a freshly
// generated default of UID type 5; the calibration flag is written YES/NO.
class DxImageDataRow : public ImageDataRow {
 public:
  DxImageDataRow();
  ~DxImageDataRow() override;
  void Dispose(bool disposing) override;
  void CopyFrom(const DxImageDataRow& other);

  ZD_DX_IMAGE_ROW_MEMBERS(ZD_DECLARE_MEMBER)
};

// The positions of the six values of JUX Tovrela Information (0009,1136).
namespace JuxTovrelaInformation {
enum Enum : int32_t { Value0 = 0, Value1 = 1, Value2 = 2, Value3 = 3, Value4 = 4, Value5 = 5 };
// The attribute is written only when it holds exactly this many values.
constexpr uint32_t kValueCount = 6;
}  // namespace JuxTovrelaInformation

using TovrelaInformationDataType =
    MultiCodedStringDataType<NumberDataType<double>, JuxTovrelaInformation::Enum>;

// The teeth shown (Primary Anatomic Structure Sequence (0008,2228)) and the sensor
// positioning values.
#define ZD_IO_IMAGE_ROW_MEMBERS(X)                  \
  X(TeethDataType, teeth)                           \
  X(TovrelaInformationDataType, tovrelaInformation) \
  X(NumberDataType<int>, imageEnhancedLUT)

// An intra-oral image. Unlike every other level, its copy runs the DX and image levels first
// and copies its own three members last.
class IoImageDataRow : public DxImageDataRow {
 public:
  IoImageDataRow();
  ~IoImageDataRow() override;
  void Dispose(bool disposing) override;
  void CopyFrom(const IoImageDataRow& other);

  ZD_IO_IMAGE_ROW_MEMBERS(ZD_DECLARE_MEMBER)
};

// The CT Image module with the plane geometry of the slice, the private acquisition-program
// attributes and the detector (whose calibration is kept as a date only).
#define ZD_CT_IMAGE_ROW_MEMBERS(X)                     \
  X(PixelSpacingDataType, pixelSpacing)                \
  X(ImageOrientationDataType, imageOrientationPatient) \
  X(ImagePositionDataType, imagePositionPatient)       \
  X(NumberDataType<double>, sliceThickness)            \
  X(NumberDataType<double>, sliceLocation)             \
  X(NumberDataType<double>, kvp)                       \
  X(NumberDataType<int>, exposureTime)                 \
  X(NumberDataType<double>, imageAreaDoseProduct)      \
  X(NumberDataType<double>, xRayTubeCurrentInuA)       \
  X(AnatomicRegionDataType, anatomicRegion)            \
  X(TeethDataType, teeth)                              \
  X(Matrix4x4DataType, imageToEquipmentMappingMatrix)  \
  ZD_ACQUISITION_PROGRAM_AND_DETECTOR_MEMBERS(X)

class CtImageDataRow : public ImageDataRow {
 public:
  CtImageDataRow();
  ~CtImageDataRow() override;
  void Dispose(bool disposing) override;
  void CopyFrom(const CtImageDataRow& other);

  ZD_CT_IMAGE_ROW_MEMBERS(ZD_DECLARE_MEMBER)
};

// The CR Image module of a plate image with the maker's private holder attributes. The pixel
// spacing is also read from Private Patient Pixel Spacing (0009,111B).
#define ZD_CR_IMAGE_ROW_MEMBERS(X)                                                       \
  X(PixelSpacingDataType, imagerPixelSpacing)                                            \
  X(NumberDataType<double>, kvp)                                                         \
  X(NumberDataType<int>, exposureTime)                                                   \
  X(NumberDataType<double>, xRayTubeCurrentInuA)                                         \
  X(AnatomicRegionDataType, anatomicRegion)                                              \
  X(TeethDataType, teeth)                                                                \
  X(PixelSpacingDataType, pixelSpacing)                                                  \
  X(CodedStringDataType<PixelSpacingCalibrationType::Enum>, pixelSpacingCalibrationType) \
  X(WStringDataType, pixelSpacingCalibrationDescription)                                 \
  X(WStringDataType, holderType)                                                         \
  X(NumberDataType<int>, holderPosition)                                                 \
  X(NumberDataType<int>, imageEnhancedLUT)                                               \
  X(NumberDataType<int>, imagePanoContrastMode)

class CrImageDataRow : public ImageDataRow {
 public:
  CrImageDataRow();
  ~CrImageDataRow() override;
  void Dispose(bool disposing) override;
  void CopyFrom(const CrImageDataRow& other);

  ZD_CR_IMAGE_ROW_MEMBERS(ZD_DECLARE_MEMBER)
};

// Date and Time of Secondary Capture (0018,1012 and 0018,1014) in one value.
#define ZD_SC_IMAGE_ROW_MEMBERS(X) X(DateTimeDataType, dateOfSecondaryCapture)

class ScImageDataRow : public ImageDataRow {
 public:
  ScImageDataRow();
  ~ScImageDataRow() override;
  void Dispose(bool disposing) override;
  void CopyFrom(const ScImageDataRow& other);

  ZD_SC_IMAGE_ROW_MEMBERS(ZD_DECLARE_MEMBER)
};

#define ZD_VL_IMAGE_ROW_MEMBERS(X)          \
  X(AnatomicRegionDataType, anatomicRegion) \
  X(TeethDataType, teeth)

// An endoscopic or photographic image.
class VlImageDataRow : public ImageDataRow {
 public:
  VlImageDataRow();
  ~VlImageDataRow() override;
  void Dispose(bool disposing) override;
  void CopyFrom(const VlImageDataRow& other);

  ZD_VL_IMAGE_ROW_MEMBERS(ZD_DECLARE_MEMBER)
};

using XRay3DReconstructionListDataType =
    CoreMultiDataType<XRay3DReconstructionDataType, unsigned int>;
using XRay3DAcquisitionListDataType =
    CoreMultiDataType<XRay3DCraniofacialAcquisitionDataType, unsigned int>;
using SharedFunctionalGroupsDataType =
    SingleSequenceItemDataType<XRay3DCraniofacialFunctionalGroupsDataType>;
using PerFrameFunctionalGroupsDataType =
    CoreMultiDataType<XRay3DCraniofacialFunctionalGroupsDataType, unsigned int>;

// The enhanced image's own attributes, the one item of the Shared Functional Groups Sequence
// (5200,9229), one Per-frame Functional Groups Sequence (5200,9230) item per frame, and the
// acquisition and reconstruction items.
#define ZD_XRAY3D_IMAGE_ROW_MEMBERS(X)                                                           \
  X(Matrix4x4DataType, imageToEquipmentMappingMatrix)                                            \
  X(CodedStringDataType<EquipmentCoordinateSystemIdentification::Enum>,                          \
    equipmentCoordinateSystemIdentification)                                                     \
  X(CodedStringDataType<PixelPresentation::Enum>, pixelPresentation)                             \
  X(CodedStringDataType<VolumetricProperties::Enum>, volumetricProperties)                       \
  X(CodedStringDataType<VolumeBasedCalculationTechnique::Enum>, volumeBasedCalculationTechnique) \
  X(CodedStringDataType<ContentQualification::Enum>, contentQualification)                       \
  X(XRay3DReconstructionListDataType, xRay3DReconstructions)                                     \
  X(SharedFunctionalGroupsDataType, sharedFunctionalGroups)                                      \
  X(PerFrameFunctionalGroupsDataType, perFrameFunctionalGroups)                                  \
  X(NumberDataType<int>, representativeFrameNumber)                                              \
  X(XRay3DAcquisitionListDataType, xRay3DAcquisitions)

// A cone-beam volume. A new row's shared functional-groups item is marked shared.
class XRay3DCraniofacialImageDataRow : public ImageDataRow {
 public:
  XRay3DCraniofacialImageDataRow();
  ~XRay3DCraniofacialImageDataRow() override;
  void Dispose(bool disposing) override;
  void CopyFrom(const XRay3DCraniofacialImageDataRow& other);

  ZD_XRAY3D_IMAGE_ROW_MEMBERS(ZD_DECLARE_MEMBER)
};

}  // namespace DataModule
}  // namespace ZenaraDental
