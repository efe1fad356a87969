#include "visu/interaction/PlanesRepresentation3DOriented.h"

#include <cmath>

#include <vtkImageData.h>

#include "visu/core/CVisuManager.h"
#include "visu/core/CVisuVolume.h"
#include "visu/interaction/CutPlane.h"
#include "visu/interaction/GeometryHelpers.h"
#include "visu/pipelines/PipelineOblique.h"
#include "visu/pipelines/VisuTypes.h"
#include "vtkext/ImagePlane.h"

CPlanesRepresentation3DOriented::CPlanesRepresentation3DOriented()
    : CPlanesRepresentation3DImagePlanes(kCutPlaneOriented, PL_O1) {}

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

bool CPlanesRepresentation3DOriented::UpdateFromCutPlanes() {
  bool ok = true;
  for (int i = 0; i < 3; ++i) ok = PlacePlane(i) && ok;
  return ok;
}

bool CPlanesRepresentation3DOriented::SetInput(vtkImageData* image) {
  m_input = image;
  for (CImagePlane* plane : m_planes) plane->SetInputData(image);
  if (image) UpdateFromCutPlanes();
  return true;
}
