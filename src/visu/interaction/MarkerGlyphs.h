// Small marker shapes written into a polydata: the point markers of measures and objects, the
// drag markers of the callbacks and the end glyphs of the path window lines. Stateless.
#pragma once

class vtkPolyData;

// Marker kinds: 2D glyphs 1..6, 3D markers 7..8.
enum MarkerKind : int {
  kMarkerFilledCircle = 1,
  kMarkerOpenCircle = 2,
  kMarkerCross = 3,
  kMarkerDiagonalCross = 4,
  kMarkerTriangle = 5,
  kMarkerTriangleDown = 6,  // filled triangle turned by -90 degrees
  kMarkerCross3D = 7,
  kMarkerSphere = 8
};

// Fills `polydata` with the 2D glyph of `kind` (1..6), scaled by `size`, centred at `centre`.
// False (target untouched) for a null target, another kind, or an empty glyph.
bool MakeGlyphMarkerAt(vtkPolyData* polydata, int kind, const double centre[3], double size);
// The same at the origin.
bool MakeGlyphMarker(vtkPolyData* polydata, int kind, double size);
// Fills `polydata` with a 3D cross (kind 7) or a sphere (kind 8); false for anything else.
bool MakeMarker3D(vtkPolyData* polydata, int kind);
