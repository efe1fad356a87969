// The split lines of a 2D view: beside the cut line of a kind whose view is split into parallel
// slices, one thin line where each of those slices lies.
#include <vtkActor2D.h>
#include <vtkCellArray.h>
#include <vtkLineSource.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper2D.h>
#include <vtkProperty2D.h>
#include <vtkRenderer.h>

#include "visu/core/CVisuManager.h"
#include "visu/core/CVisuVolume.h"
#include "visu/pipelines/Pipeline2D.h"
#include "visu/pipelines/ViewServices.h"
#include "visu/pipelines/VisuTypes.h"

namespace {

// The kind whose plane cut line `line` of a view of `viewType` shows; 0 for none.
int CutLineKind(int viewType, int line) {
  static const int kLineTypes[PL_COUNT][2] = {
      {0, 0}, {0, 0}, {0, 0}, {PL_Y, PL_Z}, {PL_X, PL_Z}, {PL_X, PL_Y}, {0, 0}, {0, 0}, {0, 0},
      {PL_PATH, PL_Z}, {PL_PANO, PL_Z}, {PL_O2, PL_O3}, {PL_O1, PL_O3}, {PL_O1, PL_O2}};
  if (viewType <= 0 || viewType >= PL_COUNT || line < 0 || line > 1) return 0;
  return kLineTypes[viewType][line];
}

}  // namespace

void CPipeline2D::SetSplitLines(int type, int count) {
  if (!m_showCutPlanes || !m_lines[0].lineActor || !m_overlayRenderer || type == 0) return;
  for (int i = 0; i < 2; ++i) {
    if (CutLineKind(m_pipelineType, i) != type) continue;
    SplitLines& split = m_splitLines[i];
    if (count < 2) {
      if (split.actor) split.actor->VisibilityOff();
      split.count = count < 0 ? 0 : count;
      continue;
    }
    if (!split.actor) {
      split.mapper = vtkPolyDataMapper2D::New();
      split.actor = vtkActor2D::New();
      split.actor->SetMapper(split.mapper);
      split.actor->PickableOff();
      m_overlayRenderer->AddActor2D(split.actor);
    }
    split.count = count;
    split.actor->SetVisibility(m_cutLinesVisible);
  }
  PlaceSplitLines();
  m_needsRender = true;
}

void CPipeline2D::RefreshSplitLines() {
  CVisuManager* manager = m_visuManager ? m_visuManager->GetCoreManager() : nullptr;
  for (int i = 0; i < 2; ++i) {
    SplitLines& split = m_splitLines[i];
    if (split.count < 2) continue;
    // A kind that is no longer split keeps no lines.
    const int kind = CutLineKind(m_pipelineType, i);
    if (manager && manager->GetSplitHalfExtent(kind) == 0) SetSplitLines(kind, 1);
  }
  PlaceSplitLines();
  m_needsRender = true;
}

void CPipeline2D::PlaceSplitLines() {
  CVisuManager* manager = m_visuManager ? m_visuManager->GetCoreManager() : nullptr;
  const double ppu = GetPixelsPerUnit();
  for (int i = 0; i < 2; ++i) {
    SplitLines& split = m_splitLines[i];
    if (!split.actor || split.count < 2 || !m_lines[i].source) continue;
    const int kind = CutLineKind(m_pipelineType, i);
    // The distance between the split slices, from slices of that kind to millimetres.
    const int step = manager ? manager->GetSplitSpacing(kind) : m_spacing;
    double sliceMm = 1.0;
    if (CVisuVolume* volume = manager ? manager->GetVolume() : nullptr) {
      const auto& spacing = volume->GetSpacing();
      const int axis = kind >= PL_X && kind <= PL_Z ? kind - PL_X : 0;
      if (spacing[axis] > 0) sliceMm = spacing[axis];
    }
    const double gap = step * sliceMm * ppu;
    double p1[3], p2[3];
    m_lines[i].source->GetPoint1(p1);
    m_lines[i].source->GetPoint2(p2);
    // Across the line, in display pixels.
    const double* d = m_directions[i];
    const double across[2] = {-d[1], d[0]};
    vtkNew<vtkPoints> points;
    points->SetDataTypeToDouble();  // the ends are reported to callers as placed
    vtkNew<vtkCellArray> cells;
    const int perSide = (split.count - 1) >> 1;
    for (int k = -perSide; k <= perSide; ++k) {
      if (k == 0) continue;
      const double off[2] = {across[0] * gap * k, across[1] * gap * k};
      const vtkIdType a = points->InsertNextPoint(p1[0] + off[0], p1[1] + off[1], 0);
      const vtkIdType b = points->InsertNextPoint(p2[0] + off[0], p2[1] + off[1], 0);
      const vtkIdType ids[2] = {a, b};
      cells->InsertNextCell(2, ids);
    }
    vtkNew<vtkPolyData> lines;
    lines->SetPoints(points);
    lines->SetLines(cells);
    split.mapper->SetInputData(lines);
    // Drawn in the cut line's colour, thinner and fainter than the line itself.
    if (m_lines[i].lineActor)
      split.actor->GetProperty()->SetColor(m_lines[i].lineActor->GetProperty()->GetColor());
    split.actor->GetProperty()->SetOpacity(0.6);
    split.actor->GetProperty()->SetLineWidth(1);
  }
}

void CPipeline2D::ReleaseSplitLines() {
  for (SplitLines& split : m_splitLines) {
    if (split.actor && m_overlayRenderer) m_overlayRenderer->RemoveActor2D(split.actor);
    if (split.actor) split.actor->Delete();
    if (split.mapper) split.mapper->Delete();
    split = SplitLines();
  }
}
