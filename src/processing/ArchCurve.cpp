#include "processing/ArchCurve.h"

#include <vtkCardinalSpline.h>
#include <vtkMath.h>
#include <vtkNew.h>
#include <vtkPointsProjectedHull.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// The constants keep the precision the curve was tuned with.
constexpr double kHalfPi = 1.570796325;
constexpr double kTwoPi = 6.2831853;
constexpr double kOneEighthTurn = 0.7853981625;
constexpr double kThreeEighthsTurn = 2.3561944875;
constexpr double kFiveEighthsTurn = 3.9269908125;
constexpr double kSevenEighthsTurn = 5.4977871375;

// Hull vertices further than this from a curve point are never snapped to.
constexpr double kSnapReach = 1500.0;
// How far the bone band is searched on either side of the curve, and the fewest bone samples
// that count as a band.
constexpr int kBandReach = 200;
constexpr int kMinBandSamples = 16;
// A band met on a backward ray lands floor(c / 2) - 1 samples before the ray's last one, which
// lies on the ray only from 4 bone samples on: coarse pixels never lower the fewest below that.
constexpr long kFewestBandSamples = 4;
constexpr size_t kSmoothedPointCount = 500;
// Pieces this short are always taken as straight.
constexpr int kMinPieceToTest = 10;
// What makes a fitted curve an arch: the apex this far (share of the width) inside the band's
// ends, a depth of at least this share of the width, and this share of the curve near the band
// (within the distance given, in millimetres or in pixels when the spacing is unknown).
constexpr double kApexMargin = 0.15;
constexpr double kLeastDepthRatio = 0.2;
constexpr double kLeastShareOnBand = 0.75;
constexpr double kBandDistanceMm = 3.0;
constexpr double kBandDistancePixels = 5.0;
// Projection pixels at least this bright are on the band.
constexpr uint16_t kBandLevel = 20;
// The size of a human arch's centre line, in millimetres: from end to end, and its depth.
constexpr double kArchWidthMm[2] = {25.0, 95.0};
constexpr double kArchDepthMm[2] = {8.0, 65.0};

bool StrictlyInside(const ArchPoint& p, int32_t width, int32_t height) {
  return p.x > 0 && p.x < width && p.y > 0 && p.y < height;
}

// Counter-clockwise hull (in x-right, y-up terms) of the non-zero pixels. Only the first and
// last non-zero pixel of each row can be hull vertices, so only they are handed over.
ArchPointList HullOfNonZeroPixels(const ArchImageView& image) {
  ArchPointList hull;
  if (!image.IsValid()) return hull;
  vtkNew<vtkPointsProjectedHull> points;
  for (int32_t y = 0; y < image.height; ++y) {
    int32_t first = -1;
    int32_t last = -1;
    for (int32_t x = 0; x < image.width; ++x) {
      if (image.At(x, y) == 0) continue;
      if (first < 0) first = x;
      last = x;
    }
    if (first < 0) continue;
    points->InsertNextPoint(first, y, 0.0);
    if (last != first) points->InsertNextPoint(last, y, 0.0);
  }
  if (points->GetNumberOfPoints() == 0) return hull;
  if (points->GetNumberOfPoints() == 1) {
    // The toolkit reports a second, unset vertex for a lone point.
    const double* p = points->GetPoint(0);
    hull.push_back({p[0], p[1]});
    return hull;
  }

  const int size = points->GetSizeCCWHullZ();
  if (size <= 0) return hull;
  std::vector<double> xy(2 * static_cast<size_t>(size));
  const int count = points->GetCCWHullZ(xy.data(), size);
  for (int i = 0; i < count; ++i) {
    const ArchPoint p{xy[2 * i], xy[2 * i + 1]};
    if (!hull.empty() && hull.back().x == p.x && hull.back().y == p.y) continue;
    hull.push_back(p);
  }
  while (hull.size() > 1 && hull.back().x == hull.front().x && hull.back().y == hull.front().y)
    hull.pop_back();
  return hull;
}

