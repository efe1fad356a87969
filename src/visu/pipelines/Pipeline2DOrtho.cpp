/*
 * Runs the 2D views along the three volume axes and, in the PL_Z view, draws the outline of the
 * panoramic slab around its curve. The slice lives in the pipeline data reached through GetBase2D;
 * stepping updates the picture at once, while setting or resetting a slice flags the update for
 * later. Positions of the other planes come from the manager as slice indices, which
 * GetCutLinesCenter converts to a view point. The outline follows m_panoramicSlab, which the first
 * build reads from the manager and ShowSlabBand changes afterwards.
 */
#include "visu/pipelines/Pipeline2DOrtho.h"

#include <algorithm>
#include <cmath>

#include <vtkActor.h>
#include <vtkCellArray.h>
#include <vtkDoubleArray.h>
#include <vtkImageData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkMatrix4x4.h>
#include <vtkNew.h>
#include <vtkRenderer.h>
#include <vtkTransform.h>

#include "visu/core/CVisuManager.h"
#include "visu/interaction/Transform.h"
#include "visu/interaction/ScaleRuler.h"
#include "visu/pipelines/Annotations.h"
#include "visu/pipelines/PipelineBase2D.h"
#include "visu/pipelines/PipelineCurved.h"
#include "visu/pipelines/ThickSlab.h"
#include "visu/pipelines/ViewServices.h"
#include "visu/pipelines/VisuTypes.h"

// The outline actor is held by a plain pointer made with New, so it has to be released by hand.
CPipeline2DOrtho::~CPipeline2DOrtho() { RemoveSlabOutline(); }

void CPipeline2DOrtho::ShowSlabBand(int type, int thickness) {
  if (m_pipelineType != PL_Z || type != PL_PANO) {
    CPipeline2D::ShowSlabBand(type, thickness);
    return;
  }
  // Stored even when no outline can be drawn yet, because Build reads it to draw the outline
  // later.
  m_panoramicSlab = thickness;
  // A count of 2 shows the thin panoramic image: no outline, which would fold onto the curve.
  if (SlabHalfWidth(thickness) == 0)
    RemoveSlabOutline();
  else
    PlaceSlabOutline();
  m_needsRender = true;
}

void CPipeline2DOrtho::RemoveSlabOutline() {
  if (!m_slabOutline) return;
  // The renderer holds its own reference, so the actor must leave it before Delete gives up ours.
  // Clearing the pointer makes a second call harmless and lets PlaceSlabOutline create a new
  // actor.
  if (m_overlayRenderer) m_overlayRenderer->RemoveActor(m_slabOutline);
  m_slabOutline->Delete();
  m_slabOutline = nullptr;
}

bool CPipeline2DOrtho::PlaceSlabOutline() {
  auto* pano = m_volume ? dynamic_cast<CPipelinePano*>(m_volume->GetPipelineData(PL_PANO))
                        : nullptr;
  vtkPoints* curve = pano ? pano->GetCurve() : nullptr;
  vtkDoubleArray* normals = curve ? pano->GetNormals() : nullptr;
  const vtkIdType n = curve ? curve->GetNumberOfPoints() : 0;
  // A line needs two points and a normal for each of them. If anything is missing, an outline from
  // an earlier curve is removed rather than left standing in the wrong place.
  if (n < 2 || !normals || normals->GetNumberOfTuples() < n || !m_viewTransform ||
      !m_overlayRenderer) {
    RemoveSlabOutline();
    return false;
  }
  // Offsets along the normals of the surface shown and of the slab's two sides.
  const double unit = pano->OffsetUnit();
  // Around the samples the panoramic slab shows (an even count shows the odd one below it).
  const double half = SlabHalfWidth(m_panoramicSlab) * unit;
  // The slab is centred on the surface shown, not on the curve. With a unit of 0.5, a curve offset
  // of 2 and a half width of 3, the middle is 1.0 and the sides lie at 2.5 and -0.5.
  const double middle = pano->GetCurveOffset() * unit;
  vtkNew<vtkPoints> points;
  for (int side = 0; side < 2; ++side) {
    const double offset = middle + (side == 0 ? half : -half);
    for (vtkIdType k = 0; k < n; ++k) {
      // Reversing the second side makes one loop without crossing strokes: three samples are
      // visited as 0, 1, 2, 2, 1, 0.
      const vtkIdType i = side == 0 ? k : n - 1 - k;  // back along the inner side
      double p[3], d[3], view[3];
      curve->GetPoint(i, p);
      normals->GetTuple(i, d);
      for (int c = 0; c < 3; ++c) p[c] += offset * d[c];
      m_viewTransform->WorldToView(p, view);
      // Flattened into the view plane, whatever the height of the curve.
      view[2] = 0;
      points->InsertNextPoint(view);
    }
  }
  vtkNew<vtkCellArray> lines;
  // The extra entry repeats point 0 to close the loop, so three samples give a cell of seven ids.
  lines->InsertNextCell(static_cast<int>(2 * n + 1));
  for (vtkIdType k = 0; k < 2 * n; ++k) lines->InsertCellPoint(k);
  lines->InsertCellPoint(0);
  vtkNew<vtkPolyData> outline;
  outline->SetPoints(points);
  outline->SetLines(lines);
  // The actor and its mapper are made once; later calls just exchange the geometry. The cast below
  // relies on the mapper being the one set here.
  if (!m_slabOutline) {
    m_slabOutline = vtkActor::New();
    vtkNew<vtkPolyDataMapper> mapper;
    m_slabOutline->SetMapper(mapper);
    m_slabOutline->PickableOff();
    double colour[3];
    GetPipelineTypeColor(PL_PANO, colour);
    m_slabOutline->GetProperty()->SetColor(colour);
    m_slabOutline->GetProperty()->LightingOff();
    m_overlayRenderer->AddActor(m_slabOutline);
  }
  static_cast<vtkPolyDataMapper*>(m_slabOutline->GetMapper())->SetInputData(outline);
  return true;
}

