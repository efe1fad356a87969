// Whether the user's input waits in the program's queue, asked apart from the toolkit and VTK
// headers (the X11 headers' macros clash with theirs).
#pragma once

namespace Voruzo {

// True when a click, wheel notch, key, touch or a window's size change waits for the GUI thread
// in the display connection or in the toolkit's queue, or a pointer move while a mouse button is
// held (a drag's step). The pointer merely passing over the windows changes nothing they show,
// so it neither holds back nor stops a frame. Reads what the display server has sent without
// taking anything from either queue; false off the GUI thread or without a display.
bool UserInputPending();

}  // namespace Voruzo
