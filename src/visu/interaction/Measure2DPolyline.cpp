/*
 * Keeps a length measure's line and its text labels in step, label i belonging to control point i.
 * AddPointItem and AddPoints append labels first, hand the points to the line, then drop the
 * labels whose points it refused. UpdateMeasure recomputes the values a changed point touches and
 * rewrites the texts already on show. Text mappers come into being only when LabelMapper is asked
 * for one, and GetLabelOffset then finds a place on screen for the text and stores it in the
 * label.
 */
#include "visu/interaction/Measure2DPolyline.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <vector>

#include <vtkImageActor.h>
#include <vtkRenderer.h>
#include <vtkTextProperty.h>

#include "visu/core/CVisuInterface.h"
#include "visu/interaction/Line.h"
#include "visu/interaction/Measure2DControllers.h"
#include "visu/objects/GraphicItem.h"
#include "visu/pipelines/MeasureLabelBatch.h"
#include "visu/pipelines/Pipeline2D.h"
#include "visu/pipelines/VisuTypes.h"

namespace {

// World x/y range of the image a 2D view shows; false without one.
bool ImageBounds(CPipelineWnd* view, double bounds[4]) {
  // The cast gives null for a null view as well as for a view of another kind, so both end in
  // false with the bounds unfilled.
  auto* view2D = dynamic_cast<CPipeline2D*>(view);
  return view2D && view2D->GetImageDisplayBounds(bounds);
}

// Goes back from a display position to the world at display depth 0. The result is homogeneous, so
// x, y and z are divided by w; a w of 0 leaves them undivided.
void ToWorld(vtkRenderer* renderer, double x, double y, double world[3]) {
  renderer->SetDisplayPoint(x, y, 0.0);
  renderer->DisplayToWorld();
  const double* w = renderer->GetWorldPoint();
  for (int i = 0; i < 3; ++i) world[i] = w[3] != 0.0 ? w[i] / w[3] : w[i];
}

}  // namespace

// Only the edit controller is chosen here, and a kind other than these two gets none. The kind
// itself is stored by InitShape, which New calls afterwards because it can fail.
CMeasure2DPolyline::CMeasure2DPolyline(int kind) {
  if (kind == e_Measure2D_Segment)
    SetController(std::make_shared<Segment2DController>(this));
  else if (kind == e_Measure2D_Polyline)
    SetController(std::make_shared<Polyline2DController>(this));
}

CMeasure2DPolyline* CMeasure2DPolyline::New(int kind) {
  auto* measure = new CMeasure2DPolyline(kind);
  if (!measure->InitShape(kind)) {
    delete measure;
    return nullptr;
  }
  return measure;
}

CMeasure2DPolyline::~CMeasure2DPolyline() {
  for (Label& label : m_labels) DropLabel(label);
  m_labels.clear();
}

// Label has no destructor and its copies share the same pointers, so a record must pass through
// here before it leaves m_labels. The pointers are cleared, which makes a second call harmless.
// Delete gives back one reference only: an actor still using the mapper keeps it alive.
void CMeasure2DPolyline::DropLabel(Label& label) {
  delete label.anchor;
  label.anchor = nullptr;
  if (label.mapper) label.mapper->Delete();
  label.mapper = nullptr;
}

// The new anchor has neither index nor position yet; the caller sets both.
bool CMeasure2DPolyline::AppendLabel() {
  Label label;
  label.anchor = CGraphicItem::New();
  if (label.anchor == nullptr) return false;
  label.anchor->kind = kItemLabel;
  label.anchor->owner = this;
  label.anchor->SetColor(GetColor());
  // The text mapper is made when a view first shows the label or places it (LabelMapper):
  // a segment never shows its second label, and thousands of measures read from a file would
  // otherwise each hold toolkit objects they do not draw.
  m_labels.push_back(label);
  return true;
}

