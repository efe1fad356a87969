#include "visu/interaction/CutPlanesSlicerCallback2D.h"

#include <cmath>

#include <vtkActor2D.h>
#include <vtkImageData.h>
#include <vtkMatrix4x4.h>
#include <vtkObjectFactory.h>
#include <vtkPropPicker.h>
#include <vtkRenderWindow.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>

#include "visu/core/CVisuManager.h"
#include "visu/interaction/CutPlaneOriented.h"
#include "visu/interaction/CutPlanes.h"
#include "visu/interaction/CutPlanesSlicer.h"
#include "visu/interaction/Transform.h"
#include "visu/pipelines/Pipeline2D.h"
#include "visu/pipelines/PrintController.h"
#include "visu/pipelines/VisuTypes.h"

CCutPlanesSlicerCallback2D::CCutPlanesSlicerCallback2D(CPrintController* controller)
    : CCutPlanesCallback(VisuCallbackKind::Slicer2D, nullptr), m_controller(controller) {}

CCutPlanesSlicerCallback2D::~CCutPlanesSlicerCallback2D() {
  if (m_picker) m_picker->Delete();
}

CCutPlanesSlicerCallback2D* CCutPlanesSlicerCallback2D::CreateSlicerCallback(
    CPrintController* controller) {
  return Make<CCutPlanesSlicerCallback2D>(controller);
}

bool CCutPlanesSlicerCallback2D::Init() {
  m_picker = vtkPropPicker::New();
  if (!m_picker) return false;
  // Restricts picks to the props that PickLine lists, so the image and other overlay props cannot
  // be hit instead of a line.
  m_picker->PickFromListOn();
  return true;
}

void CCutPlanesSlicerCallback2D::HandleEvent(unsigned long eventId, void* /*callData*/) {
  switch (eventId) {
    case vtkCommand::LeftButtonPressEvent:
      BeginDrag();
      break;
    case vtkCommand::LeftButtonReleaseEvent:
      EndDrag();
      break;
    case vtkCommand::MouseMoveEvent:
      Drag();
      break;
    default:
      break;
  }
}

void CCutPlanesSlicerCallback2D::DisplayToWorld(vtkRenderer* renderer, int x, int y,
                                                double out[2]) {
  renderer->SetDisplayPoint(x, y, 0);
  renderer->DisplayToWorld();
  const double* w = renderer->GetWorldPoint();
  // The world point is homogeneous and has to be divided by its fourth component; a zero there is
  // replaced by 1 to avoid dividing by zero.
  const double h = w[3] != 0 ? w[3] : 1.0;
  out[0] = w[0] / h;
  out[1] = w[1] / h;
}

int CCutPlanesSlicerCallback2D::PickLine(CPipeline2D* view, vtkRenderer* renderer, int x, int y) {
  vtkActor2D* actors[4];
  view->GetSlicingLineActors(actors);
  // The list is rebuilt for each pick because one picker serves whichever view the pointer is in;
  // actors left from another view would otherwise stay candidates.
  m_picker->InitializePickList();
  for (int j = 3; j >= 0; --j)
    if (actors[j]) m_picker->AddPickList(actors[j]);
  renderer->InteractiveOn();
  int line = -1;
  if (m_picker->Pick(x, y, 0, renderer)) {
    // Null when the pick hit something other than a 2D actor. The loop tests for it, since a null
    // here would otherwise match a null entry of actors.
    vtkActor2D* picked = m_picker->GetActor2D();
    for (int j = 0; j < 4; ++j)
      if (picked && picked == actors[j]) line = j;
  }
  renderer->InteractiveOff();
  return line;
}

