/*
 * Keeps the graphic objects in lists by family, owns them, and links their items to the VTK props
 * that draw them and the views that show those props. 2D measures have their own list and actor
 * maps, where one actor may be shared by several views; the other families tie a prop to a single
 * view. Callers add objects and register their props, then change visibility, colour or handles;
 * these calls walk an object's items through the maps and append the touched views to a list.
 * Removal takes the actors out of the renderers first, because the maps are keyed by items that
 * are looked up through the object.
 */
#include "visu/objects/GraphicObjectsLists.h"

#include <algorithm>
#include <new>
#include <set>

#include <vtkActor.h>
#include <vtkActor2D.h>
#include <vtkProp3D.h>
#include <vtkProperty.h>
#include <vtkProperty2D.h>
#include <vtkRenderer.h>

#include "visu/core/CContextVolume.h"
#include "visu/core/CVisuManager.h"
#include "visu/core/VisuObserver.h"
#include "visu/objects/GraphicItem.h"
#include "visu/objects/GraphicObject.h"
#include "visu/objects/Implant.h"
#include "visu/objects/IntersectionDashboard.h"
#include "visu/objects/ObjectActors.h"
#include "visu/objects/RootCanal.h"
#include "visu/pipelines/MeasureActors2D.h"
#include "visu/pipelines/PipelineWnd.h"
#include "visu/pipelines/VisuTypes.h"

namespace {

// The families that get an entry in m_families. 2D measures are absent, so FamilyOf returns null
// for them and callers must handle them beforehand.
constexpr int kPropFamilies[] = {e_Measure3D, e_Resample, e_Implant, e_RootCanal, e_Segmentation};

// Copies the item pointers up to the null that ends the object's array, so callers can use a range
// loop. A null object or a missing array gives an empty list.
struct ItemArray {
  explicit ItemArray(CGraphicObject* object) {
    if (object == nullptr) return;
    auto items = object->GetItems();
    if (!items) return;
    for (int i = 0; items[i] != nullptr; ++i) list.push_back(items[i]);
  }
  std::vector<CGraphicItem*> list;
};

// The same view can be appended many times, once per changed prop; callers that render from the
// list pass it through SortUnique first.
void Report(CPipelineWnd* view, ViewList& views) {
  if (view == nullptr) return;
  view->SetNeedsRender();
  views.push_back(view);
}

// Show: visible and pickable; hide: neither. True when something changed.
bool SetShown(vtkProp* prop, bool show, bool pickable = true) {
  if (prop == nullptr) return false;
  const int vis = show ? 1 : 0;
  // Hiding always clears picking too. Shown with pickable false gives visibility 1 and pick 0;
  // hidden with pickable true gives 0 and 0.
  const int pick = show && pickable ? 1 : 0;
  if (prop->GetVisibility() == vis && prop->GetPickable() == pick) return false;
  prop->SetVisibility(vis);
  prop->SetPickable(pick);
  return true;
}

// std::unique only drops neighbouring duplicates, hence the sort: {B, A, B} becomes {A, B, B},
// then {A, B}. The order is by address and means nothing else.
void SortUnique(ViewList& views) {
  std::sort(views.begin(), views.end());
  views.erase(std::unique(views.begin(), views.end()), views.end());
}

}  // namespace

CGraphicObjectsLists* CreateGraphicObjectsLists(CVisuManager* manager) {
  return new (std::nothrow) CGraphicObjectsLists(manager);
}

CGraphicObjectsLists::CGraphicObjectsLists(CVisuManager* manager)
    : m_manager(manager), m_dashboard(std::make_unique<CIntersectionDashboard>()) {
  // Indexing creates the empty entry. FindItemOfProp reads the map with at(), which would throw
  // for a family without one.
  for (int row : kPropFamilies) m_families[row];
  for (int row : kGraphicObjectFamilies) m_familyFlags[row] = true;
}

// The lists own their objects, so a pointer handed to an Add method must not be deleted elsewhere.
CGraphicObjectsLists::~CGraphicObjectsLists() {
  for (CGraphicObject* o : m_measures2D) delete o;
  for (auto& f : m_families)
    for (CGraphicObject* o : f.second.objects) delete o;
  m_measure2DActors.ReleaseAndClear();
}

