/*
 * Builds and draws the curved cut planes in the 3D scene: an axial image plane plus two polygon
 * surfaces whose geometry and texture come from the path and panoramic pipelines. SetPlanePosition
 * is the hub: it rebuilds a surface through RefreshSurface or moves the axial plane, then has
 * UpdateIntersections work out the meeting lines from the finished geometry. The axial plane's
 * Visibility flag stands for the shown state of the whole group. Initialize has to succeed before
 * the other calls, and the surface textures wait for SetLookupTable.
 */
#include "visu/interaction/PlanesRepresentation3DCurved.h"

#include <algorithm>

#include <vtkActor.h>
#include <vtkCellArray.h>
#include <vtkFeatureEdges.h>
#include <vtkFloatArray.h>
#include <vtkImageData.h>
#include <vtkImageMapToColors.h>
#include <vtkLookupTable.h>
#include <vtkMatrix4x4.h>
#include <vtkPlaneSource.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkRenderer.h>
#include <vtkTexture.h>

#include "visu/core/CVisuManager.h"
#include "visu/core/CVisuVolume.h"
#include "visu/interaction/CutPlane.h"
#include "visu/interaction/CutPlanes.h"
#include "visu/interaction/PlanesRepresentation3DPlanes.h"
#include "visu/pipelines/PipelineCurved.h"
#include "visu/pipelines/VisuTypes.h"
#include "vtkext/ImagePlane.h"

namespace {

// A polyline through `points` (in order) into `out`.
void SetPolyline(vtkPolyData* out, vtkPoints* points) {
  // Stores the path as separate two-point segments, so n points give n - 1 cells; one point or
  // none gives no cell.
  vtkNew<vtkCellArray> lines;
  for (vtkIdType k = 0; k + 1 < points->GetNumberOfPoints(); ++k) {
    const vtkIdType ids[2] = {k, k + 1};
    lines->InsertNextCell(2, ids);
  }
  out->Initialize();
  out->SetPoints(points);
  out->SetLines(lines);
}

}  // namespace

// The actors leave the renderer first, while they still exist. The null checks allow for an
// Initialize that stopped halfway.
CPlanesRepresentation3DCurved::~CPlanesRepresentation3DCurved() {
  SetRenderer(nullptr);
  if (m_axial) m_axial->Delete();
  for (int s = 0; s < 2; ++s) {
    for (vtkObject* o : std::initializer_list<vtkObject*>{
             m_surface[s], m_mapper[s], m_texture[s], m_colors[s], m_property[s], m_edges[s],
             m_outline[s], m_surfaceData[s], m_lines[s], m_lineActors[s]})
      if (o) o->Delete();
  }
  if (m_texturedProperty) m_texturedProperty->Delete();
}

