// A DICOM file adapter over a data set kept in memory, whose elements' codec keeps each value
// handed to a Set and gives it back from the Get of the same type. It lets the typed readers
// and writers be driven through the element-access interface alone: which slot each value
// type reaches, what is created, left out or kept, and what a frame write hands over.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "dataaccess/dicom/DicomDataElement.h"
#include "dataaccess/dicom/DicomVR.h"
#include "dataaccess/dictionary/DicomDictionary.h"
#include "dataaccess/fileadapter/DicomFileDataAdapter.h"

namespace zdtest {

using namespace ZenaraDental;
using namespace ZenaraDental::DataModule;
using namespace ZenaraDental::DataModule::DataAdapterModule;
using namespace ZenaraDental::DataModule::DataAdapterModule::DicomCodecModule;

struct MemoryNode;

struct MemoryItem {
  std::map<int32_t, std::unique_ptr<MemoryNode>> elements;
};

// One frame handed to the codec: its number, whether its container was encapsulated, and the
// bytes of its first item.
struct MemoryFrame {
  uint32_t number = 0;
  bool encapsulated = false;
  std::string bytes;
};

struct MemoryNode {
  int32_t id = 0;
  bool sequence = false;
  std::vector<std::unique_ptr<MemoryItem>> items;
  // The last value set of each type.
  std::map<std::type_index, std::shared_ptr<void>> values;
  std::vector<MemoryFrame> frames;
  // The element's character set at the last Set.
  MultiCharSetDataType characterSet;
  uint32_t preparedFrames = 0;

  bool HasValue() const { return !values.empty() || !frames.empty(); }
};

class MemoryElement;

class MemoryCodec : public DicomDataElementCodec {
 public:
  explicit MemoryCodec(MemoryElement& element) : m_element(element) {}

  using DicomDataElementCodec::Get;
  using DicomDataElementCodec::Set;
  // Defined in ElementWriterTestAdapter.cpp: one slot per value type, compiled once for every
  // test file that uses the adapter.
#define ZD_MEMORY_SLOTS(Type)                   \
  Type Get(CodecTag<Type>) const override;      \
  DicomDataElementCodec& Set(const Type& value) override;
  ZD_CODEC_VALUE_TYPES(ZD_MEMORY_SLOTS)
#undef ZD_MEMORY_SLOTS
  DicomDataElementCodec& Set(const FrameDataType& frame) override;

 private:
  MemoryNode* Node() const;
  template <class T>
  T Stored() const;
  template <class T>
  DicomDataElementCodec& Store(const T& value);

  MemoryElement& m_element;
};

class MemoryElement : public DicomDataElement {
 public:
  MemoryElement(int32_t id, MemoryNode* node)
      : DicomDataElement(DicomDictionary::GetAttribute(id)), m_node(node), m_codec(*this) {
    if (node != nullptr && node->sequence) {
      m_role = DicomElementKind::Sequence;
      m_itemCount = static_cast<uint32_t>(node->items.size());
    }
  }
  explicit MemoryElement(MemoryItem* item) : m_item(item), m_codec(*this) {
    m_role = DicomElementKind::Item;
  }

  DicomDataElementCodec& GetCodec() override { return m_codec; }
  const DicomDataElementCodec& GetCodec() const override { return m_codec; }
  MemoryNode* GetNode() const { return m_node; }
  MemoryItem* GetItem() const { return m_item; }

 private:
  MemoryNode* m_node = nullptr;
  MemoryItem* m_item = nullptr;
  MemoryCodec m_codec;
};

class MemoryDicomAdapter : public DicomFileDataAdapter {
 public:
  MemoryDicomAdapter() : DicomFileDataAdapter("memory") {}
  ~MemoryDicomAdapter() override { ReleaseData(); }

  bool CheckFile(bool) override { return true; }
  bool OpenFile(const int32_t& mode, const std::string&) override {
    m_openMode = mode;
    return true;
  }
  bool CloseFile() override { return true; }

