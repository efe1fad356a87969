#include "visu/interaction/PixelInfoCallback.h"

#include <cmath>
#include <new>

#include <vtkDataArray.h>
#include <vtkImageData.h>
#include <vtkPointData.h>
#include <vtkPropPicker.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>

#include "visu/core/CLut2D.h"
#include "visu/core/CVisuManager.h"
#include "visu/core/VisuObserver.h"
#include "visu/interaction/Transform.h"
#include "visu/pipelines/Pipeline2D.h"
#include "visu/pipelines/ViewServices.h"

PixelInfoCallback::PixelInfoCallback(CPipeline2D* view)
    : CCutPlanesCallback(VisuCallbackKind::PixelInfo, nullptr), m_view(view) {}

PixelInfoCallback::~PixelInfoCallback() {
  if (m_picker) m_picker->Delete();
}

PixelInfoCallback* PixelInfoCallback::New(CPipeline2D* view) {
  auto* callback = new (std::nothrow) PixelInfoCallback(view);
  if (!callback) return nullptr;
  callback->m_picker = vtkPropPicker::New();
  if (!callback->m_picker) {
    callback->Delete();
    return nullptr;
  }
  return callback;
}

bool PixelInfoCallback::ReadValue(const double point[3], double& value, bool& report) const {
  value = 0.0;
  report = true;
  if (!m_view) {
    report = false;
    return false;
  }
  // A thick slab shows no single voxel.
  if (m_view->GetThickness() >= 2) {
    report = false;
    return false;
  }
  IViewVolume* volume = m_view->GetInputVolume();
  vtkImageData* image = volume ? volume->GetImage2D() : nullptr;
  CTransform* transform = m_view->GetViewTransform();
  if (!image || !transform || !image->GetPointData()->GetScalars()) {
    report = false;
    return false;
  }
  double world[3];
  if (!transform->ViewToWorld(point, world)) return false;
  int extent[6], dims[3];
  image->GetExtent(extent);
  image->GetDimensions(dims);
  const double* origin = image->GetOrigin();
  const double* spacing = image->GetSpacing();
  long long k[3];
  for (int a = 0; a < 3; ++a) {
    const double voxel = spacing[a] != 0 ? (world[a] - origin[a]) / spacing[a] : world[a];
    if (voxel < extent[2 * a] || voxel > extent[2 * a + 1]) return false;
    k[a] = static_cast<long long>(std::floor(voxel + 0.5)) - extent[2 * a];
  }
  const long long index = (k[2] * dims[1] + k[1]) * dims[0] + k[0];
  if (index < 0 || index >= static_cast<long long>(dims[0]) * dims[1] * dims[2]) return false;
  value = image->GetPointData()->GetScalars()->GetComponent(index, 0);
  IViewManager* views = m_view->GetVisuManager();
  CVisuManager* manager = views ? views->GetCoreManager() : nullptr;
  if (manager && manager->GetLut2D())
    value = manager->GetLut2D()->GetRescaleSlope() * value +
            manager->GetLut2D()->GetRescaleIntercept();
  return true;
}

void PixelInfoCallback::HandleEvent(unsigned long, void*) {
  vtkRenderWindowInteractor* interactor = GetInteractor();
  if (!interactor || !m_view) return;
  const int* pos = interactor->GetEventPosition();
  vtkRenderer* renderer = interactor->FindPokedRenderer(pos[0], pos[1]);
  double value = 0.0;
  bool valid = false, report = true;
  if (renderer && m_picker->PickProp(pos[0], pos[1], renderer)) {
    double p[3];
    m_picker->GetPickPosition(p);
    p[2] = 0;
    valid = ReadValue(p, value, report);
  }
  if (report) CVisuObserver::GetInstance()->NotifyPointValue(&value, &valid);
}
