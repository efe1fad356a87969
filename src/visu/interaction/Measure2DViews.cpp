/*
 * Ties the items of 2D measures to the vtkActor2D objects that draw them. UpdateActor2D records an
 * actor for an item and a view in the object lists; the moving and refreshing functions later find
 * the actors again through the same lists, by way of ForEachActor. Most changes only flag the
 * views for rendering, while UpdateActor2D and, on request, RefreshMeasure2DLabels render at once.
 * Showing a measure in a view is left to its edit controller, and the factory set here makes the
 * measures themselves.
 */
#include "visu/interaction/Measure2DViews.h"

#include <algorithm>
#include <set>
#include <vector>

#include <vtkActor2D.h>
#include <vtkCoordinate.h>
#include <vtkProperty2D.h>
#include <vtkRenderer.h>

#include "visu/core/CVisuManager.h"
#include "visu/interaction/Measure2DAngle.h"
#include "visu/interaction/Measure2DControllers.h"
#include "visu/interaction/Measure2DPolyline.h"
#include "visu/objects/GraphicItem.h"
#include "visu/objects/GraphicObjectsLists.h"
#include "visu/pipelines/MeasureLabelBatch.h"
#include "visu/pipelines/MeasureLineBatch.h"
#include "visu/pipelines/PipelineWnd.h"
#include "visu/pipelines/VisuLayout.h"
#include "visu/pipelines/VisuTypes.h"

namespace {

// A null manager gives null lists, so callers can cover both cases with one test.
CGraphicObjectsLists* ListsOf(CVisuManager* manager) {
  return manager ? manager->GetGraphicObjectsLists() : nullptr;
}

// The actors of an item with the views that show each.
template <class Visit>
bool ForEachActor(CVisuManager* manager, CGraphicItem* item, Visit visit) {
  // Calls visit once per actor recorded for the item. The result is false when a look-up fails or
  // there is no actor, and visit has then not been called.
  CGraphicObjectsLists* lists = ListsOf(manager);
  Actor2DMap* actors = nullptr;
  Actor2DViewMap* views = nullptr;
  if (!lists || !item || !lists->GetMeasureMapsOfItem(item, actors, views) || !actors)
    return false;
  std::set<vtkActor2D*> found;
  if (!actors->Find(item, found)) return false;
  for (vtkActor2D* actor : found) {
    std::set<CPipelineWnd*> shownIn;
    // Without a view map the visitor still runs with an empty set: the actor is changed but no
    // view is flagged.
    if (views) views->Find(actor, shownIn);
    visit(actor, shownIn);
  }
  return !found.empty();
}

}  // namespace

void UpdateActor2D(CVisuManager* manager, vtkActor2D* actor, CGraphicItem* item, int viewIndex) {
  CGraphicObjectsLists* lists = ListsOf(manager);
  if (!lists || !actor || !item) return;
  actor->GetProperty()->SetColor(item->color[0], item->color[1], item->color[2]);
  const bool shown = item->shown != 0;
  // Labels and the arc are read, never grabbed.
  const bool grabbable = item->kind != kItemLabel && item->kind != kItemArc;
  actor->SetVisibility(shown ? 1 : 0);
  // A hidden handle must not be picked either, so both conditions have to hold.
  actor->SetPickable(shown && grabbable ? 1 : 0);
  CGraphicObject* object = item->owner;
  // Type 0, which an item without an owner gets, matches every view that is not 3D and has the
  // right index. Such an item also skips the layout's flag test below.
  const int type = object ? object->GetPipelineType() : 0;
  for (CVisuLayout* layout : manager->GetLayouts()) {
    if (object && !layout->GetGOFlag(object->GetType())) continue;
    for (CPipelineWnd* view : layout->GetViews()) {
      if (view->GetPipelineType() == PL_3D || !view->GetRenderer()) continue;
      if (type != 0 && view->GetPipelineType() != type) continue;
      if (view->GetSliceOffset() != viewIndex) continue;
      // Registration comes before the actor is added: where it is refused, the view is left as it
      // is, with nothing added and no rendering.
      if (!lists->RegisterActor2D(item, actor, view)) continue;
      view->GetRenderer()->AddActor2D(actor);
      EnsureMeasureLabelBatchFor(view->GetRenderer(), actor);
      EnsureMeasureLineBatchFor(view->GetRenderer(), actor);
      view->SetNeedsRender();
      view->Render(false);
    }
  }
}

// An item without actors is passed over silently, as the result of ForEachActor is not used.
void MoveItemActor(CVisuManager* manager, CGraphicItem* item, const double point[3]) {
  ForEachActor(manager, item, [point](vtkActor2D* actor, const std::set<CPipelineWnd*>& views) {
    actor->GetPositionCoordinate()->SetValue(point[0], point[1], point[2]);
    for (CPipelineWnd* v : views) v->SetNeedsRender();
  });
}