void CCutPlanesSlicerCallback2D::BeginDrag() {
  // A second press during a drag is swallowed and leaves the line, its start and the carried
  // fraction as they are.
  if (m_dragging) {
    SetAbortFlag(1);
    return;
  }
  vtkRenderWindowInteractor* interactor = GetInteractor();
  if (!interactor) return;
  const int x = interactor->GetEventPosition()[0], y = interactor->GetEventPosition()[1];
  auto* view = dynamic_cast<CPipeline2D*>(ViewOfInteractor(interactor));
  vtkRenderer* renderer = view ? view->GetOverlayRenderer() : nullptr;
  if (!renderer || !renderer->IsInViewport(x, y)) return;
  const int line = PickLine(view, renderer, x, y);
  // Leaving without the abort flag lets the other observers handle a press that missed the lines.
  if (line < 0) return;
  m_interactor = interactor;
  m_view = view;
  m_renderer = renderer;
  m_pickedLine = line;
  m_dragging = true;
  SetAbortFlag(1);
  m_dragAxis = line >= 2 ? 1 : 0;
  // Current and previous start at the same point, so the first move is measured from the press and
  // the line does not jump.
  DisplayToWorld(renderer, x, y, m_current[line]);
  m_previous[line][0] = m_current[line][0];
  m_previous[line][1] = m_current[line][1];
  m_accumulated = 0;
  if (vtkRenderWindow* window = renderer->GetRenderWindow()) window->SetCurrentCursor(m_cursor);
  view->Render(true);
}

void CCutPlanesSlicerCallback2D::Drag() {
  if (!m_dragging) {
    vtkRenderWindowInteractor* interactor = GetInteractor();
    if (!interactor) return;
    const int x = interactor->GetEventPosition()[0], y = interactor->GetEventPosition()[1];
    auto* view = dynamic_cast<CPipeline2D*>(ViewOfInteractor(interactor));
    vtkRenderer* renderer = view ? view->GetOverlayRenderer() : nullptr;
    if (!renderer || !renderer->IsInViewport(x, y)) return;
    const int line = PickLine(view, renderer, x, y);
    // The shape stays in m_cursor after the hover: BeginDrag and each move of the drag set it
    // again, so it holds until the release.
    m_cursor = line < 0 ? kCursorDefault : (line < 2 ? kCursorResizeWE : kCursorResizeNS);
    if (line >= 0) SetAbortFlag(1);
    if (vtkRenderWindow* window = renderer->GetRenderWindow()) window->SetCurrentCursor(m_cursor);
    return;
  }
  if (!m_view || !m_renderer || !m_interactor) return;
  // Uses the interactor and renderer stored at the press and makes no viewport test, so the line
  // keeps following a pointer that has left the view.
  const int* pos = m_interactor->GetEventPosition();
  DisplayToWorld(m_renderer, pos[0], pos[1], m_current[m_pickedLine]);
  if (vtkRenderWindow* window = m_renderer->GetRenderWindow())
    window->SetCurrentCursor(m_cursor);
  const int type = m_view->GetPipelineType();
  // The range test needs PL_O1 to PL_O3 to be consecutive values.
  if (type >= PL_O1 && type <= PL_O3)
    DragOriented();
  else
    DragBySlices();
  // Advances even when the move was less than a slice: DragBySlices has already put that part into
  // m_accumulated, so it is neither lost nor counted twice.
  m_previous[m_pickedLine][0] = m_current[m_pickedLine][0];
  m_previous[m_pickedLine][1] = m_current[m_pickedLine][1];
  SetAbortFlag(1);
}

