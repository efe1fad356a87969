/*
 * Turns mouse events over a 2D view into moves and turns of its cut lines and into drags of the
 * path window's boundaries. A press picks a drawn part with PickPart, and StartDrag records the
 * view, renderer and mouse point. Each mouse move then goes through Drag to the handler for that
 * part, and the release clears the state with Forget. While nothing is dragged, moves only choose
 * the cursor. Events taken here set the abort flag, which keeps them from the observers that come
 * after this one.
 */
#include "visu/interaction/CutPlanesCallback2D.h"

#include <algorithm>
#include <cmath>

#include <vtkActor.h>
#include <vtkActor2D.h>
#include <vtkCoordinate.h>
#include <vtkImageData.h>
#include <vtkMapper.h>
#include <vtkMatrix4x4.h>
#include <vtkNew.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper2D.h>
#include <vtkProperty2D.h>
#include <vtkRenderWindow.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>

#include "visu/core/CVisuManager.h"
#include "visu/core/CVisuVolume.h"
#include "visu/interaction/CutPlane.h"
#include "visu/interaction/CutPlaneOriented.h"
#include "visu/interaction/CutPlanes.h"
#include "visu/interaction/GeometryHelpers.h"
#include "visu/interaction/MarkerGlyphs.h"
#include "visu/interaction/Transform.h"
#include "visu/interaction/ViewAxes.h"
#include "visu/pipelines/Pipeline2D.h"
#include "visu/pipelines/VisuTypes.h"

namespace {

// The value is pi / 4, so the path tilt is limited to 45 degrees either way.
constexpr double kQuarterTurn = 0.7853981633974483;
// How close (pixels) the mouse must come to what is drawn of a cut line.
constexpr double kLineTolerance = 4.0;
// The discs at the cut-line ends (radius 6) and the rotation discs (radius 4, 18 pixels to
// the right of each end), with a little slack.
constexpr double kEndDiscRadius = 8.0;
constexpr double kRotationDiscRadius = 6.0;
constexpr double kRotationDiscOffset = 18.0;
// Ticks drawn at each end of a cut line that is not drawn across the whole view.
constexpr double kTickLength = 18.0;

// Projects the point on the line and clamps the foot to the segment. For the segment (0, 0) to (4,
// 0) and the point (5, 3), t is 1.25, clamped to 1, and the distance is that to the end, about
// 3.16. A segment of no length is measured from its first point.
double DistanceToSegment(const double p[2], const double a[3], const double b[3]) {
  const double dx = b[0] - a[0], dy = b[1] - a[1];
  const double length2 = dx * dx + dy * dy;
  double t = length2 > 0 ? ((p[0] - a[0]) * dx + (p[1] - a[1]) * dy) / length2 : 0.0;
  t = std::clamp(t, 0.0, 1.0);
  const double qx = a[0] + t * dx - p[0], qy = a[1] + t * dy - p[1];
  return std::sqrt(qx * qx + qy * qy);
}

double Distance(const double p[2], double x, double y) {
  return std::hypot(p[0] - x, p[1] - y);
}

// An actor without a mapper draws nothing, so it cannot be picked even when it is marked visible.
bool IsShown(vtkActor2D* actor) {
  return actor && actor->GetVisibility() && actor->GetMapper();
}

bool IsOrientedViewRow(int type) { return type >= PL_O1 && type <= PL_O3; }

// While an object is being created the left button places its points, also on a cut line.
bool CreatingObject(const CVisuManager* manager) {
  return manager && manager->GetAction() == e_Create && manager->GetMode() != e_None;
}

}  // namespace

CCutPlanesCallback2D* CCutPlanesCallback2D::New(CVisuManager* manager) {
  return Make<CCutPlanesCallback2D>(manager);
}

// A null manager leaves the cut planes and the end event null as well, which is why both are
// tested before use.
CCutPlanesCallback2D::CCutPlanesCallback2D(CVisuManager* manager)
    : CCutPlanesCallback(VisuCallbackKind::CutPlanes2D, manager),
      m_cutPlanes(manager ? manager->GetCutPlanes() : nullptr),
      m_endEvent(manager ? manager->GetEventMonitor() : nullptr) {}

