/*
 * Runs one view of a layout from its creation in a host window to its release. Create makes both
 * renderers on the surface's render window and sets m_created last; until then the rectangle
 * methods and Render refuse. Sizing, zooming and fitting share m_fitScale, m_zoom and the common
 * size: the parallel scale is the product of the first two, and the common size says how much of
 * the rectangle the image uses. These methods set up the cameras and mark the view, while Render
 * draws, after an Update when the data changed.
 */
#include "visu/pipelines/PipelineWnd.h"

#include <vtkActor2D.h>
#include <vtkCamera.h>
#include <vtkImageData.h>
#include <vtkOutlineSource.h>
#include <vtkPolyDataMapper2D.h>
#include <vtkProperty2D.h>
#include <vtkRenderWindow.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>

#include <cmath>

#include "visu/pipelines/Annotations.h"
#include "visu/pipelines/FrameScheduler.h"
#include "visu/pipelines/ViewServices.h"
#include "visu/pipelines/VertexBufferTable.h"
#include "visu/pipelines/ViewWindow.h"

ViewDisplaySettings& ViewDisplaySettings::Get() {
  static ViewDisplaySettings settings;
  return settings;
}

// Fits the height, or the width when the image is relatively wider than the viewport; for positive
// sizes the first two branches agree with the aspect test. For a 600 x 300 image in 500 x 400
// pixels the width decides: 600 * 400 / 500 = 480 units of visible height, and with margin 480 *
// 502 / 500 / 2 = 240.96.
double ComputeFitParallelScale(double W, double H, int w, int h, bool margin) {
  const double imageAspect = H != 0 ? W / H : 0;
  const double viewAspect = h != 0 ? static_cast<double>(w) / h : 0;
  bool fitWidth;
  if (W <= w && h <= H)
    fitWidth = false;
  else if (W > w && H <= h)
    fitWidth = true;
  else
    fitWidth = viewAspect < imageAspect;
  const double m = fitWidth ? (w != 0 ? W * h / w : 0) : H;
  if (!margin) return m * 0.5;
  if (fitWidth) return w != 0 ? m * (w + 2) / w * 0.5 : 0;
  return h != 0 ? m * (h + 2) / h * 0.5 : 0;
}

CPipelineWnd::CPipelineWnd() = default;

// The window and interactor come from the surface, so all work on them precedes m_surface.reset().
// The scheduler is told first, as a deferred render may still name this view.
CPipelineWnd::~CPipelineWnd() {
  CFrameScheduler::Get().Forget(this);
  if (m_active && m_visuManager && m_visuManager->GetActivePipelineWnd() == this)
    m_visuManager->SetActivePipelineWnd(nullptr);
  if (m_renderWindow) {
    // The renderers' props release their buffers one by one.
    ForgetVertexBuffers(m_renderWindow);
    if (m_renderer) m_renderWindow->RemoveRenderer(m_renderer);
    if (m_overlayRenderer) m_renderWindow->RemoveRenderer(m_overlayRenderer);
  }
  if (m_interactor) m_interactor->SetInteractorStyle(nullptr);
  m_surface.reset();
  if (m_renderer) m_renderer->Delete();
  if (m_overlayRenderer) m_overlayRenderer->Delete();
  if (m_frameSource) m_frameSource->Delete();
  if (m_frameMapper) m_frameMapper->Delete();
  if (m_frameActor) m_frameActor->Delete();
  if (m_annotations) m_annotations->Delete();
}

bool CPipelineWnd::Create(int pipelineType, IViewWindow* parent, bool placeInParent, float posX,
                          float posY, float sizeX, float sizeY, bool showCutPlanes,
                          bool sliceMakerMode) {
  if (!parent || sizeX == 0 || sizeY == 0) return false;
  m_pipelineType = pipelineType;
  m_surface = parent->CreateSurface();
  // A failure from here on leaves m_created false and the objects made so far in their members,
  // where the destructor releases them.
  if (!m_surface || !m_surface->GetRenderWindow()) return false;
  m_renderer = vtkRenderer::New();
  m_renderWindow = m_surface->GetRenderWindow();
  m_renderWindow->AddRenderer(m_renderer);
  m_interactor = m_surface->GetInteractor();
  if (!m_interactor) return false;
  m_overlayRenderer = vtkRenderer::New();
  m_overlayRenderer->InteractiveOff();
  m_renderWindow->AddRenderer(m_overlayRenderer);
  m_renderWindow->SetNumberOfLayers(2);
  m_renderer->SetLayer(0);
  m_overlayRenderer->SetLayer(1);
  m_frameSource = vtkOutlineSource::New();
  m_frameMapper = vtkPolyDataMapper2D::New();
  m_frameMapper->SetInputConnection(m_frameSource->GetOutputPort());
  m_frameActor = vtkActor2D::New();
  m_frameActor->SetMapper(m_frameMapper);
  m_frameActor->PickableOff();
  SetFrameColor(ViewDisplaySettings::Get().frameColor2D);
  m_overlayRenderer->AddActor2D(m_frameActor);
  m_parentWindow = parent;
  m_placeInParent = placeInParent;
  m_posX = posX;
  m_posY = posY;
  m_sizeX = sizeX;
  m_sizeY = sizeY;
  m_showCutPlanes = m_showCutPlanesCopy = showCutPlanes;
  m_sliceMakerMode = sliceMakerMode;
  m_created = true;
  return true;
}

