/*
 * Turns left-button events of the 2D views into edits of a root canal, along one of two paths
 * chosen by m_action. In creation, the first press makes the canal and lists it, later presses
 * append points, moves stretch the rubber band and a double click goes through EndCreation. In
 * editing, BeginInteraction must have stored the picked item before the press; moves then shift
 * that point in the spline and the release updates the views. Both paths share m_canal,
 * m_pickedItem and m_view, so each clears them when it ends.
 */
#include "visu/interaction/RootCanalCallback.h"

#include <cmath>

#include <vtkActor.h>
#include <vtkCamera.h>
#include <vtkLineSource.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkProp3D.h>
#include <vtkPropPicker.h>
#include <vtkProperty.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>
#include <vtkSmartPointer.h>

#include "visu/core/CVisuManager.h"
#include "visu/core/CVisuVolume.h"
#include "visu/core/VisuObserver.h"
#include "visu/interaction/MarkerGlyphs.h"
#include "visu/interaction/SceneFrame.h"
#include "visu/interaction/Spline.h"
#include "visu/interaction/Transform.h"
#include "visu/objects/GraphicItem.h"
#include "visu/objects/GraphicObjectsLists.h"
#include "visu/objects/ObjectActors.h"
#include "visu/objects/ObjectContainers.h"
#include "visu/objects/RootCanal.h"
#include "visu/pipelines/Pipeline2D.h"
#include "visu/pipelines/VisuLayout.h"
#include "visu/pipelines/VisuTypes.h"

namespace {

// Object event codes sent to the application.
constexpr int kCreationStarted = 0;
// Also sent when a double click ends a canal that has fewer than two control points.
constexpr int kCreationCancelled = 1;
constexpr int kCreationFinished = 2;

// A null canal sends a default-constructed record, so the receiver still gets the code.
void NotifyCanal(CRootCanal* canal, int code) {
  CTubeObjectContainer record;
  if (canal) canal->ToTubeContainer(record);
  CVisuObserver::GetInstance()->NotifyObjectEvent(code, &record, 0);
}

}  // namespace

CRootCanalCallback::CRootCanalCallback(CVisuManager* manager)
    : CVisuCallback(VisuCallbackKind::RootCanal, manager) {}

CRootCanalCallback* CRootCanalCallback::New(CVisuManager* manager) {
  return NewFor<CRootCanalCallback>(manager);
}

// A false return can leave the picker already made; the destructor deletes whatever exists.
bool CRootCanalCallback::Init() {
  m_picker = vtkPropPicker::New();
  if (!m_picker || !m_rubberBand.Init()) return false;
  m_rubberBand.GetActor()->GetProperty()->SetColor(1.0, 0.5, 0.0);
  return true;
}

CRootCanalCallback::~CRootCanalCallback() {
  // The views and the manager are going away with this callback: only the process-wide flag
  // needs putting back.
  if (m_creating) SetCreationInProgress(0);
  if (m_marker) m_marker->Delete();
  if (m_picker) m_picker->Delete();
}

const CGraphicObject* CRootCanalCallback::GetObjectInCreation() const {
  return m_creating ? m_canal : nullptr;
}

// A prop that is not a vtkProp3D is stored as null, and Move then ignores the drag. A null
// position counts as the origin.
void CRootCanalCallback::BeginInteraction(vtkProp* prop, CGraphicItem* item,
                                          const double position[3]) {
  m_pickedProp = vtkProp3D::SafeDownCast(prop);
  m_pickedItem = item;
  for (int i = 0; i < 3; ++i) m_current[i] = m_previous[i] = position ? position[i] : 0.0;
}

void CRootCanalCallback::HandleEvent(unsigned long eventId, void*) {
  switch (eventId) {
    case vtkCommand::LeftButtonPressEvent: Press(); break;
    case vtkCommand::MouseMoveEvent: Move(); break;
    case vtkCommand::LeftButtonReleaseEvent: Release(); break;
    case vtkCommand::LeftButtonDoubleClickEvent: Finish(); break;
    default: break;
  }
}

// A creation ends here as a double click would end it: keep defaults to true, so two or more
// points already placed survive the failure. In an edit, the handle that Move hid is shown again
// before its pointer is dropped.
void CRootCanalCallback::OnEventFailed() {
  RemoveMarker();
  if (m_creating) {
    EndCreation();
    return;
  }
  if (m_pickedProp) m_pickedProp->VisibilityOn();
  m_canal = nullptr;
  m_pickedItem = nullptr;
  m_pickedProp = nullptr;
  m_view = nullptr;
  m_moved = 0;
}

