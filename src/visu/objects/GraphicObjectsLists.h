// The registry of the graphic objects of one visualisation manager: the objects of each family,
// which toolkit prop or 2D actor shows which item in which view, the intersection state of each
// object with each 2D view and the family visibility flags; carries out the changes that touch
// every actor of an object or a family and reports the views to redraw.
#pragma once

#include <list>
#include <map>
#include <memory>
#include <vector>

#include "common/TwoWayMaps.h"

class CContextVolume;
class CGraphicItem;
class CGraphicObject;
class CIntersectionDashboard;
class CPipelineWnd;
class CVisuManager;
class vtkActor2D;
class vtkProp3D;

using GraphicObjectList = std::list<CGraphicObject*>;
using ViewList = std::vector<CPipelineWnd*>;
using PropMap = ZenaraDental::onetonmap<CGraphicItem*, vtkProp3D*>;
using PropViewMap = std::map<vtkProp3D*, CPipelineWnd*>;
using Actor2DMap = ZenaraDental::bimap<CGraphicItem*, vtkActor2D*>;
using Actor2DViewMap = ZenaraDental::ntonmap<vtkActor2D*, CPipelineWnd*>;

class CGraphicObjectsLists {
 public:
  explicit CGraphicObjectsLists(CVisuManager* manager);
  virtual ~CGraphicObjectsLists();
  CGraphicObjectsLists(const CGraphicObjectsLists&) = delete;
  CGraphicObjectsLists& operator=(const CGraphicObjectsLists&) = delete;

  // The lists own the objects they are given.
  void AddImplant(CGraphicObject* object);
  void AddMeasure2D(CGraphicObject* object);
  void AddMeasure3D(CGraphicObject* object);
  void AddResample(CGraphicObject* object);
  void AddRootCanal(CGraphicObject* object);
  // Only objects of type row 15.
  void AddSegmentation(CGraphicObject* object);

  bool GetItems(int row, GraphicObjectList& out) const;
  bool GetActiveObjects(int row, GraphicObjectList& out) const;
  bool GetTypeMaps(int row, PropMap*& props, PropViewMap*& views);
  bool GetMeasureMaps(int row, Actor2DMap*& actors, Actor2DViewMap*& views);
  bool GetTypeMapsOfItem(CGraphicItem* item, PropMap*& props, PropViewMap*& views);
  bool GetMeasureMapsOfItem(CGraphicItem* item, Actor2DMap*& actors, Actor2DViewMap*& views);
  bool IsFamilyInView(CPipelineWnd* view, int row) const;
  // Row 0 searches every family.
  CGraphicObject* FindObject(int id, int row) const;
  CGraphicItem* FindItemOfProp(vtkProp3D* prop) const;
  CGraphicItem* FindItemOfActor2D(vtkActor2D* actor) const;

  // Records the actors the manager made for an item (the 2D actor gets one reference here).
  bool RegisterProp(CGraphicItem* item, vtkProp3D* prop, CPipelineWnd* view);
  bool RegisterActor2D(CGraphicItem* item, vtkActor2D* actor, CPipelineWnd* view);

  void RemoveFromFamilyList(CGraphicObject* object, int row);
  void ClearFamily(int row);
  void GetFamilyFlags(std::map<int, bool>& out) const;
  bool GetFamilyFlag(int row) const;
  void ApplyContextFlags(CContextVolume* context);

  bool SetObjectColor(int id, int row, const double rgb[3], ViewList& views);
  bool SetObjectVisibility(int id, int row, bool visible, ViewList& views);
  bool SetFamilyVisibility(int row, bool visible, ViewList& views);
  void ShowObjectHandles(CGraphicObject* object, bool show, bool render);
  void ShowFamilyHandles(int row, bool show, ViewList& views);

  void RemoveObject(CGraphicObject* object, int row, ViewList& views);
  bool RemoveObjectById(int id, int row, ViewList& views);
  void DeleteFamily(int row, ViewList& views);
  void DeleteAll(ViewList& views);
  // Every actor of the family in one view leaves that view (the objects stay).
  void RemoveFamilyFromView(CPipelineWnd* view, int row, ViewList& views);

  CIntersectionDashboard* GetDashboard() const { return m_dashboard.get(); }
  CVisuManager* GetManager() const { return m_manager; }

 private:
  struct Family {
    GraphicObjectList objects;
    PropMap props;
    PropViewMap propViews;
  };
  Family* FamilyOf(int row);
  const Family* FamilyOf(int row) const;
  // Shows or hides the actors of one object's items by its family's rule.
  bool ApplyObjectVisibility(CGraphicObject* object, int family, bool visible, ViewList& views);
  void SetHandles(CGraphicObject* object, int family, bool show, bool onlyPoints, ViewList& views);
  // Steps 1 to 3 of a removal: every actor of the object leaves its views.
  void RemoveActors(CGraphicObject* object, int family, ViewList& views);

  CVisuManager* m_manager = nullptr;
  GraphicObjectList m_measures2D;
  Actor2DMap m_measure2DActors;
  Actor2DViewMap m_measure2DActorViews;
  std::map<int, Family> m_families;  // rows 6, 11, 12, 14, 15
  std::unique_ptr<CIntersectionDashboard> m_dashboard;
  std::map<int, bool> m_familyFlags;
};

// Null when the lists cannot be made.
CGraphicObjectsLists* CreateGraphicObjectsLists(CVisuManager* manager);