void CPipelineWnd::SetFrameColor(const double* rgb) {
  if (m_frameActor) m_frameActor->GetProperty()->SetColor(rgb[0], rgb[1], rgb[2]);
}

bool CPipelineWnd::GetViewportRect(int& x, int& y, int& width, int& height) const {
  if (!m_created) return false;
  int cx = 0, cy = 0, W = 0, H = 0;
  if (m_parentWindow) m_parentWindow->GetClientRect(cx, cy, W, H);
  if (!m_placeInParent) {
    x = cx;
    y = cy;
    width = W;
    height = H;
    return true;
  }
  if (W == 0 || H == 0) return false;
  // Both edges are truncated and the size is their difference, so views whose fractions meet share
  // an edge without a gap. With W = 1001 a left half ends at 500 and the right half starts there
  // and is 501 wide; truncating each width alone would lose a column.
  x = static_cast<int>(W * m_posX);
  width = static_cast<int>((m_sizeX + m_posX) * W) - x;
  y = static_cast<int>(H * m_posY);
  height = static_cast<int>((m_sizeY + m_posY) * H) - y;
  return true;
}

bool CPipelineWnd::GetLayoutRect(int& x, int& y, int& width, int& height) const {
  if (!GetViewportRect(x, y, width, height)) return false;
  int left = 0, top = 0;
  if (m_parentWindow) m_parentWindow->GetPlacement(left, top);
  x += left;
  y += top;
  return true;
}

// The visible height is twice the parallel scale. With 512 pixels and a fit scale of 256, zoom 1
// gives 1 pixel per unit and zoom 0.5 gives 2, so a smaller factor magnifies.
double CPipelineWnd::GetPixelsPerUnit() const {
  if (m_fitScale == 0 || m_zoom == 0) return 0;
  return m_commonHeight / (m_zoom * m_fitScale * 2);
}

void CPipelineWnd::SyncOverlayCamera() {
  if (!m_renderer || !m_overlayRenderer) return;
  vtkCamera* a = m_renderer->GetActiveCamera();
  vtkCamera* b = m_overlayRenderer->GetActiveCamera();
  b->SetPosition(a->GetPosition());
  b->SetFocalPoint(a->GetFocalPoint());
  b->SetViewUp(a->GetViewUp());
  b->SetParallelProjection(a->GetParallelProjection());
  b->SetParallelScale(a->GetParallelScale());
  // The overlay's outlines lie in the image's plane: a camera farther than the default far plane
  // (a large image seen whole) would clip them away.
  b->SetClippingRange(a->GetClippingRange());
}

bool CPipelineWnd::UpdateSize() {
  // SetFrameState(1) has shrunk the surface to nothing; giving it a rectangle here would bring it
  // back.
  if (m_frameState == 1) return true;
  int x, y, width, height;
  if (!GetViewportRect(x, y, width, height)) return false;
  if (width <= 0 || height <= 0) return false;
  vtkCamera* camera = m_renderer->GetActiveCamera();
  if (camera->GetParallelProjection()) {
    m_surface->SetRect(x, y, width, height);
    if (m_commonWidth <= 0 || m_commonHeight <= 0) {
      m_commonWidth = width;
      m_commonHeight = height;
    }
    // The image takes only the common part of the rectangle, at most all of it: a common width of
    // 400 in a view 600 wide gives a viewport fraction of 0.667.
    const double vx = std::min(1.0, static_cast<double>(m_commonWidth) / width);
    const double vy = std::min(1.0, static_cast<double>(m_commonHeight) / height);
    m_renderer->SetViewport(0, 0, vx, vy);
    m_overlayRenderer->SetViewport(0, 0, vx, vy);
    m_frameSource->SetBounds(0, m_commonWidth - 1, 0, m_commonHeight - 1, 0, 0);
    // At zoom 1 half the height means one unit per pixel when the common height equals the view's:
    // 400 pixels give scale 200, thus 400 units. The quarter scale shows 200 units, two pixels
    // each.
    if (m_autoParallelScale) m_fitScale = height * (m_quarterScale ? 0.25 : 0.5);
    camera->SetParallelScale(m_fitScale * m_zoom);
    m_overlayRenderer->GetActiveCamera()->SetParallelScale(m_fitScale * m_zoom);
    if (m_annotations && m_fitScale != 0 && m_zoom != 0)
      m_annotations->SetZoomValue(GetPixelsPerUnit());
  } else {
    m_surface->SetRect(x, y, width, height);
    m_frameSource->SetBounds(0, width - 1, 0, height - 1, 0, 0);
    camera->SetUseHorizontalViewAngle(static_cast<double>(height) / width >= 1.0);
  }
  m_needsRender = true;
  return true;
}

