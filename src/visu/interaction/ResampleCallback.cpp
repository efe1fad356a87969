/*
 * Turns mouse events into the drawing, editing and widening of one curve in an axial view. A press
 * picks an item or adds a point, a move applies the drag, and a release commits it and sets the
 * manager's mode back to e_None; drawing spans many presses and ends with a double click. The
 * events are tied together by the held curve, picked item, view, action and last position. Points
 * are in scene units, world divided by voxel spacing, with z at 0. The cell pickers test only
 * listed props, so the lists must be refreshed when markers come or go.
 */
#include "visu/interaction/ResampleCallback.h"

#include <cmath>
#include <new>
#include <set>
#include <vector>

#include <vtkActor.h>
#include <vtkCellPicker.h>
#include <vtkImageData.h>
#include <vtkMatrix4x4.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkProp3DCollection.h>
#include <vtkPropPicker.h>
#include <vtkProperty.h>
#include <vtkRenderWindow.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>

#include "visu/core/CContextVolume.h"
#include "visu/core/CVisuManager.h"
#include "visu/core/CVisuVolume.h"
#include "visu/core/VisuObserver.h"
#include "visu/interaction/CutPlanes.h"
#include "visu/interaction/Spline.h"
#include "visu/interaction/Transform.h"
#include "visu/objects/GraphicItem.h"
#include "visu/objects/GraphicObjectsLists.h"
#include "visu/objects/ObjectActors.h"
#include "visu/objects/ObjectContainers.h"
#include "visu/objects/Resample.h"
#include "visu/pipelines/Pipeline2D.h"
#include "visu/pipelines/PipelineCurved.h"
#include "visu/pipelines/PipelineWnd.h"
#include "visu/pipelines/VisuLayout.h"
#include "visu/pipelines/VisuTypes.h"

namespace {

// VTK takes a picker's tolerance as a fraction of the window diagonal: in a window of 1000 by 1000
// pixels, about 1.4 pixels for the fine picker and 7 for the coarse one.
constexpr double kFineTolerance = 0.001;
constexpr double kCoarseTolerance = 0.005;

// Falls back to the main renderer, so that adding, removing and picking agree on one renderer when
// a view has no overlay.
vtkRenderer* OverlayOf(CPipelineWnd* view) {
  return view->GetOverlayRenderer() ? view->GetOverlayRenderer() : view->GetRenderer();
}

// The record lives on the stack, so the pointer given to the observers is valid only during the
// call.
void Report(int event, CGraphicObject* object) {
  CGraphicObjectContainer record;
  object->ToContainer(record);
  CVisuObserver::GetInstance()->NotifyObjectEvent(event, &record, 0);
}

// The piece of the sampled curve nearest to a scene point (the index of its first sample); -1
// without samples. The curve is drawn as one polyline, so the pick's own cell tells nothing.
int SampleSegmentAt(CSpline* spline, const double p[3]) {
  vtkPolyData* line = spline->GetLinePolyData();
  vtkPoints* points = line ? line->GetPoints() : nullptr;
  const vtkIdType n = points ? points->GetNumberOfPoints() : 0;
  if (n < 2) return -1;
  int best = -1;
  double bestDistance = 0;
  for (vtkIdType i = 0; i + 1 < n; ++i) {
    double a[3], b[3];
    points->GetPoint(i, a);
    points->GetPoint(i + 1, b);
    // Distances are measured in x and y only; the z of the samples plays no part.
    const double ab[2] = {b[0] - a[0], b[1] - a[1]};
    const double length2 = ab[0] * ab[0] + ab[1] * ab[1];
    // The foot of the perpendicular as a fraction of the piece. From (0,0) to (10,0) with the
    // point (4,3), t = 40 / 100 = 0.4, the foot is (4,0) and the squared distance 9. A piece of
    // zero length takes its start, and the clamp below keeps the foot between the ends.
    double t = length2 > 0 ? ((p[0] - a[0]) * ab[0] + (p[1] - a[1]) * ab[1]) / length2 : 0.0;
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    const double dx = a[0] + t * ab[0] - p[0], dy = a[1] + t * ab[1] - p[1];
    const double d = dx * dx + dy * dy;
    // Strictly less, so of two equally near pieces, as at a shared sample, the earlier one wins.
    if (best < 0 || d < bestDistance) {
      best = static_cast<int>(i);
      bestDistance = d;
    }
  }
  return best;
}

bool IsPanoramicLayout(CVisuLayout* layout) {
  const int type = layout->GetLayoutType();
  return IsSameLayoutFamily(type, LYT_PANORAMIC) || type == LYT_3D_PANO;
}

}  // namespace

