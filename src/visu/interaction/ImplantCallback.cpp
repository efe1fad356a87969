#include "visu/interaction/ImplantCallback.h"

#include <cmath>

#include <vtkMatrix4x4.h>
#include <vtkPropPicker.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>
#include <vtkTransform.h>

#include "image/ZDDebuggerString.h"
#include "visu/core/CVisuManager.h"
#include "visu/core/CVisuVolume.h"
#include "visu/interaction/GeometryHelpers.h"
#include "visu/interaction/SceneFrame.h"
#include "visu/interaction/Transform.h"
#include "visu/objects/GraphicItem.h"
#include "visu/objects/Implant.h"
#include "visu/objects/ObjectActors.h"
#include "visu/pipelines/Pipeline2D.h"
#include "visu/pipelines/PipelineCurved.h"
#include "visu/pipelines/VisuLayout.h"
#include "visu/pipelines/VisuTypes.h"

namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;

// Every 2D view of the layouts that show implants has their actors follow the implants.
void RefreshImplantsIn2DViews(CVisuManager* manager, CImplant* implant) {
  for (CVisuLayout* layout : manager->GetLayouts()) {
    if (!layout->GetGOFlag(e_Implant)) continue;
    for (CPipelineWnd* view : layout->GetViews()) {
      if (view->GetPipelineType() == PL_3D) continue;
      UpdateObjectActorsInView(manager, implant, view);
      view->Render(false);
    }
  }
}

}  // namespace

CImplantCallback::CImplantCallback(CVisuManager* manager)
    : CVisuCallback(VisuCallbackKind::Implant, manager) {}

CImplantCallback* CImplantCallback::New(CVisuManager* manager) {
  return NewFor<CImplantCallback>(manager);
}

bool CImplantCallback::Init() {
  m_picker = vtkPropPicker::New();
  return m_picker != nullptr;
}

CImplantCallback::~CImplantCallback() {
  if (m_localTransform) m_localTransform->Delete();
  if (m_picker) m_picker->Delete();
}

void CImplantCallback::BeginInteraction(vtkProp* prop, CGraphicItem* item,
                                        const double position[3]) {
  m_pickedProp = vtkProp3D::SafeDownCast(prop);
  m_pickedItem = item;
  for (int i = 0; i < 3; ++i) m_current[i] = m_previous[i] = position ? position[i] : 0.0;
}

void CImplantCallback::HandleEvent(unsigned long eventId, void*) {
  switch (eventId) {
    case vtkCommand::LeftButtonPressEvent: Press(); break;
    case vtkCommand::MouseMoveEvent: Drag(); break;
    case vtkCommand::LeftButtonReleaseEvent: Release(); break;
    default: break;
  }
}

void CImplantCallback::OnEventFailed() {
  if (m_implant) {
    m_manager->SetMode(e_None);
    // A turn in the panoramic view left its section as it was: it is live again and cut anew,
    // as after a release. The failure that ended the drag may lie in that very refresh; the
    // section is then cut at the next one.
    m_implant->SetPanoSectionLive(true);
    try {
      RefreshImplantsIn2DViews(m_manager, m_implant);
    } catch (...) {
      ZDDebuggerString(__FILE__, __LINE__, "ImplantCallback")("implant sections not cut again");
    }
  }
  m_pickedItem = nullptr;
  EndDrag();
}

void CImplantCallback::EndDrag() {
  if (m_localTransform) m_localTransform->Delete();
  m_localTransform = nullptr;
  m_implant = nullptr;
  m_moved = 0;
  m_state = kIdle;
}

bool CImplantCallback::PointerOnView(const int* position, double out[3]) const {
  auto* view = dynamic_cast<CPipeline2D*>(m_view);
  if (!view || !position) return false;
  const double display[2] = {static_cast<double>(position[0]), static_cast<double>(position[1])};
  view->DisplayToWorld(display, out);
  out[2] = 0.0;
  return true;
}

void CImplantCallback::Press() {
  if (m_action != e_Edit || !m_pickedItem ||
      !IsSameGraphicObjectFamily(m_manager->GetMode(), e_Implant))
    return;
  m_view = ViewOfInteractor(GetInteractor());
  m_current[2] = 0.0;
  // The drag is measured from where the button went down, not from the point of the handle the
  // pick found (up to a few pixels away): the implant follows the pointer from its first move.
  if (vtkRenderWindowInteractor* interactor = GetInteractor())
    PointerOnView(interactor->GetEventPosition(), m_current);
  m_moved = 0;
  m_implant = dynamic_cast<CImplant*>(m_pickedItem->owner);
  if (m_pickedItem->kind == kItemPoint)
    m_state = kMoving;
  else if (m_pickedItem->kind == kItemHandle)
    m_state = kRotating;
  for (int i = 0; i < 3; ++i) m_previous[i] = m_current[i];
  if (m_state != kIdle) SetAbortFlag(1);
}

