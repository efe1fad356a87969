#pragma once
// The common base of the volume algorithms (Gaussian smoothing, anisotropic diffusion) and the
// small functions every one of their voxel loops shares: sample kinds, dimension lists, packed
// voxel addressing, border reflection and the Gaussian kernel length.

#include <array>
#include <cstdint>

class BufferTools;
class ZDBuffer3D;
class ZDVolume;

// A volume algorithm computes either slice by slice through a BufferTools instance (the tools
// path, chosen by handing an instance to the constructor) or with plain loops over the samples.
class algorithm3D {
 public:
  // A null `tools` selects the plain loops and keeps the process-wide instance at hand.
  explicit algorithm3D(BufferTools* tools);
  virtual ~algorithm3D();

  virtual bool FirstFlag() { return true; }
  virtual bool SecondFlag() { return false; }

  bool verbose = false;
  bool valid = false;
  bool toolsPath = false;
  BufferTools* tools = nullptr;
};

// Width, height, depth and line stride in samples of a volume.
using VolumeDims = std::array<int32_t, 4>;

// 1: 8-bit; 2: unsigned 16-bit; 3: signed 16-bit; 4: 32-bit integers; 0: unsupported.
int sampleKind(bool unsignedFlag, int storageBytes);
int sampleKind(const ZDBuffer3D& volume);

void volumeDims(const ZDBuffer3D& volume, VolumeDims& dims);
VolumeDims volumeDims(const ZDBuffer3D& volume);

// Index of voxel (x, y, z) in a volume with packed rows. 64-bit: large volumes pass 2^31 voxels.
inline int64_t linearIndex(int32_t x, int32_t y, int32_t z, const VolumeDims& dims) {
  return x + static_cast<int64_t>(dims[0]) * (y + static_cast<int64_t>(dims[1]) * z);
}

// Reflects an index that lies outside 0 .. n - 1 back into it: below the start the first sample
// is not repeated (-1 reads 1), past the end the last one is (n reads n - 1). Indices further
// out than one length are reflected again until they land inside, so short axes never read
// outside the volume. n < 1 gives 0.
int mirrorIndex(int32_t i, int32_t n);

// 2 * floor(2 * sigma) + 1, at least 3.
int gaussianKernelSize(float sigma);

// The dimension list of the volume with y and z exchanged and packed rows: (W, D, H, W).
void transposedDimsYZ(const VolumeDims& source, VolumeDims& destination);

// Equal width, height and depth.
bool SameDimensions(const ZDBuffer3D& a, const ZDBuffer3D& b);
// One component, voxels present, every side at least 1 and rows without padding: the layout
// the volume loops address with linearIndex.
bool IsPackedVolume(const ZDBuffer3D& volume);
// An owned working volume with the dimensions and sample type of `like`, packed rows, content
// undefined. False when the voxels cannot be allocated.
bool AllocateLike(ZDVolume& volume, const ZDBuffer3D& like);
// A header laid over existing samples with the given dimensions and packed rows; owns nothing.
void LayView(ZDBuffer3D& view, const ZDBuffer3D& type, void* samples, int32_t width,
             int32_t height, int32_t depth);
