// Slicing lines of the 2D views in a slice-maker layout: four dashed lines with a disc at each
// end that bound the ranges of the slice series of the two planes crossing the view.
#include <algorithm>
#include <cmath>

#include <vtkActor2D.h>
#include <vtkCellArray.h>
#include <vtkCoordinate.h>
#include <vtkGlyph2D.h>
#include <vtkGlyphSource2D.h>
#include <vtkImageData.h>
#include <vtkLineSource.h>
#include <vtkNew.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper2D.h>
#include <vtkProperty2D.h>
#include <vtkRenderer.h>

#include "visu/core/CVisuManager.h"
#include "visu/core/CVisuVolume.h"
#include "visu/interaction/CutPlanesSlicer.h"
#include "visu/interaction/GeometryHelpers.h"
#include "visu/pipelines/Pipeline2D.h"
#include "visu/pipelines/PipelineCurved.h"
#include "visu/pipelines/PrintController.h"
#include "visu/pipelines/ViewServices.h"
#include "visu/pipelines/VisuTypes.h"

namespace {

// 8-pixel dashes with 8-pixel gaps from p1 to p2.
void SetDashes(vtkPolyDataMapper2D* mapper, const double* p1, const double* p2) {
  vtkNew<vtkPoints> points;
  vtkNew<vtkCellArray> lines;
  const double dx = p2[0] - p1[0], dy = p2[1] - p1[1];
  const double length = std::sqrt(dx * dx + dy * dy);
  // t counts pixels along the line, so a 20-pixel line gets dashes from 0 to 8 and from 16 to 20,
  // the last one cut at the end. The length test keeps a zero-length line from dividing by zero;
  // it yields no cells and draws nothing.
  for (double t = 0; length > 0 && t < length; t += 16) {
    const double t1 = std::min(length, t + 8);
    const vtkIdType ids[2] = {
        points->InsertNextPoint(p1[0] + dx * t / length, p1[1] + dy * t / length, 0),
        points->InsertNextPoint(p1[0] + dx * t1 / length, p1[1] + dy * t1 / length, 0)};
    lines->InsertNextCell(2, ids);
  }
  vtkNew<vtkPolyData> dashes;
  dashes->SetPoints(points);
  dashes->SetLines(lines);
  mapper->SetInputData(dashes);
}

int AxisOfSlicingLine(int index) { return index < 2 ? 0 : 1; }

}  // namespace

bool CPipeline2D::CreateSlicingLines() {
  if (!m_sliceMakerMode || !m_overlayRenderer) return false;
  if (m_slicing[0].source) return true;
  vtkNew<vtkGlyphSource2D> discSource;
  discSource->SetGlyphTypeToCircle();
  discSource->FilledOn();
  discSource->SetScale(12);
  discSource->SetResolution(16);
  discSource->Update();
  double colours[2][3] = {{1, 1, 1}, {1, 1, 1}};
  if (m_visuManager) m_visuManager->GetLineColors(this, colours[0], colours[1]);
  for (int j = 0; j < 4; ++j) {
    SlicingLine& s = m_slicing[j];
    s.source = vtkLineSource::New();
    s.lineMapper = vtkPolyDataMapper2D::New();
    s.handleMapper = vtkPolyDataMapper2D::New();
    s.handleActor = vtkActor2D::New();
    s.lineActor = vtkActor2D::New();
    s.glyph = vtkGlyph2D::New();
    if (!s.source || !s.lineMapper || !s.handleMapper || !s.handleActor || !s.lineActor ||
        !s.glyph)
      return false;
    const double* c = colours[j < 2 ? 0 : 1];
    s.lineActor->GetPositionCoordinate()->SetCoordinateSystemToViewport();
    s.lineActor->GetProperty()->SetColor(c[0], c[1], c[2]);
    s.lineActor->GetProperty()->SetLineWidth(1.5);
    // Without an image the actors get no mapper and draw nothing; SetSlicingLinesVisible makes
    // this choice again each time.
    s.lineActor->SetMapper(m_input ? s.lineMapper : nullptr);
    s.glyph->SetSourceData(discSource->GetOutput());
    // The glyph filter puts one disc on each end point of the source, so moving the two ends moves
    // both handles. The dashes do not follow the source and are rebuilt by SetDashes.
    s.glyph->SetInputConnection(s.source->GetOutputPort());
    s.glyph->ScalingOff();
    s.handleMapper->SetInputConnection(s.glyph->GetOutputPort());
    s.handleActor->GetPositionCoordinate()->SetCoordinateSystemToViewport();
    s.handleActor->GetProperty()->SetColor(c[0], c[1], c[2]);
    s.handleActor->SetMapper(m_input ? s.handleMapper : nullptr);
    m_overlayRenderer->AddActor2D(s.lineActor);
    m_overlayRenderer->AddActor2D(s.handleActor);
  }
  for (SlicingLine& s : m_slicing) {
    for (vtkActor2D* a : {s.lineActor, s.handleActor}) {
      a->VisibilityOff();
      a->PickableOff();
    }
  }
  // ReleaseSlicingLines leaves these flags alone. If they stayed true, InitSlicingLines would take
  // newly made lines for placed ones and skip them.
  m_slicingShown[0] = m_slicingShown[1] = false;
  return true;
}

