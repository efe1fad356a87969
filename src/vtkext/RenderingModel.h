// What the 3D volume-mapper strategies read of the current 3D rendering model: its colour points
// (scalar value, hue, saturation, value: HSV), scalar and gradient opacity points and material
// coefficients. The presets library's model is adapted to it by the 3D view.
#pragma once

#include <vector>

namespace VtkExtensionsAPI {

struct ColorPoint {
  double x = 0.0;
  double hue = 0.0;
  double saturation = 0.0;
  double value = 0.0;
};

struct OpacityPoint {
  double x = 0.0;
  double y = 0.0;
};

class IRenderingModel {
 public:
  virtual ~IRenderingModel() = default;
  virtual void GetColorPoints(std::vector<ColorPoint>& points) const = 0;
  virtual void GetOpacityPoints(std::vector<OpacityPoint>& points) const = 0;
  virtual void GetGradientOpacityPoints(std::vector<OpacityPoint>& points) const = 0;
  // Indices 0 ambient, 1 diffuse, 2 specular, 3 the constant 1.0, 4 specular power.
  virtual bool HasLightParameter(int index) const { return index >= 0 && index <= 4; }
  virtual double GetLightParameter(int index) const = 0;
};

// A model held as plain lists (tests, and callers that have the points already).
class SimpleRenderingModel : public IRenderingModel {
 public:
  std::vector<ColorPoint> colors;
  std::vector<OpacityPoint> opacities;
  std::vector<OpacityPoint> gradientOpacities;
  double lightParameters[5] = {0.1, 0.7, 0.2, 1.0, 10.0};

  void GetColorPoints(std::vector<ColorPoint>& points) const override { points = colors; }
  void GetOpacityPoints(std::vector<OpacityPoint>& points) const override { points = opacities; }
  void GetGradientOpacityPoints(std::vector<OpacityPoint>& points) const override {
    points = gradientOpacities;
  }
  double GetLightParameter(int index) const override {
    return index >= 0 && index <= 4 ? lightParameters[index] : 0.0;
  }
};

}  // namespace VtkExtensionsAPI
