// State of the realistic ("Zarirav") rendering model: global opacity, gradient, light values,
// the colour set in use, the manufacturer thresholds, the histogram landmarks and the class
// function; turns a colour set or a stored rendering into that state and back.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "presets/ClassFunction.h"
#include "presets/Containers.h"
#include "presets/ManufacturerThresholds.h"
#include "presets/ModelPoints.h"

class TiXmlElement;
class vtkImageData;

namespace R3D {

// Hounsfield units on the 3D image's scale: value = scale x HU + offset.
struct HounsfieldMapping {
  double scale = 1.0;
  double offset = 0.0;
};

// Landmarks that put the class boundaries of the thresholds' factors on tissues by their
// Hounsfield value: the bone-flesh limit at kBoneFleshLimitHu. Only for the default
// manufacturer (an unknown device, whose factors were set for its own grey scale), with a LUT
// type that multiplies from the image's zero, and only where that zero lies in air (at or below
// kAirHu: the rescale is a CT's); false otherwise, the landmarks unchanged.
bool PlaceLandmarksOnHounsfield(const ManufacturerThresholds& thresholds,
                                const HounsfieldMapping& hounsfield, HistogramLandmarks& landmarks);
constexpr double kBoneFleshLimitHu = 150.0;
constexpr double kAirHu = -900.0;

// The palette of a model description text: the last "<?xml" document of it that reads as a
// colour set; empty when there is none.
std::string ExtractPaletteText(const std::string& descriptionText);

class RealistParameters {
 public:
  static constexpr double kGradientScale = 300.0;

  explicit RealistParameters(const std::string& descriptionText);
  RealistParameters(const RealistParameters&) = delete;
  RealistParameters& operator=(const RealistParameters&) = delete;

  // The colour set of the text, or the built-in default one when it cannot be read.
  bool ApplyPaletteText(const std::string& paletteText);
  // Takes lights, opacity (when set), gradient, name and id, and builds the class function from
  // the classes (H in degrees, S, V, A in percent).
  bool ApplyColorSet(const Container::ColorSet& colorSet);
  // Min and Max of the classes as boundary fractions; throws R3D::Exception when rejected.
  void ApplyClassLimits(const std::vector<Container::AnatomicClass>& classes);
  Container::ColorSet ToColorSet() const;
  Container::Rendering ToRendering(const std::string& modelName) const;
  // A stored "Model" element: its colour set, then its class limits. False (falls back to the
  // caller) for an unreadable element or rejected limits.
  bool ApplyRenderingElement(const TiXmlElement* element);
  bool Reinitialise(const std::string& paletteText);
  // The ramp width and transfer range back to their start for the current landmarks.
  bool ResetRanges();
  // Refreshes the landmarks from the image's histogram and places the class boundaries on them,
  // keeping the colour set in use (the palette's only when none is built yet); with the image's
  // Hounsfield scale, the landmarks are placed on it where PlaceLandmarksOnHounsfield allows.
  bool UpdateFromImage(vtkImageData* image, const std::string& paletteText,
                       const HounsfieldMapping* hounsfield = nullptr);
  // The histogram landmarks of the image; false for an unsupported voxel type.
  bool AnalyseImage(vtkImageData* image);

  void SetGradient(double x);
  double GetGradient() const { return m_gradient / m_gradientScale; }
  void SetOpacity(double opacity) { m_opacity = opacity; }
  double GetOpacity() const { return m_opacity; }
  double GetFirstTFPoint() const;
  double GetSecondTFPoint() const;

  std::vector<ColorPoint> GetColorPoints() const;
  std::vector<OpacityPoint> GetOpacityPoints() const;
  std::vector<OpacityPoint> GetGradientPoints() const;

  // (H in degrees, S, V, A in percent); false without a class function or for a bad index.
  bool GetClassColor(size_t k, double hsva[4]) const;
  bool SetClassColor(size_t k, const double hsva[4]);
  // ClassFunction::SetPoint; 1.0 without a class function.
  double SetClassLimit(uint32_t k, double fraction);
  double GetClassLimit(uint32_t k) const;
  bool HasClassFunction() const { return m_classFunction != nullptr; }

  Container::LightParameters GetLightParameters() const;
  void SetLightParameters(const Container::LightParameters& light);
  double GetAmbient() const { return m_ambient; }
  double GetDiffuse() const { return m_diffuse; }
  double GetSpecular() const { return m_specular; }
  double GetSpecularPower() const { return m_specularPower; }

  const std::string& GetName() const { return m_name; }
  const std::string& GetId() const { return m_id; }
  void SetName(const std::string& name) { m_name = name; }
  void SetId(const std::string& id) { m_id = id; }

  // Written by the pre-filter on the thread that builds the 3D image, read by the GUI thread:
  // both values are atomic. The ramp width is always half the base width.
  void SetWidthBase(double widthBase);
  // The smoothing filter's width for the volume it ran on. The model is brought up to date from
  // the 3D image once that image is built, after the filter ran on it: the width is then also
  // the one the re-initialisation returns to, so that it reaches the renderer.
  void SetFilteredWidthBase(double widthBase);
  double GetWidthBase() const { return m_widthBase.load(); }
  double GetRampWidth() const { return m_rampWidth.load(); }

  const ManufacturerThresholds& GetThresholds() const { return *m_thresholds; }
  const HistogramLandmarks& GetLandmarks() const { return m_landmarks; }
  void SetLandmarks(const HistogramLandmarks& landmarks) { m_landmarks = landmarks; }
  double GetTFLow() const { return m_tfLow; }
  double GetTFHigh() const { return m_tfHigh; }
  const ClassFunction* GetClassFunction() const { return m_classFunction.get(); }

 private:
  std::atomic<double> m_widthBase{0.0};
  double m_gradient = 0.0;
  std::atomic<double> m_rampWidth{0.0};
  int32_t m_rampRising = 1;
  std::unique_ptr<ManufacturerThresholds> m_thresholds;
  HistogramLandmarks m_landmarks;
  double m_tfLow = 10.0;
  double m_tfHigh = 4085.0;
  double m_gradientScale = kGradientScale;
  std::atomic<double> m_widthReset{0.0};
  double m_opacity = 1.0;
  std::unique_ptr<ClassFunction> m_classFunction;
  double m_ambient = 0.0, m_diffuse = 0.0, m_specular = 0.0, m_specularPower = 0.0;
  std::string m_name;
  std::string m_id;
};

}  // namespace R3D
