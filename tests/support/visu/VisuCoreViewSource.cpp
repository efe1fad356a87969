/*
 * Adapts a core volume to the view interfaces by reading its output ports on request and mirroring
 * the 2D image and orientation into the base class. The image is compared again on each 2D
 * request, while the mirrored orientation changes here only in Refresh. Without a core volume or
 * manager, the calls fall back to the base class, null or a neutral result.
 */
#include "VisuCoreViewSource.h"

#include <vtkImageData.h>
#include <vtkLookupTable.h>

#include "visu/core/CLut2D.h"
#include "visu/core/CVisuManager.h"
#include "visu/core/CVisuVolume.h"

CVisuCoreViewSource::CVisuCoreViewSource(CVisuVolume* volume) : m_core(volume) { Refresh(); }

CVisuCoreViewSource::~CVisuCoreViewSource() = default;

void CVisuCoreViewSource::Refresh() {
  auto* image = m_core ? vtkImageData::SafeDownCast(m_core->GetOutputPort(2, 0)) : nullptr;
  SetImage(image);
  if (m_core && m_core->IsOrientationSet()) {
    double m[9];
    m_core->GetOrientationMatrix(m);
    // The axes are the columns of the row-major matrix, so x takes elements 0, 3 and 6; the base
    // derives z as their cross product.
    const double x[3] = {m[0], m[3], m[6]}, y[3] = {m[1], m[4], m[7]};
    SetOrientation(x, y);
  }
}

vtkImageData* CVisuCoreViewSource::GetImage2D() {
  auto* image = m_core ? vtkImageData::SafeDownCast(m_core->GetOutputPort(2, 0)) : nullptr;
  // Pointer comparison catches a replaced image, not voxels changed in place.
  if (image != CStandaloneVisu::GetImage2D()) SetImage(image);
  return image;
}

vtkImageData* CVisuCoreViewSource::GetImage3D() {
  // Until the 3D build ends the 3D view shows nothing rather than the raw image.
  return m_core ? vtkImageData::SafeDownCast(m_core->GetOutputPort(1, 0)) : nullptr;
}

CPipelineData* CVisuCoreViewSource::GetPipelineData(int type) {
  // Called for its side effect: the base must hold the current image before it hands out geometry.
  GetImage2D();
  return CStandaloneVisu::GetPipelineData(type);
}

bool CVisuCoreViewSource::GetOrientation(double* matrix9) const {
  if (!m_core || !m_core->IsOrientationSet()) return CStandaloneVisu::GetOrientation(matrix9);
  m_core->GetOrientationMatrix(matrix9);
  return true;
}

bool CVisuCoreViewSource::IsSpacingSet() const { return m_core && m_core->IsSpacingSet(); }

vtkScalarsToColors* CVisuCoreViewSource::GetLut2D() {
  CVisuManager* manager = m_core ? m_core->GetManager() : nullptr;
  if (manager && manager->GetLut2D() && manager->GetLut2D()->GetLookupTable())
    return manager->GetLut2D()->GetLookupTable();
  return CStandaloneVisu::GetLut2D();
}

CVisuManager* CVisuCoreViewSource::GetCoreManager() {
  return m_core ? m_core->GetManager() : nullptr;
}

bool CVisuCoreViewSource::AddLayout(CVisuLayout* layout) {
  CVisuManager* manager = m_core ? m_core->GetManager() : nullptr;
  // Without a manager there is nothing to register with, which counts as success.
  return manager ? manager->AddLayout(layout) : true;
}

void CVisuCoreViewSource::RemoveLayout(CVisuLayout* layout) {
  CVisuManager* manager = m_core ? m_core->GetManager() : nullptr;
  if (manager) manager->RemoveLayout(layout);
}
