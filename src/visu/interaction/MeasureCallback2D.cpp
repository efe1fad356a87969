/*
 * Turns left-button events of an image view into the drawing and reshaping of flat measures. A
 * press in create mode makes the measure on the first click and passes points to its edit
 * controller, moves stretch the rubber band, and the creation ends through FinishCreation or
 * CancelCreation, which both reset the shared state with EndCreationState. Editing needs
 * BeginInteraction first: it stores the picked item and start position that the following press,
 * moves and release work on. m_current and m_previous carry the cursor from one event to the next,
 * so a drag is applied as a series of small steps.
 */
#include "visu/interaction/MeasureCallback2D.h"

#include <algorithm>
#include <exception>
#include <vector>

#include <vtkActor2D.h>
#include <vtkCamera.h>
#include <vtkImageActor.h>
#include <vtkPolyDataMapper2D.h>
#include <vtkProperty2D.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>

#include "image/ZDDebuggerString.h"
#include "visu/core/CVisuManager.h"
#include "visu/core/CVisuVolume.h"
#include "visu/core/VisuNotification.h"
#include "visu/core/VisuObserver.h"
#include "visu/interaction/Line.h"
#include "visu/interaction/Measure2DControllers.h"
#include "visu/interaction/Measure2DDrawn.h"
#include "visu/interaction/Measure2DViews.h"
#include "visu/objects/GraphicItem.h"
#include "visu/objects/GraphicObjectsLists.h"
#include "visu/objects/ObjectContainers.h"
#include "visu/pipelines/Pipeline2D.h"
#include "visu/pipelines/VisuTypes.h"

namespace {

// Order is x min, x max, y min, y max. False for a null view, and callers must then leave the
// array unread.
bool ImageBounds(CPipeline2D* view, double bounds[4]) {
  return view && view->GetImageDisplayBounds(bounds);
}

// Callers pass a record on their own stack, so the pointer holds for the duration of the call and
// no longer.
void Report(int event, CMeasureObjectContainer* record) {
  CVisuObserver::GetInstance()->NotifyObjectEvent(event, record, 0);
}

}  // namespace

CMeasureCallback2D* CMeasureCallback2D::New(CVisuManager* manager) {
  return NewFor<CMeasureCallback2D>(manager);
}

CMeasureCallback2D::CMeasureCallback2D(CVisuManager* manager)
    : CVisuCallback(VisuCallbackKind::Measure2D, manager) {}

CMeasureCallback2D::~CMeasureCallback2D() {
  // The object lists own the measure and delete it with the manager; only what the callback
  // holds goes here, and the process is no longer in a creation.
  RemoveRubber();
  // Comes after RemoveRubber, which still needs m_view to find the renderers, and clears the
  // process-wide flag that would otherwise outlive this object.
  if (m_creating) EndCreationState();
}

// m_measure is also set while editing, so the flag decides whether it counts as being created.
const CGraphicObject* CMeasureCallback2D::GetObjectInCreation() const {
  return m_creating ? m_measure : nullptr;
}

void CMeasureCallback2D::SetAction(int action) {
  // A switch halfway would leave an unfinished measure and its rubber band with no click able to
  // complete them.
  if (m_creating) return;
  m_action = action;
}

void CMeasureCallback2D::RemoveObservers(vtkObject* subject) {
  // Detaching from some other view leaves the creation alone.
  if (m_creating && m_view && subject == m_view->GetInteractor()) CancelCreation();
  CVisuCallback::RemoveObservers(subject);
}

void CMeasureCallback2D::BeginInteraction(vtkProp* prop, CGraphicItem* item,
                                          const double position[3]) {
  auto* actor = vtkActor2D::SafeDownCast(prop);
  if (actor == nullptr) return;
  if (item == nullptr) {
    CGraphicObjectsLists* lists = m_manager ? m_manager->GetGraphicObjectsLists() : nullptr;
    item = lists ? lists->FindItemOfActor2D(actor) : nullptr;
  }
  if (item == nullptr || dynamic_cast<CMeasure2DDrawn*>(item->owner) == nullptr) return;
  m_pickedProp = actor;
  m_pickedItem = item;
  m_picked = true;
  // Both positions start at the pick, so the first move of a drag gives the offset from there.
  // Without a position they start at the origin.
  for (int i = 0; i < 3; ++i) m_current[i] = m_previous[i] = position ? position[i] : 0.0;
}

bool CMeasureCallback2D::InMeasureMode() const {
  return m_manager && IsSameGraphicObjectFamily(m_manager->GetMode(), e_Measure2D);
}