CResampleCallback::CResampleCallback(CVisuManager* manager)
    : CVisuCallback(VisuCallbackKind::Resample, manager) {}

CResampleCallback::~CResampleCallback() {
  // Runs while m_view is still set, since the actor is taken out of that view's overlay.
  ReleaseCreationActor();
  if (m_propPicker) m_propPicker->Delete();
  if (m_coarsePicker) m_coarsePicker->Delete();
  if (m_finePicker) m_finePicker->Delete();
}

CResampleCallback* CResampleCallback::New(CVisuManager* manager) {
  auto* callback = new (std::nothrow) CResampleCallback(manager);
  if (!callback) return nullptr;
  callback->m_finePicker = vtkCellPicker::New();
  callback->m_coarsePicker = vtkCellPicker::New();
  callback->m_propPicker = vtkPropPicker::New();
  if (!callback->m_finePicker || !callback->m_coarsePicker || !callback->m_propPicker) {
    // The destructor tests each picker for null, so a half-built callback can be deleted this way.
    callback->Delete();
    return nullptr;
  }
  callback->m_finePicker->SetTolerance(kFineTolerance);
  // With list picking on, an empty list hits nothing: neither cell picker finds an item until
  // RefreshPickLists has run.
  callback->m_finePicker->PickFromListOn();
  callback->m_coarsePicker->SetTolerance(kCoarseTolerance);
  callback->m_coarsePicker->PickFromListOn();
  return callback;
}

const CGraphicObject* CResampleCallback::GetObjectInCreation() const {
  return m_creating ? m_resample : nullptr;
}

void CResampleCallback::SetAction(int action) {
  // The action is locked while a curve is being drawn, because the move and double-click handlers
  // need e_Create to continue or finish it.
  if (m_creating) return;
  m_action = action;
}

// Hands over an item that was selected elsewhere. In e_Edit the next press then keeps this item
// instead of picking one itself.
void CResampleCallback::BeginInteraction(vtkProp* prop, CGraphicItem* item,
                                         const double position[3]) {
  CGraphicObjectsLists* lists = m_manager ? m_manager->GetGraphicObjectsLists() : nullptr;
  auto* prop3D = vtkProp3D::SafeDownCast(prop);
  if (!lists || !prop3D) return;
  if (!item) item = lists->FindItemOfProp(prop3D);
  // Only items owned by a CResample are taken; for others the state stays as it was.
  if (!item || !dynamic_cast<CResample*>(item->owner)) return;
  m_pickedItem = item;
  m_pickedProp = prop;
  // The view that shows the prop; the press in it takes the drag on.
  m_view = nullptr;
  PropMap* props = nullptr;
  PropViewMap* views = nullptr;
  if (lists->GetTypeMaps(e_Resample, props, views) && views) {
    auto where = views->find(prop3D);
    if (where != views->end()) m_view = where->second;
  }
  if (!position) return;
  // Without a view or a usable transform the position is taken as it is, unconverted.
  if (!m_view || !ToScene(m_view, position, m_pickPosition)) {
    m_pickPosition[0] = position[0];
    m_pickPosition[1] = position[1];
  }
  m_pickPosition[2] = 0.0;
  // The first offset of a drag is measured from here.
  for (int i = 0; i < 3; ++i) m_lastPosition[i] = m_pickPosition[i];
}

void CResampleCallback::ClearPickLists() {
  m_finePicker->InitializePickList();
  m_coarsePicker->InitializePickList();
}

void CResampleCallback::RefreshPickLists() {
  ClearPickLists();
  CGraphicObjectsLists* lists = m_manager ? m_manager->GetGraphicObjectsLists() : nullptr;
  PropMap* props = nullptr;
  PropViewMap* views = nullptr;
  if (!lists || !lists->GetTypeMaps(e_Resample, props, views) || !props) return;
  // Handles go to the fine picker, control points and the curve to the coarse one. The offset
  // curve is left out of both, so a press on it picks nothing.
  for (const auto& entry : props->forward) {
    CGraphicItem* item = entry.first;
    vtkProp3D* prop = entry.second;
    if (!item || !prop) continue;
    auto* resample = dynamic_cast<CResample*>(item->owner);
    if (item->kind == kItemHandle)
      m_finePicker->AddPickList(prop);
    else if (item->kind == kItemPoint)
      m_coarsePicker->AddPickList(prop);
    else if (item->kind == kItemLine && !(resample && item == resample->GetOffsetCurveItem()))
      m_coarsePicker->AddPickList(prop);
  }
}

