// The tree the program's own DICOM reader builds from a file: data sets of elements keyed by
// tag, sequences holding item data sets. Values are kept in host byte order; Pixel Data and
// overlay data stay in the file and only their position and length are kept.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "datamodel/SmartBuffer.h"

namespace ZenaraDental {
namespace DataModule {
namespace DataAdapterModule {
namespace DicomCodecModule {

// The encoding the reader is in.
namespace DicomEncoding {
enum Enum : int32_t { ImplicitLittleEndian = 0, ExplicitLittleEndian = 1, ExplicitBigEndian = 2 };
}  // namespace DicomEncoding

// What the reader met; the two delimitations are also reported where a sequence or item of
// defined length ends.
namespace DicomElementKind {
enum Enum : int32_t {
  Element = 0,
  Sequence = 1,
  Item = 2,
  SequenceDelimitation = 3,
  ItemDelimitation = 4,
};
}  // namespace DicomElementKind

constexpr uint32_t kUndefinedLength = 0xFFFFFFFFu;

class DicomDataSetElement {
 public:
  DicomDataSetElement() = default;
  DicomDataSetElement(const DicomDataSetElement& other);
  DicomDataSetElement& operator=(const DicomDataSetElement& other);
  virtual ~DicomDataSetElement() = default;

  // Back to an empty element; the value's block is kept for the next element.
  void Reset();
  // Every field but the value.
  void CopyFieldsFrom(const DicomDataSetElement& other);
  // Every field, and the value block taken over from `other`, whose value is then empty.
  void TakeFrom(DicomDataSetElement& other);

  uint32_t GetTag() const { return static_cast<uint32_t>(group) << 16 | element; }
  bool HasUndefinedLength() const { return length == kUndefinedLength; }

  int32_t kind = DicomElementKind::Element;
  // Stream position of the tag; -1 when unknown.
  int64_t startPosition = -1;
  uint16_t group = 0;
  uint16_t element = 0;
  // Row of the dictionary's VR table, 0 for a VR it does not hold.
  int32_t vrIndex = 0;
  // Stream position of the first value byte; -1 when unknown.
  int64_t valuePosition = -1;
  // As stored; kUndefinedLength for undefined length.
  uint32_t length = 0;
  // The loaded value in host byte order; empty when the value stays in the file.
  SmartBuffer value;
  // Items whose content was skipped (fragments of encapsulated pixel data), and the sequence
  // delimitation that ends them.
  bool skipped = false;
  // The element was read from an explicit big-endian data set: a value left in the file
  // (Pixel Data) must be byte-swapped when it is read.
  bool bigEndian = false;
};

class DicomDataSet;

class DicomDataSetSequenceElement : public DicomDataSetElement {
 public:
  DicomDataSetSequenceElement() { kind = DicomElementKind::Sequence; }
  DicomDataSetSequenceElement(const DicomDataSetSequenceElement&) = delete;
  DicomDataSetSequenceElement& operator=(const DicomDataSetSequenceElement&) = delete;
  ~DicomDataSetSequenceElement() override;

  // A new empty item at the end.
  DicomDataSet* AddItem();
  DicomDataSet* FirstItem();
  DicomDataSet* NextItem();
  // Null past the last item.
  DicomDataSet* GetItem(uint32_t index) const;
  uint32_t GetItemCount() const { return static_cast<uint32_t>(m_items.size()); }

 private:
  std::vector<std::unique_ptr<DicomDataSet>> m_items;
  std::size_t m_cursor = 0;
};

class DicomDataSet {
 public:
  using ElementMap = std::map<uint32_t, std::unique_ptr<DicomDataSetElement>>;

  DicomDataSet() : m_cursor(m_elements.end()) {}
  DicomDataSet(const DicomDataSet&) = delete;
  DicomDataSet& operator=(const DicomDataSet&) = delete;
  virtual ~DicomDataSet() = default;

  // Takes the element over under its tag; false when the tag is present (the element then
  // stays with the caller).
  bool Insert(DicomDataSetElement* element);
  DicomDataSetElement* Find(uint32_t tag) const;
  // Ascending tag order; null at the end.
  DicomDataSetElement* First();
  DicomDataSetElement* Next();
  void Clear();

  std::size_t GetCount() const { return m_elements.size(); }
  const ElementMap& GetElements() const { return m_elements; }

  // Used only while the reader fills the set (of the root only: every item has these lists,
  // which stay empty and allocate nothing).
  std::vector<DicomDataSetSequenceElement*>& GetOpenSequences() { return m_openSequences; }
  std::vector<DicomDataSet*>& GetOpenItems() { return m_openItems; }

 private:
  ElementMap m_elements;
  ElementMap::iterator m_cursor;
  std::vector<DicomDataSetSequenceElement*> m_openSequences;
  std::vector<DicomDataSet*> m_openItems;
};

}  // namespace DicomCodecModule
}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
