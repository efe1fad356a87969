#include <vtk_glew.h>  // before any GL header

#include "gui/canvas/VtkGLPanel.h"

#include <vtkCallbackCommand.h>
#include <vtkCommand.h>
#include <vtkGenericOpenGLRenderWindow.h>
#include <vtkGenericRenderWindowInteractor.h>
#include <vtkNew.h>
#include <vtkOpenGLState.h>
#include <vtkRenderer.h>
#include <vtkRendererCollection.h>
#include <vtkSmartPointer.h>
#include <vtkUnsignedCharArray.h>

#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/textentry.h>
#include <wx/timer.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#include <algorithm>
#include <chrono>
#include <optional>

#include "gui/canvas/GlShareGroup.h"
#include "gui/canvas/GlxCurrent.h"
#include "gui/canvas/HeldFirstFrames.h"
#include "gui/canvas/PendingInput.h"
#include "image/ZDDebuggerString.h"
#include "visu/core/VisuGuiThread.h"
#include "visu/pipelines/FrameScheduler.h"
#include "vtkext/InteractorEvents.h"

struct VtkGLPanel::Vtk {
  vtkSmartPointer<vtkGenericOpenGLRenderWindow> window;
  vtkSmartPointer<vtkGenericRenderWindowInteractor> interactor;
  vtkSmartPointer<vtkCallbackCommand> callback;
};

namespace {

// How many PaintsLater live, whether the paints put off are asked for again once the events
// waiting are handled, and the canvases whose paints were put off.
int g_paintsLater = 0;
bool g_paintsPosted = false;
std::vector<wxWeakRef<VtkGLPanel>>& PaintsPutOff() {
  static std::vector<wxWeakRef<VtkGLPanel>> panels;
  return panels;
}

// The canvases given a new size whose X windows the toolkit has not placed at it yet, and the
// views' frames held back meanwhile (a batch of changes, opened at the first of them): a frame
// drawn before would go to the window at its old size and place (the X server then keeps its
// corner or clears it), and so would the last picture.
std::vector<wxWeakRef<VtkGLPanel>>& Unplaced() {
  static std::vector<wxWeakRef<VtkGLPanel>> panels;
  return panels;
}
// (Not a static object: one left open at the end of the program must not be closed by a static
// destructor, after the scheduler has gone.)
CFrameScheduler::Batch* g_placing = nullptr;
std::chrono::steady_clock::time_point g_placingSince;
// How long the frames wait for the windows at most (a window the toolkit never places at its
// size); how often they are looked at meanwhile.
constexpr int kLongestPlacingMs = 500;
constexpr int kPlacingCheckMs = 2;

void PaintPutOff() {
  g_paintsPosted = false;
  std::vector<wxWeakRef<VtkGLPanel>> panels;
  panels.swap(PaintsPutOff());
  for (const wxWeakRef<VtkGLPanel>& panel : panels)
    if (panel) panel->wxGLCanvas::Refresh(false);
}

// The canvases' paints put off are asked for again once no PaintsLater lives and the windows are
// placed.
void PostPaintPutOff() {
  if (g_paintsLater > 0 || g_paintsPosted || g_placing != nullptr || PaintsPutOff().empty()) return;
  // The canvases are painted once the toolkit has painted the rest of the window at its new
  // layout (the window's own paint follows the size allocation): their first paint at a new
  // size draws the views, which would hold the window's other parts back meanwhile.
  if (!wxTheApp) {
    PaintPutOff();
    return;
  }
  g_paintsPosted = true;
  wxTheApp->CallAfter(&PaintPutOff);
}

// How many canvases live: the application's key hook is bound while there is one.
int g_panels = 0;

const int* CanvasAttributes() {
  static const int kAttributes[] = {WX_GL_RGBA, WX_GL_DOUBLEBUFFER, WX_GL_DEPTH_SIZE, 24, 0};
  return kAttributes;
}

}  // namespace

