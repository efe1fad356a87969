/*
 * Owns the four cut planes of a volume and sends view interactions to the plane that answers for
 * the view's type. Create makes all four or gives null, BuildAndReset builds and centres them, and
 * the interaction methods find their target through PlaneOfView or by a fixed kind. Calls that
 * need the curved or oriented plane's own interface cast down to it first and do nothing, or
 * report false or zero, when that fails. Kinds count from 1 while the array counts from 0, so
 * lookups subtract one.
 */
#include "visu/interaction/CutPlanes.h"

#include <vtkImageData.h>

#include "visu/core/CContextVolume.h"
#include "visu/core/CVisuManager.h"
#include "visu/core/CVisuVolume.h"

#include "visu/interaction/CutPlane.h"
#include "visu/interaction/CutPlaneCurved.h"
#include "visu/interaction/CutPlaneOriented.h"
#include "visu/interaction/PlanesRepresentation3DCurved.h"
#include "visu/interaction/PlanesRepresentation3DOrtho.h"
#include "visu/interaction/PlanesRepresentation3DOriented.h"
#include "visu/pipelines/Pipeline3D.h"
#include "visu/pipelines/PipelineWnd.h"
#include "visu/pipelines/VisuTypes.h"

void RegisterPlanesRepresentations3D() {
  // The lambdas spell out their return type so that all three makers hand back the base class
  // pointer, whichever class they create. The oblique kind gets no maker here.
  SetPlanesRepresentation3DMaker(
      kCutPlaneOrtho, [](CVisuManager* manager) -> std::unique_ptr<CPlanesRepresentation3D> {
        return CPlanesRepresentation3DOrtho::New(manager);
      });
  SetPlanesRepresentation3DMaker(
      kCutPlaneCurved, [](CVisuManager* manager) -> std::unique_ptr<CPlanesRepresentation3D> {
        return CPlanesRepresentation3DCurved::New(manager);
      });
  SetPlanesRepresentation3DMaker(
      kCutPlaneOriented, [](CVisuManager* manager) -> std::unique_ptr<CPlanesRepresentation3D> {
        return CPlanesRepresentation3DOriented::New(manager);
      });
}

std::unique_ptr<CCutPlanes> CCutPlanes::Create(CVisuManager* manager) {
  RegisterPlanesRepresentations3D();
  std::unique_ptr<CCutPlanes> planes(new CCutPlanes(manager));
  for (int kind : {kCutPlaneOrtho, kCutPlaneCurved, kCutPlaneOblique, kCutPlaneOriented}) {
    // kCutPlaneOrtho lands in slot 0 and kCutPlaneOriented in slot 3. One plane that cannot be
    // made drops the whole set, including those already created.
    planes->m_planes[kind - 1].reset(CreateCutPlane(manager, kind));
    if (!planes->m_planes[kind - 1]) return nullptr;
  }
  return planes;
}

CCutPlanes::CCutPlanes(CVisuManager* manager) : m_manager(manager) {}

// Defined here, where CCutPlane is a complete type: the header only declares it, and unique_ptr
// needs the full class to delete it.
CCutPlanes::~CCutPlanes() = default;

CCutPlane* CCutPlanes::GetCutPlane(int kind) const {
  if (kind < 1 || kind > 4) return nullptr;
  return m_planes[kind - 1].get();
}

bool CCutPlanes::BuildAndReset(bool force) {
  bool ok = true;
  for (auto& plane : m_planes) {
    if (!plane) continue;
    // Build stands left of the && so that it runs for this plane even after an earlier one failed;
    // the other way round, the first failure would skip the remaining builds.
    ok = plane->Build(force) && ok;
    plane->Reset();
  }
  return ok;
}

