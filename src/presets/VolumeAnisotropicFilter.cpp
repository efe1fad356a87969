/*
 * Runs a pass of anisotropic diffusion over a volume and hands the contrast threshold it ends with
 * to the shared RealistParameters as the base width of the gradient ramp. GetStepCount and Execute
 * apply the same two tests, so a volume that will be skipped announces zero progress steps. The
 * parameters are held by reference and must outlive the filter.
 */
#include "presets/VolumeAnisotropicFilter.h"

#include "presets/ManufacturerThresholds.h"
#include "presets/RealistParameters.h"
#include "processing/AnisotropicDiffusion3D.h"
#include "processing/BufferTools.h"

namespace R3D {

VolumeAnisotropicFilter::VolumeAnisotropicFilter(RealistParameters& parameters,
                                                 const std::string& descriptionText,
                                                 int iterations, float firstValue,
                                                 float fourthValue)
    : m_parameters(parameters),
      m_descriptionText(descriptionText),
      m_iterations(iterations),
      m_firstValue(firstValue),
      m_fourthValue(fourthValue) {}

bool VolumeAnisotropicFilter::IsLargeEnough(const ZDVolumeMemory& volume) {
  return volume.width >= 10 && volume.height >= 10 && volume.depth >= 10;
}

// A non-empty description is parsed again on each call and decides alone; the shared thresholds
// count only when the text is empty.
bool VolumeAnisotropicFilter::IsEnabled(const ZDVolumeMemory&) {
  if (m_descriptionText.empty()) return m_parameters.GetThresholds().enableFilter;
  ManufacturerThresholds thresholds;
  thresholds.ReadFromDescription(m_descriptionText);
  return thresholds.enableFilter;
}

int VolumeAnisotropicFilter::GetStepCount(const ZDVolumeMemory& volume) {
  if (!IsLargeEnough(volume) || !IsEnabled(volume)) return 0;
  return anisotropicDiffusion3DFilter::kProgressPerIteration * m_iterations;
}

bool VolumeAnisotropicFilter::Execute(ZDVolumeMemory& volume, FilterProgress* progress) {
  if (!volume.voxels) return false;
  // A skipped volume is a success, and the last threshold and the ramp width keep their earlier
  // values.
  if (!IsEnabled(volume) || !IsLargeEnough(volume)) return true;
  try {
    VolumeProgress volumeProgress(progress);
    // Must come before Run, which receives only NotifyVolumeProgress and no progress object.
    volumeProgress.MakeCurrent();
    uint8_t option = 0;
    anisotropicDiffusion3DFilter diffusion(BufferTools::GetInstance(3, option));
    if (!diffusion.SetParameters(&volume, m_iterations, m_firstValue, 8.0f, 70.0f, m_fourthValue))
      return false;
    diffusion.lambdaFactor = 0.9f;
    diffusion.automaticLambda = true;
    const bool result = diffusion.Run(NotifyVolumeProgress);
    // With no recorded lambdas, the 70 given to SetParameters stands in as the final threshold.
    m_lastThreshold = diffusion.lambdas.empty() ? 70.0f : diffusion.lambdas.back();
    // Atomic: the GUI thread may read the ramp width while this runs on the build thread.
    m_parameters.SetFilteredWidthBase(m_lastThreshold);
    return result;
  } catch (...) {
    return false;
  }
}

}  // namespace R3D