void CResampleCallback::HandleEvent(unsigned long eventId, void*) {
  switch (eventId) {
    case vtkCommand::LeftButtonPressEvent:
      OnLeftButtonDown();
      break;
    case vtkCommand::LeftButtonReleaseEvent:
      OnLeftButtonUp();
      break;
    case vtkCommand::LeftButtonDoubleClickEvent:
      OnLeftButtonDoubleClick();
      break;
    case vtkCommand::MouseMoveEvent:
      OnMouseMove();
      break;
    default:
      break;
  }
}

// Stops VTK from passing the current event on to observers of lower priority, so a press used here
// does not also start another interaction.
void CResampleCallback::Abort() { SetAbortFlag(1); }

// Turns a point of the view into scene units by way of world coordinates. Fails for a view that is
// not 2D, without a volume, or when no transform can be had; the output is then not to be used.
bool CResampleCallback::ToScene(CPipelineWnd* view, const double viewPoint[3],
                                double scene[3]) const {
  auto* view2D = dynamic_cast<CPipeline2D*>(view);
  if (!view2D || !m_manager || !m_manager->GetVolume()) return false;
  CTransform* transform = view2D->GetViewTransform();
  if (transform && !transform->IsAxesSet()) transform = view2D->UpdateTransform();
  if (!transform) return false;
  double world[3];
  if (!transform->ViewToWorld(viewPoint, world)) return false;
  const auto& spacing = m_manager->GetVolume()->GetSpacing();
  // World 12 at a spacing of 0.5 gives scene 24; a spacing of zero or less leaves the world value,
  // which avoids the division.
  for (int i = 0; i < 2; ++i) scene[i] = spacing[i] > 0 ? world[i] / spacing[i] : world[i];
  scene[2] = 0.0;
  return true;
}

bool CResampleCallback::PickImage(CPipelineWnd* view, int x, int y, double scene[3]) {
  vtkRenderer* renderer = view->GetRenderer();
  if (!renderer || !renderer->IsInViewport(x, y)) return false;
  // A press with no pickable prop under it gives no point, which is how the callers tell that the
  // cursor is off the image.
  if (!m_propPicker->Pick(x, y, 0.0, renderer) || !m_propPicker->GetViewProp()) return false;
  return ToScene(view, m_propPicker->GetPickPosition(), scene);
}

// Finds the curve item under the cursor in this view. On a hit it also overwrites m_pickPosition,
// so a caller that only probes has to save that first.
CGraphicItem* CResampleCallback::PickItem(vtkCellPicker* picker, CPipelineWnd* view, int x, int y,
                                          bool preferPoints, vtkProp** prop) {
  *prop = nullptr;
  CGraphicObjectsLists* lists = m_manager ? m_manager->GetGraphicObjectsLists() : nullptr;
  PropMap* props = nullptr;
  PropViewMap* views = nullptr;
  if (!lists || !lists->GetTypeMaps(e_Resample, props, views) || !props) return nullptr;
  vtkRenderer* overlay = OverlayOf(view);
  // The overlay takes no picks of its own; it does for the time of this one.
  const vtkTypeBool interactive = overlay->GetInteractive();
  overlay->InteractiveOn();
  const int hit = picker->Pick(x, y, 0.0, overlay);
  // Put back before the hit is looked at, so the early return cannot leave the overlay
  // interactive.
  overlay->SetInteractive(interactive);
  if (!hit) return nullptr;
  std::vector<vtkProp3D*> candidates;
  // The picker's own choice is tried first, then the other props it met; the same prop may come
  // twice, which merely repeats the test.
  if (auto* first = vtkProp3D::SafeDownCast(picker->GetViewProp())) candidates.push_back(first);
  vtkProp3DCollection* all = picker->GetProp3Ds();
  all->InitTraversal();
  while (vtkProp3D* p = all->GetNextProp3D()) candidates.push_back(p);
  CGraphicItem* found = nullptr;
  for (vtkProp3D* candidate : candidates) {
    auto where = views->find(candidate);
    // The curve has props in several views; one registered for another view does not count here.
    if (where == views->end() || where->second != view) continue;
    CGraphicItem* item = nullptr;
    if (!props->FindKey(candidate, item) || !item) continue;
    found = item;
    *prop = candidate;
    // Without preferPoints the first match ends the search. With it the search goes on until a
    // control point turns up, and if none does, the last match stands.
    if (!preferPoints || item->kind == kItemPoint) break;
  }
  if (found) {
    const double* p = picker->GetPickPosition();
    if (!ToScene(view, p, m_pickPosition)) m_pickPosition[0] = m_pickPosition[1] = 0.0;
    m_pickPosition[2] = 0.0;
  }
  return found;
}

