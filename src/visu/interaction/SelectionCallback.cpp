#include "visu/interaction/SelectionCallback.h"

#include <algorithm>
#include <cmath>

#include <vtkActor2D.h>
#include <vtkCellPicker.h>
#include <vtkProp3D.h>
#include <vtkProp3DCollection.h>
#include <vtkPropCollection.h>
#include <vtkPropPicker.h>
#include <vtkRenderWindow.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>

#include "visu/core/CVisuManager.h"
#include "visu/core/VisuObserver.h"
#include "visu/interaction/VisuCallbacks.h"
#include "visu/objects/GraphicItem.h"
#include "visu/objects/GraphicObject.h"
#include "visu/objects/GraphicObjectsLists.h"
#include "visu/pipelines/PipelineWnd.h"
#include "visu/pipelines/VisuTypes.h"

CSelectionCallback::CSelectionCallback(CVisuManager* manager)
    : CVisuCallback(VisuCallbackKind::Selection, manager) {}

CSelectionCallback* CSelectionCallback::New(CVisuManager* manager) {
  return NewFor<CSelectionCallback>(manager);
}

bool CSelectionCallback::Init() {
  m_cellPicker = vtkCellPicker::New();
  m_propPicker = vtkPropPicker::New();
  if (!m_cellPicker || !m_propPicker) return false;
  m_cellPicker->SetTolerance(0.005);
  return true;
}

CSelectionCallback::~CSelectionCallback() {
  if (m_cellPicker) m_cellPicker->Delete();
  if (m_propPicker) m_propPicker->Delete();
}

void CSelectionCallback::ClearPick() {
  m_pickedItem = nullptr;
  m_pickedProp = nullptr;
  m_pickedKind = 0;
}

bool CSelectionCallback::PickAt(int x, int y, CPipelineWnd* view) {
  ClearPick();
  CGraphicObjectsLists* lists = m_manager ? m_manager->GetGraphicObjectsLists() : nullptr;
  vtkRenderer* renderer = view ? view->GetRenderer() : nullptr;
  if (!lists || !renderer) return false;
  // Only over the image: a press beside it selects nothing, whatever is drawn there.
  if (!m_propPicker->Pick(x, y, 0, renderer)) return false;

  // The 2D measures are 2D actors, often a pixel thin: the pixel, then its neighbours are tried,
  // these in one selection pass over the nine pixels (each pick draws the view's selection
  // buffer anew, and the pointer passing over the image asks at every move).
  vtkActor2D* actor = m_propPicker->GetActor2D();
  if (!actor && renderer->PickProp(x - 1, y - 1, x + 1, y + 1)) {
    vtkPropCollection* props = renderer->GetPickResultProps();
    vtkCollectionSimpleIterator it = nullptr;
    if (props) props->InitTraversal(it);
    while (vtkProp* prop = props ? props->GetNextProp(it) : nullptr) {
      auto* near = vtkActor2D::SafeDownCast(prop);
      if (near && lists->FindItemOfActor2D(near)) {
        actor = near;
        break;
      }
    }
  }
  if (actor) {
    if (CGraphicItem* item = lists->FindItemOfActor2D(actor)) {
      m_pickedItem = item;
      m_pickedProp = actor;
      m_propPicker->GetPickPosition(m_pickPosition);
    }
  }

  // Parts of the other families are props of the overlay renderer.
  vtkRenderer* overlay = view->GetOverlayRenderer();
  if (!m_pickedItem && overlay) {
    overlay->InteractiveOn();
    if (m_cellPicker->Pick(x, y, 0, overlay)) {
      vtkProp3DCollection* props = m_cellPicker->GetProp3Ds();
      const int n = props ? props->GetNumberOfItems() : 0;
      for (int i = n - 1; i >= 0 && !m_pickedItem; --i) {
        auto* prop = vtkProp3D::SafeDownCast(props->GetItemAsObject(i));
        if (CGraphicItem* item = prop ? lists->FindItemOfProp(prop) : nullptr) {
          m_pickedItem = item;
          m_pickedProp = prop;
          m_cellPicker->GetPickPosition(m_pickPosition);
        }
      }
      if (!m_pickedItem && n == 0) {
        vtkProp3D* prop = m_cellPicker->GetProp3D();
        if (CGraphicItem* item = prop ? lists->FindItemOfProp(prop) : nullptr) {
          m_pickedItem = item;
          m_pickedProp = prop;
          m_cellPicker->GetPickPosition(m_pickPosition);
        }
      }
    }
    overlay->InteractiveOff();
  }
  // A hand aims at a handle: one within reach wins over the body or line found under it (a 2D
  // measure's line or label among them: a distance drawn through an implant's centre took the
  // press on the centre), and where handles of several objects lie together, the one the press
  // takes is chosen among all of them, not the one drawn on top. A 2D measure's own point under
  // the pointer stays taken.
  const bool onMeasurePoint = m_pickedItem && m_pickedItem->kind == kItemPoint &&
                              vtkActor2D::SafeDownCast(m_pickedProp) != nullptr;
  if (!onMeasurePoint) PickNearHandle(x, y, view);
  if (m_pickedItem) m_pickedKind = m_pickedItem->owner ? m_pickedItem->owner->GetType() : 0;
  return m_pickedItem != nullptr;
}