// x(s) and y(s) of a curve over its cumulative arc length s.
class ArcLengthSpline {
 public:
  explicit ArcLengthSpline(const ArchPointList& points) {
    for (size_t i = 0; i < points.size(); ++i) {
      if (i > 0)
        length_ += std::hypot(points[i].x - points[i - 1].x, points[i].y - points[i - 1].y);
      x_->AddPoint(length_, points[i].x);
      y_->AddPoint(length_, points[i].y);
    }
  }
  double Length() const { return length_; }
  ArchPoint At(double s) const { return {x_->Evaluate(s), y_->Evaluate(s)}; }

 private:
  vtkNew<vtkCardinalSpline> x_;
  vtkNew<vtkCardinalSpline> y_;
  double length_ = 0.0;
};

// Samples at s = 0, 1, ... floor(length); false when the curve has no length.
bool SampleAtUnitSteps(const ArchPointList& points, ArchPointList& samples) {
  samples.clear();
  if (points.size() < 2) return false;
  const ArcLengthSpline spline(points);
  if (!(spline.Length() > 0.0)) return false;
  const auto last = static_cast<int64_t>(std::floor(spline.Length()));
  samples.reserve(static_cast<size_t>(last) + 1);
  for (int64_t s = 0; s <= last; ++s) samples.push_back(spline.At(static_cast<double>(s)));
  return !samples.empty();
}

// Sample covariance (divided by n - 1) of two coordinates of a piece of n >= 2 points.
template <typename GetA, typename GetB>
double ArchCovariance(const ArchPoint* piece, size_t n, GetA a, GetB b) {
  double meanA = 0.0;
  double meanB = 0.0;
  for (size_t k = 0; k < n; ++k) {
    meanA += a(piece[k]);
    meanB += b(piece[k]);
  }
  meanA /= static_cast<double>(n);
  meanB /= static_cast<double>(n);
  double sum = 0.0;
  for (size_t k = 0; k < n; ++k) sum += (a(piece[k]) - meanA) * (b(piece[k]) - meanB);
  return sum / static_cast<double>(n - 1);
}

template <typename Get>
double ArchVariance(const ArchPoint* piece, size_t n, Get get) {
  return ArchCovariance(piece, n, get, get);
}

// Tests whether a piece of n points lies close to a straight line. When it does not, `split`
// receives where the piece should end instead: the farthest point from the line in its second
// half.
bool PieceIsStraight(const ArchPoint* piece, size_t n, double tolerance, size_t& split) {
  if (n < static_cast<size_t>(kMinPieceToTest)) return true;
  const auto getX = [](const ArchPoint& p) { return p.x; };
  const auto getY = [](const ArchPoint& p) { return p.y; };
  double mx = 0.0;
  double my = 0.0;
  for (size_t k = 0; k < n; ++k) {
    mx += piece[k].x;
    my += piece[k].y;
  }
  mx /= static_cast<double>(n);
  my /= static_cast<double>(n);
  const double vx = ArchVariance(piece, n, getX);
  const double vy = ArchVariance(piece, n, getY);
  const double cxy = ArchCovariance(piece, n, getX, getY);

  // The two principal axes through the centroid; one of them is the best-fitting line.
  double angle1 = kHalfPi;
  double angle2 = kHalfPi;
  if (vx != vy) {
    const double theta = 0.5 * std::atan(2.0 * cxy / (vy - vx));
    angle1 = theta;
    angle2 = -theta;
  }
  const double n1x = std::sin(angle1), n1y = std::cos(angle1);
  const double n2x = std::cos(angle2), n2y = std::sin(angle2);

  std::vector<double> d1(n), d2(n);
  double sum1 = 0.0, sum2 = 0.0;
  bool line1AlwaysFarther = true;
  for (size_t k = 0; k < n; ++k) {
    const double dx = piece[k].x - mx;
    const double dy = piece[k].y - my;
    d1[k] = std::fabs(dx * n1x + dy * n1y);
    d2[k] = std::fabs(dx * n2x + dy * n2y);
    sum1 += d1[k] * d1[k];
    sum2 += d2[k] * d2[k];
    if (!(d1[k] > d2[k])) line1AlwaysFarther = false;
  }
  const double count = static_cast<double>(n);
  if (sum1 / count < tolerance || sum2 / count < tolerance) return true;

  const std::vector<double>& distance = line1AlwaysFarther ? d2 : d1;
  split = n / 2 - 1;
  for (size_t k = split + 1; k <= n - 2; ++k)
    if (distance[k] > distance[split]) split = k;
  return false;
}

}  // namespace