bool CPlanesRepresentation3DCurved::Initialize() {
  if (!m_manager) return false;
  m_axial = CImagePlane::New();
  if (!m_axial) return false;
  m_axial->SetPlaneOrientation(2);
  for (int s = 0; s < 2; ++s) {
    m_surfaceData[s] = vtkPolyData::New();
    m_mapper[s] = vtkPolyDataMapper::New();
    // The same polydata object stays connected for life; RefreshSurface refills it in place, so
    // the mapper and the edge filter need no new input.
    m_mapper[s]->SetInputData(m_surfaceData[s]);
    m_mapper[s]->SetResolveCoincidentTopologyToPolygonOffset();
    m_surface[s] = vtkActor::New();
    m_surface[s]->SetMapper(m_mapper[s]);
    m_surface[s]->PickableOn();
    m_colors[s] = vtkImageMapToColors::New();
    m_colors[s]->PassAlphaToOutputOn();
    m_texture[s] = vtkTexture::New();
    m_texture[s]->InterpolateOn();
    m_texture[s]->SetQualityTo32Bit();
    // m_colors already delivers colours, so the texture must take the values as they are and not
    // map them a second time.
    m_texture[s]->SetColorModeToDirectScalars();
    // With repeat on, interpolation at the border would blend in texels from the opposite side of
    // the image.
    m_texture[s]->RepeatOff();
    m_texture[s]->SetInputConnection(m_colors[s]->GetOutputPort());
    m_property[s] = vtkProperty::New();
    // Full ambient and no diffuse light keep the colour the same however the surface is turned to
    // the lights.
    m_property[s]->SetAmbient(1.0);
    m_property[s]->SetDiffuse(0.0);
    m_property[s]->SetSpecular(0.0);
    m_property[s]->SetInterpolationToFlat();
    m_surface[s]->SetProperty(m_property[s]);
    m_edges[s] = vtkFeatureEdges::New();
    m_edges[s]->BoundaryEdgesOn();
    m_edges[s]->FeatureEdgesOff();
    m_edges[s]->NonManifoldEdgesOff();
    m_edges[s]->ManifoldEdgesOff();
    m_edges[s]->ColoringOff();
    m_edges[s]->SetInputData(m_surfaceData[s]);
    auto* outlineMapper = vtkPolyDataMapper::New();
    outlineMapper->SetInputConnection(m_edges[s]->GetOutputPort());
    outlineMapper->SetResolveCoincidentTopologyToPolygonOffset();
    m_outline[s] = vtkActor::New();
    m_outline[s]->SetMapper(outlineMapper);
    outlineMapper->Delete();
    m_outline[s]->PickableOff();
    // The outline shares this property and so its colour. In textured mode the surface changes to
    // m_texturedProperty, while the outline keeps this one.
    m_outline[s]->SetProperty(m_property[s]);
    m_lines[s] = vtkPolyData::New();
    m_lineActors[s] = MakeFlatLineActor(m_lines[s]);
    if (!m_lineActors[s]) return false;
    m_lineActors[s]->GetProperty()->SetLineWidth(2.0);
  }
  // One property serves both textured surfaces; its colour stays at the toolkit's default white,
  // so the images are not tinted.
  m_texturedProperty = vtkProperty::New();
  m_texturedProperty->SetAmbient(1.0);
  m_texturedProperty->SetDiffuse(0.0);
  m_texturedProperty->SetInterpolationToFlat();
  UpdateColors();
  return true;
}

void CPlanesRepresentation3DCurved::UpdateColors() {
  double rgb[3];
  GetPipelineTypeColor(PL_Z, rgb);
  if (m_axial) m_axial->SetColor(rgb[0], rgb[1], rgb[2]);
  const int types[2] = {PL_PATH, PL_PANO};
  for (int s = 0; s < 2; ++s) {
    GetPipelineTypeColor(types[s], rgb);
    if (m_property[s]) m_property[s]->SetColor(rgb);
    // The trace of a surface on the axial plane in the surface's colour.
    if (m_lineActors[s]) m_lineActors[s]->GetProperty()->SetColor(rgb);
  }
}

// Modes 0 and 2 hand the mapper back because mode 1 takes it away. Mode 1 sets wireframe on
// m_property alone, so mode 2 straight after it still draws filled surfaces through
// m_texturedProperty.
void CPlanesRepresentation3DCurved::ApplyMode() {
  for (int s = 0; s < 2; ++s) {
    switch (m_mode) {
      case 0:
        m_surface[s]->SetTexture(nullptr);
        m_surface[s]->SetProperty(m_property[s]);
        m_property[s]->SetRepresentationToSurface();
        m_surface[s]->SetMapper(m_mapper[s]);
        break;
      case 1:
        // Only the outlines stay: the surface has nothing to draw.
        m_surface[s]->SetTexture(nullptr);
        m_surface[s]->SetMapper(nullptr);
        m_property[s]->SetRepresentationToWireframe();
        break;
      case 2:
        m_surface[s]->SetProperty(m_texturedProperty);
        m_surface[s]->SetTexture(m_texture[s]);
        m_surface[s]->SetMapper(m_mapper[s]);
        break;
      default:
        break;
    }
  }
}

void CPlanesRepresentation3DCurved::SetDisplayMode(int mode) {
  if (mode < 0 || mode > 2) return;
  m_axial->SetDisplayMode(mode);
  m_mode = mode;
  ApplyMode();
}

