// Points of the transfer functions the rendering model hands to the volume renderer: colour
// points are HSV (the renderer adds them with AddHSVPoint), x on the 0..4096 scale.
#pragma once

namespace R3D {

struct ColorPoint {
  double x = 0.0;
  double h = 0.0, s = 0.0, v = 0.0;  // fractions 0..1
};

struct OpacityPoint {
  double x = 0.0;
  double opacity = 0.0;
};

}  // namespace R3D
