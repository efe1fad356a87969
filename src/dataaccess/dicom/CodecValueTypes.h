// The 63 data-model value types that a DICOM element converts to and from, as one list. An
// element codec has one Get and one Set per entry; the list's order is the order of the Get
// operations (the Set operations mirror it).
#pragma once

#include "datamodel/BooleanDataType.h"
#include "datamodel/CharSet.h"
#include "datamodel/CodedDataType.h"
#include "datamodel/CoreDataType.h"
#include "datamodel/DateTimeDataType.h"
#include "datamodel/DentalEnumerations.h"
#include "datamodel/DicomEnumerations.h"
#include "datamodel/FrameContainerDataType.h"
#include "datamodel/FrameGeometry.h"
#include "datamodel/ImageType.h"
#include "datamodel/ImageZone.h"
#include "datamodel/LossyCompressionMethod.h"
#include "datamodel/Modality.h"
#include "datamodel/ModalityImageRows.h"
#include "datamodel/MultiDataType.h"
#include "datamodel/Orientation.h"
#include "datamodel/PersonNameDataType.h"
#include "datamodel/PointerDataType.h"
#include "datamodel/SOPClass.h"
#include "datamodel/TransferSyntax.h"
#include "datamodel/UIDGenerator.h"
#include "datamodel/WStringDataType.h"

