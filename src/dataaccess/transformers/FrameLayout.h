// How the transformers see a frame's bytes: the description its container gives, its items as
// planes of rows, and the copy between two layouts of the same samples.
#pragma once

#include <cstdint>

#include "datamodel/FrameContainerDataType.h"
#include "datamodel/PointerDataType.h"

namespace ZenaraDental {
namespace DataModule {
namespace DataTransformerModule {

// What a frame's container says about its samples.
struct FrameShape {
  uint32_t rows = 0;
  uint32_t columns = 0;
  uint32_t samples = 0;
  uint32_t bitsAllocated = 0;
  uint32_t bitsStored = 0;  // bits allocated when the container has none
  uint32_t sampleBytes = 0;
  Interlacing::Enum interlacing = Interlacing::Interleaved;
  bool isSigned = false;

  // One item per sample plane.
  bool Planar() const { return interlacing == Interlacing::Planar && samples > 1; }
  // Bytes of one packed row of a plane (planar) or of whole pixels.
  uint64_t RowBytes(bool planar) const {
    return static_cast<uint64_t>(columns) * sampleBytes * (planar ? 1u : samples);
  }
  // Bytes of all samples of the frame, packed.
  uint64_t FrameBytes() const {
    return static_cast<uint64_t>(rows) * columns * samples * sampleBytes;
  }
};

// False for a frame without rows, columns or samples, or with samples of neither 8, 16 nor 32
// bits allocated.
bool ReadFrameShape(const FrameDataType& frame, FrameShape& shape);

// The rows of one to three planes: row r of plane p starts at first[p] + r x stride (a
// negative stride walks a bottom-up item from its last row).
template <typename Byte>
struct FramePlanes {
  Byte* first[3] = {nullptr, nullptr, nullptr};
  uint32_t count = 0;
  uint64_t rowBytes = 0;
  int64_t stride = 0;
};

// The frame's items as planes, with the container's row stride (packed rows when it has none).
// False when an item is missing or too small for its rows, or the stride is shorter than a row.
bool ReadSourcePlanes(const FrameDataType& frame, const FrameShape& shape,
                      FramePlanes<const uint8_t>& planes);

// `count` planes of `rows` rows laid out one after the other in `data`, each taking
// rows x |stride| bytes.
FramePlanes<uint8_t> MakePlanes(uint8_t* data, uint32_t count, uint64_t rowBytes, int64_t stride,
                                uint32_t rows);

// Copies every sample from one layout into another: rows as they are when the layouts agree,
// else three-sample pixels interleaved, split into planes or reversed. False for a re-lay of
// other than three samples per pixel.
bool RelayFrame(const FrameShape& shape, const FramePlanes<const uint8_t>& source,
                Interlacing::Enum sourceLayout, const FramePlanes<uint8_t>& destination,
                Interlacing::Enum destinationLayout);

// The frame's samples in a new item, which the output then owns, laid out as `layout` with its
// rows `stride` bytes apart (0: packed; negative: bottom-up; padding zeroed). False, the output
// untouched, when the frame's items do not hold its samples or cannot be laid out so.
bool CopyFrame(const FrameDataType& frame, Interlacing::Enum layout, int64_t stride,
               PointerDataType& output);

// Whether the frame's one item already holds exactly the bytes CopyFrame would make of it for
// `layout` and `stride`: no re-lay, the same row order, packed rows and nothing past the last.
bool IsFrameLaidOut(const FrameDataType& frame, Interlacing::Enum layout, int64_t stride);

// A new[] block of `size` bytes (zeroed when asked) that a pixel item can own; null for 0, for
// a size an item cannot count (32 bits), or when it cannot be had.
uint8_t* AllocatePixelItem(uint64_t size, bool zeroed);

}  // namespace DataTransformerModule
}  // namespace DataModule
}  // namespace ZenaraDental
