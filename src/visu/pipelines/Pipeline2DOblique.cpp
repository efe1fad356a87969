/*
 * Drives the 2D views of planes that may lie at an angle to the volume, from slice stepping to the
 * lines that show where other planes cross. InitPipelineData fetches the plane's data from the
 * volume, the stepping methods move that data, and Update then brings the picture in line.
 * m_viewTransform carries view coordinates to world coordinates, so code that starts from a world
 * point or normal goes through its inverse first. For the oriented views, m_directions holds the
 * two line directions with the m_flip signs applied; ResetPlanes derives them from the planes, and
 * RotatePlane turns them along with a rotation.
 */
#include "visu/pipelines/Pipeline2DOblique.h"

#include <algorithm>
#include <cmath>

#include <vtkActor2D.h>
#include <vtkHedgeHog.h>
#include <vtkImageData.h>
#include <vtkPolyDataMapper2D.h>
#include <vtkProperty2D.h>
#include <vtkRenderer.h>
#include <vtkMatrix4x4.h>
#include <vtkNew.h>
#include <vtkTransform.h>

#include "visu/core/CContextVolume.h"
#include "visu/core/CVisuManager.h"
#include "visu/interaction/CutPlane.h"
#include "visu/interaction/CutPlaneOriented.h"
#include "visu/interaction/CutPlanes.h"
#include "visu/interaction/CutPlanesSlicer.h"
#include "visu/interaction/Transform.h"
#include "visu/pipelines/Annotations.h"
#include "visu/pipelines/PipelineOblique.h"
#include "visu/pipelines/PrintController.h"
#include "visu/pipelines/ViewServices.h"
#include "visu/pipelines/VisuTypes.h"

