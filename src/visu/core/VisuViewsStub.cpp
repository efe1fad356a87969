// The views of the layouts, while the view pipelines are not part of the library: a layout
// holds no view the manager could reach.
#include "visu/core/VisuViews.h"

namespace VisuViews {

// Leaves the layout's own manager pointer untouched, so attaching and detaching have no order to
// respect here.
void AttachLayout(CVisuLayout*, CVisuManager*) {}
void DetachLayout(CVisuLayout*, CVisuManager*) {}
// Adds nothing and does not clear: a vector that comes in with two views goes out with the same
// two.
void AppendViews(CVisuLayout*, std::vector<CPipelineWnd*>&) {}
bool LayoutHolds(CVisuLayout*, CPipelineWnd*) { return false; }
// Deletes nothing, so a view passed in stays with its owner.
void RemoveView(CVisuLayout*, CPipelineWnd*) {}
void PanLinked(CVisuLayout*, CPipelineWnd*, const double[2]) {}
int TypeOf(CPipelineWnd*) { return 0; }
// Null is also the answer for a view of another class, so a caller has to test the result before
// using it.
CPipeline2D* As2D(CPipelineWnd*) { return nullptr; }
CPipeline3D* As3D(CPipelineWnd*) { return nullptr; }
void SetActiveFlag(CPipelineWnd*, bool) {}
// False reads as a failed update, since no input was brought up to date.
bool UpdateInput(CPipelineWnd*) { return false; }
void Render(CPipelineWnd*, bool) {}
void StartInteraction(CPipelineWnd*) {}
void EndInteraction(CPipelineWnd*) {}
void SetPlanesVisible(CPipelineWnd*, bool) {}
void RefreshSplitLines(CPipelineWnd*) {}
void RefreshVolume(CPipelineWnd*, bool) {}
void SetPostBuild(CPipelineWnd*) {}
void ApplyModelChange(CPipelineWnd*, int) {}
void SetWheelMode(CPipelineWnd*, unsigned char) {}
void SetLeftButtonToLut(CPipelineWnd*, bool) {}
void EnableCropBox(CPipelineWnd*, bool) {}
void SetCutPlaneMode(CPipelineWnd*, int) {}
void RotateCamera(CPipelineWnd*, double, double, double) {}
void ResetZoom(CPipelineWnd*) {}
void UpdateBackgroundColor(CPipelineWnd*, bool) {}
void UpdateCutPlanesColor(CPipelineWnd*, bool) {}
void UpdateDisplayOrientation(CPipelineWnd*, bool) {}
// Matches the answer for a view that is not 3D, so a test for mode 2 fails.
int DisplayMode3D(CPipelineWnd*) { return -1; }

}  // namespace VisuViews
