// The actors that show graphic objects in the views of the manager's layouts: the surfaces and
// axes in the 3D views, the sections of the surfaces in the 2D views.
#pragma once

class CGraphicObject;
class CPipelineWnd;
class CVisuLayout;
class CVisuManager;

// Every layout whose flag allows the object's family gets its actors.
void AddObjectActors(CVisuManager* manager, CGraphicObject* object);
// Actors of one object in one view (nothing when the view already has them).
void AddObjectActorsToView(CVisuManager* manager, CGraphicObject* object, CPipelineWnd* view);
// The actors an object already has in a view follow its present geometry: sections are cut
// again, handles are placed at their items' positions. A canal's point handle shows only near
// the view's slice.
void UpdateObjectActorsInView(CVisuManager* manager, CGraphicObject* object, CPipelineWnd* view);
// Family 0: every family the layout allows.
void AddGraphicObjectsToLayout(CVisuManager* manager, CVisuLayout* layout, int family,
                               bool render);
void RemoveGraphicObjectsFromLayout(CVisuManager* manager, CVisuLayout* layout, int family,
                                    bool render);
// Deletes the family's objects (row 0: every family) with their actors.
bool DeleteGraphicObjects(CVisuManager* manager, int row, bool render);
