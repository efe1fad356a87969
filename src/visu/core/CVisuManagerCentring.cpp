// Centring the views on a placed implant: the cut planes move through its centre, the
// panoramic or oriented lines turn to follow its axis, and zoomed-in 2D views pan onto it.
#include <vtkCamera.h>
#include <vtkImageData.h>
#include <vtkPoints.h>
#include <vtkRenderer.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "visu/core/CVisuManager.h"
#include "visu/core/CVisuVolume.h"
#include "visu/core/VisuViews.h"
#include "visu/interaction/CutPlaneCurved.h"
#include "visu/interaction/CutPlaneOriented.h"
#include "visu/interaction/CutPlanes.h"
#include "visu/interaction/Transform.h"
#include "visu/objects/GraphicObjectsLists.h"
#include "visu/objects/Implant.h"
#include "visu/pipelines/Pipeline2D.h"
#include "visu/pipelines/Pipeline2DCurved.h"
#include "visu/pipelines/Pipeline3D.h"
#include "visu/pipelines/PipelineCurved.h"
#include "visu/pipelines/VisuTypes.h"

namespace {

// Scene (voxel) units to the volume's world (millimetres), as the objects are drawn.
void SceneToWorld(CVisuManager* manager, const double scene[3], double world[3]) {
  CVisuVolume* volume = manager->GetVolume();
  for (int i = 0; i < 3; ++i)
    world[i] = scene[i] * (volume && volume->IsSpacingSet() ? volume->GetSpacing()[i] : 1.0);
}

// The frame of the image the panoramic data cuts: its curves are in that image's world.
void PanoFrame(CPipelinePano* pano, double origin[3], double spacing[3]) {
  vtkImageData* image = pano ? pano->GetInput() : nullptr;
  for (int i = 0; i < 3; ++i) {
    origin[i] = image ? image->GetOrigin()[i] : 0.0;
    spacing[i] = image && image->GetSpacing()[i] != 0 ? image->GetSpacing()[i] : 1.0;
  }
}

}  // namespace

int ClosestCurveIndex(CPipelinePano* pano, const double p[3], double curvePoint[3]) {
  if (!pano) return -1;
  if (!pano->GetOffsetCurve()) pano->SetCurveOffset(0);
  vtkPoints* shown = pano->GetOffsetCurve();
  vtkPoints* base = pano->GetCurve();
  if (!shown || shown->GetNumberOfPoints() == 0 || !base || base->GetNumberOfPoints() == 0)
    return -1;
  double origin[3], spacing[3];
  PanoFrame(pano, origin, spacing);
  // The curve lies in one axial plane: the point is taken onto it.
  double first[3];
  shown->GetPoint(0, first);
  const double world[3] = {origin[0] + p[0] * spacing[0], origin[1] + p[1] * spacing[1], first[2]};
  double t = 0;
  const int j = FindClosestSegment(shown, world, t);
  if (j < 0) return -1;
  const int b = pano->OffsetIndexToCurveIndex(j);
  double q[3];
  base->GetPoint(b >= 0 && b < base->GetNumberOfPoints() ? b : 0, q);
  for (int i = 0; i < 2; ++i) curvePoint[i] = (q[i] - origin[i]) / spacing[i];
  curvePoint[2] = p[2];
  return j;
}

int SignedPathOffset(const double p[3], const double curvePoint[3], CPipelineWnd* pathView,
                     CCutPlaneCurved* curved, CPipelineWnd* axialView) {
  CPipeline2D* path = VisuViews::As2D(pathView);
  CPipeline2D* axial = VisuViews::As2D(axialView);
  if (!path || !axial || !curved) return 0;
  double nPath[3], nZ[3], across[3];
  path->GetViewNormal(nPath);
  axial->GetViewNormal(nZ);
  CrossProduct(nPath, nZ, across);
  double d[2] = {p[0] - curvePoint[0], p[1] - curvePoint[1]};
  const double length = std::hypot(d[0], d[1]);
  if (length != 0) {
    d[0] /= length;
    d[1] /= length;
  }
  // Without a path marker to measure against (-1) the sections stay on the curve.
  const double distance = curved->DistanceToPathMarker(p);
  const int e = distance > 0 ? static_cast<int>(distance) : 0;
  return across[0] * d[0] + across[1] * d[1] > 0 ? -e : e;
}