CCutPlanesCallback2D::~CCutPlanesCallback2D() {
  // Gives back the marker's reference when the callback goes away in the middle of a rotation.
  RemoveCentreMarker();
}

void CCutPlanesCallback2D::HandleEvent(unsigned long eventId, void*) {
  switch (eventId) {
    case vtkCommand::LeftButtonPressEvent:
      Press();
      break;
    case vtkCommand::LeftButtonReleaseEvent:
      Release();
      break;
    case vtkCommand::RightButtonPressEvent:
      BoundaryPress();
      break;
    case vtkCommand::RightButtonReleaseEvent:
      BoundaryRelease();
      break;
    case vtkCommand::MouseMoveEvent:
      if (m_dragging)
        Drag();
      else
        Hover();
      break;
    default:
      break;
  }
}

void CCutPlanesCallback2D::OnEventFailed() {
  // A step that failed half way ends the drag as a release would, without raising anything.
  if (m_view) {
    m_view->SetCutLineHighlight(-1, false);
    // A right drag shows both boundary lines and a left drag one, so hiding both covers either
    // case.
    if (m_boundary >= 0) {
      m_view->ShowBoundaryLine(0, false);
      m_view->ShowBoundaryLine(1, false);
    }
  }
  if (m_dragging) HighlightOtherViews(false);
  // Needs m_view to take the actor off its renderer, so it must come before Forget.
  RemoveCentreMarker();
  if (m_renderer) m_renderer->InteractiveOff();
  Forget();
}

// Leaves out m_line and m_residual, which the next press sets before they are read, and m_cursor,
// which Hover needs in order to know that the default cursor has to be put back.
void CCutPlanesCallback2D::Forget() {
  m_dragging = m_rotating = m_rightDrag = false;
  m_boundary = -1;
  m_view = nullptr;
  m_interactor = nullptr;
  m_renderer = nullptr;
}

// The view and renderer may already be filled in when the result is false, for example with the
// mouse outside the viewport, so callers must go by the result.
bool CCutPlanesCallback2D::TakeView(CPipeline2D*& view, vtkRenderer*& renderer, int& x,
                                    int& y) {
  vtkRenderWindowInteractor* interactor = GetInteractor();
  if (!interactor) return false;
  view = dynamic_cast<CPipeline2D*>(ViewOfInteractor(interactor));
  renderer = view ? view->GetOverlayRenderer() : nullptr;
  if (!renderer) return false;
  x = interactor->GetEventPosition()[0];
  y = interactor->GetEventPosition()[1];
  return renderer->IsInViewport(x, y) != 0;
}

