// A medical object with the geometry of its volume. As a loader's callback it keeps only the
// information, so it serves on its own as an information-only object (file preview, context
// look-up).
#pragma once

#include <string>

#include "appcore/medical/MedicalObject.h"
#include "appcore/medical/MedicalObjectCallback.h"

struct VolumeInformation;

class VoruzoMedicalObject3DInfo : public VoruzoMedicalObject, public VoruzoMedicalObject3DCallback {
 public:
  VoruzoMedicalObject3DInfo();
  ~VoruzoMedicalObject3DInfo() override;

  // The base reset, then geometry to 0, matrix to identity, both flags false, notes empty.
  void ResetInformation();
  // Every field of the record, field for field.
  void CopyInformation(const VolumeInformation& information);

  void GetVoxelSize(double& x, double& y, double& z) const;
  const double* GetMappingMatrix() const { return m_mappingMatrix; }
  const double* GetOrientation() const { return m_orientation; }
  const double* GetPosition() const { return m_position; }
  bool IsOrientationValid() const { return m_orientationValid; }
  bool IsVoxelSizeValid() const { return m_voxelSizeValid; }
  // What the loader changed to make the geometry regular, one sentence per line, its lengths
  // marked (ShowMarkedLengths writes them out); empty when the files were used as they are.
  const std::string& GetGeometryNotes() const { return m_geometryNotes; }

  bool CreateVolume(int32_t width, int32_t height, int32_t depth, int bits,
                    bool isSigned) override;
  bool SetSlice(int32_t index, const void* data, size_t length) override;
  bool SetInformation(const VolumeInformation& information) override;
  bool Reset() override;

 protected:
  double m_voxelSize[3] = {0.0, 0.0, 0.0};
  double m_orientation[6] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
  double m_position[3] = {0.0, 0.0, 0.0};
  double m_mappingMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  bool m_orientationValid = false;
  bool m_voxelSizeValid = false;
  std::string m_geometryNotes;
};