double FoldPanoramicTilt(double angle) {
  static const double kHalfPi = std::acos(0.0);
  static const double kHalfSqrt2 = std::sqrt(2.0) / 2.0;
  // An axis leaning between 45 and 135 degrees from the axial normal gives no tilt; one
  // leaning beyond 90 degrees turns the lines the other way round.
  if (std::fabs(std::cos(kHalfPi + angle)) > kHalfSqrt2) angle = 0.0;
  if (std::sin(kHalfPi + angle) < 0) angle += 2.0 * kHalfPi;
  return angle;
}

void CenterViewAt(CVisuManager* manager, const double p[3], CPipelineWnd* view) {
  CPipeline2D* view2D = VisuViews::As2D(view);
  if (!view2D || !manager || view->GetZoom() >= 0.99) return;
  vtkRenderer* renderer = view->GetRenderer();
  if (!renderer) return;
  double focal[3];
  renderer->GetActiveCamera()->GetFocalPoint(focal);
  double world[3];
  SceneToWorld(manager, p, world);
  if (auto* pano = dynamic_cast<CPipeline2DPano*>(view)) {
    double q[3];
    if (!pano->WorldToPanoramic(world, world, q)) return;
    const double by[3] = {q[0] - focal[0], q[1] - focal[1], 0.0};
    view->Pan(by, false);
    return;
  }
  CTransform* transform = view2D->GetViewTransform();
  if (transform && !transform->IsAxesSet()) transform = view2D->UpdateTransform();
  if (!transform) return;
  double focalWorld[3];
  if (!transform->ViewToWorld(focal, focalWorld)) return;
  const double by[3] = {world[0] - focalWorld[0], world[1] - focalWorld[1],
                        world[2] - focalWorld[2]};
  view->Pan(by, true);
}

bool CVisuManager::CenterAtObject(int id) {
  CGraphicObject* object = m_lists ? m_lists->FindObject(id, 0) : nullptr;
  if (!object || !IsSameGraphicObjectFamily(object->GetType(), e_Implant)) return false;
  auto* implant = dynamic_cast<CImplant*>(object);
  CPipeline3D* view3D = FindPipeline3D(PL_3D);
  if (!implant || !view3D) return false;
  double p[3], a[3];
  implant->GetPosition(p);
  implant->GetAxis(a);
  switch (view3D->GetCutPlaneKind()) {
    case kCutPlaneOrtho:
      CenterOrtho(p);
      break;
    case kCutPlaneCurved:
      CenterCurved(p, a);
      break;
    case kCutPlaneOriented:
      CenterOriented(p, a);
      break;
    default:
      return false;
  }
  for (CPipelineWnd* v : GetAllViews()) VisuViews::Render(v, true);
  return true;
}

bool CVisuManager::CenterOrtho(const double p[3]) {
  CPipeline3D* view3D = FindPipeline3D(PL_3D);
  if (!view3D) return true;
  for (int i = 0; i < 3; ++i) {
    const int n = static_cast<int>(p[i]);
    view3D->SetPlanePosition(i, n, false, false);
    if (m_cutPlanes) m_cutPlanes->HandleInteraction(view3D, i, n, false);
    std::vector<CPipeline2D*> views;
    FindAllPipeline2D(PL_X + i, views);
    for (CPipeline2D* v : views) CenterViewAt(this, p, v);
  }
  return true;
}

