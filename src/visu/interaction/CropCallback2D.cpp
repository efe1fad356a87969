/*
 * Turns left-button mouse events in a 2D view into moves of a crop box drawn over it. Attach puts
 * the box's props into the view's renderers and starts observing; HandleEvent then sends press,
 * move and release to their handlers, which share m_hit and m_last. m_hit is 5 while nothing is
 * dragged, below 4 for a handle, and otherwise means the whole box. Each drag step converts the
 * pointer's change since m_last into voxels before the box moves.
 */
#include "visu/interaction/CropCallback2D.h"

#include <vtkImageActor.h>
#include <vtkObjectFactory.h>
#include <vtkRenderWindow.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>

#include "visu/core/CVisuManager.h"
#include "visu/interaction/Transform.h"
#include "visu/pipelines/Pipeline2D.h"
#include "visu/pipelines/ViewServices.h"

CropCallback2D* CropCallback2D::New() { return new CropCallback2D(); }

CropCallback2D::CropCallback2D() : CVisuCallback(VisuCallbackKind::Crop2D, nullptr) {}

CropCallback2D::~CropCallback2D() { Detach(); }

bool CropCallback2D::Attach(CPipeline2D* view, std::shared_ptr<CropBoxData> data, bool enabled) {
  if (view == nullptr || !data) return false;
  // Detaching comes after the argument check, so a null view or data leaves the present attachment
  // alone, while a failing m_box.Attach leaves the callback without a view.
  Detach();
  if (!m_box.Attach(view, std::move(data))) return false;
  m_view = view;
  double bounds[6] = {0, 0, 0, 0, 0, 0};
  if (vtkImageActor* actor = view->GetImageActor()) actor->GetDisplayBounds(bounds);
  // VTK orders bounds as xmin, xmax, ymin, ymax, so {0, 200, 0, 100, ...} gives the corners (0, 0,
  // 0) and (200, 100, 0).
  const double lo[3] = {bounds[0], bounds[2], 0.0}, hi[3] = {bounds[1], bounds[3], 0.0};
  m_box.SetImageBounds(lo, hi);
  m_box.SetEnabled(enabled);
  m_box.Refresh();
  std::vector<vtkProp*> mask, frame;
  m_box.GetMaskProps(mask);
  m_box.GetFrameProps(frame);
  if (vtkRenderer* main = view->GetRenderer())
    for (vtkProp* p : mask) main->AddViewProp(p);
  if (vtkRenderer* overlay = view->GetOverlayRenderer())
    for (vtkProp* p : frame) overlay->AddViewProp(p);
  AddObservers(view->GetInteractor());
  return true;
}

bool CropCallback2D::Detach() {
  if (m_view == nullptr) return false;
  std::vector<vtkProp*> mask, frame;
  m_box.GetMaskProps(mask);
  m_box.GetFrameProps(frame);
  if (vtkRenderer* main = m_view->GetRenderer())
    for (vtkProp* p : mask) main->RemoveViewProp(p);
  if (vtkRenderer* overlay = m_view->GetOverlayRenderer())
    for (vtkProp* p : frame) overlay->RemoveViewProp(p);
  RemoveObservers(m_view->GetInteractor());
  m_box.Detach();
  // Cleared last, since the removals above go through m_view; a second Detach then returns false
  // at once.
  m_view = nullptr;
  m_hit = 5;
  return true;
}

bool CropCallback2D::EventPoint(double world[3], int& x, int& y) const {
  vtkRenderer* renderer = m_view ? m_view->GetOverlayRenderer() : nullptr;
  vtkRenderWindowInteractor* interactor = m_view ? m_view->GetInteractor() : nullptr;
  if (renderer == nullptr || interactor == nullptr) return false;
  interactor->GetEventPosition(x, y);
  if (!renderer->IsInViewport(x, y)) return false;
  renderer->SetDisplayPoint(x, y, 0.0);
  renderer->DisplayToWorld();
  double w[4];
  renderer->GetWorldPoint(w);
  // The point is homogeneous: (6, 4, 0, 2) stands for (3, 2). A zero w becomes 1 to avoid dividing
  // by zero.
  const double h = w[3] != 0.0 ? w[3] : 1.0;
  world[0] = w[0] / h;
  world[1] = w[1] / h;
  world[2] = 0.0;
  return true;
}

int CropCallback2D::OnLeftButtonPress() {
  double w[3];
  int x = 0, y = 0;
  if (!EventPoint(w, x, y)) return 0;
  m_hit = m_box.HitTest(m_view->GetOverlayRenderer(), x, y);
  if (m_hit == 5) return 0;
  for (int a = 0; a < 3; ++a) m_last[a] = w[a];
  m_box.Highlight(m_hit);
  m_view->Render(true);
  return 1;
}

int CropCallback2D::OnMouseMove() {
  double w[3];
  int x = 0, y = 0;
  const bool inside = EventPoint(w, x, y);
  if (m_hit == 5) {
    if (!inside || !m_box.PickTest(m_view->GetOverlayRenderer(), x, y)) return 0;
    if (vtkRenderWindow* window = m_view->GetRenderWindow()) window->SetCurrentCursor(kCursorMove);
    return 1;
  }
  // m_last stays put while the pointer is outside, so the first move back inside carries the whole
  // jump.
  if (!inside) return 1;
  CTransform* transform = m_view->GetViewTransform();
  if (transform == nullptr) return 1;
  const double viewDelta[3] = {w[0] - m_last[0], w[1] - m_last[1], 0.0};
  double worldDelta[3], voxelDelta[3];
  transform->TransformVector(viewDelta, worldDelta);
  if (!m_box.WorldVectorToVoxel(worldDelta, voxelDelta)) return 1;
  if (m_hit < 4)
    m_box.MoveHandle(m_hit, voxelDelta);
  else
    m_box.MoveBox(voxelDelta);
  // Advanced only after the box has moved, so an early return above loses no movement: x at 10,
  // 12, then 15 gives deltas of 2 and 3.
  for (int a = 0; a < 3; ++a) m_last[a] = w[a];
  m_view->Render(true);
  // The other 2D views' sections of the box follow the hand, not only at the release.
  IViewManager* views = m_view->GetVisuManager();
  if (CVisuManager* manager = views ? views->GetCoreManager() : nullptr) manager->Render(true, false);
  return 1;
}

int CropCallback2D::OnLeftButtonRelease() {
  if (m_hit == 5) return 0;
  m_box.Unhighlight(m_hit);
  m_hit = 5;
  m_view->Render(true);
  if (m_endEvent) {
    m_endEvent->Raise(VisuUtils::kEventMonitorInteractionEnded);
  }
  return 1;
}

void CropCallback2D::HandleEvent(unsigned long eventId, void*) {
  if (m_view == nullptr) return;
  int consumed = 0;
  switch (eventId) {
    case vtkCommand::LeftButtonPressEvent:
      consumed = OnLeftButtonPress();
      break;
    case vtkCommand::MouseMoveEvent:
      consumed = OnMouseMove();
      break;
    case vtkCommand::LeftButtonReleaseEvent:
      consumed = OnLeftButtonRelease();
      break;
    default:
      break;
  }
  if (consumed) SetAbortFlag(1);
}