// Accepts an object type or a family, since the row is mapped to its family before the lookup.
CGraphicObjectsLists::Family* CGraphicObjectsLists::FamilyOf(int row) {
  auto it = m_families.find(GetGraphicObjectFamily(row));
  return it == m_families.end() ? nullptr : &it->second;
}
const CGraphicObjectsLists::Family* CGraphicObjectsLists::FamilyOf(int row) const {
  auto it = m_families.find(GetGraphicObjectFamily(row));
  return it == m_families.end() ? nullptr : &it->second;
}

void CGraphicObjectsLists::AddImplant(CGraphicObject* o) { m_families[e_Implant].objects.push_back(o); }
void CGraphicObjectsLists::AddMeasure2D(CGraphicObject* o) { m_measures2D.push_back(o); }
void CGraphicObjectsLists::AddMeasure3D(CGraphicObject* o) {
  m_families[e_Measure3D].objects.push_back(o);
}
void CGraphicObjectsLists::AddResample(CGraphicObject* o) {
  m_families[e_Resample].objects.push_back(o);
}
void CGraphicObjectsLists::AddRootCanal(CGraphicObject* o) {
  m_families[e_RootCanal].objects.push_back(o);
}
// Unlike the other Add methods this one filters: a null or an object of another type is not
// stored, and its ownership then stays with the caller.
void CGraphicObjectsLists::AddSegmentation(CGraphicObject* o) {
  if (o && o->GetType() == e_Segmentation) m_families[e_Segmentation].objects.push_back(o);
}

// Hands out a copy of the list, so the caller may remove objects from the family while walking it.
// The pointers themselves are still owned here.
bool CGraphicObjectsLists::GetItems(int row, GraphicObjectList& out) const {
  const int family = GetGraphicObjectFamily(row);
  if (family == e_Measure2D) {
    out = m_measures2D;
    return true;
  }
  const Family* f = FamilyOf(row);
  if (f == nullptr || row == 0) return false;
  out = f->objects;
  return true;
}

// Appends to `out` without clearing it, whereas GetItems replaces the content.
bool CGraphicObjectsLists::GetActiveObjects(int row, GraphicObjectList& out) const {
  GraphicObjectList all;
  if (!GetItems(row, all)) return false;
  for (CGraphicObject* o : all)
    if (o->IsActive()) out.push_back(o);
  return true;
}

// The result is true even when the row has no prop maps; both pointers are then null, so callers
// must test the pointers and not the result.
bool CGraphicObjectsLists::GetTypeMaps(int row, PropMap*& props, PropViewMap*& views) {
  Family* f = row == 0 ? nullptr : FamilyOf(row);
  props = f ? &f->props : nullptr;
  views = f ? &f->propViews : nullptr;
  return true;
}

// As with GetTypeMaps, true says nothing about the maps: for a row outside the 2D measures both
// pointers come back null.
bool CGraphicObjectsLists::GetMeasureMaps(int row, Actor2DMap*& actors, Actor2DViewMap*& views) {
  const bool measures = row != 0 && GetGraphicObjectFamily(row) == e_Measure2D;
  actors = measures ? &m_measure2DActors : nullptr;
  views = measures ? &m_measure2DActorViews : nullptr;
  return true;
}

bool CGraphicObjectsLists::GetTypeMapsOfItem(CGraphicItem* item, PropMap*& props,
                                             PropViewMap*& views) {
  if (item == nullptr || item->owner == nullptr) return false;
  return GetTypeMaps(item->owner->GetType(), props, views);
}

bool CGraphicObjectsLists::GetMeasureMapsOfItem(CGraphicItem* item, Actor2DMap*& actors,
                                                Actor2DViewMap*& views) {
  if (item == nullptr || item->owner == nullptr) return false;
  return GetMeasureMaps(item->owner->GetType(), actors, views);
}