// The indices for 0 and 1 merely trigger a rebuild of those surfaces. The axial plane comes last,
// so the final pass over the meeting lines sees both new surfaces and the new level.
bool CPlanesRepresentation3DCurved::UpdateFromCutPlanes() {
  CCutPlanes* planes = m_manager ? m_manager->GetCutPlanes() : nullptr;
  int indices[3];
  if (!planes || !planes->GetCurvedSliceIndices(indices)) return false;
  for (int i = 0; i < 3; ++i) SetPlanePosition(i, indices[i]);
  return true;
}

// The geometry is gathered in local arrays that start empty. If the pipeline, its image, the
// ribbon or the axes are missing, they stay empty and the surface is cleared and hidden instead of
// showing an old state.
void CPlanesRepresentation3DCurved::RefreshSurface(int s) {
  vtkPolyData* surface = m_surfaceData[s];
  CCutPlanes* planes = m_manager->GetCutPlanes();
  CVisuVolume* volume = m_manager->GetVolume();
  vtkImageData* image = nullptr;
  vtkNew<vtkPoints> points;
  vtkNew<vtkCellArray> polys;
  vtkNew<vtkFloatArray> tcoords;
  tcoords->SetNumberOfComponents(2);
  if (planes && planes->IsCurvedReady() && volume) {
    if (s == kPano) {
      CPipelinePano* pano = volume->GetPanoPipelineData();
      image = pano ? pano->GetOutput(0) : nullptr;
      // The ribbon the panoramic data keeps for the curved cut, in its input's voxel indices
      // (texture coordinates along the curve and up the volume), brought into the scene.
      vtkPolyData* ribbon = image ? pano->GetSurface(true, false, true) : nullptr;
      vtkImageData* input = pano ? pano->GetInput() : nullptr;
      if (ribbon && input && ribbon->GetNumberOfPoints() > 0 && ribbon->GetNumberOfPolys() > 0) {
        double origin[3], spacing[3];
        input->GetOrigin(origin);
        input->GetSpacing(spacing);
        const int* extent = input->GetExtent();
        points->SetNumberOfPoints(ribbon->GetNumberOfPoints());
        for (vtkIdType k = 0; k < ribbon->GetNumberOfPoints(); ++k) {
          double p[3];
          ribbon->GetPoint(k, p);
          // Ribbon indices count from the first voxel of the input's extent, hence the added
          // extent start. With origin -20, spacing 0.5 and an extent starting at 10, index 4 lands
          // at -20 + (4 + 10) * 0.5 = -13.
          for (int a = 0; a < 3; ++a) p[a] = origin[a] + (p[a] + extent[2 * a]) * spacing[a];
          points->SetPoint(k, p);
        }
        polys->DeepCopy(ribbon->GetPolys());
        if (vtkDataArray* coordinates = ribbon->GetPointData()->GetTCoords())
          tcoords->DeepCopy(coordinates);
      }
    } else {
      CPipelinePath* path = volume->GetPathPipelineData();
      image = path ? path->GetOutput(0) : nullptr;
      vtkMatrix4x4* axes = path ? path->GetResliceAxes(0) : nullptr;
      if (image && axes && image->GetNumberOfPoints() > 0) {
        // The section's rectangle: its image corners through the section's axes.
        double b[6];
        image->GetBounds(b);
        // Image bounds run through the pixel centres, so half a pixel is added on each side to
        // cover whole pixels. A row of 100 pixels at spacing 0.5 from 0 has bounds 0 to 49.5 and
        // gives a rectangle from -0.25 to 49.75, which is 50 wide.
        const double sx = image->GetSpacing()[0] * 0.5, sy = image->GetSpacing()[1] * 0.5;
        const double corners[4][2] = {{b[0] - sx, b[2] - sy}, {b[1] + sx, b[2] - sy},
                                      {b[1] + sx, b[3] + sy}, {b[0] - sx, b[3] + sy}};
        const double uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (int c = 0; c < 4; ++c) {
          const double in[4] = {corners[c][0], corners[c][1], 0.0, 1.0};
          double out[4];
          // The section lies at z = 0 of its own axes. The fourth result is dropped, which holds
          // for axes made of rotation, scale and shift.
          axes->MultiplyPoint(in, out);
          points->InsertNextPoint(out[0], out[1], out[2]);
          tcoords->InsertNextTuple2(uv[c][0], uv[c][1]);
        }
        const vtkIdType ids[4] = {0, 1, 2, 3};
        polys->InsertNextCell(4, ids);
      }
    }
  }
  surface->Initialize();
  if (points->GetNumberOfPoints() > 0) {
    surface->SetPoints(points);
    surface->SetPolys(polys);
    surface->GetPointData()->SetTCoords(tcoords);
  }
  surface->Modified();
  m_edges[s]->Update();
  // Without a table the geometry is still built but the texture is not filled; SetLookupTable
  // refreshes the surfaces again once it has one.
  if (image && m_colors[s]->GetLookupTable()) {
    m_colors[s]->SetInputData(image);
    m_colors[s]->Update();
  }
  // An empty surface stays hidden even while the group is shown.
  m_surface[s]->SetVisibility(m_axial->Visibility && surface->GetNumberOfPoints() > 0);
  m_surface[s]->Modified();
  m_outline[s]->Modified();
}

