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

class ZediduDataElementCodec : public DicomDataElementCodec {
 public:
  ZediduDataElementCodec() = default;

  using DicomDataElementCodec::Get;
#define ZD_DECLARE_GET(Type) Type Get(CodecTag<Type> tag) const override;
  ZD_CODEC_VALUE_TYPES(ZD_DECLARE_GET)
#undef ZD_DECLARE_GET
  std::string GetText() const override;

  void SetElement(const ZediduDataElement* element) {
    m_element = element;
  }
  const ZediduDataElement* GetElement() const {
    return m_element;
  }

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

  // The conversion of each value type: the code strings, the boolean, the string and the UID
  // from the text, the coded numbers from the integer, the types below as they say, and every
  // other type as the base codec gives it.
  template <class T>
  T Convert(CodecTag<T> tag) const;
  DateTimeDataType Convert(CodecTag<DateTimeDataType>) const;
  CodecValue::Double Convert(CodecTag<CodecValue::Double>) const;
  CodecValue::Int Convert(CodecTag<CodecValue::Int>) const;
  CodecValue::Unsigned Convert(CodecTag<CodecValue::Unsigned>) const;
  CodecValue::DoubleList Convert(CodecTag<CodecValue::DoubleList>) const;
  CodecValue::IntList Convert(CodecTag<CodecValue::IntList>) const;
  CodecValue::UnsignedList Convert(CodecTag<CodecValue::UnsignedList>) const;
  CodecValue::ImageTypeList Convert(CodecTag<CodecValue::ImageTypeList>) const;
  CodecValue::CollimatorShapeList Convert(CodecTag<CodecValue::CollimatorShapeList>) const;
  CodecValue::LossyCompressionMethodList Convert(
      CodecTag<CodecValue::LossyCompressionMethodList>) const;
  CodecValue::PatientOrientationList Convert(CodecTag<CodecValue::PatientOrientationList>) const;
  CodecValue::CharSetList Convert(CodecTag<CodecValue::CharSetList>) const;
  CodecValue::ByteList Convert(CodecTag<CodecValue::ByteList>) const;
  CodecValue::ImageZoneList Convert(CodecTag<CodecValue::ImageZoneList>) const;
  CodecValue::PersonName Convert(CodecTag<CodecValue::PersonName>) const;
  CodecValue::PersonNameList Convert(CodecTag<CodecValue::PersonNameList>) const;
  CodecValue::WString Convert(CodecTag<CodecValue::WString>) const;
  CodecValue::WStringList Convert(CodecTag<CodecValue::WStringList>) const;
  CodecValue::Pointer Convert(CodecTag<CodecValue::Pointer>) const;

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
  // Bits Allocated of the data set, 0 when unknown: the sample size by which big-endian native
  // Pixel Data is put in host order (without it, by OW's 16-bit words).
  uint32_t GetBitsAllocated() const { return m_bitsAllocated; }
  void SetBitsAllocated(uint32_t bits) { m_bitsAllocated = bits; }

 private:
  MultiCharSetDataType m_codecCharacterSet;
  IDataStream* m_pixelSource = nullptr;
  const DicomDataSetElement* m_node = nullptr;
  const DicomDataSet* m_item = nullptr;
  uint32_t m_frameCount = 0;
  uint32_t m_bitsAllocated = 0;
  ZediduDataElementCodec m_codec;
};

}  // namespace DicomCodecModule
}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
