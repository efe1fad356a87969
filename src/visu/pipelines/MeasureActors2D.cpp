#include "visu/pipelines/MeasureActors2D.h"

#include <memory>
#include <set>
#include <unordered_set>

#include <vtkActor2D.h>
#include <vtkCoordinate.h>
#include <vtkNew.h>
#include <vtkPolyDataMapper2D.h>
#include <vtkPropCollection.h>
#include <vtkProperty2D.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>

#include "visu/objects/GraphicItem.h"
#include "visu/objects/GraphicObject.h"
#include "visu/pipelines/MeasureLabelBatch.h"
#include "visu/pipelines/MeasureLineBatch.h"
#include "visu/pipelines/PipelineWnd.h"
#include "visu/pipelines/VertexBufferTable.h"

namespace {

vtkSmartPointer<vtkActor2D> NewActor() { return vtkSmartPointer<vtkActor2D>::New(); }

void PlaceInWorld(vtkActor2D* actor, const double world[3]) {
  vtkCoordinate* c = actor->GetPositionCoordinate();
  c->SetCoordinateSystemToWorld();
  c->SetValue(world[0], world[1], world[2]);
}

// A label sits at a pixel offset from its point: display coordinates relative to a world
// reference coordinate, so it follows the point under zoom and pan.
void PlaceLabel(vtkActor2D* actor, const double world[3], const int offset[2]) {
  vtkNew<vtkCoordinate> reference;
  reference->SetCoordinateSystemToWorld();
  reference->SetValue(world[0], world[1], world[2]);
  vtkCoordinate* c = actor->GetPositionCoordinate();
  c->SetCoordinateSystemToDisplay();
  c->SetValue(offset[0], offset[1], 0.0);
  c->SetReferenceCoordinate(reference);
}

// A renderer's own AddActor2D first looks for the prop among all the renderer's props: the actors
// of thousands of measures added one by one cost the square of their number. A prop lists the
// renderers that hold it as its consumers (as short a list as the views that show it), which
// tells the same at once.
void AddToRenderer(vtkRenderer* renderer, vtkActor2D* actor) {
  if (renderer == nullptr || actor == nullptr || actor->IsConsumer(renderer)) return;
  renderer->GetViewProps()->AddItem(actor);
  actor->AddConsumer(renderer);
  EnsureMeasureLabelBatchFor(renderer, actor);
  EnsureMeasureLineBatchFor(renderer, actor);
}

}  // namespace

void RemoveActorsFromRenderer(vtkRenderer* renderer, const std::vector<vtkActor2D*>& actors) {
  if (renderer == nullptr || actors.empty()) return;
  // The renderer's own RemoveActor2D looks for each prop through all the renderer's props, twice:
  // the actors of thousands of measures removed one by one cost the square of their number. One
  // pass sorts the props into those that go and those that stay.
  const std::unordered_set<vtkProp*> going(actors.begin(), actors.end());
  vtkPropCollection* props = renderer->GetViewProps();
  std::vector<vtkSmartPointer<vtkProp>> kept, gone;
  vtkCollectionSimpleIterator it;
  props->InitTraversal(it);
  while (vtkProp* prop = props->GetNextProp(it)) (going.count(prop) ? gone : kept).emplace_back(prop);
  if (gone.empty()) return;
  vtkWindow* window = renderer->GetVTKWindow();
  if (window) window->MakeCurrent();
  ForgetVertexBuffers(window);
  for (vtkProp* prop : gone) {
    prop->ReleaseGraphicsResources(window);
    prop->RemoveConsumer(renderer);
  }
  props->RemoveAllItems();
  for (vtkProp* prop : kept) props->AddItem(prop);
  // The renderer's list of 2D actors is made again from its props.
  renderer->GetActors2D();
}

MeasureActor2D CreatePointActor(IMeasure2DActorSource* measure, const double world[3]) {
  if (measure == nullptr || world == nullptr) return {};
  CGraphicItem* item = measure->AddPointItem(world);
  if (item == nullptr) return {};
  vtkSmartPointer<vtkActor2D> actor = NewActor();
  if (!actor) return {};
  actor->SetMapper(measure->GetPointGlyphMapper());
  PlaceInWorld(actor, world);
  return {actor, item};
}