VtkGLPanel::VtkGLPanel(wxWindow* parent, wxWindowID id, const wxString& name)
    : wxGLCanvas(parent, id, CanvasAttributes(), wxDefaultPosition, wxDefaultSize,
                 wxWANTS_CHARS | wxFULL_REPAINT_ON_RESIZE, name),
      m_vtk(new Vtk) {
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  // The canvas draws with the other canvases' context, and its render window with the programs
  // they compiled.
  m_group = GlShareGroup::Join(this);
  m_context = m_group->GetContext();
  if (!m_context) {
    ZDDebuggerString(__FILE__, __LINE__, "VtkGLPanel")("no shared GL context: the canvas has its own");
    m_ownContext.reset(new wxGLContext(this));
    m_context = m_ownContext.get();
  }
  m_vtk->window = m_group->CreateRenderWindow(!m_ownContext);
  m_vtk->window->SetReadyForRendering(false);
  m_vtk->window->SetMultiSamples(0);
  m_vtk->interactor = vtkSmartPointer<vtkGenericRenderWindowInteractor>::New();
  m_vtk->interactor->SetRenderWindow(m_vtk->window);
  m_vtk->interactor->EnableRenderOff();  // the canvas paints through Render()

  m_vtk->callback = vtkSmartPointer<vtkCallbackCommand>::New();
  m_vtk->callback->SetClientData(this);
  m_vtk->callback->SetCallback(&VtkGLPanel::OnVtkEvent);
  for (unsigned long id : {vtkCommand::WindowMakeCurrentEvent, vtkCommand::WindowIsCurrentEvent,
                           vtkCommand::WindowFrameEvent, vtkCommand::WindowSupportsOpenGLEvent,
                           vtkCommand::WindowIsDirectEvent, vtkCommand::StartEvent,
                           vtkCommand::EndEvent})
    m_vtk->window->AddObserver(id, m_vtk->callback);
  for (unsigned long id : {vtkCommand::CreateTimerEvent, vtkCommand::DestroyTimerEvent,
                           vtkCommand::RenderEvent})
    m_vtk->interactor->AddObserver(id, m_vtk->callback);
  m_timer.reset(new wxTimer(this));

  Bind(wxEVT_PAINT, &VtkGLPanel::OnPaint, this);
  Bind(wxEVT_SIZE, &VtkGLPanel::OnSize, this);
  Bind(wxEVT_ERASE_BACKGROUND, &VtkGLPanel::OnEraseBackground, this);
  for (const wxEventTypeTag<wxMouseEvent>& type :
       {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK, wxEVT_MIDDLE_DOWN, wxEVT_MIDDLE_UP,
        wxEVT_MIDDLE_DCLICK, wxEVT_RIGHT_DOWN, wxEVT_RIGHT_UP, wxEVT_RIGHT_DCLICK, wxEVT_MOTION,
        wxEVT_MOUSEWHEEL, wxEVT_ENTER_WINDOW, wxEVT_LEAVE_WINDOW})
    Bind(type, &VtkGLPanel::OnMouse, this);
  Bind(wxEVT_KEY_DOWN, &VtkGLPanel::OnKeyDown, this);
  Bind(wxEVT_KEY_UP, &VtkGLPanel::OnKeyUp, this);
  Bind(wxEVT_CHAR, &VtkGLPanel::OnChar, this);
  Bind(wxEVT_MOUSE_CAPTURE_LOST, &VtkGLPanel::OnMouseCaptureLost, this);
  Bind(wxEVT_TIMER, &VtkGLPanel::OnTimer, this);
  if (g_panels++ == 0 && wxTheApp) wxTheApp->Bind(wxEVT_CHAR_HOOK, &VtkGLPanel::OnApplicationCharHook);
  // A drag paused with its button held keeps the views at their interactive quality.
  CFrameScheduler::Get().SetHandHeldTest(
      [] { return wxGetMouseState().ButtonIsDown(wxMOUSE_BTN_ANY); });
  // A still frame waits for the input that its views' windows ask to stop it: the two agree,
  // or the pointer passing over the views would begin and stop the still frame over and over.
  CFrameScheduler::Get().SetInputPendingTest([] { return Voruzo::UserInputPending(); });
  // A still frame holds the window for a tenth of a second at most: a large 3D view's is drawn
  // in bands, the events that come meanwhile handled between them.
  CFrameScheduler::Get().SetStillBandTime(100);
}

