#include "visu/interaction/CutPlanes.h"

#include "visu/interaction/CutPlane.h"
#include "visu/interaction/CutPlaneCurved.h"
#include "visu/interaction/PlanesRepresentation3DOrtho.h"
#include "visu/pipelines/PipelineWnd.h"
#include "visu/pipelines/VisuTypes.h"

void RegisterPlanesRepresentations3D() {
  SetPlanesRepresentation3DMaker(
      kCutPlaneOrtho, [](CVisuManager* manager) -> std::unique_ptr<CPlanesRepresentation3D> {
        return CPlanesRepresentation3DOrtho::New(manager);
      });
}

std::unique_ptr<CCutPlanes> CCutPlanes::Create(CVisuManager* manager) {
  RegisterPlanesRepresentations3D();
  std::unique_ptr<CCutPlanes> planes(new CCutPlanes(manager));
  // The curved and oriented kinds join as they are built; the others are required.
  for (int kind : {kCutPlaneOrtho, kCutPlaneOblique}) {
    planes->m_planes[kind - 1].reset(CreateCutPlane(manager, kind));
    if (!planes->m_planes[kind - 1]) return nullptr;
  }
  for (int kind : {kCutPlaneCurved, kCutPlaneOriented})
    planes->m_planes[kind - 1].reset(CreateCutPlane(manager, kind));
  return planes;
}

CCutPlanes::CCutPlanes(CVisuManager* manager) : m_manager(manager) {}

CCutPlanes::~CCutPlanes() = default;

CCutPlane* CCutPlanes::GetCutPlane(int kind) const {
  if (kind < 1 || kind > 4) return nullptr;
  return m_planes[kind - 1].get();
}

bool CCutPlanes::BuildAndReset(bool force) {
  bool ok = true;
  for (auto& plane : m_planes) {
    if (!plane) continue;
    ok = plane->Build(force) && ok;
    plane->Reset();
  }
  return ok;
}

CCutPlane* CCutPlanes::PlaneOfView(CPipelineWnd* view) const {
  switch (view->GetPipelineType()) {
    case PL_3D:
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

int CCutPlanes::HandleInteraction(CPipelineWnd* view, int kind, int value, bool render) {
  if (!view) return 0;
  CCutPlane* plane = PlaneOfView(view);
  if (!plane) {
    if (render) view->Render(false);
    return 0;
  }
  plane->SetSliceIndex(view, kind, value, render);
  return 1;
}

int CCutPlanes::HandleOrientedInteraction(CPipelineWnd* view, int kind, const double* point,
                                          bool render) {
  if (!view) return 0;
  const int type = view->GetPipelineType();
  CCutPlane* oriented = GetCutPlane(kCutPlaneOriented);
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
  if (resample) curved->Build(true);
}

void CCutPlanes::ForgetResample(CResample* resample) {
  auto* curved = dynamic_cast<CCutPlaneCurved*>(GetCutPlane(kCutPlaneCurved));
  if (curved && resample && curved->GetResample() == resample) curved->SetResample(nullptr);
}

bool CCutPlanes::GetCurvedSliceIndices(int* out3) const {
  CCutPlane* curved = GetCutPlane(kCutPlaneCurved);
  if (!curved) return false;
  curved->GetSliceIndices(out3);
  return true;
}
