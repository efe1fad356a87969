/*
 * Draws and edits length measures in the volume from clicks on slice views. Each handler first
 * calls PickPoint, which gives the voxel under the cursor and sets m_axis, the slicing axis that
 * the depth tests and drags depend on. Presses add points or choose an item, moves stretch the
 * rubber band or drag, and the release carries out the edit and restores the colour that was
 * inverted as a highlight. A creation may go on across several views and ends in EndCreation,
 * which keeps or drops the measure. The right button shows the value of the measure under the
 * cursor while it is held.
 */
#include "visu/interaction/MeasureCallback3D.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include <vtkActor.h>
#include <vtkActor2D.h>
#include <vtkCellPicker.h>
#include <vtkLineSource.h>
#include <vtkNew.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkProp3DCollection.h>
#include <vtkPropPicker.h>
#include <vtkProperty.h>
#include <vtkRenderWindow.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>
#include <vtkTextMapper.h>

#include "visu/core/CVisuManager.h"
#include "visu/core/CVisuVolume.h"
#include "visu/core/VisuNotification.h"
#include "visu/core/VisuObserver.h"
#include "visu/interaction/Line.h"
#include "visu/interaction/Measure3D.h"
#include "visu/interaction/SceneFrame.h"
#include "visu/interaction/Spline.h"
#include "visu/interaction/Transform.h"
#include "visu/objects/GraphicItem.h"
#include "visu/objects/GraphicObjectsLists.h"
#include "visu/objects/ObjectActors.h"
#include "visu/objects/ObjectContainers.h"
#include "visu/pipelines/Pipeline2D.h"
#include "visu/pipelines/VisuLayout.h"
#include "visu/pipelines/VisuTypes.h"

namespace {

// Lifts a picked point off the slice so that truncating its coordinate gives the slice.
constexpr double kSliceLift = 0.01;
// A measure is on slice s when its picked part lies in [s, s + kSliceDepth) along the slicing
// axis: the points clicked on s (at s + kSliceLift) and whatever was dragged there by whole
// slices, not those of the next slice.
constexpr double kSliceDepth = 0.989;

// Null for a null item and for an item owned by another kind of object.
CMeasure3D* MeasureOf(const CGraphicItem* item) {
  return item ? dynamic_cast<CMeasure3D*>(item->owner) : nullptr;
}

}  // namespace

CMeasureCallback3D::CMeasureCallback3D(CVisuManager* manager)
    : CVisuCallback(VisuCallbackKind::Measure3D, manager) {}

CMeasureCallback3D* CMeasureCallback3D::New(CVisuManager* manager) {
  return NewFor<CMeasureCallback3D>(manager);
}

// On false some parts may exist and others be null; the destructor copes with both.
bool CMeasureCallback3D::Init() {
  m_propPicker = vtkPropPicker::New();
  m_cellPicker = vtkCellPicker::New();
  if (!m_propPicker || !m_cellPicker || !m_rubberBand.Init()) return false;
  // The tolerance is a fraction of the window's diagonal, so thin lines can be hit: with a
  // diagonal of 1000 pixels it is 5 pixels.
  m_cellPicker->SetTolerance(0.005);
  return true;
}

CMeasureCallback3D::~CMeasureCallback3D() {
  // The object lists own the measure and go with the manager; the process is no longer in a
  // creation.
  if (m_creating) SetCreationInProgress(0);
  // The renderer (when it is still there) keeps its own reference.
  if (m_valueActor) m_valueActor->Delete();
  for (vtkObject* o : {static_cast<vtkObject*>(m_propPicker),
                       static_cast<vtkObject*>(m_cellPicker)})
    if (o) o->Delete();
}

// The position starts both ends of the first drag step. An item is what makes the pick count; the
// prop is kept to be hidden while a point is dragged.
void CMeasureCallback3D::BeginInteraction(vtkProp* prop, CGraphicItem* item,
                                          const double position[3]) {
  m_pickedProp = prop;
  m_pickedItem = item;
  m_picked = item != nullptr;
  for (int i = 0; i < 3; ++i) m_current[i] = m_previous[i] = position ? position[i] : 0.0;
}

void CMeasureCallback3D::RemoveObservers(vtkObject* subject) {
  // What was drawn so far stays as the measure (a single point is dropped).
  if (m_creating && m_view && subject == m_view->GetInteractor()) EndCreation();
  CVisuCallback::RemoveObservers(subject);
}

