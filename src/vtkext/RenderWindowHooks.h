// The two process-wide hooks through which the 3D strategies tell the render-window registry
// that a ray-cast mapper starts drawing into a window, or is released, without linking to it.
#pragma once

class vtkRenderWindow;
class vtkCommand;

namespace VtkExtensionsAPI {

typedef void (*RenderWindowHook)(vtkRenderWindow* window);

void SetRegisterRenderWindowHook(RenderWindowHook hook);
void SetUnregisterRenderWindowHook(RenderWindowHook hook);
RenderWindowHook GetUnregisterRenderWindowHook();

// The command observing a ray-cast mapper's render start: hands the mapper's render window to
// the register hook. The caller owns the returned reference.
vtkCommand* NewRenderEvent();

// The process-wide observer of the mappers' render progress events (the visualisation core's);
// null (the default) adds none.
void SetRenderProgressObserver(vtkCommand* observer);
vtkCommand* GetRenderProgressObserver();

}  // namespace VtkExtensionsAPI
