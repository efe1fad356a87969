/*
 * Keeps one chain in three forms at once: the ordered handle list, the shared point array and the
 * line cells of the poly data. Edits go through the handles first, which renumber themselves, and
 * then through the point array. Appending adds a single cell, while inserting and deleting write
 * the cells anew because point numbers shift. Moves leave the cells alone and change only
 * coordinates. Handles are owned by the list, so a returned pointer is good only until its point
 * is deleted.
 */
#include "vtkext/Polyline.h"

#include <vtkCellArray.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>

std::unique_ptr<CPolyline> CPolyline::Create() {
  std::unique_ptr<CPolyline> line(new CPolyline);
  if (!line->Initialize()) return nullptr;
  return line;
}

bool CPolyline::Initialize() {
  m_polyData = vtkSmartPointer<vtkPolyData>::New();
  m_points = vtkSmartPointer<vtkPoints>::New();
  m_lines = vtkSmartPointer<vtkCellArray>::New();
  if (!m_polyData || !m_points || !m_lines) return false;
  // Double storage matches the handles' positions; the toolkit's default of float would round
  // them.
  m_points->SetDataTypeToDouble();
  m_lines->AllocateEstimate(100, 3);
  m_polyData->SetPoints(m_points);
  m_polyData->SetLines(m_lines);
  return true;
}

std::unique_ptr<PolylineHandle> CPolyline::NewHandle(int index, const double position[3]) {
  auto handle = std::make_unique<PolylineHandle>();
  handle->polyData = vtkSmartPointer<vtkPolyData>::New();
  auto point = vtkSmartPointer<vtkPoints>::New();
  point->SetDataTypeToDouble();
  point->InsertNextPoint(position);
  handle->polyData->SetPoints(point);
  for (int a = 0; a < 3; ++a) handle->position[a] = position[a];
  handle->index = index;
  return handle;
}

// Points at and after `index` move up by one; the position takes `index`.
void CPolyline::InsertChainPoint(int index, const double position[3]) {
  // The array first grows by one at its end, then shifts from the back so that no point is
  // overwritten before it is copied. With 3 points and index 1, point 2 goes to 3 and 1 to 2, then
  // the position is written at 1. At index n the appended point is already in place.
  const vtkIdType n = m_points->GetNumberOfPoints();
  m_points->InsertNextPoint(position);
  for (vtkIdType i = n; i > index; --i) {
    double p[3];
    m_points->GetPoint(i - 1, p);
    m_points->SetPoint(i, p);
  }
  if (index < n) m_points->SetPoint(index, position);
  m_points->Modified();
}

void CPolyline::AppendSegment(const double position[3]) {
  // The new point is always the chain's last: its index is the count less one, whatever
  // insertions and deletions happened since the previous append.
  const int index = m_count - 1;
  InsertChainPoint(index, position);
  m_lastIndex = index;
  // A first point has no predecessor to join. With the second, the count is 2 and cell (0, 1) is
  // added.
  if (m_count <= 1) return;
  m_lastSegment[0] = index - 1;
  m_lastSegment[1] = index;
  const vtkIdType ids[2] = {index - 1, index};
  m_lines->InsertNextCell(2, ids);
  m_polyData->SetPoints(m_points);
  m_polyData->SetLines(m_lines);
  m_polyData->Modified();
}

PolylineHandle* CPolyline::AppendPoint(const double position[3]) {
  auto handle = NewHandle(m_count, position);
  PolylineHandle* raw = handle.get();
  m_handles.push_back(std::move(handle));
  ++m_count;
  AppendSegment(position);
  return raw;
}

PolylineHandle* CPolyline::InsertPoint(int index, const double position[3]) {
  // An index equal to the count is allowed and adds at the end.
  if (index < 0 || index > m_count) return nullptr;
  auto handle = NewHandle(index, position);
  PolylineHandle* raw = handle.get();
  auto at = m_handles.begin();
  for (; at != m_handles.end() && (*at)->index < index; ++at) {
  }
  // Inserting at 1 among handles 0, 1, 2 turns the old 1 and 2 into 2 and 3, leaving 1 free.
  for (auto it = at; it != m_handles.end(); ++it) ++(*it)->index;
  m_handles.insert(at, std::move(handle));
  ++m_count;
  InsertChainPoint(index, position);
  RebuildLines();
  return raw;
}

void CPolyline::DeletePoint(PolylineHandle* handle) {
  auto at = m_handles.begin();
  for (; at != m_handles.end() && at->get() != handle; ++at) {
  }
  // The search compares addresses, so null or a handle of another chain changes nothing.
  if (at == m_handles.end()) return;
  // Read before the erase, which destroys the handle.
  const int index = handle->index;
  for (auto it = std::next(at); it != m_handles.end(); ++it) --(*it)->index;
  m_handles.erase(at);
  --m_count;
  const vtkIdType n = m_points->GetNumberOfPoints();
  if (index < n) {
    for (vtkIdType i = index; i + 1 < n; ++i) {
      double p[3];
      m_points->GetPoint(i + 1, p);
      m_points->SetPoint(i, p);
    }
    m_points->Resize(n - 1);
    m_points->SetNumberOfPoints(n - 1);
    m_points->Modified();
  }
  RebuildLines();
}

bool CPolyline::RebuildLines() {
  if (!m_lines || !m_polyData) return false;
  m_lines->Reset();
  // Runs on the handle count, so callers adjust it first; 4 points give 3 cells, none or one gives
  // no cell.
  for (int i = 0; i + 1 < m_count; ++i) {
    const vtkIdType ids[2] = {i, i + 1};
    m_lines->InsertNextCell(2, ids);
  }
  // Drops the poly data's references to points and cells, hence both are set again below.
  m_polyData->Initialize();
  m_polyData->SetPoints(m_points);
  m_polyData->SetLines(m_lines);
  m_polyData->Modified();
  return true;
}

bool CPolyline::TranslateWithin(const double offset[3], const double bounds[6]) {
  // All points are tested before any moves, so a refusal leaves the chain untouched: x = 9 with
  // offset 2 and xmax 10 gives 11 and returns false. Points on a bound pass.
  for (const auto& handle : m_handles) {
    for (int a = 0; a < 3; ++a) {
      const double v = handle->position[a] + offset[a];
      if (v < bounds[2 * a] || v > bounds[2 * a + 1]) return false;
    }
  }
  Translate(offset);
  return true;
}

void CPolyline::Translate(const double offset[3]) {
  for (const auto& handle : m_handles) {
    for (int a = 0; a < 3; ++a) handle->position[a] += offset[a];
    handle->polyData->GetPoints()->SetPoint(0, handle->position);
    handle->polyData->Modified();
    if (handle->index < m_points->GetNumberOfPoints())
      m_points->SetPoint(handle->index, handle->position);
  }
  // Setting a point's coordinates does not mark the array as changed, so it is done here once for
  // the whole chain.
  m_points->Modified();
  m_polyData->Modified();
}

void CPolyline::MovePoint(PolylineHandle* handle, const double position[3]) {
  if (!handle) return;
  handle->polyData->GetPoints()->SetPoint(0, position);
  handle->polyData->Modified();
  for (int a = 0; a < 3; ++a) handle->position[a] = position[a];
  if (handle->index < m_points->GetNumberOfPoints()) m_points->SetPoint(handle->index, position);
  m_points->Modified();
  m_polyData->Modified();
}
