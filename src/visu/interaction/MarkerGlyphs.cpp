/*
 * Builds each marker with a short-lived VTK source and copies the result into the caller's
 * polydata, so no pipeline stays connected to it. Flat glyphs are chosen through a table of type,
 * fill and rotation; the two 3D markers are built in branches of their own.
 */
#include "visu/interaction/MarkerGlyphs.h"

#include <vtkCursor3D.h>
#include <vtkGlyphSource2D.h>
#include <vtkNew.h>
#include <vtkPolyData.h>
#include <vtkSphereSource.h>

namespace {

struct GlyphRow {
  int kind;
  int glyphType;
  bool filled;
  double rotation;  // degrees
};

// A new flat marker needs just a row here. The diagonal cross is the upright one turned by 45
// degrees. Kinds must stay unique, since the search keeps the last match.
constexpr GlyphRow kGlyphRows[] = {
    {kMarkerFilledCircle, VTK_CIRCLE_GLYPH, true, 0.0},
    {kMarkerOpenCircle, VTK_CIRCLE_GLYPH, false, 0.0},
    {kMarkerCross, VTK_CROSS_GLYPH, false, 0.0},
    {kMarkerDiagonalCross, VTK_CROSS_GLYPH, false, 45.0},
    {kMarkerTriangle, VTK_TRIANGLE_GLYPH, true, 0.0},
    {kMarkerTriangleDown, VTK_TRIANGLE_GLYPH, true, -90.0},
};

}  // namespace

bool MakeGlyphMarkerAt(vtkPolyData* polydata, int kind, const double centre[3], double size) {
  if (polydata == nullptr || centre == nullptr) return false;
  const GlyphRow* row = nullptr;
  for (const GlyphRow& r : kGlyphRows)
    if (r.kind == kind) row = &r;
  if (row == nullptr) return false;
  vtkNew<vtkGlyphSource2D> glyph;
  glyph->SetGlyphType(row->glyphType);
  glyph->SetFilled(row->filled ? 1 : 0);
  glyph->SetRotationAngle(row->rotation);
  glyph->SetScale(size);
  glyph->SetCenter(centre[0], centre[1], centre[2]);
  glyph->Update();
  vtkPolyData* out = glyph->GetOutput();
  if (out == nullptr || out->GetNumberOfPoints() < 1) return false;
  // A shallow copy is enough: the arrays are reference counted and outlive the glyph source, which
  // goes away on return.
  polydata->ShallowCopy(out);
  polydata->Modified();
  return true;
}

bool MakeGlyphMarker(vtkPolyData* polydata, int kind, double size) {
  const double origin[3] = {0.0, 0.0, 0.0};
  return MakeGlyphMarkerAt(polydata, kind, origin, size);
}

// Takes no size or centre: both shapes come out at the default place and extent of their VTK
// source, and scaling is left to the caller.
bool MakeMarker3D(vtkPolyData* polydata, int kind) {
  if (polydata == nullptr) return false;
  if (kind == kMarkerCross3D) {
    vtkNew<vtkCursor3D> cursor;
    // The cursor starts with its outline and shadows on; clearing everything first leaves just the
    // three axis lines.
    cursor->AllOff();
    cursor->AxesOn();
    cursor->Update();
    polydata->DeepCopy(cursor->GetOutput());
    return true;
  }
  if (kind == kMarkerSphere) {
    vtkNew<vtkSphereSource> sphere;
    sphere->SetThetaResolution(16);
    sphere->SetPhiResolution(8);
    sphere->Update();
    polydata->DeepCopy(sphere->GetOutput());
    return true;
  }
  return false;
}
