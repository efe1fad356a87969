/*
 * Holds a 3D length measure: a spline or straight polyline, the geometry and mappers for its
 * markers, line, tube and label, and the label's item. New builds it all through Init and gives
 * null at the first part that fails. Each edit goes to the line first, then UpdateValue measures
 * it, then UpdateLabel writes the text and moves the label; that order matters because the label
 * is formatted from the stored value.
 */
#include "visu/interaction/Measure3D.h"

#include <cstdio>
#include <new>

#include <vtkCellArray.h>
#include <vtkMapper.h>
#include <vtkNew.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkTubeFilter.h>
#include <vtkVectorText.h>

#include "visu/core/CVisuInterface.h"
#include "visu/interaction/Line.h"
#include "visu/interaction/MarkerGlyphs.h"
#include "visu/interaction/PolylineShape.h"
#include "visu/interaction/Spline.h"
#include "visu/objects/GraphicItem.h"
#include "visu/pipelines/VisuTypes.h"

namespace {

// The caller owns the one reference returned; the destructor gives it back. Scalars are off so
// that the actor's colour is used rather than point data.
vtkPolyDataMapper* NewMapper() {
  vtkPolyDataMapper* mapper = vtkPolyDataMapper::New();
  if (mapper) mapper->ScalarVisibilityOff();
  return mapper;
}

// Decimals shown for each length unit (millimetre, mil, inch).
int UnitPrecision(int unit) { return unit == 1 ? 0 : unit == 2 ? 2 : 1; }

}  // namespace

CMeasure3D* CMeasure3D::New(int typeRow) {
  if (!IsSameGraphicObjectFamily(typeRow, e_Measure3D)) return nullptr;
  // With nothrow a failed allocation gives null instead of an exception, and that null is returned
  // to the caller as it is.
  auto* measure = new (std::nothrow) CMeasure3D();
  if (measure && !measure->Init(typeRow)) {
    delete measure;
    return nullptr;
  }
  return measure;
}

// Each part goes straight into its member, so when a later step fails, New deletes the measure and
// the destructor releases what was made. The line has to come first, because the line mapper and
// the tube both take its poly data.
bool CMeasure3D::Init(int typeRow) {
  m_type = typeRow;
  if (typeRow == e_Measure3D_Curved)
    m_line = CSpline::New();
  else
    m_line = CPolylineShape::New();
  if (!m_line) return false;
  m_line->SetParent(this);
  m_line->SetColor(m_color);

  if (!(m_markerData = vtkPolyData::New())) return false;
  if (!MakeGlyphMarker(m_markerData, kMarkerOpenCircle, 1.0)) return false;
  if (!(m_markerMapper = NewMapper())) return false;
  m_markerMapper->SetInputData(m_markerData);
  if (!(m_marker3DData = vtkPolyData::New())) return false;
  if (!MakeMarker3D(m_marker3DData, kMarkerSphere)) return false;
  if (!(m_marker3DMapper = NewMapper())) return false;
  m_marker3DMapper->SetInputData(m_marker3DData);

  // This is a static VTK setting that applies to all mappers in the process, not just to this
  // measure's. It shifts polygons slightly in depth so that lines lying on a surface do not
  // flicker against it.
  vtkMapper::SetResolveCoincidentTopologyToPolygonOffset();
  if (!(m_lineMapper = NewMapper())) return false;
  m_lineMapper->SetInputData(m_line->GetLinePolyData());
  if (!(m_tube = vtkTubeFilter::New())) return false;
  m_tube->SetInputData(m_line->GetLinePolyData());
  m_tube->SetNumberOfSides(8);
  // The radius is in scene units, so the tube is one unit thick.
  m_tube->SetRadius(0.5);
  if (!(m_tubeMapper = NewMapper())) return false;
  // Connected to the filter's port, not to its data, so that the tube is rebuilt when the line's
  // points change.
  m_tubeMapper->SetInputConnection(m_tube->GetOutputPort());

  if (!(m_labelItem = CGraphicItem::New())) return false;
  m_labelItem->kind = kItemLabel;
  m_labelItem->owner = this;
  if (!(m_labelText = vtkVectorText::New())) return false;
  m_labelText->SetText("");
  if (!(m_labelMapper = NewMapper())) return false;
  m_labelMapper->SetInputConnection(m_labelText->GetOutputPort());
  return true;
}

CMeasure3D::~CMeasure3D() {
  // The line can go before the mapper and the tube filter that read its poly data, since VTK
  // inputs are reference counted.
  delete m_line;
  // The casts bring the different classes to one type for the list. Delete drops only this
  // measure's reference, so a mapper still used by an actor lives on.
  for (vtkObject* o :
       {static_cast<vtkObject*>(m_markerData), static_cast<vtkObject*>(m_markerMapper),
        static_cast<vtkObject*>(m_marker3DData), static_cast<vtkObject*>(m_marker3DMapper),
        static_cast<vtkObject*>(m_lineMapper), static_cast<vtkObject*>(m_tube),
        static_cast<vtkObject*>(m_tubeMapper), static_cast<vtkObject*>(m_labelText),
        static_cast<vtkObject*>(m_labelMapper)})
    if (o) o->Delete();
  delete m_labelItem;
}

