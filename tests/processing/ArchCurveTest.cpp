#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "processing/ArchCurve.h"
#include "processing/ArchDetection.h"

namespace {

constexpr double kHalfTurn = 3.14159265358979;

// A 16-bit test picture with a row stride wider than its width, as aligned images have.
class TestImage {
 public:
  TestImage(int32_t width, int32_t height)
      : width_(width), height_(height), stride_(width + 3), pixels_(size_t(stride_) * height, 0) {
    // The padding holds non-zero garbage that must never be read as a pixel.
    for (int32_t y = 0; y < height; ++y)
      for (int32_t x = width; x < stride_; ++x) pixels_[size_t(y) * stride_ + x] = 0xBEEF;
  }
  void Set(int32_t x, int32_t y, uint16_t value) { pixels_[size_t(y) * stride_ + x] = value; }
  void FillRows(int32_t firstRow, int32_t lastRow, uint16_t value) {
    for (int32_t y = firstRow; y <= lastRow; ++y)
      for (int32_t x = 0; x < width_; ++x) Set(x, y, value);
  }
  ArchImageView View() const {
    return {reinterpret_cast<const uint8_t*>(pixels_.data()), width_, height_,
            static_cast<ptrdiff_t>(stride_) * 2};
  }

 private:
  int32_t width_, height_, stride_;
  std::vector<uint16_t> pixels_;
};

// A filled dental arch: a band of 20 rows below y = 30 + (x - 100)^2 / 50, open at the bottom.
TestImage ArchMask() {
  TestImage image(200, 200);
  for (int x = 20; x <= 180; ++x) {
    const double top = 30 + (x - 100) * (x - 100) / 50.0;
    for (int y = static_cast<int>(top); y <= top + 20 && y <= 170; ++y) image.Set(x, y, 1);
  }
  return image;
}

TestImage MaskOf(const std::vector<ArchPoint>& pixels, int32_t size = 32) {
  TestImage image(size, size);
  for (const ArchPoint& p : pixels) image.Set(int32_t(p.x), int32_t(p.y), 1);
  return image;
}

void ExpectPoints(const ArchPointList& actual, const ArchPointList& expected, double tolerance) {
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t i = 0; i < actual.size(); ++i) {
    EXPECT_NEAR(actual[i].x, expected[i].x, tolerance) << "point " << i;
    EXPECT_NEAR(actual[i].y, expected[i].y, tolerance) << "point " << i;
  }
}

double DistanceToSegment(const ArchPoint& p, const ArchPoint& a, const ArchPoint& b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double lengthSquared = dx * dx + dy * dy;
  double t = lengthSquared > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / lengthSquared : 0.0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

double DistanceToPolyline(const ArchPoint& p, const ArchPointList& polyline) {
  double best = 1e300;
  for (size_t i = 0; i + 1 < polyline.size(); ++i)
    best = std::min(best, DistanceToSegment(p, polyline[i], polyline[i + 1]));
  return best;
}

bool SamePoint(const ArchPoint& a, const ArchPoint& b) {
  return a.x == b.x && a.y == b.y;
}

// True when every point of `subset` occurs in `points`, in the same order.
bool IsOrderedSubset(const ArchPointList& subset, const ArchPointList& points) {
  size_t next = 0;
  for (const ArchPoint& p : subset) {
    while (next < points.size() && !SamePoint(points[next], p)) ++next;
    if (next == points.size()) return false;
    ++next;
  }
  return true;
}

}  // namespace

