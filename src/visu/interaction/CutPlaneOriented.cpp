/*
 * Moves and turns three planes about a shared centre and works out the lines where they meet. A
 * move or turn first makes sure the planes are built and placed, then changes the planes in the
 * volume's pipelines, reads their matrices back into the store, recomputes the meeting lines from
 * that store and reports to the manager. The context holds centre and matrices when there is one,
 * with member copies as the fallback. Any new way of changing a plane has to store its matrix
 * before it calls UpdateIntersections, or the lines are drawn from the old position.
 */
#include "visu/interaction/CutPlaneOriented.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <vtkCellArray.h>
#include <vtkImageData.h>
#include <vtkMatrix4x4.h>
#include <vtkNew.h>
#include <vtkPlaneSource.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkTransform.h>
#include <vtkTriangleFilter.h>
#include <vtkTrivialProducer.h>

#include "visu/core/CContextVolume.h"
#include "visu/core/CVisuManager.h"
#include "visu/core/CVisuVolume.h"
#include "visu/interaction/CollisionDetectionFilter.h"
#include "visu/interaction/GeometryHelpers.h"
#include "visu/interaction/Transform.h"
#include "visu/interaction/ViewAxes.h"
#include "visu/pipelines/Pipeline2D.h"
#include "visu/pipelines/PipelineOblique.h"
#include "visu/pipelines/VisuTypes.h"

namespace {

constexpr double kRadiansToDegrees = 57.29577951308232;

// Image x axis, image y axis and normal of planes 0, 1, 2 after a reset.
constexpr double kPresetAxes[3][9] = {{0, 1, 0, 0, 0, 1, 1, 0, 0},
                                      {1, 0, 0, 0, 0, 1, 0, -1, 0},
                                      {1, 0, 0, 0, 1, 0, 0, 0, 1}};

// The range test needs PL_O1, PL_O2 and PL_O3 to be consecutive values, as do the PL_O1 + k sums
// further down.
bool IsOrientedRow(int type) { return type >= PL_O1 && type <= PL_O3; }

// The largest face diagonal of the image in its world (voxel counts times spacings).
double PlaneSizeOf(vtkImageData* image) {
  int dims[3];
  double spacing[3];
  image->GetDimensions(dims);
  image->GetSpacing(spacing);
  // Spacings are taken without sign so that a flipped axis still gives a positive side. With 400 x
  // 400 x 300 voxels at 0.2 the sides are 80, 80 and 60, and the diagonal of the 80 x 80 face is
  // about 113.1.
  return VisuGeometry::GetLargestFaceDiagonal(dims[0] * std::fabs(spacing[0]),
                                              dims[1] * std::fabs(spacing[1]),
                                              dims[2] * std::fabs(spacing[2]));
}

template <class T>
void Release(T*& object) {
  if (object) object->Delete();
  object = nullptr;
}

}  // namespace

CCutPlaneOriented::~CCutPlaneOriented() {
  Release(m_rotation);
  for (int k = 0; k < 3; ++k) {
    Release(m_outputs[k]);
    Release(m_collisions[k]);
    Release(m_triangles[k]);
    Release(m_planes[k]);
    Release(m_surfaces[k]);
    Release(m_intersections[k]);
  }
}

bool CCutPlaneOriented::Create() {
  m_rotation = vtkTransform::New();
  if (!m_rotation) return false;
  // Makes later calls apply in the order they are written, which the translate, rotate, translate
  // sequence in Rotate depends on.
  m_rotation->PostMultiply();
  m_rotation->Identity();
  for (int k = 0; k < 3; ++k) {
    if (!(m_planes[k] = vtkPlaneSource::New())) return false;
    if (!(m_triangles[k] = vtkTriangleFilter::New())) return false;
    m_triangles[k]->SetInputConnection(m_planes[k]->GetOutputPort());
    if (!(m_collisions[k] = CCollisionDetectionFilter::New())) return false;
    if (!(m_surfaces[k] = vtkPolyData::New())) return false;
    if (!(m_intersections[k] = vtkPolyData::New())) return false;
    if (!(m_outputs[k] = vtkTrivialProducer::New())) return false;
    // The producer gives the polydata an output port for GetLineOutputs. UpdateIntersections
    // refills this same object, so a connected view need not be connected again.
    m_outputs[k]->SetOutput(m_intersections[k]);
  }
  return true;
}

