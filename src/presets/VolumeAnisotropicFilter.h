// The smoothing pre-filter of the realistic model: one iteration of anisotropic diffusion on the
// copy that becomes the 3D image, when the manufacturer data enables it; its final contrast
// threshold becomes the base width of the model's gradient ramp.
#pragma once

#include <string>

#include "processing/VolumeFilter.h"

namespace R3D {

class RealistParameters;

class VolumeAnisotropicFilter : public IVolumeFilter {
 public:
  VolumeAnisotropicFilter(RealistParameters& parameters, const std::string& descriptionText,
                          int iterations, float firstValue, float fourthValue);

  int GetStepCount(const ZDVolumeMemory& volume) override;
  bool Execute(ZDVolumeMemory& volume, FilterProgress* progress) override;
  // Whether the manufacturer data enables the filter (the volume is not consulted).
  virtual bool IsEnabled(const ZDVolumeMemory& volume);
  // Every dimension at least 10.
  virtual bool IsLargeEnough(const ZDVolumeMemory& volume);

  float GetLastThreshold() const { return m_lastThreshold; }

 private:
  RealistParameters& m_parameters;
  std::string m_descriptionText;
  int m_iterations;
  float m_firstValue;
  float m_fourthValue;
  float m_lastThreshold = 0.0f;
};

}  // namespace R3D
