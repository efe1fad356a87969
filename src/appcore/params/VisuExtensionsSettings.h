// The rendering-extension settings of the visualisation core as the application sees them,
// and the seam through which they reach the running core. The program plugs the
// visualisation library's functions in at start-up; until then (and in tests) a process-wide
// record stands for the core.
#pragma once

#include <functional>

namespace ZenaraDental {

struct VisuExtensionsSettings {
  bool autoRegister = true;
  bool autoLOD = false;
  bool originalImageSampleDistance = false;
  bool nativeVisu = true;
  bool cacheRayCast = true;
  bool optimMinMax = true;
  bool optimNormalize = true;
  double sampleDistanceFactor = 1.0;
  bool draftMode = false;
};

struct VisuExtensionsBackend {
  // Fills the record with the core's built-in values.
  std::function<void(VisuExtensionsSettings&)> get;
  // Applies the record to the running core.
  std::function<void(const VisuExtensionsSettings&)> set;
  // Applies the built-in values and returns them.
  std::function<void(VisuExtensionsSettings&)> reset;
};

// Replaces the backend; an empty function keeps the process-wide record's behaviour.
void SetVisuExtensionsBackend(const VisuExtensionsBackend& backend);
void GetVisuExtensionsParameters(VisuExtensionsSettings& settings);
void SetVisuExtensionsParameters(const VisuExtensionsSettings& settings);
void ResetVisuExtensionsParameters(VisuExtensionsSettings& settings);
// What was last applied through the default backend.
VisuExtensionsSettings AppliedVisuExtensions();

}  // namespace ZenaraDental
