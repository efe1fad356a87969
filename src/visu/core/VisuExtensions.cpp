#include "visu/core/VisuExtensions.h"

#include "visu/core/VisuObserver.h"
#include "vtkext/RenderWindowHooks.h"

namespace {

// Written on the GUI thread only, like every other value of the extension set.
int g_liveReferences = 0;

}  // namespace

namespace VisuExtensionsAPI {

CVisuExtensions::~CVisuExtensions() = default;

}  // namespace VisuExtensionsAPI

CVtkExtensionsRef::CVtkExtensionsRef() {
  ++g_liveReferences;
  // The ray-cast strategies report their renders' start, progress and end to the core's
  // observer, which tells the application.
  VtkExtensionsAPI::SetRenderProgressObserver(CVisuObserver::GetInstance());
}

CVtkExtensionsRef::~CVtkExtensionsRef() {
  if (--g_liveReferences == 0) {
    VtkExtensionsAPI::SetRenderProgressObserver(nullptr);
    VtkExtensionsAPI::UninstallVtkExtensions();
  }
}

