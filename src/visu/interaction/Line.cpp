/*
 * Keeps the handles of a line as an ordered list of one-point graphic items, next to a line item
 * that carries the drawn geometry. The editing methods here change the handles and their count,
 * not the drawn geometry; the derived shapes rebuild that in Update. Init has to succeed before
 * the line item, the stores and the rubber band item can be used. Lengths are read from the drawn
 * points and scaled per axis, while the control point getters read the handles.
 */
#include "visu/interaction/Line.h"

#include <cmath>
#include <iterator>

#include <vtkCellArray.h>
#include <vtkLineSource.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>

#include "visu/objects/GraphicItem.h"

double Distance3D(const double a[3], const double b[3]) {
  const double d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
  return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
}

// Init can stop half way, so the VTK members are tested before Delete; plain delete accepts null.
// m_linePolyData belongs to the line item and is not released here.
CLine::~CLine() {
  for (CGraphicItem* item : m_controls) delete item;
  m_controls.clear();
  if (m_pointStore) m_pointStore->Delete();
  if (m_cellStore) m_cellStore->Delete();
  delete m_lineItem;
  if (m_rubberBand) m_rubberBand->Delete();
  delete m_rubberBandItem;
}

bool CLine::Init() {
  m_lineItem = CGraphicItem::New();
  if (!m_lineItem) return false;
  m_lineItem->kind = kItemLine;
  m_lineItem->owner = m_parent;
  m_linePolyData = m_lineItem->GetPolyData();
  m_pointStore = vtkPoints::New();
  if (!m_pointStore) return false;
  m_pointStore->Allocate(5, 1000);
  m_cellStore = vtkCellArray::New();
  if (!m_cellStore) return false;
  m_cellStore->AllocateEstimate(300, 1);
  m_rubberBandItem = CGraphicItem::New();
  if (!m_rubberBandItem) return false;
  m_rubberBandItem->kind = kItemLine;
  m_rubberBandItem->owner = m_parent;
  return true;
}

// One slot for the line, one per handle and one for the closing null: three points give five
// slots, while GetItemCount answers 4. The caller owns the array but not the items, and the rubber
// band item is not listed.
std::unique_ptr<CGraphicItem*[]> CLine::GetItems() {
  std::unique_ptr<CGraphicItem*[]> items(new CGraphicItem*[m_count + 2]);
  int k = 0;
  items[k++] = m_lineItem;
  for (CGraphicItem* item : m_controls) items[k++] = item;
  items[k] = nullptr;
  return items;
}

int CLine::GetItemCount() { return m_count + 1; }

// Handles get their owner when they are made, so the parent should be set before points are added.
void CLine::SetParent(CGraphicObject* parent) {
  CGraphicObject::SetParent(parent);
  if (m_lineItem) m_lineItem->owner = parent;
  if (m_rubberBandItem) m_rubberBandItem->owner = parent;
}

void CLine::SetColor(double r, double g, double b) {
  CGraphicObject::SetColor(r, g, b);
  if (m_lineItem) m_lineItem->SetColor(m_color);
  for (CGraphicItem* item : m_controls) item->SetColor(m_color);
}

namespace {

CGraphicItem* MakeControlItem(CGraphicObject* owner, const double position[3],
                              const double color[3], int index) {
  vtkPoints* one = vtkPoints::New();
  if (!one) return nullptr;
  one->Allocate(1, 1000);
  one->InsertPoint(0, position);
  CGraphicItem* item = CGraphicItem::New();
  if (!item) {
    one->Delete();
    return nullptr;
  }
  item->owner = owner;
  item->kind = kItemPoint;
  item->GetPolyData()->SetPoints(one);
  // The polydata holds its own reference by now, so this gives up the local one and the points
  // live as long as the item's geometry.
  one->Delete();
  item->index = index;
  item->SetPosition(position);
  item->SetColor(color);
  return item;
}

}  // namespace

// The new handle takes the old count as its index, which keeps each index equal to the position in
// the list. The point also becomes the start of the rubber band, whose two ends collapse onto it
// until SetRubberBandEnd pulls one away.
CGraphicItem* CLine::AddPoint(const double position[3]) {
  CGraphicItem* item = MakeControlItem(m_parent, position, m_color, m_count);
  if (!item) return nullptr;
  m_controls.push_back(item);
  for (int c = 0; c < 3; ++c) m_rubberBandStart[c] = position[c];
  m_hasRubberBandStart = true;
  if (m_rubberBand) {
    m_rubberBand->SetPoint1(position[0], position[1], position[2]);
    m_rubberBand->SetPoint2(position[0], position[1], position[2]);
    m_rubberBand->Modified();
  }
  ++m_count;
  return item;
}

