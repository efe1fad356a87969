/*
 * Implements what the 2D measures share by passing items, colour and moves on to the point line,
 * which a measure may not have yet; each method therefore copes with a null line. It also copies a
 * measure into its record and creates measures through a replaceable factory, which has to be set
 * before CreateMeasure2D can return one.
 */
#include "visu/objects/Measure2D.h"

#include <cmath>
#include <cstdio>
#include <utility>

#include <vtkObject.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>

#include "visu/interaction/Line.h"
#include "visu/interaction/Spline.h"
#include "visu/objects/ObjectContainers.h"
#include "visu/objects/Resample.h"
#include "visu/objects/RootCanal.h"
#include "visu/pipelines/VisuTypes.h"

namespace {
Measure2DFactory& Factory() {
  // Built at the first call, so it can be set even while other static objects are still being
  // initialised.
  static Measure2DFactory factory;
  return factory;
}
}  // namespace

CMeasure2D::CMeasure2D() { CGraphicObject::SetColor(0.0, 1.0, 0.0); }

CMeasure2D::~CMeasure2D() {
  delete m_line;
  m_line = nullptr;
  for (vtkObject*& o : m_toolkit) {
    if (o) o->Delete();
    o = nullptr;
  }
  m_controller.reset();
}

std::unique_ptr<CGraphicItem*[]> CMeasure2D::GetItems() {
  if (m_line == nullptr) return nullptr;
  auto items = m_line->GetItems();
  if (!items) return nullptr;
  return MakeItemArray(items.get(), m_line->GetItemCount());
}

int CMeasure2D::GetItemCount() { return m_line ? m_line->GetItemCount() : 0; }

bool CMeasure2D::AddPoints(const CVisuPointList& points) {
  for (const CVisuPoint& p : points) {
    const double point[3] = {p.x, p.y, p.z};
    // Points added before the failing one stay in the measure.
    if (!AddPoint(point)) return false;
  }
  return true;
}

void CMeasure2D::SetColor(double r, double g, double b) {
  CGraphicObject::SetColor(r, g, b);
  if (m_line) m_line->SetColor(r, g, b);
}

bool CMeasure2D::TranslateWithin(const double offset[3], const double bounds[6]) {
  return m_line && m_line->MoveWithinBounds(offset, bounds);
}

void CMeasure2D::Translate(const double offset[3]) {
  if (m_line) m_line->Translate(offset);
}

void CMeasure2D::MovePoint(CGraphicItem* item, const double position[3]) {
  if (m_line) m_line->MovePoint(item, position);
}

std::string CMeasure2D::FormatValue(double value) {
  char text[64];
  // Rounds to a whole number: 12.6 gives "13pxl".
  std::snprintf(text, sizeof text, "%.0fpxl", value);
  return text;
}

bool CMeasure2D::ToMeasureContainer(CMeasureObjectContainer& record) const {
  if (m_line == nullptr) return false;
  vtkPolyData* data = m_line->GetLinePolyData();
  vtkPoints* points = data ? data->GetPoints() : nullptr;
  if (points == nullptr) return false;
  // The record is first written here, after the checks, so a failed check leaves it as it was.
  ToContainer(record);
  record.points.clear();
  for (vtkIdType i = 0; i < points->GetNumberOfPoints(); ++i) {
    // The pointer is good only until the next GetPoint call, so the coordinates are copied at
    // once.
    const double* p = points->GetPoint(i);
    record.points.emplace_back(p[0], p[1], p[2]);
  }
  record.viewIndex = m_viewIndex;
  return static_cast<vtkIdType>(record.points.size()) == points->GetNumberOfPoints();
}

void CMeasure2D::HoldToolkitObject(int slot, vtkObject* object) {
  if (slot < 0 || slot > 3) return;
  // Taking the new reference first keeps the object alive when the slot already holds the same
  // one. A null object just empties the slot.
  if (object) object->Register(nullptr);
  if (m_toolkit[slot]) m_toolkit[slot]->Delete();
  m_toolkit[slot] = object;
}

vtkObject* CMeasure2D::GetToolkitObject(int slot) const {
  return slot >= 0 && slot <= 3 ? m_toolkit[slot] : nullptr;
}

void SetMeasure2DFactory(Measure2DFactory factory) { Factory() = std::move(factory); }

bool HasMeasure2DFactory() { return static_cast<bool>(Factory()); }

CMeasure2D* CreateMeasure2D(int typeRow) {
  // The family's own row is refused too, since it names no particular kind.
  if (!Factory() || !IsSameGraphicObjectFamily(typeRow, e_Measure2D) || typeRow == e_Measure2D)
    return nullptr;
  CMeasure2D* measure = Factory()(typeRow);
  if (measure) measure->SetType(typeRow);
  return measure;
}

std::size_t FewestMeasurePoints(int typeRow) { return typeRow == e_Measure2D_Angle ? 3 : 2; }

void UpdateObjectLine(CGraphicObject* object) {
  if (auto* measure = dynamic_cast<CMeasure2D*>(object)) {
    if (measure->GetLine()) measure->GetLine()->Update();
  } else if (auto* canal = dynamic_cast<CRootCanal*>(object)) {
    if (canal->GetSpline()) canal->GetSpline()->Update();
    // The tube is marked as well as the spline updated, even when the canal has no spline. A null
    // object fails all three casts and nothing happens.
    canal->MarkTubeModified();
  } else if (auto* resample = dynamic_cast<CResample*>(object)) {
    resample->UpdateCurve();
  }
}
