// What the manager does to the views of its layouts, in one place: the seam between the core and
// the view pipelines' classes.
#pragma once

#include <vector>

class CVisuLayout;
class CVisuManager;
class CPipelineWnd;
class CPipeline2D;
class CPipeline3D;

namespace VisuViews {

void AttachLayout(CVisuLayout* layout, CVisuManager* manager);
void DetachLayout(CVisuLayout* layout, CVisuManager* manager);
void AppendViews(CVisuLayout* layout, std::vector<CPipelineWnd*>& views);
bool LayoutHolds(CVisuLayout* layout, CPipelineWnd* view);
// The slab thickness the layout keeps for a view kind (0 without one).
int LayoutThickness(CVisuLayout* layout, int kind);
// Takes the view out of the layout and deletes it.
void RemoveView(CVisuLayout* layout, CPipelineWnd* view);
void ZoomInGroup(CVisuLayout* layout, CPipelineWnd* view);
void PanInGroup(CVisuLayout* layout, CPipelineWnd* view, const double vector[3]);

// PipelineType row of the view.
int TypeOf(CPipelineWnd* view);
CPipeline2D* As2D(CPipelineWnd* view);
CPipeline3D* As3D(CPipelineWnd* view);
void SetActiveFlag(CPipelineWnd* view, bool active);
bool UpdateInput(CPipelineWnd* view);
void Render(CPipelineWnd* view, bool force);
void StartInteraction(CPipelineWnd* view);
void EndInteraction(CPipelineWnd* view);
void SetPlanesVisible(CPipelineWnd* view, bool visible);
void RefreshSplitLines(CPipelineWnd* view);
// A 2D view shows the slab of a kind along its cut line of that kind (nothing for other views).
void ShowSlabBand(CPipelineWnd* view, int kind, int thickness);
void RefreshVolume(CPipelineWnd* view, bool render);
void SetPostBuild(CPipelineWnd* view);
void ApplyModelChange(CPipelineWnd* view, int change);
void SetWheelMode(CPipelineWnd* view, unsigned char mode);
void SetLeftButtonToLut(CPipelineWnd* view, bool toLut);
void EnableCropBox(CPipelineWnd* view, bool enable);
void SetCutPlaneMode(CPipelineWnd* view, int mode);
void RotateCamera(CPipelineWnd* view, double ax, double ay, double az);
void ResetZoom(CPipelineWnd* view);
void UpdateBackgroundColor(CPipelineWnd* view, bool render);
void UpdateCutPlanesColor(CPipelineWnd* view, bool render);
void UpdateDisplayOrientation(CPipelineWnd* view, bool render);
// Display mode of a 3D view (2: the mode that uses the 2D window); -1 for other views.
int DisplayMode3D(CPipelineWnd* view);

}  // namespace VisuViews