// The view must not be null, as its type is read at once; HandleInteraction tests it beforehand. A
// null result means that no plane answers for this type.
CCutPlane* CCutPlanes::PlaneOfView(CPipelineWnd* view) const {
  switch (view->GetPipelineType()) {
    case PL_3D:
      // A 3D view drawing the panoramic planes moves the curved plane's axial level.
      if (auto* view3D = dynamic_cast<CPipeline3D*>(view);
          view3D && view3D->GetCutPlaneKind() == kCutPlaneCurved && GetCutPlane(kCutPlaneCurved))
        return GetCutPlane(kCutPlaneCurved);
      return GetCutPlane(kCutPlaneOrtho);
    case PL_X:
    case PL_Y:
    case PL_Z:
      return GetCutPlane(kCutPlaneOrtho);
    case PL_PANO:
    case PL_PATH:
      // The panoramic view's axial line is the ortho z index until the curved plane takes it.
      return GetCutPlane(kCutPlaneCurved) ? GetCutPlane(kCutPlaneCurved)
                                          : GetCutPlane(kCutPlaneOrtho);
    case PL_A:
    case PL_B:
    case PL_C:
      return GetCutPlane(kCutPlaneOblique);
    case PL_O1:
    case PL_O2:
    case PL_O3:
      return GetCutPlane(kCutPlaneOriented);
    default:
      return nullptr;
  }
}

// Only the oriented plane needs this step. The ortho plane reads its indices straight from the
// context, so a newly loaded one takes effect at its next read.
bool CCutPlanes::ApplyStoredPositions() {
  auto* oriented = dynamic_cast<CCutPlaneOriented*>(GetCutPlane(kCutPlaneOriented));
  if (!oriented) return false;
  CContextVolume* context = m_manager ? m_manager->GetContext() : nullptr;
  if (context && context->orientedActive) return oriented->RestoreAxes();
  // Nothing stored: the planes are reset at their first move.
  oriented->ForgetPlacement();
  return true;
}

int CCutPlanes::HandleInteraction(CPipelineWnd* view, int kind, int value, bool render) {
  if (!view) return 0;
  CCutPlane* plane = PlaneOfView(view);
  // The view is still drawn when no plane takes the interaction, since otherwise a requested
  // render would be lost.
  if (!plane) {
    if (render) view->Render(false);
    return 0;
  }
  plane->SetSliceIndex(view, kind, value, render);
  return 1;
}

bool CCutPlanes::GetLineColors(CPipelineWnd* view, double colour0[3], double colour1[3]) const {
  if (!view) return false;
  const int type = view->GetPipelineType();
  int kind;
  // The range tests rely on the type values of each family being consecutive. A 3D view falls
  // through to white here, although PlaneOfView does give it a plane to move.
  if (type >= PL_X && type <= PL_Z)
    kind = kCutPlaneOrtho;
  else if (type >= PL_A && type <= PL_C)
    kind = kCutPlaneOblique;
  else if (type == PL_PANO || type == PL_PATH)
    kind = kCutPlaneCurved;
  else if (type >= PL_O1 && type <= PL_O3)
    kind = kCutPlaneOriented;
  else {
    for (int i = 0; i < 3; ++i) colour0[i] = colour1[i] = 1.0;
    return true;
  }
  const CCutPlane* plane = GetCutPlane(kind);
  return plane && plane->GetCrossLineColors(view, colour0, colour1);
}

int CCutPlanes::HandleOrientedInteraction(CPipelineWnd* view, int kind, const double* point,
                                          bool render) {
  if (!view) return 0;
  const int type = view->GetPipelineType();
  CCutPlane* oriented = GetCutPlane(kCutPlaneOriented);
  // A 3D view moves the oriented plane through this path, whereas HandleInteraction sends the same
  // view to the ortho or curved plane.
  if (oriented && (type == PL_3D || (type >= PL_O1 && type <= PL_O3))) {
    oriented->MoveCenter(view, kind, point, render);
    return 1;
  }
  if (render) view->Render(false);
  return 0;
}

