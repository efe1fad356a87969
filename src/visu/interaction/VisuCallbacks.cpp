/*
 * Owns one callback per kind and decides which views' interactors each one listens to. The
 * constructor makes the callbacks and SetCallback stores them, but neither attaches anything:
 * UpdateLayout does that, asking Belongs for each pair of view and callback. The manager's action,
 * an abandoned creation and a picked object are then passed on through the map. Every map entry
 * holds one reference, which is given back on replacement or in the destructor.
 */
#include "visu/interaction/VisuCallbacks.h"

#include <vtkActor2D.h>
#include <vtkProp3D.h>
#include <vtkRenderWindowInteractor.h>

#include "visu/core/CVisuManager.h"
#include "visu/interaction/CropCallback3D.h"
#include "visu/interaction/CutPlanesCallback2D.h"
#include "visu/interaction/CutPlanesCallback3D.h"
#include "visu/interaction/ImplantCallback.h"
#include "visu/interaction/MeasureCallback2D.h"
#include "visu/interaction/MeasureCallback3D.h"
#include "visu/interaction/RootCanalCallback.h"
#include "visu/interaction/SegmentationCallback.h"
#include "visu/interaction/SelectionCallback.h"
#include "visu/pipelines/PipelineWnd.h"
#include "visu/pipelines/VisuLayout.h"
#include "visu/pipelines/VisuTypes.h"

namespace {

// The family whose layout flag decides a kind; 0 for kinds that do not follow a flag.
int FamilyOfKind(VisuCallbackKind kind) {
  // The families returned here must match what GetGraphicObjectFamily yields, as UpdateLayout
  // compares the two. The value 0 keeps a kind out of family updates and makes the default case of
  // Belongs refuse it.
  switch (kind) {
    case VisuCallbackKind::Measure2D: return e_Measure2D;
    case VisuCallbackKind::Measure3D: return e_Measure3D;
    case VisuCallbackKind::Resample: return e_Resample;
    case VisuCallbackKind::Implant: return e_Implant;
    case VisuCallbackKind::RootCanal: return e_RootCanal;
    case VisuCallbackKind::Segmentation: return e_Segmentation;
    default: return 0;
  }
}

// The kinds in the order the manager passes its action on.
constexpr VisuCallbackKind kActionOrder[] = {
    VisuCallbackKind::Selection, VisuCallbackKind::Measure2D, VisuCallbackKind::Measure3D,
    VisuCallbackKind::Resample,  VisuCallbackKind::RootCanal, VisuCallbackKind::Implant,
    VisuCallbackKind::Segmentation};

}  // namespace

CVisuCallbacks::CVisuCallbacks(CVisuManager* manager) : m_manager(manager) {
  CropCallback3D* crop = CropCallback3D::New(manager);
  if (crop && manager) crop->SetEndInteractionEvent(manager->GetEventMonitor());
  CVisuCallback* made[] = {crop,
                           CCutPlanesCallback2D::New(manager), CCutPlanesCallback3D::New(manager),
                           CSelectionCallback::New(manager),   CMeasureCallback2D::New(manager),
                           CMeasureCallback3D::New(manager),   CRootCanalCallback::New(manager),
                           CImplantCallback::New(manager),     CSegmentationCallback::New(manager)};
  for (CVisuCallback* callback : made) {
    if (!callback) {
      // One failed callback marks the whole set invalid, but the others are still stored, so Get
      // may return null for a single kind.
      m_valid = false;
      continue;
    }
    SetCallback(callback);
    // SetCallback has taken the map's own reference, so this drops the one from creation and
    // leaves the map as owner.
    callback->Delete();
  }
}

CVisuCallbacks::~CVisuCallbacks() {
  // Interactors hold references to their observers too, so the callbacks are detached from the
  // views before the map lets go of them.
  if (m_manager)
    for (CPipelineWnd* view : m_manager->GetAllViews()) DetachView(view);
  // What still holds a callback (a 3D view's crop box) finds it without the manager.
  for (auto& [kind, callback] : m_callbacks) {
    // This has to come before UnRegister, which may destroy the callback.
    callback->ForgetManager();
    callback->UnRegister(nullptr);
  }
  m_callbacks.clear();
}

void CVisuCallbacks::SetCallback(CVisuCallback* callback) {
  if (!callback) return;
  auto it = m_callbacks.find(callback->GetKind());
  if (it != m_callbacks.end()) {
    // Storing the same callback again must stop here, since the release below could destroy the
    // object that is about to be registered.
    if (it->second == callback) return;
    // The old callback is taken off all views while the map's reference still keeps it alive. The
    // new one is not attached in its place and hears no events until UpdateLayout runs.
    if (m_manager)
      for (CPipelineWnd* view : m_manager->GetAllViews())
        if (view->GetInteractor()) it->second->RemoveObservers(view->GetInteractor());
    it->second->UnRegister(nullptr);
    m_callbacks.erase(it);
  }
  callback->Register(nullptr);
  m_callbacks[callback->GetKind()] = callback;
  // A callback that arrives while an action is under way starts in that action and not in its own
  // default.
  callback->SetAction(m_manager ? m_manager->GetAction() : 0);
}

