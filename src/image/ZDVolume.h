// 3D volumes of one-component voxels (the cone-beam CT data): description, owned or attached
// voxel block, slice views, the 32-voxel brick layout, median down-sampling and normalisation.
// Sizes and offsets are computed in 64 bits: a 512 x 512 x 4096 16-bit volume is 2 GiB.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "image/ZDBuffer.h"

struct ZDVolumeDimensions {
  int32_t width = 0;
  int32_t height = 0;
  int32_t depth = 0;

  int64_t VoxelCount() const {
    return static_cast<int64_t>(width) * height * depth;
  }
  bool operator==(const ZDVolumeDimensions& o) const {
    return width == o.width && height == o.height && depth == o.depth;
  }
  bool operator!=(const ZDVolumeDimensions& o) const { return !(*this == o); }
};

// Progress of the long voxel loops: (step, last step, cancel flag). The callee sets the flag to
// ask for a stop; the loop then ends early and keeps what it computed.
typedef void (*ZDVolumeProgress)(int step, int lastStep, bool* cancel);

// Process-wide settings, both off at start; changed only while no volume operation runs.
// With line alignment on, AlignVolumeLine rounds a voxel count up to a multiple of 32.
void SetVolumeLineAlignment(bool on);
bool GetVolumeLineAlignment();
int32_t AlignVolumeLine(int32_t n);
bool IsVolumeLineAligned(const ZDVolumeDimensions& dimensions);
// With box centring on, Normalize works on a box centred in the volume instead of at its origin.
void SetVolumeBoxCentering(bool on);
bool GetVolumeBoxCentering();

// Layout state of a volume's voxels.
enum ZDVolumeLayout : int32_t {
  kZDVolumeLinear = 0,
  kZDVolumeBrick = 1,  // 32 x 32 x 32 bricks, slab after slab (the 3D rendering's order)
};

// Size and pixel type of a volume, without voxels; Read takes them from a raw volume file.
class ZDBuffer3DInfo : public ZDBufferInfo {
 public:
  int32_t depth = 0;

  bool Read(const std::string& path, int flags) override { return ReadRawInfo(path, flags); }
  // Reads only the raw file's header: 1 component, 16 bits with flag bit 1 else 12, unsigned.
  bool ReadRawInfo(const std::string& path, int flags);

  ZDVolumeDimensions GetDimensions() const { return {width, height, depth}; }
  void CopyInfo(const ZDBuffer3DInfo& other);
  int64_t GetVoxelCount() const { return GetDimensions().VoxelCount(); }
};

// A volume view: voxel (x, y, z) lies at voxels + (z * height + y) * stride + x * storage bytes.
class ZDBuffer3D : public ZDBuffer3DInfo {
 public:
  uint8_t* voxels = nullptr;
  int32_t stride = 0;  // bytes between two rows

  ZDBuffer3D();
  ZDBuffer3D(int32_t width, int32_t height, int32_t depth, int32_t bits, bool isUnsigned);

  virtual bool Save(const std::string& path, int flags) const { return SaveRaw(path, flags); }
  // Writes the raw volume file (12-bit samples in little-endian 16-bit words). Refuses signed
  // volumes and volumes whose samples are not stored in 16 bits.
  bool SaveRaw(const std::string& path, int flags) const;

  ptrdiff_t SliceBytes() const { return static_cast<ptrdiff_t>(height) * stride; }
  uint8_t* RowAddress(int32_t y, int32_t z) const {
    return voxels + (static_cast<ptrdiff_t>(z) * height + y) * stride;
  }

 protected:
  // One component of `bits` bits and the given size; voxels and stride are left as they are.
  void Describe(int32_t width, int32_t height, int32_t depth, int32_t bits, bool isUnsigned);
};

// A volume with its owned block (or foreign voxels it was attached to) and its layout state.
class ZDVolumeMemory : public ZDBuffer3D {
 public:
  ZDVolumeMemory();
  ~ZDVolumeMemory() override;
  ZDVolumeMemory(const ZDVolumeMemory&) = delete;
  ZDVolumeMemory& operator=(const ZDVolumeMemory&) = delete;