bool CGraphicObjectsLists::IsFamilyInView(CPipelineWnd* view, int row) const {
  const Family* f = row == 0 ? nullptr : FamilyOf(row);
  if (f == nullptr) return false;
  for (const auto& entry : f->propViews)
    if (entry.second == view) return true;
  return false;
}

// Row 0 searches every family in the order of kGraphicObjectFamilies and the first matching id
// wins. Another row is reduced to its family, so the object found may be of a different type
// within that family.
CGraphicObject* CGraphicObjectsLists::FindObject(int id, int row) const {
  for (int family : kGraphicObjectFamilies) {
    if (row != 0 && GetGraphicObjectFamily(row) != family) continue;
    GraphicObjectList objects;
    if (!GetItems(family, objects)) continue;
    for (CGraphicObject* o : objects)
      if (o->GetId() == id) return o;
  }
  return nullptr;
}

CGraphicItem* CGraphicObjectsLists::FindItemOfProp(vtkProp3D* prop) const {
  for (int row : kPropFamilies) {
    CGraphicItem* item = nullptr;
    if (m_families.at(row).props.FindKey(prop, item)) return item;
  }
  return nullptr;
}

CGraphicItem* CGraphicObjectsLists::FindItemOfActor2D(vtkActor2D* actor) const {
  CGraphicItem* item = nullptr;
  return m_measure2DActors.FindKey(actor, item) ? item : nullptr;
}

// An item may own several props, but a prop has one view: the assignment to propViews replaces an
// earlier one. The view is recorded only after the insertion succeeded, so a refused prop leaves
// no stray entry.
bool CGraphicObjectsLists::RegisterProp(CGraphicItem* item, vtkProp3D* prop, CPipelineWnd* view) {
  if (item == nullptr || item->owner == nullptr || prop == nullptr) return false;
  Family* f = FamilyOf(item->owner->GetType());
  if (f == nullptr || !f->props.Insert(item, prop)) return false;
  f->propViews[prop] = view;
  return true;
}

// An item keeps the first actor registered for it. Registering actor A in view V1 and then B in V2
// stores the pairs A-V1 and A-V2; B is not stored. The reference is taken only on that first
// registration and is given back by the Delete() in RemoveActors.
bool CGraphicObjectsLists::RegisterActor2D(CGraphicItem* item, vtkActor2D* actor,
                                           CPipelineWnd* view) {
  if (item == nullptr || actor == nullptr) return false;
  std::set<vtkActor2D*> existing;
  if (!m_measure2DActors.Find(item, existing)) {
    if (!m_measure2DActors.Insert(item, actor)) return false;
    actor->Register(nullptr);
  }
  m_measure2DActorViews.Insert(*(existing.empty() ? &actor : &*existing.begin()), view);
  return true;
}

// Only unlinks the pointer; the object is neither deleted nor are its actors touched. remove()
// drops all equal entries, so an object added twice leaves no dangling pointer behind.
void CGraphicObjectsLists::RemoveFromFamilyList(CGraphicObject* object, int row) {
  if (GetGraphicObjectFamily(row) == e_Measure2D) {
    m_measures2D.remove(object);
  } else if (Family* f = FamilyOf(row)) {
    f->objects.remove(object);
  }
}

// Deletes the objects but leaves their props in the maps and renderers, so RemoveActors has to run
// for each object beforehand, as DeleteFamily does.
void CGraphicObjectsLists::ClearFamily(int row) {
  GraphicObjectList* list = nullptr;
  if (GetGraphicObjectFamily(row) == e_Measure2D)
    list = &m_measures2D;
  else if (Family* f = FamilyOf(row))
    list = &f->objects;
  if (list == nullptr) return;
  GraphicObjectList doomed;
  // The member list is emptied before the first delete, so a lookup made during the loop cannot
  // meet an object already destroyed.
  doomed.swap(*list);
  for (CGraphicObject* o : doomed) {
    m_dashboard->RemoveObject(o);
    delete o;
  }
}

void CGraphicObjectsLists::GetFamilyFlags(std::map<int, bool>& out) const {
  if (&out != &m_familyFlags) out = m_familyFlags;
}

