// The manager as the views see it: the shared 2D table, the volume, slice positions, split and
// slab settings, the active view and the layout bookkeeping.
#include <vtkLookupTable.h>

#include <algorithm>

#include "visu/core/CContextVolume.h"
#include "visu/core/CLut2D.h"
#include "visu/core/CVisuManager.h"
#include "visu/core/CVisuVolume.h"
#include "visu/interaction/CutPlaneCurved.h"
#include "visu/interaction/CutPlanes.h"
#include "visu/interaction/VisuCallbacks.h"
#include "visu/objects/GraphicObjectsLists.h"
#include "visu/objects/ObjectActors.h"
#include "visu/pipelines/PipelineWnd.h"
#include "visu/pipelines/ViewServices.h"
#include "visu/pipelines/VisuTypes.h"

class CVisuManager::ViewManager : public IViewManager {
 public:
  explicit ViewManager(CVisuManager* manager) : m_manager(manager) {}

  vtkScalarsToColors* GetLut2D() override {
    return m_manager->GetLut2D() ? m_manager->GetLut2D()->GetLookupTable() : nullptr;
  }
  CVisuManager* GetCoreManager() override { return m_manager; }
  IViewVolume* GetViewVolume() override {
    return m_manager->GetVolume() ? m_manager->GetVolume()->GetViewVolume() : nullptr;
  }
  bool GetOrthoSliceIndices(int* indices3) override {
    CContextVolume* c = m_manager->GetContext();
    CVisuVolume* v = m_manager->GetVolume();
    if (!c || !v || !v->HasImage2D()) return false;
    if (!c->orthoActive) {
      // Until the cut planes move them, the slices cross at the centre of the volume.
      const auto& e = v->GetExtent();
      for (int i = 0; i < 3; ++i) c->orthoIndices[i] = (e[2 * i] + e[2 * i + 1]) >> 1;
      c->orthoActive = 1;
    }
    std::copy(c->orthoIndices.begin(), c->orthoIndices.end(), indices3);
    return true;
  }
  // The cut lines of a view take the colours of the kinds they show from the cut planes, as the
  // planes drawn in the 3D view do.
  bool GetLineColors(CPipelineWnd* view, double* colour0, double* colour1) override {
    CCutPlanes* planes = m_manager->GetCutPlanes();
    if (planes && planes->GetLineColors(view, colour0, colour1)) return true;
    return IViewManager::GetLineColors(view, colour0, colour1);
  }
  bool GetCurvedSliceIndices(int* indices3) override {
    CCutPlanes* planes = m_manager->GetCutPlanes();
    return planes && planes->GetCurvedSliceIndices(indices3);
  }
  int GetSlabThickness(int type) override { return m_manager->GetSlabThickness(type); }
  bool GetPanoOverlays(CPipelineWnd* view, vtkPolyData* first[2], vtkPolyData* second[2]) override {
    first[0] = first[1] = second[0] = second[1] = nullptr;
    CCutPlanes* planes = m_manager->GetCutPlanes();
    auto* curved = planes ? dynamic_cast<CCutPlaneCurved*>(planes->GetCutPlane(kCutPlaneCurved))
                          : nullptr;
    // The window lines of the path sections and the triangles at their ends.
    return curved && curved->GetPanoLineOutputs(view, first, second);
  }
  double GetPathAngle() override {
    CCutPlanes* planes = m_manager->GetCutPlanes();
    auto* curved = planes ? dynamic_cast<CCutPlaneCurved*>(planes->GetCutPlane(kCutPlaneCurved))
                          : nullptr;
    return curved ? curved->GetTilt(PL_PATH) : 0.0;
  }
  void Register3DView(CPipelineWnd* view, std::function<void()> centre) override {
    m_manager->Register3DView(view, std::move(centre));
  }
  void Unregister3DView(CPipelineWnd* view) override { m_manager->Unregister3DView(view); }
  void SetActivePipelineWnd(CPipelineWnd* view) override { m_manager->SetActivePipelineWnd(view); }
  CPipelineWnd* GetActivePipelineWnd() override { return m_manager->GetActivePipelineWnd(); }
  bool AddLayout(CVisuLayout* layout) override {
    const auto& layouts = m_manager->GetLayouts();
    if (std::find(layouts.begin(), layouts.end(), layout) != layouts.end()) return true;
    return m_manager->AddLayout(layout);
  }
  // The layout leaves by itself (destroyed or given another volume): it is only forgotten.
  void RemoveLayout(CVisuLayout* layout) override { m_manager->ForgetLayout(layout); }
  int SetViewCount(int type, int count) override {
    const int held = m_manager->SetSplitCount(type, count);
    // Where the split slices lie shows in the other views.
    if (held > 0) m_manager->SetSplitLinesOfType(type, held, false);
    return held > 0 ? 1 : 0;
  }
  int GetViewCount(int type) override { return m_manager->GetSplitCount(type); }
  bool SetSliceStep(int type, int step) override {
    if (!m_manager->SetSplitSpacing(type, step)) return false;
    m_manager->RefreshSplitLines(type, false);
    return true;
  }
  void UpdateViewsOfType(int type) override { m_manager->UpdateViewsOfType(type, false); }
  void SetSlabThickness(int type, int thickness, CVisuLayout* from) override {
    m_manager->SetSlabThickness(type, thickness, from);
  }
  void ApplyThicknessesToLayout(int type, CVisuLayout* layout, bool render) override {
    m_manager->ApplyThicknessesToLayout(type, layout, render);
  }
  void RefreshCutLines(int type, bool render) override { m_manager->RefreshSplitLines(type, render); }
  std::vector<CVisuLayout*> GetLayouts() override { return m_manager->GetLayouts(); }
  // The selection is on every 2D view from the start, whatever the layout shows.
  void AttachLayoutViews(CVisuLayout* layout) override {
    UpdateLayoutCallbacks(layout, 0);
    m_manager->ApplySplitLines(0, layout, false);
  }
  void UpdateLayoutCallbacks(CVisuLayout* layout, int family) override {
    if (CVisuCallbacks* callbacks = m_manager->GetCallbacks())
      callbacks->UpdateLayout(layout, family);
  }
  void AddGraphicObjectsToLayout(CVisuLayout* layout, int family) override {
    ::AddGraphicObjectsToLayout(m_manager, layout, family, false);
  }
  void RemoveGraphicObjectsFromLayout(CVisuLayout* layout, int family,
                                      const std::vector<CPipelineWnd*>* views) override {
    ::RemoveGraphicObjectsFromLayout(m_manager, layout, family, false, views);
  }
  void AddGraphicObjectsToWindow(CPipelineWnd* view, int family, bool render) override {
    // Every sectioned family, one after the other.
    if (family == 0) {
      m_manager->AddGraphicObjectsToWindow(view, 0, render);
      return;
    }
    CGraphicObjectsLists* lists = m_manager->GetGraphicObjectsLists();
    if (!lists || !view) return;
    GraphicObjectList objects;
    lists->GetItems(family, objects);
    // The sectioned families are cut again where the view now is: what no longer crosses the
    // view hides its parts, a canal point shows only on its slice. The actors the view has are
    // cut again first, then the ones it lacks are made, each cut once as it is made.
    const bool sectioned = family == e_Implant || family == e_RootCanal || family == e_Segmentation;
    for (CGraphicObject* o : objects) {
      if (sectioned && view->GetPipelineType() != PL_3D) UpdateObjectActorsInView(m_manager, o, view);
      AddObjectActorsToView(m_manager, o, view);
    }
    if (render) view->Render(false);
  }

 private:
  CVisuManager* m_manager;
};

CVisuManager::ViewManager* CVisuManager::NewViewManager() { return new ViewManager(this); }

void CVisuManager::ViewManagerDeleter::operator()(ViewManager* v) const { delete v; }

IViewManager* CVisuManager::GetViewManager() const { return m_viewManager.get(); }