bool CLine::AddPoints(const double* positions, int count) {
  for (int i = 0; i < count; ++i)
    if (AddPoint(positions + 3 * i) == nullptr) return false;
  return true;
}

// An index equal to the count appends, but unlike AddPoint this leaves the rubber band where it
// was.
CGraphicItem* CLine::InsertPoint(int index, const double position[3]) {
  if (index < 0 || index > m_count) return nullptr;
  CGraphicItem* item = MakeControlItem(m_parent, position, m_color, index);
  if (!item) return nullptr;
  auto at = std::next(m_controls.begin(), index);
  // Renumbering runs before the insertion so that the new item is not counted up as well. With
  // handles 0, 1, 2 and an insertion at 1, the old 1 and 2 become 2 and 3 and the new one keeps 1.
  for (auto it = at; it != m_controls.end(); ++it) ++(*it)->index;
  m_controls.insert(at, item);
  ++m_count;
  return item;
}

void CLine::RemovePoint(CGraphicItem* item) {
  if (!item || item->index < 0 || item->index >= m_count) return;
  auto at = std::next(m_controls.begin(), item->index);
  // An item of another line can carry an index that is valid here; comparing the pointers keeps it
  // from removing the wrong handle.
  if (*at != item) return;
  // erase returns the successor, which is where the counting down has to begin. The item is
  // deleted afterwards, so callers must drop their pointer to it.
  at = m_controls.erase(at);
  for (auto it = at; it != m_controls.end(); ++it) --(*it)->index;
  delete item;
  --m_count;
}

const double* CLine::GetControlPoint(int i) const {
  const CGraphicItem* item = GetControlItem(i);
  return item ? item->position : nullptr;
}

// The handles are in a linked list, so each lookup walks from the front; loops over many points do
// better on the list itself.
CGraphicItem* CLine::GetControlItem(int i) const {
  if (i < 0 || i >= m_count) return nullptr;
  return *std::next(m_controls.begin(), i);
}

// Each axis is scaled before squaring, so uneven spacing is respected: a difference of (6, 8, 0)
// with spacing (0.5, 0.5, 1) becomes (3, 4, 0) and gives 5.
double CLine::ScaledDistance(const double a[3], const double b[3]) const {
  const double d[3] = {m_spacing[0] * (a[0] - b[0]), m_spacing[1] * (a[1] - b[1]),
                       m_spacing[2] * (a[2] - b[2])};
  return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
}

// `count` is a number of points, so count - 1 segments are summed: first 2 and count 3 read points
// 2, 3 and 4 and need at least five drawn points. A range that does not fit gives 0 rather than a
// partial length.
double CLine::GetLength(int first, int count) const {
  vtkPoints* points = m_linePolyData ? m_linePolyData->GetPoints() : nullptr;
  if (!points || points->GetNumberOfPoints() == 0 || first < 0 || count <= 1 ||
      first + count > points->GetNumberOfPoints())
    return 0.0;
  double length = 0.0, prev[3], p[3];
  points->GetPoint(first, prev);
  for (int i = first + 1; i < first + count; ++i) {
    points->GetPoint(i, p);
    length += ScaledDistance(prev, p);
    for (int c = 0; c < 3; ++c) prev[c] = p[c];
  }
  return length;
}

double CLine::GetTotalLength() const { return GetLength(0, m_count); }

vtkLineSource* CLine::GetRubberBandSource() const {
  if (m_rubberBand == nullptr) {
    m_rubberBand = vtkLineSource::New();
    // Points may have been added before the source existed; the remembered start makes up for that
    // with a line of zero length at the last point.
    if (m_rubberBand && m_hasRubberBandStart) {
      const double* p = m_rubberBandStart;
      m_rubberBand->SetPoint1(p[0], p[1], p[2]);
      m_rubberBand->SetPoint2(p[0], p[1], p[2]);
    }
  }
  return m_rubberBand;
}

void CLine::SetRubberBandEnd(const double position[3]) {
  if (!GetRubberBandSource()) return;
  m_rubberBand->SetPoint2(position[0], position[1], position[2]);
  m_rubberBand->Modified();
}

void CLine::Refresh() {
  if (m_cellStore && m_cellStore->GetNumberOfCells() == m_count)
    Update();
  else if (m_cellStore)
    m_cellStore->Squeeze();
}

// Position and geometry are separate copies in each handle and must move together. The drawn line
// is left as it is, so the caller has to rebuild it.
void CLine::ShiftControlPoints(const double delta[3]) {
  for (CGraphicItem* item : m_controls) {
    for (int c = 0; c < 3; ++c) item->position[c] += delta[c];
    vtkPoints* points = item->GetPolyData() ? item->GetPolyData()->GetPoints() : nullptr;
    if (points) {
      points->SetPoint(0, item->position);
      points->Modified();
    }
  }
}