void CMeasureCallback3D::HandleEvent(unsigned long eventId, void*) {
  switch (eventId) {
    case vtkCommand::LeftButtonPressEvent: Press(); break;
    case vtkCommand::MouseMoveEvent: Move(); break;
    case vtkCommand::LeftButtonReleaseEvent: Release(); break;
    case vtkCommand::LeftButtonDoubleClickEvent: Finish(); break;
    case vtkCommand::RightButtonPressEvent: ShowValue(); break;
    case vtkCommand::RightButtonReleaseEvent: HideValue(); break;
    default: break;
  }
}

// The colour goes back before ClearEdit, which forgets both the item and the fact that it was
// inverted.
void CMeasureCallback3D::OnEventFailed() {
  if (m_creating) EndCreation();
  if (m_inverted) InvertColour(m_pickedItem);
  ClearEdit();
}

CPipeline2D* CMeasureCallback3D::EventView() const {
  return dynamic_cast<CPipeline2D*>(ViewOfInteractor(GetInteractor()));
}

// Voxel coordinates go to `voxel`, the position in the view's plane to `display`. A negative
// m_axis means there is no slicing axis and no lift.
bool CMeasureCallback3D::PickPoint(CPipeline2D* view, double voxel[3], double display[3]) {
  if (!PickOnSlice(m_propPicker, view, display, voxel, &m_axis)) return false;
  // On slice 12 the point becomes 12.01, so a rounding error such as 11.9999 cannot truncate to
  // slice 11.
  if (m_axis >= 0) voxel[m_axis] += kSliceLift;
  return true;
}

// Gives the item's coordinate along the slicing axis where the cursor meets it, and for a line the
// index of the segment hit. A handle has one depth and leaves the segment at -1. Other items, such
// as the label, and lines with fewer than two points give false.
bool CMeasureCallback3D::DepthUnderCursor(CPipeline2D* view, CGraphicItem* item,
                                          const double display[3], double& depth,
                                          int& segment) const {
  segment = -1;
  CMeasure3D* measure = MeasureOf(item);
  if (!measure) return false;
  const int a = m_axis;
  if (item->kind == kItemPoint) {
    depth = a >= 0 ? item->position[a] : 0.0;
    return true;
  }
  CLine* line = measure->GetLine();
  vtkPolyData* data = line && item == line->GetLineItem() ? line->GetLinePolyData() : nullptr;
  vtkPoints* points = data ? data->GetPoints() : nullptr;
  CTransform* transform = view->UpdateTransform();
  if (!points || points->GetNumberOfPoints() < 2 || !transform) return false;
  double origin[3], spacing[3];
  GetVolumeSceneFrame(m_manager, origin, spacing);
  // The segment of the drawn line nearest to the cursor within the view's plane, and the line's
  // depth there.
  double best = -1.0, previous[3], previousLocal[3];
  for (vtkIdType k = 0; k < points->GetNumberOfPoints(); ++k) {
    double voxel[3], world[3], local[3];
    points->GetPoint(k, voxel);
    VoxelToScene(origin, spacing, voxel, world);
    // Distances are compared in the view's plane, where the cursor position is known, while the
    // depth is taken from the voxel coordinates.
    transform->WorldToView(world, local);
    if (k > 0) {
      const double ex = local[0] - previousLocal[0], ey = local[1] - previousLocal[1];
      const double length2 = ex * ex + ey * ey;
      // Position of the cursor's projection along the segment. From (0, 0) to (10, 0) with the
      // cursor at (4, 3), t is 40 / 100 = 0.4 and the squared distance 9. Two points that coincide
      // in the view give 0 instead of a division by zero.
      double t = length2 > 0.0 ? ((display[0] - previousLocal[0]) * ex +
                                  (display[1] - previousLocal[1]) * ey) / length2
                               : 0.0;
      // Keeps the nearest point on the segment and off its extension.
      t = std::min(std::max(t, 0.0), 1.0);
      const double dx = previousLocal[0] + t * ex - display[0];
      const double dy = previousLocal[1] + t * ey - display[1];
      const double distance = dx * dx + dy * dy;
      // A negative best means nothing was measured yet. On a tie the earlier segment stays.
      if (best < 0.0 || distance < best) {
        best = distance;
        segment = static_cast<int>(k - 1);
        // With depths 5 and 10 at the ends and t = 0.4, the line is at depth 7 here.
        depth = a >= 0 ? previous[a] + t * (voxel[a] - previous[a]) : 0.0;
      }
    }
    std::copy(voxel, voxel + 3, previous);
    std::copy(local, local + 3, previousLocal);
  }
  return segment >= 0;
}

