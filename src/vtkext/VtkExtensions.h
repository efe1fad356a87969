// Set-up of the extension set: the object factory that answers the toolkit's requests for the
// fixed-point ray caster and its compositing helpers with the changed classes, the install and
// release operations, and the object whose construction installs everything.
#pragma once

#include <vtkObjectFactory.h>

namespace VtkExtensionsAPI {

class vtkObjectFactoryEx : public vtkObjectFactory {
 public:
  static vtkObjectFactoryEx* New();
  vtkTypeMacro(vtkObjectFactoryEx, vtkObjectFactory);
  const char* GetVTKSourceVersion() override { return "vtk version 5.4.2"; }
  const char* GetDescription() override { return "Extends VTK Default Factory"; }

 protected:
  vtkObjectFactoryEx();
  ~vtkObjectFactoryEx() override = default;

 private:
  vtkObjectFactoryEx(const vtkObjectFactoryEx&) = delete;
  void operator=(const vtkObjectFactoryEx&) = delete;
};

// Constructing it copies the level-of-detail and sample-distance switches from the parameters
// and, with AutoRegister, creates the render-window registry and installs the factory.
class CVtkExtensions {
 public:
  CVtkExtensions();
  virtual ~CVtkExtensions() = default;
};

void InstallVtkExtensionsFactory();
void RegisterVtkExtensionsFactory();
void UninstallVtkExtensionsFactory();
vtkObjectFactoryEx* GetVtkObjectFactoryEx();
// Uninstalls the factory and releases the memory manager.
void ReleaseVtkExtensions();
// The shut-down sequence of the visualisation core: exit callbacks, release, registry deletion.
void ShutdownVtkExtensions();
// The same sequence, run when the last holder of the extensions lets them go.
void UninstallVtkExtensions();

}  // namespace VtkExtensionsAPI