void CPlanesRepresentation3DCurved::UpdateIntersections() {
  const double z = m_axial->GetSlicePosition();
  // The panoramic curve at the axial level: the ribbon's lower row lifted to it. The row is the
  // ribbon's own (the curve resampled for the ribbon), not the curve's point count: a longer
  // count would run up into the rows above.
  vtkPolyData* pano = m_surfaceData[kPano];
  // Counts the leading points that share the first point's height. Five points at z = 0 followed
  // by five at z = 40 stop the loop at n = 5. This relies on the ribbon storing its lower row
  // first and without gaps.
  vtkIdType n = 0;
  if (pano->GetNumberOfPoints() > 0) {
    double first[3], p[3];
    pano->GetPoint(0, first);
    for (n = 1; n < pano->GetNumberOfPoints(); ++n) {
      pano->GetPoint(n, p);
      if (p[2] != first[2]) break;
    }
  }
  if (n >= 2) {
    vtkNew<vtkPoints> points;
    for (vtkIdType k = 0; k < n; ++k) {
      double p[3];
      pano->GetPoint(k, p);
      points->InsertNextPoint(p[0], p[1], z);
    }
    SetPolyline(m_lines[0], points);
  } else {
    m_lines[0]->Initialize();
  }
  // The path section is flat: its trace on the axial plane joins where its edges cross it.
  vtkPolyData* path = m_surfaceData[kPath];
  // Walks the four edges of the rectangle, the last one closing back to corner 0.
  vtkNew<vtkPoints> crossings;
  if (path->GetNumberOfPoints() == 4) {
    for (vtkIdType c = 0; c < 4; ++c) {
      double a[3], b[3];
      path->GetPoint(c, a);
      path->GetPoint((c + 1) % 4, b);
      // A product above zero means both ends lie on the same side of the level. Edges of constant
      // height are skipped, as they would divide by zero below; if one lies in the level, its two
      // neighbours still deliver its end points.
      if ((a[2] - z) * (b[2] - z) > 0 || a[2] == b[2]) continue;
      // For an edge from z = 10 to z = 30 and a level of 15, t = 5 / 20 = 0.25, a quarter of the
      // way from a to b.
      const double t = (z - a[2]) / (b[2] - a[2]);
      if (crossings->GetNumberOfPoints() < 2)
        crossings->InsertNextPoint(a[0] + t * (b[0] - a[0]), a[1] + t * (b[1] - a[1]), z);
    }
  }
  if (crossings->GetNumberOfPoints() == 2)
    SetPolyline(m_lines[1], crossings);
  else
    m_lines[1]->Initialize();
  for (vtkPolyData* line : m_lines) line->Modified();
}

