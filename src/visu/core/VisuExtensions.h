// The toolkit extensions as the visualisation core holds them: each displayed volume keeps one
// reference, the first installs the extensions (as the settings ask) and the last one to go
// uninstalls them.
#pragma once

#include "vtkext/VtkExtensions.h"

namespace VisuExtensionsAPI {

// The core's own face of the extension set; constructing it installs the extensions.
class CVisuExtensions : public VtkExtensionsAPI::CVtkExtensions {
 public:
  ~CVisuExtensions() override;
};

}  // namespace VisuExtensionsAPI

// One live reference on the extensions: the count of live references rises by one while it
// exists; when the last one goes the extensions are uninstalled (exit callbacks, object
// factory, memory manager, render-window registry).
class CVtkExtensionsRef : public VisuExtensionsAPI::CVisuExtensions {
 public:
  CVtkExtensionsRef();
  ~CVtkExtensionsRef() override;
  CVtkExtensionsRef(const CVtkExtensionsRef&) = delete;
  CVtkExtensionsRef& operator=(const CVtkExtensionsRef&) = delete;
};
