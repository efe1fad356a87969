#include "appcore/params/VisuExtensionsSettings.h"

namespace ZenaraDental {
namespace {

VisuExtensionsBackend& Backend() {
  static VisuExtensionsBackend backend;
  return backend;
}

VisuExtensionsSettings& Applied() {
  static VisuExtensionsSettings applied;
  return applied;
}

}  // namespace

void SetVisuExtensionsBackend(const VisuExtensionsBackend& backend) { Backend() = backend; }

void GetVisuExtensionsParameters(VisuExtensionsSettings& settings) {
  if (Backend().get) {
    Backend().get(settings);
    return;
  }
  settings = VisuExtensionsSettings();
}

void SetVisuExtensionsParameters(const VisuExtensionsSettings& settings) {
  if (Backend().set) {
    Backend().set(settings);
    return;
  }
  Applied() = settings;
}

void ResetVisuExtensionsParameters(VisuExtensionsSettings& settings) {
  if (Backend().reset) {
    Backend().reset(settings);
    return;
  }
  settings = VisuExtensionsSettings();
  Applied() = settings;
}

VisuExtensionsSettings AppliedVisuExtensions() { return Applied(); }

}  // namespace ZenaraDental