// The actors leave the renderer before this view gives up its own reference, and each record is
// then replaced by a fresh one so that no pointer to a released object remains.
void CPipeline2D::ReleaseSlicingLines() {
  for (SlicingLine& s : m_slicing) {
    if (m_overlayRenderer) {
      if (s.lineActor) m_overlayRenderer->RemoveActor2D(s.lineActor);
      if (s.handleActor) m_overlayRenderer->RemoveActor2D(s.handleActor);
    }
    for (vtkObject* o : std::initializer_list<vtkObject*>{s.source, s.lineMapper, s.handleMapper,
                                                          s.handleActor, s.lineActor, s.glyph})
      if (o) o->Delete();
    s = SlicingLine();
  }
}

// Positions come before visibility: InitSlicingLines skips a pair already marked as shown, and
// SetSlicingLinesVisible sets that mark as well as switching the actors.
void CPipeline2D::ShowSlicingLines(int line, bool visible) {
  if (!m_sliceMakerMode || !m_built || (line != 0 && line != 1)) return;
  if (!m_slicing[0].source && !CreateSlicingLines()) return;
  if (visible) InitSlicingLines(line);
  SetSlicingLinesVisible(visible, line);
}

void CPipeline2D::SetSlicingLinesVisible(bool visible, int line) {
  if (!m_sliceMakerMode || (line != 0 && line != 1) || !m_slicing[0].source) return;
  m_slicingShown[line] = visible;
  for (int j = 2 * line; j < 2 * line + 2; ++j) {
    SlicingLine& s = m_slicing[j];
    s.lineActor->SetMapper(m_input ? s.lineMapper : nullptr);
    s.handleActor->SetMapper(m_input ? s.handleMapper : nullptr);
    s.lineActor->SetVisibility(visible);
    s.handleActor->SetVisibility(visible);
    // Just the discs can be picked, and only while shown; the dashed lines keep the pickable-off
    // state given at creation.
    s.handleActor->SetPickable(visible);
  }
  m_needsRender = true;
  Render(true);
}