CMeasureLabelMapper* CMeasure2DPolyline::LabelMapper(int label) {
  Label& record = m_labels.at(label);
  if (record.mapper == nullptr) {
    record.mapper = NewLabelMapper();
    // UpdateMeasure skips the text of a label without a mapper, so a new mapper has to start from
    // the value stored by then.
    if (record.mapper) record.mapper->SetInput(GetLabelText(label).c_str());
  }
  return record.mapper;
}

// The line's items come first and the anchors after them; GetItemCount counts by the same
// conditions and has to change with this.
std::unique_ptr<CGraphicItem*[]> CMeasure2DPolyline::GetItems() {
  std::vector<CGraphicItem*> list;
  if (m_line) {
    auto items = m_line->GetItems();
    for (int i = 0; items && items[i]; ++i) list.push_back(items[i]);
  }
  for (const Label& label : m_labels)
    if (label.anchor) list.push_back(label.anchor);
  return MakeItemArray(list.data(), static_cast<int>(list.size()));
}

int CMeasure2DPolyline::GetItemCount() {
  int count = m_line ? m_line->GetItemCount() : 0;
  for (const Label& label : m_labels) count += label.anchor ? 1 : 0;
  return count;
}

CGraphicItem* CMeasure2DPolyline::AddPointItem(const double point[3]) {
  // The label comes first, so that a failure here leaves the line untouched.
  if (m_line == nullptr || !AppendLabel()) return nullptr;
  const int n = GetLabelCount();
  CGraphicItem* item = m_line->AddPoint(point);
  if (item == nullptr) {
    // A label without its point would shift every later label off its point.
    DropLabel(m_labels.back());
    m_labels.pop_back();
    return nullptr;
  }
  if (CGraphicItem* anchor = m_labels[n - 1].anchor) {
    anchor->index = n - 1;
    anchor->SetPosition(point);
  }
  m_labels[n - 1].value = ComputeValue(n - 1);
  // Label 0 is refreshed too, since a new segment lengthens the total. At the third point n is 3:
  // labels 0 and 2 are recomputed, and label 0 gains its "Total " prefix because there are now
  // more than two labels.
  UpdateMeasure(n - 1);
  item->shown = 0;
  return item;
}

bool CMeasure2DPolyline::AddPoints(const CVisuPointList& points) {
  if (m_line == nullptr) return false;
  const int first = m_line->GetControlPointCount();
  std::vector<double> positions;
  positions.reserve(points.size() * 3);
  for (const CVisuPoint& p : points) {
    // A label a point: a label without its point would shift every later label off its point.
    if (!AppendLabel()) break;
    CGraphicItem* anchor = m_labels.back().anchor;
    anchor->index = GetLabelCount() - 1;
    const double point[3] = {p.x, p.y, p.z};
    anchor->SetPosition(point);
    positions.insert(positions.end(), {p.x, p.y, p.z});
  }
  const int wanted = static_cast<int>(positions.size() / 3);
  m_line->AddPoints(positions.data(), wanted);
  const int added = m_line->GetControlPointCount() - first;
  // Relies on one label per point before the call. With first = 0, five points wanted and three
  // taken by the line, the labels are cut from five to three and the method returns false.
  while (GetLabelCount() > first + added) {
    DropLabel(m_labels.back());
    m_labels.pop_back();
  }
  auto items = m_line->GetItems();  // the line's own item first, then the control points
  // Control point k sits at place k + 1, so starting at first + 1 hides only the new handles.
  for (int i = first + 1; items && items[i]; ++i) items[i]->shown = 0;
  for (int i = 0; i < GetLabelCount(); ++i) {
    m_labels[i].value = ComputeValue(i);
    if (m_labels[i].mapper) {
      m_labels[i].mapper->SetInput(GetLabelText(i).c_str());
      m_labels[i].mapper->Modified();
    }
  }
  return added == static_cast<int>(points.size());
}

