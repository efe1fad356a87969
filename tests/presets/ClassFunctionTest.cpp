// Class transfer functions: boundaries from thresholds and landmarks, moving one or all
// boundaries, point lists for the renderer and the gradient ramp.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "presets/ClassFunction.h"
#include "presets/PresetXml.h"
#include "presets/R3DException.h"

using namespace R3D;

namespace {

// Hue and opacity encode the index, so a test can tell which class a point came from: class 1 has
// hue 0.1 and opacity 0.2.
Container::ColorSet FractionColours(size_t count) {
  Container::ColorSet set;
  for (size_t k = 0; k < count; ++k) {
    Container::AnatomicClass c(static_cast<Container::AnatomicClassType>(k + 1));
    c.H = 0.1 * k;
    c.S = 0.5;
    c.V = 0.25;
    c.A = 0.1 * (k + 1);
    set.classes.push_back(c);
  }
  return set;
}

// An empty result means nothing was thrown, which is how the callers tell an accepted list from a
// rejected one.
std::string ThrownText(ClassFunction& f, const std::vector<double>& fractions) {
  try {
    f.SetPoints(fractions);
  } catch (const R3D::Exception& e) {
    return e.what();
  }
  return std::string();
}

}  // namespace

TEST(ClassFunction, DefaultBoundariesAreRespacedAboveTheMaximum) {
  ManufacturerThresholds thresholds;
  ClassFunction f(thresholds, FractionColours(6));
  // Six classes need seven boundaries. The sixth, 3600.5, is the midpoint of its neighbours 3105
  // and 4096.
  const std::vector<double> expected = {0, 342, 1440, 2520, 3105, 3600.5, 4096};
  ASSERT_EQ(f.GetPositions().size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(f.GetPositions()[i], expected[i], 1e-9);
  EXPECT_NEAR(f.GetPoint(1), 342.0 / 4096, 1e-12);

  HistogramLandmarks landmarks{1000, 2000, 3000};
  thresholds.landmarks = &landmarks;
  thresholds.lutType = 2;
  ClassFunction g(thresholds, FractionColours(6));
  // q0 = L0 + (L1 - L0) t0, q2 = L0 + (L1 - L0) t1, q4 = L1 + (L2 - L1) t3 ...
  EXPECT_NEAR(g.GetPositions()[1], 1380, 1e-9);
  EXPECT_NEAR(g.GetPositions()[2], 2600, 1e-9);
}

// SetPoint takes a fraction of 4096 and returns the position it stored, in histogram units. The
// calls build on each other, so their order matters.
TEST(ClassFunction, SetPointLandsInsideItsNeighbours) {
  ClassFunction f(ManufacturerThresholds(), FractionColours(6));
  const double x = 2000.0 / 4096;
  // Even a request with free room lands 0.1 low: 2000 is stored as 1999.9.
  EXPECT_NEAR(f.SetPoint(2, x), 1999.9, 1e-9);
  EXPECT_NEAR(f.GetPoint(2), x - 0.1 / 4096, 1e-12);
  // The last boundary has no neighbour above it, so 1.5 is held to the maximum, 4096, less 0.1.
  // The first is likewise kept 0.1 above 0.
  EXPECT_NEAR(f.SetPoint(6, 1.5), 4095.9, 1e-9);
  EXPECT_NEAR(f.SetPoint(0, 0), 0.1, 1e-12);
  // A request at or beyond the next boundary lands 0.1 below it; at or below the previous one,
  // 0.1 above it.
  EXPECT_NEAR(f.SetPoint(3, 0.99), 3104.9, 1e-9);
  // The lower neighbour is the 1999.9 stored by the first call, so the result is 2000 and not a
  // value near the default 1440.
  EXPECT_NEAR(f.SetPoint(3, 0.0), 1999.9 + 0.1, 1e-9);
}

TEST(ClassFunction, SetPointsSanitisesRunsAndRejectsBadLists) {
  ClassFunction f(ManufacturerThresholds(), FractionColours(6));
  const std::vector<double> increasing = {0.0, 0.1, 0.2, 0.3, 0.5, 0.7, 0.9};
  f.SetPoints(increasing);
  for (size_t i = 0; i < increasing.size(); ++i)
    EXPECT_DOUBLE_EQ(f.GetPositions()[i], increasing[i] * 4096);

  // Equal entries are spread 0.05 apart. This run at the start keeps its first value, 819.2, and
  // moves the later ones up.
  f.SetPoints({0.2, 0.2, 0.2, 0.3, 0.5, 0.7, 0.9});
  EXPECT_DOUBLE_EQ(f.GetPositions()[0], 819.2);
  EXPECT_NEAR(f.GetPositions()[1], 819.25, 1e-9);
  EXPECT_NEAR(f.GetPositions()[2], 819.3, 1e-9);

  // Here the run keeps its last value, 3276.8, and the earlier ones move down to 3276.7 and
  // 3276.75.
  f.SetPoints({0.1, 0.2, 0.3, 0.8, 0.8, 0.8, 0.9});
  EXPECT_NEAR(f.GetPositions()[3], 3276.7, 1e-9);
  EXPECT_NEAR(f.GetPositions()[4], 3276.75, 1e-9);
  EXPECT_DOUBLE_EQ(f.GetPositions()[5], 0.8 * 4096);

  // Taken before the rejected lists, to show below that a throwing call leaves the positions as
  // they were.
  const std::vector<double> before = f.GetPositions();
  const std::string exceeds = ThrownText(f, {0.1, 0.2, 0.3, 1.01, 0.5, 0.7, 0.9});
  // A result of 0 from rfind with start 0 means the text begins with the prefix; the file path and
  // line that follow are not fixed.
  EXPECT_EQ(exceeds.rfind("Value exceeds maximum.: in file ", 0), 0u) << exceeds;
  EXPECT_NE(exceeds.find("ClassFunction.cpp line "), std::string::npos) << exceeds;
  const std::string invalid = ThrownText(f, {0.1, 0.3, 0.2, 0.4, 0.5, 0.7, 0.9});
  EXPECT_EQ(invalid.rfind("Vector contains invalid values.: in file ", 0), 0u) << invalid;
  // A NaN makes every ordered comparison false, so it needs its own case: a check written as
  // "greater than" would let it through.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_FALSE(ThrownText(f, {0.1, nan, 0.2, 0.4, 0.5, 0.7, 0.9}).empty());
  EXPECT_FALSE(ThrownText(f, {0.1, 0.2}).empty());
  EXPECT_EQ(f.GetPositions(), before);
  // The first entry alone is not tested against the maximum.
  EXPECT_TRUE(ThrownText(f, {0.1, 0.2, 0.3, 0.4, 0.5, 0.7, 1.0}).empty());
}

TEST(ClassFunction, PointListsForTheRenderer) {
  ClassFunction f(ManufacturerThresholds(), FractionColours(6));
  const std::vector<ColorPoint> colours = f.GetColorPoints();
  // Six class midpoints plus one point at each end of the range make eight. The end points take
  // the colour of the nearest class.
  ASSERT_EQ(colours.size(), 8u);
  EXPECT_EQ(colours.front().x, 0.0);
  EXPECT_EQ(colours.back().x, 4096.0);
  // Point 2 belongs to class 1, between boundaries 342 and 1440, so it sits at 891.
  EXPECT_DOUBLE_EQ(colours[2].x, (342 + 1440) / 2.0);
  EXPECT_DOUBLE_EQ(colours[2].h, 0.1);
  EXPECT_DOUBLE_EQ(colours.back().h, 0.5);
  const std::vector<OpacityPoint> opacities = f.GetOpacityPoints(0.5);
  ASSERT_EQ(opacities.size(), 7u);
  EXPECT_EQ(opacities[0].x, 0.0);
  EXPECT_EQ(opacities[0].opacity, 0.0);
  // The last class has opacity 0.6, scaled by the factor 0.5 passed in.
  EXPECT_DOUBLE_EQ(opacities[6].opacity, 0.6 * 0.5);

  // Fewer colours than classes: the lists stop at the last colour.
  ClassFunction few(ManufacturerThresholds(), FractionColours(2));
  const std::vector<ColorPoint> fewColours = few.GetColorPoints();
  ASSERT_EQ(fewColours.size(), 4u);
  EXPECT_EQ(fewColours.back().x, 4096.0);
  EXPECT_DOUBLE_EQ(fewColours.back().h, 0.1);
  EXPECT_EQ(few.GetOpacityPoints(1.0).size(), 3u);
  // Braces are needed here: with parentheses this line would declare a function, not an object.
  ClassFunction none{ManufacturerThresholds(), Container::ColorSet()};
  EXPECT_TRUE(none.GetColorPoints().empty());
  EXPECT_TRUE(none.GetOpacityPoints(1.0).empty());
}

TEST(ClassFunction, GradientRampAndGaussIntegral) {
  const std::vector<OpacityPoint> rising = MakeGradientRamp(100, 20, true);
  ASSERT_EQ(rising.size(), 10u);
  EXPECT_EQ(rising[0].x, 0.0);
  EXPECT_EQ(rising[0].opacity, 0.0);
  // The ramp is centred on 100 and 20 wide, so it runs from 90 to 110, with flat stretches out to
  // 0 and 200000.
  EXPECT_EQ(rising[8].x, 110.0);
  EXPECT_EQ(rising[8].opacity, 1.0);
  EXPECT_EQ(rising[9].x, 200000.0);
  EXPECT_EQ(rising[9].opacity, 1.0);
  EXPECT_DOUBLE_EQ(rising[1].x, 90.0);
  for (size_t i = 2; i < 8; ++i) EXPECT_GT(rising[i].opacity, rising[i - 1].opacity);
  const std::vector<OpacityPoint> falling = MakeGradientRamp(100, 20, false);
  EXPECT_EQ(falling[0].opacity, 1.0);
  EXPECT_NEAR(falling[3].opacity, 1.0 - rising[3].opacity, 1e-12);
  // A zero width must not give NaN, which would fail both comparisons below.
  for (const OpacityPoint& p : MakeGradientRamp(0, 0, true)) {
    if (p.x > 0 && p.x < 200000) {
      EXPECT_TRUE(p.opacity == 0.5 || p.opacity == 1.0);
    }
  }

  EXPECT_EQ(NormalisedGaussIntegral(0.0004), 0.0);
  EXPECT_EQ(NormalisedGaussIntegral(7), 1.0);
  // The integral is odd like erf, so -1 gives minus erf(1). The tolerance of 1e-3 leaves room for
  // an approximation.
  EXPECT_NEAR(NormalisedGaussIntegral(-1), -0.8427, 1e-3);
  EXPECT_NEAR(NormalisedGaussIntegral(0.5), std::erf(0.5), 1e-3);
}
