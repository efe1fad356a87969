/*
 * Forwards reading, applying and resetting of the settings to a replaceable backend, falling back
 * to the core function for each entry left empty, so a backend may replace just one of them.
 */
#include "appcore/params/VisuExtensionsSettings.h"

namespace ZenaraDental {
namespace {

VisuExtensionsBackend& Backend() {
  static VisuExtensionsBackend backend;
  return backend;
}

}  // namespace

void SetVisuExtensionsBackend(const VisuExtensionsBackend& backend) { Backend() = backend; }

void GetVisuExtensionsParameters(VisuExtensionsSettings& settings) {
  // The leading :: picks the core's function over this namespace's function of the same name.
  if (Backend().get)
    Backend().get(settings);
  else
    ::GetVisuExtensionsParameters(settings);
}

void SetVisuExtensionsParameters(const VisuExtensionsSettings& settings) {
  if (Backend().set)
    Backend().set(settings);
  else
    ::SetVisuExtensionsParameters(settings);
}

void ResetVisuExtensionsParameters(VisuExtensionsSettings& settings) {
  if (Backend().reset)
    Backend().reset(settings);
  else
    ::ResetVisuExtensionsParameters(settings);
}

// Asks the core directly, even while a backend is installed.
VisuExtensionsSettings AppliedVisuExtensions() {
  return ::CurrentVisuExtensionsParameters();
}

}  // namespace ZenaraDental
