/*
 * Two 2D views over a curve through the volume: the panoramic view, whose columns run along the
 * curve, and the path view, which shows a cross-section at one point of it, both on a shared arch
 * base. The view manager supplies three indices (curve point, lateral step, axial level), and each
 * view turns them into view coordinates with the origin and spacing of its image to place the cut
 * lines. The offset, centre point, width and height belong to the panoramic and path pipeline
 * data; the views step these and then update or mark themselves for it. Slicing lines are kept in
 * the slicer in the same index units, so the index-to-view functions and their inverses must stay
 * matched.
 */
#include "visu/pipelines/Pipeline2DCurved.h"

#include <algorithm>
#include <cmath>

#include <vtkActor.h>
#include <vtkImageData.h>
#include <vtkMatrix4x4.h>
#include <vtkNew.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkProp3D.h>
#include <vtkProperty.h>
#include <vtkRenderer.h>
#include <vtkTransform.h>

#include "visu/interaction/CutPlanesSlicer.h"
#include "visu/interaction/GeometryHelpers.h"
#include "visu/interaction/ScaleRuler.h"
#include "visu/pipelines/Annotations.h"
#include "visu/pipelines/PipelineCurved.h"
#include "visu/pipelines/PrintController.h"
#include "visu/pipelines/ThickSlab.h"
#include "visu/pipelines/ViewServices.h"
#include "visu/pipelines/VisuTypes.h"

namespace {
// A point through the volume's direction cosines (rows of D applied to p).
void ThroughOrientation(const double* D, const double* p, double* out) {
  // D is read row by row, nine values. p and out must be different arrays: out[0] is written
  // before p[0] is read again for the next row.
  for (int r = 0; r < 3; ++r) out[r] = D[3 * r] * p[0] + D[3 * r + 1] * p[1] + D[3 * r + 2] * p[2];
}
// The pixel size of a panoramic or path image: the image's own spacing (a panoramic column
// per millimetre of curve, square section pixels of the volume's x spacing); without an image
// the volume's x and z spacing.
bool CurvedPixelSpacing(vtkImageData* image, IViewVolume* volume, double* spacing2) {
  // Set first so that the caller gets 1.0 by 1.0 when there is neither an image nor a volume; the
  // function returns true on every path.
  spacing2[0] = spacing2[1] = 1.0;
  // An image object without points has not been filled yet and counts as no image.
  if (image && image->GetNumberOfPoints() > 0) {
    spacing2[0] = image->GetSpacing()[0];
    spacing2[1] = image->GetSpacing()[1];
    return true;
  }
  if (!volume || !volume->GetImage2D()) return true;
  spacing2[0] = volume->GetImage2D()->GetSpacing()[0];
  spacing2[1] = volume->GetImage2D()->GetSpacing()[2];
  return true;
}
}  // namespace

// ---------------------------------------------------------------------------------------------

bool CPipeline2DArch::CreateArchView(int type, IViewWindow* parent, bool placeInParent,
                                     float posX, float posY, float sizeX, float sizeY,
                                     bool showCutPlanes, bool sliceMakerMode) {
  // The letters are made only once the base view exists, and a failure to make them fails the
  // whole creation.
  if (!CPipeline2D::Create(type, parent, placeInParent, posX, posY, sizeX, sizeY, showCutPlanes,
                           sliceMakerMode))
    return false;
  return CreateOrientationLetters();
}

// Fills the curve point, the lateral step and the axial level, in that order. Without a manager
// nothing is written, so callers must test the result before they read the array.
bool CPipeline2DArch::CurvedIndices(int* indices) const {
  return m_visuManager && m_visuManager->GetCurvedSliceIndices(indices);
}

// The lines go back to the manager's current indices, since placing them starts from those and not
// from where the lines were last drawn.
bool CPipeline2DArch::ResetPlanes() {
  PlaceCutLines();
  return true;
}

// The cut lines are placed after the base update because their positions are computed from the
// origin, spacing and extent of the image then shown.
bool CPipeline2DArch::Update(bool markModified) {
  const bool ok = CPipeline2D::Update(markModified);
  if (ok && m_built) PlaceCutLines();
  return ok;
}

