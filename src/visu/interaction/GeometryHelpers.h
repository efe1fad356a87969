// Plane, ray and box geometry shared by the cut planes, their slicers and callbacks, the 3D plane
// representations, the intersectors and the crop box, and the mapping of the writers' error
// codes to the views' export results. Stateless free functions.
#pragma once

class CPipelineWnd;

namespace VisuGeometry {

// pi and 2 pi rounded to single precision: the angle arithmetic of the cut lines uses them.
constexpr double kPiF = 3.1415927410125732;
constexpr double kTwoPiF = 6.2831854820251465;
constexpr double kRadToDeg = 57.29577951308232;

// 0 when |x| beats both others, 1 when |y| beats both others, else 2 (ties fall through to 2).
int GetDominantAxis(double x, double y, double z);
// Signed angle from u to v in (-2 pi, 2 pi), the shorter way round.
double SignedAngle2D(const double u[2], const double v[2]);
// Segment P->Q against the line through E along D; only crossings with (Q - P) x D >= 0 count.
bool IntersectSegments2D(const double P[2], const double Q[2], const double E[2],
                         const double D[2], double out[2], bool unbounded);
// The first edge of the rectangle (0, 0)-(w, h) the line through E along D crosses; edges tried
// top, right, bottom, left.
bool IntersectRectangleEdges(double w, double h, const double E[2], const double D[2],
                             double out[2], bool unbounded);
// The line through E along D clipped to the rectangle (0, 0)-(w, h), wherever E lies: `along` is
// where it leaves the rectangle along D, `against` where it leaves it along -D; a line that
// misses the rectangle ends on the edges' lines instead. The cut lines and the slicing lines of
// the 2D views are clipped so.
void ClipLineToRectangle(double w, double h, const double E[2], const double D[2],
                         double along[2], double against[2]);
// Slab test of a ray against an axis-aligned box.
bool IntersectRayBox(const double origin[3], const double direction[3], const double boxMin[3],
                     const double boxMax[3], double& tNear, double& tFar);
// One axis of a separating-axis test: a point A against a box of centre B, half sizes e and
// axis rows R.
bool AxisOverlapTest(const double L[3], const double A[3], const double B[3], const double e[3],
                     const double R[3][3]);
double GetLargestFaceDiagonal(double a, double b, double c);
// Index of a slicer line's record (2 x axis + end) in a 2D view; -1 for other views.
int GetSlicerRecordIndex(CPipelineWnd* view, int k);

}  // namespace VisuGeometry
