// A view window of the program: an OpenGL canvas of the toolkit hosting one VTK render window,
// with the canvas's mouse, wheel, key and size events forwarded to the VTK interactor (double
// clicks as VTK double-click events). It draws with the GL context the program's canvases share,
// and its render window with the shader programs they compiled.
#pragma once

#include <wx/glcanvas.h>

#include <memory>
#include <vector>

class GlShareGroup;
class HeldFirstFrames;
class vtkGenericOpenGLRenderWindow;
class vtkGenericRenderWindowInteractor;
class vtkObject;
class vtkRenderWindowInteractor;
class wxTimer;
class wxTimerEvent;

class VtkGLPanel : public wxGLCanvas {
 public:
  VtkGLPanel(wxWindow* parent, wxWindowID id = wxID_ANY, const wxString& name = "panel");
  ~VtkGLPanel() override;

  vtkGenericOpenGLRenderWindow* GetRenderWindow() const;
  vtkRenderWindowInteractor* GetInteractor() const;
  // Renders now when the window can draw, else at its first paint.
  void Render();
  bool IsInitialized() const { return m_initialized; }
  // A refresh asks for a new frame; a paint the system asks for (the canvas uncovered, shown
  // again, its parent repainted) shows the frame the window keeps, when it is still the scene's.
  void Refresh(bool eraseBackground = true, const wxRect* rect = nullptr) override;
  // The canvas draws as usual, but keeps its frames off the screen until the group shows them
  // (ShowHeldFrames): the screen shows what lay there before.
  void HoldFrames(std::shared_ptr<HeldFirstFrames> group);
  // Puts the frame the window keeps on the screen, and every frame after it.
  void ShowHeldFrames();
  bool HoldsFrames() const { return m_held != nullptr; }
  // Shows the back buffer of the window the canvas draws in.
  bool SwapBuffers() override;

  // While one lives, the canvases' paints are put off: each canvas painted meanwhile is painted
  // again once the last has gone and the events then waiting are handled. A window laying its
  // panes out for a new size (maximised, restored) does so within the toolkit's size allocation,
  // which paints the window over and over as its panes are placed and holds the window's other
  // parts (its status bar) where they were until it ends: the views draw once, at their new
  // sizes, once the layout is done and the rest of the window painted.
  class PaintsLater {
   public:
    PaintsLater();
    ~PaintsLater();
    PaintsLater(const PaintsLater&) = delete;
    PaintsLater& operator=(const PaintsLater&) = delete;
  };
  // Whether a paint now is put off (also while canvases given a new size wait for the toolkit to
  // place their windows at it: the views draw once it has).
  static bool ArePaintsPutOff();

 private:
  // The window tests read the front buffer back.
  friend struct VtkGLPanelTestAccess;
  void OnPaint(wxPaintEvent& event);
  void OnSize(wxSizeEvent& event);
  void OnEraseBackground(wxEraseEvent& event);
  void OnMouse(wxMouseEvent& event);
  void OnKeyDown(wxKeyEvent& event);
  void OnKeyUp(wxKeyEvent& event);
  void OnChar(wxKeyEvent& event);
  // A key pressed with the pointer over a canvas of the window whose keyboard another control
  // holds (a button, a list, not a text field being typed in) goes to that canvas, which takes
  // the keyboard, as the pointer's arrival would have given it; never to the control.
  static void OnApplicationCharHook(wxKeyEvent& event);
  // Hands a key press to the VTK interactor, with the character it types.
  void PressKey(const wxKeyEvent& event);
  // The key to the view's interactor as `eventId`, with the pointer's place (nothing before the
  // view's first frame).
  void SendKey(const wxKeyEvent& event, unsigned long eventId);
  void OnMouseCaptureLost(wxMouseCaptureLostEvent& event);
  void OnTimer(wxTimerEvent& event);

