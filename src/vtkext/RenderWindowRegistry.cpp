/*
 * Keeps one lazily created registry that links render windows to the helper that last drew into
 * them, so that mouse events or a direct call can mark that helper for a new cast. A window is
 * first registered, then RegisterRayCaster fills in its mapper and helper and attaches the
 * observers, and UnregisterRenderWindow undoes this. One recursive mutex guards the instance and
 * its maps.
 */
#include "vtkext/RenderWindowRegistry.h"

#include <vtkCommand.h>
#include <vtkFixedPointVolumeRayCastMapper.h>
#include <vtkRenderWindow.h>
#include <vtkRenderWindowInteractor.h>

#include <mutex>

#include "vtkext/RenderWindowHooks.h"

namespace VtkExtensionsAPI {
namespace {

// Recursive because locked methods call each other: RegisterRayCaster holds the lock while
// AddWindowObserver takes it again.
std::recursive_mutex& RegistryMutex() {
  static std::recursive_mutex mutex;
  return mutex;
}

RenderWindowsMapperSingleton*& Instance() {
  static RenderWindowsMapperSingleton* instance = nullptr;
  return instance;
}

// The mouse events that start a change of the 3D view.
const unsigned long kWatchedEvents[] = {vtkCommand::LeftButtonPressEvent,
                                        vtkCommand::RightButtonPressEvent,
                                        vtkCommand::MouseWheelForwardEvent,
                                        vtkCommand::MouseWheelBackwardEvent};

class RenderWindowsCommand : public vtkCommand {
 public:
  static RenderWindowsCommand* New() { return new RenderWindowsCommand; }
  void Execute(vtkObject* caller, unsigned long eventId, void*) override {
    auto* interactor = vtkRenderWindowInteractor::SafeDownCast(caller);
    if (!interactor) return;
    vtkRenderWindow* window = interactor->GetRenderWindow();
    RenderWindowsMapperSingleton* registry = RenderWindowsMapperSingleton::GetInstance();
    vtkObject* helper = registry->GetWindowHelper(window);
    // The maps hold bare pointers without a reference, so a helper is checked against the ray-cast
    // helper registry before it is marked.
    if (!helper || !IsRayCastHelperRegistered(helper)) return;
    for (unsigned long watched : kWatchedEvents) {
      if (eventId == watched) {
        MarkRayCastHelperUpdate(helper);
        return;
      }
    }
  }
};

}  // namespace

// Runs inside GetInstance, under the lock. Until the first GetInstance call the hooks are not
// installed from here.
RenderWindowsMapperSingleton::RenderWindowsMapperSingleton() {
  SetRegisterRenderWindowHook(&RegisterRenderWindow);
  SetUnregisterRenderWindowHook(&UnregisterRenderWindow);
}

RenderWindowsMapperSingleton* RenderWindowsMapperSingleton::GetInstance() {
  std::lock_guard<std::recursive_mutex> lock(RegistryMutex());
  if (!Instance()) Instance() = new RenderWindowsMapperSingleton();
  return Instance();
}

// The hooks stay installed after this: a later register call creates a fresh, empty registry,
// while an unregister call finds none and returns.
void ReleaseRenderWindowRegistry() {
  std::lock_guard<std::recursive_mutex> lock(RegistryMutex());
  delete Instance();
  Instance() = nullptr;
}

bool IsRenderWindowRegistryAbsent() {
  std::lock_guard<std::recursive_mutex> lock(RegistryMutex());
  return Instance() == nullptr;
}

// Lets a caller hold the registry over several calls. Each Lock needs an Unlock on the same
// thread; the methods can still be called in between, as the mutex is recursive.
void RenderWindowsMapperSingleton::Lock() { RegistryMutex().lock(); }
void RenderWindowsMapperSingleton::Unlock() { RegistryMutex().unlock(); }

// Takes no lock itself; the callers here already hold it.
bool RenderWindowsMapperSingleton::IsRegisteredWindow(vtkRenderWindow* window) const {
  return WindowMappers.count(window) != 0;
}

void RegisterRenderWindow(vtkRenderWindow* window) {
  if (!window) return;
  RenderWindowsMapperSingleton* registry = RenderWindowsMapperSingleton::GetInstance();
  std::lock_guard<std::recursive_mutex> lock(RegistryMutex());
  if (!registry->IsRegisteredWindow(window)) {
    // Null entries mark the window as known before any mapper has drawn. A repeated call keeps the
    // mapper and helper already stored.
    registry->WindowMappers[window] = nullptr;
    registry->WindowHelpers[window] = nullptr;
  }
}

void UnregisterRenderWindow(vtkRenderWindow* window) {
  // Tested first because GetInstance would otherwise create a registry just to remove from it.
  if (IsRenderWindowRegistryAbsent()) return;
  RenderWindowsMapperSingleton* registry = RenderWindowsMapperSingleton::GetInstance();
  std::lock_guard<std::recursive_mutex> lock(RegistryMutex());
  if (!window || !registry->IsRegisteredWindow(window)) return;
  // Needs a live window, since it asks it for its interactor; call this before the window is
  // destroyed.
  registry->RemoveWindowObservers(window);
  registry->WindowMappers.erase(window);
  registry->WindowHelpers.erase(window);
}

void RenderWindowsMapperSingleton::RegisterViewWindow(uintptr_t id) {
  std::lock_guard<std::recursive_mutex> lock(RegistryMutex());
  // The render window stays null until RegisterRayCaster finds one with this parent id. An id
  // already present keeps its window.
  ViewWindows.emplace(id, nullptr);
}

bool RenderWindowsMapperSingleton::IsViewWindowRegistered(uintptr_t id) {
  std::lock_guard<std::recursive_mutex> lock(RegistryMutex());
  return ViewWindows.count(id) != 0;
}

vtkRenderWindow* RenderWindowsMapperSingleton::GetViewRenderWindow(uintptr_t id) {
  std::lock_guard<std::recursive_mutex> lock(RegistryMutex());
  auto found = ViewWindows.find(id);
  return found == ViewWindows.end() ? nullptr : found->second;
}

vtkObject* RenderWindowsMapperSingleton::GetWindowHelper(vtkRenderWindow* window) {
  std::lock_guard<std::recursive_mutex> lock(RegistryMutex());
  auto found = WindowHelpers.find(window);
  return found == WindowHelpers.end() ? nullptr : found->second;
}

void RenderWindowsMapperSingleton::RegisterRayCaster(vtkFixedPointVolumeRayCastMapper* mapper,
                                                     vtkObject* helper) {
  if (!mapper) return;
  vtkRenderWindow* window = mapper->GetRenderWindow();
  std::lock_guard<std::recursive_mutex> lock(RegistryMutex());
  // Ignores windows that were not registered beforehand, so a late render cannot bring back an
  // unregistered window.
  if (!window || !IsRegisteredWindow(window)) return;
  const uintptr_t id = reinterpret_cast<uintptr_t>(window->GetGenericParentId());
  auto view = ViewWindows.find(id);
  // Only ids announced through RegisterViewWindow are linked; other parents are not added.
  if (view != ViewWindows.end()) view->second = window;
  WindowMappers[window] = mapper;
  WindowHelpers[window] = helper;
  // Repeated on each call at little cost, as events already observed are skipped. It also picks up
  // an interactor that was set after an earlier call.
  for (unsigned long eventId : kWatchedEvents) AddWindowObserver(window, eventId);
}

void RenderWindowsMapperSingleton::MarkViewForUpdate(uintptr_t id) {
  if (id == 0) return;
  // An unknown id yields a null window, which has no helper, so nothing is marked. The window
  // pointer serves just as a map key here.
  vtkObject* helper = GetWindowHelper(GetViewRenderWindow(id));
  if (helper && IsRayCastHelperRegistered(helper)) MarkRayCastHelperUpdate(helper);
}

void ClearRenderWindowRayCastCache(vtkRenderWindow* window) {
  if (!window) return;
  vtkObject* helper = RenderWindowsMapperSingleton::GetInstance()->GetWindowHelper(window);
  if (helper && IsRayCastHelperRegistered(helper)) MarkRayCastHelperUpdate(helper);
}

void RenderWindowsMapperSingleton::AddWindowObserver(vtkRenderWindow* window,
                                                     unsigned long eventId) {
  std::lock_guard<std::recursive_mutex> lock(RegistryMutex());
  if (!window || !window->GetInteractor()) return;
  auto& tags = WindowObservers[window];
  // One observer per window and event, however often the window is drawn.
  if (tags.count(eventId)) return;
  RenderWindowsCommand* command = RenderWindowsCommand::New();
  // VTK calls higher priorities first, so at 1000 the helper is marked before default-priority
  // handlers react to the event and perhaps render.
  tags[eventId] = window->GetInteractor()->AddObserver(eventId, command, 1000.0f);
  // The interactor keeps its own reference, so the one from New is dropped.
  command->Delete();
}

void RenderWindowsMapperSingleton::RemoveWindowObservers(vtkRenderWindow* window) {
  std::lock_guard<std::recursive_mutex> lock(RegistryMutex());
  auto found = WindowObservers.find(window);
  if (found == WindowObservers.end()) return;
  // Without an interactor only the stored tags are dropped. Erasing them lets AddWindowObserver
  // attach again later.
  if (vtkRenderWindowInteractor* interactor = window->GetInteractor()) {
    for (const auto& tag : found->second) interactor->RemoveObserver(tag.second);
  }
  WindowObservers.erase(found);
}

}  // namespace VtkExtensionsAPI
