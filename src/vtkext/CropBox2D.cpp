/*
 * Draws a crop rectangle as a closed outline with four handles, finds which of these parts a
 * screen position hits, and shades the area around or inside the rectangle. The frame takes edge
 * midpoints and derives the corners from them; the shade takes finished outer and inner polygons.
 * Both refill their data objects in place, so the mappers and the triangulation stay connected.
 * GetProps hands out pointers for a renderer without giving up ownership.
 */
#include "vtkext/CropBox2D.h"

#include <vtkActor.h>
#include <vtkActor2D.h>
#include <vtkCellArray.h>
#include <vtkCoordinate.h>
#include <vtkDelaunay2D.h>
#include <vtkGlyphSource2D.h>
#include <vtkMapper.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkPolyDataMapper2D.h>
#include <vtkPropCollection.h>
#include <vtkPropPicker.h>
#include <vtkProperty.h>
#include <vtkProperty2D.h>
#include <vtkRenderer.h>

#include <algorithm>
#include <cmath>

CropPoint Centroid(const std::vector<CropPoint>& points) {
  // Thrown as a plain int, so a handler for std::exception does not catch it. The check also keeps
  // the division below from dividing by zero.
  if (points.empty()) throw -1;
  CropPoint c{0, 0, 0};
  for (const CropPoint& p : points)
    for (int a = 0; a < 3; ++a) c[a] += p[a];
  for (double& v : c) v /= static_cast<double>(points.size());
  return c;
}

void SortByAngle(std::vector<CropPoint>& points, bool mode) {
  if (points.empty()) return;
  // Computed once before the sort, since the points change places while it runs.
  const CropPoint c = Centroid(points);
  auto angle = [&c](const CropPoint& p) {
    double a = std::atan2(p[1] - c[1], p[0] - c[0]);
    // atan2 gives -pi to pi. Adding a full turn to negative angles turns -90 degrees into 270, so
    // the order starts at the +x direction. The z coordinate plays no part.
    return a < 0 ? a + 2 * M_PI : a;
  };
  // False sorts counter-clockwise and true clockwise; points at equal angles keep their input
  // order.
  std::stable_sort(points.begin(), points.end(), [&](const CropPoint& a, const CropPoint& b) {
    return mode ? angle(a) > angle(b) : angle(a) < angle(b);
  });
}

// For a 4 by 2 rectangle about the origin the sorted midpoints are (2,0), (0,1), (-2,0), (0,-1).
// After the swap v is (0,-1), half of one side, and stepping by it from the two opposite midpoints
// (2,0) and (-2,0) gives (2,1), (-2,1), (-2,-1), (2,-1).
std::vector<CropPoint> ComputeRectangleCorners(const CropPoint midpoints[4]) {
  std::vector<CropPoint> m(midpoints, midpoints + 4);
  SortByAngle(m, false);
  std::swap(m[1], m[2]);  // M0, M2 on opposite edges, then M1, M3
  CropPoint v;
  for (int a = 0; a < 3; ++a) v[a] = (m[3][a] - m[2][a]) / 2;
  std::vector<CropPoint> corners(4);
  for (int a = 0; a < 3; ++a) {
    corners[0][a] = m[0][a] - v[a];
    corners[1][a] = m[1][a] - v[a];
    corners[2][a] = m[1][a] + v[a];
    corners[3][a] = m[0][a] + v[a];
  }
  // Keeps neighbouring corners adjacent, so joining them in sequence gives a border that does not
  // cross itself.
  SortByAngle(corners, false);
  return corners;
}

namespace {

// The filled disc of the handles (the point markers' shape).
bool MakeHandleDisc(vtkPolyData* output, const double centre[3], double scale) {
  auto glyph = vtkSmartPointer<vtkGlyphSource2D>::New();
  glyph->SetGlyphType(VTK_CIRCLE_GLYPH);
  glyph->FilledOn();
  glyph->SetScale(scale);
  glyph->SetCenter(centre[0], centre[1], centre[2]);
  glyph->Update();
  if (glyph->GetOutput()->GetNumberOfPoints() <= 0) return false;
  output->DeepCopy(glyph->GetOutput());
  output->Modified();
  return true;
}

}  // namespace

// The constructor cannot return a failure, so the work that may fail sits in Build, and a partly
// built frame is destroyed before null is returned.
std::unique_ptr<CropBox2DFrame> CropBox2DFrame::Create(const double normal[3],
                                                      const double highlight[3]) {
  std::unique_ptr<CropBox2DFrame> frame(new CropBox2DFrame(normal, highlight));
  if (!frame->Build()) return nullptr;
  return frame;
}

CropBox2DFrame::CropBox2DFrame(const double normal[3], const double highlight[3]) {
  std::copy(normal, normal + 3, m_normal);
  std::copy(highlight, highlight + 3, m_highlight);
}

