/*
 * Turns a frame container's description and pixel items into planes of rows, and copies those rows
 * into another sample order, plane arrangement or row stride. CopyFrame drives the path: it reads
 * the shape, checks the source items against it, allocates one output block, describes that block
 * as planes too and relays the rows between the two descriptions. The shape must be read
 * successfully before the source planes are, since their size arithmetic relies on a nonzero row
 * count. IsFrameLaidOut runs the same two reads to tell whether that copy would change nothing.
 */
#include "dataaccess/transformers/FrameLayout.h"

#include <cstring>
#include <limits>
#include <new>
#include <utility>

#include "dataaccess/transformers/PixelCopy.h"

namespace ZenaraDental {
namespace DataModule {
namespace DataTransformerModule {

namespace {

uint64_t Magnitude(int64_t value) {
  return value < 0 ? static_cast<uint64_t>(-value) : static_cast<uint64_t>(value);
}

bool Reversed(Interlacing::Enum layout) {
  return layout == Interlacing::InterleavedReversed;
}

template <typename T, typename Byte>
T* RowOf(const FramePlanes<Byte>& planes, uint32_t plane, uint32_t row) {
  // The product is signed 64-bit, so a negative stride steps back in memory from the plane's first
  // row.
  return reinterpret_cast<T*>(planes.first[plane] + static_cast<int64_t>(row) * planes.stride);
}

// Three-sample pixels between planes, pixels and reversed pixels, row by row.
template <typename T>
void RelayThree(uint32_t rows, uint32_t columns, const FramePlanes<const uint8_t>& source,
                Interlacing::Enum sourceLayout, const FramePlanes<uint8_t>& destination,
                Interlacing::Enum destinationLayout) {
  const SimpleDeinterlacerTemplate<T> planes;
  const SimpleReinterlacerTemplate<T> reverse;
  for (uint32_t r = 0; r < rows; ++r) {
    // RelayFrame copies equal plane counts itself unless a single plane changes sample order, so
    // three source planes never meet three destination planes here and the last branch is a pure
    // reversal.
    if (source.count == 3) {
      const T* p[3] = {RowOf<const T>(source, 0, r), RowOf<const T>(source, 1, r),
                       RowOf<const T>(source, 2, r)};
      // Handing over the outer planes swapped writes each pixel as samples 2, 1, 0 without a
      // second pass.
      if (Reversed(destinationLayout)) std::swap(p[0], p[2]);
      planes.InterlaceRow(p[0], p[1], p[2], RowOf<T>(destination, 0, r), columns);
    } else if (destination.count == 3) {
      T* p[3] = {RowOf<T>(destination, 0, r), RowOf<T>(destination, 1, r),
                 RowOf<T>(destination, 2, r)};
      // Reversed pixels hold the last plane's sample first.
      if (Reversed(sourceLayout)) std::swap(p[0], p[2]);
      planes.DeinterlaceRow(RowOf<const T>(source, 0, r), p[0], p[1], p[2], columns);
    } else {
      reverse.ReinterlaceRow(RowOf<const T>(source, 0, r), RowOf<T>(destination, 0, r), columns);
    }
  }
}

}  // namespace

bool ReadFrameShape(const FrameDataType& frame, FrameShape& shape) {
  shape = FrameShape();
  shape.rows = frame.GetFrameRows().GetValue();
  shape.columns = frame.GetFrameColumns().GetValue();
  shape.samples = frame.GetFrameSamplesPerPixel().GetValue();
  shape.bitsAllocated = frame.GetFrameBitsAllocated().GetValue();
  const NumberDataType<unsigned int>& stored = frame.GetFrameBitsStored();
  shape.bitsStored =
      stored.IsUnset() || stored.GetValue() == 0 ? shape.bitsAllocated : stored.GetValue();
  const CoreDataType<Interlacing::Enum>& interlacing = frame.GetFrameInterlacing();
  if (!interlacing.IsUnset() && (interlacing.GetValue() == Interlacing::Planar ||
                                 interlacing.GetValue() == Interlacing::InterleavedReversed))
    shape.interlacing = interlacing.GetValue();
  const CoreDataType<bool>& isSigned = frame.GetFrameSigned();
  shape.isSigned = !isSigned.IsUnset() && isSigned.GetValue();
  // Other depths leave sampleBytes at 0, which fails the return test: 12 bits allocated is
  // refused, while 12 stored in 16 allocated gives 2 bytes.
  if (shape.bitsAllocated == 8 || shape.bitsAllocated == 16 || shape.bitsAllocated == 32)
    shape.sampleBytes = shape.bitsAllocated / 8;
  return shape.rows > 0 && shape.columns > 0 && shape.samples > 0 && shape.sampleBytes > 0 &&
         shape.bitsStored <= shape.bitsAllocated;
}

bool ReadSourcePlanes(const FrameDataType& frame, const FrameShape& shape,
                      FramePlanes<const uint8_t>& planes) {
  const bool planar = shape.Planar();
  // FramePlanes has room for three plane pointers, so more planes must be turned away before the
  // loop fills them.
  if (planar && shape.samples > 3) return false;
  planes = FramePlanes<const uint8_t>();
  planes.count = planar ? shape.samples : 1;
  planes.rowBytes = shape.RowBytes(planar);
  const NumberDataType<int>& stride = frame.GetFrameRowStride();
  planes.stride = stride.IsUnset() || stride.GetValue() == 0
                      ? static_cast<int64_t>(planes.rowBytes)
                      : static_cast<int64_t>(stride.GetValue());
  const uint64_t step = Magnitude(planes.stride);
  if (step < planes.rowBytes) return false;
  // The last row needs no padding after it: 3 rows of 6 bytes at stride 8 or -8 need 2 x 8 + 6 =
  // 22 bytes.
  const uint64_t needed = (shape.rows - 1) * step + planes.rowBytes;
  for (uint32_t p = 0; p < planes.count; ++p) {
    const uint8_t* item = frame.GetFramePixelItem(p);
    if (item == nullptr || frame.GetFramePixelItemSize(planar ? p : 0) < needed) return false;
    // Row 0 of a bottom-up item is the last in memory: with the numbers above it starts at 22 - 6
    // = 16, and the next rows at 8 and 0.
    planes.first[p] = item + (planes.stride < 0 ? needed - planes.rowBytes : 0);
  }
  return true;
}

FramePlanes<uint8_t> MakePlanes(uint8_t* data, uint32_t count, uint64_t rowBytes, int64_t stride,
                                uint32_t rows) {
  FramePlanes<uint8_t> planes;
  planes.count = count;
  planes.rowBytes = rowBytes;
  planes.stride = stride;
  // Unlike in the source check, the last row is padded too. With 4 rows at stride -8 a plane spans
  // 32 bytes and its row 0 starts at 32 - 8 = 24.
  const uint64_t planeBytes = rows * Magnitude(stride);
  for (uint32_t p = 0; p < count && p < 3; ++p)
    planes.first[p] = data + p * planeBytes + (stride < 0 ? planeBytes + stride : 0);
  return planes;
}

bool RelayFrame(const FrameShape& shape, const FramePlanes<const uint8_t>& source,
                Interlacing::Enum sourceLayout, const FramePlanes<uint8_t>& destination,
                Interlacing::Enum destinationLayout) {
  // Order matters only for three-sample pixels, and Planar counts as not reversed, so planar and
  // interleaved agree here; the plane counts tell them apart.
  const bool sameOrder =
      shape.samples != 3 || Reversed(sourceLayout) == Reversed(destinationLayout);
  if (source.count == destination.count && (source.count > 1 || sameOrder)) {
    if (source.rowBytes != destination.rowBytes) return false;
    const SimpleCopierTemplate<uint8_t> copier;
    for (uint32_t p = 0; p < source.count; ++p)
      copier.CopyBlock(source.first[p], destination.first[p], source.rowBytes, shape.rows,
                       source.stride, destination.stride);
    return true;
  }
  if (shape.samples != 3) return false;
  // Samples are only moved, so an unsigned type of the same width serves signed ones as well.
  switch (shape.sampleBytes) {
    case 1:
      RelayThree<uint8_t>(shape.rows, shape.columns, source, sourceLayout, destination,
                          destinationLayout);
      return true;
    case 2:
      RelayThree<uint16_t>(shape.rows, shape.columns, source, sourceLayout, destination,
                           destinationLayout);
      return true;
    case 4:
      RelayThree<uint32_t>(shape.rows, shape.columns, source, sourceLayout, destination,
                           destinationLayout);
      return true;
    default:
      return false;
  }
}

bool CopyFrame(const FrameDataType& frame, Interlacing::Enum layout, int64_t stride,
               PointerDataType& output) {
  FrameShape shape;
  FramePlanes<const uint8_t> source;
  if (!ReadFrameShape(frame, shape) || !ReadSourcePlanes(frame, shape, source)) return false;
  // A single-sample frame has nothing to separate, so a Planar request for it is handled as whole
  // pixels.
  const bool planar = shape.samples > 1 && layout == Interlacing::Planar;
  if (planar && shape.samples > 3) return false;
  const uint32_t count = planar ? shape.samples : 1;
  const uint64_t rowBytes = shape.RowBytes(planar);
  if (stride == 0) stride = static_cast<int64_t>(rowBytes);
  const uint64_t step = Magnitude(stride);
  if (step < rowBytes) return false;
  const uint64_t size = shape.rows * step * count;
  // RelayFrame writes rowBytes per row and skips the gap up to the stride, so zeroing is needed
  // only when there is such a gap.
  uint8_t* data = AllocatePixelItem(size, step > rowBytes);
  if (data == nullptr) return false;
  if (!RelayFrame(shape, source, shape.interlacing,
                  MakePlanes(data, count, rowBytes, stride, shape.rows), layout)) {
    // The block belongs to this function until SetBufferWithSize receives it, so a failed relay
    // has to free it here.
    delete[] data;
    return false;
  }
  output.SetBufferWithSize(data, static_cast<uint32_t>(size));
  return true;
}

bool IsFrameLaidOut(const FrameDataType& frame, Interlacing::Enum layout, int64_t stride) {
  FrameShape shape;
  FramePlanes<const uint8_t> source;
  if (frame.GetFramePixelItemCount() != 1 || !ReadFrameShape(frame, shape) ||
      !ReadSourcePlanes(frame, shape, source) || source.count != 1)
    return false;
  if (shape.samples > 1 && layout == Interlacing::Planar) return false;
  if (shape.samples == 3 && Reversed(shape.interlacing) != Reversed(layout)) return false;
  const uint64_t rowBytes = shape.RowBytes(false);
  // Same default as in CopyFrame, so a request of 0 matches a packed top-down source.
  if (stride == 0) stride = static_cast<int64_t>(rowBytes);
  // A padded copy zeroes its padding, which the item's own padding need not be.
  return source.rowBytes == rowBytes && source.stride == stride && Magnitude(stride) == rowBytes &&
         frame.GetFramePixelItemSize(0) == shape.rows * rowBytes;
}

uint8_t* AllocatePixelItem(uint64_t size, bool zeroed) {
  if (size == 0 || size > std::numeric_limits<uint32_t>::max()) return nullptr;
  uint8_t* data = zeroed ? new (std::nothrow) uint8_t[size]() : new (std::nothrow) uint8_t[size];
  return data;
}

}  // namespace DataTransformerModule
}  // namespace DataModule
}  // namespace ZenaraDental
