// The edit controllers of the 2D measures: which actors a measure gets as its points are
// clicked, how they follow a dragged point, and how a whole measure is shown in a view. One
// controller per kind (distance, polyline, angle); each holds its measure, which owns it.
#pragma once

#include "visu/objects/GraphicObjectsLists.h"

class CGraphicItem;
class CMeasure2DDrawn;
class CPipeline2D;
class CPipelineWnd;
class CVisuManager;
class vtkRenderer;

class Measure2DCtrl {
 public:
  virtual ~Measure2DCtrl() = default;
  // A point clicked while the measure is drawn; true while the measure wants more points.
  virtual bool AddPoint(const double point[3], CVisuManager* manager, vtkRenderer* renderer,
                        CPipelineWnd* view) = 0;
  // Point item `item` was dragged to `point`: values, handle and label follow; false when the
  // label could not be placed.
  virtual bool MovePoint(const double point[3], CVisuManager* manager, CGraphicItem* item,
                         CPipelineWnd* view) = 0;
  virtual void Refresh() {}
  // The measure was finished by a double click.
  virtual void EndCreation(CVisuManager*) {}
  // Makes and registers the actors the view lacks; false for a view of another index or an
  // actor that cannot be made.
  virtual bool ShowInView(CPipelineWnd* view, Actor2DMap& actors, Actor2DViewMap& views,
                          bool visible);

 protected:
  explicit Measure2DCtrl(CMeasure2DDrawn* measure) : m_measure(measure) {}
  // The new point's handle (and with the first point the line) made and registered.
  CGraphicItem* AddPointWithMarker(const double point[3], CVisuManager* manager,
                                   CPipelineWnd* view);
  void MakeLabelActor(int label, CVisuManager* manager, vtkRenderer* renderer,
                      CPipelineWnd* view);
  // Anchor of label `label` onto point `point` and its actor placed for `view`.
  bool PlaceLabel(int label, int point, CVisuManager* manager, CPipelineWnd* view);

  CMeasure2DDrawn* m_measure;  // not owned
};

// Two-point distance: complete at the second point, one label.
class Segment2DController : public Measure2DCtrl {
 public:
  explicit Segment2DController(CMeasure2DDrawn* measure) : Measure2DCtrl(measure) {}
  bool AddPoint(const double point[3], CVisuManager* manager, vtkRenderer* renderer,
                CPipelineWnd* view) override;
  bool MovePoint(const double point[3], CVisuManager* manager, CGraphicItem* item,
                 CPipelineWnd* view) override;
};

// Polyline: never complete by its point count (a double click ends it); the segment labels
// appear from the third point on.
class Polyline2DController : public Segment2DController {
 public:
  explicit Polyline2DController(CMeasure2DDrawn* measure) : Segment2DController(measure) {}
  bool AddPoint(const double point[3], CVisuManager* manager, vtkRenderer* renderer,
                CPipelineWnd* view) override;
};

// Angle: complete at the third point with its label and its arc.
class Angle2DController : public Measure2DCtrl {
 public:
  explicit Angle2DController(CMeasure2DDrawn* measure) : Measure2DCtrl(measure) {}
  bool AddPoint(const double point[3], CVisuManager* manager, vtkRenderer* renderer,
                CPipelineWnd* view) override;
  bool MovePoint(const double point[3], CVisuManager* manager, CGraphicItem* item,
                 CPipelineWnd* view) override;
};
