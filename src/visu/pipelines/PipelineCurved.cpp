/*
 * Follows a curve through a volume in two ways: as a panoramic image unrolled along it, or along a
 * copy moved sideways, and as flat sections standing across its points. In the panoramic class the
 * setters mark the image stale and the curved image builder runs when an output is asked for;
 * normals are computed on demand and carry each curve point to the moved curve. The path class
 * keeps a ring of section images with their matrices, so a step by one point cuts a single new
 * section. Its one reslicer makes every cut, so a result read straight from it lasts until the
 * next cut.
 */
#include "visu/pipelines/PipelineCurved.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

#include <vtkDoubleArray.h>
#include <vtkImageData.h>
#include <vtkImageReslice.h>
#include <vtkMath.h>
#include <vtkMatrix4x4.h>
#include <vtkNew.h>
#include <vtkPlaneSource.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>
#include <vtkTransform.h>

#include "visu/core/VisuObserver.h"
#include "visu/interaction/Intersector.h"
#include "visu/interaction/Spline.h"
#include "visu/pipelines/ThickSlab.h"
#include "vtkext/CurvedImageBuilder.h"

namespace {

int PointCount(vtkPoints* p) { return p ? static_cast<int>(p->GetNumberOfPoints()) : 0; }

// The points of `world` in continuous voxel indices of `input` (its extent's start at 0).
vtkSmartPointer<vtkPoints> ToVoxels(vtkImageData* input, vtkPoints* world) {
  // Each coordinate becomes (p - origin) / spacing - extent start. With origin 10, spacing 0.5 and
  // an extent starting at 4, world 14 gives 8 - 4 = 4.
  double origin[3], spacing[3];
  input->GetOrigin(origin);
  input->GetSpacing(spacing);
  const int* extent = input->GetExtent();
  auto voxels = vtkSmartPointer<vtkPoints>::New();
  // Double precision keeps the fraction of a voxel. The type is chosen before the points are
  // allocated, because changing it replaces the array.
  voxels->SetDataTypeToDouble();
  voxels->SetNumberOfPoints(world->GetNumberOfPoints());
  for (vtkIdType i = 0; i < world->GetNumberOfPoints(); ++i) {
    double p[3];
    world->GetPoint(i, p);
    for (int a = 0; a < 3; ++a)
      p[a] = (spacing[a] != 0 ? (p[a] - origin[a]) / spacing[a] : 0) - extent[2 * a];
    voxels->SetPoint(i, p);
  }
  return voxels;
}

}  // namespace

// Projects x on each segment and keeps the nearest one; on a tie the earlier segment stays. It
// returns -1 for null points and 0 for fewer than two. The returned t is not clamped: for a
// segment from 0 to 10 on the x axis and x at 12, g = 120, l = 100 and t = 1.2, though the
// distance is measured to the end point. Callers only test t > 0.5 to choose between the segment's
// two ends.
int FindClosestSegment(vtkPoints* points, const double* x, double& t) {
  t = 0;
  const int n = PointCount(points);
  if (!points) return -1;
  if (n < 2) return 0;
  double best = 1e299;
  int bestSegment = 0;
  double bestT = 0;
  for (int j = 0; j + 1 < n; ++j) {
    double p[3], q[3], d[3], nearest[3];
    points->GetPoint(j, p);
    points->GetPoint(j + 1, q);
    double g = 0, l = 0;
    for (int i = 0; i < 3; ++i) {
      d[i] = q[i] - p[i];
      g += d[i] * (x[i] - p[i]);
      l += d[i] * d[i];
    }
    double m = 0;
    // A segment without length, or one so short that |g / l| would pass 100000, counts as its
    // start point with t = 0, which avoids dividing by zero.
    if (l == 0 || (-std::fabs(0.00001 * g) < l && l < std::fabs(0.00001 * g))) {
      std::copy(p, p + 3, nearest);
    } else {
      m = g / l;
      for (int i = 0; i < 3; ++i) nearest[i] = m < 0 ? p[i] : m > 1 ? q[i] : p[i] + m * d[i];
    }
    const double dist = vtkMath::Distance2BetweenPoints(x, nearest);
    if (dist < best) {
      best = dist;
      bestSegment = j;
      bestT = m;
    }
  }
  t = bestT;
  return bestSegment;
}

// ---------------------------------------------------------------------------------------------
// Panoramic geometry

std::unique_ptr<CPipelinePano> CPipelinePano::New() {
  return std::unique_ptr<CPipelinePano>(new CPipelinePano());
}

CPipelinePano::~CPipelinePano() {
  NotifyIntersector(1);
  for (vtkObjectBase* o : std::initializer_list<vtkObjectBase*>{
           m_output, m_surface, m_resliceAxes, m_curve, m_normals, m_offsetCurve, m_offsetNormals})
    if (o) o->UnRegister(nullptr);
}

// World length of one offset step: the voxel size along x, or 1 when there is no input or its
// spacing is not positive, so that an offset never collapses to zero length.
double CPipelinePano::OffsetUnit() const {
  const double s = m_input ? m_input->GetSpacing()[0] : 1.0;
  return s > 0 ? s : 1.0;
}

// Zero is accepted and makes GetSurface use the input's own number of slices; a negative height is
// refused.
bool CPipelinePano::SetImageHeight(int height) {
  if (height == m_imageHeight) return true;
  if (height < 0) return false;
  m_imageHeight = height;
  m_upToDate = false;
  return true;
}

// The same points object with an unchanged modification time is left alone, which also keeps the
// current offset. Any other call starts again at offset 0, where the offset curve is the curve's
// own points object, held with a second reference. Null clears the curve.
bool CPipelinePano::SetCurve(vtkPoints* curve) {
  if (curve && curve == m_curve && curve->GetMTime() == m_curveMTime) return true;
  if (curve != m_curve) {
    if (m_curve) m_curve->UnRegister(nullptr);
    m_curve = curve;
    if (m_curve) m_curve->Register(nullptr);
  }
  if (m_offsetCurve) m_offsetCurve->UnRegister(nullptr);
  m_offsetCurve = m_curve;
  if (m_offsetCurve) m_offsetCurve->Register(nullptr);
  m_curvePointCount = m_offsetPointCount = PointCount(m_curve);
  // Remembered so that points edited in place, under the same pointer, are still noticed by the
  // next call.
  m_curveMTime = m_curve ? m_curve->GetMTime() : 0;
  m_curveOffset = 0;
  m_upToDate = false;
  m_normalsDirty = m_offsetNormalsDirty = true;
  // The surface was made for the previous curve. The two built flags are cleared with it, since
  // they describe that surface.
  if (m_surface) m_surface->Delete();
  m_surface = nullptr;
  m_surfaceTrianglesBuilt = m_surfaceNormalsBuilt = false;
  return true;
}