MeasureActor2D CreateLabelActor(int label, IMeasure2DActorSource* measure, vtkRenderer* renderer,
                                CPipelineWnd* view) {
  if (measure == nullptr) return {};
  CGraphicItem* item = measure->GetLabelItem(label);
  if (item == nullptr) return {};
  vtkSmartPointer<vtkActor2D> actor = NewActor();
  if (!actor) return {};
  actor->SetMapper(measure->GetLabelMapper(label));
  int offset[2] = {0, 0};
  measure->ComputeLabelOffset(label, renderer, view, offset);
  PlaceLabel(actor, item->position, offset);
  return {actor, item};
}

MeasureActor2D CreateActorsForNewPoint(IMeasure2DActorSource* measure, const double world[3],
                                       const Actor2DUpdate& update, CPipelineWnd* view) {
  MeasureActor2D point = CreatePointActor(measure, world);
  const int offset = view ? view->GetSliceOffset() : 0;
  if (point.first && point.second && update) update(point.first, point.second, offset);
  if (measure != nullptr && measure->GetPointCount() == 1 && update) {
    // The line's actor is made with the first point; it stays empty until the second.
    vtkSmartPointer<vtkActor2D> line = NewActor();
    if (line) {
      line->SetMapper(measure->GetLineMapper());
      update(line, measure->GetLineItem(), offset);
    }
  }
  return point;
}

bool SyncMeasureActors(IMeasure2DActorSource* measure, CPipelineWnd* view, Actor2DMap& actors,
                       Actor2DViewMap& views, bool show) {
  if (measure == nullptr || view == nullptr) return false;
  if (view->GetSliceOffset() != measure->GetSliceOffset()) return false;
  CGraphicObject* object = measure->GetMeasureObject();
  if (object == nullptr) return false;
  vtkRenderer* renderer = view->GetRenderer();
  std::unique_ptr<CGraphicItem*[]> items = object->GetItems();
  if (!items) return true;
  for (CGraphicItem** it = items.get(); *it != nullptr; ++it) {
    CGraphicItem* item = *it;
    vtkActor2D* actor = nullptr;
    std::set<vtkActor2D*> existing;
    if (actors.Find(item, existing)) {
      actor = *existing.begin();
    } else {
      vtkSmartPointer<vtkActor2D> made = NewActor();
      if (!made) return false;
      const bool visible = object->IsVisible() && show && item->shown != 0;
      made->SetVisibility(visible);
      made->SetPickable(visible);
      vtkMapper2D* mapper = nullptr;
      switch (item->kind) {
        case kItemPoint:
          mapper = measure->GetPointGlyphMapper();
          PlaceInWorld(made, item->position);
          break;
        case kItemLine:
          mapper = measure->GetLineMapper();
          break;
        case kItemLabel: {
          // A segment shows its length alone: no label beyond the first.
          if (measure->GetPointCount() == 2 && item->index != 0) continue;
          mapper = measure->GetLabelMapper(item->index);
          int offset[2] = {0, 0};
          measure->ComputeLabelOffset(item->index, renderer, view, offset);
          PlaceLabel(made, item->position, offset);
          made->PickableOff();
          break;
        }
        case kItemArc:
          mapper = measure->GetArcMapper();
          made->PickableOff();
          break;
        default:
          // Other kinds draw nothing of their own but keep their place in the relations.
          break;
      }
      made->SetMapper(mapper);
      made->GetProperty()->SetColor(item->color[0], item->color[1], item->color[2]);
      AddToRenderer(renderer, made);
      if (!actors.Insert(item, made)) continue;
      made->Register(nullptr);  // the relation's reference
      actor = made;
    }
    actor->GetProperty()->SetColor(item->color[0], item->color[1], item->color[2]);
    AddToRenderer(renderer, actor);
    view->SetNeedsRender();
    views.Insert(actor, view);
  }
  return true;
}
