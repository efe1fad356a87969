// The manager's side of the mouse work in the views: zoom and pan shared within a view group,
// and the other views following a moved cut plane.
#include "visu/core/CVisuManager.h"
#include "visu/core/VisuViews.h"
#include "visu/pipelines/Pipeline3D.h"
#include "visu/pipelines/VisuTypes.h"

void CVisuManager::PropagateZoom(CPipelineWnd* view) {
  if (!view) return;
  for (CVisuLayout* layout : m_layouts)
    if (VisuViews::LayoutHolds(layout, view)) VisuViews::ZoomInGroup(layout, view);
}

void CVisuManager::PropagatePan(CPipelineWnd* view, const double vector[3]) {
  if (!view) return;
  for (CVisuLayout* layout : m_layouts)
    if (VisuViews::LayoutHolds(layout, view)) VisuViews::PanInGroup(layout, view, vector);
}

void CVisuManager::NotifySliceChanged(CPipelineWnd* view, int plane, int value) {
  if (!view || m_layouts.empty()) return;
  const int sourceType = VisuViews::TypeOf(view);
  int orthoPlane = plane;
  if (sourceType == PL_PANO || sourceType == PL_PATH) {
    // The arch views report their axial line as line 1: that is the ortho z plane. Their other
    // moves (path position, panoramic offset) concern only the arch views.
    if (plane != 1) {
      for (CPipelineWnd* v : GetAllViews()) {
        const int type = VisuViews::TypeOf(v);
        // A 3D view drawing the panoramic surfaces takes them again.
        if (type == PL_3D && v != view) {
          CPipeline3D* view3D = VisuViews::As3D(v);
          if (view3D && view3D->GetCutPlaneKind() == 2 && view3D->ResetPlanes()) v->Render(false);
          continue;
        }
        if (v == view || (type != PL_PANO && type != PL_PATH)) continue;
        VisuViews::UpdateInput(v);
        v->Render(false);
      }
      return;
    }
    orthoPlane = 2;
  }
  if (orthoPlane < 0 || orthoPlane > 2) return;
  for (CPipelineWnd* v : GetAllViews()) {
    const int type = VisuViews::TypeOf(v);
    // A 3D view drawing the ortho planes moves its plane too (the source already did).
    if (type == PL_3D && v != view) {
      CPipeline3D* view3D = VisuViews::As3D(v);
      // The panoramic drawing shares only the axial level.
      if (view3D && (view3D->GetCutPlaneKind() == 1 ||
                     (view3D->GetCutPlaneKind() == 2 && orthoPlane == 2)))
        VisuViews::SetPlanePosition(v, orthoPlane, value, true);
      continue;
    }
    if (type < PL_X || type > PL_Z) continue;
    // The source moved its own slice already; its cut lines still follow the others.
    if (v == view && orthoPlane == type - PL_X) continue;
    VisuViews::SetPlanePosition(v, orthoPlane, value, true);
  }
}
