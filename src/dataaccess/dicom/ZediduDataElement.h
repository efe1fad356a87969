// The elements of a file read by the program's own reader: a dictionary attribute over a node
// of the reader's tree, with the codec that converts the node's value. The codec only reads;
// every Set leaves the element as it is.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dataaccess/dicom/DicomDataElement.h"
#include "dataaccess/dicom/DicomDataSet.h"
#include "datamodel/DataStream.h"

namespace ZenaraDental {
namespace DataModule {
namespace DataAdapterModule {
namespace DicomCodecModule {

class ZediduDataElement;

// Text-built values: every code string, the boolean, the string and the UID.
#define ZD_TEXT_BUILT_CODEC_TYPES(X)                 \
  X(CodecValue::AlgorithmTypeCode)                   \
  X(CodecValue::BodyPartCode)                        \
  X(BooleanDataType)                                 \
  X(CodecValue::ContentQualificationCode)            \
  X(CodecValue::ConversionTypeCode)                  \
  X(CodecValue::DentalArchShapeCode)                 \
  X(CodecValue::DentalArchTypeCode)                  \
  X(CodecValue::DetectorActiveShapeCode)             \
  X(CodecValue::DetectorTypeCode)                    \
  X(CodecValue::EquipmentCoordinateSystemCode)       \
  X(CodecValue::ImageLayerPositionCode)              \
  X(CodecValue::LateralityCode)                      \
  X(CodecValue::ModalityCode)                        \
  X(CodecValue::ModalityLUTTypeCode)                 \
  X(CodecValue::PanoramicAcquisitionModeCode)        \
  X(CodecValue::PanoramicImageTypeCode)              \
  X(CodecValue::PatientPositionCode)                 \
  X(CodecValue::PhotometricInterpretationCode)       \
  X(CodecValue::PixelIntensityRelationshipCode)      \
  X(CodecValue::PixelPresentationCode)               \
  X(CodecValue::PixelSpacingCalibrationTypeCode)     \
  X(CodecValue::PositionerTypeCode)                  \
  X(CodecValue::PresentationIntentTypeCode)          \
  X(CodecValue::PresentationLUTShapeCode)            \
  X(CodecValue::SexCode)                             \
  X(CodecValue::SOPClassCode)                        \
  X(CodecValue::String)                              \
  X(CodecValue::TransferSyntaxCode)                  \
  X(CodecValue::AlgorithmIdCode)                     \
  X(CodecValue::ProcessingStepIdCode)                \
  X(CodecValue::UID)                                 \
  X(CodecValue::ViewPositionCode)                    \
  X(CodecValue::VOILUTFunctionCode)                  \
  X(CodecValue::VolumeBasedCalculationTechniqueCode) \
  X(CodecValue::VolumetricPropertiesCode)

// Values built from the element's integer.
#define ZD_NUMBER_BUILT_CODEC_TYPES(X)                \
  X(CodecValue::PixelIntensityRelationshipSignNumber) \
  X(CodecValue::PixelRepresentationNumber)            \
  X(CodecValue::PlanarConfigurationNumber)            \
  X(CodecValue::PregnancyStatusNumber)

class ZediduDataElementCodec : public DicomDataElementCodec {
 public:
  ZediduDataElementCodec() = default;