bool CropBox2DFrame::Build() {
  m_outline = vtkSmartPointer<vtkPolyData>::New();
  m_outlineMapper = vtkSmartPointer<vtkPolyDataMapper>::New();
  m_outlineMapper->SetInputData(m_outline);
  m_outlineActor = vtkSmartPointer<vtkActor>::New();
  // Not pickable until Show or GetProps turns it on.
  m_outlineActor->PickableOff();
  m_outlineActor->SetMapper(m_outlineMapper);
  auto glyph = vtkSmartPointer<vtkPolyData>::New();
  const double origin[3] = {0, 0, 0};
  // The 2D mapper takes the glyph in screen pixels, so the handles keep their size when the view
  // is zoomed, while their world position anchors them in the scene.
  if (!MakeHandleDisc(glyph, origin, 7.0)) return false;
  m_handleMapper = vtkSmartPointer<vtkPolyDataMapper2D>::New();
  m_handleMapper->SetInputData(glyph);
  // The handles share one mapper and so one shape, but each has its own property, which lets a
  // single one be recoloured. New returns an owned reference that the destructor must release.
  for (auto& handle : m_handles) {
    handle = vtkActor2D::New();
    handle->SetMapper(m_handleMapper);
    handle->GetPositionCoordinate()->SetCoordinateSystemToWorld();
  }
  m_picker = vtkSmartPointer<vtkPropPicker>::New();
  // Limits picking to the outline and handles added here, so other props in the scene are not
  // returned.
  m_picker->PickFromListOn();
  m_picker->AddPickList(m_outlineActor);
  for (vtkActor2D* handle : m_handles) m_picker->AddPickList(handle);
  return true;
}

CropBox2DFrame::~CropBox2DFrame() {
  for (vtkActor2D*& handle : m_handles) {
    // A handle is null when Build failed before making it. Delete drops the frame's own reference;
    // a renderer that still holds the actor keeps it alive.
    if (handle) handle->Delete();
    handle = nullptr;
  }
}

// Visibility and pickability change together, here and in Hide, so that a hidden part cannot be
// hit.
void CropBox2DFrame::Show() {
  m_outlineActor->VisibilityOn();
  m_outlineActor->PickableOn();
  for (vtkActor2D* handle : m_handles) {
    handle->VisibilityOn();
    handle->PickableOn();
  }
}

void CropBox2DFrame::Hide() {
  m_outlineActor->VisibilityOff();
  m_outlineActor->PickableOff();
  for (vtkActor2D* handle : m_handles) {
    handle->VisibilityOff();
    handle->PickableOff();
  }
}

void CropBox2DFrame::SetPartColor(int part, const double rgb[3]) {
  // Part 5, the miss result of PickPart, ends here, so that result can be passed on without a
  // check. A disabled frame keeps its colours.
  if (!m_enabled || part < 0 || part > 4) return;
  if (part < 4)
    m_handles[part]->GetProperty()->SetColor(rgb[0], rgb[1], rgb[2]);
  else
    m_outlineActor->GetProperty()->SetColor(rgb[0], rgb[1], rgb[2]);
}

bool CropBox2DFrame::Pick(vtkRenderer* renderer, int x, int y) {
  if (!m_enabled || !renderer) return false;
  // The renderer is interactive just for the pick and is left non-interactive afterwards.
  renderer->InteractiveOn();
  const int picked = m_picker->Pick(x, y, 0, renderer);
  renderer->InteractiveOff();
  return picked != 0;
}

int CropBox2DFrame::PickPart(vtkRenderer* renderer, int x, int y) {
  if (!m_enabled || !Pick(renderer, x, y)) return 5;
  // Handles are 2D actors and the outline is a 3D one, so the kind of actor picked tells them
  // apart.
  if (vtkActor2D* picked = m_picker->GetActor2D()) {
    for (int i = 0; i < 4; ++i)
      if (picked == m_handles[i]) return i;
    return 5;
  }
  return m_picker->GetActor() ? 4 : 5;
}

void CropBox2DFrame::GetProps(std::vector<vtkProp*>& props) {
  props.push_back(m_outlineActor);
  if (m_enabled)
    for (vtkActor2D* handle : m_handles) props.push_back(handle);
  // SetEnabled stores just the flag; the outline's pickability follows here, so the props have to
  // be fetched again after a change.
  m_outlineActor->SetPickable(m_enabled);
}

