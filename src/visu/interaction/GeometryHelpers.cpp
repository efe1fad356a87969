/*
 * Plane and box calculations built on 2D cross products, dot products and slab intervals, plus the
 * lookup of a slicing line's record. The line clipping is layered: ClipLineToRectangle asks
 * IntersectRectangleEdges for the exit along D and along -D, and that tries IntersectSegments2D on
 * one edge after another. The order of each edge's end points matters, because the sign of a cross
 * product decides which crossings count.
 */
#include "visu/interaction/GeometryHelpers.h"

#include <algorithm>
#include <cmath>

#include "visu/interaction/ViewAxes.h"
#include "visu/pipelines/PipelineWnd.h"
#include "visu/pipelines/VisuTypes.h"

namespace VisuGeometry {

namespace {
double Cross2(double ux, double uy, double vx, double vy) { return ux * vy - uy * vx; }
double Dot3(const double a[3], const double b[3]) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
}  // namespace

int GetDominantAxis(double x, double y, double z) {
  const double a = std::fabs(x), b = std::fabs(y), c = std::fabs(z);
  // Both comparisons are strict, so (3, 3, 1) gives 2 although z is smallest; a result of 2 does
  // not prove that z dominates.
  if (a > b && a > c) return 0;
  if (a < b && b > c) return 1;
  return 2;
}

double SignedAngle2D(const double u[2], const double v[2]) {
  const double a = (u[0] == 0 && u[1] == 0) ? 0.0 : std::atan2(u[1], u[0]);
  const double b = (v[0] == 0 && v[1] == 0) ? 0.0 : std::atan2(v[1], v[0]);
  const bool bothUpper = a >= 0 && a <= kPiF && b >= 0 && b <= kPiF;
  const bool bothLower = a >= -kPiF && a <= 0 && b >= -kPiF && b <= 0;
  if (bothUpper || bothLower) return b - a;
  // The angles lie on opposite sides of the x axis here, so the plain difference may go the long
  // way round: from 170 to -170 degrees it is -340, and adding a full turn gives 20.
  if (a >= 0 && b <= 0) return (a - b >= kPiF) ? b + kTwoPiF - a : b - a;
  return (b - a >= kPiF) ? b - (a + kTwoPiF) : b - a;
}

bool IntersectSegments2D(const double P[2], const double Q[2], const double E[2],
                         const double D[2], double out[2], bool unbounded) {
  const double ux = Q[0] - P[0], uy = Q[1] - P[1];
  const double r = Cross2(ux, uy, D[0], D[1]);
  if (r == 0) {
    if (Cross2(ux, uy, E[0] - P[0], E[1] - P[1]) != 0) return false;
    out[0] = E[0];
    out[1] = E[1];
    return true;
  }
  if (r < 0) return false;
  // The crossing lies at the fraction t / r of the segment; as r is positive, t can be checked
  // against 0 and r without dividing. For P (0, 10), Q (20, 10), E (5, 5) and D (0, 1), r is 20, t
  // is 5 and the crossing is (5, 10).
  const double t = Cross2(E[0] - P[0], E[1] - P[1], D[0], D[1]);
  if (!unbounded && (t < 0 || t > r)) return false;
  if (t == 0) {
    out[0] = P[0];
    out[1] = P[1];
  } else if (t == r) {
    out[0] = Q[0];
    out[1] = Q[1];
  } else {
    out[0] = P[0] + (t / r) * ux;
    out[1] = P[1] + (t / r) * uy;
  }
  return true;
}

bool IntersectRectangleEdges(double w, double h, const double E[2], const double D[2],
                             double out[2], bool unbounded) {
  // The edges run clockwise with y up, so for positive w and h a positive cross product with D
  // means the line leaves through that edge; reversing an edge would report the entry instead.
  const double edges[4][4] = {{0, h, w, h}, {w, h, w, 0}, {w, 0, 0, 0}, {0, 0, 0, h}};
  for (const auto& e : edges) {
    const double P[2] = {e[0], e[1]}, Q[2] = {e[2], e[3]};
    if (IntersectSegments2D(P, Q, E, D, out, unbounded)) return true;
  }
  return false;
}

void ClipLineToRectangle(double w, double h, const double E[2], const double D[2],
                         double along[2], double against[2]) {
  // D must not be zero, or no edge may be found and the outputs stay unwritten.
  const double back[2] = {-D[0], -D[1]};
  if (!IntersectRectangleEdges(w, h, E, D, along, false))
    IntersectRectangleEdges(w, h, E, D, along, true);
  if (!IntersectRectangleEdges(w, h, E, back, against, false))
    IntersectRectangleEdges(w, h, E, back, against, true);
}

bool IntersectRayBox(const double o[3], const double d[3], const double mn[3],
                     const double mx[3], double& tNear, double& tFar) {
  auto bounds = [&](int i, double& t1, double& t2) {
    t1 = (mn[i] - o[i]) / d[i];
    t2 = (mx[i] - o[i]) / d[i];
    // A negative component meets the upper bound first, so the swap keeps t1 as the entry and t2
    // as the exit.
    if (!(d[i] >= 0)) std::swap(t1, t2);
  };
  double t1, t2;
  bounds(0, t1, t2);
  tNear = t1;
  tFar = t2;
  for (int i = 1; i < 3; ++i) {
    bounds(i, t1, t2);
    // The intervals of the axes must share a stretch. Negative values are accepted, so an origin
    // inside the box gives a negative tNear; after a false result both outputs are partial.
    if (t2 < tNear || tFar < t1) return false;
    tNear = std::max(tNear, t1);
    tFar = std::min(tFar, t2);
  }
  return true;
}

bool AxisOverlapTest(const double L[3], const double A[3], const double B[3], const double e[3],
                     const double R[3][3]) {
  const double BA[3] = {B[0] - A[0], B[1] - A[1], B[2] - A[2]};
  const double reach = std::fabs(Dot3(L, R[0])) * e[0] + std::fabs(Dot3(L, R[1])) * e[1] +
                       std::fabs(Dot3(L, R[2])) * e[2];
  // L needs no unit length, since it scales both sides alike. False proves separation; true
  // settles this axis alone.
  return std::fabs(Dot3(L, BA)) <= reach;
}

double GetLargestFaceDiagonal(double a, double b, double c) {
  return std::max({std::sqrt(b * b + c * c), std::sqrt(a * a + c * c), std::sqrt(a * a + b * b)});
}

int GetSlicerRecordIndex(CPipelineWnd* view, int k) {
  if (!view || !Is2DPipelineType(view->GetPipelineType()) || k < 0 || k > 3) return -1;
  const int axis = GetAxisOfPipelineType(view, k > 1 ? 1 : 0, true);
  if (axis < 0) return -1;
  return 2 * axis + ((k == 1 || k == 3) ? 1 : 0);
}

}  // namespace VisuGeometry
