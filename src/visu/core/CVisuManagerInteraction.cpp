// The manager's side of the mouse work in the views: zoom and pan shared within a view group,
// and the interaction callbacks with the mode and action they obey.
#include <algorithm>

#include "visu/core/CVisuManager.h"
#include "visu/core/VisuViews.h"
#include "visu/interaction/ResampleCallback.h"
#include "visu/interaction/VisuCallbacks.h"
#include "visu/objects/GraphicObjectsLists.h"
#include "visu/objects/ObjectActors.h"
#include "visu/pipelines/Pipeline3D.h"
#include "visu/pipelines/PipelineWnd.h"
#include "visu/pipelines/VisuLayout.h"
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

// --- interaction callbacks, graphic-object mode and action ----------------------------------

namespace {

// The family callbacks whose edit handles follow the edit action, with their family row.
struct FamilyCallback {
  VisuCallbackKind kind;
  int family;
};
constexpr FamilyCallback kFamilyCallbacks[] = {
    {VisuCallbackKind::Measure2D, e_Measure2D}, {VisuCallbackKind::Measure3D, e_Measure3D},
    {VisuCallbackKind::Resample, e_Resample},   {VisuCallbackKind::RootCanal, e_RootCanal},
    {VisuCallbackKind::Implant, e_Implant},     {VisuCallbackKind::Segmentation, e_Segmentation}};

// Whether a family's edit handles show under an action: while editing, and for the 3D measures
// also while points are deleted or inserted, which are picked by their handles.
bool HandlesShownUnder(int family, int action) {
  if (action == e_Edit) return true;
  return family == e_Measure3D && (action == e_DeletePoint || action == e_InsertPoint);
}

}  // namespace

bool CVisuManager::SetMode(int row) {
  if (GetCreationInProgress()) return false;
  m_currentType = row;
  return true;
}

bool CVisuManager::SetAction(int action) {
  if (GetCreationInProgress()) return false;
  if (m_callbacks) m_callbacks->SetAction(action);
  // Entering or leaving edit shows or hides the handles of the families that have a callback.
  ViewList toRender;
  if (m_lists && m_callbacks)
    for (const FamilyCallback& fc : kFamilyCallbacks) {
      const bool show = HandlesShownUnder(fc.family, action);
      if (show == HandlesShownUnder(fc.family, m_currentAction) || !m_callbacks->Get(fc.kind))
        continue;
      ViewList views;
      m_lists->ShowFamilyHandles(fc.family, show, views);
      toRender.insert(toRender.end(), views.begin(), views.end());
    }
  std::sort(toRender.begin(), toRender.end());
  toRender.erase(std::unique(toRender.begin(), toRender.end()), toRender.end());
  for (CPipelineWnd* view : toRender) VisuViews::Render(view, false);
  m_currentAction = action;
  return true;
}

bool CVisuManager::AbandonCreation() { return m_callbacks && m_callbacks->AbandonCreation(); }

void CVisuManager::RemoveObserversFromLayout(CVisuLayout* layout) {
  if (!layout || !m_callbacks) return;
  for (CPipelineWnd* view : layout->GetViews()) m_callbacks->DetachView(view);
}

bool CVisuManager::IsBeingCreated(const CGraphicObject* object) const {
  auto* callback =
      m_callbacks ? m_callbacks->Get<CResampleCallback>(VisuCallbackKind::Resample) : nullptr;
  return callback && callback->IsCreatingObject(object);
}

void CVisuManager::ReleaseFromCallbacks(const CGraphicObject* object) {
  if (auto* callback =
          m_callbacks ? m_callbacks->Get<CResampleCallback>(VisuCallbackKind::Resample) : nullptr)
    callback->ForgetObject(object);
}

void CVisuManager::RefreshResampleOverlay(int type) {
  const int family = GetGraphicObjectFamily(type);
  if (family != 0 && family != e_Resample) return;
  if (auto* callback = m_callbacks ? m_callbacks->Get<CResampleCallback>(VisuCallbackKind::Resample)
                                   : nullptr)
    callback->RefreshPickLists();
}

void CVisuManager::ClearResampleOverlay(int type) {
  const int family = GetGraphicObjectFamily(type);
  if (family != 0 && family != e_Resample) return;
  if (auto* callback = m_callbacks ? m_callbacks->Get<CResampleCallback>(VisuCallbackKind::Resample)
                                   : nullptr)
    callback->ClearPickLists();
}