  bool InitializeContext();
  // What the first paint does: the context made ready, the background shown and the scene asked
  // for; false when the canvas cannot draw yet (not on the screen).
  bool InitializeForFirstFrame();
  // The colour of the bottom layer's first renderer, as the view's frame begins.
  void GetBackground(double colour[3]) const;
  // Fills the canvas with the view's background colour and puts the last frame drawn on it as it
  // was drawn (not stretched), its middle on the canvas's middle: a canvas given a new size shows
  // the view's last picture until its frame at that size comes. Only the colour while the window
  // keeps no frame.
  void ShowPictureAtSize();
  // ShowPictureAtSize from any state of the shared context (a paint, a task): what a canvas given
  // a new size shows until its view has drawn at it.
  void ShowLastPicture();
  // Holds the views' frames back until the toolkit has placed the canvas's window (and every
  // other canvas resized with it) at its new size; each then shows its last picture there, and
  // the views draw.
  void WaitForPlacement();
  static void EndPlacementWhenPlaced();
  // Whether the canvas's X window has the canvas's size on the X server (also when it cannot be
  // asked).
  bool IsPlacedAtSize() const;
  // Whether the canvas's window was given its frame drawn at its size, or its last picture at
  // that size since its last frame.
  bool ShowsLastPictureAtSize() const;
  // Gives the canvas's X window the view's background colour, which the X server paints where
  // the canvas grows before its frame comes (the toolkit's window background is a light grey).
  void KeepBackgroundUnderFrames();
  // Shows the frame the window keeps (at the new size as ShowPictureAtSize does, and a frame
  // asked for, when the size changed); false when it keeps none or its context cannot be made
  // current.
  bool ShowKeptFrame();
  // Draws once the events waiting are handled, unless a frame at the current size came first.
  void RenderLater();
  // Whether the window keeps a frame drawn at its current size.
  bool KeepsFrameAtSize() const;
  // Makes this canvas's context current on its window, also while the canvas is hidden; false
  // while the window has none, or while hidden before it was first made current.
  bool MakeContextCurrent();
  // Whether this canvas's context is the current one, on this canvas's window.
  bool IsContextCurrent() const;
  // The GL drawable of the canvas's X window, made once the context is known and again when the
  // toolkit gave the canvas a new X window (reparented); the X window itself when none was made.
  unsigned long UpdateDrawable();
  unsigned long Drawable() const { return m_glxWindow ? m_glxWindow : GetXWindow(); }
  void SetEventInformation(const wxMouseEvent& event, int repeat = 0);
  static void OnVtkEvent(vtkObject* caller, unsigned long eventId, void* clientData, void* callData);

  struct Vtk;
  std::unique_ptr<Vtk> m_vtk;
  // The group's context, or the canvas's own when the group has none.
  std::shared_ptr<GlShareGroup> m_group;
  std::unique_ptr<wxGLContext> m_ownContext;
  wxGLContext* m_context = nullptr;
  std::unique_ptr<wxTimer> m_timer;
  bool m_initialized = false;
  // Whether the window's last frame is on this canvas's window at its size (no refresh asked,
  // no render missed since), so that a paint can show it again without drawing.
  bool m_frameKept = false;
  int m_keptSize[2] = {0, 0};
  // Whether the window's render buffer holds its last frame, drawn whole on this canvas's
  // window at m_keptSize (kept also when the scene has changed since).
  bool m_pictureKept = false;
  // The size at which the canvas's window was last given that picture (none: 0).
  int m_pictureShownAt[2] = {0, 0};
  // The colour given to the X window's background (none yet while negative).
  double m_windowBackground[3] = {-1, -1, -1};
  bool m_renderPosted = false;
  std::shared_ptr<HeldFirstFrames> m_held;
  // The GLX context the toolkit's context made current (the toolkit does not give it out).
  void* m_glContext = nullptr;
  void* m_glDisplay = nullptr;
  // The GLX window the canvas draws in, and the X window it was made for. Drawn in directly, the
  // X window would have its buffers made anew (and their shared memory faulted in by the program
  // and the X server) every time the shared context comes back to it from another canvas.
  unsigned long m_glxWindow = 0;
  unsigned long m_glxWindowOf = 0;
};