VtkGLPanel::~VtkGLPanel() {
  if (--g_panels == 0 && wxTheApp) wxTheApp->Unbind(wxEVT_CHAR_HOOK, &VtkGLPanel::OnApplicationCharHook);
  m_timer->Stop();
  if (HasCapture()) ReleaseMouse();
  // The GL resources go with the context current on this canvas's window, also when the canvas
  // is hidden (a dialog is hidden before it is destroyed), while the window's record of the
  // context's state is right: released later, they would leave objects behind in the context.
  const bool current = m_initialized && MakeContextCurrent();
  if (current) m_vtk->window->Finalize();
  // The group's programs go with its last canvas, in its context (the group's contexts go then).
  if (current && !m_ownContext && m_group.use_count() == 1) m_group->ReleasePrograms();
  m_vtk->window->SetReadyForRendering(false);
  // VTK releases them once more when its window goes: with no context current that touches no
  // other canvas's objects (every canvas makes the context current on its window before it draws).
  Voruzo::ReleaseGlxCurrent(m_glDisplay);
  Voruzo::DestroyGlxWindow(m_glDisplay, m_glxWindow);
  m_vtk->window->RemoveObserver(m_vtk->callback);
  m_vtk->interactor->RemoveObserver(m_vtk->callback);
  m_vtk->interactor->SetRenderWindow(nullptr);
  m_vtk->callback->SetClientData(nullptr);
}

vtkGenericOpenGLRenderWindow* VtkGLPanel::GetRenderWindow() const { return m_vtk->window; }
vtkRenderWindowInteractor* VtkGLPanel::GetInteractor() const { return m_vtk->interactor; }

void VtkGLPanel::OnVtkEvent(vtkObject*, unsigned long eventId, void* clientData, void* callData) {
  auto* self = static_cast<VtkGLPanel*>(clientData);
  if (!self) return;
  switch (eventId) {
    case vtkCommand::WindowMakeCurrentEvent:
      self->MakeContextCurrent();
      break;
    case vtkCommand::WindowIsCurrentEvent:
      // VTK renders only when this says yes: a view whose context could not be made current
      // must not draw with another view's.
      *static_cast<bool*>(callData) = self->IsContextCurrent();
      break;
    case vtkCommand::WindowFrameEvent:
      // A held frame stays in the back buffer (and in the window's own framebuffer). A render
      // that swaps no buffers (a picker's selection passes, drawn in ids on black) left nothing
      // in the back buffer to show.
      if (self->IsShownOnScreen() && !self->m_held && self->m_vtk->window->GetSwapBuffers())
        self->SwapBuffers();
      break;
    case vtkCommand::WindowSupportsOpenGLEvent:
      *static_cast<int*>(callData) = 1;
      break;
    case vtkCommand::WindowIsDirectEvent:
      *static_cast<int*>(callData) = 1;
      break;
    case vtkCommand::StartEvent:
      self->m_frameKept = false;
      self->m_pictureKept = false;
      self->m_pictureShownAt[0] = self->m_pictureShownAt[1] = 0;
      break;
    case vtkCommand::EndEvent:
      // A frame drawn on the canvas's window is kept; one drawn nowhere (hidden, no context)
      // leaves nothing to show again, and neither does a picker's selection pass: it overwrote
      // the window's render buffer, which showing the kept frame copies, with ids on black.
      self->m_frameKept = self->IsShownOnScreen() && self->IsContextCurrent() &&
                          !self->m_vtk->window->GetAbortRender() &&
                          self->m_vtk->window->GetSwapBuffers();
      self->m_pictureKept = self->m_frameKept;
      self->m_keptSize[0] = self->m_vtk->window->GetSize()[0];
      self->m_keptSize[1] = self->m_vtk->window->GetSize()[1];
      if (self->m_held && self->m_frameKept) self->m_held->Drawn(self);
      if (self->m_frameKept) self->KeepBackgroundUnderFrames();
      break;
    case vtkCommand::CreateTimerEvent:
      self->m_timer->Start(10, wxTIMER_ONE_SHOT);
      break;
    case vtkCommand::DestroyTimerEvent:
      self->m_timer->Stop();
      break;
    case vtkCommand::RenderEvent:
      self->Render();
      break;
    default:
      break;
  }
}