void CResampleCallback::SceneBounds(double bounds[6]) const {
  // Practically no limit when there is no volume. The z range stays open in every case, as drags
  // are made in the plane.
  bounds[0] = bounds[2] = -1e300;
  bounds[1] = bounds[3] = 1e300;
  bounds[4] = -1e300;
  bounds[5] = 1e300;
  CVisuVolume* volume = m_manager ? m_manager->GetVolume() : nullptr;
  if (!volume) return;
  const auto& d = volume->GetDimensions();
  if (d[0] <= 0 || d[1] <= 0) return;
  bounds[0] = 0;
  // The last voxel index, not the count: a width of 512 allows 0 to 511.
  bounds[1] = d[0] - 1;
  bounds[2] = 0;
  bounds[3] = d[1] - 1;
}

// Can be called repeatedly; after the first call the null actor ends it at once. It needs m_view
// to be the view the curve was started in.
void CResampleCallback::ReleaseCreationActor() {
  if (!m_creationActor) return;
  if (m_view && OverlayOf(m_view)) OverlayOf(m_view)->RemoveActor(m_creationActor);
  m_creationActor->Delete();
  m_creationActor = nullptr;
}

// Leaves m_resample null when no curve can be made, which the caller tests. Otherwise the curve is
// in the manager's lists before the start is reported.
void CResampleCallback::StartCreation(CPipelineWnd* view) {
  CResample* resample = CResample::New();
  if (!resample) return;
  CVisuVolume* volume = m_manager->GetVolume();
  m_view = view;
  if (volume) resample->SetSpacing(volume->GetSpacing().data());
  // Handles sized by the view's image (2 % of its diagonal).
  double handle = m_manager->GetDefaultActorScale();
  if (volume) {
    const auto& d = volume->GetDimensions();
    // For an image of 512 by 512 the diagonal is about 724, so the handle size becomes about 14.5.
    if (d[0] > 0 && d[1] > 0) handle = 0.02 * std::sqrt(double(d[0]) * d[0] + double(d[1]) * d[1]);
  }
  resample->SetHandleSize(handle);
  m_manager->GetGraphicObjectsLists()->AddResample(resample);
  m_resample = resample;
  // Creating before the report: should the report fail, the curve is dropped as a creation.
  m_creating = true;
  // Kept in step with m_creating: each place that ends the drawing resets both.
  SetCreationInProgress(1);
  Report(kVisuObjectCreationStarted, resample);
  if (!m_creationActor) {
    m_creationActor = vtkActor::New();
    m_creationActor->SetMapper(resample->GetRubberBandMapper());
    if (CGraphicItem* band = resample->GetSpline()->GetRubberBandItem())
      m_creationActor->GetProperty()->SetColor(band->color);
    else
      m_creationActor->GetProperty()->SetColor(resample->GetColor()[0], resample->GetColor()[1],
                                               resample->GetColor()[2]);
    m_creationActor->GetProperty()->LightingOff();
    // The rubber band ends under the cursor, so if pickable it could be hit in place of what lies
    // beneath.
    m_creationActor->PickableOff();
    PlaceOverlayActor(m_manager, view, m_creationActor);
    OverlayOf(view)->AddActor(m_creationActor);
  }
}

