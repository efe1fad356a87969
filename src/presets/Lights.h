// Light models a 3D view installs in its renderer: the light set built once per volume from its
// geometry (a head light; a head light with two white side lights; a head light with six
// coloured side lights) and the X-ray back light.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "presets/IModel.h"

class vtkLight;

namespace R3D {

typedef std::array<double, 3> Vector3;

// Toolkit light types used by the light models.
enum LightType : int {
  kHeadLight = 1,
  kCameraLight = 2,
  kSceneLight = 3,
};

// A list of lights owned elsewhere (by the light set).
class Light : public ILightModel {
 public:
  explicit Light(std::vector<vtkLight*> lights) : m_lights(std::move(lights)) {}
  void GetLights(std::vector<vtkLight*>& lights) const override { lights = m_lights; }

 private:
  std::vector<vtkLight*> m_lights;
};

// One white camera light behind the focal point; owns its light.
class XRayLight : public ILightModel {
 public:
  XRayLight();
  ~XRayLight() override;
  XRayLight(const XRayLight&) = delete;
  XRayLight& operator=(const XRayLight&) = delete;
  void GetLights(std::vector<vtkLight*>& lights) const override { lights = m_lights; }

 private:
  std::vector<vtkLight*> m_lights;
};

// A new light (one reference for the caller): diffuse and specular colour, position, focal
// point, intensity and cone angle; type 1 head light, 2 camera light, else scene light.
vtkLight* MakeSpotLight(const Vector3& position, const Vector3& focalPoint, double intensity,
                        double coneAngle, int type, const Vector3& colour);

class LightSet {
 public:
  LightSet(const int dimensions[3], const double spacing[3]);
  ~LightSet();
  LightSet(const LightSet&) = delete;
  LightSet& operator=(const LightSet&) = delete;

  // Light model 2 for n = 2, 3 for n = 3, 1 for any other n.
  ILightModel* Get(int n) const;
  const Vector3& GetCentre() const { return m_centre; }

 private:
  vtkLight* HeadLight(const Vector3& position, const Vector3& focalPoint, double intensity);
  std::vector<vtkLight*> MakeSideLights(vtkLight* headLight, const std::vector<double>& angles,
                                        const std::vector<Vector3>& colours,
                                        const Vector3& centre, const Vector3& focalPoint,
                                        double coneAngle, double distance, double baseIntensity);

  std::vector<vtkLight*> m_lights;  // every light made, owned
  std::unique_ptr<Light> m_model1, m_model2, m_model3;
  Vector3 m_centre{};
};

}  // namespace R3D