std::unique_ptr<CGraphicItem*[]> CMeasure3D::GetItems() {
  const int n = m_line ? m_line->GetItemCount() : 0;
  // Two places beyond the line's items: one for the label and one for the closing null. With n = 4
  // the label lands at 4 and the null at 5.
  std::unique_ptr<CGraphicItem*[]> items(new CGraphicItem*[static_cast<size_t>(n) + 2]);
  int k = 0;
  if (m_line) {
    auto own = m_line->GetItems();
    for (int i = 0; i < n && own[i]; ++i) items[k++] = own[i];
  }
  if (m_labelItem) items[k++] = m_labelItem;
  items[k] = nullptr;
  return items;
}

int CMeasure3D::GetItemCount() {
  return (m_line ? m_line->GetItemCount() : 0) + (m_labelItem ? 1 : 0);
}

const double* CMeasure3D::SetSpacing(const double spacing[3]) {
  CGraphicObject::SetSpacing(spacing);
  // From here on texts carry the length unit instead of "pxl", so the label is rewritten along
  // with the value.
  m_physicalUnits = true;
  UpdateValue();
  UpdateLabel();
  return spacing;
}

void CMeasure3D::SetColor(double r, double g, double b) {
  CGraphicObject::SetColor(r, g, b);
  if (m_line) m_line->SetColor(r, g, b);
  // Taken from m_color, so the base has to run first.
  if (m_labelItem) m_labelItem->SetColor(m_color);
}

CGraphicItem* CMeasure3D::AddPoint(const double point[3]) {
  CGraphicItem* item = m_line ? m_line->AddPoint(point) : nullptr;
  if (!item) return nullptr;
  UpdateValue();
  UpdateLabel();
  item->shown = 0;
  return item;
}

void CMeasure3D::RemovePoint(CGraphicItem* item) {
  if (!m_line) return;
  m_line->RemovePoint(item);
  // Removing the last point also moves the label, which UpdateLabel puts beside the new last one.
  UpdateValue();
  UpdateLabel();
}

// Unlike AddPoint, this leaves the new handle's shown flag as the line set it.
CGraphicItem* CMeasure3D::InsertPoint(int index, const double point[3]) {
  CGraphicItem* item = m_line ? m_line->InsertPoint(index, point) : nullptr;
  if (!item) return nullptr;
  UpdateValue();
  UpdateLabel();
  return item;
}

void CMeasure3D::MovePoint(CGraphicItem* item, const double point[3]) {
  if (!m_line) return;
  m_line->MovePoint(item, point);
  UpdateValue();
  UpdateLabel();
}

// The index counts the points of the drawn line. An index out of range, or a line without points,
// gives (0, 0, 0).
void CMeasure3D::GetPoint(int index, double out[3]) const {
  out[0] = out[1] = out[2] = 0.0;
  vtkPolyData* data = m_line ? m_line->GetLinePolyData() : nullptr;
  vtkPoints* points = data ? data->GetPoints() : nullptr;
  if (points && index >= 0 && index < points->GetNumberOfPoints()) points->GetPoint(index, out);
}

int CMeasure3D::GetPointCount() const { return m_line ? m_line->GetControlPointCount() : 0; }

// The text belongs to the VTK source and is replaced at the next UpdateLabel, so copy it to keep
// it.
const char* CMeasure3D::GetLabelText() const {
  return m_labelText ? m_labelText->GetText() : nullptr;
}

double CMeasure3D::UpdateValue() {
  if (!m_line) {
    m_value = 0.0;
    return m_value;
  }
  m_line->SetSpacing(m_spacing);
  // Along every point of the drawn line: a curve has many samples between its control points,
  // and measuring only as many points as there are control points would cut it short.
  vtkPolyData* data = m_line->GetLinePolyData();
  const int drawn =
      data && data->GetPoints() ? static_cast<int>(data->GetPoints()->GetNumberOfPoints()) : 0;
  // The second argument is a number of points: a curve with 3 control points drawn through 41
  // samples is measured over all 41. Fewer than two control points give 0.
  m_value = m_line->GetControlPointCount() >= 2 ? m_line->GetLength(0, drawn) : 0.0;
  return m_value;
}

std::string CMeasure3D::FormatValue(double value) const {
  double number = value;
  std::string suffix = "pxl";
  if (m_physicalUnits) {
    number = value * GetCurrentUnitFactor();
    suffix = GetCurrentUnitText();
  }
  char text[64];
  // The decimals follow the current length unit even for pixels: 12.34 without a spacing reads
  // "12.3pxl" in unit 0 and "12pxl" in unit 1.
  std::snprintf(text, sizeof text, "%.*f", UnitPrecision(GetCurrentLengthUnit()), number);
  return text + suffix;
}

void CMeasure3D::UpdateLabel() {
  if (!m_labelText) return;
  m_labelText->SetText(FormatValue(m_value).c_str());
  if (m_labelMapper) m_labelMapper->Modified();
  // The value stands beside the last point.
  const int count = GetPointCount();
  // A count above 0 also proves that the line exists. With no points left the label keeps its last
  // position.
  if (m_labelItem && count > 0) {
    const double* last = m_line->GetControlPoint(count - 1);
    for (int i = 0; i < 3; ++i) m_labelItem->position[i] = last[i];
  }
}