  // The very same object, or equal pixel type and dimensions.
  bool HasSameLayout(const ZDVolumeMemory& other) const;
  // Drops the current voxels (frees the own block, forgets foreign ones), sets the description
  // (1 component) and, with `allocate`, a zero-filled block; without, only the stride.
  bool SetLayout(const ZDVolumeDimensions& dimensions, int bytesPerVoxel, int bits, bool isSigned,
                 bool allocate);
  bool SetLayoutAs(const ZDVolumeDimensions& dimensions, const ZDVolumeMemory& other,
                   bool allocate);
  // Uses foreign voxels; the caller keeps them alive and frees them.
  void Attach(uint8_t* foreignVoxels, const ZDVolumeDimensions& dimensions, int bytesPerVoxel,
              int bits, bool isSigned);
  // A block for the current description (1 component, every dimension above 0); zero-filled
  // with `zeroed` (a fresh large block is zero from the kernel and is not written).
  bool AllocateVoxels(bool zeroed = false);
  void FreeVoxels();

  // Copies the voxels into a target of the same layout and stride.
  bool CopyVoxels(ZDVolumeMemory& target) const;
  // The target becomes an owned copy of this volume (description, voxels, layout state).
  bool CopyTo(ZDVolumeMemory& target, ZDVolumeProgress progress = nullptr) const;
  // Exchanges description, voxels, block, layout state and owner flag with `other`.
  void Swap(ZDVolumeMemory& other);

  // Brick conversion needs every dimension to be a multiple of 32; other volumes are refused.
  bool ToBrickLayout();
  bool ToLinearLayout();
  int32_t GetLayoutState() const { return layout_; }
  bool IsOwner() const { return owner_; }

  // Median down-sampling of 16-bit voxels: a factor of 0.5 takes the 2 x 2 x 2 median, any other
  // factor the lower median of the block each output voxel covers.
  bool ResampleFrom(const ZDVolumeMemory& source, double factor, ZDVolumeProgress progress);
  bool ResampleInPlace(double factor, ZDVolumeProgress progress);

  // Maps the values of a box (w x h x d, centred with box centring) onto `bits` bits. Mode true
  // stretches [minimum, maximum] onto 0 .. 2^bits - 1, mode false clamps. Needs 16-bit voxels.
  bool Normalize(bool mode, const ZDVolumeDimensions& box, int bits, int32_t& outMinimum,
                 double& outScale, ZDVolumeProgress progress);

 protected:
  bool ConvertLayout(bool toBricks);

  std::unique_ptr<ZDMemory> block_;
  int32_t layout_ = kZDVolumeLinear;
  bool owner_ = true;
};

// A volume that loads itself from the raw volume file.
class ZDVolume : public ZDVolumeMemory {
 public:
  ZDVolume() = default;

  bool Read(const std::string& path, int flags) override { return LoadRaw(path, flags); }
  // Flag bit 1: the 12-bit samples are widened to 16 bits (shifted left by 4).
  bool LoadRaw(const std::string& path, int flags);

  // Keeps the voxels when the volume already has exactly this description.
  bool Allocate(int32_t width, int32_t height, int32_t depth, int32_t bits, bool isUnsigned);
  void Release();

  // `out` becomes a view of slice z sharing the voxels.
  bool GetSliceBuffer(ZDBuffer2D& out, int32_t z) const;
  // Copies the box at (x, y, z) of the target's size into the target; false when the box does
  // not lie inside this volume.
  bool ExtractSubVolume(ZDVolumeMemory& target, int32_t x, int32_t y, int32_t z) const;
};

// The visualisation's volume.
class CVolumeBuffer : public ZDVolume {
 public:
  CVolumeBuffer() = default;
  explicit CVolumeBuffer(const ZDVolumeMemory& source);
  CVolumeBuffer(const CVolumeBuffer& source) : CVolumeBuffer(static_cast<const ZDVolumeMemory&>(source)) {}
  CVolumeBuffer& operator=(const CVolumeBuffer&) = delete;
  // A zero-filled volume of the given layout.
  CVolumeBuffer(const ZDVolumeDimensions& dimensions, int bytesPerVoxel, int bits, bool isSigned);
  ~CVolumeBuffer() override;
};