bool CCutPlaneOriented::Build(bool force) {
  if (m_built && !force) return true;
  vtkImageData* image = VolumeImage();
  if (!image || !UpdateExtent(image)) return false;
  m_planeSize = PlaneSizeOf(image);
  m_built = true;
  return true;
}

CPipelineOriented* CCutPlaneOriented::Data(int type) const {
  CVisuVolume* volume = m_manager ? m_manager->GetVolume() : nullptr;
  if (!volume) return nullptr;
  switch (type) {
    case PL_O1: return volume->GetOrientedPipelineData11();
    case PL_O2: return volume->GetOrientedPipelineData12();
    case PL_O3: return volume->GetOrientedPipelineData13();
    default: return nullptr;
  }
}

// Building comes first because placing the planes ends in UpdateIntersections, which takes the
// side of the squares from m_planeSize. Once placed, later calls return early and leave the planes
// where the user moved them, until ForgetPlacement.
bool CCutPlaneOriented::Prepare() {
  if (!m_built && !Build(false)) return false;
  if (m_placed) return true;
  CContextVolume* context = m_manager ? m_manager->GetContext() : nullptr;
  return context && context->orientedActive ? RestoreAxes() : Reset();
}

void CCutPlaneOriented::SetOrientedCenter(const double p[3]) {
  std::copy(p, p + 3, m_centre);
  if (CContextVolume* context = m_manager ? m_manager->GetContext() : nullptr)
    context->SetOrientedCenter(p);
}

// The matrix is read back from the pipeline after a change, so the store holds what the pipeline
// really uses. Without a matrix the stored one stays as it was.
void CCutPlaneOriented::StoreAxes(int k, CPipelineOriented* data) {
  double m[16];
  if (k < 0 || k > 2 || !data || !data->GetResliceMatrix(m)) return;
  std::copy(m, m + 16, m_axes[k]);
  if (CContextVolume* context = m_manager ? m_manager->GetContext() : nullptr)
    context->SetOrientedMatrix(k, m);
}

const double* CCutPlaneOriented::StoredAxes(int k) const {
  CContextVolume* context = m_manager ? m_manager->GetContext() : nullptr;
  return context ? context->GetOrientedMatrix(k) : m_axes[k];
}

bool CCutPlaneOriented::GetOrientedAxes(int k, double out[16]) {
  if (k < 0 || k > 2) return false;
  Prepare();
  const double* m = StoredAxes(k);
  std::copy(m, m + 16, out);
  return true;
}

// The context's centre counts once orientedActive is set. Before that the middle of the box is
// returned, and m_centre serves when there is no context or no volume image.
void CCutPlaneOriented::GetCenter(double* out) const {
  CContextVolume* context = m_manager ? m_manager->GetContext() : nullptr;
  if (context && context->orientedActive) {
    std::copy(context->orientedCenter.begin(), context->orientedCenter.end(), out);
    return;
  }
  double half = 0;
  // Until the planes are placed they cross at the middle of the volume.
  if (!context || !Box(out, half)) std::copy(m_centre, m_centre + 3, out);
}

bool CCutPlaneOriented::Reset() {
  vtkImageData* image = VolumeImage();
  if (!image) return false;
  double b[6];
  image->GetBounds(b);
  const double centre[3] = {(b[0] + b[1]) / 2, (b[2] + b[3]) / 2, (b[4] + b[5]) / 2};
  SetOrientedCenter(centre);
  for (int k = 2; k >= 0; --k) {
    CPipelineOriented* data = Data(PL_O1 + k);
    // A plane without pipeline data is skipped, and its stored matrix stays unchanged.
    if (!data) continue;
    data->SetPlaneGeometry(kPresetAxes[k], centre);
    StoreAxes(k, data);
  }
  m_rotation->Identity();
  m_placed = true;
  // Has to follow the loop, since the squares are made from the matrices stored there.
  UpdateIntersections();
  return true;
}

bool CCutPlaneOriented::RestoreAxes() {
  CContextVolume* context = m_manager ? m_manager->GetContext() : nullptr;
  if (!context || !VolumeImage()) return false;
  for (int k = 2; k >= 0; --k)
    if (CPipelineOriented* data = Data(PL_O1 + k)) data->SetResliceMatrix(context->GetOrientedMatrix(k));
  m_placed = true;
  UpdateIntersections();
  return true;
}

