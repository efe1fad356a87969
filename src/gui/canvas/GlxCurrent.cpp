/*
 * Wraps the GLX and Xlib calls the canvases need behind plain pointers and integers, casting them
 * back to X11 types here so that callers need none of those headers. A caller can make a GLX
 * window for an X window, make a context current on it, swap its buffers, and release the context
 * before destroying the window. A null display makes the functions that take one do nothing, or
 * return false or 0.
 */
#include "gui/canvas/GlxCurrent.h"

#include <GL/glx.h>

namespace Voruzo {

void* CurrentGlxContext() { return glXGetCurrentContext(); }

void* CurrentGlxDisplay() { return glXGetCurrentDisplay(); }

// The one drawable serves for both drawing and reading. A null context is refused; letting a
// context go is left to ReleaseGlxCurrent.
bool MakeGlxCurrent(void* display, unsigned long drawable, void* context) {
  return display && context &&
         glXMakeContextCurrent(static_cast<Display*>(display), static_cast<GLXDrawable>(drawable),
                               static_cast<GLXDrawable>(drawable),
                               static_cast<GLXContext>(context));
}

bool IsGlxCurrent(void* context, unsigned long drawable) {
  return context && glXGetCurrentContext() == static_cast<GLXContext>(context) &&
         glXGetCurrentDrawable() == static_cast<GLXDrawable>(drawable);
}

unsigned long CreateGlxWindow(void* display, const void* config, unsigned long window) {
  if (!display || !config || !window) return 0;
  return glXCreateWindow(static_cast<Display*>(display), *static_cast<const GLXFBConfig*>(config),
                         static_cast<Window>(window), nullptr);
}

namespace {
int IgnoreXError(Display*, XErrorEvent*) { return 0; }
}  // namespace

void DestroyGlxWindow(void* display, unsigned long glxWindow) {
  if (!display || !glxWindow) return;
  // The toolkit's display, whose handler ends the program at an X error: the error of a GLX
  // window whose X window went first is waited for here and ignored.
  auto* x = static_cast<Display*>(display);
  // Errors of earlier requests arrive during this wait and still reach the usual handler, so that
  // only the destroy request falls to the ignoring one.
  XSync(x, False);
  XErrorHandler previous = XSetErrorHandler(&IgnoreXError);
  glXDestroyWindow(x, static_cast<GLXWindow>(glxWindow));
  // Errors come asynchronously: without this wait a late one would reach the restored handler.
  XSync(x, False);
  XSetErrorHandler(previous);
}

void SwapGlxBuffers(void* display, unsigned long drawable) {
  if (display && drawable) glXSwapBuffers(static_cast<Display*>(display), drawable);
}

bool SetWindowBackground(void* display, unsigned long window, const double colour[3]) {
  auto* x = static_cast<Display*>(display);
  if (!x || !window) return false;
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(x, static_cast<Window>(window), &attributes) || !attributes.visual)
    return false;
  const Visual* visual = attributes.visual;
  // In a TrueColor visual the pixel value itself spells out the colour, so it can be composed from
  // the masks.
  if (visual->c_class != TrueColor) return false;
  // Each component scaled into its mask.
  const auto component = [](double value, unsigned long mask) -> unsigned long {
    if (!mask) return 0;
    int shift = 0;
    while (!((mask >> shift) & 1)) ++shift;
    // The component's largest value: for mask 0xff00 the shift is 8 and this is 255, so 0.5
    // becomes 128 and the result 0x8000.
    const unsigned long most = mask >> shift;
    const double clamped = value < 0 ? 0 : value > 1 ? 1 : value;
    return (static_cast<unsigned long>(clamped * most + 0.5) << shift) & mask;
  };
  const unsigned long pixel = component(colour[0], visual->red_mask) |
                              component(colour[1], visual->green_mask) |
                              component(colour[2], visual->blue_mask);
  XSetWindowBackground(x, static_cast<Window>(window), pixel);
  return true;
}

bool GetWindowSize(void* display, unsigned long window, int& width, int& height) {
  auto* x = static_cast<Display*>(display);
  if (!x || !window) return false;
  Window root;
  int left, top;
  unsigned int w, h, border, depth;
  if (!XGetGeometry(x, static_cast<Window>(window), &root, &left, &top, &w, &h, &border, &depth))
    return false;
  // Written only on success; a failed call leaves the caller's values as they were.
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  return true;
}

void ReleaseGlxCurrent(void* display) {
  if (display) glXMakeCurrent(static_cast<Display*>(display), None, nullptr);
}

}  // namespace Voruzo
