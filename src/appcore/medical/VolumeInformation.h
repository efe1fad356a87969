// The record a volume loader delivers last: the descriptive texts, exposure, dose, geometry and
// display defaults of one volume. It belongs to the loader that builds it and is copied by the
// medical object, never kept.
#pragma once

#include <string>

struct VolumeInformation {
  std::string patientName;
  std::string patientId;
  std::string referringPhysician;
  std::string studyDateTime;  // "%Y-%m-%d @ %H:%M:%S"
  std::string studyId;
  std::string studyDescription;
  std::string seriesInstanceUid;
  std::string manufacturer;
  std::string modelName;
  double kvp = 0.0;
  double tubeCurrent = 0.0;   // microamperes
  double exposureTime = 0.0;  // milliseconds
  double dose = 0.0;          // dGy.cm2
  bool nativeDevice = false;
  double voxelSize[3] = {0.0, 0.0, 0.0};
  double orientation[6] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
  double position[3] = {0.0, 0.0, 0.0};
  double windowCenter = 0.0;
  double windowWidth = 1.0;
  double rescaleIntercept = 0.0;
  double rescaleSlope = 1.0;
  double mappingMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  bool orientationValid = false;
  bool voxelSizeValid = false;
  // What the loader changed to give the volume a regular geometry (a resampled stack, slices
  // brought to one rescale), one English sentence per line, its lengths marked (MarkedLength,
  // shown by ShowMarkedLengths); empty when the files were used as they are.
  std::string geometryNotes;
};