// A family without a flag counts as visible.
bool CGraphicObjectsLists::GetFamilyFlag(int row) const {
  auto it = m_familyFlags.find(GetGraphicObjectFamily(row));
  return it == m_familyFlags.end() ? true : it->second;
}

// Takes over the context's flags and notifies the observer, but changes no actor;
// SetFamilyVisibility is what applies a flag to the props.
void CGraphicObjectsLists::ApplyContextFlags(CContextVolume* context) {
  if (context == nullptr) return;
  for (auto& entry : m_familyFlags) {
    entry.second = context->GetFamilyFlag(entry.first);
    CVisuObserver::GetInstance()->NotifyGraphicObjectsVisibility(entry.first, entry.second);
  }
}

// Sets the props of one object and appends the views where something changed. `family` must
// already be a family, not an object type. True means the object could be handled, not that a prop
// changed.
bool CGraphicObjectsLists::ApplyObjectVisibility(CGraphicObject* object, int family, bool visible,
                                                 ViewList& views) {
  ItemArray items(object);
  if (family == e_Measure2D) {
    for (CGraphicItem* item : items.list) {
      std::set<vtkActor2D*> actors;
      if (!m_measure2DActors.Find(item, actors)) continue;
      // Only points and labels obey item->shown here. With visible true, a label whose shown is 0
      // gives show false, while an item of another kind with shown 0 still appears.
      const bool show = visible && !((item->kind == kItemPoint || item->kind == kItemLabel) &&
                                     item->shown == 0);
      for (vtkActor2D* actor : actors) {
        if (!SetShown(actor, show)) continue;
        std::set<CPipelineWnd*> shownIn;
        m_measure2DActorViews.Find(actor, shownIn);
        for (CPipelineWnd* v : shownIn) Report(v, views);
      }
    }
    return true;
  }
  Family* f = FamilyOf(family);
  if (f == nullptr) return false;
  const bool implant = family == e_Implant;
  if (implant && dynamic_cast<CImplant*>(object) == nullptr) return false;
  const bool canal = family == e_RootCanal;
  if (canal && dynamic_cast<CRootCanal*>(object) == nullptr) return false;
  for (CGraphicItem* item : items.list) {
    // Handles switched off through SetHandles have shown 0 and must not come back when the object
    // is made visible.
    if (item->shown == 0) continue;
    std::set<vtkProp3D*> props;
    f->props.Find(item, props);
    for (vtkProp3D* prop : props) {
      // count() is asked first because operator[] would insert a null view for a prop that has
      // none.
      CPipelineWnd* view = f->propViews.count(prop) ? f->propViews[prop] : nullptr;
      bool show = visible, pickable = true;
      // Implant handles appear in a 2D view only where the dashboard has a non-zero state for the
      // object; 3D views show them regardless. The axis is drawn but never pickable, so it cannot
      // catch a click.
      if (implant && visible &&
          (item->kind == kItemPoint || item->kind == kItemHandle || item->kind == kItemAxis)) {
        show = view == nullptr || view->GetPipelineType() == PL_3D ||
               m_dashboard->GetState(object, view) != 0;
        pickable = item->kind != kItemAxis;
      }
      if (canal && visible && item->kind == kItemPoint) {
        // A canal point shows over a 2D view only on the slice it lies on; the 3D views keep
        // theirs as they are.
        if (view == nullptr || view->GetPipelineType() == PL_3D) continue;
        show = CanalPointShownIn(m_manager, view, item);
      }
      if (SetShown(prop, show, pickable)) Report(view, views);
    }
  }
  return true;
}

// The object's own flag is stored even while its family is hidden; the props are then left alone,
// and SetFamilyVisibility reads the flag when the family is shown again. That case also returns
// true.
bool CGraphicObjectsLists::SetObjectVisibility(int id, int row, bool visible, ViewList& views) {
  CGraphicObject* object = FindObject(id, row);
  if (object == nullptr) return false;
  object->SetVisible(visible);
  const int family = GetGraphicObjectFamily(object->GetType());
  if (!GetFamilyFlag(family)) return true;
  return ApplyObjectVisibility(object, family, visible, views);
}

