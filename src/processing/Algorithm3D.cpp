/*
 * Provides the common ground of the 3D algorithms: choice of tools, sample types, volume geometry,
 * border handling and views on sample memory.
 */
#include "processing/Algorithm3D.h"

#include <cmath>

#include "image/ZDVolume.h"
#include "processing/BufferTools.h"

// toolsPath records whether the caller supplied the tools, before the shared instance fills in for
// null.
algorithm3D::algorithm3D(BufferTools* instance) : toolsPath(instance != nullptr), tools(instance) {
  if (tools == nullptr) {
    uint8_t option = 0;
    tools = BufferTools::GetInstance(3, option);
  }
}

algorithm3D::~algorithm3D() = default;

// Signedness matters only for two-byte samples; 0 marks an unsupported size.
int sampleKind(bool unsignedFlag, int storageBytes) {
  switch (storageBytes) {
    case 1:
      return 1;
    case 2:
      return unsignedFlag ? 2 : 3;
    case 4:
      return 4;
    default:
      return 0;
  }
}

int sampleKind(const ZDBuffer3D& volume) {
  return sampleKind(volume.isUnsigned, volume.GetStorageBytes());
}

// The fourth entry is the row stride in samples: 1024 bytes of two-byte samples give 512.
void volumeDims(const ZDBuffer3D& volume, VolumeDims& dims) {
  const int bytes = volume.GetStorageBytes();
  dims = {volume.width, volume.height, volume.depth, bytes > 0 ? volume.stride / bytes : 0};
}

VolumeDims volumeDims(const ZDBuffer3D& volume) {
  VolumeDims dims;
  volumeDims(volume, dims);
  return dims;
}

// The two ends differ: the first sample is not repeated but the last one is. With n = 5, -2 gives
// 2, 5 gives 4 and 6 gives 3.
int mirrorIndex(int32_t i, int32_t n) {
  if (n < 1) return 0;
  // Each reflection brings the index at least one sample closer, so this ends; inside the
  // documented range -n .. 2n - 1 it takes one step.
  int64_t k = i;
  while (k < 0 || k >= n) k = k < 0 ? -k : 2 * static_cast<int64_t>(n) - 1 - k;
  return static_cast<int>(k);
}

// The size is always odd, so the kernel has a centre: sigma 1.5 gives 2 * 3 + 1 = 7.
int gaussianKernelSize(float sigma) {
  const float twoSigma = 2.0f * sigma;
  // NaN and negative values give the smallest kernel; the cap keeps the conversion defined.
  if (!(twoSigma >= 1.0f)) return 3;
  const float capped = twoSigma < 1.0e8f ? twoSigma : 1.0e8f;
  const int n = 2 * static_cast<int>(std::floor(capped)) + 1;
  return n < 3 ? 3 : n;
}

// The destination rows are packed: their stride is the width, whatever padding the source has.
void transposedDimsYZ(const VolumeDims& source, VolumeDims& destination) {
  destination = {source[0], source[2], source[1], source[0]};
}

bool SameDimensions(const ZDBuffer3D& a, const ZDBuffer3D& b) {
  return a.width == b.width && a.height == b.height && a.depth == b.depth;
}

// The row size is compared in 64 bits so that a large width cannot overflow the product.
bool IsPackedVolume(const ZDBuffer3D& volume) {
  const int bytes = volume.GetStorageBytes();
  return volume.components == 1 && volume.voxels != nullptr && volume.width > 0 &&
         volume.height > 0 && volume.depth > 0 && bytes > 0 &&
         static_cast<int64_t>(volume.stride) == static_cast<int64_t>(volume.width) * bytes;
}

bool AllocateLike(ZDVolume& volume, const ZDBuffer3D& like) {
  return volume.Allocate(like.width, like.height, like.depth, like.bits, like.isUnsigned);
}

// The view borrows the samples, which must outlive it and be packed; type supplies only the sample
// format.
void LayView(ZDBuffer3D& view, const ZDBuffer3D& type, void* samples, int32_t width,
             int32_t height, int32_t depth) {
  view.components = 1;
  view.bits = type.bits;
  view.isUnsigned = type.isUnsigned;
  view.width = width;
  view.height = height;
  view.depth = depth;
  view.voxels = static_cast<uint8_t*>(samples);
  view.stride = width * type.GetStorageBytes();
}
