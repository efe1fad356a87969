// The process-wide record and switches that steer the toolkit extensions (ray-cast image cache,
// shared gradients, sample distances, volume alignment), the factory's installed flag, the
// exit callbacks run at shut-down and the light count of the texture renderer.
#pragma once

#include <functional>

namespace VtkExtensionsAPI {

struct VtkExtensionsParameters {
  bool AutoRegister = true;
  bool AutoLOD = false;
  bool OriginalImageSampleDistance = false;
  bool NativeVisu = true;
  bool CacheRayCast = true;
  bool AlignVolumes = false;
  bool CenterPaddedVolumes = false;
  bool OptimMinMax = true;
  bool OptimNormalize = true;
  double SampleDistanceFactor = 1.0;
  bool DraftMode = false;
  int Reserved = 1;
};

// Stores every field and hands AlignVolumes / CenterPaddedVolumes to the volume switches.
void SetVtkExtensionsParameters(const VtkExtensionsParameters& parameters);
void GetVtkExtensionsParameters(VtkExtensionsParameters& parameters);
void InitVtkExtensionsParameters(VtkExtensionsParameters& parameters);
// The stored record (read directly by the renderers on every render).
const VtkExtensionsParameters& CurrentVtkExtensionsParameters();

// The two switches the set-up copies from the record (true until it runs).
bool GetAutoLODSwitch();
bool GetOriginalImageSampleDistanceSwitch();
void SetCopiedSwitches(bool autoLOD, bool originalImageSampleDistance);

bool IsVtkExtensionsInstalled();
void SetVtkExtensionsInstalled(bool installed);

typedef void (*ExitCallback)();
// A null callback is ignored.
void RegisterExitCallback(ExitCallback callback);
// Runs every callback in registration order (one that throws does not stop the others), then
// empties the list.
void RunExitCallbacks();

// Clamped to 1..7.
void SetVtkExtensionsLightCount(int count);
int GetVtkExtensionsLightCount();
// The texture renderer records the number of lights it gathered (0..10) without the clamp.
void RecordVtkExtensionsLightCount(int count);

}  // namespace VtkExtensionsAPI