// Takes normals from outside instead of the computed ones; there must be exactly one
// three-component tuple per curve point.
bool CPipelinePano::SetNormals(vtkDoubleArray* normals) {
  if (!normals || !m_curve || normals->GetNumberOfComponents() != 3 ||
      normals->GetNumberOfTuples() != m_curvePointCount)
    return false;
  // Registered before the old array is released, so passing the array already held does not
  // destroy it.
  normals->Register(nullptr);
  if (m_normals) m_normals->UnRegister(nullptr);
  m_normals = normals;
  m_normalsDirty = false;
  return true;
}

// The tangent at a point runs from its previous to its next neighbour, or along the single
// adjoining segment at the two ends. Turning it by 90 degrees in the xy plane gives the normal
// (-ty, tx, 0): a curve running along +x has the normal +y. Coincident neighbours leave a zero
// normal. The old array is released only once the new one is ready, so a failure for fewer than
// two points leaves it untouched.
bool CPipelinePano::ComputeNormals(vtkPoints* points, vtkDoubleArray*& normals) {
  const int n = PointCount(points);
  if (n < 2) return false;
  vtkDoubleArray* made = vtkDoubleArray::New();
  made->SetNumberOfComponents(3);
  made->SetNumberOfTuples(n);
  for (int i = 0; i < n; ++i) {
    double a[3], b[3];
    points->GetPoint(i == 0 ? 0 : i - 1, a);
    points->GetPoint(i == n - 1 ? n - 1 : i + 1, b);
    if (i == 0) points->GetPoint(1, b);
    if (i == n - 1) points->GetPoint(n - 2, a);
    double t[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    // The length includes z, so on a climbing curve the horizontal normal comes out shorter than
    // one.
    const double length = vtkMath::Norm(t);
    if (length > 0)
      for (double& c : t) c /= length;
    made->SetTuple3(i, -t[1], t[0], 0);
  }
  if (normals) normals->UnRegister(nullptr);
  normals = made;
  return true;
}

// Computes the normals on first use or after the curve changed. The result is null while the curve
// has fewer than two points.
vtkDoubleArray* CPipelinePano::GetNormals() {
  if ((!m_normals || m_normalsDirty) && ComputeNormals(m_curve, m_normals)) m_normalsDirty = false;
  return m_normalsDirty ? nullptr : m_normals;
}

vtkDoubleArray* CPipelinePano::GetOffsetNormals() {
  if ((!m_offsetNormals || m_offsetNormalsDirty) && ComputeNormals(m_offsetCurve, m_offsetNormals))
    m_offsetNormalsDirty = false;
  return m_offsetNormalsDirty ? nullptr : m_offsetNormals;
}

// Moves the points of the original curve, not those of the present offset curve, so errors do not
// add up over many steps. A failure keeps the previous offset. The image is not marked stale here,
// so a caller that wants the thin image must clear m_upToDate itself.
bool CPipelinePano::SetCurveOffset(int k) {
  if (!m_curve || !GetNormals()) return false;
  vtkNew<vtkPoints> moved;
  for (int i = 0; i < m_curvePointCount; ++i) {
    double p[3], n[3];
    m_curve->GetPoint(i, p);
    m_normals->GetTuple(i, n);
    const double d = k * OffsetUnit();
    moved->InsertNextPoint(p[0] + d * n[0], p[1] + d * n[1], p[2] + d * n[2]);
  }
  // The offset curve is fitted again and sampled at unit arc length: its point count is the
  // column count of the panoramic image at that offset.
  vtkPolyData* resampled = ResampleCurveByLength(k == 0 ? m_curve : moved.GetPointer());
  if (!resampled) return false;
  if (m_offsetCurve) m_offsetCurve->UnRegister(nullptr);
  m_offsetCurve = resampled->GetPoints();
  // Our own reference has to be taken before the polydata is deleted, or the points would go with
  // it.
  m_offsetCurve->Register(nullptr);
  resampled->Delete();
  m_curveOffset = k;
  m_offsetPointCount = PointCount(m_offsetCurve);
  m_offsetNormalsDirty = true;
  GetOffsetNormals();
  return true;
}

namespace {

// Whether segments ab and cd of the plane cross (touching counts).
bool SegmentsCross(const double a[2], const double b[2], const double c[2], const double d[2]) {
  // The sign tells on which side of the line pq the point r lies: positive on the left, negative
  // on the right, zero on the line.
  auto side = [](const double p[2], const double q[2], const double r[2]) {
    return (q[0] - p[0]) * (r[1] - p[1]) - (q[1] - p[1]) * (r[0] - p[0]);
  };
  const double d1 = side(c, d, a), d2 = side(c, d, b), d3 = side(a, b, c), d4 = side(a, b, d);
  // Each segment must have its ends on both sides of the other, or on it. The bounding boxes
  // decide for segments on one common line, where all four sides are zero even if the segments lie
  // far apart.
  return ((d1 > 0) != (d2 > 0) || d1 == 0 || d2 == 0) && ((d3 > 0) != (d4 > 0) || d3 == 0 || d4 == 0) &&
         std::min(a[0], b[0]) <= std::max(c[0], d[0]) && std::min(c[0], d[0]) <= std::max(a[0], b[0]) &&
         std::min(a[1], b[1]) <= std::max(c[1], d[1]) && std::min(c[1], d[1]) <= std::max(a[1], b[1]);
}

}  // namespace

// Tests the curve's points moved by k steps, before any resampling, and only in the xy plane.
// Crossing is checked for pairs of segments at least two apart: neighbours share a point, and as
// touching counts they would always be reported. The pairwise test makes the cost grow with the
// square of the point count. Without a curve or normals the answer is false.
bool CPipelinePano::IsOffsetSimple(int k) {
  if (!m_curve || !GetNormals()) return false;
  const int n = m_curvePointCount;
  std::vector<std::array<double, 2>> q(n);
  const double d = k * OffsetUnit();
  for (int i = 0; i < n; ++i) {
    double p[3], nn[3];
    m_curve->GetPoint(i, p);
    m_normals->GetTuple(i, nn);
    q[i] = {p[0] + d * nn[0], p[1] + d * nn[1]};
  }
  // Past the centre of curvature of a bend the moved curve runs backwards there: a cusp, the
  // start of a swallowtail.
  for (int i = 0; i + 1 < n; ++i) {
    double a[3], b[3];
    m_curve->GetPoint(i, a);
    m_curve->GetPoint(i + 1, b);
    // Compares the direction of the moved segment with the original one. On a bend of radius 10
    // moved 12 towards its centre, the segment is scaled by 1 - 12/10 = -0.2, so the product is
    // negative and the offset is refused.
    const double along = (q[i + 1][0] - q[i][0]) * (b[0] - a[0]) + (q[i + 1][1] - q[i][1]) * (b[1] - a[1]);
    // Repeated curve points have no direction to compare and are skipped, otherwise their zero
    // product would refuse every offset.
    if (along <= 0 && (a[0] != b[0] || a[1] != b[1])) return false;
  }
  // Two stretches of the curve meeting (the arms of the arch towards the tongue).
  for (int i = 0; i + 1 < n; ++i)
    for (int j = i + 2; j + 1 < n; ++j)
      if (SegmentsCross(q[i].data(), q[i + 1].data(), q[j].data(), q[j + 1].data())) return false;
  return true;
}

// Returns the offset to use in place of the wanted one. Going back towards the curve on the same
// side is not checked. Otherwise, if the wanted offset folds, it walks there one step at a time
// and stops at the last simple one: from 3 to a wanted 8, with 6 the first that folds, it gives 5.
int CPipelinePano::BoundOffset(int wanted) {
  const int from = m_curveOffset;
  // Towards the curve (or across it to the other side's first steps) the way is checked from
  // the curve on.
  const bool away = wanted != 0 && (from == 0 || (wanted > 0) == (from > 0)) &&
                    std::abs(wanted) > std::abs(from);
  const bool across = wanted != 0 && from != 0 && (wanted > 0) != (from > 0);
  // A curve drawn across itself has no simple offset to keep to.
  if ((!away && !across) || IsOffsetSimple(wanted) || !IsOffsetSimple(0)) return wanted;
  const int step = wanted > 0 ? 1 : -1;
  // A change of side starts from the curve itself, because the steps on the old side say nothing
  // about the new one. The walk cannot reach the wanted offset, which was already found not to be
  // simple, so the observer is told of a real limit.
  int reached = across ? 0 : from;
  while (reached != wanted && IsOffsetSimple(reached + step)) reached += step;
  CVisuObserver::GetInstance()->NotifyPanoramicOffsetBound(reached);
  return reached;
}

bool CPipelinePano::NextOffset() { return SetOffset(m_curveOffset + 1); }

bool CPipelinePano::PreviousOffset() { return SetOffset(m_curveOffset - 1); }

// True does not mean that the full offset was reached: the bound may have shortened it, and
// GetOffset-style readers must use m_curveOffset. False is returned when the bound allows no
// movement, or when the curve or image cannot be made.
bool CPipelinePano::SetOffset(int offset) {
  if (offset == m_curveOffset) return true;
  const int bounded = m_curve ? BoundOffset(offset) : offset;
  if (bounded == m_curveOffset) return false;
  if (!SetCurveOffset(bounded)) return false;
  m_upToDate = false;
  return UpdateCurvedImage();
}

// The two curves are sampled separately, so their indices do not match. The offset point is moved
// back along its own normal and the nearest vertex of the curve is taken. The result is -1 for an
// index out of range; at offset 0 the index passes through unchecked.
int CPipelinePano::OffsetIndexToCurveIndex(int i) {
  if (m_curveOffset == 0) return i;
  if (i < 0 || i >= m_offsetPointCount || !m_offsetCurve || !GetOffsetNormals()) return -1;
  double x[3], n[3];
  m_offsetCurve->GetPoint(i, x);
  m_offsetNormals->GetTuple(i, n);
  for (int c = 0; c < 3; ++c) x[c] -= m_curveOffset * OffsetUnit() * n[c];
  double t;
  const int s = FindClosestSegment(m_curve, x, t);
  // The nearer end of the segment is chosen. The segment index is at most the point count minus
  // two, so adding one stays on the curve even when t exceeds 1.
  return t > 0.5 ? s + 1 : s;
}

// The reverse mapping: the curve point is moved out along the curve's normal, then matched to the
// nearest vertex of the resampled offset curve.
int CPipelinePano::CurveIndexToOffsetIndex(int i) {
  if (m_curveOffset == 0) return i;
  if (i < 0 || i >= m_curvePointCount || !m_curve || !GetNormals()) return -1;
  double x[3], n[3];
  m_curve->GetPoint(i, x);
  m_normals->GetTuple(i, n);
  for (int c = 0; c < 3; ++c) x[c] += m_curveOffset * OffsetUnit() * n[c];
  double t;
  const int s = FindClosestSegment(m_offsetCurve, x, t);
  return t > 0.5 ? s + 1 : s;
}

// The index counts points of the original curve, not columns of the panoramic image. When the
// normals are missing the call fails with the unmoved point already written to the output.
bool CPipelinePano::GetCurvePoint(int i, double* out) {
  if (!m_curve || i < 0 || i >= m_curvePointCount) return false;
  m_curve->GetPoint(i, out);
  if (m_curveOffset == 0) return true;
  if (!GetNormals()) return false;
  double n[3];
  m_normals->GetTuple(i, n);
  for (int c = 0; c < 3; ++c) out[c] += m_curveOffset * OffsetUnit() * n[c];
  return true;
}

// Makes T map world points near X to (column, world z, depth). For an offset curve through (0,0),
// (1,0), (2,0) and X = (1.3, 2, 5), the nearest vertex is a = 1, the flipped normal is (0, -1, 0),
// and X maps to (1.3, 5, -2). One column stands for one world unit along the curve.
bool CPipelinePano::ComputeLocalTransform(const double* X, vtkTransform* T, double* nOut) {
  if (!T || !m_offsetCurve || !GetOffsetNormals()) return false;
  double t;
  const int s = FindClosestSegment(m_offsetCurve, X, t);
  const int a = t > 0.5 ? s + 1 : s;
  double n[3];
  m_offsetNormals->GetTuple(a, n);
  // With the normal flipped, w below points forward along the curve, so columns grow with the
  // point index.
  for (double& c : n) c = -c;
  if (nOut) std::copy(n, n + 3, nOut);
  const double w[3] = {-n[1], n[0], 0};
  vtkNew<vtkMatrix4x4> M;
  for (int r = 0; r < 3; ++r) {
    M->SetElement(r, 0, w[r]);
    M->SetElement(r, 1, r == 2 ? 1 : 0);
    M->SetElement(r, 2, n[r]);
  }
  // The matrix was filled with the local axes as columns, which takes local to world; the inverse
  // takes world to local.
  M->Invert();
  double P[3];
  m_offsetCurve->GetPoint(a, P);
  // Height is taken out here and put back by the last translation, so the second coordinate is the
  // world z itself.
  P[2] = X[2];
  T->Identity();
  T->PreMultiply();
  T->Identity();
  T->Concatenate(M);
  T->Translate(-P[0], -P[1], -P[2]);
  T->Update();
  T->PostMultiply();
  // Column a plus the tangential term measured from vertex a (starting from s plus X's fraction
  // of the segment instead would count that fraction twice, up to half a column off).
  T->Translate(a, X[2], 0);
  T->Update();
  return true;
}

// Only tells whether an image could be made; the building waits for GetOutput or
// UpdateCurvedImage.
bool CPipelinePano::Update() { return m_input && m_curve; }

// Gives the image one unit per column and places its rows at their world height. With origin z 10,
// first slice 4 and slice spacing 0.5, row 0 lies at 12.
void PlacePanoramicImage(vtkImageData* image, vtkImageData* input) {
  if (!image || !input) return;
  double origin[3], spacing[3];
  input->GetOrigin(origin);
  input->GetSpacing(spacing);
  image->SetOrigin(0, origin[2] + input->GetExtent()[4] * spacing[2], 0);
  image->SetSpacing(1, spacing[2], 1);
}

// Rebuilds only when the image is stale or the input changed. The flags are cleared after a
// successful build, so a failed one is tried again at the next request.
bool CPipelinePano::UpdateCurvedImage() {
  if (!m_input || !m_offsetCurve) return false;
  if (!m_upToDate || m_inputModified) {
    // The curved image builder the thick slab uses, at thickness 1: one sampling for both, and
    // the images of the offsets already visited come from its cache.
    auto offsetCurve = ToVoxels(m_input, m_offsetCurve);
    auto reference = m_curve ? ToVoxels(m_input, m_curve) : offsetCurve;
    const std::vector<double> noWeights;
    m_output = VtkExtensionsAPI::BuildCurvedImage(&m_output, m_input, reference, offsetCurve,
                                                  m_curveOffset, 1, noWeights, 0, false, true);
    if (!m_output) return false;
    PlacePanoramicImage(m_output, m_input);
    m_upToDate = true;
    m_inputModified = false;
  }
  m_modified = false;
  return m_output != nullptr;
}

// The index is ignored, as this geometry has a single image.
vtkImageData* CPipelinePano::GetOutput(int) {
  if (m_upToDate && !m_inputModified && m_output) return m_output;
  return UpdateCurvedImage() ? m_output : nullptr;
}

// The matrix is created once there is an input and is not filled from the curve here, so it starts
// as the identity.
vtkMatrix4x4* CPipelinePano::GetResliceAxes(int) {
  if (m_input && !m_resliceAxes) m_resliceAxes = vtkMatrix4x4::New();
  return m_resliceAxes;
}

// The slab is created on first use and receives the input only then; GetThickSlabOutput hands it
// the current input on each request.
CPipelineThickSlabPano* CPipelinePano::GetThickSlab() {
  if (!m_input) return nullptr;
  if (!m_thickSlab) {
    m_thickSlab = CPipelineThickSlabPano::New();
    if (!m_thickSlab) return nullptr;
    m_thickSlab->SetVisuManager(m_visuManager);
    m_thickSlab->SetInputData(m_input);
  }
  return m_thickSlab.get();
}

vtkPolyData* CPipelinePano::GetSurface(bool makeTriangles, bool makeNormals,
                                       bool makeTextureCoordinates) {
  if (!m_input || !m_curve || !m_offsetCurve) return nullptr;
  auto reference = ToVoxels(m_input, m_curve);
  auto curve = ToVoxels(m_input, m_offsetCurve);
  const int height = m_imageHeight > 0 ? m_imageHeight : m_input->GetDimensions()[2];
  // The surface offset stays 0: any other offset builds the ribbon again.
  return VtkExtensionsAPI::BuildPanoramicSurfaceCached(
      m_offsetPointCount, height, reference, curve, m_surfaceOffset, m_curveOffset, makeTriangles,
      makeNormals, m_upToDate, m_surfaceResample, m_surfaceTargetPoints, makeTextureCoordinates,
      &m_surfaceTrianglesBuilt, &m_surfaceNormalsBuilt, &m_surface);
}

vtkImageData* CPipelinePano::GetThickSlabOutput(int thickness) {
  // The panoramic slab takes the counts the planar ones take (an even one lowered, none under
  // 3, which shows the thin image).
  const int samples = SlabSampleCount(thickness);
  if (samples < 3) return GetOutput(0);
  CPipelineThickSlabPano* slab = GetThickSlab();
  if (!slab || !slab->SetSlabThickness(static_cast<unsigned>(samples))) return nullptr;
  // The slab keeps what changed in the input itself; it learns of a new one here.
  slab->SetInputData(m_input);
  // The curve and its offset are passed on every request, since the offset may have moved since
  // the last slab.
  if (!slab->SetCurve(m_curve, m_offsetCurve, m_curveOffset)) return nullptr;
  if (!slab->SetOutputHeight(m_imageHeight)) return nullptr;
  return slab->GetOutput(0);
}

// Prepares a series for GetSliceOutput and returns its number of images, 0 without an input. First
// and last are offsets, step and thickness are lengths. For offsets 0 to 10 with spacing 0.5 and
// step 2, the length is 5, the count floor(2.5) + 1 = 3, and the images lie at offsets 0, 4 and 8.
// A step of zero or less gives one image.
int CPipelinePano::SetSliceRange(int first, int last, double step, const double* spacingIn,
                                 double thickness) {
  if (!m_input) return 0;
  m_sliceFirst = first;
  m_sliceLast = last;
  const double sx = spacingIn[0] <= 0 ? 1.0 : spacingIn[0];
  int count;
  if (step <= 0) {
    m_sliceStep = 0;
    count = 1;
  } else {
    m_sliceStep = step / sx;
    // A range whose last offset lies below its first counts by its absolute length.
    const double L = std::abs(last - first) * sx;
    count = L == 0 ? 1 : static_cast<int>(std::floor(L / step)) + 1;
  }
  m_slabThickness = 1;
  if (thickness > 0) {
    // The thickness is turned into a number of voxels first: 3 at spacing 0.5 asks for 6 samples,
    // which SlabSampleCount then adjusts.
    m_slabThickness = SlabSampleCount(static_cast<int>(std::floor(thickness / sx)));
  }
  return count;
}

// Moves the geometry's own offset curve to the requested image and leaves it there, without the
// limit BoundOffset sets. A range whose last offset is below its first counts downwards.
vtkImageData* CPipelinePano::GetSliceOutput(int index) {
  if (!m_input || !m_offsetCurve) return nullptr;
  const unsigned i = static_cast<uint16_t>(index);
  const double offset = m_sliceLast < m_sliceFirst ? m_sliceFirst - i * m_sliceStep
                                                   : m_sliceFirst + i * m_sliceStep;
  // The fraction is dropped: first 0 with a step of 1.5 puts image 3 at 4.5, which becomes offset
  // 4.
  if (!SetCurveOffset(static_cast<int>(offset))) return nullptr;
  if (m_slabThickness > 1) return GetThickSlabOutput(m_slabThickness);
  // SetCurveOffset does not mark the image stale, so without this line the image of the previous
  // offset would be returned.
  m_upToDate = false;
  return UpdateCurvedImage() ? m_output : nullptr;
}

// The curve is shared with the source, not duplicated. The source's offset is not taken over.
bool CPipelinePano::CopyFrom(CPipelineData* other) {
  if (!CPipelineData::CopyFrom(other)) return false;
  auto* source = dynamic_cast<CPipelinePano*>(other);
  if (!source) return false;
  SetImageHeight(source->m_imageHeight);
  return SetCurve(source->m_curve);
}

// ---------------------------------------------------------------------------------------------
// Path geometry

std::unique_ptr<CPipelinePath> CPipelinePath::New(int count) {
  // The count fixes the size of the ring for the object's lifetime.
  if (count < 1 || count > 0xFFFF) return nullptr;
  std::unique_ptr<CPipelinePath> made(new CPipelinePath());
  made->m_reslice = vtkImageReslice::New();
  made->m_reslice->TransformInputSamplingOff();
  made->m_reslice->SetInterpolationModeToLinear();
  made->m_reslice->SetOutputDimensionality(2);
  made->m_axes = vtkMatrix4x4::New();
  made->m_plane = vtkPlaneSource::New();
  made->m_plane->SetResolution(1, 1);
  // Image i and matrix i belong together: the same entry number addresses both.
  for (int i = 0; i < count; ++i) {
    made->m_images.push_back(vtkImageData::New());
    made->m_ring.push_back(vtkMatrix4x4::New());
  }
  return made;
}

CPipelinePath::~CPipelinePath() {
  if (m_reslice) m_reslice->Delete();
  if (m_axes) m_axes->Delete();
  if (m_plane) m_plane->Delete();
  for (vtkImageData* i : m_images) i->Delete();
  for (vtkMatrix4x4* m : m_ring) m->Delete();
}

// The width is in voxels along x. A value outside the range is refused, not clamped.
bool CPipelinePath::SetWidth(double width) {
  if (width == m_width) return true;
  if (width < m_widthMin || width > m_widthMax) return false;
  m_width = width;
  m_modified = true;
  return true;
}

// The height is in slices of the input, so SectionGeometry multiplies it by the z spacing.
bool CPipelinePath::SetHeight(double height) {
  if (height == m_height) return true;
  if (height < m_heightMin || height > m_heightMax) return false;
  m_height = height;
  m_modified = true;
  return true;
}

// Unlike SetWidth, this pulls the present width into the new range and asks for new sections only
// if that changed it.
bool CPipelinePath::SetWidthRange(double low, double high) {
  if (high < low) return false;
  m_widthMin = low;
  m_widthMax = high;
  const double clamped = std::clamp(m_width, low, high);
  if (clamped != m_width) {
    m_width = clamped;
    m_modified = true;
  }
  return true;
}

bool CPipelinePath::SetHeightRange(double low, double high) {
  if (high < low) return false;
  m_heightMin = low;
  m_heightMax = high;
  const double clamped = std::clamp(m_height, low, high);
  if (clamped != m_height) {
    m_height = clamped;
    m_modified = true;
  }
  return true;
}

void CPipelinePath::SetObliqueAngle(double radians) {
  m_obliqueAngle = radians;
  m_modified = true;
}

bool CPipelinePath::SetSplitCount(int count) {
  if (count < 1) return false;
  if (count != m_splitCount) {
    m_splitCount = count;
    // No more images than path points, but at least one, even while there is no path.
    m_imageCount = std::max(1, std::min(count, m_pointCount));
    m_modified = true;
  }
  return true;
}

bool CPipelinePath::SetSplitSpacing(int spacing) {
  if (spacing < 1) return false;
  if (spacing != m_splitSpacing) {
    m_splitSpacing = spacing;
    m_modified = true;
  }
  return true;
}

// With at least as many split images as points, the window shows as many images as there are
// points and is centred on the middle. Otherwise the centre index is kept, pulled back onto a
// shorter path, unless centring is asked for. For 5 split images and 3 points that means 3 images
// around index 1.
void CPipelinePath::SetPathPoints(vtkPoints* points, bool centre) {
  m_points = points;
  m_pointCount = PointCount(points);
  if (m_pointCount == 0) {
    m_centreIndex = 0;
  } else if (m_splitCount >= m_pointCount) {
    m_imageCount = m_pointCount;
    m_centreIndex = GetMiddleIndex();
  } else {
    m_imageCount = m_splitCount;
    m_centreIndex = centre ? GetMiddleIndex() : std::clamp(m_centreIndex, 0, m_pointCount - 1);
  }
  m_modified = true;
}

double CPipelinePath::GetPointSpacing() const {
  if (!m_points || m_pointCount < 2) return 1.0;
  // The median gap: a curve resampled at even steps has a shorter last one.
  std::vector<double> gaps;
  gaps.reserve(static_cast<size_t>(m_pointCount - 1));
  for (int i = 1; i < m_pointCount; ++i) {
    double a[3], b[3];
    m_points->GetPoint(i - 1, a);
    m_points->GetPoint(i, b);
    gaps.push_back(std::sqrt(vtkMath::Distance2BetweenPoints(a, b)));
  }
  // Only the middle element has to be in its place, so a full sort is not needed. Gaps of 1, 1, 1
  // and 0.4 give 1, where the mean would be 0.85.
  std::nth_element(gaps.begin(), gaps.begin() + gaps.size() / 2, gaps.end());
  const double gap = gaps[gaps.size() / 2];
  return gap > 0 ? gap : 1.0;
}

// An even count takes the lower of the two middle points: 5 points give index 2, 4 points give 1.
// An empty path gives -1.
int CPipelinePath::GetMiddleIndex() const {
  if (m_pointCount < 1) return -1;
  return m_pointCount % 2 ? m_pointCount / 2 : m_pointCount / 2 - 1;
}

int CPipelinePath::CentreOnMiddle() {
  const int middle = GetMiddleIndex();
  return middle < 0 ? -1 : SetCentreIndex(middle, false);
}

// Fills the axes with the section's width direction, height direction and normal as columns, and
// its lower corner as the origin. The curve point then lies in the middle of the section, at the
// height m_heightPos rather than at its own z.
bool CPipelinePath::SectionGeometry(int index, vtkMatrix4x4* axes, int& columns, int& rows,
                                    double& pixel) const {
  if (!m_input || !m_points || index < 0 || index >= m_pointCount) return false;
  double origin[3], spacing[3];
  m_input->GetOrigin(origin);
  m_input->GetSpacing(spacing);
  const double z = origin[2] + m_heightPos * spacing[2];
  double C[3], A[3], B[3];
  m_points->GetPoint(index, C);
  m_points->GetPoint(index == 0 ? 0 : index - 1, A);
  m_points->GetPoint(index == m_pointCount - 1 ? index : index + 1, B);
  if (index == 0 && m_pointCount > 1) m_points->GetPoint(1, B);
  // The z difference is left out, so a section stands upright however the curve climbs. Neighbours
  // with the same x and y leave no direction, and the x axis is used instead.
  double t[3] = {B[0] - A[0], B[1] - A[1], 0};
  if (vtkMath::Norm(t) == 0) t[0] = 1;
  vtkMath::Normalize(t);
  // Taken before the tilt, so the width direction stays horizontal; only the normal and the height
  // direction lean.
  const double u[3] = {-t[1], t[0], 0};
  if (m_obliqueAngle != 0) {
    // The section's normal leans out of the horizontal by the whole oblique angle.
    t[0] *= std::cos(m_obliqueAngle);
    t[1] *= std::cos(m_obliqueAngle);
    t[2] = std::sin(m_obliqueAngle);
  }
  double w[3];
  vtkMath::Cross(t, u, w);
  // Pixels are square with the x spacing, so the row count differs from the height in slices: 40
  // slices of 1.0 at an x spacing of 0.5 give 80 rows.
  pixel = spacing[0];
  const double widthPhys = m_width * spacing[0], heightPhys = m_height * spacing[2];
  columns = std::max(1, static_cast<int>(std::floor(widthPhys / pixel + 0.5)));
  rows = std::max(1, static_cast<int>(std::floor(heightPhys / pixel + 0.5)));
  axes->Identity();
  for (int r = 0; r < 3; ++r) {
    axes->SetElement(r, 0, u[r]);
    axes->SetElement(r, 1, w[r]);
    axes->SetElement(r, 2, t[r]);
    const double c = r == 2 ? z : C[r];
    axes->SetElement(r, 3, c - widthPhys / 2 * u[r] - heightPhys / 2 * w[r]);
  }
  return true;
}

// Leaves the section in the reslicer and its matrix in m_axes, and copies both only when asked.
// The caller must have given the reslicer its input.
bool CPipelinePath::CutSection(int index, vtkImageData* image, vtkMatrix4x4* axes) {
  int W, H;
  double pixel;
  if (!SectionGeometry(index, m_axes, W, H, pixel)) return false;
  m_reslice->SetResliceAxes(m_axes);
  m_reslice->SetOutputSpacing(pixel, pixel, pixel);
  // The origin of the axes is the section's outer corner, so the centre of the first pixel lies
  // half a pixel inwards.
  m_reslice->SetOutputOrigin(0.5 * pixel, 0.5 * pixel, 0);
  m_reslice->SetOutputExtent(0, W - 1, 0, H - 1, 0, 0);
  m_reslice->Update();
  ++m_sections;
  // A deep copy is needed because the next cut overwrites the reslicer's output.
  if (image) image->DeepCopy(m_reslice->GetOutput());
  if (axes) axes->DeepCopy(m_axes);
  return true;
}

bool CPipelinePath::PlacePlane(int index) {
  // A matrix of its own: m_axes is the one the reslicer holds, and writing to it would change what
  // GetSliceAxes reports for the last cut.
  vtkNew<vtkMatrix4x4> axes;
  int W, H;
  double pixel;
  if (!m_plane || !SectionGeometry(index, axes, W, H, pixel)) return false;
  // The section's rectangle: its pixels' outer edges.
  double o[3], p1[3], p2[3];
  for (int r = 0; r < 3; ++r) {
    o[r] = axes->GetElement(r, 3);
    p1[r] = o[r] + W * pixel * axes->GetElement(r, 0);
    p2[r] = o[r] + H * pixel * axes->GetElement(r, 1);
  }
  m_plane->SetOrigin(o);
  m_plane->SetPoint1(p1);
  m_plane->SetPoint2(p2);
  m_plane->Update();
  return true;
}

// Moves the plane without cutting sections, and marks them stale so that the next GetOutput cuts
// them again.
bool CPipelinePath::UpdatePlane() {
  if (!m_input || !m_points) return false;
  // A negative height position means that none was set; it becomes half the slice count, 50 for an
  // extent of 0 to 99.
  if (m_heightPos < 0) m_heightPos = (m_input->GetExtent()[5] - m_input->GetExtent()[4] + 1) * 0.5;
  const bool placed = PlacePlane(m_centreIndex);
  m_modified = true;
  return placed;
}

bool CPipelinePath::FullPass() {
  // A window of no image is refused (a count below one, not only a negative one), and so is a
  // path without points or a centre beyond its last point.
  if (!m_points || m_pointCount < 1 || m_imageCount < 1 || m_centreIndex < 0 ||
      m_centreIndex >= m_pointCount)
    return false;
  if (m_heightPos < 0) {
    const int* e = m_input->GetExtent();
    m_heightPos = (e[5] - e[4] + 1) * 0.5;
  }
  m_shownEntries.clear();
  m_shownIndices.clear();
  const int h = HalfCount();
  const int ring = static_cast<int>(m_images.size());
  for (int k = 0; k < m_imageCount; ++k) {
    // Images are spread around the centre at the split spacing: with centre 10, h = 1 and spacing
    // 5 they show points 5, 10 and 15.
    const int index = m_centreIndex + (k - h) * m_splitSpacing;
    const int entry = k % ring;
    if (!CutSection(index, m_images[static_cast<size_t>(entry)], m_ring[static_cast<size_t>(entry)])) {
      // A place beyond the path's ends gets an empty image but still enters both lists, so
      // position k in them remains image k of the window.
      m_images[static_cast<size_t>(entry)]->Initialize();
      m_ring[static_cast<size_t>(entry)]->Identity();
    }
    m_shownEntries.push_back(entry);
    m_shownIndices.push_back(index);
  }
  if (static_cast<int>(m_shownEntries.size()) != m_imageCount) return false;
  PlacePlane(m_centreIndex);
  return true;
}

bool CPipelinePath::Update() {
  if (!m_reslice) return false;
  if (!m_upToDate || m_inputModified) {
    if (!m_input) return false;
    m_reslice->SetInputData(m_input);
    // Parts of a section outside the volume take the input's lowest value.
    m_reslice->SetBackgroundLevel(m_input->GetScalarRange()[0]);
  }
  if (!m_points || !FullPass()) return false;
  m_upToDate = true;
  m_inputModified = false;
  m_modified = false;
  return true;
}

// An index off the path changes nothing; the return value is the centre in force. Single steps go
// to NextIndex and PreviousIndex, which need one cut, while other moves cut the whole window.
int CPipelinePath::SetCentreIndex(int index, bool force) {
  if (index < 0 || index >= m_pointCount) return m_centreIndex;
  if (index == m_centreIndex && !force) return m_centreIndex;
  if (!force && index == m_centreIndex + 1) {
    NextIndex();
    return m_centreIndex;
  }
  if (!force && index == m_centreIndex - 1) {
    PreviousIndex();
    return m_centreIndex;
  }
  m_centreIndex = index;
  // With stale sections only the index moves, and the next Update cuts the window around it.
  if (m_upToDate && !m_modified && !m_inputModified) FullPass();
  return m_centreIndex;
}

bool CPipelinePath::NextIndex() {
  if (!m_upToDate || m_modified) return Update();
  const int top = m_shownIndices.empty() ? m_centreIndex + 1 : m_shownIndices.back() + 1;
  // Reusing the ring works only if the window slides by one neighbouring point. Another spacing
  // shares no such overlap, and at the path's end there is no further point to cut.
  if (m_splitSpacing != 1 || top >= m_pointCount || m_shownEntries.empty()) {
    const int before = m_centreIndex;
    // Forced, so that SetCentreIndex does not send the step back here. At the last point it
    // refuses to move, and the result is false.
    return SetCentreIndex(m_centreIndex + 1, true) != before;
  }
  // The entry with the lowest index is cut again for the new top and moved to the back. A window
  // of 4, 5, 6 becomes 5, 6, 7 with one cut. Both lists must move together, as they pair an entry
  // with its point.
  const int entry = m_shownEntries.front();
  CutSection(top, m_images[static_cast<size_t>(entry)], m_ring[static_cast<size_t>(entry)]);
  m_shownEntries.pop_front();
  m_shownIndices.pop_front();
  m_shownEntries.push_back(entry);
  m_shownIndices.push_back(top);
  ++m_centreIndex;
  PlacePlane(m_centreIndex);
  return true;
}

bool CPipelinePath::PreviousIndex() {
  if (!m_upToDate || m_modified) return Update();
  const int bottom = m_shownIndices.empty() ? m_centreIndex - 1 : m_shownIndices.front() - 1;
  if (m_splitSpacing != 1 || bottom < 0 || m_shownEntries.empty()) {
    const int before = m_centreIndex;
    return SetCentreIndex(m_centreIndex - 1, true) != before;
  }
  // The mirror of NextIndex: the entry with the highest index is reused at the front, so 4, 5, 6
  // becomes 3, 4, 5.
  const int entry = m_shownEntries.back();
  CutSection(bottom, m_images[static_cast<size_t>(entry)], m_ring[static_cast<size_t>(entry)]);
  m_shownEntries.pop_back();
  m_shownIndices.pop_back();
  m_shownEntries.push_front(entry);
  m_shownIndices.push_front(bottom);
  --m_centreIndex;
  PlacePlane(m_centreIndex);
  return true;
}

// The index is relative to the centre: 0 is the centre image, negative ones come before it. Stale
// sections are cut first. Places outside the window or off the path give null.
vtkImageData* CPipelinePath::GetOutput(int i) {
  if ((!m_upToDate || m_inputModified || m_modified) && !Update()) return nullptr;
  const int k = i + HalfCount();
  const int index = i * m_splitSpacing + m_centreIndex;
  if (k < 0 || k >= m_imageCount || k >= static_cast<int>(m_shownEntries.size()) || index < 0 ||
      index >= m_pointCount)
    return nullptr;
  return m_images[static_cast<size_t>(m_shownEntries[static_cast<size_t>(k)])];
}

// Answers for any place in the window; one off the path gives the identity that FullPass stored
// there.
vtkMatrix4x4* CPipelinePath::GetResliceAxes(int i) {
  if ((!m_upToDate || m_inputModified || m_modified) && !Update()) return nullptr;
  const int k = i + HalfCount();
  if (m_shownEntries.empty() || k < 0 || k >= static_cast<int>(m_shownEntries.size())) return nullptr;
  return m_ring[static_cast<size_t>(m_shownEntries[static_cast<size_t>(k)])];
}

CPipelineThickSlabOrtho* CPipelinePath::GetThickSlab() {
  if (!m_input) return nullptr;
  if (!m_thickSlab) {
    m_thickSlab = CPipelineThickSlabOrtho::New();
    if (!m_thickSlab) return nullptr;
    m_thickSlab->SetVisuManager(m_visuManager);
  }
  m_thickSlab->SetInputData(m_input);
  return m_thickSlab.get();
}

vtkImageData* CPipelinePath::GetThickSlabOutput(int thickness) {
  // Asked for first, because it brings the sections up to date and the slab takes its axes and
  // output geometry from the centre one.
  vtkImageData* centre = GetOutput(0);
  CPipelineThickSlabOrtho* slab = GetThickSlab();
  if (!centre || !slab) return nullptr;
  const int samples = SlabSampleCount(thickness);
  if (samples < 3) return centre;
  slab->SetSlabAxes(GetResliceAxes(0));
  slab->SetSlabThickness(static_cast<unsigned>(samples));
  slab->SetOutputGeometry(centre);
  return slab->GetOutput(0);
}

// As in the panoramic geometry, but first and last are path indices and lengths are measured by
// the point spacing. Points 1 apart, range 0 to 10 and step 2.5 give floor(4) + 1 = 5 images,
// which GetSliceOutput places at 0, 2, 5, 7 and 10.
int CPipelinePath::SetSliceRange(int first, int last, double step, const double* spacingIn,
                                 double thickness) {
  if (!m_input) return 0;
  m_sliceFirst = first;
  m_sliceLast = last;
  const double sx = spacingIn[0] <= 0 ? 1.0 : spacingIn[0];
  // Path indices are the curve's own points (about a millimetre apart), not voxels.
  const double unit = GetPointSpacing();
  int count;
  if (step <= 0) {
    m_sliceStep = 0;
    count = 1;
  } else {
    m_sliceStep = step / unit;
    const double L = std::abs(last - first) * unit;  // absolute length: a reversed range counts too
    // Chords between the curve's points are a hair shorter than the arc they were spaced
    // along: a range of whole steps is not cut short by that.
    count = L == 0 ? 1 : static_cast<int>(std::floor(L / step + 1e-3)) + 1;
  }
  m_slabThickness = 1;
  if (thickness > 0) {
    // The thickness is divided by the voxel size, not by the point spacing used for the step,
    // because the slab samples the volume.
    m_slabThickness = SlabSampleCount(static_cast<int>(std::floor(thickness / sx)));
    if (m_slabThickness >= 3 && !GetThickSlab()) {
      count = 0;
      m_slabThickness = 1;
    }
  }
  return count;
}

// Cuts one image of the series without touching the window's images. A thin result is the
// reslicer's own output, so it must be used or copied before the next cut. A place off the path
// gives null.
vtkImageData* CPipelinePath::GetSliceOutput(int index) {
  if (!m_input || !m_points) return nullptr;
  // A series may be asked for before Update has ever connected the input.
  m_reslice->SetInputData(m_input);
  const unsigned i = static_cast<uint16_t>(index);
  // Truncated towards zero, except that a value a hair from a whole index (steps counted on the
  // curve's chords) is that index, whichever way the range runs.
  const double place = m_sliceLast < m_sliceFirst ? m_sliceFirst - i * m_sliceStep
                                                  : m_sliceFirst + i * m_sliceStep;
  const double whole = std::round(place);
  // A place of 6.9996 becomes point 7, while 6.5 is truncated to 6.
  const int path = static_cast<int>(std::fabs(place - whole) < 1e-3 ? whole : std::trunc(place));
  if (path < 0 || path >= m_pointCount) return nullptr;
  if (m_heightPos < 0) m_heightPos = (m_input->GetExtent()[5] - m_input->GetExtent()[4] + 1) * 0.5;
  if (!CutSection(path, nullptr, nullptr)) return nullptr;
  if (m_slabThickness < 2) return m_reslice->GetOutput();
  CPipelineThickSlabOrtho* slab = GetThickSlab();
  if (!slab) return nullptr;
  slab->SetSlabAxes(m_reslice->GetResliceAxes());
  slab->SetSlabThickness(static_cast<unsigned>(m_slabThickness));
  slab->SetOutputGeometry(m_reslice->GetOutput());
  return slab->GetOutput(0);
}

// These axes belong to the last section cut, so they match a series image only until another cut
// is made.
vtkMatrix4x4* CPipelinePath::GetSliceAxes() { return m_reslice ? m_reslice->GetResliceAxes() : nullptr; }

bool CPipelinePath::CopyFrom(CPipelineData* other) {
  if (!CPipelineData::CopyFrom(other)) return false;
  auto* s = dynamic_cast<CPipelinePath*>(other);
  if (!s) return false;
  // Each range goes before its value, because SetWidth and SetHeight refuse what lies outside the
  // range in force.
  SetWidthRange(s->m_widthMin, s->m_widthMax);
  SetWidth(s->m_width);
  SetHeightRange(s->m_heightMin, s->m_heightMax);
  SetHeight(s->m_height);
  SetHeightPos(s->m_heightPos);
  SetObliqueAngle(s->m_obliqueAngle);
  // The points are taken over but not the source's centre index; the present one is kept where it
  // fits the path.
  SetPathPoints(s->m_points, false);
  return true;
}