void CResampleCallback::OnLeftButtonDown() {
  vtkRenderWindowInteractor* interactor = GetInteractor();
  CPipelineWnd* view = ViewOfInteractor(interactor);
  if (!m_manager || !view) return;
  // e_Inactive passes in any mode, so a width handle can be dragged without the curve being
  // selected first.
  if (!IsSameGraphicObjectFamily(m_manager->GetMode(), e_Resample) && m_action != e_Inactive)
    return;
  auto* view2D = dynamic_cast<CPipeline2D*>(view);
  // Curves are drawn and edited in the first image of an axial view only; presses elsewhere are
  // left to other observers.
  if (!view2D || view->GetPipelineType() != PL_Z || view2D->GetImageIndex() != 0) return;
  const int* pos = interactor->GetEventPosition();
  vtkProp* prop = nullptr;
  switch (m_action) {
    case e_Inactive: {
      m_moved = false;
      m_view = view;
      CGraphicItem* item = PickItem(m_finePicker, view, pos[0], pos[1], false, &prop);
      // Only a handle starts a drag here. A press on anything else is not aborted and reaches the
      // other observers.
      if (item && item->kind == kItemHandle) {
        m_pickedProp = prop;
        m_pickedItem = item;
        m_resample = dynamic_cast<CResample*>(item->owner);
        m_widthDrag = m_resample != nullptr;
        if (m_widthDrag) Abort();
      }
      break;
    }
    case e_Edit: {
      m_moved = false;
      m_view = view;
      // Without a selection in front, the press finds its item itself.
      // A control point under the press wins over the arrows, the arrows over the curve.
      if (!m_pickedItem) {
        m_pickedItem = PickItem(m_coarsePicker, view, pos[0], pos[1], true, &prop);
        m_pickedProp = prop;
        if (!m_pickedItem || m_pickedItem->kind != kItemPoint) {
          vtkProp* arrowProp = nullptr;
          const double keep[3] = {m_pickPosition[0], m_pickPosition[1], m_pickPosition[2]};
          if (CGraphicItem* arrow = PickItem(m_finePicker, view, pos[0], pos[1], false, &arrowProp)) {
            m_pickedItem = arrow;
            m_pickedProp = arrowProp;
          } else {
            for (int i = 0; i < 3; ++i) m_pickPosition[i] = keep[i];
          }
        }
      }
      if (m_pickedItem) {
        m_resample = dynamic_cast<CResample*>(m_pickedItem->owner);
        // The kind of item decides the whole drag: a handle changes the width, a control point
        // moves alone, and anything else shifts the curve.
        m_widthDrag = m_resample && m_pickedItem->kind == kItemHandle;
        if (m_resample) Abort();
      }
      break;
    }
    case e_Create: {
      double scene[3];
      // A press off the image neither starts a curve nor adds a point.
      if (!PickImage(view, pos[0], pos[1], scene)) return;
      if (!m_resample) {
        StartCreation(view);
        if (!m_resample) return;
      } else if (view != m_view) {
        // All points of a curve have to come from the view in which it was begun.
        return;
      }
      for (int i = 0; i < 3; ++i) m_pickPosition[i] = scene[i];
      // Read before AddPoint, which raises the count. The actors of the line are thus added once,
      // with the first point.
      const bool first = m_resample->GetSpline()->GetControlPointCount() == 0;
      CGraphicItem* point = m_resample->AddPoint(m_pickPosition);
      if (first) AddItemActors(m_manager, m_resample->GetSpline()->GetLineItem());
      if (point) {
        point->shown = 1;
        AddItemActors(m_manager, point);
      }
      view->Render(false);
      break;
    }
    case e_DeletePoint:
    case e_InsertPoint: {
      m_moved = false;
      m_view = view;
      // The press only remembers the item and the place; the point is removed or inserted on
      // release.
      CGraphicItem* item = PickItem(m_coarsePicker, view, pos[0], pos[1], true, &prop);
      if (item) {
        m_pickedItem = item;
        m_pickedProp = prop;
        m_resample = dynamic_cast<CResample*>(item->owner);
        Abort();
      }
      break;
    }
    default:
      break;
  }
  // The first move takes its offset from the place of the press.
  for (int i = 0; i < 3; ++i) m_lastPosition[i] = m_pickPosition[i];
  if (m_creating) Abort();
}

bool CResampleCallback::OnHover() {
  vtkRenderWindowInteractor* interactor = GetInteractor();
  CPipelineWnd* view = ViewOfInteractor(interactor);
  if (!view || view->GetPipelineType() != PL_Z || !view->GetRenderWindow()) return false;
  const int* pos = interactor->GetEventPosition();
  vtkProp* prop = nullptr;
  // PickItem writes its hit into m_pickPosition; passing over an item must not change the place
  // kept from a press.
  const double keep[3] = {m_pickPosition[0], m_pickPosition[1], m_pickPosition[2]};
  CGraphicItem* item = PickItem(m_finePicker, view, pos[0], pos[1], false, &prop);
  for (int i = 0; i < 3; ++i) m_pickPosition[i] = keep[i];
  const bool over = item && item->kind == kItemHandle;
  view->GetRenderWindow()->SetCurrentCursor(over ? kCursorMove : kCursorDefault);
  return over;
}