void CropBox2DFrame::SetEdgeMidpoints(const CropPoint midpoints[4]) {
  // Handles keep the caller's order, which fixes their part numbers; the corners are sorted
  // separately.
  for (int i = 0; i < 4; ++i)
    m_handles[i]->GetPositionCoordinate()->SetValue(midpoints[i][0], midpoints[i][1],
                                                    midpoints[i][2]);
  const std::vector<CropPoint> corners = ComputeRectangleCorners(midpoints);
  auto points = vtkSmartPointer<vtkPoints>::New();
  for (const CropPoint& c : corners) points->InsertNextPoint(c.data());
  auto cells = vtkSmartPointer<vtkCellArray>::New();
  // Four corners need five ids, because repeating 0 closes the line.
  const vtkIdType ids[5] = {0, 1, 2, 3, 0};
  cells->InsertNextCell(5, ids);
  m_outline->Initialize();
  m_outline->SetPoints(points);
  m_outline->SetLines(cells);
}

CropBox2DShade::CropBox2DShade(const double rgb[3], double opacity) {
  std::copy(rgb, rgb + 3, m_color);
  m_outer = vtkSmartPointer<vtkPolyData>::New();
  m_inner = vtkSmartPointer<vtkPolyData>::New();
  m_triangulation = vtkSmartPointer<vtkDelaunay2D>::New();
  // The same data serves twice: its points are triangulated and its polygons constrain the result.
  // VTK takes a counter-clockwise polygon as a boundary and a clockwise one as a hole, so the
  // outer and inner polygons must be wound in opposite directions to leave a ring.
  m_triangulation->SetInputData(m_outer);
  m_triangulation->SetSourceData(m_outer);
  m_mapper = vtkSmartPointer<vtkPolyDataMapper>::New();
  m_mapper->SetInputConnection(m_triangulation->GetOutputPort());
  // This is a static setting that reaches other mappers in the process too, not just this one.
  vtkMapper::SetResolveCoincidentTopologyToPolygonOffset();
  // The shade lies in the image's own plane: the shared offset pushes polygons back behind the
  // image, so this one is pulled the other way to be drawn over it.
  m_mapper->SetRelativeCoincidentTopologyPolygonOffsetParameters(-4.0, -8.0);
  m_actor = vtkSmartPointer<vtkActor>::New();
  // Keeps the shade from taking picks meant for other props.
  m_actor->PickableOff();
  SetColorAndOpacity(rgb, opacity);
  m_actor->SetMapper(m_mapper);
}

CropBox2DShade::~CropBox2DShade() = default;

void CropBox2DShade::SetColorAndOpacity(const double rgb[3], double opacity) {
  m_actor->GetProperty()->SetOpacity(opacity);
  m_actor->GetProperty()->SetColor(rgb[0], rgb[1], rgb[2]);
}

// SetRegion fills both data sets, so switching between ring and inner needs no new region. The
// ring is the initial state.
void CropBox2DShade::ShowRing() { m_mapper->SetInputConnection(m_triangulation->GetOutputPort()); }
void CropBox2DShade::ShowInner() { m_mapper->SetInputData(m_inner); }

void CropBox2DShade::SetRegion(const std::vector<CropPoint>& outer,
                               const std::vector<CropPoint>& inner) {
  m_outer->Initialize();
  m_inner->Initialize();
  auto outerPoints = vtkSmartPointer<vtkPoints>::New();
  auto innerPoints = vtkSmartPointer<vtkPoints>::New();
  for (const CropPoint& p : outer) outerPoints->InsertNextPoint(p.data());
  for (const CropPoint& p : inner) {
    outerPoints->InsertNextPoint(p.data());
    innerPoints->InsertNextPoint(p.data());
  }
  // In the shared point list the inner points follow the outer ones, so their ids are shifted by
  // n: with 4 points each, the outer polygon uses 0 to 3 and the inner 4 to 7. m_inner has its own
  // list and starts at 0.
  const vtkIdType n = static_cast<vtkIdType>(outer.size());
  const vtkIdType m = static_cast<vtkIdType>(inner.size());
  auto outerPolys = vtkSmartPointer<vtkCellArray>::New();
  auto innerPolys = vtkSmartPointer<vtkCellArray>::New();
  outerPolys->InsertNextCell(n);
  for (vtkIdType i = 0; i < n; ++i) outerPolys->InsertCellPoint(i);
  outerPolys->InsertNextCell(m);
  for (vtkIdType i = 0; i < m; ++i) outerPolys->InsertCellPoint(n + i);
  innerPolys->InsertNextCell(m);
  for (vtkIdType i = 0; i < m; ++i) innerPolys->InsertCellPoint(i);
  m_outer->SetPoints(outerPoints);
  m_outer->SetPolys(outerPolys);
  m_inner->SetPoints(innerPoints);
  m_inner->SetPolys(innerPolys);
  m_mapper->Modified();
  // While the ring is shown this runs the triangulation at once instead of at the next render.
  m_mapper->Update();
  m_actor->Modified();
}

void CropBox2DShade::GetProps(std::vector<vtkProp*>& props) { props.push_back(m_actor); }
