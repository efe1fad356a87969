// Common part of the rendering models: the light models by index, the observer told of changes,
// the owned normalisation filter, the model's name and XML version.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "presets/IModel.h"

namespace R3D {

class BasicModel : public IModel, public IModelUpdater, public IModelObserver {
 public:
  BasicModel(const std::string& name, int32_t version, IModelObserver* observer);
  ~BasicModel() override;

  ILightModel* GetLight(int32_t index) const override;
  // Stores a light model owned elsewhere under `index`, replacing any earlier one.
  bool SetLight(int32_t index, ILightModel* light);

  // Forwards to the observer; 0 when there is none.
  int32_t OnModelChanged(int32_t code, bool render) override;
  void SetObserver(IModelObserver* observer) { m_observer = observer; }

  IVolumeFilter* GetSmoothingFilter() override { return nullptr; }
  IVolumeFilter* GetNormalizationFilter() override { return m_normalizationFilter.get(); }
  void UpdateFromImage(vtkImageData*, const SampleRescale*) override {}

  const std::string& GetName() const { return m_name; }
  int32_t GetVersion() const { return m_version; }

 protected:
  std::map<int32_t, ILightModel*> m_lights;
  IModelObserver* m_observer;
  std::unique_ptr<IVolumeFilter> m_normalizationFilter;
  std::string m_name;
  int32_t m_version;
};

}  // namespace R3D
