/*
 * Converts points, axes and normals between a 2D view's slice frame and the world by reading the
 * 4x4 matrix that SetAxes loads. Until SetAxes has run, GetNormal, the matrix path of ViewToWorld
 * and the own-matrix path of GetWorldAxis report failure. The panoramic view bypasses the matrix
 * in ViewToWorld and in GetWorldAxis.
 */
#include "visu/interaction/Transform.h"

#include <algorithm>
#include <cmath>
#include <new>

#include <vtkImageData.h>
#include <vtkMatrix4x4.h>
#include <vtkNew.h>
#include <vtkPoints.h>
#include <vtkProp3D.h>

#include "visu/interaction/GeometryHelpers.h"
#include "visu/pipelines/Pipeline2D.h"
#include "visu/pipelines/Pipeline2DCurved.h"
#include "visu/pipelines/PipelineCurved.h"
#include "visu/pipelines/VisuTypes.h"

CTransform::CTransform() { PostMultiply(); }

vtkAbstractTransform* CTransform::MakeTransform() {
  // Copies made by the toolkit (inverses, deep copies) are plain transforms bound to no view.
  return vtkTransform::New();
}

CTransform* CTransform::CreateTransform(CPipeline2D* view) {
  if (!view) return nullptr;
  auto* t = new (std::nothrow) CTransform;
  if (!t) return nullptr;
  t->InitializeObjectBase();
  // The view is held as a plain pointer without a reference, so it has to outlive the uses of it
  // here.
  t->m_view = view;
  return t;
}

// The test is exact, element by element, and each call stores the matrix as the new reference. A
// change is therefore reported once, and two callers sharing one transform would take it from each
// other.
bool CTransform::TakeMatrixChanged() {
  double now[16];
  vtkMatrix4x4::DeepCopy(now, GetMatrix());
  const bool changed = m_seenSet && !std::equal(now, now + 16, m_seen);
  std::copy(now, now + 16, m_seen);
  m_seenSet = true;
  return changed;
}

void CTransform::SetAxes(vtkMatrix4x4* matrix) {
  // Without the reset, the new axes would be multiplied onto the previous ones. A null matrix
  // leaves identity, which still counts as set.
  Identity();
  if (matrix) Concatenate(matrix);
  m_axesSet = true;
}

bool CTransform::ViewToWorld(const double in[3], double out[3]) {
  if (auto* pano = dynamic_cast<CPipeline2DPano*>(m_view)) return pano->PanoramicToWorld(in, out);
  Update();
  vtkMatrix4x4* m = GetMatrix();
  if (!m || !m_axesSet) return false;
  const double p[4] = {in[0], in[1], in[2], 1.0};
  double r[4];
  m->MultiplyPoint(p, r);
  const double w = r[3] != 0 ? r[3] : 1.0;
  for (int i = 0; i < 3; ++i) out[i] = r[i] / w;
  return true;
}

void CTransform::WorldToView(const double in[3], double out[3]) {
  vtkNew<vtkMatrix4x4> inverse;
  inverse->DeepCopy(GetMatrix());
  inverse->Invert();
  const double p[4] = {in[0], in[1], in[2], 1.0};
  double r[4];
  inverse->MultiplyPoint(p, r);
  const double w = r[3] != 0 ? r[3] : 1.0;
  for (int i = 0; i < 3; ++i) out[i] = r[i] / w;
}

int CTransform::GetWorldAxis(int i, vtkMatrix4x4* matrix) {
  if (!matrix) {
    if (m_view && m_view->GetPipelineType() == PL_PANO) {
      static const int kPano[3] = {0, 2, 1};
      return (i >= 0 && i <= 2) ? kPano[i] : -1;
    }
    Update();
    matrix = GetMatrix();
    if (!matrix || !m_axesSet) return -1;
  }
  if (i < 0 || i > 2) return -1;
  // Column i of the matrix is the world direction of view axis i, so its three elements decide the
  // answer.
  return VisuGeometry::GetDominantAxis(matrix->GetElement(0, i), matrix->GetElement(1, i),
                                       matrix->GetElement(2, i));
}

int CTransform::GetViewAxis(int a) {
  if (m_view && m_view->GetPipelineType() == PL_PATH) return (a >= 0 && a <= 2) ? a : -1;
  Update();
  vtkNew<vtkMatrix4x4> inverse;
  // Column a of the inverse is world axis a expressed in view axes, so GetWorldAxis can answer the
  // reverse question too. Passing a matrix also skips its panoramic table.
  vtkMatrix4x4::Invert(GetMatrix(), inverse);
  return GetWorldAxis(a, inverse);
}

bool CTransform::GetNormal(double out[3]) {
  Update();
  vtkMatrix4x4* m = GetMatrix();
  if (!m || !m_axesSet) {
    out[0] = out[1] = 0;
    out[2] = 1;
    return false;
  }
  double length = 0;
  for (int r = 0; r < 3; ++r) {
    out[r] = m->GetElement(r, 2);
    length += out[r] * out[r];
  }
  length = std::sqrt(length);
  if (length > 0)
    for (int r = 0; r < 3; ++r) out[r] /= length;
  return true;
}

void CTransform::ApplyInverseToProp(vtkProp3D* prop) {
  if (!prop) return;
  vtkNew<vtkMatrix4x4> inverse;
  inverse->DeepCopy(GetMatrix());
  inverse->Invert();
  inverse->Modified();
  // The prop holds its own reference to this snapshot, so it must be applied again after the axes
  // change.
  prop->SetUserMatrix(inverse);
}