// Objects hidden individually are skipped, so showing the family does not reveal them. The flag
// goes to the context as well as to this class, which keeps both in step.
bool CGraphicObjectsLists::SetFamilyVisibility(int row, bool visible, ViewList& views) {
  const int family = GetGraphicObjectFamily(row);
  if (row == 0 || m_familyFlags.count(family) == 0) return false;
  if (m_manager && m_manager->GetContext()) m_manager->GetContext()->SetFamilyFlag(family, visible);
  m_familyFlags[family] = visible;
  GraphicObjectList objects;
  GetItems(family, objects);
  for (CGraphicObject* o : objects)
    if (o->IsVisible()) ApplyObjectVisibility(o, family, visible, views);
  return true;
}

bool CGraphicObjectsLists::SetObjectColor(int id, int row, const double rgb[3], ViewList& views) {
  CGraphicObject* object = FindObject(id, row);
  if (object == nullptr) return false;
  object->SetColor(rgb[0], rgb[1], rgb[2]);
  ItemArray items(object);
  const int family = GetGraphicObjectFamily(object->GetType());
  for (CGraphicItem* item : items.list) {
    if (family == e_Measure2D) {
      std::set<vtkActor2D*> actors;
      m_measure2DActors.Find(item, actors);
      for (vtkActor2D* actor : actors) {
        actor->GetProperty()->SetColor(rgb[0], rgb[1], rgb[2]);
        std::set<CPipelineWnd*> shownIn;
        m_measure2DActorViews.Find(actor, shownIn);
        for (CPipelineWnd* v : shownIn) Report(v, views);
      }
      continue;
    }
    Family* f = FamilyOf(family);
    if (f == nullptr) continue;
    std::set<vtkProp3D*> props;
    f->props.Find(item, props);
    // Props that are not a vtkActor have no such property, so the cast leaves them uncoloured and
    // their view unreported.
    for (vtkProp3D* prop : props)
      if (auto* actor = vtkActor::SafeDownCast(prop)) {
        actor->GetProperty()->SetColor(rgb[0], rgb[1], rgb[2]);
        Report(f->propViews[prop], views);
      }
  }
  return true;
}

// Switches the handle items of one object. The wish is recorded in item->shown in every case, but
// the props follow only when both the object and its family are visible; otherwise
// ApplyObjectVisibility uses the recorded value later.
void CGraphicObjectsLists::SetHandles(CGraphicObject* object, int family, bool show,
                                      bool onlyPoints, ViewList& views) {
  ItemArray items(object);
  const bool implant = family == e_Implant;
  const bool measure3D = family == e_Measure3D;
  const bool canal = family == e_RootCanal;
  if (implant && dynamic_cast<CImplant*>(object) == nullptr) return;
  if (canal && dynamic_cast<CRootCanal*>(object) == nullptr) return;
  const bool actorsFollow = object->IsVisible() && GetFamilyFlag(family);
  for (CGraphicItem* item : items.list) {
    bool handle = item->kind == kItemPoint;
    // onlyPoints matters for the resample family alone: ShowObjectHandles passes false and also
    // switches kItemHandle items, ShowFamilyHandles passes true and leaves those as they are.
    if (family == e_Resample && !onlyPoints) handle = handle || item->kind == kItemHandle;
    if (implant) handle = handle || item->kind == kItemHandle || item->kind == kItemAxis;
    // Families not listed here, such as segmentations, have no handles to switch, even if they
    // hold point items.
    if (family != e_Measure2D && family != e_Resample && !implant && family != e_RootCanal &&
        !measure3D)
      handle = false;
    if (!handle) continue;
    item->shown = show ? 1 : 0;
    if (!actorsFollow) continue;
    if (family == e_Measure2D) {
      std::set<vtkActor2D*> actors;
      m_measure2DActors.Find(item, actors);
      for (vtkActor2D* actor : actors)
        if (SetShown(actor, show)) {
          std::set<CPipelineWnd*> shownIn;
          m_measure2DActorViews.Find(actor, shownIn);
          for (CPipelineWnd* v : shownIn) Report(v, views);
        }
      continue;
    }
    // Needs no null test: only 3D measures, resamples, implants and canals get this far, and the
    // constructor made an entry for each.
    Family* f = FamilyOf(family);
    std::set<vtkProp3D*> props;
    f->props.Find(item, props);
    for (vtkProp3D* prop : props) {
      CPipelineWnd* view = f->propViews[prop];
      // The points of a 3D measure stay marked in the 3D views whatever the action; a canal's
      // are left there as they are.
      if ((measure3D || canal) && view && view->GetPipelineType() == PL_3D) continue;
      bool visible = show;
      // For example, show true with dashboard state 0 keeps the handle hidden in that 2D view,
      // whereas a 3D view shows it.
      if (implant && view && view->GetPipelineType() != PL_3D)
        visible = show && m_dashboard->GetState(object, view) != 0;
      // A canal point's handle shows over a 2D view only on the slice it lies on.
      if (canal && view) visible = show && CanalPointShownIn(m_manager, view, item);
      if (SetShown(prop, visible, !(implant && item->kind == kItemAxis))) Report(view, views);
    }
  }
}