bool CPipeline2DArch::InitSlicingLines(int line) {
  if (!m_sliceMakerMode || !m_input || (line != 0 && line != 1) || !m_slicing[0].source)
    return false;
  // Lines already shown keep their positions: no record is written for them.
  if (m_slicingShown[line]) return true;
  CCutPlanesSlicer* slicer = m_printController ? m_printController->GetSlicer() : nullptr;
  int indices[3];
  // Without a slicer or current indices there is nothing to express the positions in, so the base
  // places the lines by the image alone.
  if (!slicer || !CurvedIndices(indices)) return CPipeline2D::InitSlicingLines(line);
  // Half sizes of the path section: its width in lateral steps, its height in axial levels.
  auto* path = m_volume ? dynamic_cast<CPipelinePath*>(m_volume->GetPipelineData(PL_PATH))
                        : nullptr;
  // The middle column is not counted, so a width of 41 gives 20 steps on each side and a width of
  // 40 gives 19. Without path data the half size is 0 and both lines start at the current
  // position.
  const int hw = path ? static_cast<int>(std::trunc((path->GetWidth() - 1) / 2)) : 0;
  const int hh = path ? static_cast<int>(std::trunc((path->GetHeight() - 1) / 2)) : 0;
  // Starts as the current level alone; without a volume the clamp below then holds both lines at
  // that level.
  int levels[2] = {indices[2], indices[2]};
  if (vtkImageData* volume = m_volume ? m_volume->GetImage2D() : nullptr) {
    levels[0] = volume->GetExtent()[4];
    levels[1] = volume->GetExtent()[5];
  }
  // Without curve points the current index is the upper bound, so a line can still move down but
  // not past the current point.
  const int lastPoint = path && path->GetPointCount() > 0 ? path->GetPointCount() - 1 : indices[0];
  for (int k = 0; k < 2; ++k) {
    const int s = k == 0 ? -1 : 1;
    int record[3] = {indices[0], indices[1], indices[2]};
    // The level bounds are widened to take in the current level. This keeps the lower bound at or
    // below the upper one, which std::clamp requires, even when the current level lies outside the
    // volume.
    if (line == 1)
      record[2] = std::clamp(indices[2] + s * (hh >> 1), std::min(levels[0], indices[2]),
                             std::max(levels[1], indices[2]));
    else if (m_pipelineType == PL_PANO)
      record[0] = std::clamp(indices[0] + s * (hw >> 1), 0, std::max(0, lastPoint));
    else
      record[1] = std::clamp(indices[1] + s * (hw >> 1), -hw, hw);
    const int j = 2 * line + k;
    slicer->SetCurvedLine(this, j, record);
    PlaceSlicingLine(j, 0);
  }
  m_slicingShown[line] = true;
  return true;
}

// ---------------------------------------------------------------------------------------------

bool CPipeline2DPano::Create(int type, IViewWindow* parent, bool placeInParent, float posX,
                             float posY, float sizeX, float sizeY, bool showCutPlanes,
                             bool sliceMakerMode) {
  if (type != PL_PANO ||
      !CreateArchView(type, parent, placeInParent, posX, posY, sizeX, sizeY, showCutPlanes,
                      sliceMakerMode))
    return false;
  // Line 0 is the path section: its handle tilts the section.
  if (m_showCutPlanes && !CreateRotationHandle(0)) return false;
  // The overlay actors get no mapper here and so draw nothing until UpdateCurveOverlay finds data
  // for them.
  for (int pair = 0; pair < 2; ++pair)
    for (int k = 0; k < 2; ++k) {
      // The view owns the reference from New for mapper and actor alike and gives it up in the
      // destructor; the renderer takes its own reference to the actor.
      m_overlayMappers[pair][k] = vtkPolyDataMapper::New();
      vtkActor* actor = vtkActor::New();
      m_overlayActors[pair][k] = actor;
      // The first pair follows the cut lines' visibility; the second (marks) starts shown.
      if (pair == 0) {
        // Not pickable, so that the mouse reaches what lies beneath. The second pair stays
        // pickable, as GetBoundaryHandle hands its actors out as handles.
        actor->PickableOff();
        actor->VisibilityOff();
      }
      m_overlayRenderer->AddActor(actor);
    }
  return true;
}

CPipeline2DPano::~CPipeline2DPano() {
  for (int pair = 0; pair < 2; ++pair)
    for (int k = 0; k < 2; ++k) {
      if (m_overlayActors[pair][k]) {
        // The renderer holds its own reference, so Delete alone would leave the actor alive and
        // drawn.
        if (m_overlayRenderer) m_overlayRenderer->RemoveActor(m_overlayActors[pair][k]);
        m_overlayActors[pair][k]->Delete();
      }
      if (m_overlayMappers[pair][k]) m_overlayMappers[pair][k]->Delete();
    }
}

void CPipeline2DPano::ReleaseInput() {
  CPipeline2D::ReleaseInput();
  if (m_annotations) m_annotations->SetCornerText(0, "");
  // Taking the mappers off stops the old curve's overlays from being drawn. The mappers themselves
  // are kept, and UpdateCurveOverlay puts them back when there is data again.
  for (auto& pair : m_overlayActors)
    for (vtkActor* actor : pair)
      if (actor) actor->SetMapper(nullptr);
}

bool CPipeline2DPano::SetupCutLines() {
  if (m_visuManager) SetCutLinesAngle(m_visuManager->GetPathAngle(), false);
  return CPipeline2D::SetupCutLines();
}

// The angle is in radians from the vertical: 0 gives the direction (0, 1), and a sixth of pi gives
// about (-0.5, 0.87) before the mirror signs are applied. Without notify only the direction is
// stored; with it the cut lines, and in a slice-maker layout the slicing lines, are placed again.
void CPipeline2DPano::SetCutLinesAngle(double angle, bool notify) {
  m_directions[0][0] = -std::sin(angle) * m_flip[0];
  m_directions[0][1] = std::cos(angle) * m_flip[1];
  if (!notify) return;
  PlaceCutLines();
  if (m_sliceMakerMode) PlaceSlicingLines(0);
}

bool CPipeline2DPano::GetSlabBorderOffset(int line, double* offset) {
  if (line != 0) return CPipeline2D::GetSlabBorderOffset(line, offset);
  // Beside the tilted path line along the image rows, as far as the base kind's borders stand.
  offset[0] = -SlabHalfWidth(m_lines[0].slabThickness) * GetCutLineStep(0);
  // The shift is purely horizontal, not at right angles to the tilted line. With a half-width of 3
  // slices and a step of 1.0 the first border stands at (-3, 0); a half-width of 0 returns false
  // and there are no borders.
  offset[1] = 0;
  return offset[0] != 0;
}

