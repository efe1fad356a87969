/*
 * Makes the toolkit build this library's ray caster and compositing helpers where its own are
 * requested, through a table of overrides held by one object factory. The functions share that
 * lazily made factory and an installed flag: installing registers the factory once, uninstalling
 * takes it out and frees it. Shutting down runs the exit callbacks, then the release, then drops
 * the render-window registry.
 */
#include "vtkext/VtkExtensions.h"

#include <vtkVersion.h>

#include "vtkext/ExtensionParameters.h"
#include "vtkext/FixedPointRayCastMapperEx.h"
#include "vtkext/MemoryManager.h"
#include "vtkext/Pipeline3DHelper.h"
#include "vtkext/RenderWindowRegistry.h"
#include "vtkext/TiledCompositeHelpers.h"

#include "image/ZDVolume.h"

namespace VtkExtensionsAPI {
namespace {

// Owned here: made on demand by GetVtkObjectFactoryEx and deleted by
// UninstallVtkExtensionsFactory.
vtkObjectFactoryEx* g_factory = nullptr;

// Gives each class a plain function whose address fits the override table. The caller owns the
// returned object, as with New.
template <class T>
vtkObject* CreateChecked() {
  vtkObject* object = T::New();
  if (object && !object->IsA("vtkObject")) {
    object->Delete();
    return nullptr;
  }
  return object;
}

// The overrides registered by the factory: class asked for, override class, creator.
struct OverrideRow {
  const char* requested;
  const char* overrideName;
  const char* description;
  // This function decides which class is built; overrideName does not.
  vtkObject* (*create)();
};

const OverrideRow kOverrides[] = {
    {"vtkFixedPointVolumeRayCastMapper", "vtkFixedPointVolumeRayCastMapperEx",
     "Override vtkFixedPointVolumeRayCastMapper with vtkFixedPointVolumeRayCastMapperEx",
     &CreateChecked<vtkFixedPointVolumeRayCastMapperEx>},
    {"vtkFixedPointVolumeRayCastCompositeHelper", "vtkFixedPointVolumeRayCastCompositeHelperEx",
     "Override vtkFixedPointVolumeRayCastCompositeHelper with "
     "vtkFixedPointVolumeRayCastCompositeHelperEx",
     &CreateChecked<vtkFixedPointVolumeRayCastCompositeHelperEx>},
    {"vtkFixedPointVolumeRayCastCompositeShadeHelper",
     "vtkFixedPointVolumeRayCastCompositeShadeHelperEx",
     "Override vtkFixedPointVolumeRayCastCompositeShadeHelper with "
     "vtkFixedPointVolumeRayCastCompositeShadeHelperEx",
     &CreateChecked<vtkFixedPointVolumeRayCastCompositeShadeHelperEx>},
    {"vtkFixedPointVolumeRayCastCompositeGOHelper",
     "vtkFixedPointVolumeRayCastCompositeGOHelperEx",
     "Override vtkFixedPointVolumeRayCastCompositeGOHelper with "
     "vtkFixedPointVolumeRayCastCompositeGOHelperEx",
     &CreateChecked<vtkFixedPointVolumeRayCastCompositeGoHelperEx>},
    {"vtkFixedPointVolumeRayCastCompositeGOShadeHelper",
     "vtkFixedPointVolumeRayCastCompositeGOShadeHelperEx",
     "Override vtkFixedPointVolumeRayCastCompositeGOShadeHelper with "
     "vtkFixedPointVolumeRayCastCompositeGOShadeHelperEx",
     &CreateChecked<vtkFixedPointVolumeRayCastCompositeGoShadeHelperEx>},
};

}  // namespace

vtkObjectFactoryEx* vtkObjectFactoryEx::New() {
  // Registered factories get the first chance to supply the object. One of another type is
  // released, and the class is then constructed directly.
  if (vtkObject* made = vtkObjectFactory::CreateInstance("vtkObjectFactoryEx")) {
    if (auto* factory = vtkObjectFactoryEx::SafeDownCast(made)) return factory;
    made->Delete();
  }
  auto* factory = new vtkObjectFactoryEx;
  factory->InitializeObjectBase();
  return factory;
}

vtkObjectFactoryEx::vtkObjectFactoryEx() {
  for (const OverrideRow& row : kOverrides)
    RegisterOverride(row.requested, row.overrideName, row.description, 1, row.create);
}

// The pointer is borrowed: callers must not Delete it or keep it past an uninstall, after which
// the next call makes a new factory.
vtkObjectFactoryEx* GetVtkObjectFactoryEx() {
  if (!g_factory) g_factory = vtkObjectFactoryEx::New();
  return g_factory;
}

void InstallVtkExtensionsFactory() {
  // Once the flag is set, also by RegisterVtkExtensionsFactory, the call ends here and the two
  // volume settings below are not applied again.
  if (IsVtkExtensionsInstalled()) return;
  vtkObjectFactory::RegisterFactory(GetVtkObjectFactoryEx());
  SetVtkExtensionsInstalled(true);
  const VtkExtensionsParameters& parameters = CurrentVtkExtensionsParameters();
  SetVolumeLineAlignment(parameters.AlignVolumes);
  SetVolumeBoxCentering(parameters.CenterPaddedVolumes);
}

void RegisterVtkExtensionsFactory() {
  if (!IsVtkExtensionsInstalled()) vtkObjectFactory::RegisterFactory(GetVtkObjectFactoryEx());
  SetVtkExtensionsInstalled(true);
}

void UninstallVtkExtensionsFactory() {
  if (IsVtkExtensionsInstalled() && g_factory) {
    // The toolkit's list holds its own reference, which UnRegisterFactory drops; Delete then gives
    // up the one from New.
    vtkObjectFactory::UnRegisterFactory(g_factory);
    g_factory->Delete();
    g_factory = nullptr;
  }
  SetVtkExtensionsInstalled(false);
}

void ReleaseVtkExtensions() {
  // The memory manager is released even when no factory was installed.
  if (IsVtkExtensionsInstalled()) UninstallVtkExtensionsFactory();
  ReleaseMemoryManager();
}

void ShutdownVtkExtensions() {
  // Callbacks come first, before this sequence takes away the factory, the memory manager and the
  // registry.
  RunExitCallbacks();
  ReleaseVtkExtensions();
  // Deleted under the registry's own lock.
  ReleaseRenderWindowRegistry();
}

void UninstallVtkExtensions() { ShutdownVtkExtensions(); }

CVtkExtensions::CVtkExtensions() {
  const VtkExtensionsParameters& parameters = CurrentVtkExtensionsParameters();
  // The switches are copied even with AutoRegister off, but the volume alignment and centring are
  // not, because InstallVtkExtensionsFactory applies those.
  SetCopiedSwitches(parameters.AutoLOD, parameters.OriginalImageSampleDistance);
  if (parameters.AutoRegister) {
    RenderWindowsMapperSingleton::GetInstance();
    InstallVtkExtensionsFactory();
  }
}

}  // namespace VtkExtensionsAPI
