/*
 * Implements pixel types, views on pixel planes and images that own their memory. A view holds
 * plane pointers, a stride and a description but does not own its pixels, so views of one image
 * share them and a write through one shows in the others. An owning image keeps a single block in
 * ZDMemory and points its planes into it one after the other. Its description must be set before
 * the planes are laid out, which AllocateAs ensures by releasing, copying the description and
 * allocating, in that order. Loading and saving are handed to the codec that ZDImageCodec finds.
 */
#include "image/ZDBuffer.h"

#include <sys/mman.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "image/ZDImageCodec.h"

bool GetBufferAlignmentFlag() { return true; }

// ---------------------------------------------------------------------------------------------
// Pixel type

int ZDPixelType::GetStorageBits() const {
  if (bits <= 0) return 0;
  // Rounds up to whole bytes and then to a power of two: 12 bits give 2 bytes and 16 bits, 17 bits
  // give 3, then 4 bytes and 32 bits. The 64-bit sum keeps a huge bit count from overflowing.
  int n = static_cast<int>((static_cast<int64_t>(bits) + 7) / 8);
  while ((n & (n - 1)) != 0) ++n;
  return n * 8;
}

int64_t ZDPixelType::GetMinValue() const {
  if (isUnsigned || bits <= 0) return 0;
  if (bits >= 64) return INT64_MIN;
  return -(int64_t{1} << (bits - 1));
}

// The cap matters only for unsigned types of 32 bits or more, which give INT32_MAX with it and
// UINT32_MAX without, however wide they are. A signed 12-bit type gives 2047.
int64_t ZDPixelType::GetMaxValue(bool cap31) const {
  if (bits <= 0) return 0;
  if (!isUnsigned) return bits >= 64 ? INT64_MAX : (int64_t{1} << (bits - 1)) - 1;
  if (bits < 32) return (int64_t{1} << bits) - 1;
  return cap31 ? int64_t{INT32_MAX} : int64_t{UINT32_MAX};
}

int32_t ZDPixelType::Clamp(int32_t value) const {
  // Types wider than 32 bits are limited to what an int32 can represent.
  const int64_t maximum = GetMaxValue(true) > INT32_MAX ? INT32_MAX : GetMaxValue(true);
  // With the limits narrowed to int32, the casts below lose nothing. Unsigned 8-bit turns 300 into
  // 255 and -5 into 0.
  const int64_t minimum = GetMinValue() < INT32_MIN ? INT32_MIN : GetMinValue();
  if (value > maximum) return static_cast<int32_t>(maximum);
  if (value < minimum) return static_cast<int32_t>(minimum);
  return value;
}

int32_t ZDPixelType::ClampShifted(int32_t value, int n) const { return Clamp(ShiftValue(value, n)); }

// Mind the direction: the other type must have at least as many components as this one. Sign and
// significant bits must match exactly, so 12-bit and 16-bit types differ although both are stored
// in 16 bits.
bool ZDPixelType::CanHold(const ZDPixelType& other) const {
  return isUnsigned == other.isUnsigned && bits == other.bits && components <= other.components;
}

// A positive n shifts right and a negative one left. Right shifts work on the magnitude and so
// round towards zero: -5 shifted by 1 gives -2, where an arithmetic shift would give -3. The
// 64-bit copy allows INT32_MIN to be negated.
int32_t ShiftValue(int32_t value, int n) {
  const int64_t v = value;
  if (n > 0) {
    if (n >= 32) return 0;
    return static_cast<int32_t>(v < 0 ? -((-v) >> n) : v >> n);
  }
  if (n < 0) {
    if (n <= -32) return 0;
    // Left shift of a negative value done as a multiplication; the result wraps to 32 bits.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v) << -n));
  }
  return value;
}

namespace {

// The bit length of n equals ceil(log2(n + 1)), without the rounding of a floating log.
int BitLength(uint64_t n) {
  int count = 0;
  for (; n != 0; n >>= 1) ++count;
  return count;
}

}  // namespace

// 255 needs 8 bits and 256 needs 9; zero and negative values give 0.
int BitsForValue(int64_t n) { return n > 0 ? BitLength(static_cast<uint64_t>(n)) : 0; }

