/*
 * Turns two end points and a signed factor into a polyline of short segments. New returns either a
 * fully built object or null, so Clear and Compute use the point and cell arrays unchecked.
 * SetPoints and SetRadiusFactor only store values; Compute must follow to rebuild the line and its
 * angle.
 */
#include "visu/interaction/Arc.h"

#include <cmath>
#include <new>

#include <vtkCellArray.h>
#include <vtkPolyData.h>

#include "visu/interaction/GeometryHelpers.h"
#include "visu/interaction/Points.h"
#include "visu/objects/GraphicItem.h"

CArc* CArc::New() {
  auto* arc = new (std::nothrow) CArc;
  if (!arc) return nullptr;
  if (!arc->Init()) {
    delete arc;
    return nullptr;
  }
  return arc;
}

CArc::~CArc() {
  delete m_item;
  if (m_points) m_points->Delete();
  if (m_cells) m_cells->Delete();
}

bool CArc::Init() {
  m_item = CGraphicItem::New();
  if (!m_item) return false;
  m_item->kind = kItemArc;
  m_polyData = m_item->GetPolyData();
  m_points = CPoints::New();
  if (!m_points) return false;
  m_points->Allocate(5, 1000);
  m_cells = vtkCellArray::New();
  if (!m_cells) return false;
  m_cells->AllocateEstimate(30, 1);
  m_polyData->SetPoints(m_points);
  m_polyData->SetLines(m_cells);
  return true;
}

std::unique_ptr<CGraphicItem*[]> CArc::GetItems() {
  CGraphicItem* items[1] = {m_item};
  return MakeItemArray(items, 1);
}

void CArc::SetParent(CGraphicObject* parent) {
  CGraphicObject::SetParent(parent);
  if (m_item) m_item->owner = parent;
}

void CArc::SetColor(double r, double g, double b) {
  CGraphicObject::SetColor(r, g, b);
  if (m_item) m_item->SetColor(m_color);
}

void CArc::SetPoints(const double p1[3], const double p2[3]) {
  for (int i = 0; i < 3; ++i) {
    m_p1[i] = p1[i];
    m_p2[i] = p2[i];
  }
}

void CArc::Clear() {
  m_points->SetNumberOfPoints(0);
  m_points->Modified();
  m_cells->Reset();
  m_cells->Modified();
  m_polyData->Modified();
}

void CArc::Compute() {
  using VisuGeometry::kPiF;
  using VisuGeometry::kTwoPiF;
  Clear();
  const double dx = m_p2[0] - m_p1[0], dy = m_p2[1] - m_p1[1], dz = m_p2[2] - m_p1[2];
  const double d = std::sqrt(dx * dx + dy * dy + dz * dz);
  if (d <= 0) return;
  const double theta = (dx == 0 && dy == 0) ? 0.0 : std::atan2(dy, dx);
  const double k = m_factor;
  // At 0.5 the radius is half the chord and h below would be 0; under it the square root would get
  // a negative number.
  if (std::fabs(k) <= 0.5) return;
  const double R = std::fabs(k) * d;
  const double mx = m_p1[0] + dx / 2, my = m_p1[1] + dy / 2;
  const double h = std::sqrt(R * R - d * d / 4);
  // The centre lies h from the midpoint, at right angles to the chord. For p1 (0,0), p2 (10,0) and
  // k = 1: R = 10, h = 8.66, centre (5, -8.66), angles 120 and 60 degrees.
  const double cx = k > 0 ? mx + h * std::sin(theta) : mx - h * std::sin(theta);
  const double cy = k > 0 ? my - h * std::cos(theta) : my + h * std::cos(theta);
  double a1 = std::atan2(m_p1[1] - cy, m_p1[0] - cx);
  double a2 = std::atan2(m_p2[1] - cy, m_p2[0] - cx);
  const bool bothUpper = a1 >= 0 && a1 <= kPiF && a2 >= 0 && a2 <= kPiF;
  const bool bothLower = a1 >= -kPiF && a1 <= 0 && a2 >= -kPiF && a2 <= 0;
  // Angles on opposite sides of the 180 degree cut are brought within half a turn: 170 and -170
  // become 170 and 190, a sweep of 20 instead of 340.
  if (!bothUpper && !bothLower) {
    if (a1 >= 0 && a2 <= 0) {
      if (a1 - a2 >= kPiF) a2 += kTwoPiF;
    } else if (a2 - a1 >= kPiF) {
      a1 += kTwoPiF;
    }
  }
  // Half the arc's angle times R times 0.5 is a quarter of its length: 0.5236 * 10 * 0.5 + 1 =
  // 3.6, so 3 segments and 4 points.
  int n = static_cast<int>(std::atan2(d / 2, h) * R * 0.5 + 1);
  if (n < 1) n = 1;
  m_points->SetNumberOfPoints(n + 1);
  for (int i = 0; i <= n; ++i) {
    const double t = a1 + (static_cast<double>(i) / n) * (a2 - a1);
    m_points->SetPoint(i, cx + R * std::cos(t), cy + R * std::sin(t), 0.0);
  }
  m_angle = (a1 - a2) * VisuGeometry::kRadToDeg;
  for (vtkIdType i = 0; i < n; ++i) {
    const vtkIdType ids[2] = {i, i + 1};
    m_cells->InsertNextCell(2, ids);
  }
  m_points->Modified();
  m_cells->Modified();
  m_polyData->Modified();
}
