// The controller of the realistic model: each setter changes the model's parameters and, for
// the global values, tells the model's observer what changed.
#pragma once

#include "presets/IController.h"

namespace R3D {

class RealistModel;

class RealistControllerImpl : public RealistController {
 public:
  // The model must outlive the controller.
  explicit RealistControllerImpl(RealistModel& model) : m_model(model) {}

  int32_t Reset(bool render) override;
  double GetFirstTFpoint() override;
  int32_t SetFirstTFpoint(double value, bool render) override;
  double GetSecondTFpoint() override;
  int32_t SetSecondTFpoint(double value, bool render) override;
  double GetGradient() override;
  int32_t SetGradient(double value, bool render) override;
  double GetOpacity() override;
  int32_t SetOpacity(double value, bool render) override;
  void GetClassColor(Container::AnatomicClassType type, double hsva[4]) override;
  int32_t SetClassColor(Container::AnatomicClassType type, const double hsva[4]) override;
  void GetClassLimits(Container::AnatomicClassType type, double& min, double& max) override;
  int32_t SetClassLimits(Container::AnatomicClassType type, double min, double max) override;
  int32_t Update() override;
  void GetClasses(std::vector<Container::AnatomicClassType>& types) override;
  void GetColorSetName(std::string& name) override;
  void GetColorSetId(std::string& id) override;
  void SetColorSetId(const std::string& id) override;
  void SetColorSetName(const std::string& name) override;
  Container::LightParameters SetLightParameters(const Container::LightParameters& light) override;
  void GetLightParameters(Container::LightParameters& light) override;

 private:
  RealistModel& m_model;
};

}  // namespace R3D
