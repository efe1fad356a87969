#include "visu/core/ContextPlausibility.h"

#include <vtkImageData.h>

#include <algorithm>
#include <cmath>

#include "visu/core/CVisuVolume.h"

namespace ContextPlausibility {

namespace {
// The contrast control narrows the data's range to a hundredth of the grey scale at most, which
// widens the window to 50 times the range: a window twice as wide again is no user's.
constexpr double kWidestWindow = 100.0;
// A fresh 3D view stands about two diagonals from the volume; 100 wheel notches out, each 1.21
// times, are far beyond what shows the volume as more than a dot.
constexpr double kFarthestCamera = 1000.0;
// The focal point stays within a few volumes of the volume (a pan moves it across the view).
constexpr double kFocalReach = 4.0;
// A canal as wide as a quarter of the volume's diagonal covers the views it crosses (the
// diagonal, not the shortest side: a thin slab of slices still holds canals of the usual width).
constexpr double kWidestCanal = 0.25;

bool Finite(const double v[3]) { return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]); }
double Length(const double v[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }
}  // namespace

Extent ExtentOf(const CVisuVolume* volume) {
  Extent extent;
  if (vtkImageData* image = volume ? volume->GetImage2D() : nullptr) image->GetBounds(extent.bounds);
  return extent;
}

double Extent::Diagonal() const {
  double sum = 0;
  for (int i = 0; i < 3; ++i) {
    const double side = bounds[2 * i + 1] - bounds[2 * i];
    if (!std::isfinite(side)) return 0;
    sum += side * side;
  }
  return std::sqrt(sum);
}

bool Window(double level, double width, double low, double high) {
  if (!std::isfinite(level) || !std::isfinite(width) || !std::isfinite(low) || !std::isfinite(high))
    return false;
  if (high < low) std::swap(low, high);
  const double range = high - low + 1.0;
  if (!(width > 0.0) || width > kWidestWindow * range) return false;
  // The window [level - width / 2, level + width / 2] holds some of [low, high].
  return level + width / 2.0 >= low && level - width / 2.0 <= high;
}

bool Camera(const double position[3], const double focalPoint[3], const double viewUp[3],
            const Extent& extent) {
  if (!Finite(position) || !Finite(focalPoint) || !Finite(viewUp)) return false;
  const double diagonal = extent.Diagonal();
  if (!(diagonal > 0.0)) return true;  // nothing to compare with
  const double sight[3] = {focalPoint[0] - position[0], focalPoint[1] - position[1],
                           focalPoint[2] - position[2]};
  const double distance = Length(sight);
  if (!(distance > diagonal * 1e-6) || distance > kFarthestCamera * diagonal) return false;
  for (int i = 0; i < 3; ++i) {
    const double centre = (extent.bounds[2 * i] + extent.bounds[2 * i + 1]) / 2.0;
    if (std::fabs(focalPoint[i] - centre) > kFocalReach * diagonal) return false;
  }
  const double up = Length(viewUp);
  if (!(up > 0.0)) return false;
  const double across[3] = {sight[1] * viewUp[2] - sight[2] * viewUp[1],
                            sight[2] * viewUp[0] - sight[0] * viewUp[2],
                            sight[0] * viewUp[1] - sight[1] * viewUp[0]};
  // The sine of the angle between the view-up and the line of sight.
  return Length(across) / (distance * up) > 1e-3;
}

bool CanalRadius(double radius, const Extent& extent) {
  if (!std::isfinite(radius) || !(radius > 0.0)) return false;
  const double diagonal = extent.Diagonal();
  return !(diagonal > 0.0) || radius <= kWidestCanal * diagonal;
}

bool ImplantSize(double height, double topRadius, double bottomRadius, const Extent& extent) {
  for (double v : {height, topRadius, bottomRadius})
    if (!std::isfinite(v) || !(v > 0.0)) return false;
  const double diagonal = extent.Diagonal();
  if (!(diagonal > 0.0)) return true;
  return height <= diagonal && topRadius <= diagonal / 2.0 && bottomRadius <= diagonal / 2.0;
}

bool PanoramicOffset(int offset, double step, const Extent& extent) {
  const double diagonal = extent.Diagonal();
  if (!(diagonal > 0.0)) return true;
  return std::fabs(static_cast<double>(offset)) * std::fabs(step) <= diagonal;
}

}  // namespace ContextPlausibility