// The first hit wins, in the order boundary handles, rotation discs, cut lines. Where parts
// overlap, changing the order changes what a press takes hold of.
CCutPlanesCallback2D::Part CCutPlanesCallback2D::PickPart(CPipeline2D* view, vtkRenderer* renderer,
                                                          int x, int y, bool boundariesOnly) {
  if (!view || !renderer) return kNothing;
  // The cut lines are drawn in viewport pixels of the overlay renderer.
  const int* origin = renderer->GetOrigin();
  // Mouse positions count from the corner of the window: an event at (650, 200) in a viewport
  // starting at (600, 0) becomes (50, 200).
  const double p[2] = {double(x - origin[0]), double(y - origin[1])};

  // The path window's handles are the triangles at both ends of its lines, in the view's world;
  // they are small, so the mouse need only come near an end.
  for (int handle = 0; handle < 2; ++handle) {
    vtkProp* prop = view->GetBoundaryHandle(handle);
    if (!prop || !prop->GetVisibility()) continue;
    const double* b = prop->GetBounds();
    // VTK marks empty bounds with a minimum above the maximum; such a handle has nothing to aim
    // at.
    if (!b || b[0] > b[1]) continue;
    vtkNew<vtkCoordinate> corner;
    corner->SetCoordinateSystemToWorld();
    double ends[2][2];
    for (int k = 0; k < 2; ++k) {
      corner->SetValue(k == 0 ? b[0] : b[1], b[2], 0);
      const double* low = corner->GetComputedDoubleViewportValue(renderer);
      // The values are copied because the pointer leads into the coordinate object, and its next
      // computation overwrites them.
      ends[k][0] = low[0];
      ends[k][1] = low[1];
    }
    corner->SetValue(b[0], b[3], 0);
    const double* high = corner->GetComputedDoubleViewportValue(renderer);
    // The triangle's own size on screen, at least a few pixels to aim at.
    const double reach = std::max(kEndDiscRadius, std::fabs(high[1] - ends[0][1]));
    // The target is half way up the handle at either end. With its bottom at 100 and its top at
    // 112, the mouse may be up to 12 pixels from height 106; a handle 5 pixels high still gets a
    // reach of 8.
    const double middle = 0.5 * (ends[0][1] + high[1]);
    for (const auto& end : ends)
      if (Distance(p, end[0], middle) <= reach)
        return handle == 0 ? kFirstBoundary : kSecondBoundary;
  }
  // The right button only works on the boundaries, so its search ends here.
  if (boundariesOnly || !view->IsCutLineVisible()) return kNothing;

  // The rotation discs beside the line ends, then the lines as drawn (their end discs and
  // ticks, or the whole line), the horizontal line before the vertical one.
  for (int line = 0; line < 2; ++line) {
    if (!IsShown(view->GetRotationHandleActor(line))) continue;
    double a[3], b[3];
    if (!view->GetCutLineEnds(line, a, b)) continue;
    if (Distance(p, a[0] + kRotationDiscOffset, a[1]) <= kRotationDiscRadius ||
        Distance(p, b[0] + kRotationDiscOffset, b[1]) <= kRotationDiscRadius)
      return line == 0 ? kFirstRotation : kSecondRotation;
  }
  for (int line : {1, 0}) {
    if (!IsShown(view->GetCutLineActor(line))) continue;
    double a[3], b[3];
    if (!view->GetCutLineEnds(line, a, b)) continue;
    const double dx = b[0] - a[0], dy = b[1] - a[1];
    const double length = std::hypot(dx, dy);
    // Below one pixel the line has no usable direction, and the division by its length further
    // down needs it above zero.
    if (length < 1.0) continue;
    bool hit = Distance(p, a[0], a[1]) <= kEndDiscRadius || Distance(p, b[0], b[1]) <= kEndDiscRadius;
    // At 36 pixels or less the two ticks meet and cover the whole line, so it is tested as one
    // segment.
    if (!hit && (view->AreCutLinesFull() || length <= 2 * kTickLength)) {
      hit = DistanceToSegment(p, a, b) <= kLineTolerance;
    } else if (!hit) {
      // Only the ticks at both ends are drawn unless the view shows whole lines.
      const double ux = dx / length, uy = dy / length;
      const double a2[3] = {a[0] + ux * kTickLength, a[1] + uy * kTickLength, 0};
      const double b2[3] = {b[0] - ux * kTickLength, b[1] - uy * kTickLength, 0};
      hit = DistanceToSegment(p, a, a2) <= kLineTolerance ||
            DistanceToSegment(p, b2, b) <= kLineTolerance;
    }
    if (hit) return line == 0 ? kVerticalLine : kHorizontalLine;
  }
  return kNothing;
}

namespace {

int CursorOf(CCutPlanesCallback2D::Part part) {
  switch (part) {
    case CCutPlanesCallback2D::kVerticalLine: return kCursorResizeWE;
    case CCutPlanesCallback2D::kHorizontalLine: return kCursorResizeNS;
    case CCutPlanesCallback2D::kFirstRotation:
    case CCutPlanesCallback2D::kSecondRotation: return kCursorMove;
    case CCutPlanesCallback2D::kFirstBoundary:
    case CCutPlanesCallback2D::kSecondBoundary: return kCursorResizeNS;
    default: return kCursorDefault;
  }
}

}  // namespace

void CCutPlanesCallback2D::SetCursor(int cursor) {
  // Remembered even when there is no window, because Drag sets the same cursor again on each move.
  m_cursor = cursor;
  vtkRenderWindow* window = m_renderer ? m_renderer->GetRenderWindow() : nullptr;
  if (window) window->SetCurrentCursor(cursor);
}

