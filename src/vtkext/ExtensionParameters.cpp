#include "vtkext/ExtensionParameters.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "image/ZDVolume.h"

namespace VtkExtensionsAPI {
namespace {

VtkExtensionsParameters g_parameters;
bool g_autoLOD = true;
bool g_originalImageSampleDistance = true;
bool g_installed = false;
int g_lightCount = 3;

std::vector<ExitCallback>& ExitCallbacks() {
  static std::vector<ExitCallback> callbacks;
  return callbacks;
}

}  // namespace

void SetVtkExtensionsParameters(const VtkExtensionsParameters& parameters) {
  g_parameters = parameters;
  SetVolumeLineAlignment(parameters.AlignVolumes);
  SetVolumeBoxCentering(parameters.CenterPaddedVolumes);
}

void GetVtkExtensionsParameters(VtkExtensionsParameters& parameters) { parameters = g_parameters; }

void InitVtkExtensionsParameters(VtkExtensionsParameters& parameters) {
  parameters = VtkExtensionsParameters();
}

const VtkExtensionsParameters& CurrentVtkExtensionsParameters() { return g_parameters; }

bool GetAutoLODSwitch() { return g_autoLOD; }
bool GetOriginalImageSampleDistanceSwitch() { return g_originalImageSampleDistance; }
void SetCopiedSwitches(bool autoLOD, bool originalImageSampleDistance) {
  g_autoLOD = autoLOD;
  g_originalImageSampleDistance = originalImageSampleDistance;
}

bool IsVtkExtensionsInstalled() { return g_installed; }
void SetVtkExtensionsInstalled(bool installed) { g_installed = installed; }

void RegisterExitCallback(ExitCallback callback) {
  if (callback) ExitCallbacks().push_back(callback);
}

void RunExitCallbacks() {
  // Callbacks may register again (the curved image caches do on their next use): run a copy.
  std::vector<ExitCallback> callbacks;
  callbacks.swap(ExitCallbacks());
  for (ExitCallback callback : callbacks) {
    try {
      callback();
    } catch (...) {
    }
  }
}

void SetVtkExtensionsLightCount(int count) { g_lightCount = std::clamp(count, 1, 7); }
int GetVtkExtensionsLightCount() { return g_lightCount; }
void RecordVtkExtensionsLightCount(int count) { g_lightCount = std::clamp(count, 0, 10); }

}  // namespace VtkExtensionsAPI