  using DicomDataElementCodec::Get;
#define ZD_DECLARE_GET(Type) Type Get(CodecTag<Type>) const override;
  ZD_TEXT_BUILT_CODEC_TYPES(ZD_DECLARE_GET)
  ZD_NUMBER_BUILT_CODEC_TYPES(ZD_DECLARE_GET)
  ZD_DECLARE_GET(DateTimeDataType)
  ZD_DECLARE_GET(CodecValue::Double)
  ZD_DECLARE_GET(CodecValue::Int)
  ZD_DECLARE_GET(CodecValue::Unsigned)
  ZD_DECLARE_GET(CodecValue::DoubleList)
  ZD_DECLARE_GET(CodecValue::IntList)
  ZD_DECLARE_GET(CodecValue::UnsignedList)
  ZD_DECLARE_GET(CodecValue::ImageTypeList)
  ZD_DECLARE_GET(CodecValue::CollimatorShapeList)
  ZD_DECLARE_GET(CodecValue::LossyCompressionMethodList)
  ZD_DECLARE_GET(CodecValue::PatientOrientationList)
  ZD_DECLARE_GET(CodecValue::CharSetList)
  ZD_DECLARE_GET(CodecValue::ByteList)
  ZD_DECLARE_GET(CodecValue::ImageZoneList)
  ZD_DECLARE_GET(CodecValue::PersonName)
  ZD_DECLARE_GET(CodecValue::PersonNameList)
  ZD_DECLARE_GET(CodecValue::WString)
  ZD_DECLARE_GET(CodecValue::WStringList)
  ZD_DECLARE_GET(CodecValue::Pointer)
#undef ZD_DECLARE_GET
  std::string GetText() const override;

  void SetElement(const ZediduDataElement* element) { m_element = element; }
  const ZediduDataElement* GetElement() const { return m_element; }

 private:
  // The node whose value is read; null without element, node or value length.
  const DicomDataSetElement* Node() const;
  // The element's VR, or the file's where the dictionary leaves the choice open (US or SS,
  // OB or OW) or knows nothing.
  int32_t EffectiveVR() const;
  bool IsMultiValued() const;
  int32_t AttributeId() const;
  const unsigned char* Bytes() const;
  uint64_t ByteCount() const;
  // The value bytes up to the first zero byte.
  std::string RawText() const;
  std::string TrimmedText() const;
  double ReadDouble() const;
  int32_t ReadInt() const;
  uint32_t ReadUnsigned() const;
  // Splits the trimmed text at the backslash, each piece trimmed of blanks.
  std::vector<std::string> TextPieces() const;
  PointerDataType ReadPixelFrame() const;

  const ZediduDataElement* m_element = nullptr;
};

class ZediduDataElement : public DicomDataElement {
 public:
  // No node.
  ZediduDataElement();
  // Over a node of the tree: role, tag, length, place and VR from the node, name and VM from
  // the dictionary entry of its tag (whose VR replaces an unknown or UN one).
  explicit ZediduDataElement(const DicomDataSetElement* node);
  // The dictionary's attribute read from the node; the element keeps the dictionary's VR and
  // records no value length of its own.
  ZediduDataElement(const DicomAttribute& attribute, const DicomDataSetElement* node);
  // An item of a sequence (role 2, dictionary entry 0).
  explicit ZediduDataElement(const DicomDataSet* item);

  DicomDataElementCodec& GetCodec() override { return m_codec; }
  const DicomDataElementCodec& GetCodec() const override { return m_codec; }
  // Also the set the codec decodes text with.
  void SetCharacterSet(const MultiCharSetDataType& characterSet) override;

  void SetSource(const DicomDataSetElement* node, bool copy);
  const DicomDataSetElement* GetNode() const { return m_node; }
  const DicomDataSet* GetItem() const { return m_item; }
  const MultiCharSetDataType& GetCodecCharacterSet() const { return m_codecCharacterSet; }
  void SetCodecCharacterSet(const MultiCharSetDataType& characterSet) {
    m_codecCharacterSet = characterSet;
  }
  // The stream that Pixel Data frames are read from (the file the tree was read from).
  IDataStream* GetPixelSource() const { return m_pixelSource; }
  void SetPixelSource(IDataStream* source) { m_pixelSource = source; }
  // Number of Frames of the data set, 0 when unknown: splits encapsulated pixel data without
  // offset table into frames when the fragments are one per frame.
  uint32_t GetFrameCount() const { return m_frameCount; }
  void SetFrameCount(uint32_t count) { m_frameCount = count; }

 private:
  MultiCharSetDataType m_codecCharacterSet;
  IDataStream* m_pixelSource = nullptr;
  const DicomDataSetElement* m_node = nullptr;
  const DicomDataSet* m_item = nullptr;
  uint32_t m_frameCount = 0;
  ZediduDataElementCodec m_codec;
};

}  // namespace DicomCodecModule
}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
