/*
 * Turns right-button presses, mouse moves and releases in a 3D view into moves of one cut plane. A
 * press picks among the drawn planes and keeps the view, the plane index and the picked point.
 * Each mouse move converts the last two cursor positions to scene points at the depth of that
 * picked point, and Move applies their difference to the view and then, through the cut planes, to
 * the other views. The view, renderer and interactor pointers are cleared again by the release or
 * by a failure, and both endings balance the StartInteraction of the press with EndInteraction.
 */
#include "visu/interaction/CutPlanesCallback3D.h"

#include <cmath>
#include <exception>

#include <vtkCamera.h>
#include <vtkCellPicker.h>
#include <vtkImageData.h>
#include <vtkProp.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>

#include "visu/core/CContextVolume.h"
#include "visu/core/CVisuManager.h"
#include "visu/interaction/CutPlane.h"
#include "visu/interaction/CutPlaneOriented.h"
#include "visu/interaction/CutPlanes.h"
#include "visu/interaction/GeometryHelpers.h"
#include "visu/interaction/SceneFrame.h"
#include "visu/pipelines/Pipeline3D.h"

CCutPlanesCallback3D* CCutPlanesCallback3D::New(CVisuManager* manager) {
  return Make<CCutPlanesCallback3D>(manager);
}

bool CCutPlanesCallback3D::Init() {
  m_picker = vtkCellPicker::New();
  if (!m_picker) return false;
  // The tolerance is a fraction of the render window's diagonal: about 7 pixels in a 1000 by 1000
  // window.
  m_picker->SetTolerance(0.005);
  // Limits picking to the listed props, so an object drawn in front of a plane does not take the
  // hit.
  m_picker->PickFromListOn();
  return true;
}

CCutPlanesCallback3D::CCutPlanesCallback3D(CVisuManager* manager)
    : CCutPlanesCallback(VisuCallbackKind::CutPlanes3D, manager),
      m_cutPlanes(manager ? manager->GetCutPlanes() : nullptr) {}

CCutPlanesCallback3D::~CCutPlanesCallback3D() {
  if (m_picker) m_picker->Delete();
}

void CCutPlanesCallback3D::HandleEvent(unsigned long eventId, void*) {
  // A failure inside one drag step must not unwind through the toolkit's event loop.
  try {
    if (eventId == vtkCommand::RightButtonPressEvent)
      Grab();
    else if (eventId == vtkCommand::RightButtonReleaseEvent)
      LetGo();
    else if (eventId == vtkCommand::MouseMoveEvent)
      Drag();
  } catch (const std::exception&) {
    Forget();
  }
}

void CCutPlanesCallback3D::Forget() {
  // Grab also comes here after a failed pick, when m_dragging is still false and no interaction
  // has begun to be ended. The cut lines need m_view, so they are reset before the pointers are
  // cleared.
  if (m_dragging && m_view) {
    m_view->EndInteraction();
    ShowFullCutLines(false);
  }
  m_dragging = false;
  m_interactor = nullptr;
  m_renderer = nullptr;
  m_view = nullptr;
}

void CCutPlanesCallback3D::Grab() {
  if (!m_cutPlanes || m_dragging) return;
  m_interactor = GetInteractor();
  m_view = dynamic_cast<CPipeline3D*>(ViewOfInteractor(m_interactor));
  if (!m_view) {
    m_interactor = nullptr;
    return;
  }
  m_renderer = m_view->GetRenderer();
  const int* pos = m_interactor->GetEventPosition();
  if (!m_renderer || !m_renderer->IsInViewport(pos[0], pos[1])) {
    Forget();
    return;
  }
  std::map<const void*, int> planes;
  m_view->CollectPlaneIdentifiers(planes);
  m_picker->InitializePickList();
  // The identifiers of the drawn planes are their props.
  for (const auto& entry : planes)
    m_picker->AddPickList(static_cast<vtkProp*>(const_cast<void*>(entry.first)));
  if (!planes.empty() && m_picker->Pick(pos[0], pos[1], 0.0, m_renderer)) {
    m_picker->GetPickPosition(m_pick);
    auto it = planes.find(m_picker->GetViewProp());
    if (it == planes.end()) {
      Forget();
    } else {
      m_plane = it->second;
      // A fraction left over from the previous drag must not count towards this one.
      m_residual = 0.0;
      m_dragging = true;
      m_view->StartInteraction();
      SetAbortFlag(1);
      ShowFullCutLines(true);
    }
  } else {
    Forget();
  }
  // Empties the list so that the picker does not hold on to the view's props until the next press.
  m_picker->InitializePickList();
}