// A hidden axial plane ignores new positions; SetVisibility fetches the current ones when the
// group is shown again.
void CPlanesRepresentation3DCurved::SetPlanePosition(int plane, int position) {
  if (plane < 0 || plane > 2) return;
  if (plane == 2) {
    if (!m_axial->Visibility) return;
    m_axial->SetSliceIndex(position);
  } else {
    RefreshSurface(plane);
  }
  UpdateIntersections();
}

void CPlanesRepresentation3DCurved::SetVisibility(bool visible) {
  const bool wasVisible = m_axial->Visibility;
  // The flag must be set before UpdateFromCutPlanes, because SetPlanePosition skips a hidden axial
  // plane and RefreshSurface reads the flag for its surface.
  m_axial->SetVisibility(visible);
  if (visible && !wasVisible) UpdateFromCutPlanes();
  for (int s = 0; s < 2; ++s) {
    m_surface[s]->SetVisibility(visible && m_surfaceData[s]->GetNumberOfPoints() > 0);
    m_outline[s]->SetVisibility(visible);
    m_lineActors[s]->SetVisibility(visible);
  }
}

// The actors' addresses serve as keys. Outlines and meeting lines get no entry.
void CPlanesRepresentation3DCurved::CollectPlaneIdentifiers(std::map<const void*, int>& ids) {
  ids[m_surface[kPath]] = 0;
  ids[m_surface[kPano]] = 1;
  if (m_axial->TextureActor) ids[m_axial->TextureActor] = 2;
}

// Leaves the old renderer before joining the new one; null just detaches. The early return keeps a
// repeated call from adding the props again.
void CPlanesRepresentation3DCurved::SetRenderer(vtkRenderer* renderer) {
  if (renderer == m_renderer) return;
  vtkActor* actors[6] = {m_surface[0], m_surface[1], m_outline[0],
                         m_outline[1], m_lineActors[0], m_lineActors[1]};
  if (m_renderer) {
    m_axial->RemoveFromRenderer(m_renderer);
    for (vtkActor* actor : actors) m_renderer->RemoveViewProp(actor);
  }
  m_renderer = renderer;
  if (!renderer) return;
  m_axial->AddToRenderer(renderer);
  for (vtkActor* actor : actors) renderer->AddViewProp(actor);
}

// A null image clears the axial plane alone, since the two surfaces take their images from the
// pipelines. With an image, the orientation is set first and the cut plane positions are applied
// on top. Success is reported even if the curved planes are not ready yet.
bool CPlanesRepresentation3DCurved::SetInput(vtkImageData* image) {
  m_input = image;
  m_axial->SetInputData(image);
  if (!image) return true;
  m_axial->SetPlaneOrientation(2);
  UpdateFromCutPlanes();
  return true;
}

// The axial plane accepts just a vtkLookupTable, while the surfaces take any colour mapping.
// Another kind of table therefore still colours the surfaces but returns false. Null switches off
// the axial plane's user table, leaves the surfaces' tables alone and returns true.
bool CPlanesRepresentation3DCurved::SetLookupTable(vtkScalarsToColors* table) {
  auto* lut = vtkLookupTable::SafeDownCast(table);
  m_axial->UserLookupTable = lut != nullptr;
  if (lut) m_axial->SetLookupTable(lut);
  if (table) {
    for (int s = 0; s < 2; ++s) {
      m_colors[s]->SetLookupTable(table);
      m_texture[s]->SetLookupTable(table);
    }
    // The surfaces can be coloured now.
    if (m_manager && m_manager->GetCutPlanes() && m_manager->GetCutPlanes()->IsCurvedReady()) {
      RefreshSurface(kPath);
      RefreshSurface(kPano);
    }
  }
  return table == nullptr || lut != nullptr;
}

// The transform itself is not used: the path surface is rebuilt from the pipeline's present axes,
// so these must be turned before this call. Planes other than 0 need no work and count as success.
bool CPlanesRepresentation3DCurved::TransformPlane(int plane, vtkTransform*) {
  if (plane != 0) return true;
  CCutPlanes* planes = m_manager ? m_manager->GetCutPlanes() : nullptr;
  if (!planes || !planes->IsCurvedReady()) return false;
  RefreshSurface(kPath);
  UpdateIntersections();
  return true;
}
