/*
 * Measures the angle at the middle one of three clicked points and keeps an arc and a text label
 * in step with it. AddPointItem feeds the line; the third point triggers the first computation of
 * arc and angle, and later moves and shifts rebuild the arc from the line's control points. The
 * label anchor sits on the vertex, while the text is pushed away from it by a pixel offset that
 * GetLabelOffset computes and stores. Objects come from New, because the constructor alone makes
 * neither line, arc nor label.
 */
#include "visu/interaction/Measure2DAngle.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include <vtkPolyDataMapper2D.h>
#include <vtkRenderer.h>
#include <vtkTextProperty.h>

#include "visu/core/CVisuInterface.h"
#include "visu/interaction/Arc.h"
#include "visu/interaction/GeometryHelpers.h"
#include "visu/interaction/Line.h"
#include "visu/interaction/Measure2DControllers.h"
#include "visu/interaction/VisuException.h"
#include "visu/objects/GraphicItem.h"
#include "visu/pipelines/MeasureLabelBatch.h"
#include "visu/pipelines/VisuTypes.h"

namespace {
// Legs of this length or shorter (scene units) leave no room for an arc.
constexpr double kShortestArcLeg = 5.0;
}  // namespace

// The controller is handed a bare pointer back to this measure, so it must not be used after the
// measure is gone.
CMeasure2DAngle::CMeasure2DAngle() {
  SetController(std::make_shared<Angle2DController>(this));
}

CMeasure2DAngle* CMeasure2DAngle::New() {
  auto* measure = new CMeasure2DAngle;
  if (!measure->Init(e_Measure2D_Angle)) {
    delete measure;
    return nullptr;
  }
  return measure;
}

// May stop half way: the members not reached stay null, which the destructor and the item getters
// allow for. New then deletes the object.
bool CMeasure2DAngle::Init(int kind) {
  if (!InitShape(kind)) return false;
  m_arc = CArc::New();
  if (m_arc == nullptr) return false;
  m_arc->SetParent(this);
  m_arc->SetColor(GetColor());
  m_arcMapper = vtkPolyDataMapper2D::New();
  if (m_arcMapper == nullptr) return false;
  // The mapper draws the arc's own polydata, so a recomputed arc needs no new mapper input.
  m_arcMapper->SetInputData(m_arc->GetPolyData());
  m_arcMapper->ScalarVisibilityOff();
  PlaceInWorld(m_arcMapper);
  m_anchor = CGraphicItem::New();
  if (m_anchor == nullptr) return false;
  m_anchor->kind = kItemLabel;
  m_anchor->index = 0;
  m_anchor->owner = this;
  m_anchor->SetColor(GetColor());
  m_labelMapper = NewLabelMapper();
  return m_labelMapper != nullptr;
}

CMeasure2DAngle::~CMeasure2DAngle() {
  delete m_anchor;
  if (m_labelMapper) m_labelMapper->Delete();
  delete m_arc;
  if (m_arcMapper) m_arcMapper->Delete();
}

// The order is line items, arc items, anchor. GetItemCount sums the same three parts, so a part
// added to one has to be added to the other.
std::unique_ptr<CGraphicItem*[]> CMeasure2DAngle::GetItems() {
  std::vector<CGraphicItem*> list;
  if (m_line) {
    auto items = m_line->GetItems();
    for (int i = 0; items && items[i]; ++i) list.push_back(items[i]);
  }
  if (m_arc) {
    auto items = m_arc->GetItems();
    for (int i = 0; items && items[i]; ++i) list.push_back(items[i]);
  }
  if (m_anchor) list.push_back(m_anchor);
  return MakeItemArray(list.data(), static_cast<int>(list.size()));
}

int CMeasure2DAngle::GetItemCount() {
  return (m_line ? m_line->GetItemCount() : 0) + (m_arc ? m_arc->GetItemCount() : 0) +
         (m_anchor ? 1 : 0);
}

