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
  bool moves = true;
  bool found = false;
};

bool IsUserInput(const XEvent& event, const Look& look) {
  switch (event.type) {
    case MotionNotify:
      return look.moves;
    case ButtonPress:
    case ButtonRelease:
    case KeyPress:
    case ConfigureNotify:
      return true;
    case GenericEvent:
      if (event.xgeneric.extension != look.inputOpcode) return false;
      switch (event.xgeneric.evtype) {
        case XI_Motion:
          return look.moves;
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
  bool HoldsUserInput(bool moves) const {
    if (!defaultDisplay || !peek || !free) return false;
    void* display = defaultDisplay();
    void* event = display ? peek(display) : nullptr;
    if (!event) return false;
    // GDK_MOTION_NOTIFY 3 .. GDK_KEY_PRESS 8, GDK_CONFIGURE 13, GDK_SCROLL 31, GDK_TOUCH_* 37-40.
    const int type = *static_cast<const int*>(event);
    free(event);
    return (moves && type == 3) || (type >= 4 && type <= 8) || type == 13 || type == 31 ||
           (type >= 37 && type <= 40);
  }
};

}  // namespace

bool UserInputPending(bool moves) {
  if (!wxIsMainThread()) return false;
  auto* display = reinterpret_cast<Display*>(wxGetX11Display());
  if (!display) return false;
  static const ToolkitQueue toolkit;
  if (toolkit.HoldsUserInput(moves)) return true;
  Look look;
  look.inputOpcode = InputOpcode(display);
  look.moves = moves;
  XEvent unused;
  // Searches the queue, then reads what the server has sent meanwhile and searches that too.
  XCheckIfEvent(display, &unused, &LookAt, reinterpret_cast<XPointer>(&look));
  return look.found;
}

}  // namespace Voruzo
