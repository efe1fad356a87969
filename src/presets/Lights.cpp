/*
 * Builds the VTK lights for a 3D view: three arrangements placed from the volume's size, and a
 * single light facing the camera from the far side. Each light of the arrangements comes from
 * MakeSpotLight with one reference, which LightSet records in m_lights and gives up in its
 * destructor. The Light objects hold plain pointers, so what Get and GetLights hand out must not
 * be used after the LightSet is gone, unless the receiver took its own VTK reference.
 */
#include "presets/Lights.h"

#include <vtkLight.h>

#include <cmath>

namespace R3D {

namespace {
const Vector3 kWhite = {1.0, 1.0, 1.0};
const Vector3 kOrigin = {0.0, 0.0, 0.0};
}  // namespace

vtkLight* MakeSpotLight(const Vector3& position, const Vector3& focalPoint, double intensity,
                        double coneAngle, int type, const Vector3& colour) {
  vtkLight* light = vtkLight::New();
  light->SetColor(colour[0], colour[1], colour[2]);
  light->SetPosition(position[0], position[1], position[2]);
  light->SetFocalPoint(focalPoint[0], focalPoint[1], focalPoint[2]);
  light->SetIntensity(intensity);
  light->SetConeAngle(coneAngle);
  if (type == kHeadLight) {
    light->SetLightTypeToHeadlight();
  } else if (type == kCameraLight) {
    light->SetLightTypeToCameraLight();
  } else {
    light->SetTransformMatrix(nullptr);
    light->SetLightTypeToSceneLight();
  }
  return light;
}

XRayLight::XRayLight() {
  vtkLight* light = vtkLight::New();
  light->SetLightTypeToCameraLight();
  light->SetDiffuseColor(0.0, 0.0, 0.0);
  light->SetSpecularColor(0.0, 0.0, 0.0);
  light->SetAmbientColor(1.0, 1.0, 1.0);
  light->SetDiffuseColor(1.0, 1.0, 1.0);
  light->SetSpecularColor(1.0, 1.0, 1.0);
  light->SetConeAngle(45.0);
  light->SetFocalPoint(0.0, 0.0, 0.0);
  light->SetIntensity(1.0);
  // A camera light is placed in camera space, where the camera sits at z = 1 and looks at the
  // origin, so z = -1 shines from behind the volume towards the viewer.
  light->SetPosition(0.0, 0.0, -1.0);
  m_lights.push_back(light);
}

XRayLight::~XRayLight() {
  for (vtkLight* light : m_lights) light->Delete();
}

LightSet::LightSet(const int dimensions[3], const double spacing[3]) {
  // Half the distance between the first and last voxel centres: 401 voxels at 0.2 give 400 * 0.2 *
  // 0.5 = 40.
  for (int a = 0; a < 3; ++a) m_centre[a] = (dimensions[a] - 1) * spacing[a] * 0.5;
  const double cy = m_centre[1];

  m_model1 = std::make_unique<Light>(std::vector<vtkLight*>{HeadLight(m_centre, kOrigin, 1.0)});

  // 10 radians, not degrees: the side lights of model 2 stand about 1.2 times the half height
  // away from the focal point.
  const double distance2 = cy + cy * 0.13089958333333332 / std::tan(10.0);
  m_model2 = std::make_unique<Light>(MakeSideLights(
      HeadLight(m_centre, kOrigin, 0.5), {0.5235983333333333, -0.5235983333333333},
      {kWhite, kWhite}, m_centre, kOrigin, 20.0, distance2, 0.5));

  // The colours pair up with the angles by index and mirror each other: blue at about 37.5 degrees
  // on both sides, green at 30 and red at 22.5.
  const Vector3 blue = {0, 0, 1}, green = {0, 1, 0}, red = {1, 0, 0};
  m_model3 = std::make_unique<Light>(MakeSideLights(
      HeadLight(m_centre, kOrigin, 0.5),
      {0.6544979166666666, 0.5235983333333333, 0.39269875, -0.39269875, -0.5235983333333333,
       -0.6544979166666666},
      {blue, green, red, red, green, blue}, m_centre, kOrigin, 35.0, cy, 1.5));
}

LightSet::~LightSet() {
  // The models list lights they do not own, so they go before the lights are released.
  m_model3.reset();
  m_model2.reset();
  m_model1.reset();
  for (vtkLight* light : m_lights) light->Delete();
  m_lights.clear();
}

ILightModel* LightSet::Get(int n) const {
  if (n == 2) return m_model2.get();
  if (n == 3) return m_model3.get();
  return m_model1.get();
}

vtkLight* LightSet::HeadLight(const Vector3& position, const Vector3& focalPoint,
                              double intensity) {
  vtkLight* light = MakeSpotLight(position, focalPoint, intensity, 45.0, kHeadLight, kWhite);
  m_lights.push_back(light);
  return light;
}

// The head light comes first in the result and is already in m_lights, so only the side lights are
// added there. colours needs at least as many entries as angles.
std::vector<vtkLight*> LightSet::MakeSideLights(vtkLight* headLight,
                                                const std::vector<double>& angles,
                                                const std::vector<Vector3>& colours,
                                                const Vector3& centre, const Vector3& focalPoint,
                                                double coneAngle, double distance,
                                                double baseIntensity) {
  std::vector<vtkLight*> result = {headLight};
  // Both arrangements end at 0.25 per side light: 0.5 * 0.5 for two and 1.5 / 6 for six.
  const double intensity =
      angles.size() == 2 ? baseIntensity * 0.5 : baseIntensity / static_cast<double>(angles.size());
  for (size_t n = 0; n < angles.size(); ++n) {
    const double a = angles[n];
    // The angle is measured from the negative y axis: distance 100 and 0.5236 radians give x = -50
    // and y = -86.6.
    const Vector3 position = {-distance * std::sin(a), -distance * std::cos(a), centre[2] + 0.0};
    vtkLight* light =
        MakeSpotLight(position, focalPoint, intensity, coneAngle, kCameraLight, colours[n]);
    m_lights.push_back(light);
    result.push_back(light);
  }
  return result;
}

}  // namespace R3D