// Counts the bits of the magnitude without one for the sign, so 5 and -5 both give 3. Negating in
// unsigned arithmetic also covers INT64_MIN, which has no positive counterpart.
int BitsForSignedValue(int64_t n) {
  return BitLength(n < 0 ? 0 - static_cast<uint64_t>(n) : static_cast<uint64_t>(n));
}

// ---------------------------------------------------------------------------------------------
// Descriptions

bool ZDBufferInfo::IsCompatible(const ZDBufferInfo& other) const {
  if (&other == this) return true;
  // The other side may be larger than this one but not smaller, which is what a copy from this one
  // into it needs.
  return CanHold(other) && other.width >= width && other.height >= height;
}

// Copies the description only. Stride and planes belong to the view and have to be set separately,
// as the sub-view methods do.
void ZDBufferInfo::CopyInfo(const ZDBufferInfo& other) {
  components = other.components;
  bits = other.bits;
  isUnsigned = other.isUnsigned;
  width = other.width;
  height = other.height;
}

ZDBuffer2DInfo::ZDBuffer2DInfo(int32_t width_, int32_t height_, int32_t components_,
                               int32_t bits_, bool isUnsigned_) {
  components = components_;
  bits = bits_;
  isUnsigned = isUnsigned_;
  width = width_;
  height = height_;
}

bool ZDBuffer2DInfo::ReadInfo(const std::string& path, int flags) {
  // The codec fills in this very object; if no decoder is found, it stays as it was.
  const ZDImageCodec* codec = ZDImageCodec::FindDecoder(path, flags);
  return codec != nullptr && codec->ReadInfo(*this, path, flags);
}

// ---------------------------------------------------------------------------------------------
// 2D buffer view

ZDBuffer2D::ZDBuffer2D(int32_t width_, int32_t height_, int32_t components_, int32_t bits_,
                       int32_t stride_, bool isUnsigned_)
    : ZDBuffer2DInfo(width_, height_, components_, bits_, isUnsigned_), stride(stride_) {}

bool ZDBuffer2D::Save(const std::string& path, ZDCodecCallback progress, void* userData,
                      int flags) const {
  const ZDImageCodec* codec = ZDImageCodec::FindEncoder(path);
  if (codec == nullptr) return false;
  // Signed samples are refused unless the caller opts in with the flag.
  if (!isUnsigned && (flags & kZDAllowSigned) == 0) return false;
  return codec->Save(*this, path, progress, userData, flags);
}

// Stores the pointer as it is; the view neither copies the pixels nor takes them over.
bool ZDBuffer2D::SetPlane(uint8_t* plane, int index) {
  if (index < 0 || index > 3) return false;
  planes[index] = plane;
  return true;
}

// Forgets the plane pointers without freeing what they point to.
void ZDBuffer2D::ResetPlanes(int32_t newStride) {
  stride = newStride;
  for (auto& plane : planes) plane = nullptr;
}

// Also limits the component count to the four slots of the array, so callers can loop over the
// components once this has passed. A buffer with no components passes.
bool ZDBuffer2D::HasPlanes() const {
  if (components < 0 || components > 4) return false;
  for (int c = 0; c < components; ++c)
    if (planes[c] == nullptr) return false;
  return true;
}

bool ZDBuffer2D::GetPlaneBuffer(ZDBuffer2D& out, int index) const {
  if (index < 0 || index >= components || index > 3) return false;
  // Plane and stride are saved first because the output may be this very buffer, whose planes are
  // cleared below.
  uint8_t* plane = planes[index];
  const int32_t lineStride = stride;
  out.CopyInfo(*this);
  out.components = 1;
  out.ResetPlanes(lineStride);
  out.planes[0] = plane;
  return true;
}