void CCutPlanes::SetResample(CResample* resample) {
  auto* curved = dynamic_cast<CCutPlaneCurved*>(GetCutPlane(kCutPlaneCurved));
  if (!curved) return;
  curved->SetResample(resample);
  // Forced, so that a plane already built for an earlier curve is built again for the new one.
  // Unbinding with null builds nothing.
  if (resample) curved->Build(true);
}

void CCutPlanes::ForgetResample(CResample* resample) {
  auto* curved = dynamic_cast<CCutPlaneCurved*>(GetCutPlane(kCutPlaneCurved));
  // The comparison keeps a curve that is going away from unbinding another one bound since.
  if (curved && resample && curved->GetResample() == resample) curved->SetResample(nullptr);
}

bool CCutPlanes::GetCurvedSliceIndices(int* out3) const {
  CCutPlane* curved = GetCutPlane(kCutPlaneCurved);
  if (!curved) return false;
  curved->GetSliceIndices(out3);
  return true;
}

void CCutPlanes::RotateView(CPipelineWnd* view, int line, double angle) {
  if (!view) return;
  const int type = view->GetPipelineType();
  // For the panoramic view the angle is the whole tilt, for the oriented views it is the step
  // since the last move, so the two cannot be swapped.
  if (type == PL_PANO) {
    CCutPlane* curved = GetCutPlane(kCutPlaneCurved);
    if (!curved) return;
    curved->Rotate(view, line, angle);
  } else if (type >= PL_O1 && type <= PL_O3) {
    if (CCutPlane* oriented = GetCutPlane(kCutPlaneOriented)) oriented->Rotate(view, line, angle);
  }
}

bool CCutPlanes::GetPanoRotationCentre(double point[3]) const {
  auto* curved = dynamic_cast<CCutPlaneCurved*>(GetCutPlane(kCutPlaneCurved));
  if (!curved || !curved->GetManager() || !curved->GetManager()->GetVolume()) return false;
  double centre = 0, halfHeight = 0;
  // The two values are not used further; the call serves to find out whether there is a path
  // window at all.
  if (!curved->GetPathWindow(centre, halfHeight)) return false;
  curved->GetPanoMarkerPoint(point, true);
  // The panoramic image has one column per curve point and its rows in millimetres.
  auto* volume = vtkImageData::SafeDownCast(curved->GetManager()->GetVolume()->GetOutputPort(2, 0));
  // Turns the slice index into a height: index 100 with origin -50 and spacing 0.4 becomes -10.
  // Without a volume image the index stays as it is.
  if (volume) point[1] = volume->GetOrigin()[2] + point[1] * volume->GetSpacing()[2];
  point[2] = 0;
  return true;
}

bool CCutPlanes::ResetPathTilt() {
  // Only a bound curve has path sections: the path pipeline is not made for the reset.
  auto* curved = dynamic_cast<CCutPlaneCurved*>(GetCutPlane(kCutPlaneCurved));
  return curved && curved->GetResample() && curved->ResetTilt();
}

double CCutPlanes::GetPathAngle() const {
  auto* curved = dynamic_cast<CCutPlaneCurved*>(GetCutPlane(kCutPlaneCurved));
  // PL_PATH picks the tilt of the path sections.
  return curved ? curved->GetTilt(PL_PATH) : 0.0;
}

bool CCutPlanes::DragCurvedBoundary(CPipelineWnd* view, int line, int handle, double value,
                                    bool rightDrag) {
  auto* curved = dynamic_cast<CCutPlaneCurved*>(GetCutPlane(kCutPlaneCurved));
  return curved && curved->DragPathWindow(view, line, handle, value, rightDrag);
}

bool CCutPlanes::FinishCurvedBoundary(CPipelineWnd* view, int line, bool render) {
  auto* curved = dynamic_cast<CCutPlaneCurved*>(GetCutPlane(kCutPlaneCurved));
  return curved && curved->RefreshPathViews(view, line, render);
}

bool CCutPlanes::IsCurvedReady() const {
  CCutPlane* curved = GetCutPlane(kCutPlaneCurved);
  return curved && curved->IsBuilt();
}
