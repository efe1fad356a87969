/*
 * Loads a DICOM file into a tree of data sets and answers from it in two ways: lookups by
 * attribute id and a depth-first walk. OpenFile builds the tree and keeps the stream, which Pixel
 * Data elements are later given as their source. Lookups return new elements for the caller to
 * own, while the walk lends a single element held in m_current. The walk keeps a stack with one
 * level for each data set it is inside, and the role of the current element decides the next step.
 */
#include "dataaccess/fileadapter/ZediduFileDataAdapter.h"

#include <cstring>
#include <utility>

#include "dataaccess/dicom/DicomDataStream.h"
#include "dataaccess/dicom/DicomVR.h"
#include "dataaccess/dicom/ZediduDataElement.h"
#include "dataaccess/dictionary/DicomDictionary.h"
#include "dataaccess/dictionary/VrVmTables.h"
#include "dataaccess/modules/ModuleAttributeIds.h"

namespace ZenaraDental {
namespace DataModule {
namespace DataAdapterModule {
namespace DicomCodecModule {

namespace {

constexpr uint32_t kPixelDataTag = 0x7FE00010u;
constexpr int32_t kBitsAllocatedId = 916;   // (0028,0100)

// Tests the kind before the cast and lets null through, so callers can pass the result of a failed
// search directly.
const DicomDataSetSequenceElement* AsSequence(const DicomDataSetElement* node) {
  if (node == nullptr || node->kind != DicomElementKind::Sequence) return nullptr;
  return dynamic_cast<const DicomDataSetSequenceElement*>(node);
}

// A sequence element of this adapter: VR SQ, role sequence, over a sequence node.
const DicomDataSetSequenceElement* SequenceOf(DicomDataElement* element) {
  auto* own = dynamic_cast<ZediduDataElement*>(element);
  // Both conditions matter: FindElementIn sets the sequence role only when the dictionary's VR is
  // SQ and the file's node really is a sequence.
  if (own == nullptr || own->GetVRIndex() != VRIndex::SQ ||
      own->GetRole() != DicomElementKind::Sequence)
    return nullptr;
  return AsSequence(own->GetNode());
}

const DicomDataSet* ItemOf(DicomDataElement* element) {
  auto* own = dynamic_cast<ZediduDataElement*>(element);
  // The cast also turns a null element into null, so no separate test is needed.
  if (own == nullptr || own->GetRole() != DicomElementKind::Item) return nullptr;
  return own->GetItem();
}

// An attribute's value in the data set that holds the Pixel Data: `absent` without the
// attribute, 0 when it is no positive number.
uint32_t PositiveValue(const DicomDataSet& dataSet, int32_t id, uint32_t absent) {
  const DicomAttribute& entry = DicomDictionary::GetAttribute(id);
  const DicomDataSetElement* node = dataSet.Find(entry.GetTag());
  if (node == nullptr) return absent;
  const ZediduDataElement element(entry, node);
  const int value = element.GetCodec().Get<CodecValue::Int>().GetValue();
  // Without the test a stored -1 would become 4294967295 in the unsigned result.
  return value > 0 ? static_cast<uint32_t>(value) : 0u;
}

// Built from the node alone: unlike FindElementIn it sets no character set, pixel source or frame
// count.
std::unique_ptr<ZediduDataElement> WalkElement(const DicomDataSetElement* node) {
  auto element = std::make_unique<ZediduDataElement>(node);
  if (const DicomDataSetSequenceElement* sequence = AsSequence(node))
    element->SetItemCount(sequence->GetItemCount());
  return element;
}

}  // namespace

ZediduFileDataAdapter::ZediduFileDataAdapter(const std::string& path)
    : DicomFileDataAdapter(path) {}

ZediduFileDataAdapter::~ZediduFileDataAdapter() {
  // Virtual dispatch no longer reaches a derived class here; the qualified name makes that plain.
  ZediduFileDataAdapter::ReleaseData();
}

DataAdapter* ZediduFileDataAdapter::Make(const std::string& path) {
  return new ZediduFileDataAdapter(path);
}

void ZediduFileDataAdapter::ReleaseData() {
  // The current element and the walk's iterators point into the tree, so they go before m_root.
  // Elements handed out by earlier lookups refer to the same nodes and must not be used after
  // this.
  m_current.reset();
  m_walk.clear();
  m_root.reset();
  m_stream.reset();
}

bool ZediduFileDataAdapter::CheckFile(bool lenient) {
  return IsDicomFile(m_path, lenient);
}

bool ZediduFileDataAdapter::OpenFile(const int32_t& mode, const std::string&) {
  // Earlier data is dropped first, so even a refused mode leaves the adapter empty.
  ReleaseData();
  m_openMode = mode;
  m_loadError.clear();
  m_openError = 0;
  if (mode != DicomFileOpenMode::Read) return false;
  // A file that is there but does not open (its permissions close it) is no damaged file: the
  // system's reason is kept for whoever tells the user.
  if (!IsDicomFile(m_path, true, &m_openError)) {
    // With m_openError still 0 the check failed for another reason, and m_loadError stays empty.
    if (m_openError != 0) m_loadError = std::string("cannot be opened: ") + std::strerror(m_openError);
    return false;
  }
  m_root = std::make_unique<DicomDataSet>();
  m_stream = std::make_unique<DicomFileDataStream>(m_path, true);
  if (!m_stream->OpenSource()) return false;
  DicomDataSetFillCallback fill(m_root.get());
  if (m_stream->ReadDataSet(fill, DicomEncoding::ImplicitLittleEndian)) return true;
  // The stream's own message comes first; the callback's is taken only when the stream reports
  // none.
  m_loadError = m_stream->GetFailure().empty() ? fill.GetFailure() : m_stream->GetFailure();
  return false;
}

bool ZediduFileDataAdapter::CloseFile() {
  // Nothing is ever saved, so closing cannot fail.
  ReleaseData();
  return true;
}

ZediduDataElement* ZediduFileDataAdapter::FindElementIn(const DicomDataSet* dataSet,
                                                        int32_t id) const {
  if (dataSet == nullptr) return nullptr;
  const DicomAttribute& entry = DicomDictionary::GetAttribute(id);
  // The dictionary answers an unknown id with an entry whose attribute id is 0.
  if (entry.GetAttributeId() == 0) return nullptr;
  const DicomDataSetElement* node = dataSet->Find(entry.GetTag());
  if (node == nullptr) return nullptr;
  auto* element = new ZediduDataElement(entry, node);
  // Only text values depend on the character set, so other VRs are left without it.
  if (IsTextVR(entry.GetVRIndex())) element->SetCodecCharacterSet(m_characterSet);
  if (entry.GetTag() == kPixelDataTag && m_stream != nullptr) {
    // The counts below are read from the same data set as the Pixel Data. An image nested in a
    // sequence item is therefore described by its own attributes, not by the root's: a root with
    // 20 frames does not give a nested single image 20.
    element->SetPixelSource(m_stream->GetStream());
    // An image without Number of Frames has one frame, so fragments without offset table all
    // belong to that frame.
    element->SetFrameCount(PositiveValue(*dataSet, ModuleAttribute::NumberOfFrames, 1));
    // 0 stands for both an absent and a non-positive Bits Allocated.
    element->SetBitsAllocated(PositiveValue(*dataSet, kBitsAllocatedId, 0));
  }
  const DicomDataSetSequenceElement* sequence = AsSequence(node);
  // When dictionary and file disagree about the sequence, the item count stays unset and
  // SequenceOf finds no sequence in the element.
  if (entry.GetVRIndex() == VRIndex::SQ && sequence != nullptr) {
    element->SetRole(DicomElementKind::Sequence);
    element->SetItemCount(sequence->GetItemCount());
  }
  return element;
}

const DicomDataSet* ZediduFileDataAdapter::ParentDataSet(DicomDataElement* parent, int32_t id,
                                                         uint32_t index) const {
  // No parent means the root. An item is used directly and `index` is ignored; only a sequence
  // parent uses `index` to choose one of its items.
  if (parent == nullptr) return m_root.get();
  if (parent->GetRole() == DicomElementKind::Item) return ItemOf(parent);
  if (id == 0 || parent->GetAttributeId() == 0) return nullptr;
  const DicomDataSetSequenceElement* sequence = SequenceOf(parent);
  return sequence != nullptr ? sequence->GetItem(index) : nullptr;
}

DicomDataElement* ZediduFileDataAdapter::FindElement(const int32_t& id, DicomDataElement* parent,
                                                     uint32_t index) {
  if (parent == nullptr) return FindRootElement(id);
  // A parent that yields no data set needs no test here, since FindElementIn answers null for it.
  return FindElementIn(ParentDataSet(parent, id, index), id);
}

DicomDataElement* ZediduFileDataAdapter::FindRootElement(const int32_t& id) {
  return FindElementIn(m_root.get(), id);
}

DicomDataElement* ZediduFileDataAdapter::GetItem(DicomDataElement* sequence, uint32_t index) {
  // Without a tree the sequence's node may already be gone, so it must not be followed.
  if (m_root == nullptr) return nullptr;
  const DicomDataSetSequenceElement* node = SequenceOf(sequence);
  const DicomDataSet* item = node != nullptr ? node->GetItem(index) : nullptr;
  return item != nullptr ? new ZediduDataElement(item) : nullptr;
}

bool ZediduFileDataAdapter::HasElement(const int32_t& id, DicomDataElement* parent) {
  if (m_root == nullptr) return false;
  // Only an item counts as parent here. A sequence element gives false, because there is no index
  // to pick an item with.
  const DicomDataSet* dataSet = parent == nullptr ? m_root.get() : ItemOf(parent);
  const DicomAttribute& entry = DicomDictionary::GetAttribute(id);
  return dataSet != nullptr && entry.GetAttributeId() != 0 &&
         dataSet->Find(entry.GetTag()) != nullptr;
}

DicomDataElement* ZediduFileDataAdapter::FindOrCreateElement(const int32_t&, DicomDataElement*,
                                                             bool) {
  return nullptr;
}

DicomDataElement* ZediduFileDataAdapter::FindOrCreatePixelDataElement(const int32_t&,
                                                                      DicomDataElement*,
                                                                      const uint32_t*) {
  return nullptr;
}

DicomDataElement* ZediduFileDataAdapter::FindOrCreateRootElement(const int32_t&) {
  return nullptr;
}

DicomDataElement* ZediduFileDataAdapter::SetCurrent(std::unique_ptr<ZediduDataElement> element) {
  // The assignment destroys the previous element, so a pointer from FirstElement or NextElement is
  // valid only until the next step.
  m_current = std::move(element);
  return m_current.get();
}

DicomDataElement* ZediduFileDataAdapter::Marker(int32_t role) {
  // A marker has no node; its role alone tells NextElement what has just ended.
  auto marker = std::make_unique<ZediduDataElement>();
  marker->SetRole(role);
  return SetCurrent(std::move(marker));
}

DicomDataElement* ZediduFileDataAdapter::ElementOrEnd() {
  // The stack must not be empty here; callers push a level or test for one first.
  const WalkLevel& level = m_walk.back();
  if (level.place != level.dataSet->GetElements().end())
    return SetCurrent(WalkElement(level.place->second.get()));
  // The finished item's level stays on the stack, because the next step needs its sequence and
  // index.
  if (m_walk.size() > 1) return Marker(DicomElementKind::ItemDelimitation);
  // The end of the root: the walk is over, and stays over.
  m_walk.clear();
  m_current.reset();
  return nullptr;
}

DicomDataElement* ZediduFileDataAdapter::EnterItem(const DicomDataSetSequenceElement* sequence,
                                                   uint32_t index) {
  const DicomDataSet* item = sequence->GetItem(index);
  // Nothing is pushed past the last item, so the top level is again the one that contains the
  // sequence.
  if (item == nullptr) return Marker(DicomElementKind::SequenceDelimitation);
  // The item itself is returned first, with the place already on its first element. An empty item
  // is followed directly by its end marker.
  m_walk.push_back({item, sequence, index, item->GetElements().begin()});
  return SetCurrent(std::make_unique<ZediduDataElement>(item));
}

DicomDataElement* ZediduFileDataAdapter::FirstElement() {
  m_current.reset();
  m_walk.clear();
  if (m_root == nullptr || m_root->GetElements().empty()) return nullptr;
  m_walk.push_back({m_root.get(), nullptr, 0, m_root->GetElements().begin()});
  return ElementOrEnd();
}

DicomDataElement* ZediduFileDataAdapter::NextElement() {
  if (m_current == nullptr || m_walk.empty()) return nullptr;
  // A sequence with two items gives: sequence, item 0, its elements, item end, item 1, its
  // elements, item end, sequence end, then the next element of the containing data set.
  switch (m_current->GetRole()) {
    case DicomElementKind::Element:
    case DicomElementKind::SequenceDelimitation:
      // While the items were walked, the containing level's place stayed on the sequence, so after
      // the sequence's end marker this one step passes it.
      ++m_walk.back().place;
      return ElementOrEnd();
    case DicomElementKind::Sequence: {
      const DicomDataSetSequenceElement* sequence = AsSequence(m_current->GetNode());
      if (sequence == nullptr) {
        // A sequence VR over a plain node: nothing to enter.
        ++m_walk.back().place;
        return ElementOrEnd();
      }
      // A sequence without items gives its end marker at once.
      return EnterItem(sequence, 0);
    }
    case DicomElementKind::Item:
      // No advance here: the place is already on the first element, which would otherwise be
      // skipped.
      return ElementOrEnd();
    case DicomElementKind::ItemDelimitation: {
      if (m_walk.size() < 2) return nullptr;
      // A copy, not a reference, because pop_back destroys the level.
      const WalkLevel item = m_walk.back();
      m_walk.pop_back();
      // After item 0 of two this enters item 1; after item 1, index 2 finds nothing and yields the
      // sequence's end marker.
      return EnterItem(item.sequence, item.itemIndex + 1);
    }
    default:
      return nullptr;
  }
}

}  // namespace DicomCodecModule
}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