void CMeasure2DAngle::SetColor(double r, double g, double b) {
  CMeasure2DDrawn::SetColor(r, g, b);
  if (m_arc) m_arc->SetColor(r, g, b);
}

void CMeasure2DAngle::ColorLabels() {
  if (m_anchor) m_anchor->SetColor(GetColor());
  if (m_labelMapper)
    m_labelMapper->GetTextProperty()->SetColor(GetColor()[0], GetColor()[1], GetColor()[2]);
}

CGraphicItem* CMeasure2DAngle::AddPointItem(const double point[3]) {
  CGraphicItem* item = m_line ? m_line->AddPoint(point) : nullptr;
  if (item == nullptr) throw VisuUtils::Exception("Not enough memory for the graphic item");
  // Index 1 is the vertex, so the label has its place from the second click on, before there is an
  // angle to show.
  if (item->index == 1 && m_anchor) m_anchor->SetPosition(point);
  if (item->index == 2) {
    ComputeArc();
    ComputeAngle();
    UpdateMeasure(0);
  }
  item->shown = 0;
  return item;
}

// Works in x and y alone and ignores the third coordinate. Dropping the sign makes the order of
// the outer points irrelevant: a vertex at (0, 0) with outer points (10, 0) and (0, 20) gives 90
// either way. With fewer than three points the angle is 0.
void CMeasure2DAngle::ComputeAngle() {
  m_angle = 0.0;
  if (m_line == nullptr || m_line->GetControlPointCount() < 3) return;
  const double* p0 = m_line->GetControlPoint(0);
  const double* p1 = m_line->GetControlPoint(1);
  const double* p2 = m_line->GetControlPoint(2);
  const double u[2] = {p0[0] - p1[0], p0[1] - p1[1]};
  const double v[2] = {p2[0] - p1[0], p2[1] - p1[1]};
  m_angle = std::fabs(VisuGeometry::SignedAngle2D(u, v)) * VisuGeometry::kRadToDeg;
}

void CMeasure2DAngle::ComputeArc() {
  if (m_line == nullptr || m_arc == nullptr || m_line->GetControlPointCount() < 3) return;
  const double* p0 = m_line->GetControlPoint(0);
  const double* p1 = m_line->GetControlPoint(1);
  const double* p2 = m_line->GetControlPoint(2);
  const double d0 = Distance3D(p1, p0), d2 = Distance3D(p1, p2);
  // The old arc is cleared, not kept, so a leg dragged too short does not leave an arc from the
  // earlier position. The test also keeps the divisions by d0 and d2 below away from zero.
  if (d0 <= kShortestArcLeg || d2 <= kShortestArcLeg) {
    m_arc->Clear();
    return;
  }
  // The arc starts and ends at a fifth of the shorter leg, so it fits on both. Legs of 10 and 20
  // along x and y from the origin give r = 2, a = (2, 0) and b = (0, 2).
  const double r = 0.2 * std::min(d0, d2);
  double a[3], b[3];
  for (int c = 0; c < 3; ++c) {
    a[c] = p1[c] + r / d0 * (p0[c] - p1[c]);
    b[c] = p1[c] + r / d2 * (p2[c] - p1[c]);
  }
  m_arc->SetPoints(a, b);
  const double chord = Distance3D(a, b);
  // The radius is passed as a multiple of the chord: in the example above 2 / 2.83, about 0.71.
  // Legs pointing the same way make a and b coincide, and the factor is then 0 instead of a
  // division by zero.
  double k = chord == 0.0 ? 0.0 : r / chord;
  // The z part of the cross product tells on which side of the first leg the second lies, and the
  // sign of the factor carries that to the arc. The example gives 10 * 20 = 200, so its factor
  // becomes -0.71.
  const double crossZ =
      (p0[0] - p1[0]) * (p2[1] - p1[1]) - (p0[1] - p1[1]) * (p2[0] - p1[0]);
  if (crossZ > 0) k = -k;
  m_arc->SetRadiusFactor(k);
  m_arc->Compute();
}