bool CPipeline2DPano::RotatePlane(int plane, double angle, void*, bool render) {
  // Plane 0 is the path section, tilted about the axial direction.
  if (plane == 0) SetCutLinesAngle(angle, true);
  if (render) Render(false);
  return true;
}

// Gives each actor the overlay the manager has for it and takes the mapper from those it has none
// for, which is all of them without a manager. Visibility is left alone, so an overlay that comes
// back is shown or hidden as it was last set.
bool CPipeline2DPano::UpdateCurveOverlay() {
  vtkPolyData* overlays[2][2] = {{nullptr, nullptr}, {nullptr, nullptr}};
  if (m_visuManager) m_visuManager->GetPanoOverlays(this, overlays[0], overlays[1]);
  for (int pair = 0; pair < 2; ++pair)
    for (int k = 0; k < 2; ++k) {
      vtkActor* actor = m_overlayActors[pair][k];
      if (!actor) continue;
      if (overlays[pair][k]) {
        m_overlayMappers[pair][k]->SetInputData(overlays[pair][k]);
        actor->SetMapper(m_overlayMappers[pair][k]);
      } else {
        actor->SetMapper(nullptr);
      }
    }
  m_needsRender = true;
  return true;
}

// Acts on the first overlay pair only; the marks of the second pair are switched together by
// ShowCurveOverlayMarks.
void CPipeline2DPano::SetCutLineVisibility(int member, bool visible) {
  if (member < 0 || member > 1 || !m_overlayActors[0][member]) return;
  m_overlayActors[0][member]->SetVisibility(visible);
  m_needsRender = true;
}

void CPipeline2DPano::ShowCurveOverlayMarks(bool visible) {
  for (vtkActor* actor : m_overlayActors[1])
    if (actor) actor->SetVisibility(visible);
  m_needsRender = true;
}

vtkActor* CPipeline2DPano::GetCurveOverlayActor(int pair, int member) const {
  if (pair < 0 || pair > 1 || member < 0 || member > 1) return nullptr;
  return m_overlayActors[pair][member];
}

vtkProp* CPipeline2DPano::GetBoundaryHandle(int handle) const {
  vtkActor* actor = GetCurveOverlayActor(1, handle);
  // A handle exists only while its actor has a mapper, that is, while the last overlay update had
  // data for it. Visibility is not tested, so a hidden mark is still returned.
  return actor && actor->GetMapper() ? actor : nullptr;
}

CPipelinePano* CPipeline2DPano::GetPano() const { return dynamic_cast<CPipelinePano*>(m_pipelineData); }

bool CPipeline2DPano::InitPipelineData() {
  if (!m_volume) {
    m_pipelineData = nullptr;
    return false;
  }
  // Fetched once and then kept; the object belongs to the volume and must not be deleted here.
  if (!m_pipelineData) m_pipelineData = m_volume->GetPipelineData(PL_PANO);
  return m_pipelineData != nullptr;
}

// The slice of a panoramic view is the offset of its surface from the curve, so 0 is the curve
// itself and also the answer without data.
int CPipeline2DPano::GetCurrentSlice() {
  CPipelinePano* pano = GetPano();
  return pano ? pano->GetCurveOffset() : 0;
}

void CPipeline2DPano::SetCurrentSlice(int slice, bool) {
  CPipelinePano* pano = GetPano();
  if (!pano) return;
  const int before = pano->GetCurveOffset();
  if (!pano->SetOffset(slice)) return;
  m_needsUpdate = true;
  m_needsRender = true;
  m_modifiedFlag = true;
  // The camera is fitted again only when the offset really changed. The fit itself waits for the
  // next Update, since the image for the new offset has not been made yet.
  if (pano->GetCurveOffset() != before) m_refit = true;
}

bool CPipeline2DPano::StepOffset(bool up) {
  CPipelinePano* pano = GetPano();
  if (!pano || !(up ? pano->NextOffset() : pano->PreviousOffset())) return false;
  // Must be set before Update, which is where the flag is used up.
  m_refit = true;
  Update(true);
  m_needsRender = true;
  return true;
}

bool CPipeline2DPano::Update(bool markModified) {
  const bool ok = CPipeline2DArch::Update(markModified);
  // The request survives a failed update and one without an image, and is served by the first that
  // succeeds.
  if (ok && m_refit && m_built && m_input) {
    // Cleared before the fit, so that an update reached from within it would not fit a second
    // time.
    m_refit = false;
    FitToView();
  }
  return ok;
}

bool CPipeline2DPano::NextSlice() { return StepOffset(true); }
bool CPipeline2DPano::PreviousSlice() { return StepOffset(false); }

bool CPipeline2DPano::GetPixelSpacing(double* spacing2) {
  return CurvedPixelSpacing(m_input, m_volume, spacing2);
}

double CPipeline2DPano::GetSliceSpacing() {
  // One offset step counts as one x spacing of the volume.
  return m_volume && m_volume->GetImage2D() ? m_volume->GetImage2D()->GetSpacing()[0] : 1.0;
}

