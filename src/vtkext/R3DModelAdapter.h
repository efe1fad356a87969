// The presets' rendering model seen through the small model interface of the 3D strategies.
#pragma once

#include <vector>

#include "presets/IModel.h"
#include "vtkext/RenderingModel.h"

namespace VtkExtensionsAPI {

// Each call reads the wrapped model afresh and converts its points; nothing is cached, so changes
// in the model show at the next call.
class R3DModelAdapter : public IRenderingModel {
 public:
  explicit R3DModelAdapter(const R3D::IModel* model) : m_model(model) {}

  void GetColorPoints(std::vector<ColorPoint>& points) const override {
    std::vector<R3D::ColorPoint> in;
    // With a null model the list stays empty, and the caller's vector is still cleared.
    if (m_model) m_model->GetColorPoints(in);
    points.clear();
    for (const auto& p : in) points.push_back(ColorPoint{p.x, p.h, p.s, p.v});
  }
  void GetOpacityPoints(std::vector<OpacityPoint>& points) const override {
    Convert(points, false);
  }
  void GetGradientOpacityPoints(std::vector<OpacityPoint>& points) const override {
    Convert(points, true);
  }
  bool HasLightParameter(int index) const override {
    return m_model && m_model->HasParameter(index);
  }
  // A null model yields 0.0, which alone cannot be told from a stored zero; HasLightParameter
  // returns false in that case.
  double GetLightParameter(int index) const override {
    return m_model ? m_model->GetParameter(index) : 0.0;
  }

 private:
  void Convert(std::vector<OpacityPoint>& points, bool gradient) const {
    std::vector<R3D::OpacityPoint> in;
    if (m_model) {
      if (gradient)
        m_model->GetGradientPoints(in);
      else
        m_model->GetOpacityPoints(in);
    }
    points.clear();
    for (const auto& p : in) points.push_back(OpacityPoint{p.x, p.opacity});
  }

  // Not owned: the model must outlive the adapter.
  const R3D::IModel* m_model;
};

}  // namespace VtkExtensionsAPI