uint16_t ArchImageView::At(int32_t x, int32_t y) const {
  uint16_t value;
  std::memcpy(&value,
              data + static_cast<ptrdiff_t>(y) * strideBytes + 2 * static_cast<ptrdiff_t>(x),
              sizeof value);
  return value;
}

bool ArchHullFromMask(const ArchImageView& edges, ArchPointList& hull) {
  hull.clear();
  const ArchPointList v = HullOfNonZeroPixels(edges);
  const int n = static_cast<int>(v.size());
  if (n < 2) return false;

  // The open side of the arch is the hull edge with the longest step along x or y. The hull is
  // closed: the edge from the last vertex back to the first counts too, or an arch whose open
  // side comes last in hull order would be opened across its teeth.
  double maxDx = 0.0, maxDy = 0.0;
  int kx = 0, ky = 0;
  for (int k = 0; k < n; ++k) {
    const ArchPoint& a = v[k];
    const ArchPoint& b = v[(k + 1) % n];
    const double dx = std::fabs(b.x - a.x);
    const double dy = std::fabs(b.y - a.y);
    if (dx > maxDx) {
      maxDx = dx;
      kx = k;
    }
    if (dy > maxDy) {
      maxDy = dy;
      ky = k;
    }
  }
  // The arch runs round the hull from that edge's far end back to its near end; both ends of
  // the edge itself are left out.
  const int j = (maxDx >= maxDy ? kx : ky) + 1;
  for (int m = 1; m <= n - 2; ++m) hull.push_back(v[(j + m) % n]);

  if (hull.size() >= 2 && hull.back().x < hull[1].x) std::reverse(hull.begin(), hull.end());
  if (hull.size() < 2) {
    hull.clear();
    return false;
  }
  return true;
}

bool ResampleCurveBySpline(const ArchPointList& points, int32_t width, int32_t height,
                           ArchPointList& resampled) {
  resampled.clear();
  if (points.size() < 2) return false;
  const ArcLengthSpline spline(points);
  if (!(spline.Length() > 0.0)) return false;

  constexpr double kSame = std::numeric_limits<double>::epsilon();
  const auto last = static_cast<int64_t>(std::floor(spline.Length() + 0.5));
  for (int64_t s = 1; s <= last; ++s) {
    const ArchPoint p = spline.At(static_cast<double>(s));
    const ArchPoint pixel{std::floor(p.x + 0.5), std::floor(p.y + 0.5)};
    if (pixel.x < 0 || pixel.x >= width || pixel.y < 0 || pixel.y >= height) continue;
    if (!resampled.empty() && std::fabs(resampled.back().x - pixel.x) < kSame &&
        std::fabs(resampled.back().y - pixel.y) < kSame)
      continue;
    resampled.push_back(pixel);
  }
  return true;
}

bool HullPointsInside(const ArchImageView& projection, ArchPointList& vertices) {
  vertices.clear();
  if (!projection.IsValid()) return false;
  const ArchPointList hull = HullOfNonZeroPixels(projection);
  if (hull.size() < 2) return false;
  for (size_t i = 1; i < hull.size(); ++i) {
    const ArchPoint& p = hull[i];
    if (p.x > 0 && p.x < projection.width - 1 && p.y > 0 && p.y < projection.height - 1)
      vertices.push_back(p);
  }
  return true;
}

bool SnapToNearest(const ArchPointList& hullVertices, const ArchImageView& projection,
                   const ArchPointList& curve, ArchPointList& snapped) {
  snapped.clear();
  if (hullVertices.empty()) return false;

  ArchPointList nearest;
  nearest.reserve(curve.size());
  for (const ArchPoint& b : curve) {
    double best = kSnapReach;
    size_t index = 0;
    for (size_t k = 0; k < hullVertices.size(); ++k) {
      const double d = std::hypot(hullVertices[k].x - b.x, hullVertices[k].y - b.y);
      if (d < best) {
        best = d;
        index = k;
      }
    }
    nearest.push_back(hullVertices[index]);
  }

  for (size_t i = 0; i + 1 < nearest.size(); ++i) {
    const ArchPoint& p = nearest[i];
    const ArchPoint& q = nearest[i + 1];
    if (p.x != q.x && p.y != q.y && StrictlyInside(p, projection.width, projection.height) &&
        StrictlyInside(q, projection.width, projection.height))
      snapped.push_back(p);
  }
  return true;
}