  DicomDataElement* FindElement(const int32_t& id, DicomDataElement* parent,
                                uint32_t index) override {
    MemoryItem* item = ParentItem(parent, index);
    if (item == nullptr || id == 0) return nullptr;
    const auto found = item->elements.find(id);
    return found == item->elements.end() ? nullptr : new MemoryElement(id, found->second.get());
  }
  DicomDataElement* FindRootElement(const int32_t& id) override {
    return FindElement(id, nullptr, 0);
  }
  DicomDataElement* GetItem(DicomDataElement* sequence, uint32_t index) override {
    auto* element = dynamic_cast<MemoryElement*>(sequence);
    if (element == nullptr || element->GetNode() == nullptr || !element->GetNode()->sequence ||
        index >= element->GetNode()->items.size())
      return nullptr;
    return new MemoryElement(element->GetNode()->items[index].get());
  }
  bool HasElement(const int32_t& id, DicomDataElement* parent) override {
    MemoryItem* item = ParentItem(parent, 0);
    return item != nullptr && item->elements.count(id) != 0;
  }

  DicomDataElement* FindOrCreateElement(const int32_t& id, DicomDataElement* parent,
                                        bool sequenceItself) override {
    ++createCalls;
    if (readOnly) return nullptr;
    const DicomAttribute& attribute = DicomDictionary::GetAttribute(id);
    MemoryItem* item = ParentItem(parent, 0);
    if (attribute.GetAttributeId() == 0 || item == nullptr) return nullptr;
    std::unique_ptr<MemoryNode>& node = item->elements[id];
    if (!node) {
      node = std::make_unique<MemoryNode>();
      node->id = id;
      node->sequence = attribute.GetVRIndex() == VRIndex::SQ;
    }
    if (!node->sequence || sequenceItself) return new MemoryElement(id, node.get());
    node->items.push_back(std::make_unique<MemoryItem>());
    return new MemoryElement(node->items.back().get());
  }
  DicomDataElement* FindOrCreatePixelDataElement(const int32_t& id, DicomDataElement* parent,
                                                 const uint32_t* frameCount) override {
    DicomDataElement* element = FindOrCreateElement(id, parent, false);
    if (element != nullptr && frameCount != nullptr)
      static_cast<MemoryElement*>(element)->GetNode()->preparedFrames = *frameCount;
    return element;
  }
  DicomDataElement* FindOrCreateRootElement(const int32_t& id) override {
    return FindOrCreateElement(id, nullptr, false);
  }
  DicomDataElement* FirstElement() override { return nullptr; }
  DicomDataElement* NextElement() override { return nullptr; }
  bool IsEncodedPixelData(DicomDataElement*) override { return encodedPixelData; }

  // Takes the encoder; the adapter's release deletes it.
  void SetPixelEncoder(DataTransformerModule::DataTransformerEncoder* encoder) {
    m_pixelEncoder = encoder;
  }
  void SetDataController(DicomFileDataController* controller) { m_dataController = controller; }

  // The node of an attribute of the root data set, or null.
  MemoryNode* Root(int32_t id) {
    const auto found = root.elements.find(id);
    return found == root.elements.end() ? nullptr : found->second.get();
  }
  template <class T>
  const T* Value(MemoryNode* node) const {
    if (node == nullptr) return nullptr;
    const auto found = node->values.find(std::type_index(typeid(T)));
    return found == node->values.end() ? nullptr : static_cast<const T*>(found->second.get());
  }

  MemoryItem root;
  bool readOnly = false;
  bool encodedPixelData = false;
  int createCalls = 0;

 private:
  // The data set a parent stands for: the root, an item, or item `index` of a sequence.
  MemoryItem* ParentItem(DicomDataElement* parent, uint32_t index) {
    if (parent == nullptr) return &root;
    auto* element = dynamic_cast<MemoryElement*>(parent);
    if (element == nullptr) return nullptr;
    if (element->GetItem() != nullptr) return element->GetItem();
    MemoryNode* node = element->GetNode();
    if (node == nullptr || !node->sequence || index >= node->items.size()) return nullptr;
    return node->items[index].get();
  }
};

// The dictionary's attribute id of a tag (group << 16 | element).
inline int32_t AttributeIdOfTag(uint32_t tag) {
  return DicomDictionary::GetAttributeByTag(tag).GetAttributeId();
}

}  // namespace zdtest