// The second argument of GetLength is a number of points: label 3 measures two points from point
// 2, the segment from 2 to 3. The spacing is handed to the line before each measurement so that
// both use the same scale.
double CMeasure2DPolyline::ComputeValue(int label) {
  if (m_line == nullptr) return 0.0;
  m_line->SetSpacing(GetSpacing());
  return label >= 1 ? m_line->GetLength(label - 1, 2) : m_line->GetTotalLength();
}

void CMeasure2DPolyline::UpdateMeasure(int index) {
  const int count = GetLabelCount();
  // A moved point changes the segment that ends at it, the one that starts at it, and the total.
  // With five labels, index 2 refreshes 0, 2 and 3, and index 4 refreshes 0 and 4. The set removes
  // the duplicate when index is 0.
  std::set<int> refresh = {0, index};
  if (index < count - 1) refresh.insert(index + 1);
  for (int i : refresh) {
    if (i < 0 || i >= count) continue;
    Label& label = m_labels[i];
    label.value = ComputeValue(i);
    if (label.mapper == nullptr) continue;
    label.mapper->SetInput(GetLabelText(i).c_str());
    label.mapper->Modified();
  }
}

std::string CMeasure2DPolyline::GetLabelText(int label) const {
  // With two points the total equals the only segment, so the prefix waits for a third label.
  const std::string prefix = label == 0 && GetLabelCount() > 2 ? "Total " : "";
  return prefix + const_cast<CMeasure2DPolyline*>(this)->FormatValue(m_labels.at(label).value);
}

std::string CMeasure2DPolyline::FormatValue(double value) {
  if (!IsSpacingSet()) return CMeasure2D::FormatValue(value);
  const int unit = GetCurrentLengthUnit();
  // A converted length of 12.34 is written as 12.3 in unit 0, 12 in unit 1 and 12.34 in unit 2.
  const int decimals = unit == 1 ? 0 : unit == 2 ? 2 : 1;
  char text[64];
  std::snprintf(text, sizeof text, "%.*f%s", decimals, value * GetUnitFactor(unit),
                GetCurrentUnitText().c_str());
  return text;
}

void CMeasure2DPolyline::ShiftAnchors(const double offset[3]) {
  for (Label& label : m_labels)
    if (label.anchor)
      for (int c = 0; c < 3; ++c) label.anchor->position[c] += offset[c];
}

bool CMeasure2DPolyline::TranslateWithin(const double offset[3], const double bounds[6]) {
  // The anchors are not among the line's items and must be shifted separately, but only after the
  // base accepted the move; otherwise the labels would leave their points.
  if (!CMeasure2D::TranslateWithin(offset, bounds)) return false;
  ShiftAnchors(offset);
  return true;
}

void CMeasure2DPolyline::Translate(const double offset[3]) {
  CMeasure2D::Translate(offset);
  ShiftAnchors(offset);
}

void CMeasure2DPolyline::MovePoint(CGraphicItem* item, const double position[3]) {
  CMeasure2D::MovePoint(item, position);
  // Each label stays on its own point.
  if (item && item->index >= 0 && item->index < GetLabelCount())
    if (CGraphicItem* anchor = m_labels[item->index].anchor) anchor->SetPosition(position);
}

vtkMapper2D* CMeasure2DPolyline::GetLabelMapper(int label) { return LabelMapper(label); }

void CMeasure2DPolyline::GetStoredLabelOffset(int label, int offset[2]) const {
  offset[0] = m_labels.at(label).offset[0];
  offset[1] = m_labels.at(label).offset[1];
}

// A label without a mapper needs nothing more here: NewLabelMapper reads the measure's colour when
// it makes one.
void CMeasure2DPolyline::ColorLabels() {
  for (Label& label : m_labels) {
    if (label.anchor) label.anchor->SetColor(GetColor());
    if (label.mapper) label.mapper->GetTextProperty()->SetColor(GetColor()[0], GetColor()[1],
                                                                GetColor()[2]);
  }
}