bool VtkGLPanel::MakeContextCurrent() {
  // The toolkit asserts for a canvas without its X window (not realized yet, or gone).
  if (!m_context || GetXWindow() == 0) return false;
  if (!m_glContext) {
    // The toolkit's context is made current once, on the shown canvas, to learn its GLX context.
    // Before the canvas was first shown it has no GL objects, and VTK does not draw in it.
    if (!IsShown() || !SetCurrent(*m_context)) return false;
    m_glContext = Voruzo::CurrentGlxContext();
    m_glDisplay = Voruzo::CurrentGlxDisplay();
  }
  // Made current here also while the canvas is hidden (the toolkit refuses a hidden canvas), as
  // VTK releases and draws a hidden view's GL objects too (the library draws every view, an
  // object leaves every view): they must go to this canvas's window, never to whichever one is
  // current.
  if (!Voruzo::MakeGlxCurrent(m_glDisplay, UpdateDrawable(), m_glContext)) return false;
  if (!m_ownContext) m_group->TakeContext(m_vtk->window);
  return true;
}

unsigned long VtkGLPanel::UpdateDrawable() {
  const unsigned long window = GetXWindow();
  if (!m_glDisplay || window == 0 || (m_glxWindow && m_glxWindowOf == window)) return Drawable();
  if (m_glxWindow) {
    if (Voruzo::IsGlxCurrent(m_glContext, m_glxWindow)) Voruzo::ReleaseGlxCurrent(m_glDisplay);
    Voruzo::DestroyGlxWindow(m_glDisplay, m_glxWindow);
  }
  m_glxWindow = Voruzo::CreateGlxWindow(m_glDisplay, GetGLXFBConfig(), window);
  m_glxWindowOf = window;
  return Drawable();
}

bool VtkGLPanel::IsContextCurrent() const {
  return m_glContext && GetXWindow() != 0 && Voruzo::IsGlxCurrent(m_glContext, Drawable());
}

bool VtkGLPanel::SwapBuffers() {
  if (!m_glxWindow || m_glxWindowOf != GetXWindow()) return wxGLCanvas::SwapBuffers();
  Voruzo::SwapGlxBuffers(m_glDisplay, m_glxWindow);
  return true;
}

bool VtkGLPanel::InitializeContext() {
  if (m_initialized) return true;
  if (!IsShownOnScreen()) return false;
  if (!MakeContextCurrent()) return false;
  const wxSize size = GetClientSize() * GetContentScaleFactor();
  m_vtk->window->SetSize(std::max(1, size.x), std::max(1, size.y));
  m_vtk->window->SetReadyForRendering(true);
  if (!m_vtk->window->InitializeFromCurrentContext()) {
    m_vtk->window->SetReadyForRendering(false);
    ZDDebuggerString(__FILE__, __LINE__, "VtkGLPanel")("OpenGL context could not be initialised");
    return false;
  }
  m_vtk->interactor->Initialize();
  m_vtk->interactor->SetSize(std::max(1, size.x), std::max(1, size.y));
  m_initialized = true;
  return true;
}

void VtkGLPanel::Render() {
  if (!m_initialized) {
    Refresh(false);
    return;
  }
  if (!IsShownOnScreen()) {
    // The scene changed while the canvas is hidden: shown again, it draws anew.
    m_frameKept = false;
    return;
  }
  MakeContextCurrent();
  m_vtk->window->Render();
}

void VtkGLPanel::Refresh(bool eraseBackground, const wxRect* rect) {
  m_frameKept = false;
  wxGLCanvas::Refresh(eraseBackground, rect);
}

VtkGLPanel::PaintsLater::PaintsLater() { ++g_paintsLater; }

VtkGLPanel::PaintsLater::~PaintsLater() {
  --g_paintsLater;
  PostPaintPutOff();
}

bool VtkGLPanel::ArePaintsPutOff() {
  return g_paintsLater > 0 || g_paintsPosted || g_placing != nullptr;
}

void VtkGLPanel::HoldFrames(std::shared_ptr<HeldFirstFrames> group) { m_held = std::move(group); }

void VtkGLPanel::ShowHeldFrames() {
  if (!m_held) return;
  m_held.reset();
  if (!m_initialized || !IsShownOnScreen()) return;
  if (!ShowKeptFrame()) Render();
}

