// Turns the arch region found in an axial projection into the dental arch curve: an ordered
// list of 2D points (x = column, y = row of an axial slice) running from one end of the arch to
// the other. The stages are separate so that the arch detection can stop between them; each
// one that can fail returns false and leaves its output empty.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct ArchPoint {
  double x = 0.0;
  double y = 0.0;
};

using ArchPointList = std::vector<ArchPoint>;

// A read-only view of one plane of unsigned 16-bit samples (the edge image, the projection).
// Sample (x, y) lies at data + y * strideBytes + 2 * x.
struct ArchImageView {
  const uint8_t* data = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  ptrdiff_t strideBytes = 0;

  bool IsValid() const { return data != nullptr && width > 0 && height > 0; }
  // The caller keeps (x, y) inside the image.
  uint16_t At(int32_t x, int32_t y) const;
};

// The hull of the non-zero pixels, opened at its longest step (the open side of the arch) and
// running from left to right. Fails when fewer than 2 points remain.
bool ArchHullFromMask(const ArchImageView& edges, ArchPointList& hull);

// The curve through `points` sampled at unit arc length and rounded to pixels inside
// width x height, without consecutive repeats. Fails on fewer than 2 points or zero length.
bool ResampleCurveBySpline(const ArchPointList& points, int32_t width, int32_t height,
                           ArchPointList& resampled);

// The vertices of the hull of the non-zero pixels that lie off the image border, in hull order.
// Fails on an empty image or a hull of fewer than 2 vertices.
bool HullPointsInside(const ArchImageView& projection, ArchPointList& vertices);

// Replaces each curve point by the nearest hull vertex and drops repeats and points on the
// image border. Fails when there is no vertex to snap to.
bool SnapToNearest(const ArchPointList& hullVertices, const ArchImageView& projection,
                   const ArchPointList& curve, ArchPointList& snapped);

// Moves each point along the curve normal to the middle of the bone band next to it; points
// with too little bone beside them are dropped. Fewer than 2 points give an empty result. The
// search reach and the fewest bone samples of a band scale with `lengthScale`.
ArchPointList CentreOnBoneBand(const ArchPointList& points, const ArchImageView& projection,
                               double lengthScale = 1.0);

// Two spline passes over the curve, thinned to about 500 points. Fails when nothing is left.
bool SmoothCurveBySpline(const ArchPointList& points, ArchPointList& smoothed);

// 1 when the curve's ends lie further apart in x than in y (y is then a function of x), else 0.
// Fails on fewer than 2 points.
bool ArchOrientation(const ArchPointList& points, int& orientation);

// Fits a polynomial of `degree` to the points (v(u) with (u, v) = (x, y) for orientation 1,
// (y, x) for orientation 0) and samples it at t = first .. last. Keeps the samples whose value
// lies inside the image and above 0.5. Fails on fewer points than degree + 1, a negative degree,
// an empty range or a fit that has no unique solution.
bool FitArchPolynomial(const ArchPointList& points, int degree, int orientation, int first,
                       int last, int32_t width, int32_t height, ArchPointList& samples);

// The points whose truncated distance to (width / 2, width / 2) is at most width / 2.
ArchPointList KeepInsideCircle(int32_t width, const ArchPointList& points);

// A short polyline through a subset of the points, each of its pieces close to a straight line
// within `tolerance` (mean squared distance); keeps the first and the last point. Fails on
// fewer than 2 points.
bool SimplifyArchPolyline(const ArchPointList& points, double tolerance, ArchPointList& polyline);

// Whether the curve fitted to the band points `band` (orientation as ArchOrientation gives it) is
// a dental arch: the quadratic through the band has its apex between the band's ends and a depth
// of at least a fifth of its width; along the band's extent most of it lies near non-zero pixels
// of the (cleaned) projection; and, with a known pixel spacing (millimetres, 0 when unknown), its
// width and depth are those of a human arch.
bool IsPlausibleArch(const ArchPointList& band, int orientation, const ArchImageView& projection,
                     double pixelSpacing);

// Where the teeth are along the curve: points within `reach` pixels of a tooth pixel (a sample of
// `densest` at or above `toothLevel`), grouped into runs split by stretches of more than
// `largestGap` pixels (along the curve) without such a point; the teeth are the run that is
// longest along the curve. Each arm then ends `margin` pixels (along the curve) past the teeth's
// last point on its side, the end point interpolated. The curve comes back as it was when no
// point is near a tooth pixel or both arms already end within the margin; an arm that ends
// within it keeps its end.
ArchPointList EndArmsPastTeeth(const ArchPointList& curve, const ArchImageView& densest,
                               uint16_t toothLevel, double reach, double margin,
                               double largestGap);

// Shared helpers of the stages above.

// The direction normal to the step from `from` to `to`.
double CurveNormalAngle(const ArchPoint& from, const ArchPoint& to);

// Samples the line through `origin` with direction `angle` in unit steps along its dominant
// axis, from `backward` steps behind to `forward` steps ahead; backward + forward + 1 points
// (none when either count is negative).
ArchPointList RasterizeRay(const ArchPoint& origin, double angle, int forward, int backward);

// Least-squares coefficients c[0] .. c[degree] of v = c[0] u^degree + ... + c[degree].
bool PolyFitLeastSquares(const std::vector<double>& u, const std::vector<double>& v, int degree,
                         std::vector<double>& coefficients);
double EvaluatePolynomial(const std::vector<double>& coefficients, double t);