void CCutPlanesCallback2D::CursorWorld(double out[2]) const {
  out[0] = out[1] = 0;
  if (!m_renderer || !m_interactor) return;
  const int* pos = m_interactor->GetEventPosition();
  m_renderer->SetDisplayPoint(pos[0], pos[1], 0);
  m_renderer->DisplayToWorld();
  const double* w = m_renderer->GetWorldPoint();
  // The point is homogeneous and has to be divided by its fourth component; a zero there is
  // replaced by 1 to avoid dividing by it.
  const double h = w[3] != 0 ? w[3] : 1.0;
  out[0] = w[0] / h;
  out[1] = w[1] / h;
}

void CCutPlanesCallback2D::Hover() {
  if (CreatingObject(m_manager)) return;
  CPipeline2D* view = nullptr;
  vtkRenderer* renderer = nullptr;
  int x = 0, y = 0;
  if (!TakeView(view, renderer, x, y)) return;
  const Part part = PickPart(view, renderer, x, y, false);
  const int cursor = CursorOf(part);
  // Stops the event over a part of ours, so that a later callback does not replace the cursor
  // chosen here.
  if (part != kNothing) SetAbortFlag(1);
  // Only a cursor of ours is put back: the other callbacks set their own on what they hover.
  if (cursor != kCursorDefault || m_cursor != kCursorDefault) {
    m_cursor = cursor;
    if (vtkRenderWindow* window = renderer->GetRenderWindow()) window->SetCurrentCursor(cursor);
  }
}

void CCutPlanesCallback2D::Press() {
  // A second button pressed during a drag is swallowed; otherwise it could start another drag over
  // the state of the first.
  if (m_dragging) {
    SetAbortFlag(1);
    return;
  }
  if (CreatingObject(m_manager)) return;
  CPipeline2D* view = nullptr;
  vtkRenderer* renderer = nullptr;
  int x = 0, y = 0;
  if (!TakeView(view, renderer, x, y)) return;
  const Part part = PickPart(view, renderer, x, y, false);
  switch (part) {
    case kVerticalLine:
    case kHorizontalLine:
    case kFirstRotation:
    case kSecondRotation:
      m_line = (part == kVerticalLine || part == kFirstRotation) ? 0 : 1;
      m_rotating = part == kFirstRotation || part == kSecondRotation;
      // A rotation concerns both lines, so -1 is passed in place of a single line number.
      view->SetCutLineHighlight(m_rotating ? -1 : m_line, true);
      break;
    case kFirstBoundary:
    case kSecondBoundary:
      m_boundary = part == kFirstBoundary ? 0 : 1;
      m_line = 1;
      view->ShowBoundaryLine(m_boundary, true);
      break;
    default:
      return;
  }
  // Must come before the marker and the cursor: ShowCentreMarker reads m_view and SetCursor reads
  // m_renderer, and both are set here.
  StartDrag(view, renderer, false);
  if (m_rotating && view->GetPipelineType() == PL_PANO) ShowCentreMarker();
  SetCursor(CursorOf(part));
  view->Render(true);
  if (m_boundary < 0 && m_manager) HighlightOtherViews(true);
}

void CCutPlanesCallback2D::Drag() {
  // The move is swallowed but the drag stays open until the button is released.
  if (!m_interactor || !m_renderer || !m_view || !m_cutPlanes) {
    SetAbortFlag(1);
    return;
  }
  CursorWorld(m_current);
  SetCursor(m_cursor);
  if (m_boundary >= 0) {
    // The boundary follows the absolute height of the mouse, not a step, so this branch can return
    // without updating m_previous.
    m_cutPlanes->DragCurvedBoundary(m_view, m_line, m_boundary, m_current[1], m_rightDrag);
    m_view->Render(true);
    SetAbortFlag(1);
    return;
  }
  if (m_rotating)
    Rotate();
  else if (IsOrientedViewRow(m_view->GetPipelineType()))
    TranslateOriented();
  else
    TranslateBySlices();
  // The next move is measured from here; without this, every step would count the whole way since
  // the press again.
  m_previous[0] = m_current[0];
  m_previous[1] = m_current[1];
  SetAbortFlag(1);
}

