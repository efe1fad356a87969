// Saves what the X server shows of a window (GL pixels included) as a PNG for the reviewer.
#pragma once

#include <string>

class wxWindow;

namespace implantguitest {
void SaveWindowShot(wxWindow* window, const std::string& name);
}
