// The pixel data of one image as numbered frames of numbered pixel items, with the geometry the
// coders and the volume loader need to read the items. The volume loader takes one frame at a
// time (GetFrame, IsFrameIncomplete, GetFramePixelItem) and clears its items once copied, so
// that each frame's memory goes as soon as possible.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <tuple>

#include "datamodel/CoreDataType.h"
#include "datamodel/PointerDataType.h"

namespace ZenaraDental {
namespace DataModule {

// Where the samples of a pixel are kept.
namespace Interlacing {
enum Enum : int32_t {
  Planar = 0,               // one pixel item per sample plane, items 0 .. samples - 1
  Interleaved = 1,          // one item, index 0, with the samples of each pixel together
  InterleavedReversed = 2,  // as Interleaved, each pixel's samples in reverse order
};
}  // namespace Interlacing

class FrameContainerDataType;

class FrameDataType {
 public:
  explicit FrameDataType(FrameContainerDataType* container = nullptr) : m_container(container) {}
  // A frame belongs to the container that made it; only its items are copied.
  FrameDataType(const FrameDataType&) = delete;
  // Shares the source's non-null items (their bytes are not copied).
  FrameDataType& operator=(const FrameDataType& other);
  ~FrameDataType() { ClearFrameItems(); }

  // Set by the DICOM writer just before it hands the frame's data on.
  uint32_t GetNumber() const { return m_number; }
  void SetNumber(uint32_t number) { m_number = number; }
  FrameContainerDataType* GetContainer() const { return m_container; }

  // No item, an item the container's layout reads is missing, or an item holds no bytes.
  bool IsFrameIncomplete() const;

  // The container's values; a frame without container gives values in their default state.
  const NumberDataType<unsigned int>& GetFrameRows() const;
  const NumberDataType<unsigned int>& GetFrameColumns() const;
  const NumberDataType<int>& GetFrameRowStride() const;
  const NumberDataType<unsigned int>& GetFrameBitsAllocated() const;
  const NumberDataType<unsigned int>& GetFrameBitsStored() const;
  const NumberDataType<unsigned int>& GetFrameSamplesPerPixel() const;
  const CoreDataType<Interlacing::Enum>& GetFrameInterlacing() const;
  const CoreDataType<bool>& GetFrameEncapsulated() const;
  const CoreDataType<bool>& GetFrameSigned() const;

  // The bytes of sample plane `itemIndex` for planar data; for any other layout the one item
  // that holds all samples. Null when that item is absent.
  unsigned char* GetFramePixelItem(uint32_t itemIndex) const;
  // The size of exactly item `itemIndex`; 0 when absent.
  uint32_t GetFramePixelItemSize(uint32_t itemIndex) const;
  uint64_t GetFramePixelSize() const;
  std::size_t GetFramePixelItemCount() const { return m_items.size(); }
  // Whether exactly item `itemIndex` holds bytes that the frame alone shares and owns.
  bool IsFramePixelItemUnique(uint32_t itemIndex) const {
    const auto found = m_items.find(itemIndex);
    return found != m_items.end() && found->second.IsUnique();
  }

  // Stores `data` as item `itemIndex`, replacing what the item held. With `ownsData` false the
  // bytes stay with their outside owner. False when the item cannot be made or the size does
  // not fit an item.
  bool SetFramePixelItem(unsigned char* data, uint64_t size, uint32_t itemIndex, bool ownsData);
  void SetOwnsPixelData(bool ownsData);
  void ClearFrameItems() { m_items.clear(); }

 private:
  uint32_t m_number = 0;
  FrameContainerDataType* m_container;
  std::map<uint32_t, PointerDataType> m_items;
};

class FrameContainerDataType {
 public:
  FrameContainerDataType();
  FrameContainerDataType(const FrameContainerDataType& other);
  // The frames (items shared, not copied) and the nine values; the present flag stays.
  FrameContainerDataType& operator=(const FrameContainerDataType& other);
  virtual ~FrameContainerDataType();

  // No frames, every value reset; the present flag stays.
  virtual void Clear();
  void ClearFrames() { m_frames.clear(); }