double CurveNormalAngle(const ArchPoint& from, const ArchPoint& to) {
  return std::atan2(to.y - from.y, to.x - from.x) + kHalfPi;
}

ArchPointList RasterizeRay(const ArchPoint& origin, double angle, int forward, int backward) {
  ArchPointList ray;
  if (forward < 0 || backward < 0) return ray;
  double theta = std::fmod(angle, kTwoPi);
  if (theta < 0) theta += kTwoPi;

  // One step along the dominant axis, in the direction of the angle; the other coordinate
  // follows the line unrounded.
  const double c = std::cos(theta), s = std::sin(theta);
  ArchPoint step;
  if (theta <= kOneEighthTurn || theta > kSevenEighthsTurn)
    step = {1.0, s / c};
  else if (theta <= kThreeEighthsTurn)
    step = {c / s, 1.0};
  else if (theta <= kFiveEighthsTurn)
    step = {-1.0, -s / c};
  else
    step = {-c / s, -1.0};
  ray.reserve(static_cast<size_t>(forward) + static_cast<size_t>(backward) + 1);
  for (int64_t k = -int64_t{backward}; k <= forward; ++k)
    ray.push_back({origin.x + k * step.x, origin.y + k * step.y});
  return ray;
}

ArchPointList CentreOnBoneBand(const ArchPointList& points, const ArchImageView& projection,
                               double lengthScale) {
  if (!(lengthScale > 0.0) || !std::isfinite(lengthScale)) lengthScale = 1.0;
  const int reach = std::max(1, static_cast<int>(std::lround(kBandReach * lengthScale)));
  const size_t fewestBone =
      static_cast<size_t>(std::max(kFewestBandSamples, std::lround(kMinBandSamples * lengthScale)));
  const int32_t w = projection.width;
  const int32_t h = projection.height;
  const bool readable = projection.IsValid();
  const auto value = [&](const ArchPoint& p) -> int64_t {
    if (!readable || !StrictlyInside(p, w, h)) return 0;
    return projection.At(static_cast<int32_t>(p.x), static_cast<int32_t>(p.y));
  };
  const auto insideOnly = [&](ArchPointList ray) {
    ray.erase(std::remove_if(ray.begin(), ray.end(),
                             [&](const ArchPoint& p) { return !StrictlyInside(p, w, h); }),
              ray.end());
    return ray;
  };
  const auto sum = [&](const ArchPointList& ray) {
    int64_t total = 0;
    for (const ArchPoint& p : ray) total += value(p);
    return total;
  };

  ArchPointList centred;
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    const ArchPoint& p = points[i];
    const double theta = CurveNormalAngle(p, points[i + 1]);
    const ArchPointList ahead = insideOnly(RasterizeRay(p, theta, reach, 0));
    const ArchPointList behind = insideOnly(RasterizeRay(p, theta, 0, reach));
    const int64_t sumAhead = sum(ahead);
    const int64_t sumBehind = sum(behind);

    // The band lies on the side with more bone; a backward ray ends at p.
    ArchPointList ray;
    bool backward = false;
    if (sumAhead + sumBehind != 0) {
      backward = sumBehind > sumAhead;
      ray = backward ? RasterizeRay(p, theta, 0, static_cast<int>(behind.size()) - 1)
                     : RasterizeRay(p, theta, static_cast<int>(ahead.size()) - 1, 0);
    }
    if (ray.empty()) {
      ray.assign(1, p);
      backward = false;
    }

    const size_t bone = static_cast<size_t>(
        std::count_if(ray.begin(), ray.end(), [&](const ArchPoint& q) { return value(q) > 0; }));
    ArchPoint moved{0.0, 0.0};
    if (bone >= fewestBone)
      moved = backward ? ray[ray.size() - bone / 2 + 1] : ray[bone / 2];
    centred.push_back(moved);
  }

  // Points without a band were set to (0, 0) and go here too.
  centred.erase(std::remove_if(centred.begin(), centred.end(),
                               [&](const ArchPoint& q) {
                                 return !(q.x >= 1 && q.x < w && q.y >= 1 && q.y < h);
                               }),
                centred.end());
  return centred;
}

