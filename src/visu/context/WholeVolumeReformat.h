// Reslicing of the whole displayed volume on a new isotropic grid whose axes are the normals of
// the three oriented planes (optionally limited to the crop box).
#pragma once

#include <array>
#include <vector>

#include "visu/objects/ObjectContainers.h"

class CVisuVolume;
class CVolumeBuffer;

// One six-double record per new slice: the row and column directions of the slice.
using ReformatSliceRecords = std::vector<std::array<double, 6>>;

enum class ReformatMethod { Auto, BySlices };

// `step` is the edge of the new voxels in millimetres; `matrix` (4x4, row by row) is multiplied
// by the reformat's own matrix. The volume's voxels are resliced into `target` (normally the
// volume's own buffer, whose image is detached before it is replaced). The new grid covers the
// volume's extent in millimetres with cubes of `step`. False without effect for a step not above
// 0 or finer than the volume's row pixels (x spacing), or without visual context.
bool ReformatWholeVolume(CVisuVolume* volume, CVolumeBuffer* target, double step,
                         double matrix[16], CVisuPointList& slicePositions,
                         ReformatSliceRecords& sliceRecords,
                         ReformatMethod method = ReformatMethod::Auto);
