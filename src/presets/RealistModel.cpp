/*
 * Joins the parameters, the two filters and the XML form of one rendering model. Transfer function
 * points and light values are read straight from the parameters. The palette text cut from the
 * description is kept as the fallback, used when a visual context holds no usable "Model" and when
 * a first image arrives before a class function exists. A new image passes through
 * UpdateFromImage, which works out how its values relate to Hounsfield units before the parameters
 * analyse it.
 */
#include "presets/RealistModel.h"

#include <tinyxml.h>

#include <cmath>
#include <map>

#include "common/XmlText.h"
#include "presets/PresetXml.h"
#include "presets/RealistParameters.h"
#include "presets/VolumeAnisotropicFilter.h"
#include "processing/VolumeFilter.h"

namespace R3D {

RealistModel::RealistModel(const std::string& descriptionText, IModelObserver* observer)
    : BasicModel(kName, kVersion, observer),
      m_parameters(std::make_unique<RealistParameters>(descriptionText)),
      m_paletteText(ExtractPaletteText(descriptionText)) {
  ManufacturerThresholds thresholds;
  thresholds.ReadFromDescription(descriptionText);
  // The ramp width becomes half of this, 10 or 0. It holds until ResetRanges puts back the stored
  // reset width.
  m_parameters->SetWidthBase(thresholds.enableFilter ? 20.0 : 0.0);
  // The first argument must agree with `stretched` in UpdateFromImage, which uses the same
  // manufacturer test to undo the normalisation.
  m_normalizationFilter =
      std::make_unique<VolumeNormalizerFilter>(IsZediduManufacturer(thresholds) ? 0 : 1, 12);
  m_smoothingFilter =
      std::make_unique<VolumeAnisotropicFilter>(*m_parameters, descriptionText, 1, 1.0f, 1.0f);
}

// Members are destroyed in reverse order of declaration, and the filter is declared before the
// parameters, so without these resets it would outlive them.
RealistModel::~RealistModel() {
  // The filter refers to the parameters: it goes first.
  m_smoothingFilter.reset();
  m_parameters.reset();
}

void RealistModel::GetColorPoints(std::vector<ColorPoint>& points) const {
  points = m_parameters->GetColorPoints();
}

void RealistModel::GetOpacityPoints(std::vector<OpacityPoint>& points) const {
  points = m_parameters->GetOpacityPoints();
}

void RealistModel::GetGradientPoints(std::vector<OpacityPoint>& points) const {
  points = m_parameters->GetGradientPoints();
}

bool RealistModel::HasParameter(int32_t kind) const { return kind >= 0 && kind <= 4; }

double RealistModel::GetParameter(int32_t kind) const {
  switch (kind) {
    case kParameterAmbient:
      return m_parameters->GetAmbient();
    case kParameterDiffuse:
      return m_parameters->GetDiffuse();
    case kParameterSpecular:
      return m_parameters->GetSpecular();
    case kParameterUnused:
      return 1.0;
    case kParameterSpecularPower:
      return m_parameters->GetSpecularPower();
    default:
      return 0.0;
  }
}

// Takes the route through text and back, then clones the root, because the parsed document deletes
// its own nodes on return. The caller owns the clone.
std::unique_ptr<TiXmlElement> RealistModel::ToXml() const {
  std::string text;
  if (!RenderingToXml(text, m_parameters->ToRendering(m_name))) return nullptr;
  TiXmlDocument document;
  ZenaraDental::ParseXmlText(document, text, TIXML_ENCODING_UTF8);
  const TiXmlElement* root = document.FirstChildElement();
  if (!root) return nullptr;
  return std::unique_ptr<TiXmlElement>(static_cast<TiXmlElement*>(root->Clone()));
}

void RealistModel::FromXml(const TiXmlNode* parent) {
  if (!parent) return;
  std::map<int, const TiXmlElement*> models;
  for (const TiXmlElement* child = parent->FirstChildElement("Model"); child;
       child = child->NextSiblingElement("Model")) {
    const char* name = child->Attribute("name");
    int version = 0;
    if (!name || m_name != name) continue;
    if (child->QueryIntAttribute("version", &version) != TIXML_SUCCESS) continue;
    // For two elements of the same version the later one wins.
    models[version] = child;
  }
  const auto found = models.find(m_version);
  // Only the exact version counts. When applying fails, part of the colour set may already be in
  // place, and the palette then replaces it.
  if (found != models.end() && m_parameters->ApplyRenderingElement(found->second)) return;
  m_parameters->ApplyPaletteText(m_paletteText);
}

IVolumeFilter* RealistModel::GetSmoothingFilter() { return m_smoothingFilter.get(); }

void RealistModel::UpdateFromImage(vtkImageData* image, const SampleRescale* rescale) {
  // The 3D image holds the volume's samples as the normalisation left them: stretched from the
  // volume's minimum onto 12 bits, or clamped to them.
  const auto* normalizer = dynamic_cast<const VolumeNormalizerFilter*>(m_normalizationFilter.get());
  HounsfieldMapping hounsfield;
  // The slope is a divisor below, so it must be positive and finite; a NaN fails the first
  // comparison.
  const bool known = rescale && normalizer && rescale->slope > 0.0 &&
                     std::isfinite(rescale->slope) && std::isfinite(rescale->intercept) &&
                     normalizer->GetScale() > 0.0;
  if (known) {
    const bool stretched = !IsZediduManufacturer(m_parameters->GetThresholds());
    const double scale = !stretched                       ? 1.0
                         : normalizer->GetScale() == 1.0 ? 1.0
                                                          : normalizer->GetScale() * 4095.0 / 4096.0;
    const double minimum = stretched ? normalizer->GetMinimum() : 0.0;
    // From HU = sample * slope + intercept and image = (sample - minimum) * scale follows image =
    // HU * scale / slope - (intercept / slope + minimum) * scale. With slope 1, intercept -1000,
    // minimum 0 and scale 1 the offset is 1000, so 0 HU lies at image value 1000.
    hounsfield.scale = scale / rescale->slope;
    hounsfield.offset = -(rescale->intercept / rescale->slope + minimum) * scale;
  }
  // Without a known mapping the landmarks stay as the histogram analysis found them.
  m_parameters->UpdateFromImage(image, m_paletteText, known ? &hounsfield : nullptr);
}

}  // namespace R3D