void CImplantCallback::Drag() {
  if (m_state == kIdle || m_action != e_Edit || !m_implant || !m_view || !m_pickedItem) return;
  vtkRenderWindowInteractor* interactor = GetInteractor();
  if (ViewOfInteractor(interactor) != m_view) return;
  const int* p = interactor->GetEventPosition();
  vtkRenderer* overlay = m_view->GetOverlayRenderer();
  if (overlay && !overlay->IsInViewport(p[0], p[1])) return;
  // Over the image only; the pointer's place on the view's plane is taken from its pixel.
  if (!m_view->GetRenderer() || !m_picker->Pick(p[0], p[1], 0, m_view->GetRenderer()) ||
      !PointerOnView(p, m_current))
    return;
  if (m_state == kMoving)
    Move();
  else
    Rotate();
  for (int i = 0; i < 3; ++i) m_previous[i] = m_current[i];
  m_moved = 1;
  SetAbortFlag(1);
  interactor->Render();
}

void CImplantCallback::Move() {
  auto* view = dynamic_cast<CPipeline2D*>(m_view);
  CTransform* transform = view ? view->UpdateTransform() : nullptr;
  if (!transform) return;
  double origin[3], spacing[3], from[3], to[3], normal[3], centre[3];
  GetVolumeSceneFrame(m_manager, origin, spacing);
  if (!transform->ViewToWorld(m_previous, from) || !transform->ViewToWorld(m_current, to)) return;
  transform->GetNormal(normal);
  m_implant->GetPosition(centre);
  // In voxel units: the pointer's step, kept in the plane through the implant parallel to the
  // view (the implant keeps its depth), moves the implant by as much.
  double step[3], n[3], length = 0.0;
  for (int i = 0; i < 3; ++i) {
    step[i] = (to[i] - from[i]) / spacing[i];
    n[i] = normal[i] * spacing[i];
    length += n[i] * n[i];
  }
  length = std::sqrt(length);
  if (!(length > 0.0)) return;
  double d = 0.0;
  for (int i = 0; i < 3; ++i) {
    n[i] /= length;
    d += step[i] * n[i];
  }
  for (int i = 0; i < 3; ++i) centre[i] += step[i] - d * n[i];
  m_implant->SetPosition(centre[0], centre[1], centre[2]);
  UpdateObjectActorsInView(m_manager, m_implant, m_view);
}

void CImplantCallback::Rotate() {
  auto* view = dynamic_cast<CPipeline2D*>(m_view);
  CTransform* transform = view ? view->UpdateTransform() : nullptr;
  if (!transform) return;
  double origin[3], spacing[3], centre[3], world[3];
  GetVolumeSceneFrame(m_manager, origin, spacing);
  m_implant->GetPosition(centre);
  VoxelToScene(origin, spacing, centre, world);
  const bool pano = m_view->GetPipelineType() == PL_PANO;
  double local[3];
  if (pano) {
    if (!m_localTransform) {
      CVisuVolume* volume = m_manager->GetVolume();
      CPipelinePano* data = volume ? volume->GetPanoPipelineData() : nullptr;
      m_localTransform = vtkTransform::New();
      if (!data || !data->ComputeLocalTransform(world, m_localTransform, m_localAxis)) {
        m_localTransform->Delete();
        m_localTransform = nullptr;
        return;
      }
    }
    m_localTransform->TransformPoint(world, local);
  } else {
    transform->WorldToView(world, local);
  }
  const double from[2] = {m_previous[0] - local[0], m_previous[1] - local[1]};
  const double to[2] = {m_current[0] - local[0], m_current[1] - local[1]};
  const double angle = VisuGeometry::SignedAngle2D(from, to) * kDegreesPerRadian;
  if (angle == 0.0) return;
  if (!pano) {
    vtkMatrix4x4* m = transform->GetMatrix();
    const double axis[3] = {m->GetElement(0, 2), m->GetElement(1, 2), m->GetElement(2, 2)};
    if (axis[0] == 0.0 && axis[1] == 0.0 && axis[2] == 0.0) return;
    m_implant->RotateInScene(angle, axis);
    // Its sections in the other views (the panoramic among them) follow the hand.
    RefreshImplantsIn2DViews(m_manager, m_implant);
    return;
  }
  m_implant->RotateInScene(angle, m_localAxis);
  // The panoramic section is cut again only at the release.
  m_implant->SetPanoSectionLive(false);
  UpdateObjectActorsInView(m_manager, m_implant, m_view);
  m_view->Render(false);
}

void CImplantCallback::Release() {
  if (!m_implant || m_action != e_Edit) return;
  if (m_state != kIdle) {
    if (m_moved) {
      m_implant->SetPanoSectionLive(true);
      RefreshImplantsIn2DViews(m_manager, m_implant);
    }
    SetAbortFlag(1);
    m_pickedItem = nullptr;
  }
  // Also after a press on a part that starts no drag (the body): the selection only works again
  // once the mode is back to no kind.
  m_manager->SetMode(e_None);
  EndDrag();
}
