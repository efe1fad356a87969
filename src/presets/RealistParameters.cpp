/*
 * Keeps the state behind the realistic model: light values, opacity, gradient, histogram landmarks
 * and the class function that yields colours and boundaries. Colour sets use degrees and percent,
 * the class function uses fractions, and the conversion happens on the way in and out.
 * ApplyColorSet builds a new class function from the thresholds and landmarks, so these must be
 * ready before it, and explicit class limits must be applied after it. An image first renews the
 * landmarks, then the ranges, then the class function.
 */
#include "presets/RealistParameters.h"

#include <tinyxml.h>
#include <vtkDataArray.h>
#include <vtkImageData.h>
#include <vtkPointData.h>

#include <cmath>

#include "presets/HistogramAnalysis.h"
#include "presets/PresetXml.h"
#include "presets/R3DException.h"

namespace R3D {

// Gives the last document that reads as a colour set, so a later colour set takes precedence over
// earlier ones. The manufacturer document is passed over because it lacks the children of a colour
// set; with no match the result is empty.
std::string ExtractPaletteText(const std::string& descriptionText) {
  static const std::string kDeclaration = "<?xml";
  std::vector<size_t> starts;
  for (size_t at = descriptionText.find(kDeclaration); at != std::string::npos;
       at = descriptionText.find(kDeclaration, at + 1))
    starts.push_back(at);
  // The test comes before the decrement, so the unsigned counter ends at 0 without wrapping.
  for (size_t n = starts.size(); n-- > 0;) {
    // A document reaches to the next declaration, the last one to the end of the text.
    const size_t end = n + 1 < starts.size() ? starts[n + 1] : descriptionText.size();
    std::string document = descriptionText.substr(starts[n], end - starts[n]);
    Container::ColorSet probe;
    if (ColorSetFromXml(document, probe)) return document;
  }
  return std::string();
}

RealistParameters::RealistParameters(const std::string& descriptionText)
    : m_thresholds(std::make_unique<ManufacturerThresholds>()) {
  // The thresholds come first, since the class function built by Reinitialise is made from them.
  m_thresholds->ReadFromDescription(descriptionText);
  Reinitialise(ExtractPaletteText(descriptionText));
}

bool RealistParameters::ApplyPaletteText(const std::string& paletteText) {
  Container::ColorSet colorSet;
  if (!ColorSetFromXml(paletteText, colorSet)) {
    // A failed read may have filled some fields, so the set is cleared before the built-in one is
    // read.
    colorSet.Reset();
    ColorSetFromXml(kDefaultColorSetXml, colorSet);
  }
  return ApplyColorSet(colorSet);
}

bool RealistParameters::ApplyColorSet(const Container::ColorSet& colorSet) {
  m_ambient = colorSet.light.Ambient;
  m_diffuse = colorSet.light.Diffu;
  m_specular = colorSet.light.Specular;
  m_specularPower = colorSet.light.SuperSpecular;
  // An unset opacity (-1) keeps the current one instead of turning every opacity negative.
  if (colorSet.Opacity >= 0.0) m_opacity = colorSet.Opacity;
  // An unset gradient is negative and is clamped to 0 here.
  SetGradient(colorSet.Gradient);
  m_name = colorSet.Name;
  m_id = colorSet.Id;
  // Converts a copy, so the caller's set keeps its units: the built-in Dentin with H 44.5 and S
  // 80.5 becomes about 0.124 and 0.805.
  Container::ColorSet fractions(colorSet);
  for (Container::AnatomicClass& c : fractions.classes) {
    c.H /= 360.0;
    c.S /= 100.0;
    c.V /= 100.0;
    c.A /= 100.0;
  }
  m_thresholds->landmarks = &m_landmarks;
  // Replaces the former class function together with any boundaries and colours set on it.
  m_classFunction = std::make_unique<ClassFunction>(*m_thresholds, fractions);
  return true;
}

void RealistParameters::ApplyClassLimits(const std::vector<Container::AnatomicClass>& classes) {
  if (!m_classFunction) return;
  // Six classes share seven boundaries. A class of type 3 writes entries 2 and 3, and a class of
  // type 4 after it overwrites entry 3 with its own minimum, so the later class in the list
  // decides. Boundaries no class mentions stay 0.
  std::vector<double> limits(7, 0.0);
  for (const Container::AnatomicClass& c : classes) {
    if (c.type < Container::kClassSkin || c.type > Container::kClassAmalgam) continue;
    const size_t k = c.type - 1;
    limits[k] = c.Min;
    limits[k + 1] = c.Max;
  }
  m_classFunction->SetPoints(limits);
}

// The inverse of ApplyColorSet, with the current boundaries added as Min and Max. Without a class
// function the six classes are still listed, with zeros.
Container::ColorSet RealistParameters::ToColorSet() const {
  Container::ColorSet set;
  for (uint32_t k = 0; k < 6; ++k) {
    Container::AnatomicClass c(k + 1);
    double hsva[4] = {0, 0, 0, 0};
    GetClassColor(k, hsva);
    c.H = hsva[0];
    c.S = hsva[1];
    c.V = hsva[2];
    c.A = hsva[3];
    c.Min = GetClassLimit(k);
    c.Max = GetClassLimit(k + 1);
    set.classes.push_back(c);
  }
  set.light = GetLightParameters();
  set.Opacity = m_opacity;
  // m_gradient holds the scaled value; dividing returns the fraction SetGradient expects, so
  // applying the set again does not scale twice.
  set.Gradient = m_gradient / m_gradientScale;
  set.Id = m_id;
  set.Name = m_name;
  return set;
}

Container::Rendering RealistParameters::ToRendering(const std::string& modelName) const {
  Container::Rendering rendering;
  rendering.name = modelName;
  rendering.colorSet = ToColorSet();
  return rendering;
}

bool RealistParameters::ApplyRenderingElement(const TiXmlElement* element) {
  Container::Rendering rendering;
  if (!element || !RenderingFromElement(element, rendering)) {
    // ApplyColorSet keeps the current opacity when a set has none, so the palette the caller
    // applies next starts from full opacity.
    m_opacity = 1.0;
    return false;
  }
  try {
    // The colour set goes first because it creates the class function that takes the limits. An
    // exception from either becomes false, and the model then falls back to its palette.
    ApplyColorSet(rendering.colorSet);
    ApplyClassLimits(rendering.colorSet.classes);
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

bool RealistParameters::Reinitialise(const std::string& paletteText) {
  if (!ResetRanges()) return false;
  ApplyPaletteText(paletteText);
  return true;
}

bool RealistParameters::ResetRanges() {
  if (!m_thresholds) return false;
  SetWidthBase(m_widthReset.load());
  m_thresholds->landmarks = &m_landmarks;
  // The lower end is half the histogram peak, so a peak of 400 gives 200. The upper end is only
  // ever lowered to kMaximum; should it fall below the lower end, a fixed range replaces both.
  m_tfLow = std::max(m_landmarks.peak * 0.5, 0.0);
  m_tfHigh = std::min(m_tfHigh, ClassFunction::kMaximum);
  if (m_tfHigh < m_tfLow) {
    m_tfLow = 10.0;
    m_tfHigh = 4086.0;
  }
  return true;
}

bool RealistParameters::UpdateFromImage(vtkImageData* image, const std::string& paletteText,
                                        const HounsfieldMapping* hounsfield) {
  if (!image) return false;
  if (!AnalyseImage(image)) return false;
  if (hounsfield) PlaceLandmarksOnHounsfield(*m_thresholds, *hounsfield, m_landmarks);
  // Without a class function there is no colour set to keep, so the palette is used.
  if (!m_classFunction) return Reinitialise(paletteText);
  // The image comes late (the full-resolution build follows the preview): the colour set in use
  // then may be one the user chose meanwhile, so it is kept, and only the boundaries follow the
  // new landmarks.
  const Container::ColorSet current = ToColorSet();
  if (!ResetRanges()) return false;
  return ApplyColorSet(current);
}

// Moves the peak so that the boundary at factors[1] times the peak falls on the bone and flesh
// limit: a limit at image value 1300 with factor 2 gives a peak of 650. On false the landmarks are
// unchanged.
bool PlaceLandmarksOnHounsfield(const ManufacturerThresholds& thresholds,
                                const HounsfieldMapping& hounsfield, HistogramLandmarks& landmarks) {
  if (thresholds.name != "Default" || thresholds.lutType == 2) return false;
  // The negated comparison also turns down a NaN.
  if (!(hounsfield.scale > 0.0) || !std::isfinite(hounsfield.scale) ||
      !std::isfinite(hounsfield.offset))
    return false;
  // The image's zero, in HU: the boundaries are multiples of the peak counted from there.
  if (-hounsfield.offset / hounsfield.scale > kAirHu) return false;
  // A missing factor becomes 0 and is refused two lines on, before the division.
  const double factor = thresholds.factors.size() > 1 ? thresholds.factors[1] : 0.0;
  const double limit = hounsfield.scale * kBoneFleshLimitHu + hounsfield.offset;
  if (!(factor > 0.0) || !(limit > 0.0)) return false;
  landmarks.peak = limit / factor;
  return true;
}

bool RealistParameters::AnalyseImage(vtkImageData* image) {
  if (!image || !image->GetPointData() || !image->GetPointData()->GetScalars()) return false;
  int dims[3];
  image->GetDimensions(dims);
  // The flag tells the analysis whether the samples were stretched, by the same manufacturer test
  // that picks the normalisation.
  return AnalyseVolumeSamples(image->GetScalarPointer(), image->GetScalarType(), dims[0], dims[1],
                              dims[2], !IsZediduManufacturer(*m_thresholds), m_landmarks);
}

void RealistParameters::SetGradient(double x) {
  double clamped;
  // Written as a negation so that a NaN also ends at 0. An x of 1.5 counts as 1.
  if (!(x > 0.0))
    clamped = 0.0;
  else if (x < 1.0)
    clamped = x;
  else
    clamped = 1.0;
  m_gradient = m_gradientScale * clamped;
}

double RealistParameters::GetFirstTFPoint() const {
  if (!m_classFunction) return 0.0;
  return (m_classFunction->GetPoint(2) - m_tfLow) / (m_tfHigh - m_tfLow);
}

double RealistParameters::GetSecondTFPoint() const {
  if (!m_classFunction) return 1.0;
  return (m_classFunction->GetPoint(5) - m_tfLow) / (m_tfHigh - m_tfLow);
}

std::vector<ColorPoint> RealistParameters::GetColorPoints() const {
  return m_classFunction ? m_classFunction->GetColorPoints() : std::vector<ColorPoint>();
}

std::vector<OpacityPoint> RealistParameters::GetOpacityPoints() const {
  // The opacity acts by its cube: a setting of 0.5 scales the points by 0.125.
  return m_classFunction ? m_classFunction->GetOpacityPoints(m_opacity * m_opacity * m_opacity)
                         : std::vector<OpacityPoint>();
}

std::vector<OpacityPoint> RealistParameters::GetGradientPoints() const {
  return MakeGradientRamp(m_gradient, GetRampWidth(), m_rampRising != 0);
}

// Turns fractions back into degrees and percent; on false `hsva` is untouched.
bool RealistParameters::GetClassColor(size_t k, double hsva[4]) const {
  if (!m_classFunction || k >= m_classFunction->GetColorCount()) return false;
  const ClassColour c = m_classFunction->GetColor(k);
  hsva[0] = c.h * 360.0;
  hsva[1] = c.s * 100.0;
  hsva[2] = c.v * 100.0;
  hsva[3] = c.a * 100.0;
  return true;
}

// Changes the class function in place. A later image keeps the colour, because UpdateFromImage
// carries it over through ToColorSet.
bool RealistParameters::SetClassColor(size_t k, const double hsva[4]) {
  if (!m_classFunction || k >= m_classFunction->GetColorCount()) return false;
  m_classFunction->SetColor(k, {hsva[0] / 360.0, hsva[1] / 100.0, hsva[2] / 100.0, hsva[3] / 100.0});
  return true;
}

// Without a class function nothing is stored and 1.0 is returned.
double RealistParameters::SetClassLimit(uint32_t k, double fraction) {
  return m_classFunction ? m_classFunction->SetPoint(k, fraction) : 1.0;
}

double RealistParameters::GetClassLimit(uint32_t k) const {
  return m_classFunction ? m_classFunction->GetPoint(k) : 0.0;
}

Container::LightParameters RealistParameters::GetLightParameters() const {
  Container::LightParameters light;
  light.Ambient = m_ambient;
  light.Diffu = m_diffuse;
  light.Specular = m_specular;
  light.SuperSpecular = m_specularPower;
  return light;
}

void RealistParameters::SetLightParameters(const Container::LightParameters& light) {
  m_ambient = light.Ambient;
  m_diffuse = light.Diffu;
  m_specular = light.Specular;
  m_specularPower = light.SuperSpecular;
}

// Also stores the width as the reset value, so that it survives ResetRanges; a width given to
// SetWidthBase alone lasts only until the next reset.
void RealistParameters::SetFilteredWidthBase(double widthBase) {
  m_widthReset.store(widthBase);
  SetWidthBase(widthBase);
}

void RealistParameters::SetWidthBase(double widthBase) {
  m_widthBase.store(widthBase);
  // The ramp is half as wide as the base: 20 gives 10.
  m_rampWidth.store(widthBase / 2.0);
}

}  // namespace R3D
