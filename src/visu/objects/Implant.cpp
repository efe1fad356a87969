/*
 * Places an implant's surface model in the voxel grid, keeps its centre marker and axis line in
 * step with it and cuts its outline for the views. The model runs through one transform filter,
 * whose output feeds the body item, the body mapper, the world filter and the flat cuts. Sizes are
 * kept in voxels and the spacing is read at each call, so it has to be set before SetGeometry and
 * SetMatrix. Changes of placement end in UpdateAxis, which derives the line and its end handles
 * from the transform.
 */
#include "visu/objects/Implant.h"

#include <cmath>
#include <new>

#include <vtkLineSource.h>
#include <vtkMatrix4x4.h>
#include <vtkNew.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkTransform.h>
#include <vtkTransformPolyDataFilter.h>

#include "visu/objects/GraphicItem.h"
#include "visu/objects/ObjectContainers.h"
#include "visu/interaction/IntersectorInfo.h"
#include "visu/interaction/MarkerGlyphs.h"
#include "visu/objects/SurfaceSection.h"
#include "visu/pipelines/PipelineWnd.h"
#include "visu/pipelines/VisuTypes.h"

CImplant* CreateImplantObject(int typeRow) {
  if (!IsSameGraphicObjectFamily(typeRow, e_Implant)) return nullptr;
  auto* implant = new (std::nothrow) CImplant();
  if (implant && !implant->Init(typeRow)) {
    delete implant;
    return nullptr;
  }
  return implant;
}

namespace {
CGraphicItem* NewItem(CGraphicObject* owner, int kind, bool shown) {
  CGraphicItem* item = CGraphicItem::New();
  if (item) {
    item->owner = owner;
    item->kind = kind;
    item->shown = shown ? 1 : 0;
  }
  return item;
}
}  // namespace

bool CImplant::Init(int typeRow) {
  m_type = typeRow;
  if (!(m_bodyItem = NewItem(this, kItemBody, true))) return false;
  m_transform = vtkTransform::New();
  m_transformFilter = vtkTransformPolyDataFilter::New();
  m_bodyMapper = vtkPolyDataMapper::New();
  m_bodyProperty = vtkProperty::New();
  if (!m_transform || !m_transformFilter || !m_bodyMapper || !m_bodyProperty) return false;
  // In this mode each later operation acts after those already in the transform, so Rotate can
  // list its steps in the order they act. SetMatrix leaves the mode briefly and has to restore it.
  m_transform->PostMultiply();
  m_transform->Identity();
  m_transformFilter->SetTransform(m_transform);
  m_bodyMapper->SetInputConnection(m_transformFilter->GetOutputPort());
  m_worldFilter = vtkTransformPolyDataFilter::New();
  if (!m_worldFilter) return false;
  m_worldFilter->SetInputConnection(m_transformFilter->GetOutputPort());
  m_bodyMapper->SetResolveCoincidentTopologyToPolygonOffset();
  m_bodyProperty->SetAmbient(0.1);
  m_bodyProperty->SetDiffuse(0.7);
  m_bodyProperty->SetSpecular(0.2);
  if (!(m_axisItem = NewItem(this, kItemAxis, false))) return false;
  m_axisLine = vtkLineSource::New();
  m_axisMapper = vtkPolyDataMapper::New();
  if (!m_axisLine || !m_axisMapper) return false;
  m_axisLine->SetPoint1(0, 0, -1);
  m_axisLine->SetPoint2(0, 0, 1);
  m_axisLine->Update();
  m_axisMapper->SetInputConnection(m_axisLine->GetOutputPort());
  m_axisMapper->SetResolveCoincidentTopologyToPolygonOffset();
  m_axisMapper->ScalarVisibilityOff();
  m_axisItem->SetPolyData(m_axisLine->GetOutput());
  if (!(m_centreItem = NewItem(this, kItemPoint, false))) return false;
  for (auto& end : m_axisEndItems)
    if (!(end = NewItem(this, kItemHandle, false))) return false;
  // An unfilled circle glyph of scale 1 (radius 0.5) at the origin, like the markers of the
  // other objects.
  m_markerPolyData = vtkPolyData::New();
  m_markerMapper = vtkPolyDataMapper::New();
  if (!m_markerPolyData || !m_markerMapper) return false;
  if (!MakeGlyphMarker(m_markerPolyData, kMarkerOpenCircle, 1.0)) return false;
  m_markerMapper->SetInputData(m_markerPolyData);
  m_markerMapper->SetResolveCoincidentTopologyToPolygonOffset();
  m_markerMapper->ScalarVisibilityOff();
  return true;
}

// Members may still be null when Init stopped half way, hence the test. Delete gives up this
// object's one reference, so a toolkit object held elsewhere lives on.
CImplant::~CImplant() {
  for (vtkObject* o : {static_cast<vtkObject*>(m_model), static_cast<vtkObject*>(m_bodyMapper),
                       static_cast<vtkObject*>(m_transform),
                       static_cast<vtkObject*>(m_transformFilter),
                       static_cast<vtkObject*>(m_worldFilter),
                       static_cast<vtkObject*>(m_bodyProperty),
                       static_cast<vtkObject*>(m_markerPolyData),
                       static_cast<vtkObject*>(m_markerMapper), static_cast<vtkObject*>(m_axisLine),
                       static_cast<vtkObject*>(m_axisMapper)})
    if (o) o->Delete();
  delete m_bodyItem;
  delete m_centreItem;
  delete m_axisItem;
  delete m_axisEndItems[0];
  delete m_axisEndItems[1];
}