CPipeline2D* CMeasureCallback2D::EventView() const {
  return dynamic_cast<CPipeline2D*>(ViewOfInteractor(GetInteractor()));
}

// The point is written to `out` even when the result is false for lying off the image. The edges
// count as inside: with x bounds 0 to 511, x = 511 is accepted and 511.5 is not.
bool CMeasureCallback2D::EventPoint(CPipeline2D* view, bool anywhere, double out[3]) const {
  vtkRenderWindowInteractor* interactor = GetInteractor();
  if (view == nullptr || interactor == nullptr || view->GetRenderer() == nullptr) return false;
  const int* e = interactor->GetEventPosition();
  const double display[2] = {static_cast<double>(e[0]), static_cast<double>(e[1])};
  view->DisplayToWorld(display, out);
  out[2] = 0.0;
  if (anywhere) return true;
  // The image is the one thing a point may land on: a test against its bounds stands for a
  // pick of the scene, at no rendering cost.
  double b[4];
  return ImageBounds(view, b) && out[0] >= b[0] && out[0] <= b[1] && out[1] >= b[2] &&
         out[1] <= b[3];
}

// An exception from a handler stops here. A creation is dropped first, which clears m_creating, so
// that ClearEdit then also forgets the measure and the view.
void CMeasureCallback2D::HandleEvent(unsigned long eventId, void*) {
  try {
    switch (eventId) {
      case vtkCommand::LeftButtonPressEvent:
        OnPress();
        break;
      case vtkCommand::LeftButtonReleaseEvent:
        OnRelease();
        break;
      case vtkCommand::LeftButtonDoubleClickEvent:
        OnDoubleClick();
        break;
      case vtkCommand::MouseMoveEvent:
        OnMove();
        break;
      default:
        break;
    }
  } catch (const std::exception& e) {
    ZDDebuggerString(__FILE__, __LINE__, "CMeasureCallback2D")("measure interaction failed: %s",
                                                               e.what());
    CancelCreation();
    ClearEdit();
  } catch (...) {
    CancelCreation();
    ClearEdit();
  }
}

void CMeasureCallback2D::OnPress() {
  if (m_action == e_Inactive || !InMeasureMode()) return;
  CPipeline2D* view = EventView();
  if (m_action == e_Create) {
    const int kind = m_manager->GetMode();
    double point[3];
    // Also rejects a null view, which the lines below rely on. The angle may take points beside
    // the image.
    if (!EventPoint(view, kind == e_Measure2D_Angle, point)) return;
    if (view->GetRenderer()->GetActiveCamera() == nullptr) return;
    // An edit click without a drag leaves the picked measure and its view remembered: only a
    // creation under way takes the point.
    if (!m_creating) {
      if (!StartCreation(view, kind)) return;
    } else if (view != m_view) {
      // A measure stays in the view it was started in: a click in another view is swallowed
      // without adding a point.
      SetAbortFlag(1);
      return;
    }
    for (int i = 0; i < 3; ++i) m_current[i] = point[i];
    Measure2DCtrl* ctrl = m_measure->GetEditController();
    // False from the controller means the measure has its last point. FinishCreation then renders
    // and sets the abort flag itself, as the flags tested at the end of this method are already
    // cleared.
    if (!ctrl->AddPoint(point, m_manager, view->GetRenderer(), view)) FinishCreation(false);
  } else if (m_action == e_Edit) {
    m_moved = false;
    m_current[2] = 0.0;
    // The pick came through BeginInteraction. m_current still holds its position, so the drag is
    // measured from there and not from this event.
    if (m_pickedProp && m_pickedItem) {
      m_view = view;
      m_measure = dynamic_cast<CMeasure2DDrawn*>(m_pickedItem->owner);
    }
  }
  for (int i = 0; i < 3; ++i) m_previous[i] = m_current[i];
  if (m_creating || m_picked) {
    SetAbortFlag(1);
    Render();
  }
}

