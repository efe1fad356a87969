// The render-window registry: per toolkit render window, the ray-cast mapper and compositing
// helper that last drew into it and the view window that hosts it; it watches the window's
// interactor for the mouse events that start a view change and marks the helper so that its
// next render casts again (the ray-cast image cache).
#pragma once

#include <cstdint>
#include <map>

#include "vtkext/SharedRegistries.h"

class vtkFixedPointVolumeRayCastMapper;
class vtkObject;
class vtkRenderWindow;

namespace VtkExtensionsAPI {

class RenderWindowsMapper {
 public:
  virtual ~RenderWindowsMapper() = default;

  std::map<vtkRenderWindow*, vtkFixedPointVolumeRayCastMapper*> WindowMappers;
  std::map<vtkRenderWindow*, vtkObject*> WindowHelpers;
  // Native id of the window that hosts a render window -> the render window last seen in it.
  std::map<uintptr_t, vtkRenderWindow*> ViewWindows;
};

class RenderWindowsMapperSingleton : public RenderWindowsMapper, public ILocker {
 public:
  // Creates the registry when absent (its constructor installs the two hooks).
  static RenderWindowsMapperSingleton* GetInstance();

  void Lock() override;
  void Unlock() override;

  bool IsRegisteredWindow(vtkRenderWindow* window) const;
  void RegisterViewWindow(uintptr_t id);
  bool IsViewWindowRegistered(uintptr_t id);
  vtkRenderWindow* GetViewRenderWindow(uintptr_t id);
  vtkObject* GetWindowHelper(vtkRenderWindow* window);
  // Called by render thread 0 of a cached render.
  void RegisterRayCaster(vtkFixedPointVolumeRayCastMapper* mapper, vtkObject* helper);
  // Marks the helper of the view window's render window (the core calls it before each render
  // of a view while the ray-cast cache is on).
  void MarkViewForUpdate(uintptr_t id);
  void AddWindowObserver(vtkRenderWindow* window, unsigned long eventId);
  void RemoveWindowObservers(vtkRenderWindow* window);

  std::map<vtkRenderWindow*, std::map<unsigned long, unsigned long>> WindowObservers;

 private:
  friend void ReleaseRenderWindowRegistry();

  RenderWindowsMapperSingleton();
  ~RenderWindowsMapperSingleton() override = default;
};

void ReleaseRenderWindowRegistry();

// Drops the cached ray-cast image of the window: the helper that last drew into it is marked,
// so that its next render casts again. Nothing for a window no ray caster drew into.
void ClearRenderWindowRayCastCache(vtkRenderWindow* window);
bool IsRenderWindowRegistryAbsent();
// The two hooks (also reachable through RenderWindowHooks.h).
void RegisterRenderWindow(vtkRenderWindow* window);
void UnregisterRenderWindow(vtkRenderWindow* window);

}  // namespace VtkExtensionsAPI
