// What the program's GL canvases have in common: one GL context, made current on each canvas's
// window in turn, and one pool of shader programs, from which every canvas's render window takes
// its programs. A view made later (a split's member, a floating frame's view, a dialog's preview)
// so draws with the programs the views before it compiled, and the software rasteriser's code
// built for them, instead of building both again. Each render window keeps its own record of
// the context's state, its own buffers, textures and framebuffers: the record is read back from
// the context whenever another window drew with it in between.
#pragma once

#include <vtkSmartPointer.h>

#include <memory>

class vtkGenericOpenGLRenderWindow;
class wxGLCanvas;
class wxGLContext;

class GlShareGroup {
 public:
  ~GlShareGroup();
  GlShareGroup(const GlShareGroup&) = delete;
  GlShareGroup& operator=(const GlShareGroup&) = delete;

  // The group of the process's canvases; made for `canvas` when there is none (every member has
  // that canvas's pixel format: the canvases all ask for the same one).
  static std::shared_ptr<GlShareGroup> Join(wxGLCanvas* canvas);

  // The context every canvas draws with; null when the toolkit could not make it.
  wxGLContext* GetContext() const;
  // A render window whose programs come from the group's pool (`shared`), or from a pool of
  // its own (a canvas with a context of its own).
  vtkSmartPointer<vtkGenericOpenGLRenderWindow> CreateRenderWindow(bool shared) const;
  // Called once the group's context is current for `window`: when another window drew with the
  // context since, the window's record of the context's state is read back from it.
  void TakeContext(vtkGenericOpenGLRenderWindow* window);
  // Releases the pool's programs in the current context, which must be one of the group's (the
  // last canvas going); a program used again afterwards is compiled again.
  void ReleasePrograms();

  struct Pool;

 private:
  // The window tests count the pool's programs and compiles.
  friend struct GuiTestAccess;
  explicit GlShareGroup(wxGLCanvas* canvas);

  std::unique_ptr<wxGLContext> m_context;
  std::shared_ptr<Pool> m_pool;
  // The window the context last drew for (weak: it may be gone).
  struct LastUser;
  std::unique_ptr<LastUser> m_lastUser;
};