std::unique_ptr<CGraphicItem*[]> CImplant::GetItems() {
  CGraphicItem* items[5] = {m_bodyItem, m_centreItem, m_axisItem, m_axisEndItems[0],
                            m_axisEndItems[1]};
  return MakeItemArray(items, 5);
}

void CImplant::SetColor(double r, double g, double b) {
  CGraphicObject::SetColor(r, g, b);
  for (CGraphicItem* item : {m_bodyItem, m_centreItem, m_axisItem, m_axisEndItems[0],
                             m_axisEndItems[1]})
    if (item) item->SetColor(m_color);
}

bool CImplant::SetGeometry(vtkPolyData* model, double height, double topRadius,
                           double bottomRadius) {
  if (model == nullptr || !(height > 0) || !(topRadius > 0) || !(bottomRadius > 0)) return false;
  // Height is measured along z and both radii along x: with a spacing of 0.25, 0.25, 0.5 a height
  // of 10 mm becomes 20 voxels and a radius of 2 mm becomes 8.
  m_heightVox = height / m_spacing[2];
  m_topRadiusVox = topRadius / m_spacing[0];
  m_bottomRadiusVox = bottomRadius / m_spacing[0];
  if (model == m_model) return true;
  // The new model gains its reference before the old one loses its own; the destructor gives it
  // back.
  model->Register(nullptr);
  if (m_model) m_model->Delete();
  m_model = model;
  m_transformFilter->SetInputData(m_model);
  m_transformFilter->Update();
  m_bodyItem->SetPolyData(m_transformFilter->GetOutput());
  UpdateAxis();
  return true;
}

void CImplant::SetMatrix(const double matrix[16]) {
  if (!m_transform) return;
  m_transform->Identity();
  m_transform->Concatenate(matrix);
  if (m_spacingSet) {
    // Pre-multiplying puts the scale before the matrix, so the model is divided by the spacing
    // first and the matrix's translation stays unscaled. At spacing 0.5 and without rotation, a
    // point 4 mm from the model's origin lands 8 voxels from the position.
    m_transform->PreMultiply();
    m_transform->Scale(1.0 / m_spacing[0], 1.0 / m_spacing[1], 1.0 / m_spacing[2]);
    m_transform->PostMultiply();
  }
  m_transform->Modified();
  m_transform->Update();
  const double p[3] = {matrix[3], matrix[7], matrix[11]};
  m_centreItem->SetPosition(p);
  UpdateAxis();
}

void CImplant::SetPosition(double x, double y, double z) {
  if (m_transform) {
    vtkNew<vtkMatrix4x4> m;
    m->DeepCopy(m_transform->GetMatrix());
    const double p[3] = {x, y, z};
    // Just the translation column is replaced, so rotation and scale survive. An unchanged
    // position leaves the transform alone, which spares the filters behind it another run.
    bool changed = false;
    for (int i = 0; i < 3; ++i)
      if (m->GetElement(i, 3) != p[i]) {
        m->SetElement(i, 3, p[i]);
        changed = true;
      }
    if (changed) {
      m_transform->Identity();
      m_transform->SetMatrix(m);
    }
  }
  const double p[3] = {x, y, z};
  m_centreItem->SetPosition(p);
  UpdateAxis();
}

void CImplant::Rotate(double angle, double ax, double ay, double az) {
  if (m_transform && angle != 0.0 && (ax != 0.0 || ay != 0.0 || az != 0.0)) {
    double p[3];
    GetPosition(p);
    // The implant's position is brought to the origin for the turn and then put back; without the
    // two translations the implant would swing around the grid's origin.
    m_transform->Translate(-p[0], -p[1], -p[2]);
    m_transform->RotateWXYZ(angle, ax, ay, az);
    m_transform->Translate(p[0], p[1], p[2]);
    m_transform->Modified();
  }
  UpdateAxis();
}

void CImplant::RotateInScene(double angle, const double axis[3]) {
  if (!m_spacingSet) {
    Rotate(angle, axis[0], axis[1], axis[2]);
    return;
  }
  if (m_transform && angle != 0.0 && (axis[0] != 0.0 || axis[1] != 0.0 || axis[2] != 0.0)) {
    double p[3];
    GetPosition(p);
    m_transform->Translate(-p[0], -p[1], -p[2]);
    // Between the two scalings the offsets are in millimetres, so the turn keeps lengths. With a
    // spacing of 0.5, 0.5, 1 and 90 degrees about x, the voxel offset (0, 0, 2) is 2 mm long,
    // turns to (0, -2, 0) mm and returns as (0, -4, 0) voxels, still 2 mm.
    m_transform->Scale(m_spacing[0], m_spacing[1], m_spacing[2]);
    m_transform->RotateWXYZ(angle, axis[0], axis[1], axis[2]);
    m_transform->Scale(1.0 / m_spacing[0], 1.0 / m_spacing[1], 1.0 / m_spacing[2]);
    m_transform->Translate(p[0], p[1], p[2]);
    m_transform->Modified();
  }
  UpdateAxis();
}

