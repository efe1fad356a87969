/*
 * Keeps one polyline cell in step with the control points that the base class holds. A change goes
 * to the control points first, and Update then copies all their positions into the point store and
 * writes the cell anew. MovePoint takes a shorter way and writes a single stored point, as long as
 * the store already matches the control count.
 */
#include "visu/interaction/PolylineShape.h"

#include <vtkCellArray.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>

#include "visu/objects/GraphicItem.h"

CPolylineShape* CPolylineShape::New() {
  auto* line = new CPolylineShape;
  if (!line->Init()) {
    delete line;
    return nullptr;
  }
  // The poly data refers to the two stores from here on, so Update only has to refill them.
  line->m_linePolyData->SetPoints(line->m_pointStore);
  line->m_linePolyData->SetLines(line->m_cellStore);
  return line;
}

CGraphicItem* CPolylineShape::AddPoint(const double position[3]) {
  CGraphicItem* item = CLine::AddPoint(position);
  if (item) Update();
  return item;
}

bool CPolylineShape::AddPoints(const double* positions, int count) {
  bool all = true;
  // Stops at the first failure; the points added before it stay and are drawn by the Update below.
  for (int i = 0; i < count && all; ++i) all = CLine::AddPoint(positions + 3 * i) != nullptr;
  Update();
  return all;
}

CGraphicItem* CPolylineShape::InsertPoint(int index, const double position[3]) {
  CGraphicItem* item = CLine::InsertPoint(index, position);
  if (item) Update();
  return item;
}

void CPolylineShape::RemovePoint(CGraphicItem* item) {
  CLine::RemovePoint(item);
  Update();
}

bool CPolylineShape::MoveWithinBounds(const double delta[3], const double bounds[6]) {
  // Every point is tested before one is moved, so the line shifts whole or not at all: x = 9 moved
  // by 2 within 0 to 10 gives 11 and refuses the move.
  for (int i = 0; i < m_count; ++i) {
    const double* p = GetControlPoint(i);
    for (int a = 0; a < 3; ++a) {
      const double v = p[a] + delta[a];
      if (v < bounds[2 * a] || v > bounds[2 * a + 1]) return false;
    }
  }
  ShiftControlPoints(delta);
  Update();
  return true;
}

void CPolylineShape::Translate(const double delta[3]) {
  ShiftControlPoints(delta);
  Update();
}

void CPolylineShape::MovePoint(CGraphicItem* item, const double position[3]) {
  // The item must be the one this line holds at that index, so an item of another line is ignored.
  if (item == nullptr || GetControlItem(item->index) != item) return;
  item->SetPosition(position);
  if (vtkPolyData* one = item->GetPolyData())
    if (vtkPoints* points = one->GetPoints()) {
      points->SetPoint(0, position);
      points->Modified();
    }
  // The segments stay: only the moved point of the line changes.
  if (m_pointStore && m_linePolyData && m_pointStore->GetNumberOfPoints() == m_count) {
    m_pointStore->SetPoint(item->index, position);
    m_pointStore->Modified();
    m_linePolyData->Modified();
    return;
  }
  Update();
}

bool CPolylineShape::Update() {
  if (!m_pointStore || !m_cellStore || !m_linePolyData) return false;
  // Sized first, because SetPoint does not allocate; m_controls must therefore hold no more than
  // m_count items.
  m_pointStore->SetNumberOfPoints(m_count);
  // The controls walked in order: finding each by its index walked the list from its start (a
  // line of 2,000 points read from a file took 20 s).
  vtkIdType at = 0;
  for (const CGraphicItem* item : m_controls) m_pointStore->SetPoint(at++, item->position);
  m_pointStore->Modified();
  m_cellStore->Reset();
  if (m_count >= 2) {
    m_cellStore->InsertNextCell(m_count);
    for (int i = 0; i < m_count; ++i) m_cellStore->InsertCellPoint(i);
  }
  m_cellStore->Modified();
  m_linePolyData->Modified();
  return true;
}
