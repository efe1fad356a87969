// The elements of a DICOM file or DICOMDIR record opened through the DICOM access library: a
// dictionary attribute over one node of the library's data set, with the codec that reads the
// node's value into the data model's types and writes values back into it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dataaccess/dicom/DicomDataElement.h"

namespace ZenaraDental {
namespace DataModule {
namespace DataAdapterModule {
namespace DicomCodecModule {

namespace DcmAcc {
struct DataSet;
struct Node;
}  // namespace DcmAcc

class EtiamDataElement;

class EtiamDataElementCodec : public DicomDataElementCodec {
 public:
  EtiamDataElementCodec() = default;

  using DicomDataElementCodec::Get;
  using DicomDataElementCodec::Set;
#define ZD_DECLARE_ETIAM_SLOTS(Type)                   \
  Type Get(CodecTag<Type> tag) const override;         \
  DicomDataElementCodec& Set(const Type& value) override;
  ZD_CODEC_VALUE_TYPES(ZD_DECLARE_ETIAM_SLOTS)
#undef ZD_DECLARE_ETIAM_SLOTS
  // One frame: a fragment of its own when its container is encapsulated, else the whole native
  // value (the items of a frame laid out by planes one after the other).
  DicomDataElementCodec& Set(const FrameDataType& frame) override;
  std::string GetText() const override;

  // Takes the element's character set as the one values are written in.
  void BindElement(EtiamDataElement* element);

  // The value's bytes; false for no node or an empty value. The buffer keeps a zero after the
  // data.
  bool ReadRawValue(std::vector<unsigned char>& buffer) const;
  // Stores the bytes with the element's VR (`vendorVR` when not negative).
  bool WriteRawValue(const void* data, uint32_t length, int32_t vendorVR = -1);
  // The text, with one padding byte of the VR when its length is odd.
  void WriteText(const std::string& text);
  void WriteInteger(int32_t value);
  void WriteDouble(double value);

 private:
  template <class T>
  T Read() const;
  template <class T>
  void Write(const T& value);
  PointerDataType ReadBuffer() const;
  void WriteBuffer(const PointerDataType& value);
  template <class List>
  void WriteNumbers(const List& list);

  EtiamDataElement* m_element = nullptr;
};

class EtiamDataElement : public DicomDataElement {
 public:
  // No node, the default attribute: the end markers.
  EtiamDataElement();
  // An item (or a node whose attribute is not known yet).
  explicit EtiamDataElement(DcmAcc::Node* node);
  EtiamDataElement(const DicomAttribute& attribute, DcmAcc::Node* node,
                   const MultiCharSetDataType& characterSet);

  DicomDataElementCodec& GetCodec() override { return m_codec; }
  const DicomDataElementCodec& GetCodec() const override { return m_codec; }
  // Also the set the codec writes text in.
  void SetCharacterSet(const MultiCharSetDataType& characterSet) override;
  // Tag, VR, value length and role from the node; name, VM and the id from the dictionary entry
  // of the tag (whose VR replaces an unknown or UN one).
  void TakeNodeFields();

  DcmAcc::Node* GetNode() const { return m_node; }
  void SetNode(DcmAcc::Node* node) { m_node = node; }
  // The data set that receives encoded frames (Pixel Data elements made for writing).
  DcmAcc::DataSet* GetDataSet() const { return m_dataSet; }
  void SetDataSet(DcmAcc::DataSet* dataSet) { m_dataSet = dataSet; }
  // Pixel Data: the data set's Number of Frames (0 when unknown), which splits fragments into
  // frames when no offset table says how.
  uint32_t GetFrameCount() const { return m_frameCount; }
  void SetFrameCount(uint32_t count) { m_frameCount = count; }
  void SetValueLength(uint32_t length) { m_valueLength = length; }
  void SetVRIndex(int32_t vr) { m_vrIndex = vr; }
  // The file's own VR of the node, for VRs the dictionary leaves open.
  int32_t GetNodeVRIndex() const;

  // The library's VR codes against the dictionary's VR index.
  static int32_t ToVendorVR(int32_t vrIndex);
  static int32_t FromVendorVR(int32_t code);

 private:
  DcmAcc::Node* m_node = nullptr;
  DcmAcc::DataSet* m_dataSet = nullptr;
  uint32_t m_frameCount = 0;
  EtiamDataElementCodec m_codec;
};

}  // namespace DicomCodecModule
}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