void CImplant::GetAxis(double out[3]) const {
  out[0] = out[1] = 0.0;
  out[2] = 1.0;
  if (!m_transform) return;
  m_transform->Update();
  // The third column is where the transform sends the model's z direction. It carries the spacing
  // scale too, so its length need not be 1; UpdateAxis normalises it.
  for (int i = 0; i < 3; ++i) out[i] = m_transform->GetMatrix()->GetElement(i, 2);
}

void CImplant::UpdateAxis() {
  double p[3], d[3];
  GetPosition(p);
  GetAxis(d);
  const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  if (length != 0.0)
    for (double& v : d) v /= length;
  // Half the height plus 2 mm, in voxels along z: a 10 mm implant at a z spacing of 0.5 gives 4 +
  // 10 = 14 voxels, or 7 mm. Without a model it is 1.
  const double half = m_model ? 2.0 / m_spacing[2] + m_heightVox * 0.5 : 1.0;
  // The half length is measured along z; on voxels that are not cubes a turned axis keeps that
  // length in millimetres, so its ends stay where the turning hand put them.
  double scale = 1.0;
  if (m_spacingSet) {
    double mm = 0.0;
    // For an axis along x with a spacing of 0.25, 0.25, 0.5 the sum is 0.0625 and the scale 0.5 /
    // 0.25 = 2, so 14 voxels become 28, again 7 mm.
    for (int i = 0; i < 3; ++i) mm += d[i] * m_spacing[i] * d[i] * m_spacing[i];
    if (mm > 0.0) scale = m_spacing[2] / std::sqrt(mm);
  }
  double a[3], b[3];
  for (int i = 0; i < 3; ++i) {
    a[i] = p[i] + d[i] * half * scale;
    b[i] = p[i] - d[i] * half * scale;
  }
  m_axisEndItems[0]->SetPosition(a);
  m_axisEndItems[1]->SetPosition(b);
  m_axisLine->SetPoint1(a);
  m_axisLine->SetPoint2(b);
  m_axisLine->Update();
}

void CImplant::GetMatrixForContainer(double matrix[16]) const {
  for (int i = 0; i < 16; ++i) matrix[i] = (i % 5 == 0) ? 1.0 : 0.0;
  if (!m_transform) return;
  vtkNew<vtkTransform> copy;
  copy->DeepCopy(m_transform);
  // Scaling ahead of the rest cancels the division by the spacing made in SetMatrix, which leaves
  // the matrix for a model in millimetres. Working on a copy keeps the live transform and its
  // filters undisturbed.
  copy->PreMultiply();
  if (m_spacingSet) copy->Scale(m_spacing[0], m_spacing[1], m_spacing[2]);
  copy->Update();
  for (int i = 0; i < 16; ++i) matrix[i] = copy->GetMatrix()->GetElement(i / 4, i % 4);
}

void CImplant::ToImplantContainer(CImplantObjectContainer& record) const {
  ToContainer(record);
  if (m_model) {
    record.height = m_heightVox * m_spacing[2];
    record.topRadius = m_topRadiusVox * m_spacing[0];
    record.bottomRadius = m_bottomRadiusVox * m_spacing[0];
  }
  GetMatrixForContainer(record.matrix.data());
}

bool CImplant::IntersectWithView(CPipelineWnd* view, CIntersectorInfo* info,
                                 vtkPolyDataMapper* mapper) {
  if (view == nullptr || mapper == nullptr) return false;
  // A cut surface given by the caller (a slice of a printed series) is always cut.
  const bool explicitSurface = info != nullptr && info->IsValid();
  // With the live section off, a panoramic view gets true here with its mapper untouched and no
  // run counted.
  if (view->GetPipelineType() == PL_PANO && !m_panoSectionLive && !explicitSurface) return true;
  if (m_transformFilter == nullptr || m_model == nullptr) return false;
  // Counted before the cut, so a cut that fails or comes out empty counts as well.
  ++m_sectionRuns;
  if (explicitSurface)
    return CutSurfaceWithInfo(view, info, m_transformFilter->GetOutputPort(), m_id, mapper,
                              m_spacing);
  // The panoramic surface is curved: the intersectors cut the implant in millimetres and lay
  // the outline out along the curve, as the panoramic image is.
  if (view->GetPipelineType() == PL_PANO)
    return CutSurfaceWithPanoramicView(view, m_worldFilter, m_id, mapper, m_spacing);
  if (!CutSurfaceWithView(view, m_transformFilter->GetOutputPort(), m_id, mapper, m_spacing))
    return false;
  // A successful cut is not yet an intersection: the mapper is brought up to date and its input
  // must hold at least one point.
  mapper->Update();
  return mapper->GetInput() && mapper->GetInput()->GetNumberOfPoints() > 0;
}
