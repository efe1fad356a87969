#include "gui/canvas/PendingInput.h"

#include <X11/Xlib.h>
#include <X11/extensions/XI2.h>
#include <dlfcn.h>
#include <wx/thread.h>
#include <wx/utils.h>

namespace Voruzo {

namespace {

struct Look {
  int inputOpcode = -1;
  bool found = false;
  // A pointer move waits; whether it is a drag's is asked once the queue is searched.
  bool moved = false;
};

bool IsUserInput(const XEvent& event, Look& look) {
  switch (event.type) {
    case MotionNotify:
      look.moved = true;
      return false;
    case ButtonPress:
    case ButtonRelease:
    case KeyPress:
    case ConfigureNotify:
      return true;
    case GenericEvent:
      if (event.xgeneric.extension != look.inputOpcode) return false;
      switch (event.xgeneric.evtype) {
        case XI_Motion:
          look.moved = true;
          return false;
        case XI_ButtonPress:
        case XI_ButtonRelease:
        case XI_KeyPress:
        case XI_TouchBegin:
        case XI_TouchUpdate:
        case XI_TouchEnd:
          return true;
        default:
          return false;
      }
    default:
      return false;
  }
}

// Looks at every queued event and takes none (Xlib calls it with the display locked: it must
// not call Xlib).
Bool LookAt(Display*, XEvent* event, XPointer arg) {
  auto* look = reinterpret_cast<Look*>(arg);
  if (!look->found && IsUserInput(*event, *look)) look->found = true;
  return False;
}

int InputOpcode(Display* display) {
  static Display* asked = nullptr;
  static int opcode = -1;
  if (display != asked) {
    int event = 0, error = 0;
    if (!XQueryExtension(display, "XInputExtension", &opcode, &event, &error)) opcode = -1;
    asked = display;
  }
  return opcode;
}

// The toolkit's own queue holds the events it has read but not yet handled (it holds them back
// while its windows paint). Its functions are reached in the running process, the program
// being built without the toolkit's headers; GdkEvent begins with its type.
struct ToolkitQueue {
  void* (*defaultDisplay)() = nullptr;
  void* (*peek)(void*) = nullptr;
  void (*free)(void*) = nullptr;
  ToolkitQueue() {
    defaultDisplay = reinterpret_cast<void* (*)()>(dlsym(RTLD_DEFAULT, "gdk_display_get_default"));
    peek = reinterpret_cast<void* (*)(void*)>(dlsym(RTLD_DEFAULT, "gdk_display_peek_event"));
    free = reinterpret_cast<void (*)(void*)>(dlsym(RTLD_DEFAULT, "gdk_event_free"));
  }
  bool HoldsUserInput(Look& look) const {
    if (!defaultDisplay || !peek || !free) return false;
    void* display = defaultDisplay();
    void* event = display ? peek(display) : nullptr;
    if (!event) return false;
    // GDK_MOTION_NOTIFY 3, GDK_BUTTON_PRESS 4 .. GDK_KEY_PRESS 8, GDK_CONFIGURE 13, GDK_SCROLL 31,
    // GDK_TOUCH_* 37-40.
    const int type = *static_cast<const int*>(event);
    free(event);
    if (type == 3) look.moved = true;
    return (type >= 4 && type <= 8) || type == 13 || type == 31 || (type >= 37 && type <= 40);
  }
};

// Whether a mouse button that drags is held now, as the display server has it. A queued move
// does not say it without the input extension's data, which Xlib gives only to the event's
// reader; a button pressed or let go since waits in the queue and counts on its own.
bool ButtonHeld(Display* display) {
  Window root = 0, child = 0;
  int rootX = 0, rootY = 0, x = 0, y = 0;
  unsigned int mask = 0;
  if (!XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rootX, &rootY, &x, &y,
                     &mask))
    return false;
  return (mask & (Button1Mask | Button2Mask | Button3Mask)) != 0;
}

}  // namespace

bool UserInputPending() {
  if (!wxIsMainThread()) return false;
  auto* display = reinterpret_cast<Display*>(wxGetX11Display());
  if (!display) return false;
  static const ToolkitQueue toolkit;
  Look look;
  if (toolkit.HoldsUserInput(look)) return true;
  look.inputOpcode = InputOpcode(display);
  XEvent unused;
  // Searches the queue, then reads what the server has sent meanwhile and searches that too.
  XCheckIfEvent(display, &unused, &LookAt, reinterpret_cast<XPointer>(&look));
  return look.found || (look.moved && ButtonHeld(display));
}

}  // namespace Voruzo
