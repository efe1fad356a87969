/*
 * Finds the viewable windows with a given title that other processes own, and returns their
 * rectangles in root-window coordinates. Candidates come from a root-window property or, failing
 * that, the window tree; each is filtered by title, process id and map state before its position
 * and frame are asked for. The search opens its own display connection and closes it at the end,
 * while the two property readers use whichever connection they are passed.
 */
#include "gui/shell/ScreenWindows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <unistd.h>
#include <wx/utils.h>

namespace Voruzo {

std::vector<unsigned long> WindowListProperty(void* display, unsigned long window, const char* name,
                                              unsigned long type) {
  std::vector<unsigned long> items;
  auto* x = static_cast<Display*>(display);
  Atom actual = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // The length counts 32-bit units, so at most 4096 items come back.
  if (XGetWindowProperty(x, window, XInternAtom(x, name, False), 0, 4096, False, type, &actual, &format,
                         &count, &after, &data) == Success &&
      data && format == 32) {
    // Xlib delivers format 32 data as an array of long, even where long has 64 bits, so reading it
    // as 32-bit integers would split the items.
    const auto* values = reinterpret_cast<const unsigned long*>(data);
    items.assign(values, values + count);
  }
  if (data) XFree(data);
  return items;
}

std::string WindowTitle(void* display, unsigned long window) {
  auto* x = static_cast<Display*>(display);
  std::string title;
  Atom actual = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(x, window, XInternAtom(x, "_NET_WM_NAME", False), 0, 1024, False,
                         XInternAtom(x, "UTF8_STRING", False), &actual, &format, &count, &after, &data) == Success &&
      data && format == 8)
    title.assign(reinterpret_cast<const char*>(data), count);
  if (data) XFree(data);
  if (title.empty()) {
    char* name = nullptr;
    if (XFetchName(x, window, &name) && name) title = name;
    if (name) XFree(name);
  }
  return title;
}

std::vector<ScreenRect> OtherProcessesWindowsTitled(const std::string& title) {
  std::vector<ScreenRect> found;
  auto* own = static_cast<Display*>(wxGetX11Display());
  if (!own) return found;
  // A connection of its own: a window that goes while it is asked gives an error there, which
  // the toolkit's handler leaves alone (on the toolkit's connection it would end the program).
  Display* display = XOpenDisplay(DisplayString(own));
  if (!display) return found;
  const Window root = DefaultRootWindow(display);
  // The windows a window manager manages, else the screen's top-level windows.
  std::vector<unsigned long> windows = WindowListProperty(display, root, "_NET_CLIENT_LIST", XA_WINDOW);
  if (windows.empty()) {
    Window rootReturn = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, root, &rootReturn, &parent, &children, &count) && children)
      windows.assign(children, children + count);
    if (children) XFree(children);
  }
  const unsigned long self = static_cast<unsigned long>(getpid());
  for (const unsigned long window : windows) {
    // The title first: most windows are asked no more.
    if (WindowTitle(display, window) != title) continue;
    const std::vector<unsigned long> pid = WindowListProperty(display, window, "_NET_WM_PID", XA_CARDINAL);
    // A window that states no process id is kept, as if another process owned it.
    if (!pid.empty() && pid.front() == self) continue;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable) continue;
    int x = 0, y = 0;
    Window child = 0;
    // The attributes' x and y are relative to the parent, often the window manager's frame, so the
    // window's own origin is translated to the root instead.
    if (!XTranslateCoordinates(display, window, root, 0, 0, &x, &y, &child)) continue;
    // left, right, top, bottom
    std::vector<unsigned long> frame = WindowListProperty(display, window, "_NET_FRAME_EXTENTS", XA_CARDINAL);
    // Without the property the four extents become zero and the bare window is returned.
    frame.resize(4, 0);
    const int left = static_cast<int>(frame[0]), right = static_cast<int>(frame[1]);
    const int top = static_cast<int>(frame[2]), bottom = static_cast<int>(frame[3]);
    // An origin of (110, 130), size 800 by 600 and extents 5, 5, 25, 5 give (105, 105), 810 by
    // 630.
    found.push_back({x - left, y - top, attributes.width + left + right, attributes.height + top + bottom});
  }
  XCloseDisplay(display);
  return found;
}

}  // namespace Voruzo
