// The one seam between every volume loader and a medical object: a loader creates the volume,
// delivers its slices in order, then the information record on success or a reset after a
// failure. A false answer from CreateVolume or SetSlice stops the loader.
#pragma once

#include <cstddef>
#include <cstdint>

struct VolumeInformation;

class VoruzoMedicalObject3DCallback {
 public:
  virtual ~VoruzoMedicalObject3DCallback() = default;
  virtual bool CreateVolume(int32_t width, int32_t height, int32_t depth, int bits,
                            bool isSigned) = 0;
  virtual bool SetSlice(int32_t index, const void* data, size_t length) = 0;
  virtual bool SetInformation(const VolumeInformation& information) = 0;
  virtual bool Reset() = 0;
  // Memory of slice `index` that a loader may fill in place of calling SetSlice with a buffer of
  // its own; null when the target keeps no voxels, or when its slice is not exactly `length`
  // bytes (width x height x bytes per voxel), so that a loader whose idea of the slice differs
  // from the volume's never writes past it. A loader that fills it still calls SetSlice with
  // this very pointer to complete the slice.
  virtual void* GetSliceMemory(int32_t /*index*/, size_t /*length*/) { return nullptr; }
};
