#pragma once
// A synthetic cone-beam volume with a known dental arch: a parabolic band of dense material in
// the middle slices of a head of soft tissue surrounded by air, optionally rotated and noisy.
// Shared by the arch detection tests and its benchmark.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "image/ZDVolume.h"
#include "processing/ArchCurve.h"

namespace archtest {

struct SyntheticArch {
  int32_t width = 256;
  int32_t height = 256;
  int32_t depth = 24;
  int bits = 12;
  // The arch: its ends lie 2 * halfWidth apart, its front archDepth in front of them; the band of
  // dense material is `thickness` wide around the centre line.
  double halfWidth = 80.0;
  double archDepth = 90.0;
  double thickness = 20.0;
  double angleDegrees = 0.0;  // rotation about the image centre
  double noise = 0.0;         // standard deviation of the added Gaussian noise
  bool withArch = true;
  // The head's radius as a share of the slice size (air fills the rest).
  double headRadius = 0.46;
  int32_t air = 0;
  int32_t tissue = 1000;
  int32_t bone = 3000;
  uint32_t seed = 7;

  // The centre line at u (-halfWidth .. halfWidth along the front), in pixel coordinates.
  ArchPoint CentreAt(double u) const {
    const double v = -archDepth / 2 + archDepth * (u / halfWidth) * (u / halfWidth);
    const double a = angleDegrees * 3.14159265358979 / 180.0;
    return {width / 2.0 + u * std::cos(a) - v * std::sin(a),
            height / 2.0 + u * std::sin(a) + v * std::cos(a)};
  }

  // The nearest centre line position to p: (u, distance).
  std::pair<double, double> Nearest(const ArchPoint& p) const {
    std::pair<double, double> best{0.0, 1e300};
    for (double u = -halfWidth; u <= halfWidth; u += 0.25) {
      const ArchPoint c = CentreAt(u);
      const double d = std::hypot(p.x - c.x, p.y - c.y);
      if (d < best.second) best = {u, d};
    }
    return best;
  }

  // Distance of every pixel to the centre line, up to half the band's thickness (beyond: more).
  std::vector<float> BandDistance() const {
    const double r = thickness / 2;
    std::vector<float> distance(static_cast<size_t>(width) * height, float(r + 1));
    if (!withArch) return distance;
    for (double u = -halfWidth; u <= halfWidth; u += 0.25) {
      const ArchPoint c = CentreAt(u);
      for (int y = std::max(0, int(c.y - r)); y <= std::min(height - 1, int(c.y + r) + 1); ++y)
        for (int x = std::max(0, int(c.x - r)); x <= std::min(width - 1, int(c.x + r) + 1); ++x) {
          float& d = distance[size_t(y) * width + x];
          d = std::min(d, float(std::hypot(x - c.x, y - c.y)));
        }
    }
    return distance;
  }

  // The band fills the middle half of the slices, widest in the middle one and narrower towards
  // both ends (crowns and roots), so that the projection rises towards the centre line. Samples
  // are stored in 16 bits.
  bool Fill(ZDVolume& volume) const {
    if (!volume.Allocate(width, height, depth, bits, true)) return false;
    const std::vector<float> distance = BandDistance();
    std::mt19937 random(seed);
    std::normal_distribution<double> jitter(0.0, noise > 0 ? noise : 1.0);
    const double largest = std::pow(2.0, bits) - 1;
    const int32_t first = depth / 4;
    const int32_t count = depth - 2 * first;
    for (int32_t z = 0; z < depth; ++z) {
      double halfBand = -1.0;
      if (z >= first && z < first + count)
        halfBand =
            thickness / 2 * (0.35 + 0.65 * std::sin(3.14159265358979 * (z - first + 0.5) / count));
      for (int32_t y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<uint16_t*>(volume.RowAddress(y, z));
        for (int32_t x = 0; x < width; ++x) {
          const double ex = (x - width / 2.0) / (headRadius * width);
          const double ey = (y - height / 2.0) / (headRadius * height);
          double value = ex * ex + ey * ey <= 1.0 ? tissue : air;
          if (distance[size_t(y) * width + x] <= halfBand) value = bone;
          if (noise > 0) value += jitter(random);
          row[x] = static_cast<uint16_t>(std::clamp(std::round(value), 0.0, largest));
        }
      }
    }
    return true;
  }
};

}  // namespace archtest
