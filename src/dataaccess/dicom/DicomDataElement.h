// An element that a DICOM file adapter hands out: a dictionary attribute with its place in the
// file, its role in the element walk and the codec that converts its value.
#pragma once

#include <cstdint>

#include "dataaccess/dicom/DicomDataElementCodec.h"
#include "dataaccess/dicom/DicomDataSet.h"
#include "dataaccess/dictionary/DicomAttribute.h"
#include "datamodel/CharSet.h"

namespace ZenaraDental {
namespace DataModule {
namespace DataAdapterModule {
namespace DicomCodecModule {

class DicomDataElement : public DicomAttribute {
 public:
  // The dictionary's entry 0 ("Unknown").
  DicomDataElement();
  explicit DicomDataElement(const DicomAttribute& attribute);
  DicomDataElement(const DicomDataElement&) = delete;
  DicomDataElement& operator=(const DicomDataElement&) = delete;
  ~DicomDataElement() override = default;

  // Empties the name only when `clear` is true.
  void ClearName(bool clear) override;
  virtual DicomDataElementCodec& GetCodec() = 0;
  virtual const DicomDataElementCodec& GetCodec() const = 0;
  // The set that the element's text is decoded with.
  virtual void SetCharacterSet(const MultiCharSetDataType& characterSet);
  const MultiCharSetDataType& GetCharacterSet() const { return m_characterSet; }

  uint32_t GetValueLength() const { return m_valueLength; }
  int64_t GetStartPosition() const { return m_startPosition; }
  uint32_t GetItemCount() const { return m_itemCount; }
  void SetItemCount(uint32_t count) { m_itemCount = count; }
  // Which frame of Pixel Data a pointer Get reads, and its size in bytes.
  uint32_t GetFrameIndex() const { return m_frameIndex; }
  void SetFrameIndex(uint32_t index) { m_frameIndex = index; }
  uint32_t GetFrameSize() const { return m_frameSize; }
  void SetFrameSize(uint32_t size) { m_frameSize = size; }
  // Memory of the caller that a pointer Get reads a native frame into when the frame has
  // exactly `size` bytes: the pointer then refers to that memory without owning it. Null (the
  // default), or a frame of another size or stored compressed: a new buffer of the pointer's own.
  unsigned char* GetFrameMemory() const { return m_frameMemory; }
  uint64_t GetFrameMemorySize() const { return m_frameMemorySize; }
  void SetFrameMemory(unsigned char* memory, uint64_t size) {
    m_frameMemory = memory;
    m_frameMemorySize = memory != nullptr ? size : 0;
  }
  // DicomElementKind: element, sequence, item, end of sequence, end of item.
  int32_t GetRole() const { return m_role; }
  void SetRole(int32_t role) { m_role = role; }

 protected:
  uint32_t m_valueLength = 0;
  int64_t m_startPosition = -1;
  uint32_t m_itemCount = 0;
  uint32_t m_frameIndex = 0;
  uint32_t m_frameSize = 0;
  unsigned char* m_frameMemory = nullptr;
  uint64_t m_frameMemorySize = 0;
  MultiCharSetDataType m_characterSet;
  int32_t m_role = DicomElementKind::Element;
};

// Receives the elements of an adapter's element walk; false stops the walk.
class DicomDataElementHandler {
 public:
  virtual ~DicomDataElementHandler() = default;
  virtual bool OnElement(DicomDataElement* element) = 0;
};

}  // namespace DicomCodecModule
}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
