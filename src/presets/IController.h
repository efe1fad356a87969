// The one door through which the rest of the program changes the rendering model of a volume.
// Callers that need more than Reset test at run time for an RealistController.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "presets/Containers.h"

namespace R3D {

class IController {
 public:
  // Opacity back to 1.0; everything else stays. Notifies a full change.
  virtual int32_t Reset(bool render) = 0;
  virtual ~IController() = default;
};

class RealistController : public IController {
 public:
  virtual double GetFirstTFpoint() = 0;
  virtual int32_t SetFirstTFpoint(double value, bool render) = 0;
  virtual double GetSecondTFpoint() = 0;
  virtual int32_t SetSecondTFpoint(double value, bool render) = 0;
  // 0..1
  virtual double GetGradient() = 0;
  virtual int32_t SetGradient(double value, bool render) = 0;
  virtual double GetOpacity() = 0;
  virtual int32_t SetOpacity(double value, bool render) = 0;
  // H in degrees, S, V, A in percent; untouched for a type outside 1..6.
  virtual void GetClassColor(Container::AnatomicClassType type, double hsva[4]) = 0;
  // 1 stored, 0 without class function, 6 for a type outside 1..6. No notification.
  virtual int32_t SetClassColor(Container::AnatomicClassType type, const double hsva[4]) = 0;
  // Fractions 0..1; -1, -1 for a type outside 1..6.
  virtual void GetClassLimits(Container::AnatomicClassType type, double& min, double& max) = 0;
  // 0, or 6 for a type outside 1..6. No notification.
  virtual int32_t SetClassLimits(Container::AnatomicClassType type, double min, double max) = 0;
  // Notifies a full change with rendering.
  virtual int32_t Update() = 0;
  virtual void GetClasses(std::vector<Container::AnatomicClassType>& types) = 0;
  virtual void GetColorSetName(std::string& name) = 0;
  virtual void GetColorSetId(std::string& id) = 0;
  virtual void SetColorSetId(const std::string& id) = 0;
  virtual void SetColorSetName(const std::string& name) = 0;
  virtual Container::LightParameters SetLightParameters(
      const Container::LightParameters& light) = 0;
  virtual void GetLightParameters(Container::LightParameters& light) = 0;
};

}  // namespace R3D
