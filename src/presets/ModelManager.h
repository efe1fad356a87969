// The rendering models of one displayed volume with their controllers and light set, written
// and read as the "R3DModels" element of the visual context.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "presets/IController.h"
#include "presets/IModel.h"

namespace R3D {

class LightSet;
class XRayLight;

class ModelManager {
 public:
  // `descriptionText`: the manufacturer document followed by colour-set documents.
  ModelManager(const std::string& descriptionText, IModelObserver* observer);
  ~ModelManager();
  ModelManager(const ModelManager&) = delete;
  ModelManager& operator=(const ModelManager&) = delete;

  std::shared_ptr<IModel> GetCurrentModel() const;
  std::shared_ptr<IController> GetCurrentController() const;
  // The light set is made from the first image's dimensions and spacing; every call gives its
  // three light models to the current model under indexes 0, 1 and 2.
  bool InitLights(vtkImageData* image);
  // A new "R3DModels" element holding the element of every model.
  std::unique_ptr<TiXmlElement> ToXml() const;
  // `node` is the "R3DModels" element.
  void FromXml(const TiXmlNode* node);
  // Element names older visual contexts stored beside the models.
  static std::vector<std::string> GetLegacyModelElementNames();

  const LightSet* GetLightSet() const { return m_lightSet.get(); }

 private:
  std::vector<std::shared_ptr<IModel>> m_models;
  std::vector<std::shared_ptr<IController>> m_controllers;
  uint32_t m_current = UINT32_MAX;
  std::unique_ptr<LightSet> m_lightSet;
  std::unique_ptr<XRayLight> m_xRayLight;
};

}  // namespace R3D
