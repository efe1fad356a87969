/*
 * Places a caller's surface with a matrix and cuts it for the 2D views. Two transform filters are
 * chained: the first applies the object's transform and feeds the object's own mapper, the second
 * takes the first one's output and serves panoramic sections. Matrices arrive in millimetres, are
 * held divided by the spacing, and are multiplied back for records. New hands out only fully
 * initialised objects, so SetPolyData uses the filter and the item without testing them.
 */
#include "visu/objects/GenericObject3D.h"

#include <new>

#include <vtkMatrix4x4.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkTransform.h>
#include <vtkTransformPolyDataFilter.h>

#include "visu/interaction/IntersectorInfo.h"
#include "visu/objects/GraphicItem.h"
#include "visu/objects/ObjectContainers.h"
#include "visu/objects/SurfaceSection.h"
#include "visu/pipelines/PipelineWnd.h"
#include "visu/pipelines/VisuTypes.h"

CGenericObject3D* CGenericObject3D::New(int typeRow) {
  auto* object = new (std::nothrow) CGenericObject3D();
  // After a failed Init some members may be null; the destructor tests each pointer, so deleting
  // the half-built object is enough.
  if (object && !object->Init(typeRow)) {
    delete object;
    return nullptr;
  }
  return object;
}

bool CGenericObject3D::Init(int typeRow) {
  m_type = typeRow;
  m_bodyItem = CGraphicItem::New();
  if (!m_bodyItem) return false;
  m_bodyItem->kind = kItemBody;
  m_bodyItem->owner = this;
  m_transform = vtkTransform::New();
  m_transformFilter = vtkTransformPolyDataFilter::New();
  m_worldFilter = vtkTransformPolyDataFilter::New();
  m_mapper = vtkPolyDataMapper::New();
  m_property = vtkProperty::New();
  if (!m_transform || !m_transformFilter || !m_worldFilter || !m_mapper || !m_property)
    return false;
  m_transform->PostMultiply();
  m_transform->Identity();
  m_transformFilter->SetTransform(m_transform);
  m_worldFilter->SetInputConnection(m_transformFilter->GetOutputPort());
  m_mapper->SetInputConnection(m_transformFilter->GetOutputPort());
  // In VTK this setting is static: it changes the handling of coincident geometry for all mappers,
  // not for this one alone.
  m_mapper->SetResolveCoincidentTopologyToPolygonOffset();
  m_mapper->ScalarVisibilityOff();
  m_property->SetAmbient(0.1);
  m_property->SetDiffuse(0.7);
  m_property->SetSpecular(0.2);
  return true;
}

CGenericObject3D::~CGenericObject3D() {
  if (m_polyData) m_polyData->Delete();
  if (m_mapper) m_mapper->Delete();
  if (m_worldFilter) m_worldFilter->Delete();
  if (m_transformFilter) m_transformFilter->Delete();
  // The base class declares m_transform but does not own it, so it is released here.
  if (m_transform) m_transform->Delete();
  if (m_property) m_property->Delete();
  delete m_bodyItem;
}

std::unique_ptr<CGraphicItem*[]> CGenericObject3D::GetItems() {
  return MakeItemArray(&m_bodyItem, 1);
}

void CGenericObject3D::SetColor(double r, double g, double b) {
  CGraphicObject::SetColor(r, g, b);
  if (m_bodyItem) m_bodyItem->SetColor(m_color);
}

bool CGenericObject3D::SetPolyData(vtkPolyData* polydata) {
  if (polydata != nullptr && polydata == m_polyData) return true;
  // Null is refused and the surface already held stays in use.
  if (polydata == nullptr) return false;
  // The object takes a reference of its own; the caller keeps the one it holds and must release
  // it.
  polydata->Register(nullptr);
  if (m_polyData) m_polyData->Delete();
  m_polyData = polydata;
  m_transformFilter->SetInputData(m_polyData);
  m_bodyItem->SetPolyData(m_polyData);
  return true;
}

void CGenericObject3D::SetMatrix(const double matrix[16]) {
  if (!m_transform) return;
  double m[16];
  for (int i = 0; i < 16; ++i) m[i] = matrix[i];
  // With a spacing of 0.5 along x, a diagonal entry of 1 in m[0] becomes 2 and a translation of 10
  // mm in m[3] becomes 20. Spacing set after this call does not rescale the stored transform.
  if (m_spacingSet)
    for (int i = 0; i < 3; ++i) {
      if (m_spacing[i] == 0.0) continue;
      m[5 * i] /= m_spacing[i];
      m[4 * i + 3] /= m_spacing[i];
    }
  m_transform->Identity();
  m_transform->Concatenate(m);
  m_transform->Modified();
}

void CGenericObject3D::GetMatrixForContainer(double matrix[16]) const {
  for (int i = 0; i < 16; ++i) matrix[i] = (i % 5 == 0) ? 1.0 : 0.0;
  if (!m_transform) return;
  m_transform->Update();
  const vtkMatrix4x4* t = m_transform->GetMatrix();
  for (int i = 0; i < 16; ++i) matrix[i] = t->GetElement(i / 4, i % 4);
  // Undoes the division made in SetMatrix: at spacing 0.5, 2 and 20 give 1 and 10 again.
  if (m_spacingSet)
    for (int i = 0; i < 3; ++i) {
      matrix[5 * i] *= m_spacing[i];
      matrix[4 * i + 3] *= m_spacing[i];
    }
}

void CGenericObject3D::ToObject3DContainer(CGenericObject3DContainer& record) const {
  ToContainer(record);
  GetMatrixForContainer(record.matrix.data());
  record.opacity = m_property ? m_property->GetOpacity() : 1.0;
}

void CGenericObject3D::SetOpacity(double opacity) {
  if (m_property) m_property->SetOpacity(opacity);
}

bool CGenericObject3D::IntersectWithView(CPipelineWnd* view, CIntersectorInfo* info,
                                         vtkPolyDataMapper* mapper) {
  if (!view || !mapper || !m_polyData || !m_transformFilter) return false;
  // A valid info decides first, even for a panoramic view.
  if (info && info->IsValid())
    return CutSurfaceWithInfo(view, info, m_transformFilter->GetOutputPort(), m_id, mapper,
                              m_spacing);
  // The panoramic surface is curved: the intersectors cut the surface in millimetres and lay
  // the outline out along the curve, as the panoramic image is.
  if (view->GetPipelineType() == PL_PANO)
    return CutSurfaceWithPanoramicView(view, m_worldFilter, m_id, mapper, m_spacing);
  return CutSurfaceWithView(view, m_transformFilter->GetOutputPort(), m_id, mapper, m_spacing);
}