void CResampleCallback::OnMouseMove() {
  // Idle movement only sets the cursor, and the event is held back from others just when a handle
  // is under it.
  if (!m_pickedItem && m_action == e_Inactive) {
    if (OnHover()) Abort();
    return;
  }
  vtkRenderWindowInteractor* interactor = GetInteractor();
  CPipelineWnd* view = ViewOfInteractor(interactor);
  // A drag belongs to the view where it began; moves over other views are ignored.
  if (!(m_creating || m_pickedItem) || !m_resample || !m_view || view != m_view) return;
  const int* pos = interactor->GetEventPosition();
  vtkRenderer* overlay = OverlayOf(view);
  if (!overlay || !overlay->IsInViewport(pos[0], pos[1])) return;
  double p[3];
  const bool onImage = PickImage(view, pos[0], pos[1], p);
  // Only a width drag goes on beyond the image, because it can take its point from the view plane
  // instead.
  if (!onImage && !m_widthDrag) return;
  if (m_action == e_Create && m_creating) {
    m_resample->GetSpline()->SetRubberBandEnd(p);
  } else if (m_widthDrag) {
    if (!onImage) {
      // Off the image: the cursor's point on the view plane.
      vtkRenderer* renderer = view->GetRenderer();
      renderer->SetDisplayPoint(pos[0], pos[1], 0.0);
      renderer->DisplayToWorld();
      double w[4];
      renderer->GetWorldPoint(w);
      // The world point is homogeneous, so x, y and z count only after division by w; a w of zero
      // is left alone.
      if (w[3] != 0)
        for (int i = 0; i < 3; ++i) w[i] /= w[3];
      w[2] = 0.0;
      if (!ToScene(view, w, p)) return;
    }
    // Rounds to whole voxels, halves upward: 10.4 becomes 10 and 10.5 becomes 11. The width thus
    // changes in steps.
    p[0] = std::floor(p[0] + 0.5);
    p[1] = std::floor(p[1] + 0.5);
    m_resample->SetWidthFromPoint(p);
    m_moved = true;
  } else if (m_action == e_Edit && m_pickedItem->kind != kItemPoint) {
    // Hidden once, on the first move of a translation; m_translated tells the release, or a
    // failure, to show them again.
    if (!m_translated && m_manager->GetGraphicObjectsLists())
      m_manager->GetGraphicObjectsLists()->ShowObjectHandles(m_resample, false, false);
    // The step since the last move, not since the press, because m_lastPosition is brought up to p
    // after each move.
    const double offset[3] = {p[0] - m_lastPosition[0], p[1] - m_lastPosition[1], 0.0};
    double bounds[6];
    SceneBounds(bounds);
    m_resample->TranslateWithin(offset, bounds);
    m_translated = true;
    m_moved = true;
  } else if (m_action == e_Edit) {
    // The dragged marker is hidden while the curve follows the cursor; the release shows it again
    // and updates its actors.
    m_resample->MovePoint(m_pickedItem, p);
    if (m_pickedProp) m_pickedProp->VisibilityOff();
    m_moved = true;
  } else {
    return;
  }
  for (int i = 0; i < 3; ++i) m_lastPosition[i] = p[i];
  Abort();
  view->SetNeedsRender();
  view->Render(false);
}

// Run once, when a width drag that moved is released, since it remakes sections and layouts.
// During the drag only the view being dragged in is drawn.
void CResampleCallback::RefreshAfterWidthChange() {
  // The path sections take the new width and the curved cut is made again.
  if (CVisuVolume* volume = m_manager->GetVolume())
    if (CPipelinePath* path = volume->GetPathPipelineData()) path->UpdatePlane();
  m_resample->AttachToManager(m_manager);
  CCutPlanes* planes = m_manager->GetCutPlanes();
  // Stays at zero without cut planes, so the path views are then set to index 0.
  int indices[3] = {0, 0, 0};
  if (planes) planes->GetCurvedSliceIndices(indices);
  for (CVisuLayout* layout : m_manager->GetLayouts()) {
    if (!IsPanoramicLayout(layout)) continue;
    for (CPipelineWnd* view : layout->GetViews()) {
      const int type = view->GetPipelineType();
      if (type == PL_PATH) {
        view->Update(false);
        view->SetPlanePosition(1, indices[1], true, false);
        view->SetNeedsRender();
      } else if (type == PL_3D) {
        // The 3D view's path section takes the new width.
        view->SetPlanePosition(0, 0, true, false);
      }
    }
    layout->UpdateSize(true);
  }
  m_resample->UpdateLimitLines();
  RenderFamilyViews(m_manager, e_Resample);
}

// Brings the dependent images up to date after a point was moved, inserted or removed, or the
// whole curve was shifted.
void CResampleCallback::RefreshAfterEdit(bool segmentPending) {
  m_resample->PushCurveToPipelines();
  // The position along the curve returns to 0, and the context below is given the same 0 as its
  // middle index while the other two are kept.
  m_resample->SetPanoPos(0);
  if (CCutPlanes* planes = m_manager->GetCutPlanes()) {
    int indices[3] = {0, 0, 0};
    if (planes->GetCurvedSliceIndices(indices) && m_manager->GetContext())
      m_manager->GetContext()->SetCurvedPositions(indices[0], 0, indices[2]);
  }
  // The curve goes to the panoramic and path images; the panoramic layouts' views follow and
  // the cross-section segment is placed again.
  ApplyResampleToViews(m_manager, m_resample);
  (void)segmentPending;
  RenderFamilyViews(m_manager, e_Resample);
}

// Forgets the held curve and the drag, but leaves m_action, m_view and m_creating alone; whoever
// ends a drawing has to clear m_creating separately.
void CResampleCallback::ClearInteraction() {
  m_pickedItem = nullptr;
  m_pickedProp = nullptr;
  m_resample = nullptr;
  m_moved = false;
  m_translated = false;
  m_widthDrag = false;
}