// Sets m_pickedProp and m_pickedSegment as well as returning the item. m_axis and m_current must
// already hold the cursor's position, since the slice is derived from them.
CGraphicItem* CMeasureCallback3D::FindMeasureItem(CPipeline2D* view, const double display[3]) {
  vtkRenderWindowInteractor* interactor = GetInteractor();
  CGraphicObjectsLists* lists = m_manager->GetGraphicObjectsLists();
  vtkRenderer* overlay = view ? view->GetOverlayRenderer() : nullptr;
  m_pickedSegment = -1;
  if (!interactor || !lists || !overlay) return nullptr;
  const int* p = interactor->GetEventPosition();
  // The measures are drawn in the overlay, which takes no picks but this one.
  overlay->InteractiveOn();
  const int hit = m_cellPicker->Pick(p[0], p[1], 0, overlay);
  overlay->InteractiveOff();
  if (!hit) return nullptr;
  // The slice under the cursor: the pick sits just above it.
  const double slice = m_axis >= 0 ? std::floor(m_current[m_axis]) : 0.0;
  vtkProp3DCollection* props = m_cellPicker->GetProp3Ds();
  // Going backwards keeps the remaining indices valid when an entry is removed.
  for (int i = props->GetNumberOfItems() - 1; i >= 0; --i) {
    auto* prop = vtkProp3D::SafeDownCast(props->GetItemAsObject(i));
    CGraphicItem* item = prop ? lists->FindItemOfProp(prop) : nullptr;
    double depth = 0.0;
    int segment = -1;
    const bool found = item && DepthUnderCursor(view, item, display, depth, segment);
    // On slice 12 a depth of 12.01 matches, while 13.01 belongs to the next slice. Without a
    // slicing axis the depth does not matter.
    if (found && (m_axis < 0 || (depth >= slice && depth < slice + kSliceDepth))) {
      m_pickedProp = prop;
      m_pickedSegment = segment;
      return item;
    }
    // Measures drawn over other slices are not under the cursor.
    props->RemoveItem(i);
  }
  return nullptr;
}

// Calling it twice restores the colour: 0.2 becomes 0.8 and then 0.2 again. m_inverted records
// which state is shown, and stays unchanged when the item belongs to no 3D measure.
void CMeasureCallback3D::InvertColour(CGraphicItem* item) {
  CMeasure3D* measure = MeasureOf(item);
  CGraphicObjectsLists* lists = m_manager->GetGraphicObjectsLists();
  if (!measure || !lists) return;
  const double* c = measure->GetColor();
  measure->SetColor(1.0 - c[0], 1.0 - c[1], 1.0 - c[2]);
  m_inverted = !m_inverted;
  auto items = measure->GetItems();
  // The array ends with a null entry.
  for (int i = 0; items && items[i]; ++i) {
    PropMap* props = nullptr;
    PropViewMap* views = nullptr;
    // Items without registered actors are skipped; the others get the new colour set directly on
    // their actors.
    if (!lists->GetTypeMapsOfItem(items[i], props, views) || !props) continue;
    std::set<vtkProp3D*> found;
    props->Find(items[i], found);
    for (vtkProp3D* prop : found)
      if (auto* actor = vtkActor::SafeDownCast(prop)) actor->GetProperty()->SetColor(items[i]->color);
  }
}

// The global function needs its `::`, as this method hides the name. The affected views are not
// used: Release updates the measure's views afterwards.
void CMeasureCallback3D::RemoveItemActors(CGraphicItem* item) {
  std::vector<CPipelineWnd*> views;
  ::RemoveItemActors(m_manager, item, views);
}

void CMeasureCallback3D::MoveRubberBandTo(CPipeline2D* view) {
  // The band has to leave the old view, so m_view changes after the move.
  m_rubberBand.MoveTo(m_view, view);
  m_view = view;
}

void CMeasureCallback3D::RemoveRubberBand() { m_rubberBand.RemoveFrom(m_view); }