// False leaves nothing behind: until AddMeasure2D hands the measure to the lists, it is deleted
// here on failure.
bool CMeasureCallback2D::StartCreation(CPipeline2D* view, int kind) {
  CGraphicObjectsLists* lists = m_manager->GetGraphicObjectsLists();
  if (lists == nullptr) return false;
  CMeasure2D* made = CreateMeasure2D(kind);
  auto* measure = dynamic_cast<CMeasure2DDrawn*>(made);
  if (measure == nullptr || measure->GetEditController() == nullptr) {
    delete made;
    return false;
  }
  CVisuVolume* volume = m_manager->GetVolume();
  if (volume && volume->IsSpacingSet()) measure->SetSpacing(volume->GetSpacing().data());
  measure->SetViewIndex(view->GetSliceOffset());
  measure->SetPipelineType(view->GetPipelineType());
  lists->AddMeasure2D(measure);
  m_measure = measure;
  m_view = view;
  // This reference is held until RemoveRubber, next to the one the renderer takes.
  m_rubber = vtkActor2D::New();
  m_rubber->SetMapper(measure->GetRubberBandMapper());
  const double* color = measure->GetLineItem() ? measure->GetLineItem()->color
                                                : measure->GetColor();
  m_rubber->GetProperty()->SetColor(color[0], color[1], color[2]);
  // Keeps the band under the cursor from being hit by picks.
  m_rubber->PickableOff();
  vtkRenderer* overlay = view->GetOverlayRenderer() ? view->GetOverlayRenderer()
                                                    : view->GetRenderer();
  overlay->AddActor2D(m_rubber);
  m_creating = true;
  SetCreationInProgress(1);
  CMeasureObjectContainer record;
  measure->ToMeasureContainer(record);
  Report(kVisuObjectCreationStarted, &record);
  return true;
}

// Ends a creation that the controller completed or a double click closed. The measure and view are
// copied first because EndCreationState sets both members to null, and the record is filled before
// a possible removal because it is reported afterwards.
void CMeasureCallback2D::FinishCreation(bool byDoubleClick) {
  CMeasure2DDrawn* measure = m_measure;
  CPipeline2D* view = m_view;
  RemoveRubber();
  CMeasureObjectContainer record;
  measure->ToMeasureContainer(record);
  // The clamp comes before the cast: a count of -1 would otherwise become a huge unsigned number
  // and pass as enough points.
  const bool tooFew = static_cast<std::size_t>(std::max(0, measure->GetPointCount())) <
                      FewestMeasurePoints(measure->GetType());
  EndCreationState();
  SetAbortFlag(1);
  if (byDoubleClick && tooFew) {
    ViewList views;
    m_manager->GetGraphicObjectsLists()->RemoveObject(measure, e_Measure2D, views);
    // The drawing view may already be in the list. Sorting and dropping repeats renders it once:
    // A, B plus A becomes A, A, B and then A, B.
    if (view) views.push_back(view);
    std::sort(views.begin(), views.end());
    views.erase(std::unique(views.begin(), views.end()), views.end());
    for (CPipelineWnd* v : views) v->Render(true);
    Report(kVisuObjectDropped, &record);
    return;
  }
  // The line is brought up to date before the value is read for the notification.
  UpdateObjectLine(measure);
  const double value = measure->GetValue(0);
  // A controller that refused further points has ended by itself; after a double click it has to
  // be told.
  if (byDoubleClick) measure->GetEditController()->EndCreation(m_manager);
  if (view) view->Render(true);
  Report(kVisuObjectFinished, &record);
  CVisuObserver::GetInstance()->NotifyMeasure(measure->GetType(), record.id, value);
}

// Call RemoveRubber before this and copy the measure and view if they are still needed.
void CMeasureCallback2D::EndCreationState() {
  m_creating = false;
  m_picked = false;
  m_pickedItem = nullptr;
  m_pickedProp = nullptr;
  m_moved = false;
  m_measure = nullptr;
  m_view = nullptr;
  SetCreationInProgress(0);
}

void CMeasureCallback2D::CancelCreation() {
  // Makes repeated calls harmless. EndCreationState runs before the removal, so a call arriving
  // during it returns here too.
  if (!m_creating) return;
  CMeasure2DDrawn* measure = m_measure;
  CPipeline2D* view = m_view;
  RemoveRubber();
  CMeasureObjectContainer record;
  if (measure) measure->ToMeasureContainer(record);
  EndCreationState();
  if (measure && m_manager && m_manager->GetGraphicObjectsLists()) {
    ViewList views;
    m_manager->GetGraphicObjectsLists()->RemoveObject(measure, e_Measure2D, views);
    for (CPipelineWnd* v : views) v->Render(false);
  }
  if (view) view->Render(true);
  Report(kVisuObjectDropped, &record);
}

void CMeasureCallback2D::RemoveRubber() {
  if (m_rubber == nullptr) return;
  if (m_view) {
    // StartCreation used one of the two renderers, depending on whether an overlay existed.
    // Removing the actor from the one that lacks it does nothing.
    if (m_view->GetOverlayRenderer()) m_view->GetOverlayRenderer()->RemoveActor2D(m_rubber);
    if (m_view->GetRenderer()) m_view->GetRenderer()->RemoveActor2D(m_rubber);
  }
  m_rubber->Delete();
  m_rubber = nullptr;
}