bool CSelectionCallback::PickNearHandle(int x, int y, CPipelineWnd* view) {
  CGraphicObjectsLists* lists = m_manager->GetGraphicObjectsLists();
  vtkRenderer* overlay = view->GetOverlayRenderer();
  if (!lists || !overlay) return false;
  vtkProp3D* nearest = nullptr;
  CGraphicItem* nearestItem = nullptr;
  double best = 0.0;
  bool bestSelected = false;
  vtkPropCollection* props = overlay->GetViewProps();
  props->InitTraversal();
  while (vtkProp* candidate = props->GetNextProp()) {
    auto* prop = vtkProp3D::SafeDownCast(candidate);
    if (!prop || !prop->GetVisibility() || !prop->GetPickable()) continue;
    CGraphicItem* item = lists->FindItemOfProp(prop);
    if (!item || (item->kind != kItemPoint && item->kind != kItemHandle)) continue;
    // The handle's box on the screen: its centre and half its larger side.
    const double* b = prop->GetBounds();
    if (!b || b[0] > b[1]) continue;
    double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
    for (int corner = 0; corner < 8; ++corner) {
      overlay->SetWorldPoint(b[corner & 1], b[2 + ((corner >> 1) & 1)], b[4 + ((corner >> 2) & 1)],
                             1.0);
      overlay->WorldToDisplay();
      const double* d = overlay->GetDisplayPoint();
      for (int k = 0; k < 2; ++k) {
        lo[k] = std::min(lo[k], d[k]);
        hi[k] = std::max(hi[k], d[k]);
      }
    }
    const double radius = 0.5 * std::max(hi[0] - lo[0], hi[1] - lo[1]);
    const double distance = std::hypot(x - 0.5 * (lo[0] + hi[0]), y - 0.5 * (lo[1] + hi[1]));
    if (distance - radius > kHandleReach) continue;
    const bool selected = item->owner && item->owner->GetId() == m_selectedObject;
    if (nearest && (bestSelected && !selected)) continue;
    if (nearest && bestSelected == selected && distance >= best) continue;
    nearest = prop;
    nearestItem = item;
    best = distance;
    bestSelected = selected;
  }
  if (!nearest) return false;
  m_pickedItem = nearestItem;
  m_pickedProp = nearest;
  // Where the pointer is on the view's plane.
  overlay->SetDisplayPoint(x, y, 0.0);
  overlay->DisplayToWorld();
  const double* w = overlay->GetWorldPoint();
  for (int i = 0; i < 3; ++i) m_pickPosition[i] = w[3] != 0 ? w[i] / w[3] : w[i];
  m_pickPosition[2] = 0.0;
  return true;
}

void CSelectionCallback::HandleEvent(unsigned long eventId, void*) {
  switch (eventId) {
    case vtkCommand::LeftButtonPressEvent: Press(); break;
    case vtkCommand::LeftButtonReleaseEvent: Release(); break;
    case vtkCommand::MouseMoveEvent: Move(); break;
    default: break;
  }
}

void CSelectionCallback::OnEventFailed() {
  m_busy = 0;
  ClearPick();
}

void CSelectionCallback::Press() {
  if (m_action != e_Edit || !IsSameGraphicObjectFamily(m_manager->GetMode(), e_None)) return;
  if (!m_pickedItem || !m_pickedProp) {
    vtkRenderWindowInteractor* interactor = GetInteractor();
    CPipelineWnd* view = ViewOfInteractor(interactor);
    if (!view) {
      SetAbortFlag(1);
      return;
    }
    const int* p = interactor->GetEventPosition();
    PickAt(p[0], p[1], view);
  }
  if (!m_pickedItem) return;
  if (m_pickedItem->owner) m_selectedObject = m_pickedItem->owner->GetId();
  m_busy = 1;
  m_manager->SetMode(m_pickedKind);
  if (CVisuCallbacks* callbacks = m_manager->GetCallbacks())
    callbacks->BeginInteraction(m_manager->GetMode(), m_pickedProp, m_pickedItem,
                                m_pickPosition);
  if (m_pickedItem->owner)
    CVisuObserver::GetInstance()->NotifyObjectSelection(true, m_pickedItem->owner->GetId());
  // Not consumed: the family's callback takes the same press and starts its drag.
}

void CSelectionCallback::Release() {
  m_busy = 0;
  ClearPick();
}

void CSelectionCallback::Move() {
  if (m_busy || m_action != e_Edit) return;
  m_pickedItem = nullptr;
  m_pickedProp = nullptr;
  if (!IsSameGraphicObjectFamily(m_manager->GetMode(), e_None)) return;
  vtkRenderWindowInteractor* interactor = GetInteractor();
  CPipelineWnd* view = ViewOfInteractor(interactor);
  if (!view) {
    SetAbortFlag(1);
    return;
  }
  const int* p = interactor->GetEventPosition();
  vtkRenderWindow* window = view->GetRenderWindow();
  if (PickAt(p[0], p[1], view)) {
    SetAbortFlag(1);
    const bool resampleHandle =
        IsSameGraphicObjectFamily(m_pickedKind, e_Resample) && m_pickedItem->kind == kItemHandle;
    if (window) window->SetCurrentCursor(resampleHandle ? kCursorMove : kCursorHand);
  } else if (window) {
    window->SetCurrentCursor(kCursorDefault);
  }
}