void VtkGLPanel::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);  // validates the damaged region
  if (ArePaintsPutOff()) {
    std::vector<wxWeakRef<VtkGLPanel>>& panels = PaintsPutOff();
    if (std::find(panels.begin(), panels.end(), this) == panels.end()) panels.emplace_back(this);
    // Resized, the canvas's window shows the view's last picture meanwhile, which the X server
    // cleared where the window was exposed: as it was drawn, in the middle, until the frame at
    // the new size comes.
    const int* size = m_vtk->window->GetSize();
    if (size[0] != m_keptSize[0] || size[1] != m_keptSize[1]) ShowLastPicture();
    return;
  }
  if (!m_initialized) {
    InitializeForFirstFrame();
    return;
  }
  if (!ShowKeptFrame()) Render();
}

bool VtkGLPanel::InitializeForFirstFrame() {
  if (m_initialized) return true;
  if (!InitializeContext()) return false;
  // The canvas's first paint comes with its window's: the view's background at once, and the
  // scene once the window is on the screen, so that the window never waits, blank, for the
  // views' first frames (a dialog's controls, the main window's panels are drawn with it).
  ShowPictureAtSize();
  KeepBackgroundUnderFrames();
  RenderLater();
  return true;
}

bool VtkGLPanel::ShowKeptFrame() {
  if (!m_frameKept || !MakeContextCurrent()) return false;
  // The window's record of the GL state is made anew first: the other canvases drew with the
  // same context since.
  m_vtk->window->GetState()->Initialize(m_vtk->window);
  if (KeepsFrameAtSize()) {
    // The frame the window keeps, copied to the canvas and swapped in.
    m_vtk->window->Frame();
    return true;
  }
  // Resized: the views placed again draw now, as the paint at the new size asks for the canvas.
  // Their frames were marked as the size changed and would otherwise be drawn once the toolkit
  // has nothing else to do, which a window being maximised or restored puts off for seconds:
  // it lays its panes out and paints the whole window again several times over. The 3D view
  // draws its light frame (the size change is handled as a moving hand) and its still frame
  // once the size has rested.
  CFrameScheduler& scheduler = CFrameScheduler::Get();
  if (scheduler.MarkedCount() > 0 && !scheduler.IsBatchOpen()) {
    scheduler.DrawMarked();
    if (KeepsFrameAtSize()) return true;
    if (!m_frameKept || !MakeContextCurrent()) return false;
    m_vtk->window->GetState()->Initialize(m_vtk->window);
  }
  // Not drawn (the canvas is no view's, or its view had nothing to draw): the last frame as it
  // was drawn, in the middle, until a frame is drawn at the new size.
  ShowPictureAtSize();
  RenderLater();
  return true;
}

bool VtkGLPanel::ShowsLastPictureAtSize() const {
  const int* size = m_vtk->window->GetSize();
  return KeepsFrameAtSize() ||
         (size[0] == m_pictureShownAt[0] && size[1] == m_pictureShownAt[1]);
}

bool VtkGLPanel::KeepsFrameAtSize() const {
  const int* size = m_vtk->window->GetSize();
  return m_frameKept && size[0] == m_keptSize[0] && size[1] == m_keptSize[1];
}

void VtkGLPanel::GetBackground(double colour[3]) const {
  colour[0] = colour[1] = colour[2] = 0;
  vtkRendererCollection* renderers = m_vtk->window->GetRenderers();
  vtkCollectionSimpleIterator it;
  renderers->InitTraversal(it);
  while (vtkRenderer* renderer = renderers->GetNextRenderer(it))
    if (renderer->GetLayer() == 0) {
      renderer->GetBackground(colour);
      break;
    }
}

void VtkGLPanel::KeepBackgroundUnderFrames() {
  if (!m_glDisplay || GetXWindow() == 0) return;
  double colour[3];
  GetBackground(colour);
  if (std::equal(colour, colour + 3, m_windowBackground)) return;
  if (Voruzo::SetWindowBackground(m_glDisplay, GetXWindow(), colour))
    std::copy(colour, colour + 3, m_windowBackground);
}

