// What a kept view state may hold for the volume it is shown with: windows over the data's grey
// values, cameras around the volume and object sizes within it, each at and past its edge.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "visu/core/ContextPlausibility.h"

namespace {

using namespace ContextPlausibility;

// A head-sized volume: 240 x 240 x 160 mm.
Extent Head() {
  Extent extent;
  const double bounds[6] = {0, 240, 0, 240, 0, 160};
  std::copy(bounds, bounds + 6, extent.bounds);
  return extent;
}

TEST(ContextPlausibility, AWindowShowsSomeOfTheDataAndIsNoWiderThanTheContrastReaches) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    double level, width;
    bool plausible;
  } rows[] = {
      {1000, 4096, true},    {-1000, 2, true},       {3095, 10, true},     {-1100, 300, true},
      {1000, 400000, true},  {1000, 1e6, false},     {1e6, 1e6, false},    {0, 0, false},
      {1000, -5, false},     {-900000, 10, false},   {5000, 100, false},   {nan, 400, false},
      {1000, nan, false},
  };
  // Values of a CT in Hounsfield units.
  for (const auto& row : rows)
    EXPECT_EQ(Window(row.level, row.width, -1000, 3095), row.plausible)
        << "level " << row.level << ", width " << row.width;
}

TEST(ContextPlausibility, ACameraLooksAtTheVolumeFromADistanceItCanBeSeenFrom) {
  const struct {
    const char* what;
    double position[3], focal[3], up[3];
    bool plausible;
  } rows[] = {
      {"a fresh view's", {120, -600, 80}, {120, 120, 80}, {0, 0, 1}, true},
      {"a close one", {120, 100, 80}, {120, 120, 80}, {0, 0, 1}, true},
      {"a far one", {120, 120, 80 + 200000}, {120, 120, 80}, {0, 1, 0}, true},
      {"a million mm away", {0, 0, 1e6}, {0, 0, 0}, {0, 1, 0}, false},
      {"at its focal point", {120, 120, 80}, {120, 120, 80}, {0, 1, 0}, false},
      {"looking far beside the volume", {5000, 120, 80}, {5000, 120, -400}, {0, 1, 0}, false},
      {"with its view-up along its sight", {120, 120, 500}, {120, 120, 80}, {0, 0, 1}, false},
      {"with no view-up", {120, -600, 80}, {120, 120, 80}, {0, 0, 0}, false},
      {"not a number", {std::nan(""), 0, 0}, {120, 120, 80}, {0, 0, 1}, false},
  };
  for (const auto& row : rows)
    EXPECT_EQ(Camera(row.position, row.focal, row.up, Head()), row.plausible) << row.what;
}

TEST(ContextPlausibility, ObjectSizesFitInTheVolume) {
  EXPECT_TRUE(CanalRadius(1.25, Head()));
  EXPECT_TRUE(CanalRadius(90, Head()));
  EXPECT_FALSE(CanalRadius(100, Head()));
  EXPECT_FALSE(CanalRadius(1e6, Head()));
  EXPECT_FALSE(CanalRadius(0, Head()));
  EXPECT_FALSE(CanalRadius(-2, Head()));
  EXPECT_TRUE(ImplantSize(12, 2.25, 1.75, Head()));
  EXPECT_FALSE(ImplantSize(1e6, 2, 2, Head()));
  EXPECT_FALSE(ImplantSize(12, 1e6, 2, Head()));
  EXPECT_FALSE(ImplantSize(12, 2, 0, Head()));
  // Without a volume to compare with, only sizes that are no size at all are refused.
  EXPECT_TRUE(CanalRadius(1e6, Extent()));
  EXPECT_TRUE(ImplantSize(1e6, 2, 2, Extent()));
}

}  // namespace