bool CCutPlaneOriented::Box(double centre[3], double& half) const {
  vtkImageData* image = VolumeImage();
  if (!image) return false;
  int e[6];
  double origin[3], spacing[3];
  image->GetExtent(e);
  image->GetOrigin(origin);
  image->GetSpacing(spacing);
  // The middle of the extent is taken in voxel indices and then converted: for 0 to 399 at spacing
  // 0.2 and origin 0 it is 0.2 * 399 * 0.5 = 39.9.
  for (int i = 0; i < 3; ++i) centre[i] = origin[i] + spacing[i] * (e[2 * i] + e[2 * i + 1]) * 0.5;
  // The box is a cube with the plane size as its side, so it reaches beyond the image: with a size
  // of 113.1 and a centre of 39.9 it spans about -16.7 to 96.5. Before Build the size is computed
  // on the spot.
  half = (m_built ? m_planeSize : PlaneSizeOf(image)) * 0.5;
  return true;
}

bool CCutPlaneOriented::IsInsideBox(const double p[3]) const {
  double c[3], half = 0;
  if (!Box(c, half)) return false;
  // The margin keeps a point on a face, such as one placed there by ClampToBox, from failing
  // through rounding.
  half += 0.001;
  for (int i = 0; i < 3; ++i)
    if (p[i] < c[i] - half || p[i] > c[i] + half) return false;
  return true;
}

// A point already inside is left alone. One outside is not projected to the nearest face but
// replaced by an end of the line through the current centre, so its offset sideways from that line
// is lost.
void CCutPlaneOriented::ClampToBox(double p[3], const double d[3]) const {
  double c[3], half = 0;
  if (!Box(c, half)) return;
  bool inside = true;
  for (int i = 0; i < 3; ++i) inside = inside && p[i] >= c[i] - half && p[i] <= c[i] + half;
  if (inside) return;
  double o[3];
  GetCenter(o);
  // The stretch of the line o + t d that lies in the box.
  const double lo[3] = {c[0] - half, c[1] - half, c[2] - half};
  const double hi[3] = {c[0] + half, c[1] + half, c[2] + half};
  double t0 = 0, t1 = 0;
  // If the line misses the box or gives no finite stretch, the point stays as it came.
  if (!VisuGeometry::IntersectRayBox(o, d, lo, hi, t0, t1) || t0 > t1 || !std::isfinite(t0) ||
      !std::isfinite(t1))
    return;
  // The side of the box centre on which the point lies, seen along d, selects the end. With the
  // box and the planes centred at 0, a half side of 50 and d = (1, 0, 0), the point (70, 10, 0)
  // gives 70, so t1 = 50 is used and the result is (50, 0, 0).
  const double towards = (p[0] - c[0]) * d[0] + (p[1] - c[1]) * d[1] + (p[2] - c[2]) * d[2];
  const double t = towards < 0 ? t0 : t1;
  for (int i = 0; i < 3; ++i) p[i] = o[i] + t * d[i];
}