void CCutPlanesSlicerCallback2D::DragOriented() {
  CVisuManager* manager = m_controller ? m_controller->GetVisuManager() : nullptr;
  CCutPlanes* planes = manager ? manager->GetCutPlanes() : nullptr;
  auto* oriented =
      dynamic_cast<CCutPlaneOriented*>(planes ? planes->GetCutPlane(kCutPlaneOriented) : nullptr);
  // Past this point m_controller is known to be non-null, because the oriented plane was reached
  // through it; the slicer call below relies on that.
  if (!oriented) return;
  // The line follows the mouse across its direction, kept inside the planes' box.
  double d[2];
  if (!m_view->GetCutLineDirection(1 - m_dragAxis, true, d)) return;
  double q[3];
  if (!m_view->GetSlicingLinePosition(m_pickedLine, q)) return;
  const double* c = m_current[m_pickedLine];
  // Projects the pointer's offset from the line's point onto d, which must have unit length for
  // the line to land under the pointer. With q (10, 4), d (1, 0) and the pointer at (13, 9), t is
  // 3 and q becomes (13, 4).
  const double t = (c[0] - q[0]) * d[0] + (c[1] - q[1]) * d[1];
  q[0] += t * d[0];
  q[1] += t * d[1];
  q[2] = 0;
  if (CTransform* transform = m_view->GetViewTransform()) {
    double world[3];
    if (transform->ViewToWorld(q, world)) {
      // The zero fourth component makes the matrix turn the direction without adding its
      // translation. The clamp works in world coordinates, so the point goes there and back; if
      // ViewToWorld fails, q is used unclamped.
      const double d4[4] = {d[0], d[1], 0.0, 0.0};
      double dw[4];
      transform->GetMatrix()->MultiplyPoint(d4, dw);
      oriented->ClampToBox(world, dw);
      transform->WorldToView(world, q);
      q[2] = 0;
    }
  }
  m_view->SetSlicingLinePoint(m_pickedLine, m_dragAxis, q, false, true);
  if (CCutPlanesSlicer* slicer = m_controller->GetSlicer()) slicer->SetPosition(m_view, m_pickedLine, q);
  Notify();
}

void CCutPlanesSlicerCallback2D::DragBySlices() {
  vtkImageData* image = m_view->GetInput();
  if (!image) return;
  const double spacing = image->GetSpacing()[m_dragAxis];
  if (spacing == 0) return;
  // Mouse motion in slices; the fraction is carried over to the next move.
  const double a = (m_current[m_pickedLine][m_dragAxis] - m_previous[m_pickedLine][m_dragAxis]) /
                       spacing +
                   m_accumulated;
  // Stored before the early return so that slow motion adds up: at spacing 0.5, two moves of 0.3
  // give 0.6 and then 1.2, and the second steps one slice and leaves 0.2.
  m_accumulated = a;
  const int steps = static_cast<int>(std::trunc(a));
  if (steps == 0) return;
  int u = 0;
  if (!m_view->GetSlicingLineSlice(m_pickedLine, m_dragAxis, &u)) return;
  const int v = static_cast<int>(std::floor(u + steps + 0.5));
  m_view->SetSlicingLineSlice(m_pickedLine, m_dragAxis, v, false, true);
  // Starts as u so that a failed read counts as no movement. The slice is read back because the
  // view may stop the line short of v, and the slicer must store where the line really is.
  int now = u;
  m_view->GetSlicingLineSlice(m_pickedLine, m_dragAxis, &now);
  if (CCutPlanesSlicer* slicer = m_controller ? m_controller->GetSlicer() : nullptr) {
    const int type = m_view->GetPipelineType();
    if (type == PL_PANO || type == PL_PATH) {
      slicer->SetPositionInt(m_view, m_pickedLine, &now);
    } else {
      double p[3];
      m_view->GetSlicingLinePosition(m_pickedLine, p);
      slicer->SetPosition(m_view, m_pickedLine, p);
    }
  }
  Notify();
  // A line stopped at the image's edge keeps the motion until the mouse comes back.
  if (now != u) m_accumulated -= steps;
}

void CCutPlanesSlicerCallback2D::Notify() {
  // Passes m_pickedLine and m_view, so it has to run before EndDrag resets them.
  if (m_controller) m_controller->NotifySlicerChanged(m_pickedLine, m_view);
}

void CCutPlanesSlicerCallback2D::EndDrag() {
  if (!m_dragging) return;
  SetAbortFlag(1);
  m_dragging = false;
  m_pickedLine = -1;
  // Rendered while m_view is still set. The carried fraction is left alone, as BeginDrag zeroes
  // it.
  if (m_view) m_view->Render(false);
  m_view = nullptr;
  m_interactor = nullptr;
  m_renderer = nullptr;
}
