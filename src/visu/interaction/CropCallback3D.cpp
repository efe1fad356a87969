#include "visu/interaction/CropCallback3D.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>

#include <vtkPlanes.h>
#include <vtkPoints.h>
#include <vtkSmartPointer.h>

#include "visu/core/CVisuManager.h"
#include "visu/core/CropBoxData.h"
#include "visu/interaction/SceneFrame.h"
#include "visu/pipelines/View3DParts.h"

CropCallback3D* CropCallback3D::New(CVisuManager* manager) { return Make<CropCallback3D>(manager); }

CropCallback3D::CropCallback3D(CVisuManager* manager)
    : CVisuCallback(VisuCallbackKind::Crop3D, manager) {}

void CropCallback3D::Execute(vtkObject* caller, unsigned long eventId, void*) {
  m_caller = caller;
  if (eventId != vtkCommand::InteractionEvent && eventId != vtkCommand::EndInteractionEvent)
    return;
  try {
    Apply();
  } catch (const std::exception&) {
    // The crop box keeps its last good faces.
  }
  if (eventId == vtkCommand::EndInteractionEvent && m_endEvent) {
    m_endEvent->state = 1;
    m_endEvent->events.push_back(1);
  }
}

bool CropCallback3D::Apply() {
  if (!m_box || !m_manager) return false;
  std::shared_ptr<CropBoxData> data = m_manager->GetCropBoxData().lock();
  if (!data) return false;
  auto planes = vtkSmartPointer<vtkPlanes>::New();
  m_box->GetPlanes(planes);
  vtkPoints* points = planes->GetPoints();
  if (!points || points->GetNumberOfPoints() < 6) return false;
  // The widget lives in the scene, the crop box in voxels.
  double origin[3], spacing[3];
  GetVolumeSceneFrame(m_manager, origin, spacing);
  double faces[18];
  for (int f = 0; f < 6; ++f) {
    double scene[3];
    points->GetPoint(f, scene);
    SceneToVoxel(origin, spacing, scene, faces + 3 * f);
  }
  // Faces that meet (or cross) would leave the box without a direction across them: the crop
  // box keeps its last faces and the widget goes back onto them.
  for (int axis = 0; axis < 3; ++axis) {
    double d2 = 0.0;
    for (int c = 0; c < 3; ++c) {
      const double d = faces[3 * (2 * axis + 1) + c] - faces[3 * (2 * axis) + c];
      d2 += d * d;
    }
    if (!std::isfinite(d2) || std::sqrt(d2) < CropBoxData::kMinimumSize) {
      PlaceCropBoxOnData(m_box, *data, origin, spacing);
      return false;
    }
  }
  data->SetFacePoints(faces);
  return true;
}

void PlaceCropBoxOnData(CCropBox* box, const CropBoxData& data, const double origin[3],
                        const double spacing[3]) {
  if (!box) return;
  const auto& p = data.GetFacePoints();
  double bounds[6];
  for (int axis = 0; axis < 3; ++axis) {
    const double a = origin[axis] + p[3 * (2 * axis) + axis] * spacing[axis];
    const double b = origin[axis] + p[3 * (2 * axis + 1) + axis] * spacing[axis];
    bounds[2 * axis] = std::min(a, b);
    bounds[2 * axis + 1] = std::max(a, b);
  }
  box->PlaceBox(bounds);
}
