// What the window tests read of the displayed volume and its views, through the visualisation
// library (kept apart from the program's own view-kind tables).
#pragma once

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

}  // namespace visuprobe
