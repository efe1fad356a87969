// Whether the user's input waits in the program's queue, asked apart from the toolkit and VTK
// headers (the X11 headers' macros clash with theirs).
#pragma once

namespace Voruzo {

// True when a pointer, wheel or key event, or a window's size change, waits for the GUI thread
// in the display connection or in the toolkit's queue; pointer moves count only with `moves`.
// Reads what the display server has sent without taking anything from either queue; false off
// the GUI thread or without a display.
bool UserInputPending(bool moves = true);

}  // namespace Voruzo