// Tries the four corners around the anchor, the one facing away from the neighbouring point first,
// and keeps that one when none fits. Without a renderer the text size counts as 0.
void CMeasure2DPolyline::GetLabelOffset(int label, vtkRenderer* renderer, CPipelineWnd* view,
                                        int offset[2]) {
  CMeasureLabelMapper* mapper = LabelMapper(label);
  Label& record = m_labels.at(label);
  int size[2] = {0, 0};
  if (mapper && renderer) mapper->GetSize(renderer, size);
  // Away from the neighbouring point (the next one, or the previous one for the last point),
  // measured on screen so that a mirrored view keeps the text off the line.
  const int n = GetPointCount();
  const double* p = m_line ? m_line->GetControlPoint(label) : nullptr;
  // Of four points, label 1 looks at point 2 and label 3 also at point 2. A single point gives -1,
  // hence no neighbour, and the text goes to the upper right.
  const int neighbour = label + 1 < n ? label + 1 : label - 1;
  const double* q = m_line && neighbour >= 0 ? m_line->GetControlPoint(neighbour) : nullptr;
  double d[2] = {0, 0}, e[2] = {0, 0};
  if (p && renderer) {
    ToDisplay(renderer, p, d);
    if (q) {
      double dq[2];
      ToDisplay(renderer, q, dq);
      e[0] = d[0] - dq[0];
      e[1] = d[1] - dq[1];
    }
  } else if (p && q) {
    e[0] = p[0] - q[0];
    e[1] = p[1] - q[1];
  }
  // The vector e runs from the neighbour to this point, so a negative part puts the text on the
  // lower side of that axis. Point (100, 100) with its neighbour at (150, 80) gives e = (-50, 20),
  // so fx = 1 and fy = 0; a 40 by 12 text then gets the offset (-44, 4).
  const int fx = e[0] < 0 ? 1 : 0, fy = e[1] < 0 ? 1 : 0;
  Candidate(fx, fy, size, offset);
  double bounds[4];
  if (p && renderer && ImageBounds(view, bounds)) {
    // A zoomed or panned image reaches past the view: the text must fit both, or the view's
    // edge cuts it.
    int vx0 = 0, vy0 = 0, vx1 = 0, vy1 = 0;
    const int* vs = renderer->GetSize();
    const int* vo = renderer->GetOrigin();
    const bool hasView = vs && vo && vs[0] > 0 && vs[1] > 0;
    if (hasView) {
      // Display positions count from the window's corner, so the renderer's origin is part of both
      // limits.
      vx0 = vo[0];
      vy0 = vo[1];
      vx1 = vo[0] + vs[0];
      vy1 = vo[1] + vs[1];
    }
    // The order is the preferred corner, then a flip in x, a flip in y, and both.
    const int tries[4][2] = {{fx, fy}, {1 - fx, fy}, {fx, 1 - fy}, {1 - fx, 1 - fy}};
    for (const auto& t : tries) {
      int c[2];
      Candidate(t[0], t[1], size, c);
      const double x0 = d[0] + c[0], y0 = d[1] + c[1];
      if (hasView && (x0 < vx0 || y0 < vy0 || x0 + size[0] > vx1 || y0 + size[1] > vy1))
        continue;
      double a[3], b[3];
      ToWorld(renderer, x0, y0, a);
      ToWorld(renderer, x0 + size[0], y0 + size[1], b);
      // In a mirrored view the text's lower left corner can have the larger world coordinate, so
      // the corners are sorted before the comparison. The bounds are ordered x min, x max, y min,
      // y max.
      const double lo[2] = {std::min(a[0], b[0]), std::min(a[1], b[1])};
      const double hi[2] = {std::max(a[0], b[0]), std::max(a[1], b[1])};
      if (lo[0] >= bounds[0] && lo[1] >= bounds[2] && hi[0] <= bounds[1] && hi[1] <= bounds[3]) {
        offset[0] = c[0];
        offset[1] = c[1];
        break;
      }
    }
  }
  record.offset[0] = offset[0];
  record.offset[1] = offset[1];
}