// A volume without orientation is a success with no mirroring, while a missing volume or a curve
// of fewer than two points, which has no direction, returns false.
bool CPipeline2DPano::GetFlip(double* signs) {
  signs[0] = signs[1] = 1.0;
  if (!m_volume) return false;
  double D[9];
  if (!m_volume->GetOrientation(D)) return true;
  CPipelinePano* pano = GetPano();
  if (!pano || !pano->GetCurve() || pano->GetCurve()->GetNumberOfPoints() < 2) return false;
  double first[3], last[3], f[3], l[3];
  pano->GetCurve()->GetPoint(0, first);
  pano->GetCurve()->GetPoint(pano->GetCurve()->GetNumberOfPoints() - 1, last);
  ThroughOrientation(D, first, f);
  ThroughOrientation(D, last, l);
  // The image's x runs along the curve, across the patient (to the patient's left or right as
  // its last point lies), its y along the volume's z: the rule of the other views, so that a
  // tilted volume whose slices step down shows its crowns where an upright one does.
  const double x[3] = {l[0] >= f[0] ? 1.0 : -1.0, 0, 0}, y[3] = {D[2], D[5], D[8]};
  // The normal is the cross product of x and y. For an upright volume and a curve ending at the
  // larger patient x, x is (1, 0, 0) and y is (0, 0, 1), which gives (0, -1, 0).
  const double n[3] = {x[1] * y[2] - x[2] * y[1], x[2] * y[0] - x[0] * y[2],
                       x[0] * y[1] - x[1] * y[0]};
  // The three vectors form the columns of the row-by-row matrix; writing them as rows would hand
  // over the transpose.
  const double frame[9] = {x[0], y[0], n[0], x[1], y[1], n[1], x[2], y[2], n[2]};
  MirrorSignsOfFrame(frame, signs);
  return true;
}

bool CPipeline2DPano::UpdateOrientationLetters() {
  if (!m_volume) return false;
  double D[9];
  if (!m_volume->GetOrientation(D)) return true;
  CPipelinePano* pano = GetPano();
  if (!pano || !m_letters || !pano->GetCurve() || pano->GetCurve()->GetNumberOfPoints() < 2)
    return false;
  // Four components with a last one of 1; GetPoint fills only the first three.
  double first[4] = {0, 0, 0, 1}, last[4] = {0, 0, 0, 1};
  pano->GetCurve()->GetPoint(0, first);
  pano->GetCurve()->GetPoint(pano->GetCurve()->GetNumberOfPoints() - 1, last);
  // In a horizontally mirrored view the curve's last point stands on the left, so the ends change
  // places to keep each letter on its own side.
  if (m_flip[0] == -1) std::swap(first, last);
  double V[9];
  OrientationVectorsOf(D, V);
  m_letters->UpdateFromCurve(V, first, last);
  return true;
}

// Columns of an offset surface are numbered apart from the points of the curve. A point without a
// column at this offset, or a view without data, falls back to the path index itself.
double CPipeline2DPano::ColumnOf(int pathIndex) {
  CPipelinePano* pano = GetPano();
  const int column = pano ? pano->CurveIndexToOffsetIndex(pathIndex) : -1;
  return column >= 0 ? column : pathIndex;
}

// Column to view x, counted from the image origin: with origin 10 and spacing 0.5, column 40
// stands at 30. Without an image the index passes through unchanged.
double CPipeline2DPano::ViewX(double column) const {
  return m_input ? m_input->GetOrigin()[0] + column * m_input->GetSpacing()[0] : column;
}

double CPipeline2DPano::ViewY(double level) const {
  return m_input ? m_input->GetOrigin()[1] + level * m_input->GetSpacing()[1] : level;
}

// View x gained per unit of view y along the path line; a direction of (-0.5, 0.87) gives about
// -0.57. A line that is almost horizontal returns 0 instead of dividing by nearly nothing.
double CPipeline2DPano::PathLineSlope() const {
  double d[2];
  if (!GetCutLineDirection(0, true, d) || std::fabs(d[1]) < 1e-12) return 0.0;
  return d[0] / d[1];
}

// Finds the foot of the path line: the view point of the current curve point at the height on
// which the sections are centred. A tilted path line turns about this point. The result is written
// only on success.
bool CPipeline2DPano::GetCurvedCentre(double* point) {
  int indices[3];
  if (!m_input || !CurvedIndices(indices)) return false;
  // The path sections are centred at their height position (slices), the volume's middle
  // until they are first cut.
  double level = -1;
  if (m_volume)
    if (auto* path = dynamic_cast<CPipelinePath*>(m_volume->GetPipelineData(PL_PATH)))
      level = path->GetHeightPos();
  if (level < 0) {
    int e[6];
    m_input->GetExtent(e);
    // Half the number of rows: an extent of 0 to 99 gives 50.
    level = (e[3] - e[2] + 1) * 0.5;
  }
  point[0] = ViewX(ColumnOf(indices[0]));
  point[1] = ViewY(level);
  point[2] = 0;
  return true;
}

bool CPipeline2DPano::GetCutLinesCenter(double* point) {
  if (!m_input) return false;
  int indices[3];
  double foot[3];
  if (!CurvedIndices(indices) || !GetCurvedCentre(foot)) return GetImageCentre(point);
  point[1] = ViewY(indices[2]);
  // Follows the tilted path line from its foot to the height of the axial line, so y must be set
  // before x. With the foot at (50, 30), a slope of 0.5 and the axial line at 50, the lines cross
  // at x = 60.
  point[0] = foot[0] + PathLineSlope() * (point[1] - foot[1]);
  point[2] = 0;
  return true;
}

void CPipeline2DPano::PlaceCutLines() {
  double centre[3], foot[3];
  if (!m_showCutPlanes || !GetCutLinesCenter(centre)) return;
  // Without a foot both lines are placed through the same point.
  if (!GetCurvedCentre(foot)) std::copy(centre, centre + 3, foot);
  PlaceCutLinesThrough(foot, centre);
}