bool ZDBuffer2D::GetSubBuffer(ZDBuffer2D& out, int32_t x, int32_t y, int32_t w,
                              int32_t h) const {
  // A view reaching outside the planes would let every later operation read or write there.
  if (x < 0 || y < 0 || w < 0 || h < 0) return false;
  // The sums are taken in 64 bits, since x + w could overflow an int32 and slip past the check.
  if (int64_t{x} + w > width || int64_t{y} + h > height) return false;
  if (components < 0 || components > 4) return false;
  uint8_t* sub[4] = {nullptr, nullptr, nullptr, nullptr};
  // A byte offset, shared by all planes: in a 16-bit buffer x = 10 lies 20 bytes into the row.
  const ptrdiff_t offset = RowOffset(y) + static_cast<ptrdiff_t>(x) * GetStorageBytes();
  for (int c = 0; c < components; ++c)
    if (planes[c] != nullptr) sub[c] = planes[c] + offset;
  const ZDBuffer2D source = *this;  // `out` may be this very buffer
  out.CopyInfo(source);
  out.width = w;
  out.height = h;
  out.stride = source.stride;
  for (int c = 0; c < 4; ++c) out.planes[c] = sub[c];
  return true;
}

bool ZDBuffer2D::GetSubBufferClipped(ZDBuffer2D& out, int32_t x, int32_t y, int32_t w,
                                     int32_t h) const {
  // Cuts the rectangle to the buffer and fails if nothing is left. For x = -3 and w = 10 on a
  // buffer 5 wide, the left cut gives x = 0 and w = 7, and the right cut leaves w = 5. The 64-bit
  // copies keep the sums from overflowing.
  int64_t cx = x, cy = y, cw = w, ch = h;
  if (cx < 0) {
    cw += cx;
    cx = 0;
  }
  if (cx + cw > width) cw = width - cx;
  if (cw <= 0) return false;
  if (cy < 0) {
    ch += cy;
    cy = 0;
  }
  if (cy + ch > height) ch = height - cy;
  if (ch <= 0) return false;
  return GetSubBuffer(out, static_cast<int32_t>(cx), static_cast<int32_t>(cy),
                      static_cast<int32_t>(cw), static_cast<int32_t>(ch));
}

bool ZDBuffer2D::CopyTo(ZDBuffer2D& destination) const {
  return CopyBuffer2D(destination, *this);
}

bool ZDBuffer2D::Fill(int32_t value) { return FillBuffer2D(value, *this); }

// ---------------------------------------------------------------------------------------------
// Free buffer operations

bool CopyBuffer2D(ZDBuffer2D& destination, const ZDBuffer2D& source) {
  // The destination may be larger or have more components; what lies beyond the source's size and
  // planes is left untouched.
  if (!source.IsCompatible(destination)) return false;
  if (!source.HasPlanes() || !destination.HasPlanes()) return false;
  if (source.width <= 0 || source.height <= 0) return true;
  const size_t rowBytes = static_cast<size_t>(source.width) * source.GetStorageBytes();
  for (int c = 0; c < source.components; ++c) {
    for (int32_t y = 0; y < source.height; ++y) {
      // memmove: source and destination may be views of the same image.
      std::memmove(destination.planes[c] + destination.RowOffset(y),
                   source.planes[c] + source.RowOffset(y), rowBytes);
    }
  }
  return true;
}

bool ZeroBuffer2D(ZDBuffer2D& buffer) {
  if (!buffer.HasPlanes()) return false;
  if (buffer.width <= 0 || buffer.height <= 0) return true;
  // Only the bytes of visible pixels are cleared, not the whole stride, because in a sub-view the
  // rest of the row belongs to neighbouring pixels.
  const size_t rowBytes = static_cast<size_t>(buffer.width) * buffer.GetStorageBytes();
  for (int c = 0; c < buffer.components; ++c)
    for (int32_t y = 0; y < buffer.height; ++y)
      std::memset(buffer.planes[c] + buffer.RowOffset(y), 0, rowBytes);
  return true;
}

namespace {

template <typename T>
void FillRow(uint8_t* row, int32_t width, int32_t value) {
  // The cast keeps the bit pattern of negative values: -1 becomes 0xFFFF in 16-bit storage. The
  // memcpy below lets a row start at an address not aligned for T.
  const T v = static_cast<T>(value);
  for (int32_t x = 0; x < width; ++x) std::memcpy(row + static_cast<size_t>(x) * sizeof(T), &v, sizeof(T));
}

}  // namespace