// Sends the control points, not the samples of a drawn curve. Without a measure the record goes
// out empty.
void CMeasureCallback3D::Report(int event, CMeasure3D* measure) const {
  CMeasureObjectContainer record;
  if (measure) {
    measure->ToContainer(record);
    if (CLine* line = measure->GetLine())
      for (int i = 0; i < line->GetControlPointCount(); ++i) {
        const double* p = line->GetControlPoint(i);
        record.points.emplace_back(p[0], p[1], p[2]);
      }
  }
  CVisuObserver::GetInstance()->NotifyObjectEvent(event, &record, 0);
}

// --- events ------------------------------------------------------------------------------------

void CMeasureCallback3D::Press() {
  if (m_action == e_Inactive || !IsSameGraphicObjectFamily(m_manager->GetMode(), e_Measure3D))
    return;
  CPipeline2D* view = EventView();
  double voxel[3], display[3];
  if (!view || !PickPoint(view, voxel, display)) return;

  if (m_action == e_Edit) {
    m_moved = false;
    if (m_pickedProp && m_pickedItem) {
      for (int i = 0; i < 3; ++i) m_current[i] = voxel[i];
      // The check prevents a second press from turning the highlight back off.
      if (!m_inverted) InvertColour(m_pickedItem);
    }
  } else if (m_action == e_Create) {
    const int mode = m_manager->GetMode();
    CGraphicObjectsLists* lists = m_manager->GetGraphicObjectsLists();
    if (!lists) return;
    // The first click makes the measure; later clicks find it and add to it.
    if (!m_measure) {
      int kind;
      // A segment is a polyline that ends at its second point, see the end of this branch.
      if (mode == e_Measure3D_Segment || mode == e_Measure3D_Polyline)
        kind = e_Measure3D_Polyline;
      else if (mode == e_Measure3D_Curved)
        kind = e_Measure3D_Curved;
      else
        return;
      CMeasure3D* measure = CMeasure3D::New(kind);
      if (!measure) return;
      CVisuVolume* volume = m_manager->GetVolume();
      // Set before the first point, so that the value is in millimetres from the start.
      if (volume && volume->IsSpacingSet()) measure->SetSpacing(volume->GetSpacing().data());
      // From here on the lists own the measure.
      lists->AddMeasure3D(measure);
      m_measure = measure;
      m_creating = true;
      SetCreationInProgress(1);
      Report(kVisuObjectCreationStarted, measure);
    }
    for (int i = 0; i < 3; ++i) m_current[i] = voxel[i];
    // The band starts again at each new point.
    m_rubberBand.StartAt(display);
    const double* c = m_measure->GetColor();
    m_rubberBand.GetActor()->GetProperty()->SetColor(c[0], c[1], c[2]);
    // The next point may be placed in another view, and the band follows it there.
    if (view != m_view) MoveRubberBandTo(view);
    m_pickedItem = m_measure->AddPoint(m_current);
    // The line from the first point, each point's handle in every view that shows 3D measures.
    AddObjectActors(m_manager, m_measure);
    UpdateObjectInViews(m_measure);
    // The mode is tested, not the measure's type, which is polyline for both.
    if (mode == e_Measure3D_Segment && m_measure->GetPointCount() == 2) EndCreation();
  } else if (m_action == e_DeletePoint || m_action == e_InsertPoint) {
    // Deleting and inserting pick their own target here instead of relying on BeginInteraction;
    // the change itself waits for the release.
    m_picked = false;
    m_moved = false;
    for (int i = 0; i < 3; ++i) m_current[i] = voxel[i];
    if (CGraphicItem* item = FindMeasureItem(view, display)) {
      m_pickedItem = item;
      m_picked = true;
      if (!m_inverted) InvertColour(item);
      view->Render(false);
    }
  }
  for (int i = 0; i < 3; ++i) m_previous[i] = m_current[i];
  if (m_creating || m_picked) SetAbortFlag(1);
}

