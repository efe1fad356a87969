/*
 * Keeps the hooks and the progress observer in process-wide variables, and supplies a command that
 * passes a mapper's window to the register hook. Both hooks start null, so a caller fetching the
 * unregister hook must test it.
 */
#include "vtkext/RenderWindowHooks.h"

#include <vtkCommand.h>
#include <vtkFixedPointVolumeRayCastMapper.h>
#include <vtkSmartPointer.h>

namespace VtkExtensionsAPI {
namespace {

RenderWindowHook g_register = nullptr;
RenderWindowHook g_unregister = nullptr;

vtkSmartPointer<vtkCommand>& ProgressObserver() {
  // Built on first use. The smart pointer holds a reference until another observer or null
  // replaces it.
  static vtkSmartPointer<vtkCommand> observer;
  return observer;
}

class VtkExtensionsRenderEvent : public vtkCommand {
 public:
  static VtkExtensionsRenderEvent* New() { return new VtkExtensionsRenderEvent; }
  void Execute(vtkObject* caller, unsigned long, void*) override {
    // The class check makes the cast below valid.
    if (!caller || !caller->IsA("vtkFixedPointVolumeRayCastMapper")) return;
    vtkRenderWindow* window = static_cast<vtkFixedPointVolumeRayCastMapper*>(caller)->GetRenderWindow();
    if (window && g_register) g_register(window);
  }
};

}  // namespace

void SetRegisterRenderWindowHook(RenderWindowHook hook) { g_register = hook; }
void SetUnregisterRenderWindowHook(RenderWindowHook hook) { g_unregister = hook; }
RenderWindowHook GetUnregisterRenderWindowHook() { return g_unregister; }

vtkCommand* NewRenderEvent() { return VtkExtensionsRenderEvent::New(); }

void SetRenderProgressObserver(vtkCommand* observer) { ProgressObserver() = observer; }
vtkCommand* GetRenderProgressObserver() { return ProgressObserver(); }

}  // namespace VtkExtensionsAPI
