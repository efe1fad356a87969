/*
 * Maps between voxel indices and scene coordinates, axis by axis, with the origin and spacing read
 * from the volume's image.
 */
#include "visu/interaction/SceneFrame.h"

#include <vtkImageData.h>

#include "visu/core/CVisuManager.h"
#include "visu/core/CVisuVolume.h"

// The defaults are written first, so a caller that ignores a false result still gets an identity
// mapping.
bool GetVolumeSceneFrame(const CVisuManager* manager, double origin[3], double spacing[3]) {
  for (int i = 0; i < 3; ++i) {
    origin[i] = 0.0;
    spacing[i] = 1.0;
  }
  CVisuVolume* volume = manager ? manager->GetVolume() : nullptr;
  auto* image = volume ? vtkImageData::SafeDownCast(volume->GetOutputPort(2, 0)) : nullptr;
  if (!image) return false;
  image->GetOrigin(origin);
  image->GetSpacing(spacing);
  return true;
}

void VoxelToScene(const double origin[3], const double spacing[3], const double voxel[3],
                  double scene[3]) {
  for (int i = 0; i < 3; ++i) scene[i] = origin[i] + voxel[i] * spacing[i];
}

void SceneToVoxel(const double origin[3], const double spacing[3], const double scene[3],
                  double voxel[3]) {
  // With origin 10 and spacing 0.5, scene 12.5 gives voxel 5.
  for (int i = 0; i < 3; ++i)
    voxel[i] = spacing[i] != 0.0 ? (scene[i] - origin[i]) / spacing[i] : scene[i];
}
