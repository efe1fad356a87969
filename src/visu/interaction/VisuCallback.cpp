/*
 * Connects interaction callbacks to the interactors through one static table that gives each kind
 * its events and priority. AddObservers registers from that table and Execute filters by it again,
 * so both follow the same row. An accepted event reaches the derived class's HandleEvent, which
 * can use the stored caller to find the interactor, pick a voxel on a slice and redraw a changed
 * object.
 */
#include "visu/interaction/VisuCallback.h"

#include <vtkPropPicker.h>
#include <vtkRenderWindowInteractor.h>

#include <exception>

#include "image/ZDDebuggerString.h"

#include "visu/core/CVisuManager.h"
#include "visu/interaction/InteractorStyle2D.h"
#include "visu/interaction/SceneFrame.h"
#include "visu/interaction/Transform.h"
#include "visu/objects/GraphicObject.h"
#include "visu/objects/ObjectActors.h"
#include "visu/pipelines/Pipeline2D.h"
#include "visu/pipelines/View3DParts.h"
#include "visu/pipelines/VisuLayout.h"
#include "visu/pipelines/VisuTypes.h"

namespace {

constexpr unsigned long kNone = vtkCommand::NoEvent;

// Unused slots are filled with kNone. The toolkit calls observers of the same event in descending
// priority, so 2.0 runs before 1.0 and 1.0 before 0.0.
struct EventSetRow {
  VisuCallbackKind kind;
  float priority;
  unsigned long events[6];
};

// Events in order of registration; the selection sees a press first, the families and cut
// planes next, the 3D measures last.
const EventSetRow kEventSets[] = {
    {VisuCallbackKind::Selection, 2.0f,
     {vtkCommand::LeftButtonPressEvent, vtkCommand::LeftButtonReleaseEvent,
      vtkCommand::MouseMoveEvent, kNone, kNone, kNone}},
    {VisuCallbackKind::Implant, 1.0f,
     {vtkCommand::MouseMoveEvent, vtkCommand::LeftButtonPressEvent,
      vtkCommand::LeftButtonReleaseEvent, kNone, kNone, kNone}},
    {VisuCallbackKind::RootCanal, 1.0f,
     {vtkCommand::MouseMoveEvent, vtkCommand::LeftButtonPressEvent,
      vtkCommand::LeftButtonReleaseEvent, vtkCommand::LeftButtonDoubleClickEvent, kNone, kNone}},
    {VisuCallbackKind::Measure3D, 0.0f,
     {vtkCommand::MouseMoveEvent, vtkCommand::LeftButtonPressEvent,
      vtkCommand::LeftButtonReleaseEvent, vtkCommand::RightButtonPressEvent,
      vtkCommand::RightButtonReleaseEvent, vtkCommand::LeftButtonDoubleClickEvent}},
    {VisuCallbackKind::Measure2D, 1.0f,
     {vtkCommand::MouseMoveEvent, vtkCommand::LeftButtonPressEvent,
      vtkCommand::LeftButtonReleaseEvent, vtkCommand::LeftButtonDoubleClickEvent, kNone, kNone}},
    {VisuCallbackKind::Resample, 1.0f,
     {vtkCommand::MouseMoveEvent, vtkCommand::LeftButtonPressEvent,
      vtkCommand::LeftButtonReleaseEvent, vtkCommand::LeftButtonDoubleClickEvent, kNone, kNone}},
    {VisuCallbackKind::Segmentation, 1.0f,
     {vtkCommand::LeftButtonPressEvent, kNone, kNone, kNone, kNone, kNone}},
    // The 3D crop widget registers this one for its own events; it adds none itself.
    {VisuCallbackKind::Crop3D, 0.0f, {kNone, kNone, kNone, kNone, kNone, kNone}},
    {VisuCallbackKind::CutPlanes2D, 1.0f,
     {vtkCommand::MouseMoveEvent, vtkCommand::LeftButtonPressEvent,
      vtkCommand::LeftButtonReleaseEvent, vtkCommand::RightButtonPressEvent,
      vtkCommand::RightButtonReleaseEvent, kNone}},
    {VisuCallbackKind::CutPlanes3D, 1.0f,
     {vtkCommand::MouseMoveEvent, vtkCommand::RightButtonPressEvent,
      vtkCommand::RightButtonReleaseEvent, kNone, kNone, kNone}},
    {VisuCallbackKind::Slicer2D, 1.0f,
     {vtkCommand::MouseMoveEvent, vtkCommand::LeftButtonPressEvent,
      vtkCommand::LeftButtonReleaseEvent, kNone, kNone, kNone}},
    {VisuCallbackKind::Crop2D, 1.0f,
     {vtkCommand::MouseMoveEvent, vtkCommand::LeftButtonPressEvent,
      vtkCommand::LeftButtonReleaseEvent, kNone, kNone, kNone}},
    {VisuCallbackKind::PixelInfo, 1.0f,
     {vtkCommand::MouseMoveEvent, kNone, kNone, kNone, kNone, kNone}},
};

const EventSetRow& RowOf(VisuCallbackKind kind) {
  for (const EventSetRow& row : kEventSets)
    if (row.kind == kind) return row;
  // A kind without a row would silently take the selection's events and priority, so a new kind
  // needs its own row in the table.
  return kEventSets[0];
}

}  // namespace