bool SmoothCurveBySpline(const ArchPointList& points, ArchPointList& smoothed) {
  smoothed.clear();
  ArchPointList first, second;
  if (!SampleAtUnitSteps(points, first) || !SampleAtUnitSteps(first, second)) return false;
  const size_t n = second.size();
  const size_t step =
      std::max<size_t>(1, static_cast<size_t>(static_cast<double>(n) / kSmoothedPointCount + 0.5));
  for (size_t i = 0; i < n; i += step) smoothed.push_back(second[i]);
  return true;
}

bool ArchOrientation(const ArchPointList& points, int& orientation) {
  if (points.size() < 2) return false;
  const double dx = std::fabs(points.front().x - points.back().x);
  const double dy = std::fabs(points.front().y - points.back().y);
  orientation = std::ceil(dy) <= std::ceil(dx) ? 1 : 0;
  return true;
}

bool PolyFitLeastSquares(const std::vector<double>& u, const std::vector<double>& v, int degree,
                         std::vector<double>& coefficients) {
  coefficients.clear();
  if (degree < 0 || u.size() != v.size() || u.size() < static_cast<size_t>(degree) + 1 ||
      u.size() > static_cast<size_t>(std::numeric_limits<int>::max()))
    return false;
  const int samples = static_cast<int>(u.size());
  const int order = degree + 1;

  // Rows (u^degree, ..., u, 1) against v.
  std::vector<double> xValues(static_cast<size_t>(samples) * order);
  std::vector<double*> xRows(samples);
  std::vector<double> yValues(v);
  std::vector<double*> yRows(samples);
  for (int i = 0; i < samples; ++i) {
    double* row = &xValues[static_cast<size_t>(i) * order];
    double power = 1.0;
    for (int k = order - 1; k >= 0; --k) {
      row[k] = power;
      power *= u[i];
    }
    xRows[i] = row;
    yRows[i] = &yValues[i];
  }
  std::vector<double> m(order);
  std::vector<double*> mRows(order);
  for (int k = 0; k < order; ++k) mRows[k] = &m[k];

  // The homogeneous check would answer an all-zero v with a unit-length null vector instead of
  // the zero polynomial.
  if (!vtkMath::SolveLeastSquares(samples, xRows.data(), order, yRows.data(), 1, mRows.data(), 0))
    return false;
  for (double c : m)
    if (!std::isfinite(c)) return false;
  coefficients = m;
  return true;
}

double EvaluatePolynomial(const std::vector<double>& coefficients, double t) {
  double value = 0.0;
  for (double c : coefficients) value = value * t + c;
  return value;
}

bool FitArchPolynomial(const ArchPointList& points, int degree, int orientation, int first,
                       int last, int32_t width, int32_t height, ArchPointList& samples) {
  samples.clear();
  if (points.empty() || degree < 0 || last < first) return false;

  const bool yOfX = orientation != 0;
  std::vector<double> u, v;
  u.reserve(points.size());
  v.reserve(points.size());
  for (const ArchPoint& p : points) {
    u.push_back(yOfX ? p.x : p.y);
    v.push_back(yOfX ? p.y : p.x);
  }
  std::vector<double> c;
  if (!PolyFitLeastSquares(u, v, degree, c)) return false;

  // The fitted coordinate must stay inside the image, the sampled one below its extent.
  const double valueLimit = (yOfX ? height : width) - 1;
  const int32_t sampleLimit = (yOfX ? width : height) - 1;
  for (int64_t t = first; t <= last; ++t) {
    const double value = EvaluatePolynomial(c, static_cast<double>(t));
    if (!(value >= 0 && value <= valueLimit && t <= sampleLimit && value > 0.5)) continue;
    const double j = static_cast<double>(t - first);
    samples.push_back(yOfX ? ArchPoint{j, value} : ArchPoint{value, j});
  }
  return true;
}

