/*
 * Passes the calls of a user interface or other client on to the parameters of one model, turning
 * class types into indexes from 0 on the way. The setters of global values end in the model's
 * OnModelChanged, which gets the kind of change and the render flag and supplies the return value.
 * The setters of class colours, class limits, light, name and id only store; a caller changes as
 * many of them as it needs and then calls Update to announce them together.
 */
#include "presets/RealistControllerImpl.h"

#include "presets/RealistModel.h"
#include "presets/RealistParameters.h"

namespace R3D {

namespace {
// Returned by the two class setters for a type out of range; distinct from the 0 and 1 they
// otherwise give.
constexpr int32_t kBadType = 6;
// Guards the index arithmetic below: a type under kClassSkin would make `type - 1` leave the range
// of class indexes.
bool IsClassType(Container::AnatomicClassType type) {
  return type >= Container::kClassSkin && type <= Container::kClassAmalgam;
}
}  // namespace

int32_t RealistControllerImpl::Reset(bool render) {
  m_model.GetParameters().SetOpacity(1.0);
  return m_model.OnModelChanged(kChangeAll, render);
}

double RealistControllerImpl::GetFirstTFpoint() { return m_model.GetParameters().GetFirstTFPoint(); }

int32_t RealistControllerImpl::SetFirstTFpoint(double, bool render) {
  return m_model.OnModelChanged(kChangeTransferFunction, render);
}

double RealistControllerImpl::GetSecondTFpoint() {
  return m_model.GetParameters().GetSecondTFPoint();
}

int32_t RealistControllerImpl::SetSecondTFpoint(double, bool render) {
  return m_model.OnModelChanged(kChangeTransferFunction, render);
}

double RealistControllerImpl::GetGradient() { return m_model.GetParameters().GetGradient(); }

int32_t RealistControllerImpl::SetGradient(double value, bool render) {
  m_model.GetParameters().SetGradient(value);
  return m_model.OnModelChanged(kChangeGradient, render);
}

double RealistControllerImpl::GetOpacity() { return m_model.GetParameters().GetOpacity(); }

int32_t RealistControllerImpl::SetOpacity(double value, bool render) {
  m_model.GetParameters().SetOpacity(value);
  return m_model.OnModelChanged(kChangeOpacity, render);
}

// Leaves `hsva` as it was when the type is out of range or there is no colour to read, so callers
// should fill it beforehand.
void RealistControllerImpl::GetClassColor(Container::AnatomicClassType type, double hsva[4]) {
  if (!IsClassType(type)) return;
  double value[4];
  if (m_model.GetParameters().GetClassColor(type - 1, value))
    for (int i = 0; i < 4; ++i) hsva[i] = value[i];
}

// Gives 1 when the colour was stored, whereas SetClassLimits gives 0 when it is done.
int32_t RealistControllerImpl::SetClassColor(Container::AnatomicClassType type,
                                             const double hsva[4]) {
  if (!IsClassType(type)) return kBadType;
  return m_model.GetParameters().SetClassColor(type - 1, hsva) ? 1 : 0;
}

// A class lies between two neighbouring boundaries: type 3 has its minimum at boundary 2 and its
// maximum at boundary 3.
void RealistControllerImpl::GetClassLimits(Container::AnatomicClassType type, double& min,
                                           double& max) {
  if (!IsClassType(type)) {
    min = max = -1.0;
    return;
  }
  min = m_model.GetParameters().GetClassLimit(type - 1);
  max = m_model.GetParameters().GetClassLimit(type);
}

// Boundaries are shared, so the maximum set for type 3 is also the minimum of type 4.
int32_t RealistControllerImpl::SetClassLimits(Container::AnatomicClassType type, double min,
                                              double max) {
  if (!IsClassType(type)) return kBadType;
  m_model.GetParameters().SetClassLimit(type - 1, min);
  m_model.GetParameters().SetClassLimit(type, max);
  return 0;
}

// Always asks for rendering, unlike the setters, which leave that to their caller.
int32_t RealistControllerImpl::Update() { return m_model.OnModelChanged(kChangeAll, true); }

void RealistControllerImpl::GetClasses(std::vector<Container::AnatomicClassType>& types) {
  types = {Container::kClassSkin,   Container::kClassFlesh,  Container::kClassBone,
           Container::kClassDentin, Container::kClassEnamel, Container::kClassAmalgam};
}

void RealistControllerImpl::GetColorSetName(std::string& name) {
  name = m_model.GetParameters().GetName();
}

void RealistControllerImpl::GetColorSetId(std::string& id) { id = m_model.GetParameters().GetId(); }

void RealistControllerImpl::SetColorSetId(const std::string& id) {
  m_model.GetParameters().SetId(id);
}

void RealistControllerImpl::SetColorSetName(const std::string& name) {
  m_model.GetParameters().SetName(name);
}

// Hands back the argument itself, not values read again from the parameters.
Container::LightParameters RealistControllerImpl::SetLightParameters(
    const Container::LightParameters& light) {
  m_model.GetParameters().SetLightParameters(light);
  return light;
}

void RealistControllerImpl::GetLightParameters(Container::LightParameters& light) {
  light = m_model.GetParameters().GetLightParameters();
}

}  // namespace R3D
