// Frame containers for the pixel-data transformer tests: described like the readers describe
// them, items copied in.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "datamodel/FrameContainerDataType.h"

namespace pixeltest {

using ZenaraDental::DataModule::FrameContainerDataType;
using ZenaraDental::DataModule::FrameDataType;
namespace Interlacing = ZenaraDental::DataModule::Interlacing;

struct Description {
  unsigned rows = 0;
  unsigned columns = 0;
  unsigned samples = 1;
  unsigned bitsAllocated = 8;
  unsigned bitsStored = 8;
  bool isSigned = false;
  Interlacing::Enum interlacing = Interlacing::Interleaved;
  int rowStride = 0;  // 0: packed
  bool encapsulated = false;
};

inline void Describe(FrameContainerDataType& frames, const Description& d) {
  frames.GetRows() = d.rows;
  frames.GetColumns() = d.columns;
  frames.GetSamplesPerPixel() = d.samples;
  frames.GetBitsAllocated() = d.bitsAllocated;
  frames.GetBitsStored() = d.bitsStored;
  frames.GetSigned() = d.isSigned;
  frames.GetInterlacing() = d.interlacing;
  frames.GetRowStride() = d.rowStride;
  frames.GetEncapsulated() = d.encapsulated;
}

// A copy of the bytes as item `item` of frame `index` (made when missing), owned by the frame.
inline void SetItem(FrameContainerDataType& frames, uint32_t index, uint32_t item,
                    const std::string& bytes) {
  FrameDataType* frame = frames.GetFrame(index);
  if (frame == nullptr) frame = frames.AddFrame(index);
  auto* data = new unsigned char[bytes.size()];
  std::memcpy(data, bytes.data(), bytes.size());
  frame->SetFramePixelItem(data, bytes.size(), item, true);
}

inline std::string ItemBytes(const FrameContainerDataType& frames, uint32_t index, uint32_t item) {
  const FrameDataType* frame = frames.GetFrame(index);
  if (frame == nullptr || frame->GetFramePixelItem(item) == nullptr) return std::string();
  return std::string(reinterpret_cast<const char*>(frame->GetFramePixelItem(item)),
                     frame->GetFramePixelItemSize(item));
}

}  // namespace pixeltest
