// One reformat request of the reformat tool: the registry name (path) of the source volume, the
// folder or file the new volume is written to, and the isotropic voxel size. Only carried
// through the mediator; never stored.
#pragma once

#include "appcore/params/VoruzoParameter.h"

#include <string>

namespace ZenaraDental {

class VoruzoParamReformat : public VoruzoParameter {
 public:
  VoruzoParamReformat() : VoruzoParameter(wxS("Reformat")) {}
  VoruzoParamReformat(const std::string& sourcePath, const std::string& outputPath,
                      double voxelSize)
      : VoruzoParameter(wxS("Reformat")),
        m_sourcePath(sourcePath), m_outputPath(outputPath), m_voxelSize(voxelSize) {}
  VoruzoParamReformat(const VoruzoParamReformat&) = default;
  VoruzoParamReformat& operator=(const VoruzoParamReformat&) = default;
  void SetDefaults() override { *this = VoruzoParamReformat(); }

  std::string m_sourcePath;
  std::string m_outputPath;
  double m_voxelSize = 0.0;  // mm
};

// The mouse-wheel flag of the views' wheel-mode notification (reserved: nothing sends it yet).
class VoruzoParamWheelMode : public VoruzoParameter {
 public:
  VoruzoParamWheelMode() : VoruzoParameter(wxS("WheelMode")) {}
  explicit VoruzoParamWheelMode(bool flag) : VoruzoParameter(wxS("WheelMode")), m_flag(flag) {}
  VoruzoParamWheelMode(const VoruzoParamWheelMode&) = default;
  VoruzoParamWheelMode& operator=(const VoruzoParamWheelMode&) = default;
  void SetDefaults() override { m_flag = false; }

  bool m_flag = false;
};

}  // namespace ZenaraDental
