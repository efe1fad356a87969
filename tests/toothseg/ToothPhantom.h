// A synthetic jaw for the tooth segmentation: three teeth in a row (enamel-capped crowns over
// tapering dentin roots) in bone below soft tissue, with noise, 0.3 mm voxels.
#pragma once

#include <cmath>
#include <cstdint>
#include <random>

#include "image/ZDVolume.h"

namespace toothphantom {

constexpr double kSpacing = 0.3;
constexpr int32_t kWidth = 120, kHeight = 100, kDepth = 90;
constexpr double kToothX[3] = {9.5, 18.0, 26.5};
constexpr double kToothY = 15.0;
constexpr double kRootBottom = 6.0, kCrownBottom = 18.0, kCrownTop = 25.0, kBoneTop = 17.0;
constexpr double kCrownRadius = 3.5, kRootTopRadius = 3.0, kRootBottomRadius = 1.2;
constexpr int kSoft = 1050, kBone = 1500, kDentin = 2600, kEnamel = 3300;

// Radius of the tooth at height z (mm), 0 outside it.
inline double ToothRadius(double z) {
  if (z < kRootBottom || z > kCrownTop) return 0;
  if (z >= kCrownBottom) return kCrownRadius;
  const double t = (z - kRootBottom) / (kCrownBottom - kRootBottom);
  return kRootBottomRadius + t * (kRootTopRadius - kRootBottomRadius);
}

// Below this height the middle tooth of the two-rooted jaw has two roots side by side.
constexpr double kSplitZ = 14.0, kRootOffset = 1.7;

// Which tooth (0..2) covers the point, or -1.
inline int ToothAt(double x, double y, double z, bool twoRoots = false) {
  const double r = ToothRadius(z);
  for (int t = 0; t < 3; ++t) {
    if (twoRoots && t == 1 && z < kSplitZ) {
      const double rr = 0.55 * r;
      if (std::hypot(x - kToothX[t] - kRootOffset, y - kToothY) <= rr ||
          std::hypot(x - kToothX[t] + kRootOffset, y - kToothY) <= rr)
        return t;
      continue;
    }
    if (std::hypot(x - kToothX[t], y - kToothY) <= r) return t;
  }
  return -1;
}

// The true volume (mm^3) of one tooth.
inline double ToothVolume() {
  const double pi = 3.14159265358979323846;
  const double crown = pi * kCrownRadius * kCrownRadius * (kCrownTop - kCrownBottom);
  const double h = kCrownBottom - kRootBottom, a = kRootTopRadius, b = kRootBottomRadius;
  return crown + pi * h / 3 * (a * a + a * b + b * b);
}

// `twoRoots`: the middle tooth splits into two roots below kSplitZ, and air lies above the soft
// tissue (from kCrownTop + 0.5 mm).
inline bool MakeJaw(ZDVolume& volume, double noise = 30, uint32_t seed = 7,
                    bool twoRoots = false) {
  if (!volume.Allocate(kWidth, kHeight, kDepth, 12, true)) return false;
  std::mt19937 random(seed);
  std::normal_distribution<double> gauss(0, noise);
  for (int32_t k = 0; k < kDepth; ++k)
    for (int32_t j = 0; j < kHeight; ++j) {
      auto* row = reinterpret_cast<uint16_t*>(volume.RowAddress(j, k));
      for (int32_t i = 0; i < kWidth; ++i) {
        const double x = i * kSpacing, y = j * kSpacing, z = k * kSpacing;
        double v = z < kBoneTop ? kBone : (twoRoots && z > kCrownTop + 0.5 ? 0 : kSoft);
        const int t = ToothAt(x, y, z, twoRoots);
        if (t >= 0) {
          const double r = std::hypot(x - kToothX[t], y - kToothY);
          const bool enamel = z >= kCrownBottom && (r > kCrownRadius - 1.0 || z > kCrownTop - 1.0);
          v = enamel ? kEnamel : kDentin;
        }
        v += gauss(random);
        row[i] = static_cast<uint16_t>(std::clamp(v, 0.0, 4095.0));
      }
    }
  return true;
}

}  // namespace toothphantom
