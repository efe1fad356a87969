// The rendering-extension settings of the visualisation core as the application sees them:
// the core's own record and entry points, through one seam that a test may replace.
#pragma once

#include "visu/core/CVisuInterface.h"

#include <functional>

namespace ZenaraDental {

using VisuExtensionsSettings = ::VisuExtensionsParameters;

struct VisuExtensionsBackend {
  // Fills the record with the core's built-in values.
  std::function<void(VisuExtensionsSettings&)> get;
  // Applies the record to the running core.
  std::function<void(const VisuExtensionsSettings&)> set;
  // Applies the built-in values and returns them.
  std::function<void(VisuExtensionsSettings&)> reset;
};

// Replaces the backend; an empty function calls the visualisation core (whose entry points are global).
void SetVisuExtensionsBackend(const VisuExtensionsBackend& backend);
void GetVisuExtensionsParameters(VisuExtensionsSettings& settings);
void SetVisuExtensionsParameters(const VisuExtensionsSettings& settings);
void ResetVisuExtensionsParameters(VisuExtensionsSettings& settings);
// The settings in force in the core.
VisuExtensionsSettings AppliedVisuExtensions();

}  // namespace ZenaraDental