void CRootCanalCallback::Press() {
  if ((m_action != e_Edit && m_action != e_Create) ||
      !IsSameGraphicObjectFamily(m_manager->GetMode(), e_RootCanal))
    return;
  CPipelineWnd* view = ViewOfInteractor(GetInteractor());
  if (!view) return;
  if (m_action == e_Create)
    AddPointAt(view);
  else
    StartPointDrag();
  for (int i = 0; i < 3; ++i) m_previous[i] = m_current[i];
  // Tested after AddPointAt, which may just have started the creation. The abort flag keeps the
  // press from observers further down the interactor's list; StartPointDrag sets it for itself.
  if (m_creating) SetAbortFlag(1);
}

void CRootCanalCallback::AddPointAt(CPipelineWnd* view) {
  double scene[3];
  // A press that misses the slice changes nothing, so no empty canal is created by it. The pick
  // yields two positions: m_current for the rubber band in the view, scene for the control point.
  if (!PickOnSlice(m_picker, view, m_current, scene)) return;
  CGraphicObjectsLists* lists = m_manager->GetGraphicObjectsLists();
  if (!lists) return;

  // Only the first point gets here. The canal is listed and the flags are set before the
  // application hears of the start, so a query made from that notification already finds the
  // creation running.
  if (!m_creating) {
    CRootCanal* canal = CRootCanal::New();
    if (!canal) return;
    double origin[3], spacing[3];
    GetVolumeSceneFrame(m_manager, origin, spacing);
    canal->SetSpacing(spacing);
    canal->SetRadius(CRootCanal::GetDefaultRadius());
    lists->AddRootCanal(canal);
    m_canal = canal;
    m_creating = 1;
    SetCreationInProgress(1);
    NotifyCanal(canal, kCreationStarted);
  }

  m_rubberBand.StartAt(m_current);
  // m_view is null at the first point, so the line is added then; later it moves only when the
  // user clicks in another view.
  if (view != m_view) MoveRubberBandTo(view);

  m_pickedItem = m_canal->AddPoint(scene);
  // The tube shows from the first point, and every point gets its handle in the 2D views.
  AddObjectActors(m_manager, m_canal);
  UpdateObjectInViews(m_canal);
}

void CRootCanalCallback::MoveRubberBandTo(CPipelineWnd* view) {
  // The line has to leave the old view before m_view is overwritten, as m_view is the only record
  // of where it is shown.
  m_rubberBand.MoveTo(m_view, view);
  m_view = view;
}

void CRootCanalCallback::RemoveRubberBand() { m_rubberBand.RemoveFrom(m_view); }

void CRootCanalCallback::StartPointDrag() {
  m_moved = 0;
  m_view = ViewOfInteractor(GetInteractor());
  if (m_pickedItem) {
    // Puts the marker, placed at m_current below, on the z = 0 plane.
    m_current[2] = 0.0;
    // Null when the item belongs to another kind of object; Move then does nothing.
    m_canal = dynamic_cast<CRootCanal*>(m_pickedItem->owner);
    // Only the panoramic view gets a marker, an open circle standing in for the handle that Move
    // hides.
    if (m_view && m_view->GetPipelineType() == PL_PANO && !m_marker) {
      vtkNew<vtkPolyData> glyph;
      if (MakeGlyphMarker(glyph, kMarkerOpenCircle, 1.0)) {
        vtkNew<vtkPolyDataMapper> mapper;
        mapper->SetInputData(glyph);
        mapper->ScalarVisibilityOff();
        m_marker = vtkActor::New();
        m_marker->SetMapper(mapper);
        m_marker->PickableOff();
        m_marker->GetProperty()->LightingOff();
        double scale = 0.0;
        vtkRenderer* renderer = m_view->GetRenderer();
        if (renderer && renderer->GetActiveCamera()) {
          // The parallel scale is half the visible height, so the factor is 0.6% of that height
          // whatever the zoom: a scale of 100 gives 1.2.
          scale = 2.0 * renderer->GetActiveCamera()->GetParallelScale() * 0.006;
        } else if (CVisuVolume* volume = m_manager->GetVolume()) {
          const auto& d = volume->GetDimensions();
          // Without a camera the factor is 2% of the volume's diagonal in voxels: 200 x 200 x 100
          // has a diagonal of 300 and gives 6.
          scale = 2.0 * 0.01 * std::sqrt(double(d[0]) * d[0] + double(d[1]) * d[1] +
                                         double(d[2]) * d[2]);
        }
        m_marker->SetScale(scale);
        m_marker->SetPosition(m_current);
        if (m_view->GetOverlayRenderer()) m_view->GetOverlayRenderer()->AddActor(m_marker);
      }
    }
  }
  SetAbortFlag(1);
}

