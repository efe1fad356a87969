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
// Gives the X window a plain background of the colour (components 0 to 1), which the X server
// paints at once into any part of the window uncovered or grown, before the program draws there;
// false when the window's visual has no plain colour pixels.
bool SetWindowBackground(void* display, unsigned long window, const double colour[3]);

}  // namespace Voruzo