bool CPipeline2D::InitSlicingLines(int line) {
  if (!m_sliceMakerMode || !m_input || (line != 0 && line != 1) || !m_slicing[0].source)
    return false;
  // A pair that is already shown keeps the places it was dragged to. Hiding clears the flag, so
  // the next showing starts again from the default places.
  if (m_slicingShown[line]) return true;
  double centre[3] = {0, 0, 0};
  double origin[3], spacing[3];
  int e[6];
  m_input->GetOrigin(origin);
  m_input->GetSpacing(spacing);
  m_input->GetExtent(e);
  const int axis = line;
  const int lo = e[2 * axis], hi = e[2 * axis + 1];
  // Without a cut line centre the middle of the image extent stands in for it.
  if (!GetCutLinesCenter(centre)) {
    centre[0] = origin[0] + 0.5 * (e[0] + e[1]) * spacing[0];
    centre[1] = origin[1] + 0.5 * (e[2] + e[3]) * spacing[1];
  }
  // A quarter of the image on either side of the centre, in whole slices.
  const double s = spacing[axis] != 0 ? spacing[axis] : 1.0;
  const int middle = static_cast<int>(std::lround((centre[axis] - origin[axis]) / s));
  // At least one slice, so that the two lines do not fall together in an image of fewer than five
  // slices, where the division gives 0.
  const int quarter = std::max(1, (hi - lo) / 4);
  // With extent 0 to 399 and the centre on slice 200, quarter is 99 and the lines go to slices 101
  // and 299. With the centre on slice 20 the lower one would be -79 and is held at 0, the upper
  // one at 119.
  const int slices[2] = {std::clamp(middle - quarter, lo, hi), std::clamp(middle + quarter, lo, hi)};
  CCutPlanesSlicer* slicer = m_printController ? m_printController->GetSlicer() : nullptr;
  // Curved views record an integer in the slicer and the others a point. PlaceSlicingLine picks
  // its getter by the same two types, so both tests must change together.
  const bool curved = m_pipelineType == PL_PANO || m_pipelineType == PL_PATH;
  for (int k = 0; k < 2; ++k) {
    const int j = 2 * line + k;
    double p[3] = {centre[0], centre[1], 0};
    p[axis] = origin[axis] + slices[k] * spacing[axis];
    PlaceSlicingLineAt(j, p, 0);
    if (!slicer) continue;
    if (curved)
      slicer->SetPositionInt(this, j, &slices[k]);
    else
      slicer->SetPosition(this, j, p);
  }
  m_slicingShown[line] = true;
  return true;
}

void CPipeline2D::PlaceSlicingLines(double angle) {
  for (int j = 0; j < 4; ++j) PlaceSlicingLine(j, angle);
}

// Fetches the line's place from the slicer and redraws it there. If the slicer has no position for
// it, the line stays where it was and the result is false.
bool CPipeline2D::PlaceSlicingLine(int index, double angle) {
  (void)angle;
  if (!m_sliceMakerMode || !m_printController || index < 0 || index > 3 || !m_input) return false;
  CCutPlanesSlicer* slicer = m_printController->GetSlicer();
  if (!slicer) return false;
  // Starts from the present position because the curved branch replaces only the coordinate on the
  // line's own axis.
  double p[3] = {m_slicing[index].position[0], m_slicing[index].position[1], 0};
  if (m_pipelineType == PL_PANO || m_pipelineType == PL_PATH) {
    // The curved records hold curve indices, lateral positions and axial levels.
    int v = 0;
    if (!slicer->GetPositionInt(this, index, &v)) return false;
    if (!CurvedSlicingValueToView(index, v, &p[AxisOfSlicingLine(index)])) return false;
  } else if (!slicer->GetPosition(this, index, p)) {
    return false;
  }
  p[2] = 0;
  return PlaceSlicingLineAt(index, p, 0);
}

// The one place where a line's geometry is set: it stores the world position, projects it to
// pixels, clips the line to the view and rebuilds dashes and handles. It only marks the view as
// needing a render; drawing is left to the caller.
bool CPipeline2D::PlaceSlicingLineAt(int index, const double* point, double angle) {
  if (!m_sliceMakerMode || index < 0 || index > 3 || !m_slicing[index].source || !m_renderer)
    return false;
  SlicingLine& s = m_slicing[index];
  double p[3] = {point[0], point[1], 0};
  double c[3];
  if (angle != 0 && GetCutLinesCenter(c)) RotatePointAbout(point, c, angle, p);
  p[2] = 0;
  // Stored before the size test, so a view too small to draw in still remembers the position and
  // ReclipSlicingLines can draw it later.
  std::copy(p, p + 3, s.position);
  const int* size = m_renderer->GetSize();
  const double w = size[0], h = size[1];
  double p1[3] = {0, 0, 0}, p2[3] = {0, 0, 0};
  if (w >= 2 && h >= 2) {
    double d[2];
    if (index < 2) {
      d[0] = m_directions[0][0];
      d[1] = m_directions[0][1];
    } else {
      d[0] = -m_directions[1][0];
      d[1] = -m_directions[1][1];
    }
    // This c is the point in display pixels and hides the outer c, which holds the cut lines'
    // centre in world coordinates.
    double c[3];
    WorldToDisplay(p, c);
    // Clipped as the cut lines are: a line whose point lies off a zoomed view still crosses it.
    VisuGeometry::ClipLineToRectangle(w - 0.5, h - 0.5, c, d, p1, p2);
  }
  s.source->SetPoint1(p1);
  s.source->SetPoint2(p2);
  s.source->Update();
  SetDashes(s.lineMapper, p1, p2);
  m_needsRender = true;
  return true;
}

