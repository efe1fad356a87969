#include "visu/interaction/PlanesRepresentation3DOriented.h"

#include <algorithm>
#include <cmath>

#include <vtkImageData.h>
#include <vtkPlaneSource.h>

#include "visu/core/CVisuManager.h"
#include "visu/core/CVisuVolume.h"
#include "visu/interaction/CutPlane.h"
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
  double u[3] = {axes[0], axes[4], axes[8]}, v[3] = {axes[1], axes[5], axes[9]};
  double n[3] = {axes[2], axes[6], axes[10]};
  for (double* axis : {u, v, n}) {
    const double length = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
    if (length == 0) return false;
    for (int k = 0; k < 3; ++k) axis[k] /= length;
  }
  // The volume's centre brought into the plane.
  const double on[3] = {axes[3], axes[7], axes[11]};
  double centre[3] = {(b[0] + b[1]) / 2, (b[2] + b[3]) / 2, (b[4] + b[5]) / 2};
  const double d = (centre[0] - on[0]) * n[0] + (centre[1] - on[1]) * n[1] + (centre[2] - on[2]) * n[2];
  for (int k = 0; k < 3; ++k) centre[k] -= d * n[k];
  // The plane covers the volume's section and no more: the rectangle of the plane that holds the
  // volume's corners seen along its normal (a plane along the volume's axes is the volume's face,
  // as the orthogonal planes are). A square as wide as the volume's largest face diagonal, which
  // holds the section however the plane turns, drew the planes three times the volume's faces;
  // a turned plane is placed here again from the cut plane.
  double low[2] = {INFINITY, INFINITY}, high[2] = {-INFINITY, -INFINITY};
  for (int corner = 0; corner < 8; ++corner) {
    const double p[3] = {b[corner & 1], b[2 + ((corner >> 1) & 1)], b[4 + ((corner >> 2) & 1)]};
    const double along[2] = {(p[0] - centre[0]) * u[0] + (p[1] - centre[1]) * u[1] + (p[2] - centre[2]) * u[2],
                             (p[0] - centre[0]) * v[0] + (p[1] - centre[1]) * v[1] + (p[2] - centre[2]) * v[2]};
    for (int a = 0; a < 2; ++a) {
      low[a] = std::min(low[a], along[a]);
      high[a] = std::max(high[a], along[a]);
    }
  }
  double origin[3], point1[3], point2[3];
  for (int k = 0; k < 3; ++k) {
    origin[k] = centre[k] + low[0] * u[k] + low[1] * v[k];
    point1[k] = origin[k] + (high[0] - low[0]) * u[k];
    point2[k] = origin[k] + (high[1] - low[1]) * v[k];
  }
  vtkPlaneSource* plane = m_planes[i]->GetPlaneSource();
  plane->SetOrigin(origin);
  plane->SetPoint1(point1);
  plane->SetPoint2(point2);
  m_planes[i]->UpdatePlaneAndOutline();
  m_planes[i]->Modified();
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