// With moved false the value is a pixel of this view or its offset: plane 0 is a column, plane 1 a
// row, plane 2 the offset. With moved true only plane 2 has an effect, and its value is an axial
// level. Lines stay inside the image because values are clamped to its extent.
void CPipeline2DPano::SetPlanePosition(int plane, int value, bool moved, bool render) {
  if (!moved && plane == 2) {
    SetCurrentSlice(value, false);
    m_needsRender = true;
  } else if (m_showCutPlanes && m_input && (plane == 0 || plane == 1 || (moved && plane == 2))) {
    int e[6];
    m_input->GetExtent(e);
    double foot[3], centre[3];
    if (!GetCurvedCentre(foot) || !GetCutLinesCenter(centre)) {
      if (render) Render(false);
      return;
    }
    if (!moved && plane == 0) {
      // The path line stands at that column; the axial line stays.
      const double x = ViewX(std::clamp(value, e[0], e[1]));
      // Both points take the new x but keep their own heights, so that the axial line does not
      // shift with the path line.
      const double p0[3] = {x, foot[1], 0}, p1[3] = {x, centre[1], 0};
      PlaceCutLinesThrough(p0, p1);
    } else if (!moved || plane == 2) {
      // A new axial level: the path line stays.
      const double p1[3] = {foot[0], ViewY(std::clamp(value, e[2], e[3])), 0};
      PlaceCutLinesThrough(foot, p1);
    }
  }
  if (render) Render(false);
}

// Both i and j are clamped in place, and i comes back as the column of the path line's foot, which
// differs from the column passed in when the line is tilted.
bool CPipeline2DPano::MoveCutLinesCenter(int& i, int& j, bool render) {
  int indices[3];
  double foot[3];
  if (!m_showCutPlanes || !m_input || !CurvedIndices(indices) || !GetCurvedCentre(foot))
    return CPipeline2D::MoveCutLinesCenter(i, j, render);
  int e[6];
  m_input->GetExtent(e);
  i = std::clamp(i, e[0], e[1]);
  j = std::clamp(j, e[2], e[3]);
  // The path line passes through the pixel (i, j), the axial line through row j: the foot of
  // a tilted path line on the curve lies along the tilt from there.
  const double slope = PathLineSlope();
  // With origin 0, spacing 1, slope 0.5 and the foot at height 30, pixel (60, 50) puts the foot at
  // 60 + 0.5 * (30 - 50) = 50.
  const double x = ViewX(i) + slope * (foot[1] - ViewY(j));
  const double ox = m_input->GetOrigin()[0], sx = m_input->GetSpacing()[0];
  const double column = std::clamp(sx != 0 ? (x - ox) / sx : x, double(e[0]), double(e[1]));
  i = static_cast<int>(std::floor(column + 0.5));
  const double p0[3] = {ViewX(column), foot[1], 0};
  const double y = ViewY(j);
  // Worked out again from the clamped column so that both points lie on one tilted line. In the
  // example this returns to x = 60; where the foot was clamped at the image edge, the crossing
  // moves away from the requested pixel.
  const double p1[3] = {p0[0] + slope * (y - foot[1]), y, 0};
  PlaceCutLinesThrough(p0, p1);
  if (render) Render(false);
  return true;
}

bool CPipeline2DPano::UpdateAnnotationTexts() {
  if (m_annotations) m_annotations->SetCornerText(0, "zoom: <zoom>");
  UpdateOrientationLetters();
  return true;
}