void VtkGLPanel::ShowPictureAtSize() {
  double colour[3];
  GetBackground(colour);
  // At the size of the X window as it stands: one the toolkit has not placed at the canvas's
  // new size yet gets the picture at its old size, as it was.
  int size[2] = {m_vtk->window->GetSize()[0], m_vtk->window->GetSize()[1]};
  Voruzo::GetWindowSize(m_glDisplay, GetXWindow(), size[0], size[1]);
  vtkOpenGLState* state = m_vtk->window->GetState();
  state->PushFramebufferBindings();
  state->vtkglBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  state->vtkglDrawBuffer(GL_BACK);
  state->vtkglViewport(0, 0, size[0], size[1]);
  state->vtkglDisable(GL_SCISSOR_TEST);
  state->vtkglClearColor(colour[0], colour[1], colour[2], 1.0);
  state->vtkglClear(GL_COLOR_BUFFER_BIT);
  if (m_pictureKept) {
    // Pixel for pixel, its middle on the canvas's middle (the views keep their scene in the
    // middle as they grow or shrink), cut where the canvas is smaller.
    const int w = std::min(m_keptSize[0], size[0]), h = std::min(m_keptSize[1], size[1]);
    const int fromX = (m_keptSize[0] - w) / 2, fromY = (m_keptSize[1] - h) / 2;
    const int toX = (size[0] - w) / 2, toY = (size[1] - h) / 2;
    m_vtk->window->BlitDisplayFramebuffer(0, fromX, fromY, w, h, toX, toY, w, h,
                                          GL_COLOR_BUFFER_BIT, GL_NEAREST);
  }
  state->PopFramebufferBindings();
  if (IsShownOnScreen() && !m_held) {
    SwapBuffers();
    m_pictureShownAt[0] = size[0];
    m_pictureShownAt[1] = size[1];
  }
}

void VtkGLPanel::ShowLastPicture() {
  if (!m_initialized || !IsShownOnScreen() || m_held || !MakeContextCurrent()) return;
  // The window's record of the GL state is made anew first: the other canvases drew with the
  // same context since.
  m_vtk->window->GetState()->Initialize(m_vtk->window);
  ShowPictureAtSize();
}

bool VtkGLPanel::IsPlacedAtSize() const {
  int width = 0, height = 0;
  const int* size = m_vtk->window->GetSize();
  return !Voruzo::GetWindowSize(m_glDisplay, GetXWindow(), width, height) ||
         (width == size[0] && height == size[1]);
}

void VtkGLPanel::WaitForPlacement() {
  std::vector<wxWeakRef<VtkGLPanel>>& panels = Unplaced();
  if (std::find(panels.begin(), panels.end(), this) == panels.end()) panels.emplace_back(this);
  if (g_placing) return;
  // As for a moving hand: the 3D view's light frame first, its still frame once the size has
  // rested.
  g_placing = new CFrameScheduler::Batch(true);
  g_placingSince = std::chrono::steady_clock::now();
  PostToGuiThreadLater(kPlacingCheckMs, &VtkGLPanel::EndPlacementWhenPlaced);
}

void VtkGLPanel::EndPlacementWhenPlaced() {
  std::vector<wxWeakRef<VtkGLPanel>>& panels = Unplaced();
  const bool late = std::chrono::steady_clock::now() - g_placingSince >
                    std::chrono::milliseconds(kLongestPlacingMs);
  const bool placed = std::all_of(panels.begin(), panels.end(), [](VtkGLPanel* panel) {
    return !panel || !panel->IsShownOnScreen() || panel->IsPlacedAtSize();
  });
  if (!placed && !late) {
    PostToGuiThreadLater(kPlacingCheckMs, &VtkGLPanel::EndPlacementWhenPlaced);
    return;
  }
  std::vector<wxWeakRef<VtkGLPanel>> resized;
  resized.swap(panels);
  // Each shows its last picture at its new size (those whose window was exposed there meanwhile
  // show it already), then the views draw one after another: none of those waiting for its turn
  // shows the X server's clear or its old corner meanwhile.
  for (const wxWeakRef<VtkGLPanel>& panel : resized)
    if (panel && !panel->ShowsLastPictureAtSize()) panel->ShowLastPicture();
  delete g_placing;
  g_placing = nullptr;
  PostPaintPutOff();
}

void VtkGLPanel::RenderLater() {
  if (m_renderPosted) return;
  m_renderPosted = true;
  CallAfter([this] {
    m_renderPosted = false;
    // The views drew at the new size meanwhile (the layout places and draws them after a
    // size change): nothing is left to do.
    if (KeepsFrameAtSize()) return;
    Render();
  });
}

