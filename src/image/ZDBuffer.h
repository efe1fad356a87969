// The in-memory picture: pixel types, planar 2D buffer views and images that own their planes.
// Failures are reported by false results, never by exceptions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class ZDBuffer2D;
class ZDImage;

// Bits of the flags integer taken by the file entry points (Load, Save, Read).
enum ZDFileFlags : int {
  kZDLoadPreview = 0x01,               // Load: the codec's preview instead of the full picture
  kZDShiftBySignificantBits = 0x02,    // Save to 8-bit samples: shift by bits - 8, not storage - 8
  kZDDetectByContent = 0x04,           // Load/Read: choose the codec by signature, not extension
  kZDUse8BitEncoder = 0x08,            // Save JPEG/TIFF with the 8-bit encoder
  kZDAllowSigned = 0x10,               // Save: accept a buffer of signed samples
};

// Codec-level progress: called with the buffer being read or written, the row about to be read
// or just written, and the caller's data. Returning false stops the codec, which then fails.
typedef bool (*ZDCodecCallback)(const ZDBuffer2D* buffer, int row, void* userData);

// The default alignment is 32 bytes (an alignment argument of 0 means this).
bool GetBufferAlignmentFlag();

// Number of samples per pixel, significant bits of one sample and its signedness.
class ZDPixelType {
 public:
  int32_t components = 0;  // 0: no picture; 1 gray, 3 RGB, 4 RGBA
  int32_t bits = 0;        // significant bits per sample
  bool isUnsigned = true;

  // Bits one sample occupies in memory: 8, 16, 32 or 64 (3-byte samples never occur).
  int GetStorageBits() const;
  int GetStorageBytes() const { return GetStorageBits() / 8; }
  int64_t GetMinValue() const;
  // With `cap31`, an unsigned type of 32 bits or more reports 2^31 - 1 so that it fits an int32.
  int64_t GetMaxValue(bool cap31) const;
  // Compares as signed 32-bit values against the capped range of this type.
  int32_t Clamp(int32_t value) const;
  int32_t ClampShifted(int32_t value, int n) const;
  // True when a sample of this type fits into `other` (same signedness and bits, enough components).
  bool CanHold(const ZDPixelType& other) const;

  bool operator==(const ZDPixelType& other) const {
    return components == other.components && bits == other.bits && isUnsigned == other.isUnsigned;
  }
  bool operator!=(const ZDPixelType& other) const { return !(*this == other); }
};

// n > 0: right shift rounding toward zero (the sign is kept symmetric); n < 0: left shift by -n.
int32_t ShiftValue(int32_t value, int n);
// Bits needed to hold 0..n: ceil(log2(n + 1)); 0 for n <= 0.
int BitsForValue(int64_t n);
int BitsForSignedValue(int64_t n);

// Pixel type and size of a picture, without pixels.
class ZDBufferInfo : public ZDPixelType {
 public:
  int32_t width = 0;
  int32_t height = 0;

  virtual ~ZDBufferInfo() = default;
  virtual bool Read(const std::string& path, int flags) = 0;

  // True when `other` is this very object, or can hold this type and is at least as large.
  bool IsCompatible(const ZDBufferInfo& other) const;
  // Copies pixel type and size; never plane pointers or stride.
  void CopyInfo(const ZDBufferInfo& other);
};

// Description of a 2D picture; Read fills it from a file's header only.
class ZDBuffer2DInfo : public ZDBufferInfo {
 public:
  ZDBuffer2DInfo() = default;
  ZDBuffer2DInfo(int32_t width, int32_t height, int32_t components, int32_t bits, bool isUnsigned);

  bool Read(const std::string& path, int flags) override { return ReadInfo(path, flags); }
  bool ReadInfo(const std::string& path, int flags);
};

// A view of up to four component planes sharing one line stride; never owns memory.
// Sample (x, y) of component c lies at planes[c] + y * stride + x * storage bytes.
class ZDBuffer2D : public ZDBuffer2DInfo {
 public:
  uint8_t* planes[4] = {nullptr, nullptr, nullptr, nullptr};
  int32_t stride = 0;  // bytes between the starts of two rows, the same for every plane

  ZDBuffer2D() = default;
  ZDBuffer2D(int32_t width, int32_t height, int32_t components, int32_t bits, int32_t stride,
             bool isUnsigned);

  virtual bool Save(const std::string& path, ZDCodecCallback progress, void* userData,
                    int flags) const;