int CCutPlaneOriented::UpdateIntersections() {
  double c[3], half = 0;
  const bool haveBox = Box(c, half);
  const double s = m_planeSize;
  for (int k = 0; k < 3; ++k) {
    const double* m = StoredAxes(k);
    // The matrix is stored row by row, so each axis is a column: u from 0, 4, 8, v from 1, 5, 9,
    // the normal from 2, 6, 10 and the origin from 3, 7, 11.
    const double u[3] = {m[0], m[4], m[8]}, v[3] = {m[1], m[5], m[9]};
    double origin[3] = {m[3], m[7], m[11]};
    if (haveBox) {
      // The square stands around the volume's centre seen in the plane, so that the meeting
      // lines run across the whole volume wherever the reslice images begin.
      double n[3] = {m[2], m[6], m[10]};
      const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
      // A zero normal would divide by zero, so the matrix's own origin is then kept.
      if (length > 0) {
        double d = 0;
        for (int i = 0; i < 3; ++i) d += (c[i] - origin[i]) * n[i] / length;
        // Drops the box centre onto the plane, then steps back half a side along u and v to reach
        // the corner. For a centre of (40, 40, 30), the plane z = 10 and a side of 113.1, d is 20,
        // the foot is (40, 40, 10) and the corner about (-16.6, -16.6, 10).
        for (int i = 0; i < 3; ++i) origin[i] = c[i] - d * n[i] / length - 0.5 * s * (u[i] + v[i]);
      }
    }
    m_planes[k]->SetOrigin(origin);
    m_planes[k]->SetPoint1(origin[0] + s * u[0], origin[1] + s * u[1], origin[2] + s * u[2]);
    m_planes[k]->SetPoint2(origin[0] + s * v[0], origin[1] + s * v[1], origin[2] + s * v[2]);
    m_planes[k]->Update();
    m_triangles[k]->Update();
    m_surfaces[k]->Initialize();
    m_surfaces[k]->DeepCopy(m_triangles[k]->GetOutput());
  }
  for (int k = 0; k < 3; ++k) {
    // The modulo picks the two planes other than k: 1 and 2 for 0, 2 and 0 for 1, 0 and 1 for 2.
    // This runs in a second loop because all three surfaces must be up to date first.
    m_collisions[k]->SetInput(0, m_surfaces[(k + 1) % 3]);
    m_collisions[k]->SetInput(1, m_surfaces[(k + 2) % 3]);
    m_collisions[k]->Update();
    vtkPolyData* contacts = m_collisions[k]->GetOutput(2);
    vtkNew<vtkPoints> points;
    vtkNew<vtkCellArray> lines;
    if (!points || !lines) return 0;
    if (contacts && contacts->GetPoints()) points->DeepCopy(contacts->GetPoints());
    // Joins the contact points in the order they come: four points give three segments, while none
    // or one gives no line.
    for (vtkIdType j = 0; j + 1 < points->GetNumberOfPoints(); ++j) {
      const vtkIdType ids[2] = {j, j + 1};
      lines->InsertNextCell(2, ids);
    }
    m_intersections[k]->Initialize();
    m_intersections[k]->SetPoints(points);
    m_intersections[k]->SetLines(lines);
    m_intersections[k]->Modified();
  }
  return 3;
}

void CCutPlaneOriented::MoveCenter(CPipelineWnd* view, int line, const double* point,
                                   bool render) {
  if (!view || !point) return;
  const int type = view->GetPipelineType();
  if (type == PL_3D) {
    if (line < 0 || line > 2) return;
    if (render) view->Render(false);
    // When MoveTo3D has already moved the plane during the drag, the flag prevents a second move
    // and this call just passes the position on. Clearing it lets the next call move again.
    if (!m_movedIn3D) MoveTo3D(line, point);
    m_movedIn3D = false;
    if (m_manager) m_manager->PropagatePlaneCenter(view, line, point);
    return;
  }
  if (!IsOrientedRow(type) || line < -1 || line > 2) return;
  auto* view2D = dynamic_cast<CPipeline2D*>(view);
  CTransform* transform = view2D ? view2D->UpdateTransform() : nullptr;
  double w[3];
  // Prepare has to come before the box test, which uses the plane size. A point outside ends the
  // call before any plane or the centre has changed.
  if (!transform || !transform->ViewToWorld(point, w) || !Prepare() || !IsInsideBox(w)) return;
  // The planes each part of the view stands for: its two cut lines and its own plane.
  int rows[2] = {0, 0}, planes[2] = {-1, -1}, count = 0;
  auto take = [&](int viewLine) {
    rows[count] = viewLine == 2 ? type : GetPipelineTypeOfAxis(view, viewLine);
    planes[count] = GetAxisOfPipelineType(view, viewLine, true);
    ++count;
  };
  if (line == -1) {
    take(0);
    take(1);
  } else {
    take(line);
  }
  // Both targets are checked before either is touched, so a refused move cannot leave one plane
  // moved and the other not.
  for (int i = 0; i < count; ++i)
    if (!IsOrientedRow(rows[i]) || planes[i] < 0 || planes[i] > 2 || !Data(rows[i])) return;
  if (render) view->Render(false);
  if (line == 2) {
    CPipelineOriented* own = Data(type);
    // For the view's own plane the point is first projected onto that plane, and the result
    // becomes the centre. No MoveTo is called here, unlike for the cut lines.
    own->ProjectOnPlane(w, w);
    SetOrientedCenter(w);
    StoreAxes(planes[0], own);
  } else {
    SetOrientedCenter(w);
    for (int i = 0; i < count; ++i) {
      CPipelineOriented* data = Data(rows[i]);
      data->MoveTo(w);
      StoreAxes(planes[i], data);
    }
  }
  UpdateIntersections();
  if (m_manager)
    for (int i = 0; i < count; ++i) m_manager->PropagatePlaneCenter(view, planes[i], w);
}

