#include "visu/interaction/CropCallback3D.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>

#include <vtkImageData.h>
#include <vtkPlanes.h>
#include <vtkPoints.h>
#include <vtkSmartPointer.h>

#include "visu/core/CVisuManager.h"
#include "visu/core/CropBoxData.h"
#include "visu/interaction/SceneFrame.h"
#include "visu/core/CVisuVolume.h"
#include "visu/pipelines/CropBox3D.h"

CropCallback3D* CropCallback3D::New(CVisuManager* manager) { return Make<CropCallback3D>(manager); }

CropCallback3D::CropCallback3D(CVisuManager* manager)
    : CVisuCallback(VisuCallbackKind::Crop3D, manager) {}

void CropCallback3D::Execute(vtkObject* caller, unsigned long eventId, void*) {
  m_caller = caller;
  if (m_managerGone ||
      (eventId != vtkCommand::InteractionEvent && eventId != vtkCommand::EndInteractionEvent))
    return;
  // The manager's 3D views share this callback: the box dragged is the one that calls.
  if (CCropBox* box = CCropBox::SafeDownCast(caller)) m_box = box;
  try {
    Apply();
  } catch (const std::exception&) {
    // The crop box keeps its last good faces.
  }
  if (eventId == vtkCommand::EndInteractionEvent && m_endEvent) {
    m_endEvent->Raise(VisuUtils::kEventMonitorInteractionEnded);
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
  // The box lives in the scene, the crop box in voxels.
  double origin[3], spacing[3];
  GetVolumeSceneFrame(m_manager, origin, spacing);
  double faces[18];
  for (int f = 0; f < 6; ++f) {
    double scene[3];
    points->GetPoint(f, scene);
    SceneToVoxel(origin, spacing, scene, faces + 3 * f);
  }
  // Faces that meet (or cross) would leave the box without a direction across them: the crop
  // box keeps its last faces and the box goes back onto them.
  for (int axis = 0; axis < 3; ++axis) {
    double d2 = 0.0;
    for (int c = 0; c < 3; ++c) {
      const double d = faces[3 * (2 * axis + 1) + c] - faces[3 * (2 * axis) + c];
      d2 += d * d;
    }
    if (!std::isfinite(d2) || std::sqrt(d2) < CropBoxData::kMinimumSize) {
      m_box->UpdateFromCropData();
      return false;
    }
  }
  data->SetFacePoints(faces);
  return true;
}

bool SetCropBoxVolumeFrame(CCropBox* box, const CVisuManager* manager) {
  if (!box) return false;
  double origin[3], spacing[3];
  const bool framed = GetVolumeSceneFrame(manager, origin, spacing);
  box->SetVoxelFrame(origin, spacing);
  CVisuVolume* volume = framed ? manager->GetVolume() : nullptr;
  auto* image = volume ? vtkImageData::SafeDownCast(volume->GetOutputPort(2, 0)) : nullptr;
  if (!image) return false;
  int dims[3];
  image->GetDimensions(dims);
  box->LimitExtents = 1;
  for (int a = 0; a < 3; ++a) box->MaximumExtents[a] = std::max(dims[a] - 1, 0) * std::fabs(spacing[a]);
  return true;
}