void CMeasureCallback2D::ClearEdit() {
  // Dragging a point hides its handle's actor, moving the whole measure does not; an interrupted
  // point drag must show it again.
  if (m_pickedProp && m_moved && !m_translated) m_pickedProp->SetVisibility(1);
  m_pickedItem = nullptr;
  m_pickedProp = nullptr;
  m_picked = false;
  m_moved = false;
  m_translated = false;
  // A creation under way still needs its measure and view.
  if (!m_creating) {
    m_measure = nullptr;
    m_view = nullptr;
  }
}

void CMeasureCallback2D::Render() {
  if (m_view) m_view->Render(true);
}

void CMeasureCallback2D::OnMove() {
  if (m_action == e_Inactive || !(m_creating || m_picked) || m_view == nullptr) return;
  // Coordinates from another view would not fit this measure.
  if (EventView() != m_view) return;
  auto* owner = m_pickedItem ? dynamic_cast<CMeasure2DDrawn*>(m_pickedItem->owner) : nullptr;
  const CMeasure2DDrawn* measure = m_creating ? m_measure : owner;
  const bool anywhere = measure && measure->GetType() == e_Measure2D_Angle;
  double point[3];
  if (!EventPoint(m_view, anywhere, point)) return;
  for (int i = 0; i < 3; ++i) m_current[i] = point[i];
  if (m_action == e_Create && m_creating && m_measure && m_measure->GetLine()) {
    m_measure->GetLine()->SetRubberBandEnd(point);
  } else if (m_action == e_Edit && m_pickedItem && owner) {
    if (m_pickedItem->kind != kItemPoint) {
      // From (10, 20) to (13, 18) the step is (3, -2, 0); the measure stays in its plane.
      const double delta[3] = {m_current[0] - m_previous[0], m_current[1] - m_previous[1], 0.0};
      if (owner->GetType() == e_Measure2D_Angle) {
        owner->Translate(delta);
      } else {
        double image[4];
        if (ImageBounds(m_view, image)) {
          // The huge z range leaves depth unrestricted, so the image limits the move in x and y
          // alone.
          const double bounds[6] = {image[0], image[1], image[2], image[3], -1e300, 1e300};
          owner->TranslateWithin(delta, bounds);
        } else {
          owner->Translate(delta);
        }
      }
      // Handles and labels go with the measure.
      RefreshMeasureActors(m_manager, owner, m_view);
      m_translated = true;
    } else {
      owner->MovePoint(m_pickedItem, m_current);
      // The handle's actor stays hidden during the drag and OnRelease shows it again.
      if (m_pickedProp) m_pickedProp->SetVisibility(0);
    }
    m_moved = true;
  }
  for (int i = 0; i < 3; ++i) m_previous[i] = m_current[i];
  SetAbortFlag(1);
  Render();
}

void CMeasureCallback2D::OnRelease() {
  if (m_action == e_Inactive || !InMeasureMode()) return;
  // A click without movement skips this block, so the mode stays as it was and no value is
  // announced.
  if (m_action == e_Edit && m_moved && m_pickedItem) {
    if (auto* owner = dynamic_cast<CMeasure2DDrawn*>(m_pickedItem->owner)) {
      if (m_translated) {
        RefreshMeasureActors(m_manager, owner, m_view);
      } else {
        if (m_pickedProp) m_pickedProp->SetVisibility(1);
        // The controller gets the final position, and the value is announced after it. A shift of
        // the whole measure changes neither length nor angle and announces nothing.
        owner->GetEditController()->MovePoint(m_current, m_manager, m_pickedItem, m_view);
        CVisuObserver::GetInstance()->NotifyMeasure(owner->GetType(), owner->GetId(),
                                                    owner->GetValue(0));
      }
      Render();
      m_view = nullptr;
      m_measure = nullptr;
      m_manager->SetMode(0);
    }
  }
  // Must precede the resets below, which clear m_picked. During a creation the measure and view
  // survive the release, ready for the next click.
  if (m_creating || m_picked) SetAbortFlag(1);
  m_pickedItem = nullptr;
  m_pickedProp = nullptr;
  m_moved = false;
  m_picked = false;
  m_translated = false;
}

void CMeasureCallback2D::OnDoubleClick() {
  if (m_action != e_Create || !InMeasureMode() || !m_creating || !m_measure) return;
  // A double click in another view does not end the measure.
  if (EventView() != m_view) return;
  FinishCreation(true);
}
