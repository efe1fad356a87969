/*
 * Copies preset values between a Rendering and a RealistController, found by a dynamic_cast that
 * also turns away null. The Set overloads compare opacity, gradient, colours or limits with the
 * controller's before writing them and call Update after the writes, while Get rebuilds the class
 * list from the classes the controller reports. Limits are percentages in the Rendering and
 * fractions in the controller.
 */
#include "presets/Binding.h"

#include <cmath>

#include "presets/IController.h"

namespace R3D {
namespace Binding {

namespace {
// The unset mark -1 fails this test, and so does NaN; 0 counts as set.
bool IsSet(double value) { return value >= 0.0; }
}  // namespace

// The tolerance is absolute: from 16 upwards neighbouring doubles lie further apart than this, so
// such values must match exactly.
bool ApproxEqual(double a, double b) { return std::fabs(a - b) <= 2.220446049250313e-15; }

bool ApproxEqual4(const double a[4], const double b[4]) {
  for (int i = 0; i < 4; ++i)
    if (!ApproxEqual(a[i], b[i])) return false;
  return true;
}

bool Set(IController* base, const Container::Rendering& rendering) {
  auto* controller = dynamic_cast<RealistController*>(base);
  if (!controller) return false;
  const Container::ColorSet& set = rendering.colorSet;
  bool changed = false;
  if (IsSet(set.Opacity) && !ApproxEqual(set.Opacity, controller->GetOpacity())) {
    controller->SetOpacity(set.Opacity, false);
    changed = true;
  }
  if (IsSet(set.Gradient) && !ApproxEqual(set.Gradient, controller->GetGradient())) {
    controller->SetGradient(set.Gradient, false);
    changed = true;
  }
  for (const Container::AnatomicClass& c : set.classes) {
    // Stays at -1 if the controller fills in nothing, which differs from any set colour, so the
    // class is then written.
    double current[4] = {-1.0, -1.0, -1.0, -1.0};
    controller->GetClassColor(c.type, current);
    const double wanted[4] = {c.H, c.S, c.V, c.A};
    if (IsSet(c.H) && IsSet(c.S) && IsSet(c.V) && !ApproxEqual4(wanted, current)) {
      controller->SetClassColor(c.type, wanted);
      changed = true;
    }
  }
  // The name and key of a chosen colour set are the model's to keep (the analysis stores them).
  if (!set.Id.empty()) {
    controller->SetColorSetName(set.Name);
    controller->SetColorSetId(set.Id);
  }
  const Container::LightParameters& light = set.light;
  // Light goes over as a group of four or not at all, without a comparison, and this Update also
  // covers the changes above.
  if (IsSet(light.Ambient) && IsSet(light.Diffu) && IsSet(light.Specular) &&
      IsSet(light.SuperSpecular)) {
    controller->SetLightParameters(light);
    controller->Update();
    return true;
  }
  if (changed) controller->Update();
  return true;
}

bool Set(IController* base, const Container::Rendering& rendering, ClassLimitsTag) {
  auto* controller = dynamic_cast<RealistController*>(base);
  if (!controller) return false;
  bool changed = false;
  for (const Container::AnatomicClass& c : rendering.colorSet.classes) {
    if (!IsSet(c.Min) || !IsSet(c.Max)) continue;
    // Unfilled limits become -100 below and match no set value. A Min of 25 is compared with 0.25
    // * 100 and stored as 0.25.
    double min = -1.0, max = -1.0;
    controller->GetClassLimits(c.type, min, max);
    if (ApproxEqual(c.Min, min * 100.0) && ApproxEqual(c.Max, max * 100.0)) continue;
    controller->SetClassLimits(c.type, c.Min / 100.0, c.Max / 100.0);
    changed = true;
  }
  if (changed) controller->Update();
  return true;
}

bool Get(IController* base, Container::Rendering& rendering) {
  auto* controller = dynamic_cast<RealistController*>(base);
  if (!controller) return false;
  Container::ColorSet& set = rendering.colorSet;
  set.Gradient = controller->GetGradient();
  set.Opacity = controller->GetOpacity();
  set.classes.clear();
  std::vector<Container::AnatomicClassType> types;
  controller->GetClasses(types);
  for (Container::AnatomicClassType type : types) {
    Container::AnatomicClass c(type);
    double v[4] = {-1.0, -1.0, -1.0, -1.0};
    controller->GetClassColor(type, v);
    // A colour is taken only when complete; otherwise the class is still listed, with its colour
    // unset.
    if (IsSet(v[0]) && IsSet(v[1]) && IsSet(v[2]) && IsSet(v[3])) {
      c.H = v[0];
      c.S = v[1];
      c.V = v[2];
      c.A = v[3];
    }
    double min = -1.0, max = -1.0;
    controller->GetClassLimits(type, min, max);
    if (IsSet(min) && IsSet(max)) {
      c.Min = min * 100.0;
      c.Max = max * 100.0;
    }
    set.classes.push_back(c);
  }
  controller->GetLightParameters(set.light);
  return true;
}

}  // namespace Binding
}  // namespace R3D
