// The 2D actors that show a 2D measure (segment, polyline, angle) in a 2D view: a glyph per
// point, the line through the points and the text labels, made when the user adds a point and
// when a view must show a measure that it does not show yet.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include <vtkSmartPointer.h>

#include "visu/objects/GraphicObjectsLists.h"

class CGraphicItem;
class CGraphicObject;
class CPipelineWnd;
class vtkActor2D;
class vtkMapper2D;
class vtkPolyDataMapper2D;
class vtkRenderer;

// What the actors read of a measure; the 2D measure graphic object implements it.
class IMeasure2DActorSource {
 public:
  virtual ~IMeasure2DActorSource() = default;
  // The graphic object behind the measure: its items and its visible flag.
  virtual CGraphicObject* GetMeasureObject() = 0;
  virtual int GetPointCount() = 0;
  // Split-view offset of the view the measure was drawn in.
  virtual int GetSliceOffset() = 0;
  // The mapper shared by the point glyphs, the mapper of the line and the line's item.
  virtual vtkPolyDataMapper2D* GetPointGlyphMapper() = 0;
  virtual vtkPolyDataMapper2D* GetLineMapper() = 0;
  virtual CGraphicItem* GetLineItem() = 0;
  // Adds a point at the world position; its new item (visible flag cleared), null when none.
  virtual CGraphicItem* AddPointItem(const double world[3]) = 0;
  // Pixel offset of a label from its point for that renderer and view; stored with the label.
  virtual void ComputeLabelOffset(int label, vtkRenderer* renderer, CPipelineWnd* view,
                                  int offset[2]) = 0;
  virtual CGraphicItem* GetLabelItem(int label) = 0;
  virtual vtkMapper2D* GetLabelMapper(int label) = 0;
  // The arc between the legs of an angle; null for kinds without one.
  virtual vtkPolyDataMapper2D* GetArcMapper() { return nullptr; }
};

// An actor with the item it shows; two nulls when nothing was made. The pair holds one
// reference to the actor.
using MeasureActor2D = std::pair<vtkSmartPointer<vtkActor2D>, CGraphicItem*>;

// Adds a point to the measure and makes its glyph actor, placed in world coordinates.
MeasureActor2D CreatePointActor(IMeasure2DActorSource* measure, const double world[3]);
// The actor of a label, placed at its pixel offset from the label item's world position.
MeasureActor2D CreateLabelActor(int label, IMeasure2DActorSource* measure, vtkRenderer* renderer,
                                CPipelineWnd* view);

// Receives a new actor with its item and the slice offset of the view it was made in
// (the visualisation manager's UpdateActor2D).
using Actor2DUpdate = std::function<void(vtkActor2D*, CGraphicItem*, int)>;
// A point actor for the new point, handed over; with the measure's first point the line's
// actor as well. Returns the point's actor.
MeasureActor2D CreateActorsForNewPoint(IMeasure2DActorSource* measure, const double world[3],
                                       const Actor2DUpdate& update, CPipelineWnd* view);
template <class Manager>
MeasureActor2D CreateActorsForNewPoint(IMeasure2DActorSource* measure, const double world[3],
                                       Manager* manager, CPipelineWnd* view) {
  return CreateActorsForNewPoint(
      measure, world,
      [manager](vtkActor2D* actor, CGraphicItem* item, int offset) {
        manager->UpdateActor2D(actor, item, offset);
      },
      view);
}

// Takes the actors out of the renderer, releasing their graphics resources, in one pass over the
// renderer's props; actors the renderer does not hold are passed over.
void RemoveActorsFromRenderer(vtkRenderer* renderer, const std::vector<vtkActor2D*>& actors);

// Gives every item of the measure an actor in the view (making the missing ones, recorded in
// `actors`, which keeps one reference to each) and records the view of each actor in `views`.
// False when the view shows another split offset than the measure's, or an actor cannot be made.
bool SyncMeasureActors(IMeasure2DActorSource* measure, CPipelineWnd* view, Actor2DMap& actors,
                       Actor2DViewMap& views, bool show);