  FrameDataType* GetFrame(uint32_t index) const;
  bool HasFrame(uint32_t index) const { return GetFrame(index) != nullptr; }
  // The highest frame index + 1 (missing indexes below it count), 0 without frames.
  uint32_t GetFrameCount() const;
  // A new empty frame at `index`, replacing any frame there. Null when it cannot be made, and
  // for the highest index, whose frame count would not be a number of frames.
  FrameDataType* AddFrame(uint32_t index);
  bool RemoveFrame(uint32_t index) { return m_frames.erase(index) != 0; }

  // No frame, a frame missing or incomplete below the frame count, or a layout value unset.
  // Bits stored and the two flags are not needed to read the items.
  bool IsIncomplete() const;
  // Hands the ownership of every pixel item to (true) or away from (false) the container;
  // returns the frame count.
  uint32_t SetOwnsPixelData(bool ownsData);

  // The pixel data exist in the data set: writers skip an incomplete container unless it is set.
  bool IsPresent() const { return m_present; }
  void SetPresent(bool present) { m_present = present; }

  NumberDataType<unsigned int>& GetRows() { return m_rows; }
  const NumberDataType<unsigned int>& GetRows() const { return m_rows; }
  NumberDataType<unsigned int>& GetColumns() { return m_columns; }
  const NumberDataType<unsigned int>& GetColumns() const { return m_columns; }
  // Bytes from one row to the next inside an item; negative for rows stored bottom-up.
  NumberDataType<int>& GetRowStride() { return m_rowStride; }
  const NumberDataType<int>& GetRowStride() const { return m_rowStride; }
  NumberDataType<unsigned int>& GetBitsAllocated() { return m_bitsAllocated; }
  const NumberDataType<unsigned int>& GetBitsAllocated() const { return m_bitsAllocated; }
  NumberDataType<unsigned int>& GetBitsStored() { return m_bitsStored; }
  const NumberDataType<unsigned int>& GetBitsStored() const { return m_bitsStored; }
  NumberDataType<unsigned int>& GetSamplesPerPixel() { return m_samplesPerPixel; }
  const NumberDataType<unsigned int>& GetSamplesPerPixel() const { return m_samplesPerPixel; }
  CoreDataType<Interlacing::Enum>& GetInterlacing() { return m_interlacing; }
  const CoreDataType<Interlacing::Enum>& GetInterlacing() const { return m_interlacing; }
  // The items hold encoded data, written as encapsulated pixel data.
  CoreDataType<bool>& GetEncapsulated() { return m_encapsulated; }
  const CoreDataType<bool>& GetEncapsulated() const { return m_encapsulated; }
  // Samples are two's-complement numbers.
  CoreDataType<bool>& GetSigned() { return m_signed; }
  const CoreDataType<bool>& GetSigned() const { return m_signed; }

  // Interlacing set to Planar: one item per sample plane.
  bool IsPlanar() const;

 private:
  // The nine values as one list, so that clearing and copying cannot miss one.
  auto Values() {
    return std::tie(m_rows, m_columns, m_rowStride, m_bitsAllocated, m_bitsStored,
                    m_samplesPerPixel, m_interlacing, m_encapsulated, m_signed);
  }
  auto Values() const {
    return std::tie(m_rows, m_columns, m_rowStride, m_bitsAllocated, m_bitsStored,
                    m_samplesPerPixel, m_interlacing, m_encapsulated, m_signed);
  }

  std::map<uint32_t, std::unique_ptr<FrameDataType>> m_frames;
  bool m_present = false;
  NumberDataType<unsigned int> m_rows;
  NumberDataType<unsigned int> m_columns;
  NumberDataType<int> m_rowStride;
  NumberDataType<unsigned int> m_bitsAllocated;
  NumberDataType<unsigned int> m_bitsStored;
  NumberDataType<unsigned int> m_samplesPerPixel;
  CoreDataType<Interlacing::Enum> m_interlacing{Interlacing::Planar};
  CoreDataType<bool> m_encapsulated{false};
  CoreDataType<bool> m_signed{false};
};

}  // namespace DataModule
}  // namespace ZenaraDental