int CCutPlaneOriented::MoveTo3D(int k, const double p[3]) {
  if (k < 0 || k > 2 || !p || !Prepare()) return 0;
  CPipelineOriented* data = Data(PL_O1 + k);
  if (!data) return 0;
  data->MoveTo(p);
  SetOrientedCenter(p);
  StoreAxes(k, data);
  UpdateIntersections();
  m_movedIn3D = true;
  return 1;
}

void CCutPlaneOriented::Rotate(CPipelineWnd* view, int, double angle) {
  if (!view || !IsOrientedRow(view->GetPipelineType())) return;
  auto* view2D = dynamic_cast<CPipeline2D*>(view);
  if (!view2D || !Prepare()) return;
  CTransform* transform = view2D->UpdateTransform();
  if (!transform) return;
  double n[3], o[3];
  transform->GetNormal(n);
  GetCenter(o);
  // Starting from identity makes the matrix hold this one turn, not the sum of earlier ones. That
  // matters because it is applied to planes that already carry the earlier turns, and is sent to
  // the manager below.
  m_rotation->Identity();
  // Moves the centre to the origin, turns, and moves it back, so the centre itself stays fixed and
  // need not be stored again. With the centre at (40, 0, 0) and a quarter turn about z, the point
  // (50, 0, 0) becomes (10, 0, 0), then (0, 10, 0), then (40, 10, 0).
  m_rotation->Translate(-o[0], -o[1], -o[2]);
  m_rotation->RotateWXYZ(angle * kRadiansToDegrees, n);
  m_rotation->Translate(o[0], o[1], o[2]);
  m_rotation->Update();
  // Just the planes of the two cut lines are turned. The view's own plane is perpendicular to the
  // axis of the turn, so the turn would leave it in the same place.
  for (int i = 0; i < 2; ++i)
    ApplyRotationToPlane(GetPipelineTypeOfAxis(view, i), GetAxisOfPipelineType(view, i, true));
  UpdateIntersections();
  if (!m_manager) return;
  double matrix[16];
  vtkMatrix4x4::DeepCopy(matrix, m_rotation->GetMatrix());
  m_manager->PropagatePlaneTransform(view, GetAxisOfPipelineType(view, 2, true), angle, matrix);
}

void CCutPlaneOriented::ApplyRotationToPlane(int type, int k) {
  CPipelineOriented* data = Data(type);
  if (!data) return;
  data->ApplyTransform(m_rotation);
  StoreAxes(k, data);
}

void CCutPlaneOriented::GetAxisColor(int axis, double rgb[3]) const {
  if (axis >= 0 && axis <= 2)
    GetPipelineTypeColor(PL_O1 + axis, rgb);
  else
    rgb[0] = rgb[1] = rgb[2] = 1.0;
}

bool CCutPlaneOriented::GetCrossLineColors(CPipelineWnd* view, double first[3],
                                           double second[3]) const {
  if (!view) return false;
  // For a view of another type both colours keep the values the caller passed in, and the result
  // is still true.
  if (IsOrientedRow(view->GetPipelineType())) {
    GetPipelineTypeColor(GetPipelineTypeOfAxis(view, 0), first);
    GetPipelineTypeColor(GetPipelineTypeOfAxis(view, 1), second);
  }
  return true;
}

void CCutPlaneOriented::GetLineOutputs(vtkAlgorithmOutput** x, vtkAlgorithmOutput** y,
                                       vtkAlgorithmOutput** z) const {
  // Until Build has succeeded the base class answers. After that, a null argument skips that
  // output.
  if (!m_built) return CCutPlane::GetLineOutputs(x, y, z);
  if (x) *x = m_outputs[0]->GetOutputPort();
  if (y) *y = m_outputs[1]->GetOutputPort();
  if (z) *z = m_outputs[2]->GetOutputPort();
}
