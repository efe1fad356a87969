/*
 * Owns the rendering models, their controllers and the lights, and passes saving and loading on to
 * the models. Models and controllers are kept in two lists under the same index, so m_current
 * selects a matching pair. InitLights has to run before the current model can offer the volume's
 * light arrangements.
 */
#include "presets/ModelManager.h"

#include <tinyxml.h>
#include <vtkImageData.h>

#include "presets/Lights.h"
#include "presets/RealistControllerImpl.h"
#include "presets/RealistModel.h"

namespace R3D {

ModelManager::ModelManager(const std::string& descriptionText, IModelObserver* observer)
    : m_xRayLight(std::make_unique<XRayLight>()) {
  auto model = std::make_shared<RealistModel>(descriptionText, observer);
  // The controller refers to the model; sharing ownership keeps the model alive with it.
  std::shared_ptr<RealistControllerImpl> controller(
      new RealistControllerImpl(*model), [model](RealistControllerImpl* c) { delete c; });
  m_models.push_back(model);
  m_controllers.push_back(controller);
  m_current = 0;
}

ModelManager::~ModelManager() {
  m_xRayLight.reset();
  m_lightSet.reset();
  m_controllers.clear();
  m_models.clear();
}

std::shared_ptr<IModel> ModelManager::GetCurrentModel() const {
  return m_current < m_models.size() ? m_models[m_current] : nullptr;
}

std::shared_ptr<IController> ModelManager::GetCurrentController() const {
  return m_current < m_controllers.size() ? m_controllers[m_current] : nullptr;
}

bool ModelManager::InitLights(vtkImageData* image) {
  // The set is built once: a later call with another image keeps the first geometry and only hands
  // the same lights to the current model. A null image counts as one voxel of unit spacing,
  // centred at the origin.
  if (!m_lightSet) {
    int dimensions[3] = {1, 1, 1};
    double spacing[3] = {1.0, 1.0, 1.0};
    if (image) {
      image->GetDimensions(dimensions);
      image->GetSpacing(spacing);
    }
    m_lightSet = std::make_unique<LightSet>(dimensions, spacing);
  }
  if (auto* model = dynamic_cast<BasicModel*>(GetCurrentModel().get())) {
    // Model slots count from 0, while LightSet numbers its arrangements from 1.
    model->SetLight(0, m_lightSet->Get(1));
    model->SetLight(1, m_lightSet->Get(2));
    model->SetLight(2, m_lightSet->Get(3));
  }
  return true;
}

std::unique_ptr<TiXmlElement> ModelManager::ToXml() const {
  auto element = std::make_unique<TiXmlElement>("R3DModels");
  for (const std::shared_ptr<IModel>& model : m_models)
    if (std::unique_ptr<TiXmlElement> child = model->ToXml()) element->LinkEndChild(child.release());
  return element;
}

void ModelManager::FromXml(const TiXmlNode* node) {
  for (const std::shared_ptr<IModel>& model : m_models) model->FromXml(node);
}

std::vector<std::string> ModelManager::GetLegacyModelElementNames() {
  return {"Rendering3D", "Lut3D"};
}

}  // namespace R3D