void CCutPlanesCallback3D::Drag() {
  if (!m_dragging || !m_interactor || !m_renderer || !m_renderer->GetActiveCamera()) return;
  double display[3];
  // Only the depth of the picked point is wanted: under perspective the same cursor move covers
  // more of the scene the farther away the plane is.
  m_renderer->SetWorldPoint(m_pick[0], m_pick[1], m_pick[2], 1.0);
  m_renderer->WorldToDisplay();
  m_renderer->GetDisplayPoint(display);
  auto toWorld = [&](const int* xy, double out[3]) {
    m_renderer->SetDisplayPoint(xy[0], xy[1], display[2]);
    m_renderer->DisplayToWorld();
    double w[4];
    m_renderer->GetWorldPoint(w);
    const double s = w[3] != 0.0 ? 1.0 / w[3] : 1.0;
    for (int i = 0; i < 3; ++i) out[i] = w[i] * s;
  };
  double a[3], b[3];
  toWorld(m_interactor->GetLastEventPosition(), a);
  toWorld(m_interactor->GetEventPosition(), b);
  Move(a, b);
  SetAbortFlag(1);
}

namespace {

// Scene units per slice along `axis` in the view's drawing (1 for a scene in voxels).
double SceneUnit(const CVisuManager* manager, int axis) {
  double origin[3], spacing[3];
  GetVolumeSceneFrame(manager, origin, spacing);
  return spacing[axis] > 0.0 ? spacing[axis] : 1.0;
}

}  // namespace

void CCutPlanesCallback3D::Move(const double a[3], const double b[3]) {
  if (!m_view || !m_cutPlanes) return;
  const double delta[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  const int i = m_plane;
  if (m_view->GetCutPlaneKind() == kCutPlaneOriented) {
    auto* oriented = dynamic_cast<CCutPlaneOriented*>(m_cutPlanes->GetCutPlane(kCutPlaneOriented));
    double m[16];
    if (!oriented || !oriented->GetOrientedAxes(i, m)) return;
    // Along the grabbed plane's normal only.
    double n[3] = {m[2], m[6], m[10]};
    // The normal is brought to unit length so that d below is a distance in scene units. With n =
    // (0, 0, 1) and a displacement of (3, 4, 2), d is 2 and the sideways part is lost.
    const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (length == 0.0) return;
    for (double& c : n) c /= length;
    const double d = n[0] * delta[0] + n[1] * delta[1] + n[2] * delta[2];
    double p[3];
    oriented->GetCenter(p);
    for (int k = 0; k < 3; ++k) p[k] += d * n[k];
    // A step that would take the centre out of the box is dropped whole, and the plane keeps its
    // last accepted position.
    if (!oriented->IsInsideBox(p)) return;
    oriented->MoveTo3D(i, p);
    m_view->MovePlanes(i, p, true, false);
    m_cutPlanes->HandleOrientedInteraction(m_view, i, p, true);
    return;
  }
  if (i < 0 || i > 2) return;
  // Whole slices are taken out and the signed fraction waits for the next move, so slow drags add
  // up. With 0.5 units per slice, a move of 0.6 gives 1.2: one slice now, 0.2 kept. A move of -0.7
  // gives -1.4: one slice back, -0.4 kept.
  m_residual += delta[i] / SceneUnit(m_manager, i);
  const double step = m_residual > 0 ? std::floor(m_residual) : std::ceil(m_residual);
  if (step == 0.0) return;
  m_residual -= step;
  CCutPlane* plane = m_cutPlanes->GetCutPlane(
      m_view->GetCutPlaneKind() == kCutPlaneCurved ? kCutPlaneCurved : kCutPlaneOrtho);
  if (!plane) return;
  // The extent is refreshed before it is read, as the range check below relies on it.
  plane->UpdateExtent(nullptr);
  const int32_t* e = plane->GetExtent();
  const int slice = plane->GetSliceIndex(static_cast<unsigned>(i)) + static_cast<int>(step);
  // At the end of the range the plane stays; what was left of the move is dropped.
  if (slice < e[2 * i] || slice > e[2 * i + 1]) {
    m_residual = 0.0;
    return;
  }
  m_view->SetPlanePosition(i, slice, true, false);
  m_cutPlanes->HandleInteraction(m_view, i, slice, true);
}

void CCutPlanesCallback3D::ShowFullCutLines(bool full) {
  if (m_manager && m_view) m_manager->SetFullCutLinesOf(m_view, m_plane, full, true);
}

void CCutPlanesCallback3D::LetGo() {
  // A release without a grab is not aborted, so other observers still get it.
  if (!m_dragging) return;
  m_dragging = false;
  SetAbortFlag(1);
  if (m_view) m_view->EndInteraction();
  if (m_interactor) m_interactor->Render();
  ShowFullCutLines(false);
  m_interactor = nullptr;
  m_renderer = nullptr;
  m_view = nullptr;
}
