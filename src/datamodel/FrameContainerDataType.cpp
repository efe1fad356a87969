/*
 * Holds an image's pixel data and decides whether it is complete enough to read. The container
 * owns its frames by index, and each frame keeps its items by index and points back to the
 * container for the layout, so changing the container's interlacing changes how existing frames
 * find and check their items. Copying a container makes new frames bound to the copy, whose items
 * share the source's bytes.
 */
#include "datamodel/FrameContainerDataType.h"

#include <limits>
#include <new>

namespace ZenaraDental {
namespace DataModule {

namespace {

// What a frame without container reads: one object per kind, built once (thread-safe) and
// never changed.
template <class Value>
const Value& DefaultValue() {
  static const Value value;
  return value;
}
// The flags and the interlacing need their own versions to start from the same explicit values as
// the container's members.
template <>
const CoreDataType<Interlacing::Enum>& DefaultValue<CoreDataType<Interlacing::Enum>>() {
  static const CoreDataType<Interlacing::Enum> value(Interlacing::Planar);
  return value;
}
template <>
const CoreDataType<bool>& DefaultValue<CoreDataType<bool>>() {
  static const CoreDataType<bool> value(false);
  return value;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// FrameDataType

FrameDataType& FrameDataType::operator=(const FrameDataType& other) {
  // Clearing first would lose the items on self-assignment. The frame keeps its own number and
  // container, as only items are taken over.
  if (this == &other) return *this;
  ClearFrameItems();
  try {
    for (const auto& item : other.m_items)
      if (!item.second.IsNull()) m_items.emplace(item.first, item.second);
  } catch (const std::bad_alloc&) {
    // A partial copy reads as an incomplete frame, which stops any load.
  }
  return *this;
}

// Each accessor returns a reference, either into the container, where later changes show through,
// or to a default object that lives as long as the program.
#define ZD_FRAME_ACCESSOR(NAME, TYPE, MEMBER)                                  \
  const TYPE& FrameDataType::NAME() const {                                    \
    return m_container ? m_container->MEMBER() : DefaultValue<TYPE>();         \
  }
ZD_FRAME_ACCESSOR(GetFrameRows, NumberDataType<unsigned int>, GetRows)
ZD_FRAME_ACCESSOR(GetFrameColumns, NumberDataType<unsigned int>, GetColumns)
ZD_FRAME_ACCESSOR(GetFrameRowStride, NumberDataType<int>, GetRowStride)
ZD_FRAME_ACCESSOR(GetFrameBitsAllocated, NumberDataType<unsigned int>, GetBitsAllocated)
ZD_FRAME_ACCESSOR(GetFrameBitsStored, NumberDataType<unsigned int>, GetBitsStored)
ZD_FRAME_ACCESSOR(GetFrameSamplesPerPixel, NumberDataType<unsigned int>, GetSamplesPerPixel)
ZD_FRAME_ACCESSOR(GetFrameInterlacing, CoreDataType<Interlacing::Enum>, GetInterlacing)
ZD_FRAME_ACCESSOR(GetFrameEncapsulated, CoreDataType<bool>, GetEncapsulated)
ZD_FRAME_ACCESSOR(GetFrameSigned, CoreDataType<bool>, GetSigned)
#undef ZD_FRAME_ACCESSOR

bool FrameDataType::IsFrameIncomplete() const {
  if (m_items.empty()) return true;
  for (const auto& item : m_items)
    if (item.second.IsNull()) return true;
  // Without a container, or with samples kept together, only item 0 is read, so its presence is
  // enough.
  if (m_container == nullptr || !m_container->IsPlanar()) return m_items.count(0) == 0;
  // Planar data are read plane by plane, so every plane the samples name must be there.
  const NumberDataType<unsigned int>& samples = m_container->GetSamplesPerPixel();
  // An equal count does not prove the right indexes: with 3 samples and items 0, 1 and 3 the count
  // matches, but the loop below finds plane 2 missing. Zero samples fail here, since the map is
  // not empty.
  if (samples.IsUnset() || samples.GetValue() != m_items.size()) return true;
  for (uint32_t plane = 0; plane < samples.GetValue(); ++plane)
    if (m_items.count(plane) == 0) return true;
  return false;
}

unsigned char* FrameDataType::GetFramePixelItem(uint32_t itemIndex) const {
  // For interleaved data each plane index leads to item 0, so asking for plane 2 gives the start
  // of the whole pixel block, not of that sample.
  const uint32_t index = (m_container != nullptr && m_container->IsPlanar()) ? itemIndex : 0;
  const auto found = m_items.find(index);
  return found != m_items.end() ? found->second.GetData() : nullptr;
}

uint32_t FrameDataType::GetFramePixelItemSize(uint32_t itemIndex) const {
  // Unlike the item lookup above, the index is not mapped to 0 here. For interleaved data a caller
  // must ask for item 0 to get the size.
  const auto found = m_items.find(itemIndex);
  return found != m_items.end() ? found->second.GetSize() : 0;
}

uint64_t FrameDataType::GetFramePixelSize() const {
  // The sum needs 64 bits: three planes of 2,000,000,000 bytes make 6,000,000,000, more than 32
  // bits can hold.
  uint64_t size = 0;
  for (const auto& item : m_items) size += item.second.GetSize();
  return size;
}

bool FrameDataType::SetFramePixelItem(unsigned char* data, uint64_t size, uint32_t itemIndex,
                                      bool ownsData) {
  // An item counts its bytes in 32 bits: a larger size would be cut silently.
  if (size > std::numeric_limits<uint32_t>::max()) return false;
  try {
    // The lookup makes an empty item for a new index and reuses an existing one. The size was
    // checked before, so a refused size leaves the frame unchanged.
    PointerDataType& item = m_items[itemIndex];
    item.SetBufferWithSize(data, static_cast<uint32_t>(size));
    item.SetOwnership(ownsData);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// Reaches only the items present now; an item stored later takes the ownership given with it.
void FrameDataType::SetOwnsPixelData(bool ownsData) {
  for (auto& item : m_items) item.second.SetOwnership(ownsData);
}

// ---------------------------------------------------------------------------------------------
// FrameContainerDataType

FrameContainerDataType::FrameContainerDataType() = default;

FrameContainerDataType::FrameContainerDataType(const FrameContainerDataType& other) {
  *this = other;
}

FrameContainerDataType& FrameContainerDataType::operator=(const FrameContainerDataType& other) {
  if (this == &other) return *this;
  Clear();
  for (const auto& frame : other.m_frames) {
    // Going through AddFrame gives each new frame this container as its back pointer. The
    // assignment that follows brings over the items alone.
    FrameDataType* copy = AddFrame(frame.first);
    if (copy != nullptr) *copy = *frame.second;
  }
  // Both sides are tuples of references, so this assigns the members themselves, one by one.
  Values() = other.Values();
  return *this;
}

// During destruction the virtual call resolves to this class's own Clear, so an override in a
// derived class does not run here.
FrameContainerDataType::~FrameContainerDataType() { Clear(); }

void FrameContainerDataType::Clear() {
  ClearFrames();
  std::apply([](auto&... value) { (value.Reset(), ...); }, Values());
}

FrameDataType* FrameContainerDataType::GetFrame(uint32_t index) const {
  const auto found = m_frames.find(index);
  return found != m_frames.end() ? found->second.get() : nullptr;
}

uint32_t FrameContainerDataType::GetFrameCount() const {
  // The map is ordered by index, so its last key gives the count: frames 0 and 4 alone give 5.
  return m_frames.empty() ? 0 : m_frames.rbegin()->first + 1;
}

FrameDataType* FrameContainerDataType::AddFrame(uint32_t index) {
  // The frame count for this index would wrap round to 0.
  if (index == std::numeric_limits<uint32_t>::max()) return nullptr;
  // The old frame goes before the new one is made: pointers to it become invalid, and if the
  // allocation then fails the index stays empty.
  RemoveFrame(index);
  std::unique_ptr<FrameDataType> frame(new (std::nothrow) FrameDataType(this));
  if (!frame) return nullptr;
  // The pointer is taken before the move empties the local owner. It stays valid while the map
  // holds the frame, as the map moves only the owning pointer.
  FrameDataType* added = frame.get();
  try {
    m_frames.emplace(index, std::move(frame));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  return added;
}

bool FrameContainerDataType::IsIncomplete() const {
  if (m_frames.empty()) return true;
  // Walking the map finds a gap as surely as walking the indexes, without visiting every
  // index below a far-off one.
  uint32_t expected = 0;
  for (const auto& frame : m_frames) {
    // Keys come in rising order, so the first mismatch is a gap: with frames 0, 1 and 3 the third
    // step expects 2 and meets 3.
    if (frame.first != expected || frame.second->IsFrameIncomplete()) return true;
    ++expected;
  }
  return m_rows.IsUnset() || m_columns.IsUnset() || m_rowStride.IsUnset() ||
         m_bitsAllocated.IsUnset() || m_samplesPerPixel.IsUnset() || m_interlacing.IsUnset();
}

uint32_t FrameContainerDataType::SetOwnsPixelData(bool ownsData) {
  for (auto& frame : m_frames) frame.second->SetOwnsPixelData(ownsData);
  // This is the highest index plus one, not the number of frames changed, so gaps are counted too.
  return GetFrameCount();
}

bool FrameContainerDataType::IsPlanar() const {
  // Unset interlacing counts as not planar, so frames then look for item 0 only.
  return !m_interlacing.IsUnset() && m_interlacing.GetValue() == Interlacing::Planar;
}

}  // namespace DataModule
}  // namespace ZenaraDental
