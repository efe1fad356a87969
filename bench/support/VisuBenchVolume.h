// The displayed volume of the visualisation benchmarks: nx x ny x nz unsigned 16-bit voxels of
// `spacing` millimetres, axial, at the origin, with a window of level/width.
#pragma once

#include <cstdint>
#include <vector>

#include "visu/core/CVisuVolume.h"
#include "visu/core/VisuGuiThread.h"

// Null when the library refuses the volume (nothing is left behind then).
template <class Voxel>
CVisuVolume* LoadBenchVolume(int nx, int ny, int nz, double spacing, double level, double width,
                             Voxel voxel) {
  CVisuVolume* volume = CreateVisuVolume();
  if (!volume) return nullptr;
  CVolumeBuffer* buffer = volume->ResetVolumeMemory();
  bool ok = volume->AllocateVolumeBuffer(buffer, nx, ny, nz, 2, 16, false);
  std::vector<uint16_t> slice(static_cast<size_t>(nx) * ny);
  for (int z = 0; ok && z < nz; ++z) {
    for (int y = 0; y < ny; ++y)
      for (int x = 0; x < nx; ++x) slice[static_cast<size_t>(y) * nx + x] = voxel(x, y, z);
    ok = volume->CopyVolumeSlice(buffer, z, slice.data(), int64_t(slice.size()) * 2);
  }
  ok = ok && volume->LoadVolumeBuffer(buffer);
  const double s[3] = {spacing, spacing, spacing}, orientation[6] = {1, 0, 0, 0, 1, 0};
  const double origin[3] = {0, 0, 0};
  double slope = 1, intercept = 0;
  ok = ok && volume->SetVolumeData(s, orientation, origin, slope, intercept, level, width, "", "");
  if (!ok) {
    ReleaseVisuVolume(volume);
    RunPendingVisuTasks(true);
    return nullptr;
  }
  return volume;
}