CVisuCallback* CVisuCallbacks::Get(VisuCallbackKind kind) const {
  auto it = m_callbacks.find(kind);
  return it == m_callbacks.end() ? nullptr : it->second;
}

bool CVisuCallbacks::Belongs(VisuCallbackKind kind, CPipelineWnd* view,
                             CVisuLayout* layout) const {
  if (!view || !layout) return false;
  const int type = view->GetPipelineType();
  // A 3D view accepts the 3D cut planes and nothing else from this map, and those only while its
  // interaction flag is set. A 3D measure is therefore refused here even when its layout flag is
  // on.
  if (type == PL_3D) return kind == VisuCallbackKind::CutPlanes3D && view->GetInteractionFlag();
  switch (kind) {
    case VisuCallbackKind::CutPlanes3D:
      return false;
    case VisuCallbackKind::CutPlanes2D:
      // The PL_A to PL_C views get no 2D cut-plane handling, whatever their interaction flag says.
      return (type < PL_A || type > PL_C) && view->GetInteractionFlag();
    case VisuCallbackKind::Selection:
      return true;
    case VisuCallbackKind::Resample:
      return type == PL_Z && layout->GetGOFlag(e_Resample);
    case VisuCallbackKind::Implant:
      return (type == PL_Z || type == PL_PANO || type == PL_PATH) && layout->GetGOFlag(e_Implant);
    default: {
      const int family = FamilyOfKind(kind);
      return family != 0 && layout->GetGOFlag(family);
    }
  }
}

// Brings the observers in line with the current flags, attaching and detaching as needed, so it is
// to be called after a flag changes and may be repeated. Family 0 checks all kinds. Another
// family, say e_Implant, touches just the implant callback and leaves selection and cut planes as
// they are.
void CVisuCallbacks::UpdateLayout(CVisuLayout* layout, int family) {
  if (!layout) return;
  const int wanted = family == 0 ? 0 : GetGraphicObjectFamily(family);
  for (CPipelineWnd* view : layout->GetViews()) {
    vtkRenderWindowInteractor* interactor = view ? view->GetInteractor() : nullptr;
    if (!interactor) continue;
    for (auto& [kind, callback] : m_callbacks) {
      // A family change touches only that family's callback.
      if (wanted != 0 && FamilyOfKind(kind) != wanted) continue;
      if (Belongs(kind, view, layout))
        callback->AddObservers(interactor);
      else
        callback->RemoveObservers(interactor);
    }
  }
}

void CVisuCallbacks::DetachView(CPipelineWnd* view) {
  if (!view) return;
  // The interactor is reached through the view, so detaching has to happen while the view still
  // has it.
  if (vtkRenderWindowInteractor* interactor = view->GetInteractor())
    for (auto& [kind, callback] : m_callbacks) callback->RemoveObservers(interactor);
}

void CVisuCallbacks::SetAction(int action) {
  // Crop and cut-plane kinds are not in kActionOrder, so they receive an action only when
  // SetCallback stores them.
  for (VisuCallbackKind kind : kActionOrder)
    if (CVisuCallback* callback = Get(kind)) callback->SetAction(action);
}

bool CVisuCallbacks::AbandonCreation() {
  bool abandoned = false;
  for (const auto& entry : m_callbacks)
    if (entry.second && entry.second->AbandonCreation()) abandoned = true;
  return abandoned;
}

bool CVisuCallbacks::IsInCreation(int objectId) const {
  for (const auto& entry : m_callbacks) {
    const CGraphicObject* object = entry.second ? entry.second->GetObjectInCreation() : nullptr;
    // Ids are compared, not pointers, so a caller can ask about an object it knows only by number.
    if (object && object->GetId() == objectId) return true;
  }
  return false;
}

bool CVisuCallbacks::BeginInteraction(int family, vtkProp* prop, CGraphicItem* item,
                                      const double position[3]) {
  VisuCallbackKind kind;
  switch (GetGraphicObjectFamily(family)) {
    case e_Measure2D: kind = VisuCallbackKind::Measure2D; break;
    case e_Measure3D: kind = VisuCallbackKind::Measure3D; break;
    case e_Resample: kind = VisuCallbackKind::Resample; break;
    case e_RootCanal: kind = VisuCallbackKind::RootCanal; break;
    case e_Implant: kind = VisuCallbackKind::Implant; break;
    default: return false;
  }
  CVisuCallback* callback = Get(kind);
  if (!callback) return false;
  // A 2D measure is shown by 2D actors, every other family by 3D props: a prop of the other
  // kind is not one of the family's and the callback gets none.
  vtkProp* own = kind == VisuCallbackKind::Measure2D
                     ? static_cast<vtkProp*>(vtkActor2D::SafeDownCast(prop))
                     : static_cast<vtkProp*>(vtkProp3D::SafeDownCast(prop));
  // The callback may receive a null prop here when the cast fails. The true returned afterwards
  // says that a callback for the family exists, not that a drag has begun.
  callback->BeginInteraction(own, item, position);
  return true;
}