// The index is ignored, as there is one label. The angle is computed afresh here, so callers need
// not do so before asking for new text.
void CMeasure2DAngle::UpdateMeasure(int) {
  ComputeAngle();
  if (m_labelMapper == nullptr) return;
  m_labelMapper->SetInput(GetLabelText().c_str());
  m_labelMapper->Modified();
}

std::string CMeasure2DAngle::FormatValue(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.0f%s", value, GetAngleUnitText(false).c_str());
  return text;
}

// Rounds to whole degrees, so 89.6 reads 90; GetAngle and GetLabelValue keep the unrounded value.
std::string CMeasure2DAngle::GetLabelText() const {
  char text[64];
  std::snprintf(text, sizeof text, "%.0f%s", m_angle, GetAngleUnitText(true).c_str());
  return text;
}

// When the base refuses the shift, arc and anchor must stay put too, hence the early return. The
// angle is not recomputed because a shift does not change it.
bool CMeasure2DAngle::TranslateWithin(const double offset[3], const double bounds[6]) {
  if (!CMeasure2D::TranslateWithin(offset, bounds)) return false;
  ComputeArc();
  if (m_anchor)
    for (int c = 0; c < 3; ++c) m_anchor->position[c] += offset[c];
  return true;
}

void CMeasure2DAngle::Translate(const double offset[3]) {
  CMeasure2D::Translate(offset);
  ComputeArc();
  if (m_anchor)
    for (int c = 0; c < 3; ++c) m_anchor->position[c] += offset[c];
}

// The base moves the line's point first, since ComputeArc reads the control points. The angle and
// its text are not renewed here; that takes UpdateMeasure.
void CMeasure2DAngle::MovePoint(CGraphicItem* item, const double position[3]) {
  CMeasure2D::MovePoint(item, position);
  if (GetType() == e_Measure2D_Angle) ComputeArc();
  // The label stays at the vertex.
  if (item && item->index == 1 && m_anchor) m_anchor->SetPosition(position);
}

vtkMapper2D* CMeasure2DAngle::GetLabelMapper(int) { return m_labelMapper; }

void CMeasure2DAngle::GetStoredLabelOffset(int, int offset[2]) const {
  offset[0] = m_offset[0];
  offset[1] = m_offset[1];
}

void CMeasure2DAngle::GetLabelOffset(int, vtkRenderer* renderer, CPipelineWnd*, int offset[2]) {
  int size[2] = {0, 0};
  if (m_labelMapper && renderer) m_labelMapper->GetSize(renderer, size);
  // Outward bisector: the sum of the unit vectors from the outer points to the vertex, on
  // screen so that a mirrored view keeps the text outside the angle.
  double e[2] = {0, 0};
  const int n = GetPointCount();
  if (n >= 3) {
    double p[3][2];
    for (int i = 0; i < 3; ++i) {
      const double* w = m_line->GetControlPoint(i);
      if (renderer) {
        ToDisplay(renderer, w, p[i]);
      } else {
        p[i][0] = w[0];
        p[i][1] = w[1];
      }
    }
    // Each leg counts as a unit vector, so a long leg does not outweigh a short one, and a point
    // lying on the vertex is skipped to avoid dividing by zero. Without a renderer, outer points
    // (10, 0) and (0, 20) around the origin add (-1, 0) and (0, -1), so e is (-1, -1).
    for (int outer : {0, 2}) {
      const double d[2] = {p[1][0] - p[outer][0], p[1][1] - p[outer][1]};
      const double len = std::hypot(d[0], d[1]);
      if (len > 0) {
        e[0] += d[0] / len;
        e[1] += d[1] / len;
      }
    }
  }
  // Just the signs of the direction matter: they pick one of four placements, (1, 1) for the
  // example above. With fewer than three points e stays zero and the choice is (0, 0). The result
  // is kept so that GetStoredLabelOffset can answer without a renderer.
  Candidate(e[0] < 0 ? 1 : 0, e[1] < 0 ? 1 : 0, size, offset);
  m_offset[0] = offset[0];
  m_offset[1] = offset[1];
}
