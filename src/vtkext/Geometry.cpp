/*
 * Plane geometry for thinning and smoothing a polyline in place. Decimation repeatedly scores
 * points by turn angle and segment length, then merges the cheapest into its neighbours; smoothing
 * pulls inner points towards theirs. Only x and y are computed with.
 */
#include "vtkext/Geometry.h"

#include <algorithm>
#include <cmath>

namespace Geometry {

void Interpolate2D(const _Point& a, const _Point& b, double t, _Point& r) {
  r.x = a.x + (b.x - a.x) * t;
  r.y = a.y + (b.y - a.y) * t;
}

// Returns the length from before scaling; a zero vector stays zero, avoiding a division by zero.
double Normalize2D(_Point& v) {
  const double length = std::sqrt(v.x * v.x + v.y * v.y);
  if (length > 0.0) {
    v.x /= length;
    v.y /= length;
  }
  return length;
}

double Distance2D(const _Point& a, const _Point& b) {
  return std::hypot(b.x - a.x, b.y - a.y);
}

// Angle at a between b and c, times |ab| / meanLength: (0,0), (2,0), (2,2) with mean 2 give about
// 0.785.
double RemovalCost(const _Point& a, const _Point& b, const _Point& c, double meanLength) {
  _Point u{b.x - a.x, b.y - a.y, 0.0};
  _Point w{c.x - a.x, c.y - a.y, 0.0};
  const double lu = Normalize2D(u);
  Normalize2D(w);
  // Rounding can push the dot product just past 1, where acos gives NaN.
  const double x = std::clamp(u.x * w.x + u.y * w.y, -1.0, 1.0);
  return std::acos(x) * lu / meanLength;
}

double PointCollectionMeanLength(const PointCollection& points) {
  double sum = 0.0;
  for (size_t i = 1; i < points.size(); ++i) sum += Distance2D(points[i - 1], points[i]);
  const int divisor = points.Count() - 1;
  return sum / (divisor > 0 ? divisor : 1);
}

// Never goes below five points: ten points with target 2 end at five.
void DecimatePointCollection(PointCollection& points, int target) {
  if (target >= points.Count() || points.Count() <= 2) return;
  for (;;) {
    const double m = PointCollectionMeanLength(points);
    if (points.Count() <= std::max(target, 5)) return;
    int best = -1;
    double bestCost = 4294967295.0;
    // Points 0 and 1 never change, but the last can move as a neighbour.
    for (int k = 3; k <= points.Count() - 2; ++k) {
      const double cost = RemovalCost(points[k - 2], points[k - 1], points[k], m);
      if (cost < bestCost) {  // NaN costs never compare below: such points are not removed
        bestCost = cost;
        best = k;
      }
    }
    if (best < 0) return;
    _Point& prev = points[best - 1];
    const _Point& cur = points[best];
    _Point& next = points[best + 1];
    prev.x = (prev.x + cur.x) / 2.0;
    prev.y = (prev.y + cur.y) / 2.0;
    next.x = (cur.x + next.x) / 2.0;
    next.y = (cur.y + next.y) / 2.0;
    points.erase(points.begin() + best);
  }
}

void SmoothPointCollection(PointCollection& points, double factor) {
  factor = std::clamp(factor, 0.0, 1.0);
  // The copy keeps already smoothed points out of their neighbours' averages.
  const std::vector<_Point> c(points.begin(), points.end());
  for (size_t j = 1; j + 1 < c.size(); ++j) {
    const double ax = c[j].x + factor * (c[j - 1].x - c[j].x);
    const double ay = c[j].y + factor * (c[j - 1].y - c[j].y);
    const double bx = c[j].x + factor * (c[j + 1].x - c[j].x);
    const double by = c[j].y + factor * (c[j + 1].y - c[j].y);
    // For x values 0, 3, 0, factor 0.5 gives 2 in the middle.
    points[j].x = (c[j].x + ax + bx) / 3.0;
    points[j].y = (c[j].y + ay + by) / 3.0;
  }
}

}  // namespace Geometry
