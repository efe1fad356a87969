/*
 * Gives access to a DICOM file's elements as nodes of a data set that the library holds in memory.
 * OpenFile must come first: it loads or starts m_dataSet and wraps its root in m_root. The find
 * and create methods then look nodes up by dictionary id and return new element objects that the
 * caller owns, while FirstElement and NextElement walk the tree with one element that the adapter
 * owns. All of them point into the data set's nodes, so none may be used after ReleaseData.
 * CloseFile saves unless the mode is reading; ReleaseData alone drops the changes.
 */
#include "dataaccess/fileadapter/EtiamFileDataAdapter.h"

#include <fstream>
#include <utility>

#include "common/RegularFile.h"
#include "dataaccess/dicom/DicomDataStream.h"
#include "dataaccess/dicom/DicomVR.h"
#include "dataaccess/dicom/EtiamDataElement.h"
#include "dataaccess/dictionary/DicomDictionary.h"
#include "dataaccess/dictionary/VrVmTables.h"
#include "dataaccess/vendor/DcmAccess.h"
#include "dataaccess/vendor/EtiamDcmAcc32Wrapper.h"
#include "dataaccess/modules/ModuleAttributeIds.h"

namespace ZenaraDental {
namespace DataModule {
namespace DataAdapterModule {
namespace DicomCodecModule {

namespace {


EtiamDataElement* AsEtiam(DicomDataElement* element) {
  return dynamic_cast<EtiamDataElement*>(element);
}

// The node of a sequence element of this adapter; null for anything else.
DcmAcc::Node* SequenceNode(DicomDataElement* element) {
  EtiamDataElement* own = AsEtiam(element);
  // Node type 1 is what this adapter treats as a sequence, and type 2 is what FindOrCreateElement
  // demands of a node that takes elements. Both the VR and the node type must say sequence before
  // the children are taken for items.
  if (own == nullptr || own->GetNode() == nullptr || own->GetAttributeId() == 0 ||
      own->GetVRIndex() != VRIndex::SQ || DcmAcc::dcAccGetNodeType(own->GetNode()) != 1)
    return nullptr;
  return own->GetNode();
}

DcmAcc::Node* ItemAt(DcmAcc::Node* sequence, uint32_t index) {
  // The index counts from 0 and the items are a linked list, so index 2 takes two steps from the
  // first. A null sequence or an index past the end gives null, which lets callers pass
  // SequenceNode's result on untested.
  DcmAcc::Node* item = sequence != nullptr ? DcmAcc::dcAccGetFirst(sequence) : nullptr;
  for (uint32_t i = 0; i < index && item != nullptr; ++i) item = DcmAcc::dcAccGetNext(item);
  return item;
}

}  // namespace

EtiamFileDataAdapter::EtiamFileDataAdapter(const std::string& path)
    : DicomFileDataAdapter(path) {}

EtiamFileDataAdapter::~EtiamFileDataAdapter() {
  EtiamFileDataAdapter::ReleaseData();
}

DataAdapter* EtiamFileDataAdapter::Make(const std::string& path) {
  return new EtiamFileDataAdapter(path);
}

bool EtiamFileDataAdapter::Initialize() {
  return EtiamDcmAcc32Wrapper::IsLibraryAvailable();
}

void EtiamFileDataAdapter::ReleaseData() {
  // The elements and the stack of containers refer to nodes of the data set, so they are dropped
  // before it is closed.
  m_current.reset();
  m_root.reset();
  m_containers.clear();
  if (m_dataSet != nullptr) {
    DcmAcc::dcAccCloseDataSet(m_dataSet);
    m_dataSet = nullptr;
  }
}

bool EtiamFileDataAdapter::CheckFile(bool lenient) {
  if (!EtiamDcmAcc32Wrapper::EnsureLoaded()) return false;
  if (IsDicomFile(m_path, false)) return true;
  if (!lenient) return false;
  // A data set without preamble starts with the group length of group 0008 or 0002; only its
  // first four bytes are asked for, so a raw data set shorter than a part-10 header passes too.
  RegularFile file(m_path);
  unsigned char head[4];
  // A file of fewer than four bytes, or one that cannot be read, is refused here.
  if (file.Read(head, sizeof head) != static_cast<int64_t>(sizeof head)) return false;
  // The bytes are joined in little-endian order, group first: 08 00 00 00 gives 8, which is tag
  // (0008,0000), and 02 00 00 00 gives 2. A data set that starts with (0008,0005) gives 0x00050008
  // and is refused.
  const uint32_t first = uint32_t(head[0]) | uint32_t(head[1]) << 8 | uint32_t(head[2]) << 16 |
                         uint32_t(head[3]) << 24;
  return first == 8 || first == 2;
}

bool EtiamFileDataAdapter::OpenFile(const int32_t& mode, const std::string& path) {
  // A data set that is still open is dropped without being saved.
  ReleaseData();
  m_openMode = mode;
  if (!EtiamDcmAcc32Wrapper::EnsureLoaded()) return false;
  m_loadError.clear();
  if (mode == DicomFileOpenMode::Read) {
    // When the check fails, m_dataSet stays null and m_loadError stays empty; a load error comes
    // only from the library's own attempt.
    if (CheckFile(true))
      m_dataSet = DcmAcc::dcAccOpenDataSetFile(m_path.c_str(), 1024, &m_loadError);
  } else if (!path.empty()) {
    // A file to be rewritten must pass the library's own test. The lenient check for data sets
    // without a preamble applies only to reading.
    if (DcmAcc::dcIsDicomFile(path.c_str()) != 0)
      m_dataSet = DcmAcc::dcAccOpenDataSetFile(path.c_str(), 1024, &m_loadError);
  } else {
    m_dataSet = DcmAcc::dcAccNewDataSet();
  }
  // The root element is made even after a failed load, then over a null node. Whether a file is
  // open is therefore told by m_dataSet and not by m_root.
  m_root = std::make_unique<EtiamDataElement>(DataSetNode());
  m_root->SetRole(DicomElementKind::Item);
  return m_dataSet != nullptr;
}

bool EtiamFileDataAdapter::CloseFile() {
  if (!EtiamDcmAcc32Wrapper::EnsureLoaded() || m_dataSet == nullptr || m_root == nullptr) {
    ReleaseData();
    return false;
  }
  bool saved = true;
  m_saveError.clear();
  // The target is m_path even when OpenFile loaded another path, and in read mode nothing is saved
  // and the result is true. Saving has to come before ReleaseData, which closes the data set.
  if (m_openMode != DicomFileOpenMode::Read)
    saved = DcmAcc::dcAccSaveDataSetAs(m_dataSet, m_path.c_str(), 4, &m_saveError) == 1;
  ReleaseData();
  return saved;
}

DcmAcc::Node* EtiamFileDataAdapter::DataSetNode() const {
  return m_dataSet != nullptr ? DcmAcc::dcAccGetDataSetNode(m_dataSet) : nullptr;
}

EtiamDataElement* EtiamFileDataAdapter::FindInNode(DcmAcc::Node* node, int32_t id) const {
  if (node == nullptr || !EtiamDcmAcc32Wrapper::EnsureLoaded()) return nullptr;
  const DicomAttribute& entry = DicomDictionary::GetAttribute(id);
  // An attribute id of 0 means that the dictionary has no entry for the id, so there is no tag to
  // search for.
  if (entry.GetAttributeId() == 0) return nullptr;
  DcmAcc::Node* found =
      DcmAcc::dcAccFindNodeWithGroupElement(node, entry.GetGroup(), entry.GetElement());
  if (found == nullptr) return nullptr;
  auto* element = new EtiamDataElement(entry, found, MultiCharSetDataType());
  element->SetValueLength(DcmAcc::dcAccGetLength(found));
  // Only text VRs are given the file's character set; other elements keep the default-constructed
  // one.
  if (IsTextVR(entry.GetVRIndex())) element->SetCharacterSet(m_characterSet);
  if (entry.GetAttributeId() == ModuleAttribute::PixelData) {
    element->SetDataSet(m_dataSet);
    // The frame count is looked up in the same node as the pixel data. This call goes only one
    // level deep, since its id is not that of the pixel data.
    const std::unique_ptr<EtiamDataElement> frames(FindInNode(node, ModuleAttribute::NumberOfFrames));
    const int count = frames ? frames->GetCodec().Get<CodecValue::Int>().GetValue() : 1;
    // A missing Number of Frames counts as 1 frame, while a stored zero or negative number becomes
    // 0, which also keeps a negative value from turning into a huge unsigned one.
    element->SetFrameCount(count > 0 ? static_cast<uint32_t>(count) : 0u);
  }
  if (entry.GetVRIndex() == VRIndex::SQ && DcmAcc::dcAccGetNodeType(found) == 1) {
    element->SetRole(DicomElementKind::Sequence);
    uint32_t count = 0;
    // The items are counted by walking them, so finding a long sequence costs one step for each
    // item.
    for (DcmAcc::Node* item = DcmAcc::dcAccGetFirst(found); item != nullptr;
         item = DcmAcc::dcAccGetNext(item))
      ++count;
    element->SetItemCount(count);
  }
  return element;
}

DicomDataElement* EtiamFileDataAdapter::FindElement(const int32_t& id, DicomDataElement* parent,
                                                    uint32_t index) {
  if (parent == nullptr) return FindRootElement(id);
  EtiamDataElement* own = AsEtiam(parent);
  if (own == nullptr) return nullptr;
  // An item holds its elements directly, so `index` plays no part here. It only picks the item
  // when the parent is a sequence.
  if (own->GetRole() == DicomElementKind::Item) return FindInNode(own->GetNode(), id);
  if (id == 0) return nullptr;
  // A parent that is no sequence, or an index past its last item, comes through both helpers as
  // null and gives a null result.
  return FindInNode(ItemAt(SequenceNode(parent), index), id);
}

DicomDataElement* EtiamFileDataAdapter::FindRootElement(const int32_t& id) {
  return FindInNode(DataSetNode(), id);
}

DicomDataElement* EtiamFileDataAdapter::GetItem(DicomDataElement* sequence, uint32_t index) {
  if (!EtiamDcmAcc32Wrapper::EnsureLoaded()) return nullptr;
  DcmAcc::Node* item = ItemAt(SequenceNode(sequence), index);
  if (item == nullptr) return nullptr;
  auto* element = new EtiamDataElement(item);
  element->SetRole(DicomElementKind::Item);
  return element;
}

bool EtiamFileDataAdapter::HasElement(const int32_t& id, DicomDataElement* parent) {
  if (!EtiamDcmAcc32Wrapper::EnsureLoaded()) return false;
  EtiamDataElement* own = AsEtiam(parent);
  // A null parent means the data set's root. A parent made by another adapter gives a null node
  // and so false, not a search of the root.
  DcmAcc::Node* node = parent == nullptr ? DataSetNode() : own != nullptr ? own->GetNode() : nullptr;
  const DicomAttribute& entry = DicomDictionary::GetAttribute(id);
  return node != nullptr && entry.GetAttributeId() != 0 &&
         DcmAcc::dcAccFindNodeWithGroupElement(node, entry.GetGroup(), entry.GetElement()) !=
             nullptr;
}

bool EtiamFileDataAdapter::RemoveElement(const int32_t& id) {
  if (!EtiamDcmAcc32Wrapper::EnsureLoaded() || m_dataSet == nullptr) return false;
  const DicomAttribute& entry = DicomDictionary::GetAttribute(id);
  if (entry.GetAttributeId() == 0) return false;
  // The search starts at the root node, so an element inside a sequence item cannot be removed by
  // its id here.
  DcmAcc::Node* node =
      DcmAcc::dcAccFindNodeWithGroupElement(DataSetNode(), entry.GetGroup(), entry.GetElement());
  return node != nullptr && DcmAcc::dcAccRemoveNode(m_dataSet, node) == 1;
}

DicomDataElement* EtiamFileDataAdapter::FindOrCreateElement(const int32_t& id,
                                                            DicomDataElement* parent,
                                                            bool sequenceItself) {
  if (!EtiamDcmAcc32Wrapper::EnsureLoaded()) return nullptr;
  const DicomAttribute& entry = DicomDictionary::GetAttribute(id);
  if (entry.GetAttributeId() == 0) return nullptr;
  // Without a parent the new element goes under m_root, so OpenFile must have succeeded before.
  EtiamDataElement* own = parent != nullptr ? AsEtiam(parent) : m_root.get();
  DcmAcc::Node* parentNode = own != nullptr ? own->GetNode() : nullptr;
  if (parentNode == nullptr || DcmAcc::dcAccGetNodeType(parentNode) != 2) return nullptr;
  const bool sequence = entry.GetVRIndex() == VRIndex::SQ;
  // An element that exists is reused, so writing a value a second time changes the same node and
  // adds no second one.
  DcmAcc::Node* node =
      DcmAcc::dcAccFindNodeWithGroupElement(parentNode, entry.GetGroup(), entry.GetElement());
  if (node == nullptr) {
    node = DcmAcc::dcAccInsertNodeWithGroupElement(
        parentNode, entry.GetGroup(), entry.GetElement(),
        sequence ? DcmAcc::kVendorVRSequence : EtiamDataElement::ToVendorVR(entry.GetVRIndex()));
    if (node == nullptr) return nullptr;
  }
  // Two calls with the same sequence id and sequenceItself false leave one sequence with two
  // items. With sequenceItself true the sequence is returned and no item is added.
  if (sequence && !sequenceItself) {
    // Each call adds one item and hands it back to be filled.
    DcmAcc::Node* item = DcmAcc::dcAccAllocateDataSetNode();
    if (item == nullptr) return nullptr;
    if (DcmAcc::dcAccSeqAddTail(node, item) != 1) {
      // Until it is added to the sequence, the item belongs to no data set that would free it, so
      // it is freed here.
      DcmAcc::dcAccFreeNode(item);
      return nullptr;
    }
    auto* element = new EtiamDataElement(item);
    element->SetRole(DicomElementKind::Item);
    element->SetCharacterSet(m_characterSet);
    return element;
  }
  auto* element = new EtiamDataElement(entry, node, m_characterSet);
  element->SetDataSet(m_dataSet);
  if (sequence) element->SetRole(DicomElementKind::Sequence);
  return element;
}

DicomDataElement* EtiamFileDataAdapter::FindOrCreatePixelDataElement(const int32_t& id,
                                                                     DicomDataElement* parent,
                                                                     const uint32_t* frameCount) {
  if (id != ModuleAttribute::PixelData || !EtiamDcmAcc32Wrapper::EnsureLoaded()) return nullptr;
  EtiamDataElement* own = parent != nullptr ? AsEtiam(parent) : m_root.get();
  DcmAcc::Node* parentNode = own != nullptr ? own->GetNode() : nullptr;
  if (parentNode == nullptr) return nullptr;
  const DicomAttribute& entry = DicomDictionary::GetAttribute(id);
  DcmAcc::Node* node =
      DcmAcc::dcAccFindNodeWithGroupElement(parentNode, entry.GetGroup(), entry.GetElement());
  // The frame count matters only when the node is created, with 1 for a null pointer. Pixel data
  // that exists is returned as it stands, whatever count is passed.
  if (node == nullptr)
    node = DcmAcc::dcAccInsertEncodedPixelDataNode(m_dataSet, parentNode,
                                                    frameCount != nullptr ? *frameCount : 1);
  if (node == nullptr) return nullptr;
  auto* element = new EtiamDataElement(entry, node, MultiCharSetDataType());
  element->SetDataSet(m_dataSet);
  return element;
}

DicomDataElement* EtiamFileDataAdapter::FindOrCreateRootElement(const int32_t& id) {
  // For a sequence id each call thus adds an item and returns that item, not the sequence.
  return FindOrCreateElement(id, nullptr, false);
}

std::unique_ptr<EtiamDataElement> EtiamFileDataAdapter::MakeElement(DcmAcc::Node* node,
                                                                    int32_t kind) const {
  // A null node passes through as a null element, which is how FirstElement reports an empty data
  // set.
  if (node == nullptr) return nullptr;
  auto element = std::make_unique<EtiamDataElement>(node);
  if (kind == DicomElementKind::Item) {
    element->SetRole(DicomElementKind::Item);
    return element;
  }
  // The walk reaches nodes without a dictionary id in hand, so the element's fields are taken from
  // the node itself.
  element->TakeNodeFields();
  if (element->GetAttributeId() == ModuleAttribute::PixelData) element->SetDataSet(m_dataSet);
  return element;
}

std::unique_ptr<EtiamDataElement> EtiamFileDataAdapter::Marker(int32_t kind) const {
  // A marker has no node. NextElement goes on from it by popping m_containers, so the matching
  // container must be on the stack when a marker becomes current.
  auto marker = std::make_unique<EtiamDataElement>();
  marker->SetRole(kind);
  return marker;
}

DicomDataElement* EtiamFileDataAdapter::SetCurrent(std::unique_ptr<EtiamDataElement> element) {
  // This destroys the element handed out before, so a pointer from FirstElement or NextElement is
  // good only until the next step. Callers must take the node they need from m_current first.
  m_current = std::move(element);
  return m_current.get();
}

DicomDataElement* EtiamFileDataAdapter::ElementAfter(DcmAcc::Node* node) {
  DcmAcc::Node* next = DcmAcc::dcAccGetNext(node);
  if (next != nullptr) return SetCurrent(MakeElement(next, DicomElementKind::Element));
  // With no sibling left, a stack that is not empty means that the node sat in an item, whose end
  // is reported next. An empty stack means the root level, where the walk ends with null.
  if (!m_containers.empty()) return SetCurrent(Marker(DicomElementKind::ItemDelimitation));
  return SetCurrent(nullptr);
}

DicomDataElement* EtiamFileDataAdapter::FirstElement() {
  m_current.reset();
  m_containers.clear();
  if (!EtiamDcmAcc32Wrapper::EnsureLoaded() || m_dataSet == nullptr || m_root == nullptr)
    return nullptr;
  // The root itself is neither returned nor pushed, so an empty stack marks the top level.
  return SetCurrent(MakeElement(DcmAcc::dcAccGetFirst(DataSetNode()), DicomElementKind::Element));
}

DicomDataElement* EtiamFileDataAdapter::NextElement() {
  if (m_current == nullptr || !EtiamDcmAcc32Wrapper::EnsureLoaded()) return nullptr;
  // A sequence S with one item holding A, followed by B, is walked as S, the item, A, the item's
  // end, the sequence's end, B and null. Every container is pushed on entry and popped at its end
  // marker.
  switch (m_current->GetRole()) {
    case DicomElementKind::Element:
      return ElementAfter(m_current->GetNode());
    case DicomElementKind::Sequence: {
      DcmAcc::Node* sequence = m_current->GetNode();
      // The sequence is pushed before its items are looked at, so that the end marker of an empty
      // sequence also finds it on the stack.
      m_containers.push_back(sequence);
      DcmAcc::Node* item = DcmAcc::dcAccGetFirst(sequence);
      if (item == nullptr) return SetCurrent(Marker(DicomElementKind::SequenceDelimitation));
      return SetCurrent(MakeElement(item, DicomElementKind::Item));
    }
    case DicomElementKind::Item: {
      DcmAcc::Node* item = m_current->GetNode();
      m_containers.push_back(item);
      DcmAcc::Node* first = DcmAcc::dcAccGetFirst(item);
      if (first == nullptr) return SetCurrent(Marker(DicomElementKind::ItemDelimitation));
      return SetCurrent(MakeElement(first, DicomElementKind::Element));
    }
    case DicomElementKind::SequenceDelimitation: {
      if (m_containers.empty()) return SetCurrent(nullptr);
      DcmAcc::Node* sequence = m_containers.back();
      // The sequence must be popped before ElementAfter runs, because that method reads a
      // non-empty stack as being inside an item. Left on the stack, a sequence at root level would
      // be followed by a false item end.
      m_containers.pop_back();
      return ElementAfter(sequence);
    }
    case DicomElementKind::ItemDelimitation: {
      if (m_containers.empty()) return SetCurrent(nullptr);
      DcmAcc::Node* item = m_containers.back();
      m_containers.pop_back();
      // Only the item has been popped, so its sequence is now on top of the stack. It stays there
      // for the next item or for the sequence's end marker.
      DcmAcc::Node* next = DcmAcc::dcAccGetNext(item);
      if (next != nullptr) return SetCurrent(MakeElement(next, DicomElementKind::Item));
      return SetCurrent(Marker(DicomElementKind::SequenceDelimitation));
    }
    default:
      return SetCurrent(nullptr);
  }
}

bool EtiamFileDataAdapter::IsEncodedPixelData(DicomDataElement* element) {
  EtiamDataElement* own = AsEtiam(element);
  // A null element, one of another adapter or one without a node gives false, and the library is
  // asked only about pixel data.
  return own != nullptr && own->GetAttributeId() == ModuleAttribute::PixelData && own->GetNode() != nullptr &&
         DcmAcc::dcAccIsEncodedPixelData(own->GetNode()) == 1;
}

}  // namespace DicomCodecModule
}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