ArchPointList KeepInsideCircle(int32_t width, const ArchPointList& points) {
  const int32_t c = width / 2;
  ArchPointList kept;
  for (const ArchPoint& p : points)
    if (c >= std::trunc(std::hypot(p.x - c, p.y - c))) kept.push_back(p);
  return kept;
}

bool IsPlausibleArch(const ArchPointList& band, int orientation, const ArchImageView& projection,
                     double pixelSpacing) {
  if (band.size() < 3 || !projection.IsValid()) return false;
  const bool yOfX = orientation != 0;
  std::vector<double> u, v;
  for (const ArchPoint& p : band) {
    u.push_back(yOfX ? p.x : p.y);
    v.push_back(yOfX ? p.y : p.x);
  }
  std::vector<double> c;
  if (!PolyFitLeastSquares(u, v, 2, c) || c[0] == 0.0) return false;
  const auto [lowest, highest] = std::minmax_element(u.begin(), u.end());
  const double u0 = *lowest;
  const double u1 = *highest;
  const double width = u1 - u0;
  if (!(width > 0.0)) return false;

  // A U: the apex well inside the band's extent, and deep for its width.
  const double apex = -c[1] / (2.0 * c[0]);
  if (apex < u0 + kApexMargin * width || apex > u1 - kApexMargin * width) return false;
  const double top = EvaluatePolynomial(c, apex);
  const double depth =
      std::min(std::fabs(EvaluatePolynomial(c, u0) - top), std::fabs(EvaluatePolynomial(c, u1) - top));
  if (depth < kLeastDepthRatio * width) return false;

  const bool spacingKnown = pixelSpacing > 0.0 && std::isfinite(pixelSpacing);
  if (spacingKnown) {
    const double widthMm = width * pixelSpacing;
    const double depthMm = depth * pixelSpacing;
    if (widthMm < kArchWidthMm[0] || widthMm > kArchWidthMm[1] || depthMm < kArchDepthMm[0] ||
        depthMm > kArchDepthMm[1])
      return false;
  }

  // On the band: most of the curve between the band's ends has a bright pixel close by.
  const int reach = spacingKnown
                        ? std::max(1, static_cast<int>(std::lround(kBandDistanceMm / pixelSpacing)))
                        : static_cast<int>(kBandDistancePixels);
  const auto nearBand = [&](double x, double y) {
    const auto cx = static_cast<int32_t>(std::lround(x));
    const auto cy = static_cast<int32_t>(std::lround(y));
    for (int32_t py = std::max(0, cy - reach); py <= std::min(projection.height - 1, cy + reach);
         ++py)
      for (int32_t px = std::max(0, cx - reach); px <= std::min(projection.width - 1, cx + reach);
           ++px)
        if ((px - cx) * (px - cx) + (py - cy) * (py - cy) <= reach * reach &&
            projection.At(px, py) >= kBandLevel)
          return true;
    return false;
  };
  // Unit steps along the curve, not along u, so that its steep sides count as much as its apex.
  size_t total = 0;
  size_t onBand = 0;
  double previousU = u0;
  double previousV = EvaluatePolynomial(c, u0);
  for (double t = u0; t <= u1; t += 0.1) {
    const double value = EvaluatePolynomial(c, t);
    if (t > u0 && std::hypot(t - previousU, value - previousV) < 1.0) continue;
    previousU = t;
    previousV = value;
    ++total;
    if (yOfX ? nearBand(t, value) : nearBand(value, t)) ++onBand;
  }
  return total > 0 && static_cast<double>(onBand) >= kLeastShareOnBand * static_cast<double>(total);
}

bool SimplifyArchPolyline(const ArchPointList& points, double tolerance, ArchPointList& polyline) {
  polyline.clear();
  const size_t n = points.size();
  if (n < 2) return false;

  size_t start = 0;
  for (;;) {
    // Each piece is judged on its own points, shortened until it is straight enough.
    size_t end = n - 1;
    size_t split = 0;
    while (!PieceIsStraight(&points[start], end - start + 1, tolerance, split)) end = start + split;
    polyline.push_back(points[start]);
    if (end + 2 >= n) break;
    start = end;
  }
  polyline.push_back(points[n - 1]);
  return true;
}

