// What the window tests read of the displayed volume and its views, through the visualisation
// library (kept apart from the program's own view-kind tables).
#pragma once

#include <string>

namespace visuprobe {

// Slice shown by the axial view of the displayed volume; -1 without one.
int AxialSlice();
// Level and width of the 2D views' shared window; false without a displayed volume.
bool WindowLevel(double& level, double& width);
// The greys that the voxels around the point under the axial view's centre pixel give through
// the shared window; false without an axial view.
bool AxialCentreGreys(int& lo, int& hi);
// Slices of the displayed volume; 0 without one.
int Depth();
// The patient-direction letters of the first orthogonal 2D view of a pipeline type, left, right,
// bottom and top one after the other; empty without one.
std::string Letters(int pipelineType);

}  // namespace visuprobe

#include <functional>
#include <vector>

class vtkRenderWindow;

namespace visuprobe {

// One 2D view of a pipeline type as the window tests check it: the slice it shows, its slab
// thickness, and whether the pixel it draws at a point of its viewport is its input there
// through the shared window (the greys of the 4 x 4 voxels around it, within 2).
struct ViewSample {
  int slice = -1;
  int thickness = 0;
  bool splitSource = false;  // the view a split replaced with its members (not drawn)
  int grey = -1, lo = 0, hi = 0;
  bool matches = false;
};
// Captures a view's render window into rgb (w x h, rows from the top); false when it cannot.
using WindowCapture =
    std::function<bool(vtkRenderWindow* window, std::vector<unsigned char>& rgb, int& w, int& h)>;
// Every view of the type, in the library's order, each sampled in its own window's capture.
std::vector<ViewSample> SampleViews(int pipelineType, const WindowCapture& capture);
// The first view of the type: its input's value at the point of its viewport that SampleViews
// samples (and that voxel's indices); false without one.
bool InputValue(int pipelineType, double& value, int& i, int& j);
bool InputValueAt(int pipelineType, int i, int j, double& value);
// Moves the first view of the type by `delta` slices.
bool StepSlice(int pipelineType, int delta);
// The scalar range of the displayed volume.
bool ScalarRange(double& low, double& high);

}  // namespace visuprobe

namespace visuprobe {

// The displayed volume's built 3D image handed to it again, as a full-resolution build that
// ends late is (after what the user did meanwhile); false before the first build has ended.
bool DeliverVolume3DAgain();

}  // namespace visuprobe