bool CPipeline2DPano::GetViewAxes(const int*, double* point, double* axes) {
  CPipelinePano* pano = GetPano();
  if (!m_volume || !pano || !pano->GetCurve() || pano->GetCurve()->GetNumberOfPoints() < 2)
    return false;
  // The identity stands in when the volume has no orientation, so the axes can still be given.
  double D[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  m_volume->GetOrientation(D);
  double first[3], last[3], f[3], l[3];
  pano->GetCurve()->GetPoint(0, first);
  pano->GetCurve()->GetPoint(pano->GetCurve()->GetNumberOfPoints() - 1, last);
  // The point is the curve's start in the curve's own coordinates; only the left or right decision
  // below uses the points turned through the orientation.
  std::copy(first, first + 3, point);
  ThroughOrientation(D, first, f);
  ThroughOrientation(D, last, l);
  const double s = l[0] >= f[0] ? 1.0 : -1.0;
  const double a[6] = {s, 0, 0, 0, 0, 1};
  std::copy(a, a + 6, axes);
  return true;
}

bool CPipeline2DPano::CurvedSlicingValueToView(int index, int value, double* coordinate) {
  if (!m_input || index < 0 || index > 3) return false;
  *coordinate = index < 2 ? ViewX(ColumnOf(value)) : ViewY(value);
  return true;
}

bool CPipeline2DPano::PlaceSlicingLine(int index, double angle) {
  if (index > 1) return CPipeline2D::PlaceSlicingLine(index, angle);
  CCutPlanesSlicer* slicer = m_printController ? m_printController->GetSlicer() : nullptr;
  int value = 0;
  double foot[3];
  if (!m_sliceMakerMode || index < 0 || !m_input || !slicer ||
      !slicer->GetPositionInt(this, index, &value) || !GetCurvedCentre(foot))
    return CPipeline2D::PlaceSlicingLine(index, angle);
  const double p[3] = {ViewX(ColumnOf(value)), foot[1], 0};
  return PlaceSlicingLineAt(index, p, 0);
}

bool CPipeline2DPano::CurvedSlicingViewToValue(int index, double coordinate, int* value) {
  if (!m_input || index < 0 || index > 3) return false;
  const int axis = index < 2 ? 0 : 1;
  const double s = m_input->GetSpacing()[axis];
  const double o = m_input->GetOrigin()[axis];
  // Rounds to the nearest pixel: with origin 0 and spacing 0.5, coordinate 12.3 becomes 25. The
  // result is not clamped to the image.
  const int k = static_cast<int>(std::lround(s != 0 ? (coordinate - o) / s : coordinate - o));
  if (index >= 2) {
    *value = k;
    return true;
  }
  CPipelinePano* pano = GetPano();
  // Undoes ColumnOf: the column is turned back into a curve point, or kept as it is when it has
  // none.
  const int curveIndex = pano ? pano->OffsetIndexToCurveIndex(k) : -1;
  *value = curveIndex >= 0 ? curveIndex : k;
  return true;
}

// The first input is a column number, the second a height in view units. The curve supplies x and
// y and the height becomes z; the offset curve is preferred because its points match the columns
// shown. On failure the output is all zero.
bool CPipeline2DPano::PanoramicToWorld(const double* in, double* out) {
  out[0] = out[1] = out[2] = 0;
  CPipelinePano* pano = GetPano();
  vtkPoints* curve = !pano ? nullptr : pano->GetOffsetCurve() ? pano->GetOffsetCurve() : pano->GetCurve();
  if (!curve) return false;
  const vtkIdType columns = curve->GetNumberOfPoints();
  // The image's rows run up the volume's slices from the volume's own origin.
  double bottom = 0.0, height = pano->GetImageHeight();
  if (m_input) {
    int d[3];
    m_input->GetDimensions(d);
    height = d[1] * m_input->GetSpacing()[1];
    bottom = m_input->GetOrigin()[1];
  }
  if (in[0] < 0 || in[0] > columns || in[1] < bottom || in[1] > bottom + height) return false;
  const vtkIdType column = static_cast<vtkIdType>(std::floor(in[0] + 0.5));
  // Rounding can pass the last column even after the range test: with 100 columns, 99.4 gives
  // column 99 but 99.6 gives 100 and is refused.
  if (column < 0 || column >= columns) return false;
  curve->GetPoint(column, out);
  out[2] = in[1];
  return true;
}

// The world point only selects the local frame on the curve; the point that is transformed is the
// second argument. Without a frame nothing is written to the output.
bool CPipeline2DPano::WorldToPanoramic(const double* world, const double* in, double* out) {
  CPipelinePano* pano = GetPano();
  vtkNew<vtkTransform> frame;
  if (!pano || !pano->ComputeLocalTransform(world, frame, nullptr)) return false;
  frame->TransformPoint(in, out);
  return true;
}

// ---------------------------------------------------------------------------------------------

bool CPipeline2DPath::Create(int type, IViewWindow* parent, bool placeInParent, float posX,
                             float posY, float sizeX, float sizeY, bool showCutPlanes,
                             bool sliceMakerMode) {
  // Another type is refused before the base creates anything.
  return type == PL_PATH && CreateArchView(type, parent, placeInParent, posX, posY, sizeX, sizeY,
                                           showCutPlanes, sliceMakerMode);
}

CPipelinePath* CPipeline2DPath::GetPath() const { return dynamic_cast<CPipelinePath*>(m_pipelineData); }

bool CPipeline2DPath::InitPipelineData() {
  if (!m_volume) {
    m_pipelineData = nullptr;
    return false;
  }
  if (!m_pipelineData) m_pipelineData = m_volume->GetPipelineData(PL_PATH);
  return m_pipelineData != nullptr;
}

int CPipeline2DPath::GetCurrentSlice() {
  CPipelinePath* path = GetPath();
  return path ? path->GetCentreIndex() : 0;
}

// The slice number is refreshed at once, while the section itself is cut at the next update.
void CPipeline2DPath::SetCurrentSlice(int slice, bool force) {
  CPipelinePath* path = GetPath();
  if (!path) return;
  path->SetCentreIndex(slice, force);
  UpdateSliceValue();
  m_needsUpdate = true;
  m_needsRender = true;
}

bool CPipeline2DPath::RotatePlane(int, double, void*, bool render) {
  // The sections were tilted: they are cut again, and the view's frame follows them.
  UpdateTransform();
  m_needsUpdate = true;
  m_needsRender = true;
  if (render) Render(false);
  return true;
}

bool CPipeline2DPath::NextSlice() {
  CPipelinePath* path = GetPath();
  // The path data decides whether there is a next point; at the end of the curve the view stays
  // untouched and the result is false.
  if (!path || !path->NextIndex()) return false;
  Update(false);
  UpdateSliceValue();
  m_needsRender = true;
  return true;
}

bool CPipeline2DPath::PreviousSlice() {
  CPipelinePath* path = GetPath();
  if (!path || !path->PreviousIndex()) return false;
  Update(false);
  UpdateSliceValue();
  m_needsRender = true;
  return true;
}

// Returns 0 both when centring fails and when the middle is index 0, so the result cannot tell the
// two apart. No update runs here, only the slice number changes.
int CPipeline2DPath::ResetSlice() {
  CPipelinePath* path = GetPath();
  if (!path) return 0;
  const int index = path->CentreOnMiddle();
  if (index == -1) return 0;
  UpdateSliceValue();
  return index;
}

int CPipeline2DPath::GetSliceCount() {
  CPipelinePath* path = GetPath();
  return path ? path->GetPointCount() : 0;
}

bool CPipeline2DPath::GetPixelSpacing(double* spacing2) {
  return CurvedPixelSpacing(m_input, m_volume, spacing2);
}

double CPipeline2DPath::GetSliceSpacing() {
  // A path index is a point of the curve, about a millimetre from the next.
  if (CPipelinePath* path = GetPath())
    if (path->GetPointCount() > 1) return path->GetPointSpacing();
  return m_volume && m_volume->GetImage2D() ? m_volume->GetImage2D()->GetSpacing()[0] : 1.0;
}

void CPipeline2DPath::UpdateSliceValue() {
  if (!m_annotations) return;
  // The number includes this image's place in a split view: path index 40 with a spacing of 2 and
  // image index 3 shows 46.
  m_annotations->SetSliceValue(GetSliceIndex());
  m_needsRender = true;
}

bool CPipeline2DPath::UpdateOrientationLetters() {
  if (!m_volume) return false;
  double D[9];
  if (!m_volume->GetOrientation(D)) return true;
  CPipelinePath* path = GetPath();
  if (!path || !m_letters || !path->GetPathPoints() || path->GetPointCount() < 2) return false;
  // Every section's horizontal axis is the path's direction turned a quarter left about the
  // volume's z, so one side of the arch stays on one side of the view all along it: the
  // letters follow the arch's two ends, not the section's own axis (whose patient x changes
  // sign where the arch turns, at the midline). The view's half turn when the volume's z runs
  // to the feet already brings the picture back to the patient's upright frame in which the
  // ends are compared.
  double first[4] = {0, 0, 0, 1}, last[4] = {0, 0, 0, 1};
  path->GetPathPoints()->GetPoint(0, first);
  path->GetPathPoints()->GetPoint(path->GetPointCount() - 1, last);
  double V[9];
  OrientationVectorsOf(D, V);
  m_letters->UpdateFromPath(V, first, last);
  return true;
}

bool CPipeline2DPath::GetFlip(double* signs) {
  signs[0] = signs[1] = 1.0;
  if (!m_volume) return false;
  double D[9];
  if (!m_volume->GetOrientation(D)) return true;
  // Half turned when the volume's z runs nearest to the feet (slices stepping down, tilted or
  // not), as the panoramic view above it.
  if (VisuGeometry::GetDominantAxis(D[2], D[5], D[8]) == 2 && D[8] < 0) signs[0] = signs[1] = -1;
  return true;
}

// Lateral steps count from the middle column. With a width of 41 the middle is column 20, so step
// -5 is column 15, which is x = 7.5 at origin 0 and spacing 0.5.
double CPipeline2DPath::LateralToViewX(double u) const {
  CPipelinePath* path = GetPath();
  const double ox = m_input ? m_input->GetOrigin()[0] : 0.0;
  const double sx = m_input ? m_input->GetSpacing()[0] : 1.0;
  if (!path) return ox + u * sx;
  // The section's middle column is where the path point lies: the panoramic surface at
  // offset 0.
  return ox + (u + std::trunc((path->GetWidth() - 1) / 2)) * sx;
}

// Gives the line that links axial levels to view heights: the view y of the section's middle row,
// the level found there and the view height of one level. Without path data it returns false but
// still fills in values that treat a level as an image row.
bool CPipeline2DPath::LevelFrame(double& middleY, double& centre, double& unit) const {
  CPipelinePath* path = GetPath();
  const double oy = m_input ? m_input->GetOrigin()[1] : 0.0;
  const double sy = m_input ? m_input->GetSpacing()[1] : 1.0;
  if (!path) {
    middleY = oy;
    centre = 0;
    unit = sy;
    return false;
  }
  centre = path->GetHeightPos();
  // A negative height position means the sections have not been cut yet, so the volume's middle is
  // taken, as in the panoramic view.
  if (centre < 0 && m_volume && m_volume->GetImage2D()) {
    const int* e = m_volume->GetImage2D()->GetExtent();
    centre = (e[5] - e[4] + 1) * 0.5;
  }
  const double sz = m_volume && m_volume->GetImage2D() ? m_volume->GetImage2D()->GetSpacing()[2]
                                                        : sy;
  // Taking the cosine through the square root keeps it from being negative, so the unit keeps the
  // sign of the spacing whatever the angle. At 60 degrees it is 0.5, and one level spans twice the
  // slice spacing.
  const double s = std::sin(path->GetObliqueAngle());
  const double cosine = std::sqrt(1.0 - s * s);
  // Heights along the tilted section are the vertical distance over the cosine; the section's
  // middle row is its height position.
  unit = sz / (cosine > 0 ? cosine : 1.0);
  // Starts at the lower edge of the first pixel, half a pixel below its centre, and goes up half
  // the section's height. With origin 0, pixels of 0.5, height 80 and slice spacing 1.0 this is
  // -0.25 + 40 = 39.75, the middle of rows 0 to 159.
  middleY = oy - 0.5 * sy + path->GetHeight() * sz * 0.5;
  return true;
}

double CPipeline2DPath::LevelToViewY(double z) const {
  double middleY, centre, unit;
  LevelFrame(middleY, centre, unit);
  return middleY + (z - centre) * unit;
}

// The inverse of LevelToViewY; both take their values from LevelFrame and must change together. A
// unit of 0 returns the centre level.
double CPipeline2DPath::ViewYToLevel(double y) const {
  double middleY, centre, unit;
  LevelFrame(middleY, centre, unit);
  return centre + (unit != 0 ? (y - middleY) / unit : 0.0);
}

double CPipeline2DPath::GetCutLineStep(int line) {
  double middleY, centre, unit;
  // Neighbouring axial slices lie further apart on a tilted section than in the volume, so the
  // step is the tilted unit and not the pixel size.
  if (line == 1 && LevelFrame(middleY, centre, unit) && unit != 0) return std::fabs(unit);
  return CPipeline2D::GetCutLineStep(line);
}

bool CPipeline2DPath::GetSlabBorderOffset(int line, double* offset) {
  return line == 1 && CPipeline2D::GetSlabBorderOffset(line, offset);
}

// The inverse of LateralToViewX, using the same middle column. A pixel size of 0 is replaced by 1
// to avoid the division.
double CPipeline2DPath::ViewXToLateral(double x) const {
  CPipelinePath* path = GetPath();
  const double ox = m_input ? m_input->GetOrigin()[0] : 0.0;
  const double sx = m_input && m_input->GetSpacing()[0] != 0 ? m_input->GetSpacing()[0] : 1.0;
  const double u = (x - ox) / sx;
  return path ? u - std::trunc((path->GetWidth() - 1) / 2) : u;
}

bool CPipeline2DPath::CurvedSlicingValueToView(int index, int value, double* coordinate) {
  if (!m_input || index < 0 || index > 3) return false;
  *coordinate = index < 2 ? LateralToViewX(value) : LevelToViewY(value);
  return true;
}

bool CPipeline2DPath::CurvedSlicingViewToValue(int index, double coordinate, int* value) {
  if (!m_input || index < 0 || index > 3) return false;
  // Halves round upwards, also below zero: -2.5 becomes -2, where the rounding of the panoramic
  // view would give -3.
  const double v = index < 2 ? ViewXToLateral(coordinate) : ViewYToLevel(coordinate);
  *value = static_cast<int>(std::floor(v + 0.5));
  return true;
}

bool CPipeline2DPath::GetCutLinesCenter(double* point) {
  if (!m_input) return false;
  int indices[3];
  if (!CurvedIndices(indices)) return GetImageCentre(point);
  // No slope is needed as in the panoramic view: the section's tilt is already part of the
  // conversion from level to height.
  point[0] = LateralToViewX(indices[1]);
  point[1] = LevelToViewY(indices[2]);
  point[2] = 0;
  return true;
}

// With moved false, planes 0 and 1 take a pixel column and row of this view and plane 2 a curve
// point. With moved true, plane 2 brings an axial level and plane 1 a lateral step. Other
// combinations place nothing but still render when asked.
void CPipeline2DPath::SetPlanePosition(int plane, int value, bool moved, bool render) {
  int indices[3];
  if (!moved && plane == 2) {
    SetCurrentSlice(value, false);
    m_needsRender = true;
  } else if (m_showCutPlanes && m_input && CurvedIndices(indices)) {
    int e[6];
    m_input->GetExtent(e);
    const double ox = m_input->GetOrigin()[0], oy = m_input->GetOrigin()[1];
    const double sx = m_input->GetSpacing()[0], sy = m_input->GetSpacing()[1];
    // Starts from the manager's current indices, so the coordinate that is not being changed keeps
    // its place.
    double c[3] = {LateralToViewX(indices[1]), LevelToViewY(indices[2]), 0};
    bool place = true;
    if (!moved && plane == 0)
      c[0] = ox + std::clamp(value, e[0], e[1]) * sx;
    else if (!moved && plane == 1)
      c[1] = oy + std::clamp(value, e[2], e[3]) * sy;
    else if (moved && plane == 2)
      c[1] = LevelToViewY(value);
    else if (moved && plane == 1)
      c[0] = LateralToViewX(value);
    else
      place = false;
    if (place) PlaceCutLinesAt(c);
  }
  if (render) Render(false);
}

bool CPipeline2DPath::UpdateAnnotationTexts() {
  if (!m_annotations) return true;
  // In a split view only the image with index 0 carries the zoom text, while each image shows its
  // own slice.
  if (m_imageIndex == 0) m_annotations->SetCornerText(0, "zoom: <zoom>");
  m_annotations->SetCornerText(2, "<slice> <unit>");
  // A negative spacing is passed when the volume's spacing was not set, in place of a distance
  // that would mean nothing.
  m_annotations->SetSliceSpacing(m_volume && m_volume->IsSpacingSet() ? GetSliceSpacing() : -1.0);
  m_annotations->SetSliceValue(GetSliceIndex());
  UpdateOrientationLetters();
  return true;
}

void CPipeline2DPath::ReleaseInput() {
  CPipeline2D::ReleaseInput();
  if (!m_annotations) return;
  m_annotations->SetCornerText(2, "");
  // Clears the same corners that UpdateAnnotationTexts fills, under the same condition on the
  // image index.
  if (m_imageIndex == 0) m_annotations->SetCornerText(0, "");
}

// The spacing is the number of curve points between neighbouring images of a split view. Values
// below 1 are refused, and an unchanged one succeeds without any work.
bool CPipeline2DPath::SetSpacing(int spacing, bool update) {
  if (spacing < 1) return false;
  if (spacing == m_spacing) return true;
  m_spacing = spacing;
  // Before the view is built the value is only stored. Afterwards the slice number must follow at
  // once, because it depends on the spacing.
  if (m_built) {
    UpdateSliceValue();
    if (update) Update(false);
  }
  return true;
}
