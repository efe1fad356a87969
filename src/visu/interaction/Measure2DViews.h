// The manager's side of the 2D measures: registering their actors in every view that shows the
// measure, moving handle and label actors, refreshing a measure's actors after it moved, its
// labels after a change of unit, and making the measure kinds for the object lists.
#pragma once

class CGraphicItem;
class CGraphicObject;
class CMeasure2DDrawn;
class CPipelineWnd;
class CVisuManager;
class vtkActor2D;

// Colours the actor from its item, records it and adds it to the main renderer of every view
// (of every layout showing 2D measures) whose type is the measure's and whose index is
// `viewIndex`; those views render.
void UpdateActor2D(CVisuManager* manager, vtkActor2D* actor, CGraphicItem* item, int viewIndex);
// Every actor of a handle item placed at `point` (world); their views are flagged for rendering.
void MoveItemActor(CVisuManager* manager, CGraphicItem* item, const double point[3]);
// Every actor of a label item: the pixel offset from its anchor; false when it has none.
bool PlaceLabelActor(CVisuManager* manager, CGraphicItem* label, const int offset[2]);
// Handles and labels of the whole measure follow its points (after a translation); `view`
// gives the renderer the label offsets are computed in.
void RefreshMeasureActors(CVisuManager* manager, CMeasure2DDrawn* measure, CPipelineWnd* view);
// The measure's actors in one view (nothing for other kinds of object or of view).
bool ShowMeasure2DInView(CVisuManager* manager, CGraphicObject* object, CPipelineWnd* view);
// Every 2D measure's labels in the current unit; with render, the views showing them render.
void RefreshMeasure2DLabels(CVisuManager* manager, bool render);
// Lets the object lists make distances, polylines and angles (kept when one is set already).
void RegisterMeasure2DKinds();