bool FillBuffer2D(int32_t value, ZDBuffer2D& buffer) {
  const int32_t v = buffer.Clamp(value);
  // Zero takes a path of its own that works for any storage size; other values need samples of 1,
  // 2 or 4 bytes.
  if (v == 0) return ZeroBuffer2D(buffer);
  const int storageBytes = buffer.GetStorageBytes();
  if (storageBytes != 1 && storageBytes != 2 && storageBytes != 4) return false;
  if (!buffer.HasPlanes()) return false;
  if (buffer.width <= 0 || buffer.height <= 0) return true;
  const size_t rowBytes = static_cast<size_t>(buffer.width) * storageBytes;
  for (int c = 0; c < buffer.components; ++c) {
    uint8_t* first = buffer.planes[c];
    switch (storageBytes) {
      case 1: FillRow<uint8_t>(first, buffer.width, v); break;
      case 2: FillRow<uint16_t>(first, buffer.width, v); break;
      default: FillRow<uint32_t>(first, buffer.width, v); break;
    }
    // Only the first row is written sample by sample; the others are copies of it.
    for (int32_t y = 1; y < buffer.height; ++y)
      std::memcpy(first + buffer.RowOffset(y), first, rowBytes);
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// Owned memory

ZDMemory::~ZDMemory() { Free(); }

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kOwnMappings = false;  // heap blocks keep the address checks of the sanitized build
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kOwnMappings = false;
#else
constexpr bool kOwnMappings = true;
#endif
#else
constexpr bool kOwnMappings = true;
#endif

}  // namespace

// Sets zeroed only for a fresh anonymous mapping, which the system hands out filled with zeros, so
// ResizeZeroed can skip its memset. It also sets mapped_ only there, and Free depends on that to
// pick the matching release.
uint8_t* ZDMemory::Allocate(size_t size, bool& zeroed) {
  zeroed = false;
  const size_t align = kLargeBlockAlignment;
  if (largeBlocks_ && size >= align) {
    const size_t rounded = (size + align - 1) / align * align;
    // The last two tests catch sizes whose rounding or extra alignment would wrap around; these go
    // on to posix_memalign.
    if (kOwnMappings && rounded >= size && rounded + align > rounded) {
      // Map one alignment more than needed and give back the unaligned head and the tail.
      void* raw = mmap(nullptr, rounded + align, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
      if (raw != MAP_FAILED) {
        const uintptr_t start = reinterpret_cast<uintptr_t>(raw);
        const uintptr_t aligned = (start + align - 1) / align * align;
        if (aligned > start) munmap(raw, aligned - start);
        // Head and tail together always make up one alignment. If the mapping already starts
        // aligned, the head is empty and the tail is the full alignment.
        const size_t tail = start + rounded + align - (aligned + rounded);
        if (tail > 0) munmap(reinterpret_cast<void*>(aligned + rounded), tail);
        void* block = reinterpret_cast<void*>(aligned);
        madvise(block, rounded, MADV_HUGEPAGE);  // a refusal leaves ordinary pages
        mapped_ = rounded;
        zeroed = true;
        return static_cast<uint8_t*>(block);
      }
    }
    void* block = nullptr;
    if (posix_memalign(&block, align, size) == 0) {
      // Rounded down, so the hint covers only whole units inside the block.
      madvise(block, size / align * align, MADV_HUGEPAGE);
      return static_cast<uint8_t*>(block);
    }
    return nullptr;
  }
  return static_cast<uint8_t*>(std::malloc(size));
}

// Asking for the current size returns the same block with its content. Any other size frees the
// old block before allocating, so nothing is carried over, and after a failure the object is
// empty.
uint8_t* ZDMemory::Resize(size_t size) {
  if (size == size_ && data_ != nullptr) return data_;
  Free();
  if (size == 0) return nullptr;
  bool zeroed = false;
  data_ = Allocate(size, zeroed);
  if (data_ != nullptr) size_ = size;
  return data_;
}

uint8_t* ZDMemory::ResizeZeroed(size_t size) {
  if (size == size_ && data_ != nullptr) {
    std::memset(data_, 0, size_);  // the kept block holds the previous content
    return data_;
  }
  Free();
  if (size == 0) return nullptr;
  bool zeroed = false;
  data_ = Allocate(size, zeroed);
  if (data_ == nullptr) return nullptr;
  size_ = size;
  if (!zeroed) std::memset(data_, 0, size_);
  return data_;
}

bool ZDMemory::Free() {
  // Mapped blocks go back with munmap over their rounded length, all others with free. Resetting
  // mapped_ below is needed because a later heap allocation does not touch it.
  if (mapped_ != 0)
    munmap(data_, mapped_);
  else
    std::free(data_);
  data_ = nullptr;
  size_ = 0;
  mapped_ = 0;
  return true;
}

// ---------------------------------------------------------------------------------------------
// Owning image

ZDImageMemory::~ZDImageMemory() = default;

uint8_t* ZDImageMemory::AllocatePlanes(int alignment) {
  if (alignment == 0) alignment = GetBufferAlignmentFlag() ? 32 : 1;
  if (components < 1 || components > 4 || width <= 0 || height <= 0) return nullptr;
  if (alignment < 0 || (alignment & (alignment - 1)) != 0) return nullptr;

  const uint64_t rowBytes = static_cast<uint64_t>(width) * GetStorageBytes();
  // Rows are padded so that each starts aligned: 100 pixels of 8 bits at alignment 32 give a
  // stride of 128. With 50 rows and 3 components a plane takes 6400 bytes and the block 19200 +
  // 31.
  const uint64_t lineStride = (rowBytes + alignment - 1) / alignment * alignment;
  if (lineStride > INT32_MAX) return nullptr;
  uint64_t planeBytes = 0, blockBytes = 0;
  if (__builtin_mul_overflow(lineStride, static_cast<uint64_t>(height), &planeBytes) ||
      __builtin_mul_overflow(planeBytes, static_cast<uint64_t>(components), &blockBytes) ||
      __builtin_add_overflow(blockBytes, static_cast<uint64_t>(alignment - 1), &blockBytes) ||
      blockBytes > SIZE_MAX)
    return nullptr;

  uint8_t* block = memory_.Resize(static_cast<size_t>(blockBytes));
  if (block == nullptr) {
    // The previous block may be gone: planes must not keep pointing into it.
    Detach();
    return nullptr;
  }
  stride = static_cast<int32_t>(lineStride);
  const uintptr_t address = reinterpret_cast<uintptr_t>(block);
  // The alignment - 1 spare bytes in the block leave room to move the first plane up to an aligned
  // address. The later planes stay aligned because the plane size is a multiple of the stride.
  const uintptr_t aligned = (address + alignment - 1) & ~static_cast<uintptr_t>(alignment - 1);
  uint8_t* first = block + (aligned - address);
  for (int c = 0; c < components; ++c) planes[c] = first + static_cast<size_t>(c) * planeBytes;
  return first;
}

void ZDImageMemory::FreeMemory() {
  memory_.Free();
  Detach();
  // With no components AllocatePlanes refuses to run until a new description is set. Size and bits
  // are kept here; Release clears them as well.
  components = 0;
}

void ZDImageMemory::Release() {
  FreeMemory();
  width = 0;
  height = 0;
  bits = 0;
}

bool ZDImageMemory::AllocateAs(const ZDBufferInfo& info, int alignment) {
  // Release would wipe the description before CopyInfo could read it, so an image passed its own
  // description works from a copy. The copy has another address, so this branch is taken just
  // once.
  if (&info == this) {
    const ZDBuffer2DInfo copy(info.width, info.height, info.components, info.bits,
                              info.isUnsigned);
    return AllocateAs(copy, alignment);
  }
  Release();
  CopyInfo(info);
  return Allocate(alignment);
}

bool ZDImageMemory::AllocateImage(int32_t w, int32_t h, int32_t c, int32_t b, int alignment) {
  return AllocateAs(ZDBuffer2DInfo(w, h, c, b, true), alignment);
}

ZDImage::~ZDImage() { Release(); }

bool ZDImage::Load(const std::string& path, ZDCodecCallback progress, void* userData,
                   int flags) {
  const ZDImageCodec* codec = ZDImageCodec::FindDecoder(path, flags);
  return codec != nullptr && codec->Load(*this, path, progress, userData, flags);
}
