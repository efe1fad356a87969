/*
 * Keeps light models in a map by index and passes change notices on to an observer that may be
 * null.
 */
#include "presets/BasicModel.h"

#include "processing/VolumeFilter.h"

namespace R3D {

BasicModel::BasicModel(const std::string& name, int32_t version, IModelObserver* observer)
    : m_observer(observer), m_name(name), m_version(version) {}

BasicModel::~BasicModel() { m_lights.clear(); }

ILightModel* BasicModel::GetLight(int32_t index) const {
  // A find, unlike operator[], adds no null entry for an unknown index.
  const auto found = m_lights.find(index);
  return found == m_lights.end() ? nullptr : found->second;
}

bool BasicModel::SetLight(int32_t index, ILightModel* light) {
  m_lights[index] = light;
  return true;
}

int32_t BasicModel::OnModelChanged(int32_t code, bool render) {
  return m_observer ? m_observer->OnModelChanged(code, render) : 0;
}

}  // namespace R3D
