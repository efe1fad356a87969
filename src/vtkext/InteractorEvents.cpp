/*
 * Converts between view event numbers and names through one ordered table, and raises double
 * clicks on an interactor. The two lookups are inverse to each other for the table's entries and
 * for the user event at 1000, which lies outside the table. Raising a double click does not go
 * through the table: it stores the mouse and key state on the interactor and then invokes the
 * toolkit's own event.
 */
#include "vtkext/InteractorEvents.h"

#include <vtkCommand.h>
#include <vtkRenderWindowInteractor.h>

#include <cstring>

namespace VtkExtensionsAPI {
namespace {

// The position is the event number, so an entry inserted or moved renumbers those after it:
// LeftButtonDoublePressEvent is 18 and EnterEvent 20.
const char* const kViewEvents[] = {
    "NoEvent", "AnyEvent", "DeleteEvent", "StartEvent", "EndEvent", "RenderEvent",
    "ProgressEvent", "PickEvent", "StartPickEvent", "EndPickEvent", "AbortCheckEvent",
    "ExitEvent", "LeftButtonPressEvent", "LeftButtonReleaseEvent", "MiddleButtonPressEvent",
    "MiddleButtonReleaseEvent", "RightButtonPressEvent", "RightButtonReleaseEvent",
    "LeftButtonDoublePressEvent", "RightButtonDoublePressEvent", "EnterEvent", "LeaveEvent",
    "KeyPressEvent", "KeyReleaseEvent", "CharEvent", "ExposeEvent", "ConfigureEvent",
    "TimerEvent", "MouseMoveEvent", "MouseWheelForwardEvent", "MouseWheelBackwardEvent",
    "ResetCameraEvent", "ResetCameraClippingRangeEvent", "ModifiedEvent", "WindowLevelEvent",
    "StartWindowLevelEvent", "EndWindowLevelEvent", "ResetWindowLevelEvent", "SetOutputEvent",
    "ErrorEvent", "WarningEvent", "StartInteractionEvent", "InteractionEvent",
    "EndInteractionEvent", "EnableEvent", "DisableEvent", "CreateTimerEvent",
    "DestroyTimerEvent", "PlacePointEvent", "PlaceWidgetEvent", "CursorChangedEvent",
    "ExecuteInformationEvent", "RenderWindowMessageEvent", "WrongTagEvent",
    "StartAnimationCueEvent", "AnimationCueTickEvent", "EndAnimationCueEvent",
    "VolumeMapperRenderEndEvent", "VolumeMapperRenderProgressEvent",
    "VolumeMapperRenderStartEvent", "VolumeMapperComputeGradientsEndEvent",
    "VolumeMapperComputeGradientsProgressEvent", "VolumeMapperComputeGradientsStartEvent",
    "WidgetModifiedEvent", "WidgetValueChangedEvent", "WidgetActivateEvent",
    "ConnectionCreatedEvent", "ConnectionClosedEvent", "DomainModifiedEvent",
    "PropertyModifiedEvent", "UpdateEvent", "RegisterEvent", "UnRegisterEvent",
    "UpdateInformationEvent", "SelectionChangedEvent", "UpdatePropertyEvent",
    "ViewProgressEvent", "UpdateDataEvent", "CurrentChangedEvent"};
constexpr int kViewEventCount = sizeof(kViewEvents) / sizeof(kViewEvents[0]);
// Catches an added or lost entry at compile time, but not two that changed places.
static_assert(kViewEventCount == 79, "the view event list runs from 0 to 78");

}  // namespace

const char* ViewEventName(int number) {
  if (number >= 0 && number < kViewEventCount) return kViewEvents[number];
  if (number == 1000) return "UserEvent";
  return "NoEvent";
}

// An unknown name gives 0, the same answer as "NoEvent", so a caller cannot tell the two apart.
int ViewEventNumber(const std::string& name) {
  for (int i = 0; i < kViewEventCount; ++i)
    if (name == kViewEvents[i]) return i;
  return name == "UserEvent" ? 1000 : 0;
}

void RaiseDoubleClick(vtkRenderWindowInteractor* interactor, bool left, int x, int yFromTop,
                      bool control, bool shift, bool alt) {
  if (!interactor || !interactor->GetEnabled()) return;
  // State is stored before the event is invoked, because observers read it from the interactor. In
  // a window 480 high, 10 from the top becomes 480 - 10 - 1 = 469.
  interactor->SetEventInformationFlipY(x, yFromTop, control ? 1 : 0, shift ? 1 : 0, 0, 0);
  // The call above takes no Alt key. It is written even when not held, or an earlier value would
  // remain.
  interactor->SetAltKey(alt ? 1 : 0);
  interactor->InvokeEvent(left ? vtkCommand::LeftButtonDoubleClickEvent
                               : vtkCommand::RightButtonDoubleClickEvent,
                          nullptr);
}

}  // namespace VtkExtensionsAPI
