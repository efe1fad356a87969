/*
 * Stores the tree that DicomDataSetFillCallback builds: data sets own their elements by tag, and
 * sequences own their item data sets. Elements move in through Insert() and items through
 * AddItem(), while the raw pointers handed out stay owned by the tree. First() and Next(), like
 * FirstItem() and NextItem(), share one cursor per object, so two walks over the same object
 * disturb each other.
 */
#include "dataaccess/dicom/DicomDataSet.h"

#include <cstring>

namespace ZenaraDental {
namespace DataModule {
namespace DataAdapterModule {
namespace DicomCodecModule {

// A field added to the class has to be added here and in Reset(), or a reused element carries it
// over from the one before.
void DicomDataSetElement::CopyFieldsFrom(const DicomDataSetElement& other) {
  kind = other.kind;
  startPosition = other.startPosition;
  group = other.group;
  element = other.element;
  vrIndex = other.vrIndex;
  valuePosition = other.valuePosition;
  length = other.length;
  skipped = other.skipped;
  bigEndian = other.bigEndian;
}

DicomDataSetElement::DicomDataSetElement(const DicomDataSetElement& other) {
  *this = other;
}

DicomDataSetElement& DicomDataSetElement::operator=(const DicomDataSetElement& other) {
  if (this == &other) return *this;
  CopyFieldsFrom(other);
  const uint64_t size = other.value.GetSize();
  if (size == 0) {
    value.ClearSize();
  } else if (unsigned char* bytes = value.Resize(size)) {
    std::memcpy(bytes, other.value.GetData(), static_cast<std::size_t>(size));
  }
  return *this;
}

void DicomDataSetElement::Reset() {
  kind = DicomElementKind::Element;
  startPosition = -1;
  group = 0;
  element = 0;
  vrIndex = 0;
  valuePosition = -1;
  length = 0;
  skipped = false;
  bigEndian = false;
  value.ClearSize();
}

// Moves the value instead of copying it, so a large value is never held twice.
void DicomDataSetElement::TakeFrom(DicomDataSetElement& other) {
  CopyFieldsFrom(other);
  value = std::move(other.value);
}

// Defined here, where DicomDataSet is complete, because destroying the items needs its destructor.
DicomDataSetSequenceElement::~DicomDataSetSequenceElement() = default;

DicomDataSet* DicomDataSetSequenceElement::AddItem() {
  // Growing the vector moves the unique_ptrs, not the items, so pointers returned earlier stay
  // valid.
  m_items.push_back(std::make_unique<DicomDataSet>());
  return m_items.back().get();
}

DicomDataSet* DicomDataSetSequenceElement::FirstItem() {
  m_cursor = 0;
  return NextItem();
}

DicomDataSet* DicomDataSetSequenceElement::NextItem() {
  if (m_cursor >= m_items.size()) return nullptr;
  return m_items[m_cursor++].get();
}

DicomDataSet* DicomDataSetSequenceElement::GetItem(uint32_t index) const {
  return index < m_items.size() ? m_items[index].get() : nullptr;
}

bool DicomDataSet::Insert(DicomDataSetElement* element) {
  if (element == nullptr) return false;
  // The slot is made with null first: if the tag is taken, or the allocation throws, the element
  // has not changed owner.
  const auto inserted = m_elements.emplace(element->GetTag(), nullptr);
  if (!inserted.second) return false;
  inserted.first->second.reset(element);
  return true;
}

DicomDataSetElement* DicomDataSet::Find(uint32_t tag) const {
  const auto found = m_elements.find(tag);
  return found == m_elements.end() ? nullptr : found->second.get();
}

DicomDataSetElement* DicomDataSet::First() {
  m_cursor = m_elements.begin();
  return Next();
}

DicomDataSetElement* DicomDataSet::Next() {
  if (m_cursor == m_elements.end()) return nullptr;
  return (m_cursor++)->second.get();
}

void DicomDataSet::Clear() {
  m_elements.clear();
  // Clearing the map invalidates the cursor, and the lists below point at sequences and items that
  // are now destroyed.
  m_cursor = m_elements.end();
  m_openSequences.clear();
  m_openItems.clear();
}

}  // namespace DicomCodecModule
}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
