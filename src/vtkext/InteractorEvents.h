// Double clicks and the interaction event numbering of the views. The toolkit's own
// LeftButtonDoubleClickEvent and RightButtonDoubleClickEvent are raised for double clicks; the
// numbered event list of the views (double presses at 18 and 19, every later event two higher
// than the toolkit's old list) is kept as a table for conversions between numbers and names.
// Nothing stores event numbers: events are used by name.
#pragma once

#include <string>

class vtkRenderWindowInteractor;

namespace VtkExtensionsAPI {

// Name of a view event number: the list for 0..78, "UserEvent" for 1000, else "NoEvent".
const char* ViewEventName(int number);
// Number of a view event name: its position in the list, 1000 for "UserEvent", else 0.
int ViewEventNumber(const std::string& name);

// Raises the double-click event of the left (or right) button on the interactor: nothing while
// it is disabled; otherwise the event position becomes (x, height - y - 1) with y counted from
// the top, the modifier keys are stored, key code and repeat count are 0.
void RaiseDoubleClick(vtkRenderWindowInteractor* interactor, bool left, int x, int yFromTop,
                      bool control, bool shift, bool alt);

}  // namespace VtkExtensionsAPI
