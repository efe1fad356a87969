// A volume read for display: 16-bit signed voxels (Hounsfield units for CT) with their geometry
// and the texts that describe the patient and the acquisition.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Ten texts describing a chosen volume: 0 patient name, 1 patient id, 2 doctor, 3 study date and
// time, 4 modality, 5 dose, 6 exposure, 7 voxel size, 8 warning, 9 series description.
struct PatientInformation {
  std::wstring texts[10];
};

struct LoadedVolume {
  std::string name;  // the registry name: the chosen file's or folder's full path
  int dimensions[3] = {0, 0, 0};
  double spacing[3] = {1.0, 1.0, 1.0};
  double origin[3] = {0.0, 0.0, 0.0};
  std::vector<int16_t> voxels;  // x fastest, then y (rows, from the top), then z (slices)
  double windowCentre = 0.0;
  double windowWidth = 0.0;  // 0 when the file gives none
  PatientInformation info;

  int64_t VoxelCount() const {
    return static_cast<int64_t>(dimensions[0]) * dimensions[1] * dimensions[2];
  }
  int16_t Voxel(int x, int y, int z) const {
    return voxels[(static_cast<size_t>(z) * dimensions[1] + y) * dimensions[0] + x];
  }
};
