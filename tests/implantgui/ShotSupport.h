// Saves what the X server shows of a window (GL pixels included), or of the whole screen, as a
// PNG for the reviewer.
#pragma once

#include <string>

class wxWindow;

namespace implantguitest {
void SaveWindowShot(wxWindow* window, const std::string& name);
void SaveScreenShot(const std::string& name);
}