  bool SetPlane(uint8_t* plane, int index);
  void ResetPlanes(int32_t newStride);
  void Detach() { ResetPlanes(0); }
  bool IsValid() const { return components != 0 && planes[0] != nullptr; }

  // `out` becomes a 1-component view of plane `index`.
  bool GetPlaneBuffer(ZDBuffer2D& out, int index) const;
  // `out` becomes a view of the rectangle; false (out unchanged) unless it lies inside this buffer.
  bool GetSubBuffer(ZDBuffer2D& out, int32_t x, int32_t y, int32_t width, int32_t height) const;
  // The rectangle is first cut to the buffer; false when nothing of it remains.
  bool GetSubBufferClipped(ZDBuffer2D& out, int32_t x, int32_t y, int32_t width,
                           int32_t height) const;

  bool CopyTo(ZDBuffer2D& destination) const;
  bool Fill(int32_t value);

  // Byte offset of row y, computed in 64 bits.
  ptrdiff_t RowOffset(int32_t y) const { return static_cast<ptrdiff_t>(y) * stride; }
  // True when every component plane (up to 4) is set.
  bool HasPlanes() const;
};

// Copies the source's pixels into the top-left of a destination that can hold them.
bool CopyBuffer2D(ZDBuffer2D& destination, const ZDBuffer2D& source);
bool ZeroBuffer2D(ZDBuffer2D& buffer);
// Fills every sample with `value` clamped to the buffer's type.
bool FillBuffer2D(int32_t value, ZDBuffer2D& buffer);

// One owned byte block (array new).
class ZDMemory {
 public:
  ZDMemory() = default;
  // With `largeBlocks`, blocks of 2 MB and more are fresh mappings aligned on 2 MB and advised
  // for transparent huge pages (a volume's first touch then faults 512 times fewer pages); the
  // advice is only a hint, silently ignored where the kernel does not follow it.
  explicit ZDMemory(bool largeBlocks) : largeBlocks_(largeBlocks) {}
  ZDMemory(const ZDMemory&) = delete;
  ZDMemory& operator=(const ZDMemory&) = delete;
  virtual ~ZDMemory();

  // A new block of `size` bytes unless the size is unchanged (the content is not kept).
  // Returns the block, or null for size 0 or a failed allocation (the size then reads 0).
  uint8_t* Resize(size_t size);
  // As Resize, with every byte zero. A fresh mapping is zero already and is not written, so its
  // pages are first touched by whoever fills them.
  uint8_t* ResizeZeroed(size_t size);
  bool Free();

  uint8_t* GetData() const { return data_; }
  size_t GetSize() const { return size_; }

  static constexpr size_t kLargeBlockAlignment = size_t(2) << 20;

 private:
  uint8_t* Allocate(size_t size, bool& zeroed);

  uint8_t* data_ = nullptr;
  size_t size_ = 0;
  size_t mapped_ = 0;  // bytes of the block's own mapping; 0 when it came from the heap
  bool largeBlocks_ = false;
};

// A 2D buffer whose planes lie one after another in a single owned, aligned block.
class ZDImageMemory : public ZDBuffer2D {
 public:
  ZDImageMemory() = default;
  ~ZDImageMemory() override;

  // Lays out the planes for the current description. Alignment 0 means the default (32 bytes);
  // other values must be powers of two. Returns the first plane, or null on failure.
  uint8_t* AllocatePlanes(int alignment);
  bool Allocate(int alignment) { return AllocatePlanes(alignment) != nullptr; }
  void FreeMemory();
  // Frees the block and clears size, bits and components (the unsigned flag stays).
  void Release();
  bool AllocateAs(const ZDBufferInfo& info, int alignment);
  // Always unsigned samples; every decoder allocates through this.
  bool AllocateImage(int32_t width, int32_t height, int32_t components, int32_t bits,
                     int alignment);

  const ZDMemory& GetMemory() const { return memory_; }

 private:
  ZDMemory memory_;
};

// An owning image that loads itself from files through the codec registry.
class ZDImage : public ZDImageMemory {
 public:
  ZDImage() = default;
  ~ZDImage() override;

  // Loads the whole picture (not only the header).
  bool Read(const std::string& path, int flags) override {
    return Load(path, nullptr, nullptr, flags);
  }
  bool Load(const std::string& path, ZDCodecCallback progress, void* userData, int flags);
};