TEST(ArchCurve, RasterizeRayStepsAlongTheDominantAxisOfEachOctant) {
  struct Case {
    double angle;
    int forward, backward;
    ArchPointList expected;
  };
  const ArchPoint o{10, 20};
  const double slope = std::tan(0.5);
  const Case cases[] = {
      {0.0, 2, 1, {{9, 20}, {10, 20}, {11, 20}, {12, 20}}},
      {0.5, 1, 1, {{9, 20 - slope}, {10, 20}, {11, 20 + slope}}},
      {kHalfTurn / 2, 1, 1, {{10, 19}, {10, 20}, {10, 21}}},    // 90 degrees: down the rows
      {kHalfTurn, 1, 1, {{11, 20}, {10, 20}, {9, 20}}},         // 180: columns counted down
      {1.5 * kHalfTurn, 1, 1, {{10, 21}, {10, 20}, {10, 19}}},  // 270: rows counted down
      {-kHalfTurn / 2, 1, 1, {{10, 21}, {10, 20}, {10, 19}}},   // reduced to 270
      {0.7853981625, 1, 0, {{10, 20}, {11, 21}}},               // 45 degrees still steps in x
      {0.0, 0, 0, {{10, 20}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle);
    ExpectPoints(RasterizeRay(o, c.angle, c.forward, c.backward), c.expected, 1e-6);
  }
  EXPECT_TRUE(RasterizeRay(o, 0.0, -1, 0).empty());
  EXPECT_NEAR(CurveNormalAngle({0, 0}, {5, 0}), 1.570796325, 1e-12);
}

TEST(ArchCurve, HullOfAFilledArchIsOpenedAtItsOpenSideAndRunsLeftToRight) {
  const TestImage mask = ArchMask();
  ArchPointList hull;
  ASSERT_TRUE(ArchHullFromMask(mask.View(), hull));
  ASSERT_GE(hull.size(), 10u);
  // The two bottom corners that close the arch across its open side are left out.
  EXPECT_EQ(hull.front().x, 20);
  EXPECT_EQ(hull.front().y, 158);
  EXPECT_EQ(hull.back().x, 180);
  EXPECT_EQ(hull.back().y, 158);
  for (size_t i = 1; i < hull.size(); ++i) {
    EXPECT_GE(hull[i].x, hull[i - 1].x);
    EXPECT_LT(hull[i].y, 170);
  }
}

TEST(ArchCurve, HullIsOpenedAtItsLongestStepWhereverThatFallsInHullOrder) {
  struct Case {
    const char* name;
    ArchPointList pixels;
    ArchPointList expected;
  };
  const Case cases[] = {
      // Open at the bottom: the same shape as a real arch, in miniature.
      {"open below",
       {{0, 20}, {2, 12}, {10, 10}, {18, 12}, {20, 20}, {10, 12}},
       {{2, 12}, {10, 10}, {18, 12}}},
      // Open at the top: the joining edge is the hull's last one, and the result is reversed
      // to run from left to right.
      {"open above",
       {{0, 0}, {2, 8}, {10, 10}, {18, 8}, {20, 0}, {10, 8}},
       {{2, 8}, {10, 10}, {18, 8}}},
      // Open to the right: the longest step is vertical.
      {"open right",
       {{10, 0}, {2, 2}, {0, 10}, {2, 18}, {10, 20}, {3, 10}},
       {{2, 18}, {0, 10}, {2, 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ArchPointList hull;
    ASSERT_TRUE(ArchHullFromMask(MaskOf(c.pixels).View(), hull));
    ExpectPoints(hull, c.expected, 0.0);
  }
}

TEST(ArchCurve, HullFromMaskFailsWithoutAnArch) {
  ArchPointList hull{{1, 1}};
  EXPECT_FALSE(ArchHullFromMask(TestImage(16, 16).View(), hull));
  EXPECT_TRUE(hull.empty());
  EXPECT_FALSE(ArchHullFromMask(MaskOf({{5, 5}}).View(), hull));
  EXPECT_FALSE(ArchHullFromMask(MaskOf({{5, 5}, {9, 7}}).View(), hull));
  EXPECT_FALSE(ArchHullFromMask(ArchImageView{}, hull));
}

TEST(ArchCurve, ResampledCurveStaysOnItsPathInsideTheImage) {
  ArchPointList line;
  ASSERT_TRUE(ResampleCurveBySpline({{0, 3}, {10, 3}}, 32, 32, line));
  ASSERT_GE(line.size(), 8u);
  EXPECT_EQ(line.front().x, 0);
  EXPECT_EQ(line.back().x, 10);
  for (size_t i = 0; i < line.size(); ++i) {
    EXPECT_EQ(line[i].y, 3);
    if (i > 0) {
      EXPECT_GT(line[i].x, line[i - 1].x);  // whole pixels, never repeated
    }
  }

  // Samples outside the image are dropped.
  ArchPointList clipped;
  ASSERT_TRUE(ResampleCurveBySpline({{0, 3}, {10, 3}}, 6, 32, clipped));
  ASSERT_FALSE(clipped.empty());
  for (const ArchPoint& p : clipped) EXPECT_LT(p.x, 6);
  EXPECT_EQ(clipped.back().x, 5);

  // A quarter circle of radius 40 sampled at unit arc length: whole pixels on the circle.
  ArchPointList arc, resampled;
  for (int degrees = 0; degrees <= 90; degrees += 15) {
    const double a = degrees * kHalfTurn / 180;
    arc.push_back({50 + 40 * std::cos(a), 50 + 40 * std::sin(a)});
  }
  ASSERT_TRUE(ResampleCurveBySpline(arc, 100, 100, resampled));
  EXPECT_NEAR(double(resampled.size()), 40 * kHalfTurn / 2, 8.0);
  for (const ArchPoint& p : resampled) {
    EXPECT_EQ(p.x, std::floor(p.x));
    EXPECT_NEAR(std::hypot(p.x - 50, p.y - 50), 40, 1.0);
  }
}

TEST(ArchCurve, ResampleFailsOnTooShortCurves) {
  ArchPointList out;
  EXPECT_FALSE(ResampleCurveBySpline({}, 10, 10, out));
  EXPECT_FALSE(ResampleCurveBySpline({{1, 1}}, 10, 10, out));
  EXPECT_FALSE(ResampleCurveBySpline({{1, 1}, {1, 1}, {1, 1}}, 10, 10, out));
}

TEST(ArchCurve, HullPointsInsideLeaveOutTheFirstVertexAndTheBorder) {
  // A filled rectangle: four corners, of which the hull's first is never returned.
  TestImage inside(10, 12);
  for (int y = 3; y <= 8; ++y)
    for (int x = 2; x <= 7; ++x) inside.Set(x, y, 500);
  ArchPointList vertices;
  ASSERT_TRUE(HullPointsInside(inside.View(), vertices));
  ASSERT_EQ(vertices.size(), 3u);
  const ArchPointList corners{{2, 3}, {7, 3}, {2, 8}, {7, 8}};
  for (const ArchPoint& v : vertices)
    EXPECT_TRUE(std::any_of(corners.begin(), corners.end(),
                            [&](const ArchPoint& c) { return SamePoint(c, v); }));

  // Vertices on the first or last column or row are left out.
  TestImage touching(10, 12);
  for (int y = 3; y <= 8; ++y)
    for (int x = 0; x <= 9; ++x) touching.Set(x, y, 500);
  ASSERT_TRUE(HullPointsInside(touching.View(), vertices));
  EXPECT_TRUE(vertices.empty());

  EXPECT_FALSE(HullPointsInside(TestImage(10, 12).View(), vertices));
  EXPECT_FALSE(HullPointsInside(MaskOf({{4, 4}}).View(), vertices));
  EXPECT_FALSE(HullPointsInside(ArchImageView{}, vertices));
}

TEST(ArchCurve, SnapToNearestHullVertex) {
  const TestImage projection(40, 40);
  const ArchPointList hull{{10, 10}, {20, 14}, {30, 25}, {0, 30}};
  struct Case {
    const char* name;
    ArchPointList curve;
    ArchPointList expected;
  };
  const Case cases[] = {
      // Runs on one vertex collapse; the last snapped point never goes out.
      {"runs", {{9, 9}, {11, 10}, {19, 15}, {21, 13}, {29, 24}, {31, 26}}, {{10, 10}, {20, 14}}},
      // A point beyond reach of every vertex takes the first vertex.
      {"far", {{2000, 2000}, {31, 26}, {31, 27}}, {{10, 10}}},
      // A vertex on the border is never kept, nor the point leading to it.
      {"border", {{9, 9}, {20, 14}, {1, 29}, {30, 25}}, {{10, 10}}},
      // Steps along a row or a column between two vertices are dropped.
      {"shared row", {{9, 9}, {20, 14}, {20, 15}}, {{10, 10}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ArchPointList snapped;
    ASSERT_TRUE(SnapToNearest(hull, projection.View(), c.curve, snapped));
    ExpectPoints(snapped, c.expected, 0.0);
  }
  const ArchPointList sharedRow{{10, 10}, {20, 10}, {30, 25}};
  ArchPointList snapped;
  ASSERT_TRUE(SnapToNearest(sharedRow, projection.View(), {{9, 9}, {21, 10}, {29, 24}}, snapped));
  ExpectPoints(snapped, {{20, 10}}, 0.0);

  // With no vertex to snap to there is nothing to build on.
  EXPECT_FALSE(SnapToNearest({}, projection.View(), {{1, 1}, {2, 2}}, snapped));
  EXPECT_TRUE(snapped.empty());
}

TEST(ArchCurve, CentreOnBoneBandMovesPointsToTheMiddleOfTheBand) {
  struct Case {
    const char* name;
    int bandFirst, bandLast;  // rows of bone
    ArchPointList curve;
    double expectedY;  // of every point but the last; NaN: all dropped
  };
  const Case cases[] = {
      // Curve left to right along the band's top: the normal points down into the band.
      {"band ahead", 50, 79, {{10, 50}, {20, 50}, {30, 50}, {40, 50}}, 65},
      // Right to left: the normal points up, the band lies behind; the backward ray runs from
      // row 119 down to 50, 30 bone samples, and the point lands 56 samples along it.
      {"band behind", 50, 79, {{40, 50}, {30, 50}, {20, 50}, {10, 50}}, 63},
      // Band above a left-to-right curve: backward ray from row 1 to 50, 31 bone samples.
      {"band above", 20, 50, {{10, 50}, {20, 50}, {30, 50}}, 37},
      // Fewer than 16 bone samples is no band.
      {"thin band", 50, 59, {{10, 50}, {20, 50}, {30, 50}}, NAN},
      {"no bone", 0, -1, {{10, 50}, {20, 50}, {30, 50}}, NAN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestImage projection(100, 120);
    if (c.bandLast >= c.bandFirst) projection.FillRows(c.bandFirst, c.bandLast, 100);
    const ArchPointList centred = CentreOnBoneBand(c.curve, projection.View());
    if (std::isnan(c.expectedY)) {
      EXPECT_TRUE(centred.empty());
      continue;
    }
    ASSERT_EQ(centred.size(), c.curve.size() - 1);
    for (size_t i = 0; i < centred.size(); ++i) {
      EXPECT_NEAR(centred[i].x, c.curve[i].x, 1e-6);  // the normal is a hair off vertical
      EXPECT_NEAR(centred[i].y, c.expectedY, 1e-9);
    }
  }

  TestImage projection(100, 120);
  projection.FillRows(50, 79, 100);
  EXPECT_TRUE(CentreOnBoneBand({{10, 50}}, projection.View()).empty());
  EXPECT_TRUE(CentreOnBoneBand({}, projection.View()).empty());
}

TEST(ArchCurve, SmoothingThinsToAboutFiveHundredPointsOnTheCurve) {
  ArchPointList smoothed;
  ASSERT_TRUE(SmoothCurveBySpline({{0, 7}, {1000, 7}, {2000.5, 7}}, smoothed));
  // 2001 samples per pass, every fourth one kept.
  ASSERT_EQ(smoothed.size(), 501u);
  EXPECT_NEAR(smoothed.front().x, 0, 1e-9);
  EXPECT_NEAR(smoothed.back().x, 2000, 0.1);  // sampled at s = 2000
  for (size_t i = 0; i < smoothed.size(); ++i) {
    EXPECT_NEAR(smoothed[i].y, 7, 1e-9);
    if (i > 0) {
      EXPECT_GT(smoothed[i].x, smoothed[i - 1].x);
    }
  }

  // A short curve keeps every sample: s = 0 .. 50 in both passes.
  ASSERT_TRUE(SmoothCurveBySpline({{0, 0}, {30, 40.5}}, smoothed));
  EXPECT_EQ(smoothed.size(), 51u);

  EXPECT_FALSE(SmoothCurveBySpline({}, smoothed));
  EXPECT_FALSE(SmoothCurveBySpline({{4, 4}}, smoothed));
  EXPECT_FALSE(SmoothCurveBySpline({{4, 4}, {4, 4}}, smoothed));
  EXPECT_TRUE(smoothed.empty());
}

TEST(ArchCurve, OrientationFollowsTheWiderSpanOfTheEnds) {
  struct Case {
    ArchPointList points;
    int expected;
  };
  const Case cases[] = {
      {{{0, 0}, {150, -40}, {300, 100}}, 1},
      {{{0, 0}, {-40, 150}, {100, 300}}, 0},
      {{{0, 0}, {100.2, 100.9}}, 1},  // equal once rounded up
      {{{0, 0}, {99.5, 100.5}}, 0},
  };
  for (const Case& c : cases) {
    int orientation = -1;
    ASSERT_TRUE(ArchOrientation(c.points, orientation));
    EXPECT_EQ(orientation, c.expected);
  }
  int orientation = -1;
  EXPECT_FALSE(ArchOrientation({{3, 3}}, orientation));
  EXPECT_FALSE(ArchOrientation({}, orientation));
}

TEST(ArchCurve, PolynomialFitRecoversAParabolaAndKeepsSamplesInsideTheImage) {
  const auto parabola = [](double u) { return 0.01 * (u - 100) * (u - 100) + 20; };
  ArchPointList points, swapped;
  for (int x = 0; x <= 200; x += 5) {
    points.push_back({double(x), parabola(x)});
    swapped.push_back({parabola(x), double(x)});
  }

  // y of x: t = 1 .. 300 gives the point (t - 1, y(t)) while y(t) <= 299, that is t <= 267.
  ArchPointList samples;
  ASSERT_TRUE(FitArchPolynomial(points, 2, 1, 1, 300, 300, 300, samples));
  ASSERT_EQ(samples.size(), 267u);
  for (size_t i = 0; i < samples.size(); ++i) {
    EXPECT_EQ(samples[i].x, double(i));
    EXPECT_NEAR(samples[i].y, parabola(double(i) + 1), 1e-6);
  }

  // x of y, with the sampled coordinate cut at the height.
  ASSERT_TRUE(FitArchPolynomial(swapped, 2, 0, 1, 300, 300, 150, samples));
  ASSERT_EQ(samples.size(), 149u);
  EXPECT_NEAR(samples[0].x, parabola(1), 1e-6);
  EXPECT_EQ(samples[148].y, 148);

  // Values at or below 0.5 are left out.
  ArchPointList low;
  for (const ArchPoint& p : points) low.push_back({p.x, p.y - 25});
  ASSERT_TRUE(FitArchPolynomial(low, 2, 1, 1, 200, 300, 300, samples));
  for (const ArchPoint& s : samples) EXPECT_GT(s.y, 0.5);
  EXPECT_EQ(samples.size(), 200u - 47u);  // y(t) - 25 <= 0.5 for |t - 100| <= 23

  // A cubic is fitted as exactly.
  ArchPointList cubic;
  for (int x = 0; x <= 20; ++x) cubic.push_back({double(x), 0.01 * x * x * x - 0.2 * x + 3});
  ASSERT_TRUE(FitArchPolynomial(cubic, 3, 1, 10, 10, 50, 50, samples));
  ExpectPoints(samples, {{0, 10 - 2 + 3}}, 1e-6);
}

TEST(ArchCurve, PolynomialFitFailsOnInputWithoutAUniqueFit) {
  const ArchPointList three{{1, 5}, {2, 7}, {3, 6}};
  struct Case {
    const char* name;
    ArchPointList points;
    int degree, first, last;
  };
  const Case cases[] = {
      {"no points", {}, 2, 1, 10},
      {"negative degree", three, -1, 1, 10},
      {"empty range", three, 2, 10, 9},
      {"fewer points than coefficients", {{1, 5}, {2, 7}}, 2, 1, 10},
      {"one column only", {{4, 5}, {4, 7}, {4, 6}, {4, 1}}, 2, 1, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ArchPointList samples{{1, 1}};
    EXPECT_FALSE(FitArchPolynomial(c.points, c.degree, 1, c.first, c.last, 20, 20, samples));
    EXPECT_TRUE(samples.empty());
  }
  // A fit through zeros is the zero polynomial, whose samples all fall at or below 0.5.
  ArchPointList samples;
  EXPECT_TRUE(FitArchPolynomial({{1, 0}, {2, 0}, {3, 0}}, 2, 1, 1, 10, 20, 20, samples));
  EXPECT_TRUE(samples.empty());
}

TEST(ArchCurve, KeepInsideCircleUsesTheWidthForBothCentreCoordinates) {
  const ArchPointList kept =
      KeepInsideCircle(100, {{50, 50}, {100, 50}, {50, 100.9}, {50, 101}, {0, 0}, {20, 20}});
  ExpectPoints(kept, {{50, 50}, {100, 50}, {50, 100.9}, {20, 20}}, 0.0);
  EXPECT_TRUE(KeepInsideCircle(100, {}).empty());
}

TEST(ArchCurve, SimplifiedStraightLineKeepsItsEnds) {
  ArchPointList line;
  for (int i = 0; i < 50; ++i) line.push_back({double(i), 10 + 0.5 * i});
  ArchPointList polyline;
  ASSERT_TRUE(SimplifyArchPolyline(line, 0.5, polyline));
  ExpectPoints(polyline, {line.front(), line.back()}, 0.0);

  ASSERT_TRUE(SimplifyArchPolyline({{1, 2}, {3, 4}}, 0.5, polyline));
  ExpectPoints(polyline, {{1, 2}, {3, 4}}, 0.0);
  EXPECT_FALSE(SimplifyArchPolyline({{1, 2}}, 0.5, polyline));
  EXPECT_FALSE(SimplifyArchPolyline({}, 0.5, polyline));
}

TEST(ArchCurve, SimplifiedPolylineFollowsEveryPieceOfTheCurve) {
  // A long straight run, then a sharp tooth: each later piece must be judged on its own points,
  // not on the straight run at the start of the list.
  ArchPointList curve;
  for (int x = 0; x <= 100; ++x) curve.push_back({double(x), 0});
  for (int k = 1; k <= 30; ++k) curve.push_back({100.0 + k, double(k)});
  for (int k = 1; k <= 30; ++k) curve.push_back({130.0 + k, 30.0 - k});
  for (int k = 1; k <= 40; ++k) curve.push_back({160.0, double(-k)});

  ArchPointList polyline;
  ASSERT_TRUE(SimplifyArchPolyline(curve, 0.5, polyline));
  EXPECT_TRUE(IsOrderedSubset(polyline, curve));
  EXPECT_TRUE(SamePoint(polyline.front(), curve.front()));
  EXPECT_TRUE(SamePoint(polyline.back(), curve.back()));
  EXPECT_LT(polyline.size(), 12u);
  // Pieces are accepted on their mean squared distance, so a point near a corner may stray a
  // few pixels; the tooth's tip, 30 pixels off the straight run, must not.
  for (const ArchPoint& p : curve) EXPECT_LT(DistanceToPolyline(p, polyline), 6.0);
}

TEST(ArchCurve, ParabolaOfPointsBecomesAShortPolylineOnTheArch) {
  // Centred arch points as the band centring gives them, slightly uneven.
  const auto arch = [](double x) { return 40 + (x - 128) * (x - 128) / 120.0; };
  ArchPointList centred;
  for (int x = 40; x <= 216; x += 4)
    centred.push_back({double(x), arch(x) + ((x / 4) % 2 ? 0.4 : -0.4)});

  ArchPointList smoothed, fitted, polyline;
  int orientation = -1;
  ASSERT_TRUE(SmoothCurveBySpline(centred, smoothed));
  ASSERT_TRUE(ArchOrientation(smoothed, orientation));
  EXPECT_EQ(orientation, 1);
  ASSERT_TRUE(FitArchPolynomial(smoothed, 2, orientation, 1, 256, 256, 256, fitted));
  const ArchPointList inside = KeepInsideCircle(256, fitted);
  ASSERT_FALSE(inside.empty());
  ASSERT_TRUE(SimplifyArchPolyline(inside, 0.5, polyline));

  ASSERT_GE(polyline.size(), 4u);
  EXPECT_LT(polyline.size(), 40u);
  for (const ArchPoint& p : polyline) {
    // Column j holds the fit at t = j + 1.
    EXPECT_NEAR(p.y, arch(p.x + 1), 1.0);
    EXPECT_LE(std::hypot(p.x - 128, p.y - 128), 129);
  }
  for (const ArchPoint& p : inside) EXPECT_LT(DistanceToPolyline(p, polyline), 2.5);
}

TEST(ArchCurve, ThinnerBandsCountWhenPixelsAreLarger) {
  // Ten rows of bone are too few at the reference pixel size, enough with pixels twice as large.
  TestImage projection(100, 120);
  projection.FillRows(50, 59, 100);
  const ArchPointList curve = {{10, 50}, {20, 50}, {30, 50}};
  EXPECT_TRUE(CentreOnBoneBand(curve, projection.View(), 1.0).empty());
  const ArchPointList centred = CentreOnBoneBand(curve, projection.View(), 0.5);
  ASSERT_EQ(centred.size(), 2u);
  EXPECT_NEAR(centred[0].y, 55, 1);
}

TEST(ArchCurve, BandsBehindTheCurveLandOnTheRayAtEveryPixelSize) {
  // A curve left to right along row 50 with a band of k rows above it, its last row 50: the
  // ray runs backwards, up to the point, and a band is taken from the fewest samples on. The
  // point then lands floor(k / 2) - 1 rows above the band's last row, whatever the reach.
  struct Case {
    double pixelMm;
    int fewest;
  };
  const Case cases[] = {{0.2, 12}, {0.3, 8}, {0.5, 5}, {1.0, 4}};
  const ArchPointList curve = {{10, 50}, {20, 50}, {30, 50}};
  for (const Case& c : cases) {
    ArchScanInfo scan;
    scan.pixelSpacing = c.pixelMm;
    for (int rows : {2, 3, c.fewest - 1, c.fewest, c.fewest + 5}) {
      SCOPED_TRACE(testing::Message() << c.pixelMm << " mm, " << rows << " rows");
      TestImage projection(100, 120);
      projection.FillRows(50 - rows + 1, 50, 100);
      const ArchPointList centred = CentreOnBoneBand(curve, projection.View(), scan.LengthScale());
      if (rows < c.fewest) {
        EXPECT_TRUE(centred.empty());
        continue;
      }
      ASSERT_EQ(centred.size(), 2u);
      for (size_t i = 0; i < centred.size(); ++i) {
        EXPECT_NEAR(centred[i].x, curve[i].x, 1e-6);
        EXPECT_NEAR(centred[i].y, 52 - rows / 2, 1e-9);
      }
    }
  }
}

TEST(ArchCurve, OnlyAUOnTheBrightBandIsAnArch) {
  // The band of ArchMask, bright, and points along its middle line.
  TestImage band(200, 200);
  for (int x = 20; x <= 180; ++x) {
    const double top = 30 + (x - 100) * (x - 100) / 50.0;
    for (int y = static_cast<int>(top); y <= top + 20 && y < 200; ++y) band.Set(x, y, 100);
  }
  const auto middle = [](int from, int to) {
    ArchPointList points;
    for (int x = from; x <= to; x += 2) points.push_back({double(x), 40 + (x - 100) * (x - 100) / 50.0});
    return points;
  };
  ArchPointList vertical;
  for (int y = 20; y <= 180; y += 2) vertical.push_back({100, double(y)});
  TestImage column(200, 200);
  for (int y = 0; y < 200; ++y)
    for (int x = 95; x <= 105; ++x) column.Set(x, y, 100);
  const TestImage dark(200, 200);

  const struct {
    const char* name;
    ArchPointList points;
    int orientation;
    const TestImage* image;
    double spacing;
    bool plausible;
  } cases[] = {
      {"U on its band", middle(40, 160), 1, &band, 0.0, true},
      // 120 pixels of 0.3 mm: 36 mm wide, 22 mm deep.
      {"U of a human size", middle(40, 160), 1, &band, 0.3, true},
      {"U of a skull's size", middle(40, 160), 1, &band, 1.0, false},
      {"U off any bright pixel", middle(40, 160), 1, &dark, 0.0, false},
      {"half a U", middle(100, 170), 1, &band, 0.0, false},
      {"straight line on a bright column", vertical, 0, &column, 0.0, false},
      {"too few points", {{40, 80}, {100, 40}}, 1, &band, 0.0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsPlausibleArch(c.points, c.orientation, c.image->View(), c.spacing), c.plausible);
  }
}

// A straight curve along row 50 from x = 10 to 190 (one point a pixel), and "teeth" at chosen
// columns of row 52.
TEST(ArchCurve, ArmsEndTheMarginPastTheTeeth) {
  ArchPointList line;
  for (int x = 10; x <= 190; ++x) line.push_back({double(x), 50.0});
  const auto withTeeth = [](std::vector<std::pair<int, int>> spans) {
    TestImage image(200, 100);
    for (const auto& [from, to] : spans)
      for (int x = from; x <= to; ++x) image.Set(x, 52, 3000);
    return image;
  };
  const struct {
    const char* name;
    std::vector<std::pair<int, int>> teeth;
    double first, last;  // where the result must start and end (x); NaN: unchanged
  } cases[] = {
      // Teeth from 60 to 140 (the curve within reach 3 of them from 58 to 142): the arms end
      // 10 further.
      {"teeth in the middle", {{60, 140}}, 48, 152},
      // Gaps of 12 pixels are bridged; the lone tooth 40 beyond the last one is not (gap 20).
      {"gaps and a stray", {{60, 80}, {92, 140}, {180, 181}}, 48, 152},
      // A longer run wins over a shorter one.
      {"two runs", {{20, 30}, {70, 140}}, 58, 152},
      // The ends already lie within the margin: the curve is kept as it was.
      {"teeth to the ends", {{15, 185}}, NAN, NAN},
      {"no teeth", {}, NAN, NAN},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TestImage image = withTeeth(c.teeth);
    const ArchPointList trimmed = EndArmsPastTeeth(line, image.View(), 2000, 3.0, 10.0, 15.0);
    ASSERT_GE(trimmed.size(), 2u);
    if (std::isnan(c.first)) {
      ASSERT_EQ(trimmed.size(), line.size());
      continue;
    }
    EXPECT_NEAR(trimmed.front().x, c.first, 1e-9);
    EXPECT_NEAR(trimmed.back().x, c.last, 1e-9);
    for (const ArchPoint& p : trimmed) EXPECT_EQ(p.y, 50.0);
    // Points in between are the curve's own.
    for (size_t i = 1; i + 1 < trimmed.size(); ++i)
      EXPECT_EQ(trimmed[i].x, std::floor(trimmed[i].x));
  }
  // Samples below the level are not teeth.
  const TestImage dim = withTeeth({{60, 140}});
  EXPECT_EQ(EndArmsPastTeeth(line, dim.View(), 3001, 3.0, 10.0, 15.0).size(), line.size());
}
