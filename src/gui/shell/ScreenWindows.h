// The windows other programs show on the program's display, asked of the display server apart
// from the toolkit's headers (the X11 headers' macros clash with theirs).
#pragma once

#include <string>
#include <vector>

namespace Voruzo {

struct ScreenRect {
  int x = 0, y = 0, width = 0, height = 0;
};

// A property of 32-bit items (windows, atoms, cardinals) of a window on an Xlib display, of the
// property type `type`; empty when the window has none of that type.
std::vector<unsigned long> WindowListProperty(void* display, unsigned long window, const char* name,
                                              unsigned long type);
// A window's title (its UTF-8 name, else its plain one).
std::string WindowTitle(void* display, unsigned long window);

// The outer rectangles (the window manager's frame included) of the top-level windows on the
// screen titled `title` that other processes show; none without an X11 display.
std::vector<ScreenRect> OtherProcessesWindowsTitled(const std::string& title);

}  // namespace Voruzo