CVisuCallback::CVisuCallback(VisuCallbackKind kind, CVisuManager* manager)
    : m_manager(manager), m_kind(kind) {}


bool CVisuCallback::HandlesEvent(unsigned long eventId) const {
  // kNone pads the rows, so without this test a NoEvent id would match the first empty slot. It
  // also means that a row of nothing but kNone accepts no event at all.
  if (eventId == kNone) return false;
  for (unsigned long e : RowOf(m_kind).events)
    if (e == eventId) return true;
  return false;
}

void CVisuCallback::Execute(vtkObject* caller, unsigned long eventId, void* callData) {
  // The caller is stored before the filter and is not cleared afterwards, so GetInteractor answers
  // for the latest event received, even an ignored one. No reference is taken on it.
  m_caller = caller;
  if (m_managerGone || !HandlesEvent(eventId)) return;
  // An exception must not unwind through the toolkit's event dispatch: it would leave the
  // interactor and the other observers half way through the event.
  try {
    HandleEvent(eventId, callData);
  } catch (const std::exception& e) {
    ZDDebuggerString(__FILE__, __LINE__, "VisuCallback")("event %lu failed: %s", eventId,
                                                          e.what());
    // The exception ends here, after the derived class has had the chance to put its state back.
    // OnEventFailed runs outside the try block, so an override must not throw.
    OnEventFailed();
  } catch (...) {
    ZDDebuggerString(__FILE__, __LINE__, "VisuCallback")("event %lu failed", eventId);
    OnEventFailed();
  }
}

void CVisuCallback::AddObservers(vtkObject* subject) {
  if (!subject) return;
  const EventSetRow& row = RowOf(m_kind);
  for (unsigned long e : row.events) {
    // The HasObserver test lets a layout update call this repeatedly. Without it, a second
    // registration would deliver the same event twice.
    if (e == kNone || subject->HasObserver(e, this)) continue;
    subject->AddObserver(e, this, row.priority);
  }
}

void CVisuCallback::RemoveObservers(vtkObject* subject) {
  // Removal goes by command and not by event id, so it also takes away observations on this
  // subject that were registered outside the table.
  if (subject) subject->RemoveObserver(this);
}

vtkRenderWindowInteractor* CVisuCallback::GetInteractor() const {
  return vtkRenderWindowInteractor::SafeDownCast(m_caller);
}

CPipelineWnd* CVisuCallback::ViewOfInteractor(vtkRenderWindowInteractor* interactor) {
  if (!interactor) return nullptr;
  vtkInteractorObserver* style = interactor->GetInteractorStyle();
  // The two style classes share no view accessor here, so each is tried in turn. An interactor
  // with another style, or none, yields null.
  if (auto* s2 = CVisuInteractorStyle2D::SafeDownCast(style))
    return s2->GetPipeline();
  if (auto* s3 = CVisuInteractorStyle3D::SafeDownCast(style)) return s3->GetView();
  return nullptr;
}

// Goes from display pixel to picked point in the view, then to world and finally to voxel. On
// failure the outputs may already be partly written: local is filled before the transform is
// tested, so callers should read them only after true.
bool CVisuCallback::PickOnSlice(vtkPropPicker* picker, CPipelineWnd* view, double local[3],
                                double voxel[3], int* axis) const {
  vtkRenderWindowInteractor* interactor = GetInteractor();
  auto* view2D = dynamic_cast<CPipeline2D*>(view);
  if (!picker || !view2D || !interactor || !view2D->GetRenderer()) return false;
  const int* p = interactor->GetEventPosition();
  if (!picker->Pick(p[0], p[1], 0, view2D->GetRenderer())) return false;
  picker->GetPickPosition(local);
  // The pick position carries the depth of the prop that was hit. The slice is the plane z = 0 of
  // the view's frame, so the depth is dropped before mapping to world.
  local[2] = 0.0;
  CTransform* transform = view2D->UpdateTransform();
  double world[3];
  if (!transform || !transform->ViewToWorld(local, world)) return false;
  double origin[3], spacing[3];
  // The voxel result depends on the origin and spacing of the volume's scene frame, which are
  // fetched anew for each pick.
  GetVolumeSceneFrame(m_manager, origin, spacing);
  SceneToVoxel(origin, spacing, world, voxel);
  // View axis 2 is the normal of the slice, so its world axis is the one the view slices along. In
  // a panoramic view this gives 1.
  if (axis) *axis = transform->GetWorldAxis(2);
  return true;
}

void CVisuCallback::UpdateObjectInViews(CGraphicObject* object) const {
  if (!object || !m_manager) return;
  const int family = GetGraphicObjectFamily(object->GetType());
  for (CVisuLayout* layout : m_manager->GetLayouts()) {
    // A layout that hides the object's family is skipped whole, so its views are neither updated
    // nor rendered here.
    if (!layout->GetGOFlag(family)) continue;
    for (CPipelineWnd* view : layout->GetViews()) {
      UpdateObjectActorsInView(m_manager, object, view);
      // Placing the actors comes first, because it may be what makes the view need a render.
      if (!view->NeedsRender()) continue;
      if (view->GetPipelineType() == PL_3D) {
        // The start and end calls must stay paired around the render, otherwise the 3D view would
        // remain in its interaction state.
        view->StartInteraction();
        view->Render(false);
        view->EndInteraction();
      } else {
        view->Render(false);
      }
    }
  }
}