void CRootCanalCallback::Move() {
  if (!IsSameGraphicObjectFamily(m_manager->GetMode(), e_RootCanal)) return;
  vtkRenderWindowInteractor* interactor = GetInteractor();
  if (!interactor) return;
  const int* p = interactor->GetEventPosition();
  if (m_action == e_Create) {
    if (!m_canal || !m_view || !m_view->GetRenderer()) return;
    if (!m_picker->Pick(p[0], p[1], 0, m_view->GetRenderer())) return;
    double at[3];
    m_picker->GetPickPosition(at);
    // Flattens the picked point so that the line's end lies on the z = 0 plane.
    at[2] = 0.0;
    m_rubberBand.SetEnd(at);
    SetAbortFlag(1);
    m_view->Render(false);
    return;
  }
  if (m_action != e_Edit || !m_canal || !m_pickedItem || !m_pickedProp) return;
  // A drag stays in the view it began in; moves over other views are ignored.
  if (ViewOfInteractor(interactor) != m_view) return;
  double scene[3];
  if (!PickOnSlice(m_picker, m_view, m_current, scene)) return;
  if (m_pickedItem->kind == kItemPoint && m_canal->GetSpline()) {
    m_canal->GetSpline()->MovePoint(m_pickedItem, scene);
    m_canal->MarkTubeModified();
    // The handle stays hidden while its point moves. Release shows it again and updates the views
    // once, not at each move.
    m_pickedProp->VisibilityOff();
    if (m_marker) m_marker->SetPosition(m_current);
  }
  m_view->Render(false);
  for (int i = 0; i < 3; ++i) m_previous[i] = m_current[i];
  // Tells Release that there is something to update; a plain click leaves it at 0.
  m_moved = 1;
  SetAbortFlag(1);
}

void CRootCanalCallback::RemoveMarker() {
  if (!m_marker) return;
  if (m_view && m_view->GetOverlayRenderer()) m_view->GetOverlayRenderer()->RemoveActor(m_marker);
  m_marker->Delete();
  m_marker = nullptr;
}

void CRootCanalCallback::Release() {
  if (!m_canal) return;
  // Must come before m_view is cleared below, since the marker is taken off that view's overlay.
  RemoveMarker();
  if (m_action == e_Edit) {
    if (m_pickedItem && m_pickedProp && m_moved) {
      m_pickedProp->VisibilityOn();
      UpdateObjectInViews(m_canal);
    }
    SetAbortFlag(1);
    // The edit is over, so the next one needs a new BeginInteraction. A creation skips this block
    // and keeps its canal and view between clicks.
    m_canal = nullptr;
    m_pickedItem = nullptr;
    m_pickedProp = nullptr;
    m_view = nullptr;
    m_manager->SetMode(e_None);
  }
  if (m_creating) SetAbortFlag(1);
  m_moved = 0;
}

void CRootCanalCallback::Finish() {
  if (m_action != e_Create || !m_canal ||
      !IsSameGraphicObjectFamily(m_manager->GetMode(), e_RootCanal))
    return;
  EndCreation();
  SetAbortFlag(1);
}

void CRootCanalCallback::EndCreation(bool keep) {
  CRootCanal* canal = m_canal;
  // Needs m_view, so it runs before the fields are cleared.
  RemoveRubberBand();
  // Every flag of the creation goes back first, so that nothing below can leave the manager
  // refusing its mode and action changes.
  m_creating = 0;
  SetCreationInProgress(0);
  m_moved = 0;
  m_view = nullptr;
  m_canal = nullptr;
  m_pickedItem = nullptr;
  m_pickedProp = nullptr;
  if (!canal) return;
  if (canal->GetSpline()) canal->GetSpline()->Update();
  canal->ReconnectTube();
  CTubeObjectContainer record;
  // Taken while the canal still exists: both notifications below use the record, and by then
  // RemoveObject may have deleted the canal.
  canal->ToTubeContainer(record);
  CGraphicObjectsLists* lists = m_manager->GetGraphicObjectsLists();
  // One point makes no tube, so such a canal is removed even when keep is true; two points are
  // enough.
  const bool tooFew = canal->GetSpline() && canal->GetSpline()->GetControlPointCount() < 2;
  if ((!keep || tooFew) && lists) {
    ViewList views;
    lists->RemoveObject(canal, e_RootCanal, views);
    // RemoveObject fills the list with the views to redraw without the canal.
    for (CPipelineWnd* view : views) view->Render(false);
    CVisuObserver::GetInstance()->NotifyObjectEvent(kCreationCancelled, &record, 0);
  } else {
    CVisuObserver::GetInstance()->NotifyObjectEvent(kCreationFinished, &record, 0);
  }
}

