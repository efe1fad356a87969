// The conversion between one DICOM element's stored value and the data model's value types: one
// Get per value type builds a new value from the element, one Set per value type stores a value
// into it, and GetText renders the element as text. A codec answers a type it does not convert
// with a value that holds nothing (Get) or by leaving the element alone (Set).
#pragma once

#include <string>

#include "dataaccess/dicom/CodecValueTypes.h"

namespace ZenaraDental {
namespace DataModule {
namespace DataAdapterModule {
namespace DicomCodecModule {

// Names the value type a Get builds: codec.Get(CodecTag<T>()), or codec.Get<T>().
template <class T>
struct CodecTag {};

// The value a Get gives when it has nothing to convert: null, not present, and for the
// multi-valued types empty (the character set holds the default repertoire).
template <class T>
T EmptyCodecValue() {
  return T();
}
template <>
BooleanDataType EmptyCodecValue<BooleanDataType>();

class DicomDataElementCodec {
 public:
  DicomDataElementCodec() = default;
  DicomDataElementCodec(const DicomDataElementCodec&) = delete;
  DicomDataElementCodec& operator=(const DicomDataElementCodec&) = delete;
  virtual ~DicomDataElementCodec() = default;

#define ZD_DECLARE_CODEC_SLOTS(Type)      \
  virtual Type Get(CodecTag<Type>) const; \
  virtual DicomDataElementCodec& Set(const Type& value);
  ZD_CODEC_VALUE_TYPES(ZD_DECLARE_CODEC_SLOTS)
#undef ZD_DECLARE_CODEC_SLOTS

  // One frame of pixel data; the frame's container says whether it is encapsulated.
  virtual DicomDataElementCodec& Set(const FrameDataType& frame);
  virtual std::string GetText() const;

  template <class T>
  T Get() const {
    return Get(CodecTag<T>());
  }

  // The text character set of values the codec writes.
  const MultiCharSetDataType& GetCharacterSet() const {
    return m_characterSet;
  }
  void SetCharacterSet(const MultiCharSetDataType& characterSet) {
    m_characterSet = characterSet;
  }

 protected:
  MultiCharSetDataType m_characterSet;
};

}  // namespace DicomCodecModule
}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