bool CVisuManager::CenterCurved(const double p[3], const double a[3]) {
  CPipeline3D* view3D = FindPipeline3D(PL_3D);
  CPipeline2D* pano = FindPipeline2D(PL_PANO);
  CPipeline2D* path = FindPipeline2D(PL_PATH);
  CPipeline2D* axial = FindPipeline2D(PL_Z);
  CPipelinePano* panoData = m_volume ? m_volume->GetPanoPipelineData() : nullptr;
  CPipelinePath* pathData = m_volume ? m_volume->GetPathPipelineData() : nullptr;
  if (!view3D || !pano || !path || !axial || !panoData || !pathData) return false;
  ResetPlanes(false);
  // The path sections move to the curve point nearest the implant.
  double curvePoint[3];
  const int k = ClosestCurveIndex(panoData, p, curvePoint);
  if (k < 0) return false;
  pano->SetPlanePosition(0, k, false, true);
  if (m_cutPlanes) m_cutPlanes->HandleInteraction(pano, 0, k, true);
  // The axial plane through the implant's centre.
  const int z = static_cast<int>(p[2]);
  view3D->SetPlanePosition(2, z, false, true);
  if (m_cutPlanes) m_cutPlanes->HandleInteraction(view3D, 2, z, true);
  // The panoramic surface moves across the sections to the implant: the path view's column of
  // that offset, counted from the section's middle.
  auto* curved =
      m_cutPlanes ? dynamic_cast<CCutPlaneCurved*>(m_cutPlanes->GetCutPlane(kCutPlaneCurved)) : nullptr;
  const int offset = SignedPathOffset(p, curvePoint, path, curved, axial);
  const int column = offset - static_cast<int>(std::trunc(-(pathData->GetWidth() - 1) / 2));
  path->SetPlanePosition(0, column, false, true);
  if (m_cutPlanes) m_cutPlanes->HandleInteraction(path, 0, column, true);
  // The path window is carried to the implant's height, as high as the sections are, within
  // the panoramic image.
  double half = pathData->GetHeight() / 2;
  half = std::min({half, p[2], panoData->GetImageHeight() - p[2]});
  if (m_cutPlanes) {
    // The panoramic view's heights are millimetres.
    vtkImageData* image = m_volume->GetImage2D();
    const double z0 = image ? image->GetOrigin()[2] : 0.0;
    const double dz = image && image->GetSpacing()[2] != 0 ? image->GetSpacing()[2] : 1.0;
    m_cutPlanes->DragCurvedBoundary(pano, 1, 0, z0 + (p[2] - half) * dz, true);
    m_cutPlanes->DragCurvedBoundary(pano, 1, 1, z0 + (p[2] + half) * dz, true);
    m_cutPlanes->FinishCurvedBoundary(pano, 1, false);
  }
  // The panoramic lines turn with the implant's axis, seen across the path sections.
  double nPath[3], nZ[3], across[3];
  path->GetViewNormal(nPath);
  axial->GetViewNormal(nZ);
  CrossProduct(nPath, nZ, across);
  const double length = std::sqrt(across[0] * across[0] + across[1] * across[1] + across[2] * across[2]);
  if (length > 0) {
    for (double& c : across) c /= length;
    double axis[3];
    SceneToWorld(this, a, axis);
    const double tilt = FoldPanoramicTilt(SignedAngleAbout(axis, nZ, across));
    // The tilt is the sections' whole tilt (an upright implant straightens them): the path line
    // of the panoramic view is drawn at it and the curved plane cuts the sections along it.
    pano->SetCutLinesAngle(tilt, true);
    if (m_cutPlanes) m_cutPlanes->RotateView(pano, 0, tilt);
  }
  std::vector<CPipeline2D*> views;
  FindAllPipeline2D(PL_Z, views);
  for (CPipeline2D* v : views) CenterViewAt(this, p, v);
  FindAllPipeline2D(PL_PATH, views);
  for (CPipeline2D* v : views) CenterViewAt(this, p, v);
  CenterViewAt(this, p, pano);
  return true;
}

bool CVisuManager::CenterOriented(const double p[3], const double a[3]) {
  CPipeline3D* view3D = FindPipeline3D(PL_3D);
  if (!view3D) return false;
  ResetPlanes(false);
  CPipeline2D* oriented[3] = {FindPipeline2D(PL_O1), FindPipeline2D(PL_O2), FindPipeline2D(PL_O3)};
  if (!oriented[0] || !oriented[1] || !oriented[2]) return false;
  double world[3];
  SceneToWorld(this, p, world);
  // The planes turn about the implant's centre only inside their box.
  auto* planes =
      m_cutPlanes ? dynamic_cast<CCutPlaneOriented*>(m_cutPlanes->GetCutPlane(kCutPlaneOriented)) : nullptr;
  if (!planes || !planes->IsInsideBox(world)) return false;
  for (int i = 0; i < 3; ++i) {
    view3D->MovePlanes(i, world, true, false);
    if (m_cutPlanes) m_cutPlanes->HandleOrientedInteraction(view3D, i, world, false);
    std::vector<CPipeline2D*> views;
    FindAllPipeline2D(PL_O1 + i, views);
    for (CPipeline2D* v : views) CenterViewAt(this, p, v);
  }
  // The axis in the views' world; pointing down it is taken as pointing up.
  double axis[3];
  SceneToWorld(this, a, axis);
  if (axis[2] < 0)
    for (double& c : axis) c = -c;
  // The first two views turn the planes they cut about their own normals, so that the third
  // plane ends square to the axis; the normals are read again after the first turn, which
  // moved the others.
  for (int i = 0; i < 2; ++i) {
    double n[3], n3[3];
    oriented[i]->UpdateTransform();
    oriented[2]->UpdateTransform();
    oriented[i]->GetViewNormal(n);
    oriented[2]->GetViewNormal(n3);
    const double angle = SignedAngleAbout(axis, n3, n);
    oriented[i]->RotateCutLines(angle, true);
    if (m_cutPlanes) m_cutPlanes->RotateView(oriented[i], 0, angle);
  }
  return true;
}
