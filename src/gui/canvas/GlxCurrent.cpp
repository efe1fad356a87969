#include "gui/canvas/GlxCurrent.h"

#include <GL/glx.h>

namespace Voruzo {

void* CurrentGlxContext() { return glXGetCurrentContext(); }

void* CurrentGlxDisplay() { return glXGetCurrentDisplay(); }

bool MakeGlxCurrent(void* display, unsigned long window, void* context) {
  return display && context &&
         glXMakeCurrent(static_cast<Display*>(display), static_cast<GLXDrawable>(window),
                        static_cast<GLXContext>(context));
}

bool IsGlxCurrent(void* context, unsigned long window) {
  return context && glXGetCurrentContext() == static_cast<GLXContext>(context) &&
         glXGetCurrentDrawable() == static_cast<GLXDrawable>(window);
}

bool SetWindowBackground(void* display, unsigned long window, const double colour[3]) {
  auto* x = static_cast<Display*>(display);
  if (!x || !window) return false;
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(x, static_cast<Window>(window), &attributes) || !attributes.visual)
    return false;
  const Visual* visual = attributes.visual;
  if (visual->c_class != TrueColor) return false;
  // Each component scaled into its mask.
  const auto component = [](double value, unsigned long mask) -> unsigned long {
    if (!mask) return 0;
    int shift = 0;
    while (!((mask >> shift) & 1)) ++shift;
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

void ReleaseGlxCurrent(void* display) {
  if (display) glXMakeCurrent(static_cast<Display*>(display), None, nullptr);
}

}  // namespace Voruzo