void CMeasureCallback3D::Move() {
  if (m_action == e_Inactive || !(m_creating || m_picked)) return;
  CPipeline2D* view = EventView();
  double voxel[3], display[3];
  if (!view || !PickPoint(view, voxel, display)) return;
  for (int i = 0; i < 3; ++i) m_current[i] = voxel[i];
  if (m_action == e_Create && m_creating && m_measure) {
    // Until a click moves the band to another view, it follows the cursor in its own view.
    if (view != m_view) return;
    m_rubberBand.SetEnd(display);
    if (m_measure->GetLine()) m_measure->GetLine()->SetRubberBandEnd(m_current);
  } else if (m_action == e_Edit && m_pickedItem) {
    CMeasure3D* measure = MeasureOf(m_pickedItem);
    if (!measure) return;
    m_moved = true;
    const int a = m_axis;
    if (m_pickedItem->kind != kItemPoint) {
      double delta[3];
      for (int i = 0; i < 3; ++i) delta[i] = m_current[i] - m_previous[i];
      // Across slices the measure moves by whole slices.
      if (a >= 0) delta[a] = std::trunc(m_current[a]) - std::trunc(m_previous[a]);
      if (measure->GetLine()) measure->GetLine()->Translate(delta);
      measure->UpdateLabel();
      m_translated = true;
    } else {
      double point[3] = {m_current[0], m_current[1], m_current[2]};
      // The point keeps its fraction within the slice: at 12.5, dragged to slice 15, it goes to
      // 12.5 + (15 - 12) = 15.5.
      if (a >= 0)
        point[a] = m_pickedItem->position[a] +
                   (std::trunc(m_current[a]) - std::trunc(m_pickedItem->position[a]));
      measure->MovePoint(m_pickedItem, point);
      // Hidden during the drag; Release shows it again.
      if (m_pickedProp) m_pickedProp->SetVisibility(0);
    }
    UpdateObjectInViews(measure);
  }
  for (int i = 0; i < 3; ++i) m_previous[i] = m_current[i];
  SetAbortFlag(1);
  view->Render(false);
}

void CMeasureCallback3D::Release() {
  // Clicks that add points during a creation pick nothing and need no work here.
  if (!m_picked) return;
  CMeasure3D* measure = MeasureOf(m_pickedItem);
  if (!measure) {
    m_moved = m_picked = m_translated = false;
    m_manager->SetMode(e_None);
    SetAbortFlag(1);
    return;
  }
  if (m_action == e_Edit) {
    if (m_moved && !m_translated && m_pickedProp) m_pickedProp->SetVisibility(1);
    if (m_moved) {
      // The value comes first because the label is made from it.
      measure->UpdateValue();
      measure->UpdateLabel();
      CVisuObserver::GetInstance()->NotifyMeasure(measure->GetType(), measure->GetId(),
                                                  measure->GetValue());
    }
    m_manager->SetMode(e_None);
  } else if (m_action == e_DeletePoint) {
    // Two points are the least a length needs: one of three may go, one of two may not.
    if (m_pickedItem->kind == kItemPoint && measure->GetPointCount() > 2) {
      // The item is the key to its actors, so they go before the point does.
      RemoveItemActors(m_pickedItem);
      measure->RemovePoint(m_pickedItem);
      m_pickedItem = nullptr;
      CVisuObserver::GetInstance()->NotifyMeasure(measure->GetType(), measure->GetId(),
                                                  measure->GetValue());
    }
  } else if (m_action == e_InsertPoint && m_pickedItem->kind == kItemLine) {
    // The segment was found at the press, while m_current has followed the cursor since, so the
    // new point lands where the drag ended.
    int index = m_pickedSegment;
    // A curve is drawn with more points than it has control points, so the segment hit must be
    // translated to a control index. A negative result inserts nothing.
    if (measure->GetType() == e_Measure3D_Curved)
      if (auto* spline = dynamic_cast<CSpline*>(measure->GetLine()))
        index = spline->SampleToControlIndex(index);
    if (index >= 0) {
      // A hit on segment 2, between points 2 and 3, gives the new point index 3.
      m_pickedItem = measure->InsertPoint(index + 1, m_current);
      // New handles start hidden; this is set before the actors are made.
      if (m_pickedItem) m_pickedItem->shown = 1;
      AddObjectActors(m_manager, measure);
      CVisuObserver::GetInstance()->NotifyMeasure(measure->GetType(), measure->GetId(),
                                                  measure->GetValue());
    }
  }
  if (m_inverted) {
    // The colour comes back from any item of the measure.
    auto items = measure->GetItems();
    if (items && items[0]) InvertColour(items[0]);
  }
  UpdateObjectInViews(measure);
  // Comes before ClearEdit, which resets m_picked.
  if (m_creating || m_picked) SetAbortFlag(1);
  ClearEdit();
}