// Without `render` the changed views are only marked as needing one; with it, each is rendered
// once however many handles changed in it.
void CGraphicObjectsLists::ShowObjectHandles(CGraphicObject* object, bool show, bool render) {
  if (object == nullptr) return;
  ViewList views;
  SetHandles(object, GetGraphicObjectFamily(object->GetType()), show, false, views);
  if (!render) return;
  SortUnique(views);
  for (CPipelineWnd* v : views) v->Render(false);
}

// Affects the active objects only and leaves rendering to the caller, who gets the view list
// without duplicates.
void CGraphicObjectsLists::ShowFamilyHandles(int row, bool show, ViewList& views) {
  const int family = GetGraphicObjectFamily(row);
  GraphicObjectList objects;
  GetActiveObjects(family, objects);
  for (CGraphicObject* o : objects) SetHandles(o, family, show, true, views);
  SortUnique(views);
}

// Detaches all props of an object from renderers and maps. The object must still be alive, since
// its items are the keys, and it stays in its family list: the caller unlinks and deletes it
// afterwards.
void CGraphicObjectsLists::RemoveActors(CGraphicObject* object, int family, ViewList& views) {
  ItemArray items(object);
  for (CGraphicItem* item : items.list) {
    if (family == e_Measure2D) {
      std::set<vtkActor2D*> actors;
      if (!m_measure2DActors.Find(item, actors)) continue;
      // The actors were copied into a local set, so the key can go before they are detached. The
      // reference from RegisterActor2D keeps them alive until the Delete() at the end of the loop.
      m_measure2DActors.EraseKey(item);
      for (vtkActor2D* actor : actors) {
        std::set<CPipelineWnd*> shownIn;
        m_measure2DActorViews.Find(actor, shownIn);
        for (CPipelineWnd* v : shownIn) {
          if (v->GetRenderer()) v->GetRenderer()->RemoveActor2D(actor);
          Report(v, views);
        }
        m_measure2DActorViews.EraseKey(actor);
        // In VTK this drops one reference, and destroys the actor only if no one else holds it. It
        // comes last because the renderers and the view map still need the pointer.
        actor->Delete();
      }
      continue;
    }
    Family* f = FamilyOf(family);
    if (f == nullptr) continue;
    std::set<vtkProp3D*> props;
    f->props.Find(item, props);
    for (vtkProp3D* prop : props) {
      auto it = f->propViews.find(prop);
      CPipelineWnd* view = it == f->propViews.end() ? nullptr : it->second;
      if (view) {
        const bool is3D = view->GetPipelineType() == PL_3D;
        // Props of 2D views are looked for in the overlay renderer, with the main renderer as the
        // fallback when there is no overlay.
        vtkRenderer* renderer = is3D ? view->GetRenderer() : view->GetOverlayRenderer();
        if (renderer == nullptr) renderer = view->GetRenderer();
        if (renderer) {
          renderer->RemoveViewProp(prop);
          // The scene's bounds may have shrunk with the prop, so the near and far planes are
          // fitted again.
          if (is3D) renderer->ResetCameraClippingRange();
        }
        Report(view, views);
      }
      if (it != f->propViews.end()) f->propViews.erase(it);
    }
    f->props.EraseKey(item);
  }
  m_dashboard->RemoveObject(object);
}

