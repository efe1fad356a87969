#include "visu/core/VisuExtensions.h"

namespace {

// Written on the GUI thread only, like every other value of the extension set.
int g_liveReferences = 0;

}  // namespace

namespace VisuExtensionsAPI {

CVisuExtensions::~CVisuExtensions() = default;

}  // namespace VisuExtensionsAPI

CVtkExtensionsRef::CVtkExtensionsRef() { ++g_liveReferences; }

CVtkExtensionsRef::~CVtkExtensionsRef() {
  if (--g_liveReferences == 0) VtkExtensionsAPI::UninstallVtkExtensions();
}