void CMeasureCallback3D::Finish() {
  if (!m_creating || !m_measure || !IsSameGraphicObjectFamily(m_manager->GetMode(), e_Measure3D))
    return;
  EndCreation();
  SetAbortFlag(1);
}

// Ends a creation whichever way it came about. The measure is dropped if `keep` is false or it has
// fewer than two points, otherwise it is announced as finished.
void CMeasureCallback3D::EndCreation(bool keep) {
  CMeasure3D* measure = m_measure;
  const int mode = m_manager->GetMode();
  // Needs m_view, which is set to null below.
  RemoveRubberBand();
  m_creating = false;
  SetCreationInProgress(0);
  m_moved = false;
  m_measure = nullptr;
  m_pickedItem = nullptr;
  m_pickedProp = nullptr;
  m_view = nullptr;
  if (!measure) return;
  // The length is taken along the drawn line, so the line is updated first, then the value, then
  // the label.
  if (CLine* line = measure->GetLine()) line->Update();
  measure->UpdateValue();
  measure->UpdateLabel();
  CGraphicObjectsLists* lists = m_manager->GetGraphicObjectsLists();
  if ((!keep || measure->GetPointCount() < 2) && lists) {
    // Reported before the removal because the record is filled from the measure.
    Report(kVisuObjectDropped, measure);
    ViewList views;
    lists->RemoveObject(measure, e_Measure3D, views);
    // Sorting brings repeats together, so that each view is rendered once.
    std::sort(views.begin(), views.end());
    views.erase(std::unique(views.begin(), views.end()), views.end());
    for (CPipelineWnd* v : views) v->Render(false);
    return;
  }
  Report(kVisuObjectFinished, measure);
  // Passes the mode, which tells a segment from a polyline where the measure's type does not.
  CVisuObserver::GetInstance()->NotifyMeasure(mode, measure->GetId(), measure->GetValue());
  UpdateObjectInViews(measure);
}

void CMeasureCallback3D::ShowValue() {
  CPipeline2D* view = EventView();
  double voxel[3], display[3];
  if (!view || !PickPoint(view, voxel, display)) return;
  // FindMeasureItem reads the slice from m_current.
  for (int i = 0; i < 3; ++i) m_current[i] = m_previous[i] = voxel[i];
  if (m_action == e_Edit && !m_valueActor) {
    // The search overwrites m_pickedProp, which may belong to an edit that is still open.
    vtkProp* keep = m_pickedProp;
    CMeasure3D* measure = MeasureOf(FindMeasureItem(view, display));
    m_pickedProp = keep;
    vtkRenderWindowInteractor* interactor = GetInteractor();
    const char* text = measure ? measure->GetLabelText() : nullptr;
    if (text && *text && interactor) {
      const int* p = interactor->GetEventPosition();
      vtkNew<vtkTextMapper> mapper;
      mapper->SetInput(text);
      m_valueActor = vtkActor2D::New();
      m_valueActor->SetMapper(mapper);
      // Eight pixels right of and above the cursor, so that it does not cover the text.
      m_valueActor->SetPosition(p[0] + 8, p[1] + 8);
      m_valueActor->PickableOff();
      // Remembered so that HideValue removes the text from the same renderer.
      m_valueRenderer = view->GetOverlayRenderer() ? view->GetOverlayRenderer()
                                                   : view->GetRenderer();
      m_valueRenderer->AddActor2D(m_valueActor);
      view->Render(false);
    }
  }
  SetAbortFlag(1);
}

void CMeasureCallback3D::HideValue() {
  if (!m_valueActor) return;
  if (m_valueRenderer) {
    m_valueRenderer->RemoveActor2D(m_valueActor);
    // Renders at once, as the text would otherwise stay visible until the next redraw.
    if (vtkRenderWindow* window = m_valueRenderer->GetRenderWindow()) window->Render();
  }
  // Releases the reference from ShowValue; the null pointer then allows the next text.
  m_valueActor->Delete();
  m_valueActor = nullptr;
  m_valueRenderer = nullptr;
  SetAbortFlag(1);
}

// Resets state alone: a hidden handle or an inverted colour must be put right before the call,
// since the item and prop are lost here. The creation's measure and view stay.
void CMeasureCallback3D::ClearEdit() {
  m_pickedItem = nullptr;
  m_pickedProp = nullptr;
  m_picked = false;
  m_moved = false;
  m_translated = false;
  m_inverted = false;
}