void VtkGLPanel::OnSize(wxSizeEvent& event) {
  const wxSize size = GetClientSize() * GetContentScaleFactor();
  const int w = std::max(1, size.x), h = std::max(1, size.y);
  m_vtk->window->SetSize(w, h);
  if (m_initialized) {
    if (IsShownOnScreen() && wxTheApp) WaitForPlacement();
    m_vtk->interactor->UpdateSize(w, h);
    // The views placed again draw once every size event waiting is handled, not once for each,
    // and as for a moving hand: the 3D view's light frame at once, its still frame once the
    // size has rested (a window being maximised changes size several times).
    CFrameScheduler::Batch batch(true);
    m_vtk->interactor->InvokeEvent(vtkCommand::ConfigureEvent, nullptr);
  }
  // Its paint at the new size draws the views marked, unless they drew first (its last picture
  // shown at the new size until they have).
  wxGLCanvas::Refresh(false);
  event.Skip();
}

void VtkGLPanel::OnEraseBackground(wxEraseEvent&) {}

void VtkGLPanel::SetEventInformation(const wxMouseEvent& event, int repeat) {
  const double scale = GetContentScaleFactor();
  m_vtk->interactor->SetEventInformationFlipY(static_cast<int>(event.GetX() * scale),
                                              static_cast<int>(event.GetY() * scale),
                                              event.ControlDown(), event.ShiftDown(), '\0',
                                              repeat, nullptr);
  m_vtk->interactor->SetAltKey(event.AltDown());
}

void VtkGLPanel::OnMouse(wxMouseEvent& event) {
  const wxEventType type = event.GetEventType();
  const bool press = type == wxEVT_LEFT_DOWN || type == wxEVT_MIDDLE_DOWN || type == wxEVT_RIGHT_DOWN ||
                     type == wxEVT_LEFT_DCLICK || type == wxEVT_MIDDLE_DCLICK || type == wxEVT_RIGHT_DCLICK;
  // A click gives the view the keyboard, also one that comes before the view's first frame.
  if (press) SetFocus();
  // A click or a notch that comes before the canvas's first paint (a page just shown, a case
  // just opened while the old pictures are held on the screen) is the view's all the same: the
  // canvas is made ready for it, as its first paint would, and the view handles it.
  if (!m_initialized && !InitializeForFirstFrame()) {
    event.Skip();
    return;
  }
  vtkGenericRenderWindowInteractor* in = m_vtk->interactor;
  if (press && !HasCapture()) CaptureMouse();
  // The second press of a double click raises the double-click event of its button instead of
  // a press (a middle one is a press again, with a repeat count of 1).
  if (type == wxEVT_LEFT_DCLICK || type == wxEVT_RIGHT_DCLICK) {
    const double scale = GetContentScaleFactor();
    VtkExtensionsAPI::RaiseDoubleClick(in, type == wxEVT_LEFT_DCLICK,
                                       static_cast<int>(event.GetX() * scale),
                                       static_cast<int>(event.GetY() * scale), event.ControlDown(),
                                       event.ShiftDown(), event.AltDown());
    return;
  }
  if ((type == wxEVT_LEFT_UP || type == wxEVT_MIDDLE_UP || type == wxEVT_RIGHT_UP) &&
      HasCapture() && !event.LeftIsDown() && !event.MiddleIsDown() && !event.RightIsDown())
    ReleaseMouse();

  SetEventInformation(event, type == wxEVT_MIDDLE_DCLICK ? 1 : 0);

  // A notch or a drag's move changes the scene: the views it concerns draw once it is handled,
  // so that the events behind it never wait for frames they would make stale.
  const bool handMoves =
      type == wxEVT_MOUSEWHEEL || (type == wxEVT_MOTION && event.ButtonIsDown(wxMOUSE_BTN_ANY));
  std::optional<CFrameScheduler::Batch> batch;
  if (handMoves) batch.emplace(true);

  if (type == wxEVT_LEFT_DOWN) in->InvokeEvent(vtkCommand::LeftButtonPressEvent, nullptr);
  else if (type == wxEVT_LEFT_UP) in->InvokeEvent(vtkCommand::LeftButtonReleaseEvent, nullptr);
  else if (type == wxEVT_MIDDLE_DOWN || type == wxEVT_MIDDLE_DCLICK)
    in->InvokeEvent(vtkCommand::MiddleButtonPressEvent, nullptr);
  else if (type == wxEVT_MIDDLE_UP) in->InvokeEvent(vtkCommand::MiddleButtonReleaseEvent, nullptr);
  else if (type == wxEVT_RIGHT_DOWN) in->InvokeEvent(vtkCommand::RightButtonPressEvent, nullptr);
  else if (type == wxEVT_RIGHT_UP) in->InvokeEvent(vtkCommand::RightButtonReleaseEvent, nullptr);
  else if (type == wxEVT_MOTION) in->InvokeEvent(vtkCommand::MouseMoveEvent, nullptr);
  else if (type == wxEVT_ENTER_WINDOW) in->InvokeEvent(vtkCommand::EnterEvent, nullptr);
  else if (type == wxEVT_LEAVE_WINDOW) in->InvokeEvent(vtkCommand::LeaveEvent, nullptr);
  else if (type == wxEVT_MOUSEWHEEL) {
    in->InvokeEvent(event.GetWheelRotation() > 0 ? vtkCommand::MouseWheelForwardEvent
                                                 : vtkCommand::MouseWheelBackwardEvent,
                    nullptr);
  }
}