// Ends an interaction and gives the mode back. Needs a manager, which OnLeftButtonUp checks before
// it can come here.
void CResampleCallback::Reset() {
  ClearInteraction();
  m_manager->SetMode(e_None);
  Abort();
}

// Abandons a curve that is still being drawn and tells the application. With no drawing under way
// it only clears the state.
void CResampleCallback::DropCreation(bool render) {
  // Taken before ClearInteraction, which sets m_resample to null. The state is reset ahead of the
  // removal and the report, so if one of those throws, the callback is already idle.
  CResample* resample = m_creating ? m_resample : nullptr;
  ReleaseCreationActor();
  m_creating = false;
  SetCreationInProgress(0);
  ClearInteraction();
  CGraphicObjectsLists* lists = m_manager ? m_manager->GetGraphicObjectsLists() : nullptr;
  if (!resample || !lists) return;
  CGraphicObjectContainer record;
  // The record is filled while the curve is still in the lists, because the report is sent after
  // its removal.
  resample->ToContainer(record);
  ViewList views;
  lists->RemoveObject(resample, e_Resample, views);
  if (render)
    for (CPipelineWnd* v : views) v->Render(false);
  CVisuObserver::GetInstance()->NotifyObjectEvent(kVisuObjectDropped, &record, 0);
}

bool CResampleCallback::IsCreatingObject(const CGraphicObject* object) const {
  return object && m_creating && m_resample == object;
}

// Lets go of an object without removing or reporting it. A drawing and an ordinary edit are both
// ended, but only the edit sets the mode back.
void CResampleCallback::ForgetObject(const CGraphicObject* object) {
  if (!object) return;
  const bool held = m_resample == object || (m_pickedItem && m_pickedItem->owner == object);
  if (!held) return;
  if (m_creating) {
    ReleaseCreationActor();
    m_creating = false;
    SetCreationInProgress(0);
    ClearInteraction();
    return;
  }
  ClearInteraction();
  if (m_manager) m_manager->SetMode(e_None);
}

void CResampleCallback::RemoveObservers(vtkObject* subject) {
  // Matters only when the interactor belongs to the view in use; others just pass on to the base
  // class.
  if (subject && m_view && subject == m_view->GetInteractor()) {
    if (m_creating) {
      // No rendering here, as the view is being detached from its events.
      DropCreation(false);
    } else if (m_pickedItem || m_resample) {
      ClearInteraction();
      if (m_manager) m_manager->SetMode(e_None);
    }
    // Cleared last, because dropping the drawing still needs the view to take the rubber band out
    // of its overlay.
    m_view = nullptr;
  }
  CVisuCallback::RemoveObservers(subject);
}

void CResampleCallback::OnEventFailed() {
  if (m_creating) {
    // The curve's state is unknown: it goes, and the application hears it was dropped.
    try {
      DropCreation(true);
    } catch (...) {
      // The state is already reset; only the report or a render failed again.
    }
    Abort();
    return;
  }
  // A drag cut short: the control point it hid and the markers a translation hid show again.
  const bool pointDrag = m_action == e_Edit && m_moved && !m_translated && !m_widthDrag;
  // An exception here is swallowed, so that the state and the mode are reset below whatever
  // happens.
  try {
    if (pointDrag && m_pickedProp) m_pickedProp->VisibilityOn();
    CGraphicObjectsLists* lists = m_manager ? m_manager->GetGraphicObjectsLists() : nullptr;
    if (m_translated && m_resample && lists) lists->ShowObjectHandles(m_resample, true, false);
  } catch (...) {
  }
  ClearInteraction();
  if (m_manager) m_manager->SetMode(e_None);
  Abort();
}