void CCutPlanesCallback2D::Rotate() {
  double angle = 0.0;
  if (m_view->GetPipelineType() == PL_PANO) {
    double centre[3];
    if (!m_cutPlanes->GetPanoRotationCentre(centre)) return;
    // The angle lies between the previous and the present mouse direction as seen from the centre,
    // so a mouse moving straight towards or away from the centre turns nothing.
    const double u[2] = {m_previous[0] - centre[0], m_previous[1] - centre[1]};
    const double v[2] = {m_current[0] - centre[0], m_current[1] - centre[1]};
    // The tilt is kept whole: beyond a quarter turn the sections would run along the arch.
    const double total = std::clamp(m_cutPlanes->GetPathAngle() + VisuGeometry::SignedAngle2D(u, v),
                                    -kQuarterTurn, kQuarterTurn);
    // Sets the whole tilt, not a step: at a tilt of 0.7, a further 0.2 is held at about 0.785.
    m_view->SetCutLinesAngle(total, true);
    angle = total;
  } else {
    double centre[3];
    if (!m_view->GetCutLinesCenter(centre)) return;
    const double u[2] = {m_previous[0] - centre[0], m_previous[1] - centre[1]};
    const double v[2] = {m_current[0] - centre[0], m_current[1] - centre[1]};
    angle = VisuGeometry::SignedAngle2D(u, v);
    m_view->RotateCutLines(angle, true);
  }
  if (vtkRenderWindow* window = m_renderer->GetRenderWindow()) window->Render();
  // The angle means different things by view, as RotateView expects: the whole tilt for the
  // panoramic view, the step since the last move for the others.
  m_cutPlanes->RotateView(m_view, m_line, angle);
}

void CCutPlanesCallback2D::TranslateOriented() {
  auto* oriented = dynamic_cast<CCutPlaneOriented*>(m_cutPlanes->GetCutPlane(kCutPlaneOriented));
  if (!oriented) return;
  double centre[3], d[2];
  if (!m_view->GetCutLinesCenter(centre) || !m_view->GetCutLineDirection(1 - m_line, true, d))
    return;
  // The dragged line goes through the mouse, along the other line.
  const double t = (m_current[0] - centre[0]) * d[0] + (m_current[1] - centre[1]) * d[1];
  // Only the motion along the other line counts. With the centre at (10, 10), direction (1, 0) and
  // the mouse at (14, 17), t is 4 and the point is (14, 10).
  double point[3] = {centre[0] + t * d[0], centre[1] + t * d[1], 0.0};
  if (CTransform* transform = m_view->GetViewTransform()) {
    // Kept inside the box the planes turn in, brought back along the line's way of travel.
    double world[3];
    if (transform->ViewToWorld(point, world)) {
      // The fourth component is 0 so that the matrix turns the direction without adding its
      // translation.
      const double d4[4] = {d[0], d[1], 0.0, 0.0};
      double dw[4];
      transform->GetMatrix()->MultiplyPoint(d4, dw);
      oriented->ClampToBox(world, dw);
      transform->WorldToView(world, point);
      point[2] = 0.0;
    }
  }
  // The line that is not dragged keeps passing through the old centre.
  const double kept[3] = {centre[0], centre[1], 0.0};
  if (m_line == 0)
    m_view->PlaceCutLinesThrough(point, kept);
  else
    m_view->PlaceCutLinesThrough(kept, point);
  // The plane gets the clamped point, the same one the line was drawn through, so the two agree.
  m_cutPlanes->HandleOrientedInteraction(m_view, m_line, point, true);
}

