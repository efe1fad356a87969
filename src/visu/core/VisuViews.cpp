// What the manager does to the views of its layouts, through the view pipelines' classes.
#include "visu/core/VisuViews.h"

#include <vtkCamera.h>
#include <vtkRenderer.h>

#include <algorithm>
#include <memory>

#include "visu/core/CVisuInterface.h"
#include "visu/core/CVisuManager.h"
#include "visu/interaction/InteractorStyle2D.h"
#include "visu/pipelines/Pipeline2D.h"
#include "visu/pipelines/Pipeline3D.h"
#include "visu/pipelines/PipelineWnd.h"
#include "visu/pipelines/VisuLayout.h"

namespace VisuViews {

void AttachLayout(CVisuLayout* layout, CVisuManager* manager) {
  // A layout that reached the manager through a view source of its own keeps it; otherwise it
  // gives its views the manager (its attach path is a no-op once attached).
  if (!layout->GetVisuManager()) layout->SetVisuManager(manager->GetViewManager());
}

void DetachLayout(CVisuLayout* layout, CVisuManager* manager) {
  if (layout->GetVisuManager() == manager->GetViewManager()) layout->SetVisuManager(nullptr);
}

void AppendViews(CVisuLayout* layout, std::vector<CPipelineWnd*>& views) {
  for (CPipelineWnd* v : layout->GetViews())
    if (v) views.push_back(v);
}

bool LayoutHolds(CVisuLayout* layout, CPipelineWnd* view) {
  const auto& views = layout->GetViews();
  return std::find(views.begin(), views.end(), view) != views.end();
}

int LayoutThickness(CVisuLayout* layout, int kind) { return layout->GetThickness(kind); }

void RemoveView(CVisuLayout* layout, CPipelineWnd* view) {
  // The layout owned the view; it goes now.
  std::unique_ptr<CPipelineWnd> removed = layout->RemoveView(view);
}

void ZoomInGroup(CVisuLayout* layout, CPipelineWnd* view) { layout->SyncZoomInGroup(view); }

void PanInGroup(CVisuLayout* layout, CPipelineWnd* view, const double vector[3]) {
  layout->SyncPanInGroup(view, vector);
}

int TypeOf(CPipelineWnd* view) { return view ? view->GetPipelineType() : 0; }
CPipeline2D* As2D(CPipelineWnd* view) { return dynamic_cast<CPipeline2D*>(view); }
CPipeline3D* As3D(CPipelineWnd* view) { return dynamic_cast<CPipeline3D*>(view); }
void SetActiveFlag(CPipelineWnd* view, bool active) { view->SetActive(active); }

bool UpdateInput(CPipelineWnd* view) {
  view->SetNeedsUpdate();
  const bool ok = view->Update(false);
  view->SetNeedsRender();
  return ok;
}

void Render(CPipelineWnd* view, bool force) {
  // A 3D view's explicit render casts again rather than reusing the cached ray-cast image.
  if (As3D(view)) ClearRayCastCache(view->GetRenderWindow());
  view->Render(force);
}
void StartInteraction(CPipelineWnd* view) { view->StartInteraction(); }
void EndInteraction(CPipelineWnd* view) { view->EndInteraction(); }
void SetPlanesVisible(CPipelineWnd* view, bool visible) { view->SetPlanesVisibility(visible); }
void RefreshSplitLines(CPipelineWnd* view) {
  if (CPipeline2D* view2D = As2D(view)) view2D->RefreshSplitLines();
}
void ShowSlabBand(CPipelineWnd* view, int kind, int thickness) {
  if (CPipeline2D* view2D = As2D(view)) view2D->ShowSlabBand(kind, thickness);
}
void RefreshVolume(CPipelineWnd* view, bool render) { view->UpdateVolumeRendering(render); }
void SetPostBuild(CPipelineWnd* view) {
  if (CPipeline3D* v = As3D(view)) v->SetPostBuild(true);
}
void ApplyModelChange(CPipelineWnd* view, int change) {
  if (CPipeline3D* v = As3D(view)) v->UpdateTransferFunctions(change);
}

void SetWheelMode(CPipelineWnd* view, unsigned char mode) {
  if (CPipeline2D* v = As2D(view))
    if (CVisuInteractorStyle2D* style = v->GetStyle2D()) style->WheelToSlice = mode != 0;
}

void SetLeftButtonToLut(CPipelineWnd* view, bool toLut) {
  if (CPipeline2D* v = As2D(view))
    if (CVisuInteractorStyle2D* style = v->GetStyle2D()) style->LeftButtonToLut = toLut;
}

void EnableCropBox(CPipelineWnd* view, bool enable) { view->EnableCropBox(enable); }

void SetCutPlaneMode(CPipelineWnd* view, int mode) {
  // The display of the planes the view shows (plain, wire, reformatted image), never which
  // planes it shows; a view not built yet takes the mode from the context when it is.
  // Another value (undefined) leaves the look as it is: hiding the planes is its own request.
  if (mode < 0 || mode > 2) return;
  if (CPipeline3D* v = As3D(view)) v->SetPlanesModeIfChanged(mode);
}

void RotateCamera(CPipelineWnd* view, double ax, double ay, double az) {
  vtkRenderer* renderer = view->GetRenderer();
  if (!renderer) return;
  vtkCamera* camera = renderer->GetActiveCamera();
  camera->Elevation(ax);
  camera->Azimuth(ay);
  camera->Roll(az);
  camera->OrthogonalizeViewUp();
  renderer->ResetCameraClippingRange();
  view->SetNeedsRender();
}

void ResetZoom(CPipelineWnd* view) { view->SetZoom(1.0); }
void UpdateBackgroundColor(CPipelineWnd* view, bool render) { view->UpdateBackgroundColor(render); }
void UpdateCutPlanesColor(CPipelineWnd* view, bool render) { view->UpdateCutLineColors(render); }
void UpdateDisplayOrientation(CPipelineWnd* view, bool render) {
  view->UpdateDisplayOrientation(render);
}
int DisplayMode3D(CPipelineWnd* view) {
  // The 3D view's planes mode: 2 draws the slices through the 2D window as textures.
  CPipeline3D* view3D = As3D(view);
  return view3D ? view3D->GetPlanesMode() : -1;
}

}  // namespace VisuViews
