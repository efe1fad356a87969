// Where the voxels of the displayed volume sit in the 3D scene: the volume image's world, voxel
// index v along axis a at origin[a] + v * spacing[a].
#pragma once

class CVisuManager;

// Origin (0, 0, 0) and spacing (1, 1, 1) without a volume image; false then.
bool GetVolumeSceneFrame(const CVisuManager* manager, double origin[3], double spacing[3]);
void VoxelToScene(const double origin[3], const double spacing[3], const double voxel[3],
                  double scene[3]);
// Spacings of 0 leave the coordinate as it is.
void SceneToVoxel(const double origin[3], const double spacing[3], const double scene[3],
                  double voxel[3]);
