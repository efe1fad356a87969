// Gradient directions and magnitudes of a 16-bit volume, computed once when the volume is built
// and shared with the ray caster through the shared data (keyed by the first voxel's address),
// and the extension's volume filters that compute them.
#pragma once

#include <cstdint>

#include "processing/VolumeFilter.h"

namespace VtkExtensionsAPI {

class MemoryManager;

class VtkGradientData {
 public:
  VtkGradientData() = default;
  virtual ~VtkGradientData();
  VtkGradientData(const VtkGradientData&) = delete;
  VtkGradientData& operator=(const VtkGradientData&) = delete;

  // Releases previous contents, allocates the slices for the volume and registers itself;
  // false for a volume without voxels or when memory runs out.
  bool Allocate(const ZDVolumeMemory& volume);
  // Unregisters and frees the slices when this object is the registered data of its voxels.
  void Release();

  bool NormalsContiguous = false;
  bool MagnitudesContiguous = false;
  int Dimensions[3] = {0, 0, 0};
  const uint16_t* Voxels = nullptr;
  uint16_t** NormalSlices = nullptr;
  uint8_t** MagnitudeSlices = nullptr;
};

// depth pointers into one block when possible, else one block per slice.
void** AllocateSlices(const int dimensions[3], size_t bytesPerVoxel, MemoryManager* manager,
                      bool* contiguous);
void FreeSlices(void** slices, bool contiguous, int depth, MemoryManager* manager);

VtkGradientData* GetGradientData(const ZDVolumeMemory& volume);
VtkGradientData* GetGradientData(const void* voxels);
bool HasGradientData(const ZDVolumeMemory& volume);
AutoRef<VtkGradientData> GetGradientDataRef(const ZDVolumeMemory& volume);
// The registered data (reallocated) or a new one; the holder never owns it.
AutoRef<VtkGradientData> GetOrCreateGradientData(const ZDVolumeMemory& volume);
void ReleaseGradientData(const ZDVolumeMemory& volume);
void ReleaseGradientData(const void* voxels, const int dimensions[3]);

// The toolkit's 16-bit spherical direction code of a unit vector (65280 for the zero vector).
uint16_t EncodeGradientDirection(const float n[3]);

// Central differences (previous minus next, replicated at the borders); magnitude scaled by
// 255 / ((hi - lo) / 4), 0 for a flat range. The slices are shared out among the kept render
// threads; the thread that finishes a slice (any of them, one at a time) reports the fraction
// done (slices done - 1) / (D - 1) and stops the work when asked. False when stopped.
bool ComputeGradientDirections(const uint16_t* voxels, const int dimensions[3], double low,
                               double high, uint16_t** normals, uint8_t** magnitudes,
                               FilterProgress* progress);

class VtkVolumeFilter : public IVolumeFilter {
 public:
  VtkVolumeFilter();
 protected:
  MemoryManager* m_manager;
};

class VtkVolumeGradientDir : public VtkVolumeFilter {
 public:
  int GetStepCount(const ZDVolumeMemory& volume) override { return volume.depth; }
  bool Execute(ZDVolumeMemory& volume, FilterProgress* progress) override;
};

}  // namespace VtkExtensionsAPI