void CCutPlanesCallback2D::TranslateBySlices() {
  vtkImageData* image = m_view->GetInput();
  if (!image) return;
  const int i = m_line;
  double origin[3], spacing[3];
  image->GetOrigin(origin);
  image->GetSpacing(spacing);
  if (spacing[i] == 0) return;
  // The mouse travels in the view's world; the cut lines move by whole pixels of its image.
  m_residual += (m_current[i] - m_previous[i]) / spacing[i];
  // Cuts towards zero and leaves the rest for later moves. With spacing 0.5, a travel of 0.3 gives
  // 0.6 pixels and no step; the next 0.3 makes 1.2, which is one step with 0.2 left over.
  const double step = m_residual > 0 ? std::floor(m_residual) : std::ceil(m_residual);
  if (step == 0) return;
  double c[3];
  if (!m_view->GetCutLinesCenter(c)) return;
  int pixel[2];
  for (int k = 0; k < 2; ++k)
    pixel[k] = static_cast<int>(std::floor((c[k] - origin[k]) / spacing[k] + 0.5));
  // Kept for the test at the end, which finds out whether the line really moved.
  const int before = pixel[i];
  pixel[i] = static_cast<int>(std::floor(before + step + 0.5));
  double d[2];
  if (i == 1 && spacing[0] != 0 && m_view->GetCutLineDirection(0, true, d) && std::fabs(d[1]) > 1e-12) {
    // The crossing slides along line 0 to the new row: a tilted path line keeps its foot.
    const double x = c[0] + d[0] / d[1] * (origin[1] + pixel[1] * spacing[1] - c[1]);
    pixel[0] = static_cast<int>(std::floor((x - origin[0]) / spacing[0] + 0.5));
  }
  // When the view refuses the new crossing, the plane is not told and the residual is kept.
  if (!m_view->MoveCutLinesCenter(pixel[0], pixel[1], false)) return;
  // The value is a pixel of the shown image; for an orthogonal view, CCutPlaneOrtho converts it to
  // a volume index.
  m_cutPlanes->HandleInteraction(m_view, i, pixel[i], true);
  // A line held at the end of the image keeps the motion until the mouse comes back.
  double after[3];
  // The position is read back instead of assumed, and any change of pixel uses up the whole step.
  if (m_view->GetCutLinesCenter(after) &&
      static_cast<int>(std::floor((after[i] - origin[i]) / spacing[i] + 0.5)) != before)
    m_residual -= step;
}

void CCutPlanesCallback2D::Release() {
  if (!m_dragging) return;
  SetAbortFlag(1);
  // The left button going up does not end a drag held by the right one; BoundaryRelease does that.
  if (m_rightDrag) return;
  m_dragging = false;
  if (m_rotating) {
    // Done while m_view is still set, since the marker is taken off that view's renderer.
    RemoveCentreMarker();
    m_rotating = false;
  }
  if (m_view) {
    if (m_boundary < 0)
      m_view->SetCutLineHighlight(-1, false);
    else
      FinishBoundaryDrag(false);
    m_view->Render(false);
    if (m_manager) HighlightOtherViews(false);
  }
  Forget();
  if (m_endEvent) {
    // Raised after Forget, so that whoever responds finds no drag in progress.
    m_endEvent->Raise(VisuUtils::kEventMonitorInteractionEnded);
  }
}

void CCutPlanesCallback2D::BoundaryPress() {
  if (m_dragging) {
    SetAbortFlag(1);
    return;
  }
  CPipeline2D* view = nullptr;
  vtkRenderer* renderer = nullptr;
  int x = 0, y = 0;
  if (!TakeView(view, renderer, x, y)) return;
  const Part part = PickPart(view, renderer, x, y, true);
  if (part != kFirstBoundary && part != kSecondBoundary) return;
  m_boundary = part == kFirstBoundary ? 0 : 1;
  m_line = 1;
  StartDrag(view, renderer, true);
  // Both lines are shown because a right drag carries the window whole, whichever handle was
  // taken.
  view->ShowBoundaryLine(0, true);
  view->ShowBoundaryLine(1, true);
  SetCursor(kCursorResizeNS);
  view->Render(true);
}

void CCutPlanesCallback2D::StartDrag(CPipeline2D* view, vtkRenderer* renderer, bool rightDrag) {
  SetAbortFlag(1);
  m_dragging = true;
  m_rightDrag = rightDrag;
  m_view = view;
  m_renderer = renderer;
  m_interactor = GetInteractor();
  // The renderer and interactor must already be set, as CursorWorld gives (0, 0) without them.
  CursorWorld(m_current);
  m_previous[0] = m_current[0];
  m_previous[1] = m_current[1];
  // Drops the fraction of a pixel left from an earlier drag, which would otherwise make the first
  // step come too early or too late.
  m_residual = 0.0;
}

