// The six tissue classes of a colour set as point lists of the volume renderer: class boundaries
// on the 0..4096 intensity scale, one HSVA colour per class, the colour points (x, H, S, V), the
// scalar-opacity points and the gradient-opacity ramp.
#pragma once

#include <cstdint>
#include <vector>

#include "presets/Containers.h"
#include "presets/ManufacturerThresholds.h"
#include "presets/ModelPoints.h"

namespace R3D {

struct ClassColour {
  double h = 0.0, s = 0.0, v = 0.0, a = 0.0;  // fractions 0..1
};

class ClassFunction {
 public:
  static constexpr double kMaximum = 4096.0;
  static constexpr double kScale = 1.0 / 4096.0;

  // Boundaries from the thresholds and their landmarks; colours from the classes of the set,
  // whose H, S, V and A are already fractions 0..1.
  ClassFunction(const ManufacturerThresholds& thresholds, const Container::ColorSet& colorSet);

  // Boundary point b as a fraction of 4096.
  double GetPoint(uint32_t b) const;
  // Moves boundary b (0.1 inside its neighbours) and returns its new position on 0..4096.
  double SetPoint(uint32_t b, double fraction);
  // One fraction per boundary point; throws R3D::Exception (nothing changed) for values above
  // the maximum or decreasing values.
  void SetPoints(const std::vector<double>& fractions);

  size_t GetColorCount() const { return m_colours.size(); }
  ClassColour GetColor(size_t k) const;
  void SetColor(size_t k, const ClassColour& colour);

  std::vector<ColorPoint> GetColorPoints() const;
  std::vector<OpacityPoint> GetOpacityPoints(double factor) const;

  const std::vector<double>& GetPositions() const { return m_positions; }
  size_t GetBoundaryCount() const { return m_boundaryIndexes.size(); }

 private:
  double Boundary(uint32_t b) const { return m_positions[m_boundaryIndexes[b]]; }
  // The colour of class k, or of the last class when the set has fewer colours.
  const ClassColour& ColourOfClass(size_t k) const;

  std::vector<double> m_positions;
  std::vector<uint32_t> m_boundaryIndexes;
  std::vector<ClassColour> m_colours;
};

// Gradient-opacity ramp of ten points around `centre` (rising: 0 to 1).
std::vector<OpacityPoint> MakeGradientRamp(double centre, double width, bool rising);
// Approximation of erf(x) that reaches +-1 at |x| = 5.
double NormalisedGaussIntegral(double x);

}  // namespace R3D
