// Moves the values of a Rendering into the controller of the realistic model and back. Only
// values that are set (>= 0) and differ from the controller's are applied; a batch ends with
// one Update. All three answer false for a null controller or one of another kind.
#pragma once

#include "presets/Containers.h"

namespace R3D {

class IController;

namespace Binding {

// Selects the class-limits overload of Set.
struct ClassLimitsTag {};
constexpr ClassLimitsTag kClassLimits{};

// Global opacity, gradient, class colours and light.
bool Set(IController* controller, const Container::Rendering& rendering);
// Min and Max of the classes, in percent.
bool Set(IController* controller, const Container::Rendering& rendering, ClassLimitsTag);
// Opacity, gradient, colours, limits (percent) and light of the controller; the name, Id and
// Name of the rendering stay.
bool Get(IController* controller, Container::Rendering& rendering);

bool ApproxEqual(double a, double b);
bool ApproxEqual4(const double a[4], const double b[4]);

}  // namespace Binding
}  // namespace R3D
