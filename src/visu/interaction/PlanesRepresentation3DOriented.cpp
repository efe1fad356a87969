#include "visu/interaction/PlanesRepresentation3DOriented.h"

#include <cmath>

#include <vtkImageData.h>
#include <vtkLookupTable.h>
#include <vtkRenderer.h>
#include <vtkTransform.h>

#include "visu/core/CVisuManager.h"
#include "visu/core/CVisuVolume.h"
#include "visu/interaction/GeometryHelpers.h"
#include "visu/pipelines/PipelineOblique.h"
#include "visu/pipelines/VisuTypes.h"
#include "vtkext/ImagePlane.h"

std::unique_ptr<CPlanesRepresentation3DOriented> CPlanesRepresentation3DOriented::New(
    CVisuManager* manager) {
  std::unique_ptr<CPlanesRepresentation3DOriented> made(new CPlanesRepresentation3DOriented);
  if (!made->Init(manager)) return nullptr;
  return made;
}

CPlanesRepresentation3DOriented::~CPlanesRepresentation3DOriented() {
  SetRenderer(nullptr);
  for (CImagePlane* plane : m_planes)
    if (plane) plane->Delete();
}

bool CPlanesRepresentation3DOriented::Init(CVisuManager* manager) {
  if (!manager) return false;
  m_manager = manager;
  for (CImagePlane*& plane : m_planes) {
    plane = CImagePlane::New();
    if (!plane) return false;
  }
  UpdateColors();
  return true;
}

bool CPlanesRepresentation3DOriented::PlacePlane(int i) {
  CVisuVolume* volume = m_manager ? m_manager->GetVolume() : nullptr;
  if (!volume || !m_input || !m_planes[i]->Visibility) return false;
  CPipelineOriented* data = i == 0 ? volume->GetOrientedPipelineData11()
                            : i == 1 ? volume->GetOrientedPipelineData12()
                                     : volume->GetOrientedPipelineData13();
  double axes[16];
  if (!data || !data->GetResliceMatrix(axes)) return false;
  double b[6];
  m_input->GetBounds(b);
  const double size = VisuGeometry::GetLargestFaceDiagonal(b[1] - b[0], b[3] - b[2], b[5] - b[4]);
  const double u[3] = {axes[0], axes[4], axes[8]}, v[3] = {axes[1], axes[5], axes[9]};
  double n[3] = {axes[2], axes[6], axes[10]};
  const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  if (length == 0) return false;
  for (double& c : n) c /= length;
  // The volume's centre brought into the plane, the plane square around it.
  const double on[3] = {axes[3], axes[7], axes[11]};
  double centre[3] = {(b[0] + b[1]) / 2, (b[2] + b[3]) / 2, (b[4] + b[5]) / 2};
  const double d = (centre[0] - on[0]) * n[0] + (centre[1] - on[1]) * n[1] + (centre[2] - on[2]) * n[2];
  for (int k = 0; k < 3; ++k) centre[k] -= d * n[k];
  double m[16] = {u[0], v[0], n[0], 0, u[1], v[1], n[1], 0, u[2], v[2], n[2], 0, 0, 0, 0, 1};
  for (int k = 0; k < 3; ++k) m[4 * k + 3] = centre[k] - 0.5 * size * (u[k] + v[k]);
  m_planes[i]->SetPlaneFromMatrix(m, size);
  return true;
}

void CPlanesRepresentation3DOriented::SetDisplayMode(int mode) {
  if (mode < 0 || mode > 2) return;
  for (CImagePlane* plane : m_planes) plane->SetDisplayMode(mode);
}

bool CPlanesRepresentation3DOriented::UpdateFromCutPlanes() {
  bool ok = true;
  for (int i = 0; i < 3; ++i) ok = PlacePlane(i) && ok;
  return ok;
}

void CPlanesRepresentation3DOriented::SetPlane(int plane, const double* point) {
  if (plane < 0 || plane > 2 || !point || !m_planes[plane]->Visibility) return;
  m_planes[plane]->SetPlaneThroughPoint(point);
}

void CPlanesRepresentation3DOriented::SetVisibility(bool visible) {
  for (int i = 0; i < 3; ++i) {
    const bool wasVisible = m_planes[i]->Visibility;
    m_planes[i]->SetVisibility(visible);
    // A plane that was hidden missed the turns and moves made meanwhile.
    if (visible && !wasVisible) PlacePlane(i);
  }
}

void CPlanesRepresentation3DOriented::UpdateColors() {
  for (int i = 0; i < 3; ++i) {
    double rgb[3];
    GetPipelineTypeColor(PL_O1 + i, rgb);
    if (m_planes[i]) m_planes[i]->SetColor(rgb[0], rgb[1], rgb[2]);
  }
}

void CPlanesRepresentation3DOriented::CollectPlaneIdentifiers(std::map<const void*, int>& ids) {
  for (int i = 0; i < 3; ++i)
    if (m_planes[i] && m_planes[i]->TextureActor) ids[m_planes[i]->TextureActor] = i;
}

void CPlanesRepresentation3DOriented::SetRenderer(vtkRenderer* renderer) {
  if (renderer == m_renderer) return;
  if (m_renderer)
    for (CImagePlane* plane : m_planes) plane->RemoveFromRenderer(m_renderer);
  m_renderer = renderer;
  if (renderer)
    for (CImagePlane* plane : m_planes) plane->AddToRenderer(renderer);
}

bool CPlanesRepresentation3DOriented::SetInput(vtkImageData* image) {
  m_input = image;
  for (CImagePlane* plane : m_planes) plane->SetInputData(image);
  if (image) UpdateFromCutPlanes();
  return true;
}

bool CPlanesRepresentation3DOriented::SetLookupTable(vtkScalarsToColors* table) {
  auto* lut = vtkLookupTable::SafeDownCast(table);
  for (CImagePlane* plane : m_planes) {
    plane->UserLookupTable = lut != nullptr;
    if (lut) plane->SetLookupTable(lut);
  }
  return table == nullptr || lut != nullptr;
}

bool CPlanesRepresentation3DOriented::TransformPlane(int plane, vtkTransform* transform) {
  if (!transform) return false;
  for (int i = 0; i < 3; ++i)
    if (i != plane) m_planes[i]->ApplyTransform(transform);
  return true;
}
