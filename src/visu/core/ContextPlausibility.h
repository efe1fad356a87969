// What a kept view state may hold for the volume it is shown with: a 2D window that shows some of
// the data's grey values, a 3D camera that looks at the volume from a distance it can be seen
// from, and object sizes that fit in the volume. A value past these came from a damaged or
// foreign analysis; the view then starts as at a fresh open.
#pragma once

class CVisuVolume;

namespace ContextPlausibility {

// The volume's extent in millimetres: its bounds (x min, x max, y min, ...), as a view places it.
struct Extent {
  double bounds[6] = {0, 0, 0, 0, 0, 0};
  // The diagonal; 0 for an empty extent.
  double Diagonal() const;
};

// The extent of the volume's 2D image (empty without one).
Extent ExtentOf(const CVisuVolume* volume);

// A window (level, width) over data whose values run from `low` to `high`: its width above zero
// and at most the widest the contrast control reaches, and some of the data's values inside it.
bool Window(double level, double width, double low, double high);
// A camera at `position` looking at `focalPoint` with `viewUp`: its focal point near the volume,
// its distance above zero and within what the wheel reaches from a fresh view, and its view-up a
// direction across the line of sight.
bool Camera(const double position[3], const double focalPoint[3], const double viewUp[3],
            const Extent& extent);
// A canal's radius: above zero and a fraction of the volume's diagonal.
bool CanalRadius(double radius, const Extent& extent);
// An implant's height and radii: above zero, and within the volume's diagonal.
bool ImplantSize(double height, double topRadius, double bottomRadius, const Extent& extent);
// A panoramic image's offset from its curve, in steps of `step` millimetres: no farther from the
// curve than the volume's diagonal (a farther one shows none of the volume).
bool PanoramicOffset(int offset, double step, const Extent& extent);

}  // namespace ContextPlausibility
