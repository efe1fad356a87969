// The manager's changes to one graphic object or one family, found by id: colour, visibility,
// deletion and a canal's radius; the views concerned are rendered once each.
#include <algorithm>
#include <set>

#include "visu/core/CVisuManager.h"
#include "visu/core/VisuViews.h"
#include "visu/objects/GraphicObject.h"
#include "visu/objects/GraphicObjectsLists.h"
#include "visu/objects/ObjectActors.h"
#include "visu/objects/RootCanal.h"
#include "visu/pipelines/Pipeline2D.h"
#include "visu/pipelines/PipelineWnd.h"
#include "visu/pipelines/ViewServices.h"
#include "visu/pipelines/VisuLayout.h"
#include "visu/pipelines/VisuTypes.h"

namespace {

// Sorting comes first because std::unique only drops equal neighbours: views B, A, B become A, B
// and give two renders instead of three. The caller's list is reordered by pointer and shortened,
// so its order means nothing afterwards.
void RenderOnce(ViewList& views) {
  std::sort(views.begin(), views.end());
  views.erase(std::unique(views.begin(), views.end()), views.end());
  for (CPipelineWnd* view : views) VisuViews::Render(view, false);
}

bool IsPanoramicLayout(int type) {
  return IsSameLayoutFamily(type, LYT_PANORAMIC) || type == LYT_3D_PANO;
}

}  // namespace

// The list collects into views those it touched; they are rendered whatever the result. A null
// colour is refused before the list is asked.
bool CVisuManager::SetGraphicObjectColor(int id, int row, const double rgb[3]) {
  if (!m_lists || !rgb) return false;
  ViewList views;
  const bool ok = m_lists->SetObjectColor(id, row, rgb, views);
  RenderOnce(views);
  return ok;
}

bool CVisuManager::SetGraphicObjectVisibility(int id, int row, bool visible) {
  if (!m_lists) return false;
  ViewList views;
  const bool ok = m_lists->SetObjectVisibility(id, row, visible, views);
  RenderOnce(views);
  return ok;
}

bool CVisuManager::SetGraphicObjectsVisibility(int row, bool visible) {
  if (!m_lists) return false;
  ViewList views;
  const bool ok = m_lists->SetFamilyVisibility(row, visible, views);
  RenderOnce(views);
  return ok;
}

// Brings the sectioned families of a 2D view up to date; a root of 0 stands for all three. True
// means the view and family were accepted, not that an object was added.
bool CVisuManager::AddGraphicObjectsToWindow(CPipelineWnd* view, int family, bool render) {
  if (!view || VisuViews::TypeOf(view) == PL_3D) return false;
  const int root = GetGraphicObjectFamily(family);
  if (root != 0 && root != e_Implant && root != e_RootCanal && root != e_Segmentation)
    return false;
  IViewManager* services = GetViewManager();
  if (!services) return false;
  // A layout that does not show a family gets none of its objects: a layout's views are built
  // before it is told the families it shows, and each family it shows then comes in whole.
  CVisuLayout* holder = nullptr;
  for (CVisuLayout* layout : m_layouts)
    if (std::find(layout->GetViews().begin(), layout->GetViews().end(), view) !=
        layout->GetViews().end())
      holder = layout;
  // Each family is passed by its own non-zero value, since the service hands family 0 back to this
  // method. A view that no layout holds is not filtered by the family flags.
  for (int f : {e_Implant, e_RootCanal, e_Segmentation})
    if ((root == 0 || root == f) && (!holder || holder->GetGOFlag(f)))
      services->AddGraphicObjectsToWindow(view, f, false);
  view->SetNeedsRender();
  if (render) VisuViews::Render(view, false);
  return true;
}

// Returns true once a 2D view has accepted the family. 3D views carry no sections to cut, so they
// are at most rendered and do not count.
bool CVisuManager::UpdateCutsOfFamily(int family, bool render) {
  bool any = false;
  const int root = GetGraphicObjectFamily(family);
  for (CVisuLayout* layout : m_layouts) {
    if (root != 0 && !layout->GetGOFlag(root)) continue;
    for (CPipelineWnd* view : layout->GetViews()) {
      if (!view) continue;
      if (VisuViews::TypeOf(view) == PL_3D) {
        if (render) VisuViews::Render(view, false);
        continue;
      }
      // The call stands before the ||, so that an earlier success does not skip the remaining
      // views.
      any = AddGraphicObjectsToWindow(view, family, render) || any;
    }
  }
  return any;
}