namespace ZenaraDental {
namespace DataModule {
namespace DataAdapterModule {
namespace DicomCodecModule {

namespace CodecValue {
using AlgorithmTypeCode = CodedStringDataType<AlgorithmType::Enum>;
using BodyPartCode = CodedStringDataType<BodyPart::Enum>;
using ContentQualificationCode = CodedStringDataType<ContentQualification::Enum>;
using ConversionTypeCode = CodedStringDataType<ConversionType::Enum>;
using DentalArchShapeCode = CodedStringDataType<DentalArchShape::Enum>;
using DentalArchTypeCode = CodedStringDataType<DentalArchType::Enum>;
using DetectorActiveShapeCode = CodedStringDataType<DetectorActiveShape::Enum>;
using DetectorTypeCode = CodedStringDataType<DetectorType::Enum>;
using Double = NumberDataType<double>;
using EquipmentCoordinateSystemCode =
    CodedStringDataType<EquipmentCoordinateSystemIdentification::Enum>;
using ImageLayerPositionCode = CodedStringDataType<ImageLayerPosition::Enum>;
using DirectionCosinesList =
    MultiCodedStringDataType<NumberDataType<double>, DirectionCosines::Enum>;
using PositionCoordinatesList =
    MultiCodedStringDataType<NumberDataType<double>, PositionCoordinates::Enum>;
using ImageTypeList =
    MultiCodedStringDataType<CodedStringDataType<ImageType::Enum>, ImageTypeCharacteristics::Enum>;
using Int = NumberDataType<int>;
using LateralityCode = CodedStringDataType<Laterality::Enum>;
using ModalityCode = CodedStringDataType<Modality::Enum>;
using ModalityLUTTypeCode = CodedStringDataType<ModalityLUTType::Enum>;
using ByteList = CoreMultiDataType<NumberDataType<unsigned char>, unsigned int>;
using CharSetList = MultiCharSetDataType;
using CollimatorShapeList =
    MultiCodedStringDataType<CodedStringDataType<CollimatorShape::Enum>, unsigned int>;
using DoubleList = MultiCodedStringDataType<NumberDataType<double>, unsigned int>;
using ImageZoneList = CoreMultiDataType<ImageZoneDataType, unsigned int>;
using IntList = MultiCodedStringDataType<NumberDataType<int>, unsigned int>;
using LossyCompressionMethodList =
    MultiCodedStringDataType<CodedStringDataType<LossyCompressionMethod::Enum>, unsigned int>;
using PersonNameList = CoreMultiDataType<PersonNameDataType, unsigned int>;
using UnsignedList = MultiCodedStringDataType<NumberDataType<unsigned int>, unsigned int>;
using WStringList = MultiCodedWStringDataType<unsigned int>;
using PanoramicAcquisitionModeCode = CodedStringDataType<PanoramicAcquisitionMode::Enum>;
using PanoramicImageTypeCode = CodedStringDataType<PanoramicImageType::Enum>;
using PatientOrientationList =
    MultiCodedStringDataType<PatientOrientationSetDataType, DirectionAxes::Enum>;
using PatientPositionCode = CodedStringDataType<PatientPosition::Enum>;
using PersonName = PersonNameDataType;
using PhotometricInterpretationCode = CodedStringDataType<PhotometricInterpretation::Enum>;
using PixelAxesIntList = MultiCodedStringDataType<NumberDataType<int>, PixelAxes::Enum>;
using PixelIntensityRelationshipCode = CodedStringDataType<PixelIntensityRelationship::Enum>;
using PixelIntensityRelationshipSignNumber =
    CodedNumberDataType<PixelIntensityRelationshipSign::Enum>;
using PixelPresentationCode = CodedStringDataType<PixelPresentation::Enum>;
using PixelRepresentationNumber = CodedNumberDataType<PixelRepresentation::Enum>;
using PixelAxesDoubleList = MultiCodedStringDataType<NumberDataType<double>, PixelAxes::Enum>;
using PixelSpacingCalibrationTypeCode = CodedStringDataType<PixelSpacingCalibrationType::Enum>;
using PlanarConfigurationNumber = CodedNumberDataType<PlanarConfiguration::Enum>;
using Pointer = PointerDataType;
using PositionerTypeCode = CodedStringDataType<PositionerType::Enum>;
using PregnancyStatusNumber = CodedNumberDataType<PregnancyStatus::Enum>;
using PresentationIntentTypeCode = CodedStringDataType<PresentationIntentType::Enum>;
using PresentationLUTShapeCode = CodedStringDataType<PresentationLUTShape::Enum>;
using JuxTovrelaInformationList =
    MultiCodedStringDataType<NumberDataType<double>, JuxTovrelaInformation::Enum>;
using SexCode = CodedStringDataType<Sex::Enum>;
using Unsigned = NumberDataType<unsigned int>;
using SOPClassCode = CodedStringDataType<SOPClass::Enum>;
using String = StringDataType;
using TransferSyntaxCode = CodedStringDataType<TransferSyntax::Enum>;
using AlgorithmIdCode = CodedStringDataType<AlgorithmId::Enum>;
using ProcessingStepIdCode = CodedStringDataType<ProcessingStepId::Enum>;
using UID = UIDDataType;
using ViewPositionCode = CodedStringDataType<ViewPosition::Enum>;
using VOILUTFunctionCode = CodedStringDataType<VOILUTFunction::Enum>;
using VolumeBasedCalculationTechniqueCode =
    CodedStringDataType<VolumeBasedCalculationTechnique::Enum>;
using VolumetricPropertiesCode = CodedStringDataType<VolumetricProperties::Enum>;
using WString = WStringDataType;
}  // namespace CodecValue

// X(type) for each value type, in the order of the Get operations.
#define ZD_CODEC_VALUE_TYPES(X) ZD_CODEC_VALUE_TYPES_UNREAD(X, X)
// The same without the two types that have codec slots but that no element reader or writer
// reads or writes (the algorithm and processing-step codes).
#define ZD_ELEMENT_IO_VALUE_TYPES(X) ZD_CODEC_VALUE_TYPES_UNREAD(X, ZD_SKIP_VALUE_TYPE)
// Swallows its argument and expands to nothing, so an entry handed to it vanishes from the list.
// ZD_ELEMENT_IO_VALUE_TYPES passes it as the second macro and so gets 61 of the 63 entries, while
// ZD_CODEC_VALUE_TYPES passes X twice and gets them all. The two macros above may name it before
// its definition, because a macro body is expanded only where it is used. It has to remain defined
// wherever the shorter list is expanded.
#define ZD_SKIP_VALUE_TYPE(Type)
// U receives the two entries that element readers and writers leave out, and X the other 61.
// Entries follow each other without a separator, so X must bring its own semicolon or comma. A
// type with two template arguments needs an alias, because the preprocessor would take the comma
// between them as the start of another macro argument. Each line but the last must end in a
// backslash, and a line comment inside the list would swallow the entries after it. Keep the order
// when adding a type, as it sets the order of the codec operations.
#define ZD_CODEC_VALUE_TYPES_UNREAD(X, U)             \
  X(CodecValue::AlgorithmTypeCode)                    \
  X(CodecValue::BodyPartCode)                         \
  X(BooleanDataType)                                  \
  X(CodecValue::ContentQualificationCode)             \
  X(CodecValue::ConversionTypeCode)                   \
  X(DateTimeDataType)                                 \
  X(CodecValue::DentalArchShapeCode)                  \
  X(CodecValue::DentalArchTypeCode)                   \
  X(CodecValue::DetectorActiveShapeCode)              \
  X(CodecValue::DetectorTypeCode)                     \
  X(CodecValue::Double)                               \
  X(CodecValue::EquipmentCoordinateSystemCode)        \
  X(CodecValue::ImageLayerPositionCode)               \
  X(CodecValue::DirectionCosinesList)                 \
  X(CodecValue::PositionCoordinatesList)              \
  X(CodecValue::ImageTypeList)                        \
  X(CodecValue::Int)                                  \
  X(CodecValue::LateralityCode)                       \
  X(CodecValue::ModalityCode)                         \
  X(CodecValue::ModalityLUTTypeCode)                  \
  X(CodecValue::ByteList)                             \
  X(CodecValue::CharSetList)                          \
  X(CodecValue::CollimatorShapeList)                  \
  X(CodecValue::DoubleList)                           \
  X(CodecValue::ImageZoneList)                        \
  X(CodecValue::IntList)                              \
  X(CodecValue::LossyCompressionMethodList)           \
  X(CodecValue::PersonNameList)                       \
  X(CodecValue::UnsignedList)                         \
  X(CodecValue::WStringList)                          \
  X(CodecValue::PanoramicAcquisitionModeCode)         \
  X(CodecValue::PanoramicImageTypeCode)               \
  X(CodecValue::PatientOrientationList)               \
  X(CodecValue::PatientPositionCode)                  \
  X(CodecValue::PersonName)                           \
  X(CodecValue::PhotometricInterpretationCode)        \
  X(CodecValue::PixelAxesIntList)                     \
  X(CodecValue::PixelIntensityRelationshipCode)       \
  X(CodecValue::PixelIntensityRelationshipSignNumber) \
  X(CodecValue::PixelPresentationCode)                \
  X(CodecValue::PixelRepresentationNumber)            \
  X(CodecValue::PixelAxesDoubleList)                  \
  X(CodecValue::PixelSpacingCalibrationTypeCode)      \
  X(CodecValue::PlanarConfigurationNumber)            \
  X(CodecValue::Pointer)                              \
  X(CodecValue::PositionerTypeCode)                   \
  X(CodecValue::PregnancyStatusNumber)                \
  X(CodecValue::PresentationIntentTypeCode)           \
  X(CodecValue::PresentationLUTShapeCode)             \
  X(CodecValue::JuxTovrelaInformationList)            \
  X(CodecValue::SexCode)                              \
  X(CodecValue::Unsigned)                             \
  X(CodecValue::SOPClassCode)                         \
  X(CodecValue::String)                               \
  X(CodecValue::TransferSyntaxCode)                   \
  U(CodecValue::AlgorithmIdCode)                      \
  U(CodecValue::ProcessingStepIdCode)                 \
  X(CodecValue::UID)                                  \
  X(CodecValue::ViewPositionCode)                     \
  X(CodecValue::VOILUTFunctionCode)                   \
  X(CodecValue::VolumeBasedCalculationTechniqueCode)  \
  X(CodecValue::VolumetricPropertiesCode)             \
  X(CodecValue::WString)

}  // namespace DicomCodecModule
}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