namespace {
char KeyCodeOf(const wxKeyEvent& event) {
  const int code = event.GetKeyCode();
  return (code > 0 && code < 128) ? static_cast<char>(code) : '\0';
}
}  // namespace

void VtkGLPanel::SendKey(const wxKeyEvent& event, unsigned long eventId) {
  if (!m_initialized) return;
  const wxPoint p = ScreenToClient(wxGetMousePosition());
  m_vtk->interactor->SetEventInformationFlipY(p.x, p.y, event.ControlDown(), event.ShiftDown(),
                                              KeyCodeOf(event), 0, nullptr);
  m_vtk->interactor->InvokeEvent(eventId, nullptr);
}

void VtkGLPanel::OnKeyDown(wxKeyEvent& event) {
  SendKey(event, vtkCommand::KeyPressEvent);
  // On to the application's key handlers, and to the character the key types.
  event.Skip();
}

void VtkGLPanel::PressKey(const wxKeyEvent& event) {
  SendKey(event, vtkCommand::KeyPressEvent);
  if (KeyCodeOf(event) != '\0') SendKey(event, vtkCommand::CharEvent);
}

void VtkGLPanel::OnApplicationCharHook(wxKeyEvent& event) {
  event.Skip();
  auto* target = dynamic_cast<wxWindow*>(event.GetEventObject());
  if (!target || dynamic_cast<VtkGLPanel*>(target)) return;
  // What is typed into a text field stays there, wherever the pointer rests.
  if (auto* entry = dynamic_cast<wxTextEntry*>(target); entry && entry->IsEditable()) return;
  // Pressed while a button is held (a drag), the key goes where it was sent.
  if (wxGetMouseState().ButtonIsDown(wxMOUSE_BTN_ANY)) return;
  auto* panel = dynamic_cast<VtkGLPanel*>(wxFindWindowAtPoint(wxGetMousePosition()));
  if (!panel || !panel->IsShownOnScreen() || !panel->IsEnabled()) return;
  // Only within one window: a dialog's keys stay the dialog's whatever lies under the pointer.
  if (wxGetTopLevelParent(panel) != wxGetTopLevelParent(target)) return;
  event.Skip(false);
  panel->SetFocus();
  panel->PressKey(event);
}

void VtkGLPanel::OnKeyUp(wxKeyEvent& event) {
  SendKey(event, vtkCommand::KeyReleaseEvent);
  event.Skip();
}

void VtkGLPanel::OnChar(wxKeyEvent& event) {
  SendKey(event, vtkCommand::CharEvent);
  // A key typed in a view is the view's: the toolkit moves the keyboard to no other control
  // for it (arrows, Tab) and presses no button.
}

void VtkGLPanel::OnMouseCaptureLost(wxMouseCaptureLostEvent&) {}

void VtkGLPanel::OnTimer(wxTimerEvent&) {
  if (m_initialized) m_vtk->interactor->InvokeEvent(vtkCommand::TimerEvent, nullptr);
}