// Turns the point in the xy plane by an angle in radians: (3, 1) about (1, 1) by a quarter turn
// gives (1, 3). The inputs from point are read before out is written, so both may be the same
// array.
void CPipeline2D::RotatePointAbout(const double* point, const double* centre, double angle,
                                   double* out) {
  const double x = point[0] - centre[0], y = point[1] - centre[1];
  const double c = std::cos(angle), s = std::sin(angle);
  const double z = point[2];
  out[0] = centre[0] + x * c - y * s;
  out[1] = centre[1] + x * s + y * c;
  out[2] = z;
}

// The end points are pixels, so they go stale when the mapping from world to display changes; this
// recomputes them from the stored world positions. Hidden pairs are skipped, j / 2 giving the pair
// of a line.
void CPipeline2D::ReclipSlicingLines() {
  if (!m_sliceMakerMode || !m_slicing[0].source) return;
  for (int j = 0; j < 4; ++j)
    if (m_slicingShown[j / 2]) PlaceSlicingLineAt(j, m_slicing[j].position, 0);
}

bool CPipeline2D::GetSlicingLinePosition(int index, double* point) const {
  if (index < 0 || index > 3 || !m_slicing[index].source) return false;
  std::copy(m_slicing[index].position, m_slicing[index].position + 3, point);
  return true;
}

// Turns the stored position into the nearest slice index: position 10 with origin -50 and spacing
// 0.5 gives 120. The index is not held to the image extent, and on failure the output is left
// untouched.
bool CPipeline2D::GetSlicingLineSlice(int index, int axis, int* slice) const {
  if (index < 0 || index > 3 || axis < 0 || axis > 1 || !m_input || !slice) return false;
  const double s = m_input->GetSpacing()[axis];
  if (s == 0) return false;
  *slice = static_cast<int>(
      std::lround((m_slicing[index].position[axis] - m_input->GetOrigin()[axis]) / s));
  return true;
}

// Only the slicing callback moves a slicing line here, in the view it drags, with `axis` a view
// axis. The other views learn of the move from the print controller, which places their lines
// again from the slicer (RefreshOtherViews): no caller hands over a plane that moved in another
// view, so the moved flag of these two is not read.
bool CPipeline2D::SetSlicingLineSlice(int index, int axis, int slice, bool /*moved*/,
                                      bool render) {
  if (!m_sliceMakerMode || index < 0 || index > 3 || axis < 0 || axis > 1 || !m_input ||
      !m_slicing[index].source)
    return false;
  int e[6];
  m_input->GetExtent(e);
  // An index beyond the image is moved to its nearest end and still counts as success: 500 in an
  // extent of 0 to 399 becomes 399.
  slice = std::clamp(slice, e[2 * axis], e[2 * axis + 1]);
  double p[3] = {m_slicing[index].position[0], m_slicing[index].position[1], 0};
  p[axis] = m_input->GetOrigin()[axis] + slice * m_input->GetSpacing()[axis];
  // The slicer's record is not written here, so a later PlaceSlicingLine puts the line back
  // wherever the slicer has it.
  PlaceSlicingLineAt(index, p, 0);
  if (render) Render(false);
  return true;
}

// Unlike SetSlicingLineSlice, this takes the world point as given, without rounding to a slice or
// holding it to the image; axis is only checked for range.
bool CPipeline2D::SetSlicingLinePoint(int index, int axis, const double* point, bool /*moved*/,
                                      bool render) {
  if (!m_sliceMakerMode || index < 0 || index > 3 || axis < 0 || axis > 1 || !point ||
      !m_slicing[index].source)
    return false;
  PlaceSlicingLineAt(index, point, 0);
  if (render) Render(false);
  return true;
}

// Hands out the disc actors in line order, so an actor's place in the array is the index the other
// methods take. They remain owned by the view and must not be used after ReleaseSlicingLines.
void CPipeline2D::GetSlicingLineActors(vtkActor2D* out[4]) const {
  for (int j = 0; j < 4; ++j) out[j] = m_slicing[j].handleActor;
}
