#include "visu/interaction/Measure2DDrawn.h"

#include <vtkCoordinate.h>
#include <vtkLineSource.h>
#include <vtkNew.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper2D.h>
#include <vtkRenderer.h>
#include <vtkTextMapper.h>
#include <vtkTextProperty.h>
#include <vtkWeakPointer.h>

#include "visu/interaction/MarkerGlyphs.h"
#include "visu/interaction/Measure2DControllers.h"
#include "visu/interaction/PolylineShape.h"
#include "visu/objects/GraphicItem.h"
#include "visu/pipelines/MeasureLabelBatch.h"
#include "visu/pipelines/MeasureLineBatch.h"

namespace {
// Toolkit objects held by the base, one reference each.
enum Slot { kMarkerMapper = 1, kLineMapper = 2, kRubberMapper = 3 };
constexpr double kMarkerSize = 7.0;
constexpr int kLabelFontSize = 14;

// The glyph every measure draws at its points, the same filled circle for all, its colour being
// the actors': one shape and one mapper shared by the measures that exist, so that thousands of
// measures do not make, upload and draw thousands of copies. The measures hold it; it goes with
// the last of them.
vtkSmartPointer<vtkPolyDataMapper2D> SharedMarkerMapper() {
  static vtkWeakPointer<vtkPolyDataMapper2D> shared;
  if (shared) return vtkSmartPointer<vtkPolyDataMapper2D>(shared.GetPointer());
  vtkNew<vtkPolyData> marker;
  if (!MakeGlyphMarker(marker, kMarkerFilledCircle, kMarkerSize)) return nullptr;
  auto mapper = vtkSmartPointer<vtkPolyDataMapper2D>::New();
  mapper->SetInputData(marker);
  shared = mapper;
  return mapper;
}
}  // namespace

bool CMeasure2DDrawn::InitShape(int kind) {
  SetType(kind);
  CPolylineShape* shape = CPolylineShape::New();
  if (shape == nullptr) return false;
  m_line = shape;
  m_line->SetParent(this);
  m_line->SetColor(GetColor());

  vtkSmartPointer<vtkPolyDataMapper2D> markerMapper = SharedMarkerMapper();
  if (!markerMapper) return false;
  HoldToolkitObject(kMarkerMapper, markerMapper);

  // Drawn by its renderer's line batch (with the other lines) where there is one.
  vtkNew<CMeasureLineMapper> lineMapper;
  lineMapper->SetInputData(m_line->GetLinePolyData());
  lineMapper->ScalarVisibilityOff();
  PlaceInWorld(lineMapper);
  HoldToolkitObject(kLineMapper, lineMapper);

  // The rubber band's mapper is made when the measure is drawn by hand: the measures read from a
  // file never show one.
  return true;
}

void CMeasure2DDrawn::PlaceInWorld(vtkPolyDataMapper2D* mapper) const {
  vtkNew<vtkCoordinate> world;
  world->SetCoordinateSystemToWorld();
  mapper->SetTransformCoordinate(world);
}

void CMeasure2DDrawn::SetController(std::shared_ptr<Measure2DCtrl> ctrl) {
  m_ctrl = ctrl;
  m_controller = std::move(ctrl);
}

CMeasureLabelMapper* CMeasure2DDrawn::NewLabelMapper() const {
  // Drawn by its renderer's label batch (with the other labels) where there is one.
  CMeasureLabelMapper* mapper = CMeasureLabelMapper::New();
  if (mapper == nullptr) return nullptr;
  mapper->SetInput("");
  vtkTextProperty* text = mapper->GetTextProperty();
  text->SetFontSize(kLabelFontSize);
  text->SetFontFamilyToArial();
  text->ShadowOn();
  text->SetJustificationToLeft();
  text->SetVerticalJustificationToBottom();
  text->SetColor(GetColor()[0], GetColor()[1], GetColor()[2]);
  return mapper;
}

const double* CMeasure2DDrawn::SetSpacing(const double spacing[3]) {
  const double unit[3] = {1.0, 1.0, 1.0};
  CMeasure2D::SetSpacing(unit);
  return spacing;
}

bool CMeasure2DDrawn::AddPoint(const double point[3]) { return AddPointItem(point) != nullptr; }

void CMeasure2DDrawn::SetColor(double r, double g, double b) {
  CMeasure2D::SetColor(r, g, b);
  ColorLabels();
}

void CMeasure2DDrawn::RefreshLabels() {
  for (int i = 0; i < GetLabelCount(); ++i) UpdateMeasure(i);
}

int CMeasure2DDrawn::GetPointCount() { return m_line ? m_line->GetControlPointCount() : 0; }

vtkPolyDataMapper2D* CMeasure2DDrawn::GetPointGlyphMapper() {
  return vtkPolyDataMapper2D::SafeDownCast(GetToolkitObject(kMarkerMapper));
}

vtkPolyDataMapper2D* CMeasure2DDrawn::GetLineMapper() {
  return vtkPolyDataMapper2D::SafeDownCast(GetToolkitObject(kLineMapper));
}

vtkPolyDataMapper2D* CMeasure2DDrawn::GetRubberBandMapper() {
  if (auto* held = vtkPolyDataMapper2D::SafeDownCast(GetToolkitObject(kRubberMapper))) return held;
  if (m_line == nullptr || m_line->GetRubberBandSource() == nullptr) return nullptr;
  vtkNew<vtkPolyDataMapper2D> rubberMapper;
  rubberMapper->SetInputConnection(m_line->GetRubberBandSource()->GetOutputPort());
  rubberMapper->ScalarVisibilityOff();
  PlaceInWorld(rubberMapper);
  HoldToolkitObject(kRubberMapper, rubberMapper);
  return rubberMapper;
}

CGraphicItem* CMeasure2DDrawn::GetLineItem() { return m_line ? m_line->GetLineItem() : nullptr; }

void CMeasure2DDrawn::ToDisplay(vtkRenderer* renderer, const double world[3], double display[2]) {
  renderer->SetWorldPoint(world[0], world[1], world[2], 1.0);
  renderer->WorldToDisplay();
  const double* d = renderer->GetDisplayPoint();
  display[0] = d[0];
  display[1] = d[1];
}

void CMeasure2DDrawn::Candidate(int fx, int fy, const int size[2], int offset[2]) {
  offset[0] = fx ? -4 - size[0] : 4;
  offset[1] = fy ? -4 - size[1] : 4;
}