ArchPointList EndArmsPastTeeth(const ArchPointList& curve, const ArchImageView& densest,
                               uint16_t toothLevel, double reach, double margin,
                               double largestGap) {
  if (curve.size() < 2 || !densest.IsValid() || !(reach >= 0.0) || !(margin >= 0.0) ||
      !(largestGap >= 0.0))
    return curve;
  std::vector<double> arc(curve.size(), 0.0);
  for (size_t i = 1; i < curve.size(); ++i)
    arc[i] = arc[i - 1] + std::hypot(curve[i].x - curve[i - 1].x, curve[i].y - curve[i - 1].y);
  const double total = arc.back();
  if (!(total > 0.0) || !std::isfinite(total)) return curve;

  const auto r = static_cast<int32_t>(std::ceil(reach));
  const double reach2 = reach * reach;
  const auto nearTooth = [&](const ArchPoint& p) {
    const auto cx = static_cast<int32_t>(std::lround(p.x));
    const auto cy = static_cast<int32_t>(std::lround(p.y));
    for (int32_t y = std::max(0, cy - r); y <= std::min(densest.height - 1, cy + r); ++y)
      for (int32_t x = std::max(0, cx - r); x <= std::min(densest.width - 1, cx + r); ++x)
        if ((x - p.x) * (x - p.x) + (y - p.y) * (y - p.y) <= reach2 &&
            densest.At(x, y) >= toothLevel)
          return true;
    return false;
  };
  // Positions along the curve (unit steps) that lie near a tooth.
  std::vector<double> hits;
  for (size_t i = 0; i + 1 < curve.size(); ++i) {
    const double length = arc[i + 1] - arc[i];
    const int steps = std::max(1, static_cast<int>(std::ceil(length)));
    for (int s = 0; s < steps; ++s) {
      const double t = static_cast<double>(s) / steps;
      const ArchPoint p{curve[i].x + t * (curve[i + 1].x - curve[i].x),
                        curve[i].y + t * (curve[i + 1].y - curve[i].y)};
      if (nearTooth(p)) hits.push_back(arc[i] + t * length);
    }
  }
  if (nearTooth(curve.back())) hits.push_back(total);
  if (hits.empty()) return curve;

  // The teeth: the run of hits that is longest along the curve.
  double bestStart = hits.front(), bestEnd = hits.front();
  double runStart = hits.front();
  for (size_t k = 1; k <= hits.size(); ++k) {
    if (k < hits.size() && hits[k] - hits[k - 1] <= largestGap) continue;
    const double runEnd = hits[k - 1];
    if (runEnd - runStart > bestEnd - bestStart) {
      bestStart = runStart;
      bestEnd = runEnd;
    }
    if (k < hits.size()) runStart = hits[k];
  }
  const double from = std::max(0.0, bestStart - margin);
  const double to = std::min(total, bestEnd + margin);
  if (from <= 0.0 && to >= total) return curve;

  const auto at = [&](double s) {
    size_t i = static_cast<size_t>(std::upper_bound(arc.begin(), arc.end(), s) - arc.begin());
    i = std::clamp<size_t>(i, 1, arc.size() - 1) - 1;
    const double length = arc[i + 1] - arc[i];
    const double t = length > 0.0 ? (s - arc[i]) / length : 0.0;
    return ArchPoint{curve[i].x + t * (curve[i + 1].x - curve[i].x),
                     curve[i].y + t * (curve[i + 1].y - curve[i].y)};
  };
  ArchPointList trimmed;
  if (from > 0.0) trimmed.push_back(at(from));
  for (size_t i = 0; i < curve.size(); ++i) {
    const bool afterStart = from > 0.0 ? arc[i] > from : true;
    const bool beforeEnd = to < total ? arc[i] < to : true;
    if (afterStart && beforeEnd) trimmed.push_back(curve[i]);
  }
  if (to < total) trimmed.push_back(at(to));
  return trimmed;
}