bool CPipelineWnd::SetZoom(double factor) {
  if (factor == 0) return false;
  if (!m_renderer) return false;
  vtkCamera* camera = m_renderer->GetActiveCamera();
  if (!camera->GetParallelProjection()) return true;
  if (m_fitScale == 0) return false;
  if (std::fabs(factor - 1.0) < 0.001) factor = 1.0;
  const double ppu = m_commonHeight / (factor * m_fitScale * 2);
  const ViewDisplaySettings& s = ViewDisplaySettings::Get();
  // Each direction is checked against its own limit, so a view beyond one limit can still zoom
  // back. From zoom 1 with common height 400, fit scale 200 and the default limits, factor 5 gives
  // 0.2 and passes, while 6 gives 0.167 and is refused.
  if (factor > m_zoom) {
    if (ppu < s.minPixelsPerUnit) return false;
  } else if (ppu > s.maxPixelsPerUnit) {
    return false;
  }
  m_zoom = factor;
  camera->SetParallelScale(m_fitScale * m_zoom);
  m_overlayRenderer->GetActiveCamera()->SetParallelScale(m_fitScale * m_zoom);
  if (m_annotations) m_annotations->SetZoomValue(ppu);
  m_needsRender = true;
  return true;
}

void CPipelineWnd::GetImageExtentSize(double& width, double& height) const {
  width = height = 0;
  if (!m_input) return;
  int dims[3];
  double spacing[3];
  m_input->GetDimensions(dims);
  m_input->GetSpacing(spacing);
  width = dims[0] * spacing[0];
  height = dims[1] * spacing[1];
}

void CPipelineWnd::FitToView() {
  int x, y, w, h;
  if (!GetViewportRect(x, y, w, h)) return;
  double W, H;
  GetImageExtentSize(W, H);
  const double scale = ComputeFitParallelScale(W, H, w, h, true);
  m_commonWidth = w;
  m_commonHeight = h;
  if (scale != m_fitScale) {
    m_fitScale = scale;
    UpdateSize();
  }
}

int CPipelineWnd::Render(bool force) {
  if (!m_created) return 0;
  if ((force || m_needsRender || m_needsUpdate || m_inputChanged) &&
      CFrameScheduler::Get().Defer(this, force))
    return 1;
  int result = 1;
  if (m_needsUpdate || m_inputChanged) result = Update(false) ? 1 : 0;
  if (!m_renderWindow) return result;
  // The data is brought up to date but not drawn; m_needsRender stays set for when the view is
  // shown again.
  if (m_frameState == 1) return 1;
  if (!m_needsRender && !force) return 1;
  m_renderWindow->Render();
  m_needsRender = false;
  return 1;
}

bool CPipelineWnd::SetInputVolume(IViewVolume* volume) {
  // The same pointer is no change: a volume altered in place needs SetNeedsUpdate instead.
  if (volume == m_volume) return true;
  m_volume = volume;
  m_inputChanged = true;
  m_needsUpdate = true;
  return InitPipelineData();
}

bool CPipelineWnd::SetFrameState(int state) {
  if (state < 0 || state > 2) return false;
  if (state == m_frameState) return true;
  m_frameState = state;
  if (state == 0) {
    if (m_renderWindow) m_renderWindow->SetInAbortCheck(0);
    SetFrameColor(ViewDisplaySettings::Get().frameColor2D);
    UpdateSize();
  } else if (state == 1) {
    if (m_surface) m_surface->SetRect(0, 0, 0, 0);
    // vtkRenderWindow::Render returns at once while this flag is set, so direct renders of the
    // window draw nothing either.
    if (m_renderWindow) m_renderWindow->SetInAbortCheck(1);
  } else {
    SetFrameColor(ViewDisplaySettings::Get().splitFrameColor);
  }
  return true;
}

void CPipelineWnd::SetFocus() {
  if (m_surface) m_surface->SetFocus();
}

void CPipelineWnd::StartInteraction() {
  if (m_renderWindow) m_renderWindow->SetDesiredUpdateRate(30);
}

void CPipelineWnd::EndInteraction() {
  // While the hand moves the view stays light: its still frame comes when the hand rests.
  if (CFrameScheduler::Get().HoldStill(this)) return;
  // A rate of 0.001 allows about 1000 seconds a frame, so quality is not cut for speed.
  if (m_renderWindow) m_renderWindow->SetDesiredUpdateRate(0.001);
}

void CPipelineWnd::ShowAnnotations(bool visible) {
  if (m_annotations) m_annotations->SetVisibility(visible);
  m_needsRender = true;
}
