// Saves what the X server shows of a window (GL pixels included), or of the whole screen, as a
// PNG for the reviewer, and reads what it shows of a window for the tests' pixel checks.
#pragma once

#include <wx/image.h>

#include <string>

class wxWindow;

namespace implantguitest {
void SaveWindowShot(wxWindow* window, const std::string& name);
void SaveScreenShot(const std::string& name);
// What the screen shows of the window once its pending drawing is done (an empty image when
// the display cannot be read).
wxImage ShownImage(wxWindow* window);
}
