// Which GLX context and drawable are current on the calling thread, asked apart from the VTK and
// toolkit headers (the X11 headers' macros clash with theirs).
#pragma once

namespace Voruzo {

// The current GLX context and its display, null when none.
void* CurrentGlxContext();
void* CurrentGlxDisplay();
// Makes the context current on the X window of the display, as the toolkit does for a shown
// canvas (the toolkit refuses a hidden one).
bool MakeGlxCurrent(void* display, unsigned long window, void* context);
// Leaves no context current on the display.
void ReleaseGlxCurrent(void* display);
// Whether the context is current, drawing into the X window.
bool IsGlxCurrent(void* context, unsigned long window);

}  // namespace Voruzo