CPipelineBase2D* CPipeline2DOrtho::GetBase2D() const {
  return dynamic_cast<CPipelineBase2D*>(m_pipelineData);
}

bool CPipeline2DOrtho::Create(int type, IViewWindow* parent, bool placeInParent, float posX,
                              float posY, float sizeX, float sizeY, bool showCutPlanes,
                              bool sliceMakerMode) {
  if (type != PL_X && type != PL_Y && type != PL_Z) return false;
  if (!CPipeline2D::Create(type, parent, placeInParent, posX, posY, sizeX, sizeY, showCutPlanes,
                           sliceMakerMode))
    return false;
  return CreateOrientationLetters();
}

bool CPipeline2DOrtho::Build() {
  // Set ahead of the base build, and in the range 0 to 2 because Create accepts no other types.
  m_viewAxis = m_pipelineType - PL_X;
  // Read on the first build alone, so that a rebuild keeps the thickness last given to
  // ShowSlabBand.
  if (!m_built && m_pipelineType == PL_Z && m_visuManager)
    m_panoramicSlab = m_visuManager->GetSlabThickness(PL_PANO);
  if (!CPipeline2D::Build()) return false;
  // The arch or the panoramic offset may have moved since the outline was drawn.
  if (m_pipelineType == PL_Z && SlabHalfWidth(m_panoramicSlab) > 0) PlaceSlabOutline();
  return true;
}

bool CPipeline2DOrtho::InitPipelineData() {
  if (!m_volume) {
    m_pipelineData = nullptr;
    return false;
  }
  if (m_pipelineData) return true;
  m_pipelineData = m_volume->GetPipelineData(m_pipelineType);
  return m_pipelineData != nullptr;
}

int CPipeline2DOrtho::GetCurrentSlice() {
  CPipelineBase2D* base = GetBase2D();
  return base ? base->GetCentreSlice() : 0;
}

void CPipeline2DOrtho::SetCurrentSlice(int slice, bool force) {
  CPipelineBase2D* base = GetBase2D();
  if (!base) return;
  base->SetCentreSlice(slice, force);
  UpdateSliceValue();
  // The new slice is flagged here and not drawn, so several changes can share one update.
  m_needsUpdate = true;
  m_needsRender = true;
}

bool CPipeline2DOrtho::NextSlice() {
  CPipelineBase2D* base = GetBase2D();
  if (!base || !base->NextSlice()) return false;
  Update(false);
  UpdateSliceValue();
  m_needsRender = true;
  return true;
}

bool CPipeline2DOrtho::PreviousSlice() {
  CPipelineBase2D* base = GetBase2D();
  if (!base || !base->PreviousSlice()) return false;
  Update(false);
  UpdateSliceValue();
  m_needsRender = true;
  return true;
}

int CPipeline2DOrtho::ResetSlice() {
  CPipelineBase2D* base = GetBase2D();
  if (!base) return 0;
  // The slice returned is the one SetCentreSlice reports, which is passed on instead of the
  // requested middle.
  const int slice = base->SetCentreSlice(base->GetMiddleSlice(), false);
  UpdateSliceValue();
  m_needsUpdate = true;
  m_needsRender = true;
  return slice;
}

double CPipeline2DOrtho::GetSliceSpacing() {
  if (!m_volume || !m_volume->GetImage2D()) return 1.0;
  // The clamp keeps the index inside the three spacings for any pipeline type.
  return m_volume->GetImage2D()->GetSpacing()[std::clamp(m_pipelineType - PL_X, 0, 2)];
}

bool CPipeline2DOrtho::GetPixelSpacing(double* spacing2) {
  // Without an input image the base class decides; otherwise the first two spacings of the input
  // are those of the view's x and y.
  if (!m_input) return CPipeline2D::GetPixelSpacing(spacing2);
  spacing2[0] = m_input->GetSpacing()[0];
  spacing2[1] = m_input->GetSpacing()[1];
  return true;
}