namespace {

// Volume axis shown by view axis i: the dominant component of column i of the view transform.
int WorldAxis(vtkTransform* t, int i) {
  // A missing transform or an axis outside 0 to 2 gives -1, which callers must test before using
  // the result as an index.
  if (!t || i < 0 || i > 2) return -1;
  vtkMatrix4x4* m = t->GetMatrix();
  int best = 0;
  // The sign is ignored and the strict comparison lets the lower axis win a tie: a column of (0.6,
  // -0.8, 0) gives 1.
  for (int k = 1; k < 3; ++k)
    if (std::fabs(m->GetElement(k, i)) > std::fabs(m->GetElement(best, i))) best = k;
  return best;
}

bool PixelSpacingOf(IViewVolume* volume, vtkTransform* t, double* spacing2) {
  // Both values are written before the first exit, because the two GetPixelSpacing methods ignore
  // the result and report success regardless.
  spacing2[0] = spacing2[1] = 1.0;
  if (!volume || !volume->GetImage2D()) return false;
  const double* s = volume->GetImage2D()->GetSpacing();
  for (int i = 0; i < 2; ++i) {
    // A turned plane gets the spacing of the nearest volume axis, not a blend: with spacing (0.3,
    // 0.3, 1.0) and a view axis of (0, 0.6, 0.8) the result is 1.0.
    const int axis = WorldAxis(t, i);
    if (axis >= 0) spacing2[i] = s[axis];
  }
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

bool CPipeline2DOblic::Create(int type, IViewWindow* parent, bool placeInParent, float posX,
                              float posY, float sizeX, float sizeY, bool showCutPlanes,
                              bool sliceMakerMode) {
  // The range test relies on PL_A to PL_C being consecutive, and it runs before the base class
  // creates anything.
  if (type < PL_A || type > PL_C) return false;
  return CPipeline2D::Create(type, parent, placeInParent, posX, posY, sizeX, sizeY,
                             showCutPlanes, sliceMakerMode);
}

// Null both when there is no pipeline data and when the data is of another kind, so one test
// covers callers in either case.
CPipelineOblic* CPipeline2DOblic::GetOblic() const {
  return dynamic_cast<CPipelineOblic*>(m_pipelineData);
}

bool CPipeline2DOblic::InitPipelineData() {
  // Without a volume the kept pointer is cleared, so data obtained from an earlier volume does not
  // stay in use.
  if (!m_volume) {
    m_pipelineData = nullptr;
    return false;
  }
  // Once fetched, the data is kept; the volume is asked again after the pointer has been cleared.
  if (!m_pipelineData) m_pipelineData = m_volume->GetPipelineData(m_pipelineType);
  return m_pipelineData != nullptr;
}

bool CPipeline2DOblic::NextSlice() {
  CPipelineOblic* g = GetOblic();
  // A step the data refuses ends here, so it causes neither an update nor a render request.
  if (!g || !g->NextSlice()) return false;
  Update(false);
  m_needsRender = true;
  return true;
}

bool CPipeline2DOblic::PreviousSlice() {
  CPipelineOblic* g = GetOblic();
  if (!g || !g->PreviousSlice()) return false;
  Update(false);
  m_needsRender = true;
  return true;
}

int CPipeline2DOblic::ResetSlice() {
  if (CPipelineOblic* g = GetOblic()) g->CenterOnVolume();
  // Unlike the step methods, this flags the update instead of running it, and it does so even when
  // there was no oblique data to centre.
  m_needsUpdate = true;
  m_needsRender = true;
  return 0;
}

bool CPipeline2DOblic::GetPlaneCenter(double* point) {
  CPipelineOblic* g = GetOblic();
  if (!g) return false;
  for (int i = 0; i < 3; ++i) point[i] = g->GetCentre()[i];
  return true;
}

bool CPipeline2DOblic::GetPixelSpacing(double* spacing2) {
  PixelSpacingOf(m_volume, m_viewTransform, spacing2);
  return true;
}

bool CPipeline2DOblic::GetCutLinesCenter(double* point) { return GetImageCentre(point); }

bool CPipeline2DOblic::SetSpacing(int spacing, bool update) {
  if (spacing < 1) return false;
  if (spacing == m_spacing) return true;
  // Tested before m_spacing is stored, so a refusal keeps the old value. Before the first build,
  // missing data is no obstacle and the new value is simply remembered.
  if (m_built && !m_pipelineData) return false;
  m_spacing = spacing;
  if (m_built && update) Update(false);
  return true;
}

bool CPipeline2DOblic::SetupCutLines() {
  if (!m_showCutPlanes || !m_lines[0].lineActor) return true;
  // Both lines stay white unless the manager supplies other colours.
  double colours[2][3] = {{1, 1, 1}, {1, 1, 1}};
  if (m_visuManager) m_visuManager->GetLineColors(this, colours[0], colours[1]);
  for (int i = 0; i < 2; ++i) {
    CutLine& l = m_lines[i];
    l.lineMapper->SetInputConnection(l.hedgehog->GetOutputPort());
    // Without an input image the line actor gets no mapper and draws nothing, although it remains
    // set up for a later call.
    l.lineActor->SetMapper(m_input ? l.lineMapper : nullptr);
    l.lineActor->GetProperty()->SetColor(colours[i]);
    l.lineActor->SetVisibility(m_cutLinesVisible);
    l.handleActor->SetMapper(nullptr);
  }
  return true;
}

bool CPipeline2DOblic::UpdateAnnotationTexts() {
  if (m_annotations) m_annotations->SetCornerText(0, m_imageIndex == 0 ? "zoom: <zoom>" : "");
  return true;
}

// ---------------------------------------------------------------------------------------------

bool CPipeline2DOrient::Create(int type, IViewWindow* parent, bool placeInParent, float posX,
                               float posY, float sizeX, float sizeY, bool showCutPlanes,
                               bool sliceMakerMode) {
  if (type < PL_O1 || type > PL_O3) return false;
  if (!CPipeline2D::Create(type, parent, placeInParent, posX, posY, sizeX, sizeY, showCutPlanes,
                           sliceMakerMode))
    return false;
  // The other two oriented planes turn about this one's normal by their cut lines' handles.
  if (m_showCutPlanes && !(CreateRotationHandle(0) && CreateRotationHandle(1))) return false;
  return CreateOrientationLetters();
}

CPipelineOriented* CPipeline2DOrient::GetOriented() const {
  return dynamic_cast<CPipelineOriented*>(m_pipelineData);
}

bool CPipeline2DOrient::InitPipelineData() {
  if (!m_volume) {
    m_pipelineData = nullptr;
    return false;
  }
  if (!m_pipelineData) m_pipelineData = m_volume->GetPipelineData(m_pipelineType);
  return m_pipelineData != nullptr;
}

bool CPipeline2DOrient::StepLeavesBox(bool up) {
  CPipelineOriented* g = GetOriented();
  CVisuManager* core = m_visuManager ? m_visuManager->GetCoreManager() : nullptr;
  CCutPlanes* planes = core ? core->GetCutPlanes() : nullptr;
  auto* oriented =
      dynamic_cast<CCutPlaneOriented*>(planes ? planes->GetCutPlane(kCutPlaneOriented) : nullptr);
  // With no oriented data or planes there is no box to test against, so the step is not blocked
  // here.
  if (!g || !oriented) return false;
  // The planes' crossing carried onto the neighbouring plane: the planes turn in their box, so
  // a turned plane may go as far as the box reaches along its normal, not only the volume.
  double centre[3], projected[3];
  oriented->GetCenter(centre);
  // A neighbour that cannot be projected onto also counts as staying in the box; the step itself
  // can still be refused by the pipeline data.
  return g->ProjectOnNeighbourPlane(up, centre, projected) && !oriented->IsInsideBox(projected);
}

bool CPipeline2DOrient::NextSlice() {
  CPipelineOriented* g = GetOriented();
  // The order of the tests matters: StepLeavesBox looks ahead from the current plane, so it has to
  // run before the data takes the step.
  if (!g || StepLeavesBox(true) || !g->NextSlice()) return false;
  Update(false);
  UpdateSliceValue();
  m_needsRender = true;
  return true;
}

bool CPipeline2DOrient::PreviousSlice() {
  CPipelineOriented* g = GetOriented();
  if (!g || StepLeavesBox(false) || !g->PreviousSlice()) return false;
  Update(false);
  UpdateSliceValue();
  m_needsRender = true;
  return true;
}

bool CPipeline2DOrient::GetPixelSpacing(double* spacing2) {
  PixelSpacingOf(m_volume, m_viewTransform, spacing2);
  return true;
}

double CPipeline2DOrient::GetSliceSpacing() {
  if (!m_volume || !m_volume->GetImage2D()) return 1.0;
  // Column 2 of the view transform is the plane's normal, so this picks the spacing of the volume
  // axis closest to the stepping direction.
  const int axis = WorldAxis(m_viewTransform, 2);
  return axis < 0 ? 1.0 : m_volume->GetImage2D()->GetSpacing()[axis];
}

void CPipeline2DOrient::UpdateSliceValue() {
  if (!m_annotations) return;
  CPipelineOriented* g = GetOriented();
  // The signed distance of the shown plane from the volume centre, in slice steps.
  const double offset = g ? g->GetPlaneOffset(m_imageIndex) : 0;
  const double step = GetSliceSpacing();
  // An offset of 1.5 with a step of 0.5 shows as 3. A zero step shows the plain offset, which
  // avoids a division by zero.
  m_annotations->SetSliceValue(step != 0 ? offset / step : offset);
  m_needsRender = true;
}

bool CPipeline2DOrient::GetCutLinesCenter(double* point) {
  CPipelineOriented* g = GetOriented();
  if (!g || !m_viewTransform || !m_volume || !m_volume->GetImage2D()) return false;
  // The oriented planes' centre; without them, the volume centre on this plane.
  double centre[3];
  CVisuManager* core = m_visuManager ? m_visuManager->GetCoreManager() : nullptr;
  CCutPlanes* planes = core ? core->GetCutPlanes() : nullptr;
  if (CCutPlane* oriented = planes ? planes->GetCutPlane(kCutPlaneOriented) : nullptr) {
    oriented->GetCenter(centre);
  } else {
    double b[6];
    m_volume->GetImage2D()->GetBounds(b);
    for (int i = 0; i < 3; ++i) centre[i] = (b[2 * i] + b[2 * i + 1]) / 2;
  }
  // The centre is a world point, while the lines are drawn in view coordinates. The fourth
  // component of 1 makes the inverse apply its translation too, and the depth is then replaced by
  // 0 to stay in the view plane.
  vtkNew<vtkMatrix4x4> inverse;
  vtkMatrix4x4::Invert(m_viewTransform->GetMatrix(), inverse);
  const double in[4] = {centre[0], centre[1], centre[2], 1};
  double out[4];
  inverse->MultiplyPoint(in, out);
  point[0] = out[0];
  point[1] = out[1];
  point[2] = 0;
  return true;
}

bool CPipeline2DOrient::ResetPlanes() {
  if (!m_volume || !m_viewTransform) return false;
  // The oriented plane shown by view axis 0 and 1 of each oriented view.
  static const int kShown[3][2] = {{1, 2}, {0, 2}, {0, 1}};
  const int type = m_pipelineType - PL_O1;
  if (type < 0 || type > 2) return false;
  vtkNew<vtkMatrix4x4> inverse;
  vtkMatrix4x4::Invert(m_viewTransform->GetMatrix(), inverse);
  // Filled locally and copied to m_directions after both lines have succeeded, so an early return
  // leaves the previous pair whole.
  double directions[2][2];
  for (int k = 0; k < 2; ++k) {
    CPipelineData* other = m_volume->GetPipelineData(PL_O1 + kShown[type][k]);
    vtkMatrix4x4* axes = other ? other->GetResliceAxes(0) : nullptr;
    if (!axes) return false;
    // The third column of the reslice axes is the other plane's normal. Its fourth component is 0
    // because a direction must not pick up the translation.
    const double normal[4] = {axes->GetElement(0, 2), axes->GetElement(1, 2),
                              axes->GetElement(2, 2), 0};
    double v[4];
    inverse->MultiplyPoint(normal, v);
    const double length = std::hypot(v[0], v[1]);
    // A normal with no length within this view belongs to a plane parallel to it, which has no
    // crossing line to draw; the test also keeps the division below from blowing up.
    if (length < 1e-9) return false;
    // The normal of the plane on view axis 0 runs along line 1, that of view axis 1 along
    // line 0.
    double* d = directions[1 - k];
    d[0] = v[0] / length * m_flip[0];
    d[1] = v[1] / length * m_flip[1];
  }
  std::copy(&directions[0][0], &directions[0][0] + 4, &m_directions[0][0]);
  UpdateSliceValue();
  if (m_built) {
    if (m_showCutPlanes) PlaceCutLines();
    if (m_visuManager) m_visuManager->AddGraphicObjectsToWindow(this, 0, false);
  }
  m_needsRender = true;
  return true;
}

bool CPipeline2DOrient::MoveCutLinesCenter(int& i, int& j, bool render) {
  if (!m_input || !m_showCutPlanes) return false;
  double origin[3], spacing[3];
  m_input->GetOrigin(origin);
  m_input->GetSpacing(spacing);
  // Pixel to view coordinates: with an origin of -50 and a spacing of 0.5, pixel 120 lies at 10.
  const double c[3] = {origin[0] + i * spacing[0], origin[1] + j * spacing[1], 0};
  CVisuManager* core = m_visuManager ? m_visuManager->GetCoreManager() : nullptr;
  CCutPlanes* planes = core ? core->GetCutPlanes() : nullptr;
  // Without oriented planes there is no box, and the crossing moves unchecked. With them, a point
  // that cannot be carried to world coordinates is refused just like one outside the box.
  if (auto* oriented = dynamic_cast<CCutPlaneOriented*>(
          planes ? planes->GetCutPlane(kCutPlaneOriented) : nullptr)) {
    double world[3];
    if (!m_viewTransform || !m_viewTransform->ViewToWorld(c, world) ||
        !oriented->IsInsideBox(world))
      return false;
  }
  PlaceCutLinesAt(c);
  if (render) Render(false);
  return true;
}

bool CPipeline2DOrient::Build() {
  // Read before the base build, since afterwards m_built can no longer tell a first build from a
  // repeated one. Rebuilding therefore does not apply the context's crop box switch again.
  const bool first = !m_built;
  if (!CPipeline2D::Build()) return false;
  if (first) {
    CVisuManager* core = m_visuManager ? m_visuManager->GetCoreManager() : nullptr;
    CContextVolume* context = core ? core->GetContext() : nullptr;
    if (context) EnableCropBox(context->cropBoxEnabled == 1);
  }
  return true;
}

bool CPipeline2DOrient::InitSlicingLines(int line) {
  if (!m_sliceMakerMode || !m_input || (line != 0 && line != 1) || !m_slicing[0].source)
    return false;
  // Lines already shown keep their place, so a repeated call does not throw them back to the
  // starting distance.
  if (m_slicingShown[line]) return true;
  double c[3];
  if (!GetCutLinesCenter(c)) return CPipeline2D::InitSlicingLines(line);
  int e[6];
  double origin[3], spacing[3];
  m_input->GetExtent(e);
  m_input->GetOrigin(origin);
  m_input->GetSpacing(spacing);
  const double lower = origin[line] + e[2 * line] * spacing[line];
  const double upper = origin[line] + e[2 * line + 1] * spacing[line];
  // The shift rounds down to whole pixels: an extent of 0 to 511 gives 127 pixels, which is 63.5
  // at a spacing of 0.5.
  const double quarter = ((e[2 * line + 1] - e[2 * line]) >> 2) * spacing[line];
  // Across the line, towards the other line's direction.
  const double* d = m_directions[line];
  const double* other = m_directions[1 - line];
  double n[2] = {-d[1], d[0]};
  // Either perpendicular would do for the pair, but the choice decides which index lies on which
  // side. With d = (1, 0) and other = (0, -1), n starts as (0, 1) and is turned to (0, -1), so k =
  // 1 is on the side the other line points to.
  if (n[0] * other[0] + n[1] * other[1] < 0) {
    n[0] = -n[0];
    n[1] = -n[1];
  }
  CCutPlanesSlicer* slicer = m_printController ? m_printController->GetSlicer() : nullptr;
  for (int k = 0; k < 2; ++k) {
    const double s = k == 0 ? -1.0 : 1.0;
    const double lo = std::min(lower, upper), hi = std::max(lower, upper);
    const double p[3] = {std::clamp(c[0] + n[0] * s * quarter, lo, hi),
                         std::clamp(c[1] + n[1] * s * quarter, lo, hi), c[2]};
    const int j = 2 * line + k;
    PlaceSlicingLineAt(j, p, 0);
    if (slicer) slicer->SetPosition(this, j, p);
  }
  m_slicingShown[line] = true;
  return true;
}

bool CPipeline2DOrient::PlaceSlicingLine(int index, double angle) {
  if (!m_sliceMakerMode || !m_printController || index < 0 || index > 3 || !m_input) return false;
  CCutPlanesSlicer* slicer = m_printController->GetSlicer();
  double p[3];
  if (!slicer || !slicer->GetPosition(this, index, p)) return false;
  p[2] = 0;
  double c[3];
  // The angle is an increment, because the turned point is stored and the next call starts from
  // it. With an angle of 0, or without a crossing to turn about, the line goes to its stored
  // place.
  if (angle != 0 && GetCutLinesCenter(c)) {
    RotatePointAbout(p, c, angle, p);
    slicer->SetPosition(this, index, p);
  }
  return PlaceSlicingLineAt(index, p, 0);
}

void CPipeline2DOrient::MovePlanes(int plane, const double* point, bool moved, bool render) {
  // When this view's own plane has moved, the image changes and the cut lines are not touched
  // here.
  if (moved && plane == m_pipelineType - PL_O1) {
    Update(false);
    UpdateSliceValue();
  } else if (m_showCutPlanes && m_viewTransform) {
    // The meaning of point depends on moved: a moved plane reports a world position that must go
    // through the inverse, otherwise the point is already in view coordinates and is used as it
    // is.
    double p[3] = {point[0], point[1], point[2]};
    if (moved) {
      vtkNew<vtkMatrix4x4> inverse;
      vtkMatrix4x4::Invert(m_viewTransform->GetMatrix(), inverse);
      const double in[4] = {point[0], point[1], point[2], 1};
      double out[4];
      inverse->MultiplyPoint(in, out);
      p[0] = out[0];
      p[1] = out[1];
      p[2] = 0;
    }
    PlaceCutLinesAt(p);
  }
  if (render) Render(false);
}

bool CPipeline2DOrient::RotatePlane(int plane, double, void* transform, bool render) {
  // Done first, because both the view matrix and its inverse are used below and must belong to the
  // current position of the planes.
  UpdateTransform();
  auto* rotation = static_cast<vtkTransform*>(transform);
  if (plane == m_pipelineType - PL_O1 && rotation && m_viewTransform) {
    vtkNew<vtkMatrix4x4> inverse;
    vtkMatrix4x4::Invert(m_viewTransform->GetMatrix(), inverse);
    for (int i = 0; i < 2; ++i) {
      // The direction is unmirrored, taken to world coordinates, rotated, brought back and
      // mirrored again. The same signs serve both ways because a mirroring undoes itself, and the
      // zero fourth component keeps translations out.
      const double v[4] = {m_flip[0] * m_directions[i][0], m_flip[1] * m_directions[i][1], 0, 0};
      double a[4], b[3], c[4];
      m_viewTransform->GetMatrix()->MultiplyPoint(v, a);
      rotation->TransformVector(a, b);
      const double bb[4] = {b[0], b[1], b[2], 0};
      inverse->MultiplyPoint(bb, c);
      m_directions[i][0] = m_flip[0] * c[0];
      m_directions[i][1] = m_flip[1] * c[1];
    }
    PlaceCutLines();
  } else {
    // A turn of another plane alters what this view shows, so the image is flagged for an update
    // rather than its line directions being turned.
    UpdateSliceValue();
    m_needsUpdate = true;
    m_needsRender = true;
  }
  if (render) Render(false);
  return true;
}

bool CPipeline2DOrient::SetSpacing(int spacing, bool update) {
  if (spacing < 1) return false;
  if (spacing == m_spacing) return true;
  m_spacing = spacing;
  if (m_built) {
    if (update) Update(false);
    UpdateSliceValue();
  }
  return true;
}

bool CPipeline2DOrient::UpdateAnnotationTexts() {
  if (!m_annotations) return true;
  m_annotations->SetCornerText(0, m_imageIndex == 0 ? "zoom: <zoom>" : "");
  m_annotations->SetCornerText(2, "<slice> <unit>");
  // A negative spacing tells the annotations that the volume has no spacing set.
  m_annotations->SetSliceSpacing(m_volume && m_volume->IsSpacingSet() ? GetSliceSpacing() : -1.0);
  UpdateSliceValue();
  UpdateOrientationLetters();
  return true;
}

bool CPipeline2DOrient::GetFlip(double* signs) {
  signs[0] = signs[1] = 1.0;
  if (!m_volume) return false;
  double D[9];
  // Without a known orientation the signs stay at 1, which counts as success: the image is shown
  // unmirrored.
  if (!m_volume->GetOrientation(D)) return true;
  static const double kFrames[3][9] = {{0, 1, 0, 0, 0, 1, 1, 0, 0},
                                       {1, 0, 0, 0, 0, 1, 0, -1, 0},
                                       {1, 0, 0, 0, 1, 0, 0, 0, 1}};
  // The frame depends on the type alone and not on the current view transform, so turning the
  // planes does not make the picture flip over. The index is valid because Create accepts nothing
  // outside PL_O1 to PL_O3.
  const double* F = kFrames[m_pipelineType - PL_O1];
  vtkNew<vtkMatrix4x4> Dm, Fm, M;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      Dm->SetElement(r, c, D[3 * r + c]);
      Fm->SetElement(r, c, F[3 * c + r]);  // columns: view x, view y, normal
    }
  vtkMatrix4x4::Multiply4x4(Dm, Fm, M);
  double frame[9];
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) frame[3 * r + c] = M->GetElement(r, c);
  MirrorSignsOfFrame(frame, signs);
  return true;
}
