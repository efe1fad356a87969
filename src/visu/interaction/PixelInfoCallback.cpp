/*
 * Reports the value of the voxel under the mouse pointer in a 2D view. HandleEvent() turns the
 * pointer position into a point on the slice, by camera geometry where the renderer draws the
 * view's image and by a prop pick elsewhere. ReadValue() takes that point to the volume, reads the
 * nearest voxel and rescales it, and the result goes to the observer. Two flags travel along: one
 * tells whether the value is valid, the other whether anything is to be reported.
 */
#include "visu/interaction/PixelInfoCallback.h"

#include <cmath>
#include <new>

#include <vtkDataArray.h>
#include <vtkImageActor.h>
#include <vtkImageData.h>
#include <vtkImageMapper3D.h>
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
  // The picker can be null here when New() gave up halfway.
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

// Has three outcomes: true with a value; false with `report` set, for a point outside the volume,
// which the observer gets as invalid; false with `report` cleared, when the view has nothing to
// read and the observer isn't called.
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
    // Tested before rounding, so a point beyond the centre of the first or last voxel counts as
    // outside.
    if (voxel < extent[2 * a] || voxel > extent[2 * a + 1]) return false;
    // Rounds to the nearest voxel and counts from the start of the extent. With origin 10, spacing
    // 0.5 and an extent from 2, world 12.3 is voxel 4.6, rounded to 5, so k is 3.
    k[a] = static_cast<long long>(std::floor(voxel + 0.5)) - extent[2 * a];
  }
  // x runs fastest, then y, then z. For dims 10 x 20 x 5 and k = (3, 2, 1) this is (1 * 20 + 2) *
  // 10 + 3 = 223.
  const long long index = (k[2] * dims[1] + k[1]) * dims[0] + k[0];
  if (index < 0 || index >= static_cast<long long>(dims[0]) * dims[1] * dims[2]) return false;
  value = image->GetPointData()->GetScalars()->GetComponent(index, 0);
  IViewManager* views = m_view->GetVisuManager();
  CVisuManager* manager = views ? views->GetCoreManager() : nullptr;
  // Without a manager or a lookup table the stored value is reported as it is.
  if (manager && manager->GetLut2D())
    value = manager->GetLut2D()->GetRescaleSlope() * value +
            manager->GetLut2D()->GetRescaleIntercept();
  return true;
}

namespace {

// Whether the view's image is drawn by `renderer` and could be hit by a pick there.
bool ShowsImage(vtkRenderer* renderer, vtkImageActor* image) {
  if (!renderer || !image || !image->GetVisibility() || !image->GetPickable()) return false;
  vtkImageMapper3D* mapper = image->GetMapper();
  if (!mapper || mapper->GetNumberOfInputConnections(0) == 0) return false;
  return renderer->HasViewProp(image) != 0;
}

void DisplayToWorld(vtkRenderer* renderer, double x, double y, double z, double out[3]) {
  renderer->SetDisplayPoint(x, y, z);
  renderer->DisplayToWorld();
  const double* w = renderer->GetWorldPoint();
  // Homogeneous coordinates: the division by w gives the true position under a perspective camera.
  for (int i = 0; i < 3; ++i) out[i] = w[3] != 0 ? w[i] / w[3] : w[i];
}

}  // namespace

bool PixelInfoCallback::PointAt(vtkRenderer* renderer, int x, int y, double point[3]) const {
  vtkImageActor* image = m_view ? m_view->GetImageActor() : nullptr;
  if (!ShowsImage(renderer, image)) return false;
  // The ray through the display point, from the near to the far clipping plane, meets the
  // slice plane z = 0.
  double near[3], far[3];
  DisplayToWorld(renderer, x, y, 0.0, near);
  DisplayToWorld(renderer, x, y, 1.0, far);
  const double dz = far[2] - near[2];
  if (std::fabs(dz) < 1e-12) return false;  // looking along the plane
  // Solves near z + t * dz = 0. With near z = 100 and far z = -300, dz is -400 and t is 0.25, a
  // quarter of the way along the ray.
  const double t = -near[2] / dz;
  point[0] = near[0] + t * (far[0] - near[0]);
  point[1] = near[1] + t * (far[1] - near[1]);
  point[2] = 0.0;
  const double* bounds = image->GetBounds();
  // VTK marks empty bounds by a minimum above the maximum.
  if (!bounds || bounds[0] > bounds[1] || bounds[2] > bounds[3]) return false;
  return point[0] >= bounds[0] && point[0] <= bounds[1] && point[1] >= bounds[2] &&
         point[1] <= bounds[3];
}

bool PixelInfoCallback::PickedPointAt(vtkRenderer* renderer, int x, int y, double point[3]) {
  if (!renderer || !m_picker->PickProp(x, y, renderer)) return false;
  m_picker->GetPickPosition(point);
  // Flattened onto the slice plane, so ReadValue() gets the same kind of point as from PointAt().
  point[2] = 0.0;
  return true;
}

void PixelInfoCallback::HandleEvent(unsigned long, void*) {
  vtkRenderWindowInteractor* interactor = GetInteractor();
  if (!interactor || !m_view) return;
  const int* pos = interactor->GetEventPosition();
  vtkRenderer* renderer = interactor->FindPokedRenderer(pos[0], pos[1]);
  double value = 0.0;
  bool valid = false, report = true;
  double p[3];
  // Where the renderer draws the view's image the camera gives the point; elsewhere a prop
  // of another renderer may be under the pointer, which only a pick can tell.
  const bool over = ShowsImage(renderer, m_view->GetImageActor())
                        ? PointAt(renderer, pos[0], pos[1], p)
                        : PickedPointAt(renderer, pos[0], pos[1], p);
  if (over) valid = ReadValue(p, value, report);
  // A miss is reported too, with value 0 and valid false, so the observer learns that the pointer
  // has left the image.
  if (report) CVisuObserver::GetInstance()->NotifyPointValue(&value, &valid);
}