void CPipeline2DOrtho::UpdateSliceValue() {
  if (!m_annotations) return;
  m_annotations->SetSliceValue(GetSliceIndex());
  m_needsRender = true;
}

void CPipeline2DOrtho::UpdateOrientationMarker(bool render) {
  UpdateOrientationLetters();
  m_needsRender = true;
  if (render) Render(false);
}

bool CPipeline2DOrtho::GetFlip(double* signs) {
  signs[0] = signs[1] = 1.0;
  if (!m_volume) return false;
  double D[9];
  if (!m_volume->GetOrientation(D)) return true;
  // Each early exit leaves the signs at 1, meaning no mirroring. Further down, the volume's
  // orientation is multiplied by the live view transform, whose columns are the view axes.
  if (!m_viewTransform) return true;
  vtkNew<vtkMatrix4x4> Dm, M;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) Dm->SetElement(r, c, D[3 * r + c]);
  vtkMatrix4x4::Multiply4x4(Dm, m_viewTransform->GetMatrix(), M);
  double frame[9];
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) frame[3 * r + c] = M->GetElement(r, c);
  MirrorSignsOfFrame(frame, signs);
  return true;
}

bool CPipeline2DOrtho::GetCutLinesCenter(double* point) {
  if (!m_visuManager || !m_viewTransform || !m_volume || !m_volume->GetImage2D()) return false;
  int idx[3];
  if (!m_visuManager->GetOrthoSliceIndices(idx)) return false;
  vtkImageData* image = m_volume->GetImage2D();
  double origin[3], spacing[3];
  image->GetOrigin(origin);
  image->GetSpacing(spacing);
  // Index to world: with an origin of -40 and a spacing of 0.4, slice 100 lies at 0 on its axis.
  const double world[4] = {origin[0] + idx[0] * spacing[0], origin[1] + idx[1] * spacing[1],
                           origin[2] + idx[2] * spacing[2], 1};
  vtkNew<vtkMatrix4x4> inverse;
  vtkMatrix4x4::Invert(m_viewTransform->GetMatrix(), inverse);
  double view[4];
  inverse->MultiplyPoint(world, view);
  // The division undoes any scaling in the fourth component and is skipped when that component is
  // zero.
  for (int i = 0; i < 3; ++i) point[i] = view[3] != 0 ? view[i] / view[3] : view[i];
  point[2] = 0;
  return true;
}

bool CPipeline2DOrtho::ResetPlanes() {
  int idx[3];
  if (!m_visuManager || !m_visuManager->GetOrthoSliceIndices(idx)) return true;
  // Passing true for moved makes the view's own axis take its slice from the manager, while the
  // other two place the cut lines. Nothing is rendered, so that is left to the caller.
  for (int k = 0; k < 3; ++k) SetPlanePosition(k, idx[k], true, false);
  return true;
}

void CPipeline2DOrtho::SetPlanePosition(int plane, int slice, bool moved, bool render) {
  const int ownAxis = m_pipelineType - PL_X;
  // Plane numbers are volume axes, so the plane equal to the type's distance from PL_X is the one
  // this view shows.
  if (moved && plane == ownAxis) {
    SetCurrentSlice(slice, false);
    m_needsRender = true;
  } else if (m_showCutPlanes && m_input) {
    // The cut line of another plane moved: place both lines through the planes' crossing.
    PlaceCutLines();
  }
  if (render) Render(false);
}

bool CPipeline2DOrtho::SetSpacing(int spacing, bool update) {
  if (spacing < 1) return false;
  if (spacing == m_spacing) return true;
  m_spacing = spacing;
  if (m_built) {
    // The text is refreshed even when update is false, so it does not wait for the image.
    UpdateSliceValue();
    if (update) Update(false);
  }
  return true;
}

bool CPipeline2DOrtho::UpdateAnnotationTexts() {
  if (!m_annotations) return true;
  m_annotations->SetCornerText(0, m_imageIndex == 0 ? "zoom: <zoom>" : "");
  m_annotations->SetCornerText(2, "<slice> <unit>");
  m_annotations->SetSliceSpacing(m_volume && m_volume->IsSpacingSet() ? GetSliceSpacing() : -1.0);
  UpdateSliceValue();
  UpdateOrientationLetters();
  return true;
}

bool CPipeline2DOrtho::RestoreSlice() {
  CPipelineBase2D* base = GetBase2D();
  int idx[3];
  if (!base || !m_visuManager || !m_visuManager->GetOrthoSliceIndices(idx)) return false;
  // Forces the manager's slice into the pipeline data. Unlike SetCurrentSlice, this neither
  // refreshes the slice text nor sets the update and render flags, so a caller who needs them must
  // see to that.
  base->SetCentreSlice(idx[m_pipelineType - PL_X], true);
  return true;
}
