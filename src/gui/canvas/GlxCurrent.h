// Which GLX context and drawable are current on the calling thread, asked apart from the VTK and
// toolkit headers (the X11 headers' macros clash with theirs).
#pragma once

namespace Voruzo {

// The current GLX context and its display, null when none.
void* CurrentGlxContext();
void* CurrentGlxDisplay();
// Makes the context current on a drawable of the display (an X window, as the toolkit does for a
// shown canvas, or a GLX window made for one).
bool MakeGlxCurrent(void* display, unsigned long drawable, void* context);
// Leaves no context current on the display.
void ReleaseGlxCurrent(void* display);
// Whether the context is current, drawing into the drawable.
bool IsGlxCurrent(void* context, unsigned long drawable);
// A GLX window for the X window, of the frame buffer configuration `config` (a GLXFBConfig);
// 0 when it cannot be made. A context made current on a plain X window has its buffers made for
// it anew each time it comes back from another window (the GL library lets the window's buffers
// go as soon as no context draws there); a GLX window keeps them until it is destroyed.
unsigned long CreateGlxWindow(void* display, const void* config, unsigned long window);
// Destroys the GLX window; its X window may be gone already (the error that then comes is
// ignored).
void DestroyGlxWindow(void* display, unsigned long glxWindow);
// Shows the drawable's back buffer.
void SwapGlxBuffers(void* display, unsigned long drawable);
// Gives the X window a plain background of the colour (components 0 to 1), which the X server
// paints at once into any part of the window uncovered or grown, before the program draws there;
// false when the window's visual has no plain colour pixels.
bool SetWindowBackground(void* display, unsigned long window, const double colour[3]);
// The X window's size as the server has it, once it has handled what the display's connection
// sent it; false when it cannot be asked.
bool GetWindowSize(void* display, unsigned long window, int& width, int& height);

}  // namespace Voruzo
