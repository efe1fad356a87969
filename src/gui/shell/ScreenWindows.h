// The windows other programs show on the program's display, asked of the display server apart
// from the toolkit's headers (the X11 headers' macros clash with theirs).
#pragma once

#include <string>
#include <vector>

namespace Voruzo {

struct ScreenRect {
  int x = 0, y = 0, width = 0, height = 0;
};

// The outer rectangles (the window manager's frame included) of the top-level windows on the
// screen titled `title` that other processes show; none without an X11 display.
std::vector<ScreenRect> OtherProcessesWindowsTitled(const std::string& title);

}  // namespace Voruzo
