// What a 3D view renders with: the rendering model's transfer-function points (colour points
// are HSV, for AddHSVPoint), light values and light models, the volume filters that prepare the
// 3D image, and the change notification of the model to its observer.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "presets/ModelPoints.h"

class TiXmlElement;
class TiXmlNode;
class IVolumeFilter;
class vtkImageData;
class vtkLight;

namespace R3D {

// A ready-made list of lights a 3D view installs in its renderer.
class ILightModel {
 public:
  // A copy of the model's list; the lights stay owned by whoever made them.
  virtual void GetLights(std::vector<vtkLight*>& lights) const = 0;
  virtual ~ILightModel() = default;
};

// Parameter kinds of HasParameter/GetParameter (the volume property's light values).
enum ModelParameter : int32_t {
  kParameterAmbient = 0,
  kParameterDiffuse = 1,
  kParameterSpecular = 2,
  kParameterUnused = 3,  // no light value; GetParameter gives 1.0
  kParameterSpecularPower = 4,
};

// Change codes of IModelObserver::OnModelChanged: what the 3D views rebuild.
enum ModelChange : int32_t {
  kChangeAll = 0,               // colour, scalar opacity, gradient opacity, lights, light model
  kChangeTransferFunction = 1,  // colour, then scalar opacity
  kChangeGradient = 2,          // gradient opacity
  kChangeOpacity = 3,           // scalar opacity
  kChangeLightValues = 4,
  kChangeLightModel = 5,
};

class IModel {
 public:
  virtual void GetColorPoints(std::vector<ColorPoint>& points) const = 0;
  virtual void GetOpacityPoints(std::vector<OpacityPoint>& points) const = 0;
  virtual void GetGradientPoints(std::vector<OpacityPoint>& points) const = 0;
  virtual ILightModel* GetLight(int32_t index) const = 0;
  virtual bool HasParameter(int32_t kind) const = 0;
  virtual double GetParameter(int32_t kind) const = 0;
  virtual bool IsAvailable() const = 0;
  // The model's state as a new "Model" element.
  virtual std::unique_ptr<TiXmlElement> ToXml() const = 0;
  // Restores the state from the matching "Model" child of `parent`.
  virtual void FromXml(const TiXmlNode* parent) = 0;
  virtual ~IModel() = default;
};

// How the displayed volume's stored samples read as Hounsfield units: HU = slope x sample +
// intercept.
struct SampleRescale {
  double slope = 1.0;
  double intercept = 0.0;
};

class IModelUpdater {
 public:
  // Owned by the model; null when there is none.
  virtual IVolumeFilter* GetSmoothingFilter() = 0;
  virtual IVolumeFilter* GetNormalizationFilter() = 0;
  // Refreshes the model from the 3D image (histogram landmarks); `rescale` is the displayed
  // volume's, null when it has none.
  virtual void UpdateFromImage(vtkImageData* image, const SampleRescale* rescale) = 0;
  virtual ~IModelUpdater() = default;
};

class IModelObserver {
 public:
  // `code` is a ModelChange; `render` asks to render the 3D views now.
  virtual int32_t OnModelChanged(int32_t code, bool render) = 0;
  virtual ~IModelObserver() = default;
};

}  // namespace R3D
