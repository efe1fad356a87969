// The realistic ("Zarirav") rendering model: its parameters built from the model description
// text (manufacturer document and colour sets), its normalisation and smoothing filters, and its
// "Model" element in the visual context.
#pragma once

#include <memory>
#include <string>

#include "presets/BasicModel.h"

namespace R3D {

class RealistParameters;
class VolumeAnisotropicFilter;

class RealistModel : public BasicModel {
 public:
  static constexpr const char* kName = "Zarirav";
  static constexpr int32_t kVersion = 2;

  RealistModel(const std::string& descriptionText, IModelObserver* observer);
  ~RealistModel() override;

  void GetColorPoints(std::vector<ColorPoint>& points) const override;
  void GetOpacityPoints(std::vector<OpacityPoint>& points) const override;
  void GetGradientPoints(std::vector<OpacityPoint>& points) const override;
  bool HasParameter(int32_t kind) const override;
  double GetParameter(int32_t kind) const override;
  bool IsAvailable() const override { return true; }
  std::unique_ptr<TiXmlElement> ToXml() const override;
  void FromXml(const TiXmlNode* parent) override;

  IVolumeFilter* GetSmoothingFilter() override;
  void UpdateFromImage(vtkImageData* image, const SampleRescale* rescale) override;

  RealistParameters& GetParameters() { return *m_parameters; }
  const RealistParameters& GetParameters() const { return *m_parameters; }
  const std::string& GetPaletteText() const { return m_paletteText; }

 private:
  std::unique_ptr<VolumeAnisotropicFilter> m_smoothingFilter;
  std::unique_ptr<RealistParameters> m_parameters;
  std::string m_paletteText;
};

}  // namespace R3D
