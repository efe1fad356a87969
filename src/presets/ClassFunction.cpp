/*
 * Turns class thresholds and colours into colour and opacity points on the 0..4096 scale. The
 * constructor places seven boundaries, and neighbouring pairs enclose the six classes; SetPoint
 * and SetPoints move them later, and the point lists are worked out from the current positions at
 * each call. Moving points that lie between boundaries divides by the distance of those
 * boundaries, so they have to stay strictly increasing. MakeGradientRamp stands apart from the
 * class and shapes its ramp with NormalisedGaussIntegral.
 */
#include "presets/ClassFunction.h"

#include <algorithm>
#include <cmath>

#include "presets/R3DException.h"

namespace R3D {

namespace {

constexpr size_t kBoundaryCount = 7;

// Boundary values of the seven points from the factors and the landmarks.
std::vector<double> BoundaryValues(const ManufacturerThresholds& thresholds) {
  const HistogramLandmarks defaults;
  const HistogramLandmarks& l = thresholds.landmarks ? *thresholds.landmarks : defaults;
  double t[9];
  // Missing factors fall back to the defaults one by one, and factors past the ninth are ignored.
  for (size_t k = 0; k < 9; ++k)
    t[k] = k < thresholds.factors.size() ? thresholds.factors[k]
                                          : ManufacturerThresholds::kDefaultFactors[k];
  double q[10] = {};
  // Type 2 interpolates between landmarks, other types scale the peak. With peak 1000, knee 2000
  // and a first factor of 0.5, q[0] is 1500 for type 2 and 500 otherwise.
  if (thresholds.lutType == 2) {
    q[0] = l.peak + (l.knee - l.peak) * t[0];
    q[2] = l.peak + (l.knee - l.peak) * t[1];
    for (int k = 3; k <= 9; ++k) q[k] = l.knee + (l.top - l.knee) * t[k - 1];
  } else {
    q[0] = l.peak * t[0];
    for (int k = 2; k <= 9; ++k) q[k] = l.peak * t[k - 1];
  }
  return {0.0, q[0], q[2], q[4], q[6], q[8], q[9]};
}

// Evenly re-spaces the points from the first one above the maximum so that the last lands on it.
void RespaceAboveMaximum(std::vector<double>& positions, double maximum) {
  const size_t n = positions.size();
  size_t i = 0;
  while (i < n && !(positions[i] > maximum)) ++i;
  if (i == n) return;
  const double c = i == 0 ? 0.0 : positions[i - 1];
  // With the maximum 4096, points 3000, 5000, 6000, 7000 give c = 3000 and a step of 365.33, so
  // the last three become 3365.33, 3730.67 and 4096.
  const double step = (maximum - c) / static_cast<double>(n - i);
  for (size_t j = i; j < n; ++j) positions[j] = c + static_cast<double>(j - i + 1) * step;
}

// Pulls runs of equal limits apart by at most 0.1, away from the nearer end of the scale.
std::vector<double> Sanitise(const std::vector<double>& r) {
  const size_t n = r.size();
  std::vector<double> s(n, n ? r[0] : 0.0);
  size_t i = 1;
  while (i < n) {
    const double p = r[i - 1];
    const double m = r[i];
    if (m > ClassFunction::kMaximum) throw Exception("Value exceeds maximum.", __FILE__, __LINE__);
    if (p < m) {
      s[i] = m;
      ++i;
      continue;
    }
    // NaN fails both comparisons above, so it is caught here along with falling values.
    if (m < p || std::isnan(m) || std::isnan(p))
      throw Exception("Vector contains invalid values.", __FILE__, __LINE__);
    const size_t j = i - 1;
    size_t t = i;
    while (t + 1 < n && r[t + 1] == m) ++t;
    const size_t e = t + 1;
    double start, end;
    // In the upper half of the scale the run spreads downwards, otherwise upwards, so it stays on
    // the scale; taking at most half the free distance keeps it clear of its neighbour. 1000,
    // 1000, 2000 becomes 1000, 1000.1, 2000, and 2000, 3000, 3000 becomes 2000, 2999.9, 3000.
    if (ClassFunction::kMaximum - p < p) {
      const double below = j == 0 ? 0.0 : s[j - 1];
      const double gap = std::min((p - below) / 2.0, 0.1);
      start = p - gap;
      end = p;
    } else {
      const double above = e < n ? r[e] : ClassFunction::kMaximum;
      const double gap = std::min((above - p) / 2.0, 0.1);
      start = p;
      end = p + gap;
    }
    for (size_t k = j; k <= t; ++k)
      s[k] = start + static_cast<double>(k - j) * (end - start) / static_cast<double>(t - j);
    i = e;
  }
  return s;
}

}  // namespace

ClassFunction::ClassFunction(const ManufacturerThresholds& thresholds,
                             const Container::ColorSet& colorSet)
    : m_positions(BoundaryValues(thresholds)) {
  RespaceAboveMaximum(m_positions, kMaximum);
  for (uint32_t b = 0; b < kBoundaryCount; ++b) m_boundaryIndexes.push_back(b);
  // Colours are taken in the order of the set, without looking at the class type, so the first one
  // belongs to the interval between boundaries 0 and 1.
  for (const Container::AnatomicClass& c : colorSet.classes) m_colours.push_back({c.H, c.S, c.V, c.A});
}

double ClassFunction::GetPoint(uint32_t b) const {
  if (b >= m_boundaryIndexes.size()) return 0.0;
  return Boundary(b) * kScale;
}

double ClassFunction::SetPoint(uint32_t b, double fraction) {
  const uint32_t last = static_cast<uint32_t>(m_boundaryIndexes.size() - 1);
  if (b > last) return 0.0;
  const size_t self = m_boundaryIndexes[b];
  const double current = m_positions[self];
  const double previous = b == 0 ? 0.0 : Boundary(b - 1);
  const size_t lowerFirst = b == 0 ? 0 : m_boundaryIndexes[b - 1] + 1;
  double next;
  size_t upperEnd;  // one past the last point that moves with the upper side
  if (b == last) {
    next = kMaximum;
    upperEnd = m_positions.size();
  } else {
    next = Boundary(b + 1);
    upperEnd = m_boundaryIndexes[b + 1];
  }
  double moved = std::min(fraction * kMaximum, next) - 0.1;
  // The lower limit comes last and wins when the neighbours are less than 0.2 apart. Between 1000
  // and 3000, a request for 3500 gives 2999.9 and one for 500 gives 1000.1.
  if (moved < previous + 0.1) moved = previous + 0.1;

  // Points between two boundaries keep their relative place in the interval; the ratios use the
  // old position held in current.
  if (lowerFirst < self) {
    const double ratio = (moved - previous) / (current - previous);
    for (size_t i = lowerFirst; i < self; ++i)
      m_positions[i] = previous + (m_positions[i] - previous) * ratio;
  }
  m_positions[self] = moved;
  if (self + 1 < upperEnd) {
    const double ratio = (next - moved) / (next - current);
    for (size_t j = self + 1; j < upperEnd; ++j)
      m_positions[j] = moved + (m_positions[j] - current) * ratio;
  }
  return moved;
}

void ClassFunction::SetPoints(const std::vector<double>& fractions) {
  if (fractions.size() != m_boundaryIndexes.size())
    throw Exception("Vector contains invalid values.", __FILE__, __LINE__);
  std::vector<double> r(fractions.size());
  for (size_t i = 0; i < r.size(); ++i) r[i] = fractions[i] * kMaximum;
  const std::vector<double> s = Sanitise(r);

  // The new positions go into a copy because the ratios need the old ones in m_positions until the
  // end; Sanitise has already thrown by now if the input was bad.
  std::vector<double> positions = m_positions;
  double previousOld = 0.0, previousNew = 0.0;
  size_t first = 0;
  for (size_t b = 0; b < m_boundaryIndexes.size(); ++b) {
    const size_t index = m_boundaryIndexes[b];
    const double old = m_positions[index];
    if (first < index) {
      const double ratio = (s[b] - previousNew) / (old - previousOld);
      for (size_t i = first; i < index; ++i)
        positions[i] = previousNew + ratio * (m_positions[i] - previousOld);
    }
    positions[index] = s[b];
    previousOld = old;
    previousNew = s[b];
    first = index + 1;
  }
  if (first < positions.size()) {
    const double ratio = (kMaximum - previousNew) / (kMaximum - previousOld);
    for (size_t i = first; i < positions.size(); ++i)
      positions[i] = (m_positions[i] - previousOld) * ratio + previousNew;
  }
  m_positions.swap(positions);
}

ClassColour ClassFunction::GetColor(size_t k) const {
  return k < m_colours.size() ? m_colours[k] : ClassColour();
}

void ClassFunction::SetColor(size_t k, const ClassColour& colour) {
  if (k < m_colours.size()) m_colours[k] = colour;
}

const ClassColour& ClassFunction::ColourOfClass(size_t k) const {
  // m_colours must not be empty, as size() - 1 would wrap around; GetColorPoints returns early in
  // that case.
  return m_colours[std::min(k, m_colours.size() - 1)];
}

std::vector<ColorPoint> ClassFunction::GetColorPoints() const {
  std::vector<ColorPoint> points;
  if (m_colours.empty()) return points;
  const ClassColour& first = m_colours.front();
  points.push_back({0.0, first.h, first.s, first.v});
  // A set with fewer colours than classes stops at its last colour.
  const size_t classes = std::min(m_boundaryIndexes.size() - 1, m_colours.size());
  for (size_t b = 1; b <= classes; ++b) {
    const ClassColour& c = m_colours[b - 1];
    // Each class puts its colour at the middle of its interval: boundaries 0, 1000 and 2000 give
    // points at 500 and 1500.
    points.push_back({(Boundary(b - 1) + Boundary(b)) / 2.0, c.h, c.s, c.v});
  }
  const ClassColour& last = ColourOfClass(classes - 1);
  points.push_back({kMaximum, last.h, last.s, last.v});
  return points;
}

std::vector<OpacityPoint> ClassFunction::GetOpacityPoints(double factor) const {
  std::vector<OpacityPoint> points;
  if (m_colours.empty()) return points;
  // Unlike the colours, the opacities start at 0 and have no closing point at the maximum.
  points.push_back({0.0, 0.0});
  const size_t classes = std::min(m_boundaryIndexes.size() - 1, m_colours.size());
  for (size_t b = 1; b <= classes; ++b)
    points.push_back({(Boundary(b - 1) + Boundary(b)) / 2.0, m_colours[b - 1].a});
  for (OpacityPoint& p : points) p.opacity *= factor;
  return points;
}

std::vector<OpacityPoint> MakeGradientRamp(double centre, double width, bool rising) {
  const double lo = centre - width / 2.0;
  const double hi = centre + width / 2.0;
  // Divides by lo, so width must not be twice the centre.
  const double k = (hi / lo - 1.0) / 6.0;
  const double step = (hi - lo) / 7.0;
  std::vector<OpacityPoint> points;
  points.push_back({0.0, rising ? 0.0 : 1.0});
  for (int i = 0; i < 7; ++i) {
    const double g = NormalisedGaussIntegral(((i + 1) * k + 1.0) * 4.0 / 6.0 - 2.0);
    // Falling values are 1 minus the rising ones.
    points.push_back({lo + i * step, rising ? 0.5 + 0.5 * g : 0.5 - 0.5 * g});
  }
  points.push_back({hi, rising ? 1.0 : 0.0});
  points.push_back({200000.0, rising ? 1.0 : 0.0});
  return points;
}

double NormalisedGaussIntegral(double x) {
  const double a = std::fabs(x);
  if (std::isnan(x) || a <= 0.0005) return 0.0;
  if (a >= 5.0) return x < 0 ? -1.0 : 1.0;
  // Sums the curve at the midpoints of strips 0.001 wide up to 5, once for all calls; the strip
  // width cancels in the quotient, so it is left out of both sums.
  static const double denominator = [] {
    double sum = 0.0;
    for (int m = 0;; ++m) {
      const double g = 0.0005 + 0.001 * m;
      if (!(g < 5.0)) break;
      sum += std::exp(-g * g);
    }
    return sum;
  }();
  double numerator = 0.0;
  for (int m = 0;; ++m) {
    const double g = 0.0005 + 0.001 * m;
    if (!(g < a)) break;
    numerator += std::exp(-g * g);
  }
  const double value = numerator / denominator;
  return x < 0 ? -value : value;
}

}  // namespace R3D