// The order matters: the actors go while the items exist, then the list entry, then the object.
// The pointer is invalid for the caller afterwards. Row 0 means the object's own type.
void CGraphicObjectsLists::RemoveObject(CGraphicObject* object, int row, ViewList& views) {
  if (object == nullptr) return;
  const int family = GetGraphicObjectFamily(row == 0 ? object->GetType() : row);
  RemoveActors(object, family, views);
  RemoveFromFamilyList(object, family);
  delete object;
}

bool CGraphicObjectsLists::RemoveObjectById(int id, int row, ViewList& views) {
  CGraphicObject* object = FindObject(id, row);
  if (object == nullptr) return false;
  RemoveObject(object, object->GetType(), views);
  return true;
}

// Works on a copy of the list in two passes: all actors are detached first, then ClearFamily
// deletes the objects.
void CGraphicObjectsLists::DeleteFamily(int row, ViewList& views) {
  const int family = GetGraphicObjectFamily(row);
  GraphicObjectList objects;
  if (!GetItems(family, objects) || objects.empty()) return;
  for (CGraphicObject* o : objects) RemoveActors(o, family, views);
  ClearFamily(family);
}

// The flag map serves as the list of families, since the constructor entered each one. The flags
// keep their values.
void CGraphicObjectsLists::DeleteAll(ViewList& views) {
  for (const auto& entry : m_familyFlags) DeleteFamily(entry.first, views);
}

// Takes a family out of one view; the objects stay in their lists and remain shown in other views.
void CGraphicObjectsLists::RemoveFamilyFromView(CPipelineWnd* view, int row, ViewList& views) {
  if (view == nullptr) return;
  const int family = GetGraphicObjectFamily(row);
  if (family == e_Measure2D) {
    // Every pair of this view goes, the actors' pairs with other views stay.
    auto& pairs = m_measure2DActorViews;
    const auto shown = pairs.reverse.equal_range(view);
    // The actors are collected before the erase, which invalidates the iterators of the range.
    std::vector<vtkActor2D*> gone;
    for (auto it = shown.first; it != shown.second; ++it) gone.push_back(it->second);
    pairs.reverse.erase(shown.first, shown.second);
    // The pairs are stored in both directions and must be erased from both. If actor A is shown in
    // V1 and V2, removing V1 leaves A-V2. The item keeps its actor in m_measure2DActors, so
    // RegisterActor2D can pair it with a view again.
    for (vtkActor2D* actor : gone) {
      auto range = pairs.forward.equal_range(actor);
      for (auto it = range.first; it != range.second;)
        it = it->second == view ? pairs.forward.erase(it) : std::next(it);
    }
    RemoveActorsFromRenderer(view->GetRenderer(), gone);
    if (!gone.empty()) Report(view, views);
    return;
  }
  Family* f = FamilyOf(family);
  if (f == nullptr) return;
  // Collected first because erasing from propViews inside the loop over it would invalidate the
  // iterator.
  std::vector<vtkProp3D*> gone;
  for (auto& entry : f->propViews)
    if (entry.second == view) gone.push_back(entry.first);
  for (vtkProp3D* prop : gone) {
    vtkRenderer* renderer =
        view->GetPipelineType() == PL_3D ? view->GetRenderer() : view->GetOverlayRenderer();
    if (renderer == nullptr) renderer = view->GetRenderer();
    if (renderer) renderer->RemoveViewProp(prop);
    f->propViews.erase(prop);
    // A prop belongs to this view alone, so its link to the item goes too; showing the item here
    // again takes a new RegisterProp.
    f->props.EraseValue(prop);
  }
  m_dashboard->RemoveView(view, 0);
  if (!gone.empty()) Report(view, views);
}