// Needs m_view, which both callers test. It reads m_boundary to pick the line to hide and clears
// it last, so it has to run before Forget.
void CCutPlanesCallback2D::FinishBoundaryDrag(bool bothLines) {
  for (int line = 0; line < 2; ++line)
    if (bothLines || line == m_boundary) m_view->ShowBoundaryLine(line, false);
  if (m_cutPlanes) m_cutPlanes->FinishCurvedBoundary(m_view, m_line, true);
  m_boundary = -1;
}

void CCutPlanesCallback2D::BoundaryRelease() {
  if (!m_dragging) return;
  SetAbortFlag(1);
  // Mirrors Release: the right button going up during a left drag is swallowed and the drag goes
  // on.
  if (!m_rightDrag) return;
  m_dragging = false;
  if (m_view && m_boundary >= 0) FinishBoundaryDrag(true);
  if (m_view) m_view->Render(false);
  Forget();
}

void CCutPlanesCallback2D::ShowCentreMarker() {
  // Removes an earlier marker first, so at most one exists and no reference is lost when the
  // pointer is overwritten.
  RemoveCentreMarker();
  double centre[3];
  if (!m_cutPlanes || !m_view || !m_cutPlanes->GetPanoRotationCentre(centre)) return;
  vtkNew<vtkPolyData> marker;
  if (!MakeGlyphMarker(marker, kMarkerOpenCircle, 8)) return;
  vtkNew<vtkPolyDataMapper2D> mapper;
  mapper->SetInputData(marker);
  // The reference from New belongs to this callback and is given back in RemoveCentreMarker; the
  // renderer holds its own.
  m_centreMarker = vtkActor2D::New();
  m_centreMarker->SetMapper(mapper);
  m_centreMarker->PickableOff();
  double rgb[3];
  GetPipelineTypeColor(PL_PATH, rgb);
  m_centreMarker->GetProperty()->SetColor(rgb);
  // Placed in world coordinates, so the marker stays on its point when the view is zoomed or
  // panned, while its glyph keeps its size in pixels.
  m_centreMarker->GetPositionCoordinate()->SetCoordinateSystemToWorld();
  m_centreMarker->GetPositionCoordinate()->SetValue(centre[0], centre[1], 0.0);
  m_view->GetOverlayRenderer()->AddActor2D(m_centreMarker);
}

void CCutPlanesCallback2D::RemoveCentreMarker() {
  if (!m_centreMarker) return;
  if (m_view && m_view->GetOverlayRenderer())
    m_view->GetOverlayRenderer()->RemoveActor2D(m_centreMarker);
  m_centreMarker->Delete();
  m_centreMarker = nullptr;
}

void CCutPlanesCallback2D::HighlightOtherViews(bool on) {
  if (!m_manager || !m_view) return;
  // The plane the dragged line stands for; a rotation concerns both.
  int kinds[2] = {0, 0};
  // The entry of a line that is not concerned stays 0, and the loop below skips kind 0, so it
  // matches nothing.
  for (int line = 0; line < 2; ++line)
    if (m_rotating || line == m_line) kinds[line] = GetPipelineTypeOfAxis(m_view, line);
  for (CPipelineWnd* other : m_manager->GetAllViews()) {
    auto* view = dynamic_cast<CPipeline2D*>(other);
    if (!view || view == m_view || !view->GetShowCutPlanes() || !view->GetInteractionFlag())
      continue;
    bool changed = false;
    for (int line = 0; line < 2; ++line) {
      const int kind = GetPipelineTypeOfAxis(view, line);
      if (kind == 0 || (kind != kinds[0] && kind != kinds[1])) continue;
      // A line already in the wanted state is left alone, which saves rendering views where
      // nothing changes.
      if (view->IsCutLineHighlighted(line) == on) continue;
      view->SetCutLineHighlight(line, on);
      changed = true;
    }
    if (changed) view->Render(false);
  }
  // The other views of the plane's family draw their cut lines across the whole view while the
  // line is held.
  const int plane = GetAxisOfPipelineType(m_view, m_line, true);
  // A negative axis means that the line stands for no plane, so there is no family to switch.
  if (plane >= 0) m_manager->SetFullCutLinesOf(m_view, plane, on);
}
