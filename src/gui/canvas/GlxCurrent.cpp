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

void ReleaseGlxCurrent(void* display) {
  if (display) glXMakeCurrent(static_cast<Display*>(display), None, nullptr);
}

}  // namespace Voruzo