bool PlaceLabelActor(CVisuManager* manager, CGraphicItem* label, const int offset[2]) {
  return ForEachActor(manager, label,
                      [label, offset](vtkActor2D* actor, const std::set<CPipelineWnd*>& views) {
                        vtkCoordinate* c = actor->GetPositionCoordinate();
                        // The offset is in pixels and only makes sense for an actor positioned in
                        // display coordinates, so others are left alone. They still count as found
                        // in the result.
                        if (c->GetCoordinateSystem() != VTK_DISPLAY) return;
                        c->SetValue(offset[0], offset[1], 0.0);
                        // The reference holds the anchor's position and the offset is added to it
                        // on screen. An anchor seen at pixel (100, 100) with the offset (-44, 4)
                        // puts the text at (56, 104), and the text follows the anchor when the
                        // view is zoomed or panned.
                        if (vtkCoordinate* reference = c->GetReferenceCoordinate())
                          reference->SetValue(label->position[0], label->position[1],
                                              label->position[2]);
                        for (CPipelineWnd* v : views) v->SetNeedsRender();
                      });
}

void RefreshMeasureActors(CVisuManager* manager, CMeasure2DDrawn* measure, CPipelineWnd* view) {
  if (!manager || !measure) return;
  auto items = measure->GetItems();
  for (int i = 0; items && items[i]; ++i)
    if (items[i]->kind == kItemPoint) MoveItemActor(manager, items[i], items[i]->position);
  // A null view is allowed: a length measure then picks the label's side from world positions.
  vtkRenderer* renderer = view ? view->GetRenderer() : nullptr;
  for (int label = 0; label < measure->GetLabelCount(); ++label) {
    CGraphicItem* anchor = measure->GetLabelItem(label);
    if (anchor == nullptr) continue;
    int offset[2] = {0, 0};
    measure->GetLabelOffset(label, renderer, view, offset);
    // One offset, worked out for the given view, goes to all actors of this label, including those
    // in other views.
    PlaceLabelActor(manager, anchor, offset);
  }
}

// All pointers are tested before the controller is reached, so ShowInView gets a real view and
// both maps. A null object fails the cast and gives false.
bool ShowMeasure2DInView(CVisuManager* manager, CGraphicObject* object, CPipelineWnd* view) {
  auto* measure = dynamic_cast<CMeasure2DDrawn*>(object);
  CGraphicObjectsLists* lists = ListsOf(manager);
  if (!measure || !lists || !view || view->GetPipelineType() == PL_3D) return false;
  if (view->GetPipelineType() != measure->GetPipelineType()) return false;
  Measure2DCtrl* ctrl = measure->GetEditController();
  Actor2DMap* actors = nullptr;
  Actor2DViewMap* views = nullptr;
  if (!ctrl || !lists->GetMeasureMaps(e_Measure2D, actors, views) || !actors || !views)
    return false;
  return ctrl->ShowInView(view, *actors, *views, lists->GetFamilyFlag(e_Measure2D));
}

void RefreshMeasure2DLabels(CVisuManager* manager, bool render) {
  CGraphicObjectsLists* lists = ListsOf(manager);
  if (!lists) return;
  GraphicObjectList measures;
  lists->GetItems(e_Measure2D, measures);
  std::vector<CPipelineWnd*> views;
  for (CGraphicObject* object : measures) {
    auto* measure = dynamic_cast<CMeasure2DDrawn*>(object);
    if (!measure) continue;
    measure->RefreshLabels();
    for (int label = 0; label < measure->GetLabelCount(); ++label)
      ForEachActor(manager, measure->GetLabelItem(label),
                   [&views](vtkActor2D*, const std::set<CPipelineWnd*>& shownIn) {
                     for (CPipelineWnd* v : shownIn) {
                       v->SetNeedsRender();
                       // A view is collected again for each label it shows, so the list is full of
                       // repeats. Sorting brings equal pointers together for unique to drop: a
                       // view showing six labels renders once, not six times.
                       views.push_back(v);
                     }
                   });
  }
  // Without render the views stay flagged, and drawing them is left to the caller.
  if (!render) return;
  std::sort(views.begin(), views.end());
  views.erase(std::unique(views.begin(), views.end()), views.end());
  for (CPipelineWnd* v : views) v->Render(false);
}

void RegisterMeasure2DKinds() {
  // A factory already set stays in place, which also makes a repeated call do nothing.
  if (HasMeasure2DFactory()) return;
  // Null can mean an unknown row or a measure whose parts could not be made, so the caller has to
  // test the result.
  SetMeasure2DFactory([](int row) -> CMeasure2D* {
    switch (row) {
      case e_Measure2D_Segment:
      case e_Measure2D_Polyline:
        return CMeasure2DPolyline::New(row);
      case e_Measure2D_Angle:
        return CMeasure2DAngle::New();
      default:
        return nullptr;
    }
  });
}