bool CVisuManager::DeleteGraphicObject(int id, int row) {
  if (!m_lists) return false;
  CGraphicObject* object = m_lists->FindObject(id, row);
  // Not under the hand that is drawing it: the creation ends first (double click).
  if (!object || IsBeingCreated(object)) return false;
  // The callback lets go of the object while the pointer is still good, before the list removes
  // it.
  ReleaseFromCallbacks(object);
  ViewList views;
  if (!m_lists->RemoveObjectById(id, row, views)) return false;
  if (GetGraphicObjectFamily(row) == e_Resample) {
    // The panoramic and path images were cut along the curve that is gone.
    for (CVisuLayout* layout : m_layouts) {
      const int layoutType = layout->GetLayoutType();
      if (IsPanoramicLayout(layoutType)) {
        for (CPipelineWnd* view : layout->GetViews()) {
          if (!view) continue;
          const int type = VisuViews::TypeOf(view);
          if (type == PL_3D) {
            // Planes 0 and 1 follow the path position and the offset along the curve, as
            // SliceFollowOf maps them, and return to 0. Plane 2, the axial level, does not depend
            // on the curve and stays.
            view->SetPlanePosition(0, 0, true, false);
            view->SetPlanePosition(1, 0, true, false);
          } else if (type == PL_Z) {
            // A count of 1 makes the view drop its panoramic split lines; below 2 none were drawn.
            // The manager's own count is left as it is.
            if (GetSplitLineCount(PL_PANO) >= 2)
              if (CPipeline2D* view2D = VisuViews::As2D(view)) view2D->SetSplitLines(PL_PANO, 1);
          } else if (type == PL_PANO || type == PL_PATH) {
            // The new input comes first, as the sections added next are cut where the view now
            // lies. Rendering waits for RenderOnce.
            VisuViews::UpdateInput(view);
            AddGraphicObjectsToWindow(view, 0, false);
          } else {
            continue;
          }
          views.push_back(view);
        }
      } else if (layoutType == LYT_2DZ && layout->GetGOFlag(e_Resample) &&
                 GetSplitLineCount(PL_PANO) >= 2) {
        for (CPipelineWnd* view : layout->GetViews()) {
          CPipeline2D* view2D = VisuViews::As2D(view);
          if (!view2D) continue;
          view2D->SetSplitLines(PL_PANO, 1);
          views.push_back(view);
        }
      }
    }
  }
  // The resample callback must not keep picking the props that left with the object.
  RefreshResampleOverlay(row);
  RenderOnce(views);
  return true;
}

// With apply false the new radius is kept and nothing is redrawn. An id that is missing or not a
// canal, or a radius the canal refuses, gives false.
bool CVisuManager::SetObjectRadius(int id, double radius, bool apply) {
  auto* canal = m_lists ? dynamic_cast<CRootCanal*>(m_lists->FindObject(id, e_RootCanal)) : nullptr;
  if (!canal || !canal->SetRadius(radius)) return false;
  if (!apply) return true;
  ViewList views;
  PropMap* props = nullptr;
  PropViewMap* propViews = nullptr;
  if (m_lists->GetTypeMaps(e_RootCanal, props, propViews) && props && propViews) {
    auto items = canal->GetItems();
    // The item array ends with a null entry. Each item leads to its props, and each prop to the
    // view that shows it; one view may be found many times.
    for (int i = 0; items && items[i]; ++i) {
      std::set<vtkProp3D*> found;
      props->Find(items[i], found);
      for (vtkProp3D* prop : found) {
        auto where = propViews->find(prop);
        if (where == propViews->end() || !where->second) continue;
        where->second->SetNeedsRender();
        views.push_back(where->second);
      }
    }
  }
  // With render false this recuts the 2D sections and passes over the 3D views, which are redrawn
  // only through the list gathered above.
  UpdateCutsOfFamily(e_RootCanal, false);
  RenderOnce(views);
  return true;
}

// Only active cylinder implants and segmentations are taken, and only if the layout shows their
// family. Null views means all views of the layout; true means the checks passed, even with no
// view to fill.
bool CVisuManager::AddObjectActors(CGraphicObject* object, CVisuLayout* layout,
                                   const std::vector<CPipelineWnd*>* views) {
  if (!object || !layout || !object->IsActive()) return false;
  const int row = object->GetType();
  if (row != e_Implant_Cylinder && row != e_Segmentation) return false;
  if (!layout->GetGOFlag(GetGraphicObjectFamily(row))) return false;
  // Declared outside the if because views may point to it until the loop ends.
  std::vector<CPipelineWnd*> own;
  if (!views) {
    own.assign(layout->GetViews().begin(), layout->GetViews().end());
    views = &own;
  }
  for (CPipelineWnd* view : *views)
    if (view) AddObjectActorsToView(this, object, view);
  return true;
}
