// The actors that show graphic objects in the views of the manager's layouts: the surfaces and
// axes in the 3D views, the sections of the surfaces in the 2D views.
#pragma once

#include <vector>

class CGraphicItem;
class CGraphicObject;
class CPipelineWnd;
class CVisuLayout;
class CVisuManager;
class vtkProp3D;

// Every layout whose flag allows the object's family gets its actors.
void AddObjectActors(CVisuManager* manager, CGraphicObject* object);
// Actors of one object in one view (nothing when the view already has them).
void AddObjectActorsToView(CVisuManager* manager, CGraphicObject* object, CPipelineWnd* view);
// The actors an object already has in a view follow its present geometry: sections are cut
// again, handles are placed at their items' positions. A canal's point handle shows only near
// the view's slice.
void UpdateObjectActorsInView(CVisuManager* manager, CGraphicObject* object, CPipelineWnd* view);
// The panoramic surface moved (a new offset): the sections of the implants, root canals and
// segmentations in the panoramic views of the layouts that show them are cut again, and those
// views rendered.
void RefreshPanoramicSections(CVisuManager* manager);
// Family 0: every family the layout allows.
void AddGraphicObjectsToLayout(CVisuManager* manager, CVisuLayout* layout, int family,
                               bool render);
// From `views` only when given (the members of a split that goes), else from every view of the
// layout.
void RemoveGraphicObjectsFromLayout(CVisuManager* manager, CVisuLayout* layout, int family,
                                    bool render,
                                    const std::vector<CPipelineWnd*>* views = nullptr);
// Deletes the family's objects (row 0: every family) with their actors.
bool DeleteGraphicObjects(CVisuManager* manager, int row, bool render);

// The actors of one item, in every view of every layout that allows its family (views that
// show it already are left alone).
void AddItemActors(CVisuManager* manager, CGraphicItem* item);
// Every actor of one item leaves its view; the views are appended to `views`.
void RemoveItemActors(CVisuManager* manager, CGraphicItem* item, std::vector<CPipelineWnd*>& views);
// The item's (or the whole object's) actors made again where they are: markers follow their
// item's position.
void UpdateItemActors(CVisuManager* manager, CGraphicItem* item, bool render);
void UpdateObjectActors(CVisuManager* manager, CGraphicObject* object, bool render);
// Renders every view that shows objects of the family.
void RenderFamilyViews(CVisuManager* manager, int family);
// Whether a root canal's point may show over a view: always in a 3D view; over a 2D view only
// where it lies on the shown slice (within one unit of it), inside the image.
bool CanalPointShownIn(CVisuManager* manager, CPipelineWnd* view, CGraphicItem* item);
// A scene (voxel) point, `spacing` millimetres per voxel, in the panoramic view: position along
// the curve, height and depth across the panoramic surface (millimetres); false for another
// view or without panoramic geometry.
bool PanoramicPosition(CPipelineWnd* view, const double spacing[3], const double* position,
                       double out[3]);
// Gives an actor of scene (voxel) geometry the transform that draws it over a 2D view.
bool PlaceOverlayActor(CVisuManager* manager, CPipelineWnd* view, vtkProp3D* actor);