void CResampleCallback::OnLeftButtonUp() {
  if (!m_manager) return;
  if (!m_resample) {
    // An item handed over by the selection whose press never reached this callback (another
    // view): the interaction ends here all the same.
    if (m_pickedItem && !m_creating) Reset();
    return;
  }
  // While drawing, points are added by the press, so the release only has to be kept from other
  // observers.
  if (m_creating) {
    Abort();
    m_moved = false;
    return;
  }
  if (!m_pickedItem) {
    ClearInteraction();
    return;
  }
  if (m_widthDrag) {
    // A handle that was pressed and not moved costs no remaking of the sections.
    if (m_moved) RefreshAfterWidthChange();
    m_moved = false;
    Reset();
    return;
  }
  bool segmentPending = true;
  switch (m_action) {
    case e_Edit:
      // A press without movement is no edit: the interaction ends and nothing is recomputed.
      if (!m_moved) {
        m_moved = false;
        Reset();
        return;
      }
      // A shift touches the actors of the whole curve, a point drag only those of the one item.
      // Each branch also shows again what its drag had hidden.
      if (m_translated) {
        if (m_manager->GetGraphicObjectsLists())
          m_manager->GetGraphicObjectsLists()->ShowObjectHandles(m_resample, true, false);
        UpdateObjectActors(m_manager, m_resample, false);
        segmentPending = false;
      } else {
        if (m_pickedProp) m_pickedProp->VisibilityOn();
        UpdateItemActors(m_manager, m_pickedItem, false);
      }
      break;
    case e_DeletePoint: {
      CSpline* spline = m_resample->GetSpline();
      // At least two control points must remain, so removal needs three or more; with two the
      // press has no effect.
      if (m_pickedItem->kind != kItemPoint || !spline || spline->GetControlPointCount() < 3) {
        m_moved = false;
        Reset();
        return;
      }
      std::vector<CPipelineWnd*> views;
      // The actors are looked up through the item, so they go first; after RemovePoint the item is
      // not touched again.
      RemoveItemActors(m_manager, m_pickedItem, views);
      m_resample->RemovePoint(m_pickedItem);
      m_pickedItem = nullptr;
      // The remaining markers keep their places; the indices behind the removed point moved.
      RefreshPickLists();
      break;
    }
    case e_InsertPoint: {
      // A point can be inserted only on the curve itself; a press on an existing control point
      // ends the interaction.
      if (m_pickedItem->kind != kItemLine) {
        m_moved = false;
        Reset();
        return;
      }
      CSpline* spline = m_resample->GetSpline();
      // The press gives the nearest sampled piece, and that piece gives the interval between
      // control points. An interval of 2 lies between points 2 and 3, so the new point takes index
      // 3.
      const int interval = spline ? spline->SampleToControlIndex(SampleSegmentAt(spline, m_pickPosition)) : -1;
      if (interval < 0) {
        // No interval under the press: nothing is inserted and the interaction ends.
        Reset();
        return;
      }
      CGraphicItem* inserted = m_resample->InsertPoint(interval + 1, m_pickPosition);
      if (inserted) {
        inserted->shown = 1;
        AddItemActors(m_manager, inserted);
        // The new marker can be picked only once it is on the coarse picker's list.
        RefreshPickLists();
      }
      break;
    }
    default:
      m_moved = false;
      Reset();
      return;
  }
  // Reached only when the curve has been worked on; the cases with nothing to do have returned
  // above.
  RefreshAfterEdit(segmentPending);
  m_moved = false;
  Reset();
}

void CResampleCallback::OnLeftButtonDoubleClick() {
  if (!m_resample || m_action != e_Create || !m_manager) return;
  vtkRenderWindowInteractor* interactor = GetInteractor();
  CPipelineWnd* view = ViewOfInteractor(interactor);
  if (!view || view != m_view) return;
  const int* pos = interactor->GetEventPosition();
  double scene[3];
  // A double click off the image does not finish the curve; drawing goes on.
  if (!PickImage(view, pos[0], pos[1], scene)) return;
  ReleaseCreationActor();
  // Kept in a local, since ClearInteraction empties m_resample before the finished curve is
  // reported.
  CResample* resample = m_resample;
  CSpline* spline = resample->GetSpline();
  // Two points are the least that make a curve; with fewer the drawing is dropped.
  if (spline && spline->GetControlPointCount() > 1) {
    resample->UpdateCurve();
    resample->ResetObliquePosition();
    // Drawn on an axial slice: the panoramic and the cross-sections show that level.
    if (auto* axial = dynamic_cast<CPipeline2D*>(view))
      CentreResampleBandOn(m_manager->GetVolume(), resample, axial->GetSliceIndex());
    // These parts get their actors only now, because they depend on the finished curve; while
    // drawing, only the line and its points were shown.
    AddItemActors(m_manager, resample->GetSegmentLineItem());
    AddItemActors(m_manager, resample->GetSegmentArrowsItem());
    AddItemActors(m_manager, resample->GetLimitLineItem(0));
    AddItemActors(m_manager, resample->GetLimitLineItem(1));
    AddItemActors(m_manager, resample->GetOffsetCurveItem());
    ApplyResampleToViews(m_manager, resample);
    RenderFamilyViews(m_manager, e_Resample);
    RefreshPickLists();
    // The curve is whole: the creation is over before the application hears of it, so a
    // failing report leaves a finished curve and an idle callback.
    m_creating = false;
    SetCreationInProgress(0);
    ClearInteraction();
    // Later presses then edit this curve instead of starting a new one.
    m_action = e_Edit;
    Abort();
    Report(kVisuObjectFinished, resample);
  } else {
    DropCreation(true);
    Abort();
  }
}
