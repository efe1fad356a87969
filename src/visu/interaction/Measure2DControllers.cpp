/*
 * Turns clicks and drags on a 2D measure into actors registered with the manager. Each AddPoint
 * lets the measure take the point and makes its handle first, then adds the labels due at that
 * point count; its result tells the caller whether to go on collecting points. Each MovePoint has
 * the measure renew its values, moves the handle's actor and then places the labels, whose offsets
 * come from the measure. The controllers keep no state beyond the pointer to their measure.
 */
#include "visu/interaction/Measure2DControllers.h"

#include <vtkActor2D.h>
#include <vtkPolyDataMapper2D.h>
#include <vtkSmartPointer.h>

#include "visu/interaction/Arc.h"
#include "visu/interaction/Line.h"
#include "visu/interaction/Measure2DAngle.h"
#include "visu/interaction/Measure2DDrawn.h"
#include "visu/interaction/Measure2DViews.h"
#include "visu/objects/GraphicItem.h"
#include "visu/pipelines/MeasureActors2D.h"
#include "visu/pipelines/PipelineWnd.h"

CGraphicItem* Measure2DCtrl::AddPointWithMarker(const double point[3], CVisuManager* manager,
                                                CPipelineWnd* view) {
  // Binds the manager, so that the shared actor code can register what it makes without knowing
  // about it.
  auto update = [manager](vtkActor2D* actor, CGraphicItem* item, int index) {
    UpdateActor2D(manager, actor, item, index);
  };
  return CreateActorsForNewPoint(m_measure, point, update, view).second;
}

void Measure2DCtrl::MakeLabelActor(int label, CVisuManager* manager, vtkRenderer* renderer,
                                   CPipelineWnd* view) {
  MeasureActor2D made = CreateLabelActor(label, m_measure, renderer, view);
  // Actors are filed under the view's slice offset; without a view the index stored in the measure
  // stands in.
  if (made.first && made.second)
    UpdateActor2D(manager, made.first, made.second,
                  view ? view->GetSliceOffset() : m_measure->GetViewIndex());
}

// Label and point are numbered separately: the angle puts label 0 on point 1, its vertex. An
// unknown label, a missing line or a point past the end gives false before anything has been
// moved.
bool Measure2DCtrl::PlaceLabel(int label, int point, CVisuManager* manager, CPipelineWnd* view) {
  if (label < 0 || label >= m_measure->GetLabelCount()) return false;
  CGraphicItem* anchor = m_measure->GetLabelItem(label);
  const double* p = m_measure->GetLine() ? m_measure->GetLine()->GetControlPoint(point) : nullptr;
  if (anchor == nullptr || p == nullptr) return false;
  anchor->SetPosition(p);
  int offset[2] = {0, 0};
  m_measure->GetLabelOffset(label, view ? view->GetRenderer() : nullptr, view, offset);
  return PlaceLabelActor(manager, anchor, offset);
}

bool Measure2DCtrl::ShowInView(CPipelineWnd* view, Actor2DMap& actors, Actor2DViewMap& views,
                               bool visible) {
  return SyncMeasureActors(m_measure, view, actors, views, visible);
}

bool Segment2DController::AddPoint(const double point[3], CVisuManager* manager,
                                   vtkRenderer* renderer, CPipelineWnd* view) {
  CGraphicItem* item = AddPointWithMarker(point, manager, view);
  // Index 1 is the second point, which completes the distance. When no item was made the answer is
  // true, so the measure goes on asking for points.
  if (item == nullptr || item->index != 1) return true;
  MakeLabelActor(0, manager, renderer, view);
  return false;
}

bool Segment2DController::MovePoint(const double point[3], CVisuManager* manager,
                                    CGraphicItem* item, CPipelineWnd* view) {
  if (item == nullptr) return false;
  const int b = item->index;
  m_measure->UpdateMeasure(0);
  m_measure->UpdateMeasure(b);
  MoveItemActor(manager, item, point);
  // The result reports on the label with the moved point's own index; failures among the others in
  // the loop below are not passed on.
  const bool placed = PlaceLabel(b, b, manager, view);
  // The labels beside the moved point look away from it: they are placed again too.
  for (int i = 0; i < m_measure->GetLabelCount(); ++i)
    if (i != b) PlaceLabel(i, i, manager, view);
  return placed;
}

bool Polyline2DController::AddPoint(const double point[3], CVisuManager* manager,
                                    vtkRenderer* renderer, CPipelineWnd* view) {
  CGraphicItem* item = AddPointWithMarker(point, manager, view);
  if (item == nullptr) return true;
  const int c = item->index;
  if (c == 1) return true;
  // Label numbers follow the point that ends the segment. The second point makes no label, so the
  // third makes up for it with labels 1 and 2; the fourth point then adds label 3, and so on.
  if (c == 2) {
    MakeLabelActor(1, manager, renderer, view);
    MakeLabelActor(2, manager, renderer, view);
  } else {
    MakeLabelActor(c, manager, renderer, view);
  }
  return true;
}

bool Angle2DController::AddPoint(const double point[3], CVisuManager* manager,
                                 vtkRenderer* renderer, CPipelineWnd* view) {
  AddPointWithMarker(point, manager, view);
  // Completion is read from the measure's own count, not from the item returned above.
  if (m_measure->GetPointCount() != 3) return true;
  MakeLabelActor(0, manager, renderer, view);
  // The arc is reached through the concrete class; for another kind of measure the cast gives null
  // and just the label is made.
  auto* angle = dynamic_cast<CMeasure2DAngle*>(m_measure);
  CArc* arc = angle ? angle->GetArc() : nullptr;
  if (arc && arc->GetItem()) {
    auto actor = vtkSmartPointer<vtkActor2D>::New();
    if (actor) {
      actor->SetMapper(angle->GetArcMapper());
      UpdateActor2D(manager, actor, arc->GetItem(),
                    view ? view->GetSliceOffset() : m_measure->GetViewIndex());
    }
  }
  return false;
}

bool Angle2DController::MovePoint(const double point[3], CVisuManager* manager,
                                  CGraphicItem* item, CPipelineWnd* view) {
  if (item == nullptr) return false;
  // The angle is taken from the positions stored in the line, not from `point`. It comes before
  // PlaceLabel because the label offset depends on the size of the new text.
  m_measure->UpdateMeasure(0);
  MoveItemActor(manager, item, point);
  // Whichever point was dragged, label 0 goes back to the vertex, since the side it sits on
  // depends on all three points.
  return PlaceLabel(0, 1, manager, view);
}
