#include "GuiTestSupport.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/artprov.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/evtloop.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/thread.h>
#include <wx/uiaction.h>
#include <wx/utils.h>
#include <wx/vlbox.h>
#include <wx/window.h>

#include "appcore/params/VoruzoParamMPR.h"
#include "appcore/params/VoruzoParamUnits.h"

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>

#include <algorithm>
#include <functional>
#include <chrono>
#include <string>

#include "widgets/basics/BlackComboBox.h"
#include "widgets/managers/ArtProvider.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <sys/stat.h>
#include <thread>

namespace guitest {

namespace {

bool g_haveDisplay = false;

class QuietLog : public wxLog {
 protected:
  // ZD_TEST_LOG=1 prints them, to follow a failing window test.
  void DoLogTextAtLevel(wxLogLevel, const wxString& text) override {
    static const bool print = std::getenv("ZD_TEST_LOG") != nullptr;
    if (print) fprintf(stderr, "log: %s\n", static_cast<const char*>(text.utf8_str()));
  }
};
wxEventLoop* g_loop = nullptr;

class WxEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    // The tests of the start and of stacking run under a window manager: ctest gives them
    // ZD_WANT_WINDOW_MANAGER, and their launcher (scripts/own-display.sh) a display of their own
    // with openbox on it, named by ZD_WM_DISPLAY; alone, they run on DISPLAY.
    const char* wmDisplay = std::getenv("ZD_WM_DISPLAY");
    if (std::getenv("ZD_WANT_WINDOW_MANAGER") && wmDisplay && *wmDisplay) setenv("DISPLAY", wmDisplay, 1);
    if (!std::getenv("DISPLAY")) return;
    // The program's settings go to a folder of the test run, never to the user's own, removed
    // with the run's other temporary folders when the program ends.
    static const std::string settings = zdtest::MakeTempDir();
    ::chmod(settings.c_str(), 0700);
    setenv("XDG_CONFIG_HOME", settings.c_str(), 1);
    static int argc = 1;
    static char name[] = "test_gui";
    static char* argv[] = {name, nullptr};
    wxApp::SetInstance(new wxApp());
    if (!wxEntryStart(argc, argv)) return;
    wxTheApp->SetAppName("MorvantisTests");
    // A failed toolkit assertion fails the test instead of opening a dialog nobody answers.
    wxSetAssertHandler([](const wxString& file, int line, const wxString& func, const wxString& cond,
                          const wxString& msg) {
      ADD_FAILURE() << "wx assertion " << cond << " " << msg << " in " << func << " at " << file
                    << ":" << line;
    });
    wxInitAllImageHandlers();
    wxArtProvider::Push(new ZediduGUIFramework::Managers::ArtProvider());
    g_loop = new wxEventLoop();
    wxEventLoopBase::SetActive(g_loop);
    // The windows' log lines are not part of the test output (and never open message boxes).
    delete wxLog::SetActiveTarget(new QuietLog());
    // The start dialog's reformat step is off for every device unless a test turns it on.
    ZenaraDental::VoruzoParamMPR reformat;
    for (auto& device : reformat.m_activation) device.second = false;
    reformat.Save(wxString());
    g_haveDisplay = true;
  }
  void TearDown() override {
    if (!g_haveDisplay) return;
    for (wxWindow* w : wxTopLevelWindows) w->Destroy();
    Pump();
    wxEventLoopBase::SetActive(nullptr);
    delete g_loop;
    g_loop = nullptr;
    wxEntryCleanup();
  }
};

const ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new WxEnvironment);

}  // namespace

bool HaveDisplay() { return g_haveDisplay; }

void Pump() {
  // Inside a modal dialog's loop (a step run from it), that loop dispatches.
  wxEventLoopBase* active = wxEventLoopBase::GetActive();
  if (active && active != g_loop && active->IsRunning()) {
    active->YieldFor(wxEVT_CATEGORY_ALL);
    wxTheApp->ProcessPendingEvents();
    return;
  }
  if (!g_loop) return;
  // Inside a modal window's loop, that loop dispatches.
  wxEventLoopBase* loop = wxEventLoopBase::GetActive();
  if (!loop) loop = g_loop;
  for (int i = 0; i < 50 && loop->Pending(); ++i) loop->Dispatch();
  wxTheApp->ProcessPendingEvents();
  wxTheApp->ProcessIdle();
}

void SaveLengthUnit(int unit) {
  ZenaraDental::VoruzoParamUnits units;
  units.SetUnit(unit);
  units.Save(wxString());
}

void Sleep(double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    Pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

bool WaitUntil(const std::function<bool()>& condition, double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    Pump();
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  Pump();
  return condition();
}

namespace {
// The test command's shared display carries the windows of every other test that runs at the same
// time, stacked over each other at the same places: a pointer sent there meets whichever window
// is on top, and another test moves the same pointer. A test that clicks or drags is given a
// display of its own (tests/gui/CMakeLists.txt); one that is not fails here at once, whatever
// luck the click would have had.
void ExpectOwnDisplay() {
  const char* required = std::getenv("ZD_REQUIRE_DISPLAY");
  const char* own = std::getenv("ZD_OWN_DISPLAY");
  if (required && std::strcmp(required, "1") == 0 && !(own && std::strcmp(own, "1") == 0))
    ADD_FAILURE() << "this test moves the pointer on the display other tests share: "
                     "give it a display of its own (tests/gui/CMakeLists.txt)";
}
}  // namespace

namespace {
// A window just shown reports a place on the screen before the server has mapped its top-level
// window there and the toolkit has laid its children out: on a loaded machine a click sent at
// once met whatever lay under that place (the start dialog's OK went nowhere and the test waited
// minutes for a load that never started). Waits until the top-level window is viewable on the
// server and the window's place has held over a few reads.
void WaitUntilPlaced(wxWindow* window) {
  wxWindow* top = wxGetTopLevelParent(window);
  const unsigned long id = XWindowOf(top);
  if (!id) return;
  wxRect last;
  int steady = 0;
  const bool placed = WaitUntil(
      [&] {
        SyncProgramDisplay();
        int rect[4];
        const wxRect now = window->GetScreenRect();
        steady = XWindowRect(id, rect) && now == last && !now.IsEmpty() ? steady + 1 : 0;
        last = now;
        if (steady < 3) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return steady >= 3;
      },
      20);
  if (!placed)
    ADD_FAILURE() << "window \"" << window->GetName() << "\" was not placed on the screen in 20 s";
}
}  // namespace

void Click(wxWindow* window) {
  ExpectOwnDisplay();
  WaitUntilPlaced(window);
  wxUIActionSimulator sim;
  const wxPoint centre = window->GetScreenRect().GetPosition() + window->GetSize() / 2;
  sim.MouseMove(centre);
  Sleep(0.05);
  sim.MouseClick();
  Sleep(0.1);
}

void DragOnScreen(const wxPoint& from, int dx, int dy) {
  ExpectOwnDisplay();
  wxUIActionSimulator sim;
  sim.MouseMove(from);
  Sleep(0.05);
  sim.MouseDown();
  Sleep(0.05);
  for (int step = 1; step <= 4; ++step) {
    sim.MouseMove(from + wxPoint(dx * step / 4, dy * step / 4));
    Sleep(0.05);
  }
  sim.MouseUp();
  Sleep(0.1);
}

void Drag(wxWindow* window, int dx, int dy) {
  WaitUntilPlaced(window);
  DragOnScreen(window->GetScreenRect().GetPosition() + window->GetSize() / 2, dx, dy);
}

bool ChooseFromList(ZediduGUIFramework::Basics::BlackComboBox* list, int index, wxWindow* opener) {
  ExpectOwnDisplay();
  wxUIActionSimulator sim;
  wxWindow* target = opener ? opener : list;
  WaitUntilPlaced(target);
  sim.MouseMove(target->GetScreenRect().GetPosition() + target->GetSize() / 2);
  Sleep(0.05);
  sim.MouseClick();
  if (!WaitUntil([list] { return list->IsPopupShown(); }, 5)) return false;
  auto* box = dynamic_cast<wxVListBox*>(list->GetPopupControl()->GetControl());
  if (!box) return false;
  // The list's window is told shown before the server has mapped it where it drops down, as a
  // dialog is: its entry is clicked once it is there, not after a wait that assumed a speed.
  WaitUntilPlaced(box);
  const wxRect item = box->GetItemRect(index);
  sim.MouseMove(box->ClientToScreen(item.GetPosition() + item.GetSize() / 2));
  Sleep(0.05);
  sim.MouseClick();
  return WaitUntil([list, index] { return !list->IsPopupShown() && list->GetSelection() == index; }, 5);
}

std::string SaveScreenshot(wxWindow* window, const std::string& name) {
#ifdef ZD_SCREENSHOT_DIR
  const wxString dir = ZD_SCREENSHOT_DIR;
#else
  const wxString dir = wxFileName::GetTempDir();
#endif
  wxFileName::Mkdir(dir, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
  window->Refresh();
  Sleep(0.3);
  // What the X server shows (the views' GL pixels included), read straight from the root window.
  wxRect rect = window->GetScreenRect();
  int tip[4] = {0, 0, 0, 0};
  if (ShownToolTipRect(tip) && rect.Intersects(wxRect(tip[0], tip[1], tip[2], tip[3])))
    rect.Union(wxRect(tip[0], tip[1], tip[2], tip[3]));
  // A maximised window's rectangle (its client area's place with the whole window's size) reaches
  // past the screen's foot, where the server reads nothing at all.
  rect.Intersect(wxRect(wxGetDisplaySize()));
  if (rect.IsEmpty()) return std::string();
  Display* display = XOpenDisplay(nullptr);
  if (!display) return std::string();
  XImage* shot = XGetImage(display, DefaultRootWindow(display), rect.x, rect.y, rect.width,
                           rect.height, AllPlanes, ZPixmap);
  const wxString path = dir + "/" + name + ".png";
  if (shot) {
    wxImage image(rect.width, rect.height);
    for (int y = 0; y < rect.height; ++y)
      for (int x = 0; x < rect.width; ++x) {
        const unsigned long p = XGetPixel(shot, x, y);
        image.SetRGB(x, y, (p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
      }
    image.SaveFile(path, wxBITMAP_TYPE_PNG);
    XDestroyImage(shot);
  }
  XCloseDisplay(display);
  return std::string(path.utf8_str());
}

namespace {

// A property of a window as a list of 32-bit items (windows, atoms).
std::vector<unsigned long> ListProperty(Display* display, Window window, const char* name, Atom type) {
  std::vector<unsigned long> items;
  Atom actual = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 4096, False, type, &actual,
                         &format, &count, &after, &data) == Success &&
      data && format == 32) {
    const auto* values = reinterpret_cast<const unsigned long*>(data);
    items.assign(values, values + count);
  }
  if (data) XFree(data);
  return items;
}

std::string WindowTitle(Display* display, Window window) {
  Atom actual = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::string title;
  if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False), 0, 1024, False,
                         XInternAtom(display, "UTF8_STRING", False), &actual, &format, &count, &after,
                         &data) == Success &&
      data && format == 8)
    title.assign(reinterpret_cast<const char*>(data), count);
  if (data) XFree(data);
  if (title.empty()) {
    char* name = nullptr;
    if (XFetchName(display, window, &name) && name) {
      title = name;
      XFree(name);
    }
  }
  return title;
}

}  // namespace

bool HaveWindowManager() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  const bool found = !ListProperty(display, DefaultRootWindow(display), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW).empty();
  XCloseDisplay(display);
  return found;
}

std::vector<ClientWindow> StackedClientWindows() {
  std::vector<ClientWindow> windows;
  Display* display = XOpenDisplay(nullptr);
  if (!display) return windows;
  const Window root = DefaultRootWindow(display);
  const Atom modal = XInternAtom(display, "_NET_WM_STATE_MODAL", False);
  for (unsigned long id : ListProperty(display, root, "_NET_CLIENT_LIST_STACKING", XA_WINDOW)) {
    ClientWindow window;
    window.id = id;
    window.title = WindowTitle(display, id);
    XWindowAttributes attributes;
    Window child = 0;
    if (XGetWindowAttributes(display, id, &attributes)) {
      XTranslateCoordinates(display, id, root, 0, 0, &window.rect[0], &window.rect[1], &child);
      window.rect[2] = attributes.width;
      window.rect[3] = attributes.height;
    }
    Window parent = 0;
    if (XGetTransientForHint(display, id, &parent)) window.transientFor = parent;
    for (unsigned long state : ListProperty(display, id, "_NET_WM_STATE", XA_ATOM)) window.modal |= state == modal;
    windows.push_back(window);
  }
  XCloseDisplay(display);
  return windows;
}

unsigned long ActiveClientWindow() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return 0;
  const std::vector<unsigned long> active = ListProperty(display, DefaultRootWindow(display), "_NET_ACTIVE_WINDOW", XA_WINDOW);
  XCloseDisplay(display);
  return active.empty() ? 0 : active.front();
}

void CloseClientWindow(unsigned long id) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = id;
  event.xclient.message_type = XInternAtom(display, "_NET_CLOSE_WINDOW", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = CurrentTime;
  event.xclient.data.l[1] = 2;  // from a pager or a user's tool
  XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
  XFlush(display);
  XCloseDisplay(display);
}

void MaximiseClientWindow(unsigned long id, bool maximised) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = id;
  event.xclient.message_type = XInternAtom(display, "_NET_WM_STATE", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = maximised ? 1 : 0;  // add, remove
  event.xclient.data.l[1] = static_cast<long>(XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_VERT", False));
  event.xclient.data.l[2] = static_cast<long>(XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_HORZ", False));
  event.xclient.data.l[3] = 2;  // from a pager or a user's tool
  XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
  XFlush(display);
  XCloseDisplay(display);
}

bool FindWindowByTitle(const std::string& title, int rect[4]) {
  // Under a window manager the programs' windows are its frames' children: its list names them.
  for (const ClientWindow& window : StackedClientWindows())
    if (window.title.rfind(title, 0) == 0) {
      std::copy(window.rect, window.rect + 4, rect);
      return true;
    }
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  Window root = DefaultRootWindow(display), parent = 0, *children = nullptr;
  unsigned count = 0;
  bool found = false;
  if (XQueryTree(display, root, &root, &parent, &children, &count)) {
    for (unsigned i = 0; i < count && !found; ++i) {
      char* name = nullptr;
      XWindowAttributes attributes;
      if (!XGetWindowAttributes(display, children[i], &attributes) || attributes.map_state != IsViewable) continue;
      if (XFetchName(display, children[i], &name) && name) {
        if (std::string(name).rfind(title, 0) == 0) {
          Window child = 0;
          XTranslateCoordinates(display, children[i], root, 0, 0, &rect[0], &rect[1], &child);
          rect[2] = attributes.width;
          rect[3] = attributes.height;
          found = true;
        }
        XFree(name);
      }
    }
    if (children) XFree(children);
  }
  XCloseDisplay(display);
  return found;
}

unsigned long XWindowOf(wxWindow* window) {
  // The tests build without the toolkit's GTK headers: its functions are looked up in the process.
  using WidgetWindow = void* (*)(void*);
  using WindowId = unsigned long (*)(void*);
  static const auto widgetWindow =
      reinterpret_cast<WidgetWindow>(dlsym(RTLD_DEFAULT, "gtk_widget_get_window"));
  static const auto windowId =
      reinterpret_cast<WindowId>(dlsym(RTLD_DEFAULT, "gdk_x11_window_get_xid"));
  if (!window || !window->GetHandle() || !widgetWindow || !windowId) return 0;
  void* drawable = widgetWindow(window->GetHandle());
  return drawable ? windowId(drawable) : 0;
}

bool XWindowRect(unsigned long window, int rect[4]) {
  if (!window) return false;
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  XWindowAttributes attributes;
  Window child = 0;
  bool found = false;
  if (XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable &&
      XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &rect[0], &rect[1],
                            &child)) {
    rect[2] = attributes.width;
    rect[3] = attributes.height;
    found = true;
  }
  XCloseDisplay(display);
  return found;
}

bool ShownToolTipRect(int rect[4]) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  const Window root = DefaultRootWindow(display);
  const Atom tip = XInternAtom(display, "_NET_WM_WINDOW_TYPE_TOOLTIP", False);
  Window rootReturn = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  bool found = false;
  if (XQueryTree(display, root, &rootReturn, &parent, &children, &count)) {
    // From the top of the stack down: a tip stands above the windows it speaks of.
    for (unsigned i = count; i-- > 0 && !found;) {
      XWindowAttributes attributes;
      if (!XGetWindowAttributes(display, children[i], &attributes) || attributes.map_state != IsViewable) continue;
      const std::vector<unsigned long> types = ListProperty(display, children[i], "_NET_WM_WINDOW_TYPE", XA_ATOM);
      if (std::find(types.begin(), types.end(), tip) == types.end()) continue;
      Window child = 0;
      XTranslateCoordinates(display, children[i], root, 0, 0, &rect[0], &rect[1], &child);
      rect[2] = attributes.width;
      rect[3] = attributes.height;
      found = true;
    }
    if (children) XFree(children);
  }
  XCloseDisplay(display);
  return found;
}

bool TurnWheel(int notches) {
  // The toolkit's own library of the extension (the test program has no headers of it).
  using FakeButton = int (*)(Display*, unsigned int, Bool, unsigned long);
  static void* library = dlopen("libXtst.so.6", RTLD_NOW | RTLD_GLOBAL);
  static auto fake =
      library ? reinterpret_cast<FakeButton>(dlsym(library, "XTestFakeButtonEvent")) : nullptr;
  if (!fake) return false;
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  const unsigned int button = notches > 0 ? 4 : 5;
  bool sent = true;
  for (int i = 0; i < std::abs(notches) && sent; ++i)
    sent = fake(display, button, True, 0) && fake(display, button, False, 0);
  XSync(display, False);
  XCloseDisplay(display);
  return sent;
}

namespace {

// Sends one request of the test extension on a connection of its own, then makes sure that the
// program's connection has read what the server sent it meanwhile: the server handles the
// requests of its clients in turn, so the program's round trip answered after the test's comes
// behind the events the test's made.
bool SendThroughTestExtension(const std::function<int(Display*, void*)>& send, const char* name) {
  static void* library = dlopen("libXtst.so.6", RTLD_NOW | RTLD_GLOBAL);
  void* function = library ? dlsym(library, name) : nullptr;
  if (!function) return false;
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  const bool sent = send(display, function) != 0;
  XSync(display, False);
  XCloseDisplay(display);
  if (wxIsMainThread())
    if (auto* own = static_cast<Display*>(wxGetX11Display())) XSync(own, False);
  return sent;
}

}  // namespace

bool MovePointerTo(int x, int y) {
  using FakeMotion = int (*)(Display*, int, int, int, unsigned long);
  return SendThroughTestExtension(
      [x, y](Display* display, void* function) {
        return reinterpret_cast<FakeMotion>(function)(display, -1, x, y, 0);
      },
      "XTestFakeMotionEvent");
}

bool PressLeftButton(bool down) {
  using FakeButton = int (*)(Display*, unsigned int, Bool, unsigned long);
  return SendThroughTestExtension(
      [down](Display* display, void* function) {
        return reinterpret_cast<FakeButton>(function)(display, 1, down ? True : False, 0);
      },
      "XTestFakeButtonEvent");
}

void SyncProgramDisplay() {
  if (auto* own = static_cast<Display*>(wxGetX11Display())) XSync(own, False);
}

std::string CursorImage() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return std::string();
  std::string image;
  int event = 0, error = 0;
  if (XFixesQueryExtension(display, &event, &error)) {
    if (XFixesCursorImage* cursor = XFixesGetCursorImage(display)) {
      image = std::to_string(cursor->width) + "x" + std::to_string(cursor->height) + "+" +
              std::to_string(cursor->xhot) + "+" + std::to_string(cursor->yhot) + ":";
      for (int i = 0; i < cursor->width * cursor->height; ++i) image += std::to_string(cursor->pixels[i]) + ",";
      XFree(cursor);
    }
  }
  XCloseDisplay(display);
  return image;
}

std::string GrabScreen(const int rect[4], const std::string& name) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return std::string();
  XImage* shot = XGetImage(display, DefaultRootWindow(display), rect[0], rect[1], rect[2], rect[3], AllPlanes,
                           ZPixmap);
  std::string rgb;
  if (shot) {
    rgb.resize(static_cast<size_t>(rect[2]) * rect[3] * 3);
    // The usual 32-bit pixels read from their rows directly: a pixel at a time through Xlib takes
    // a tenth of a second for a whole screen, which the tests that watch a change cannot spare.
    const bool direct = shot->bits_per_pixel == 32 && shot->red_mask == 0xFF0000 &&
                        shot->green_mask == 0xFF00 && shot->blue_mask == 0xFF &&
                        shot->byte_order == LSBFirst;
    for (int y = 0; direct && y < rect[3]; ++y) {
      const auto* row =
          reinterpret_cast<const unsigned char*>(shot->data) + static_cast<size_t>(y) * shot->bytes_per_line;
      char* out = &rgb[static_cast<size_t>(y) * rect[2] * 3];
      for (int x = 0; x < rect[2]; ++x) {
        out[3 * x] = static_cast<char>(row[4 * x + 2]);
        out[3 * x + 1] = static_cast<char>(row[4 * x + 1]);
        out[3 * x + 2] = static_cast<char>(row[4 * x]);
      }
    }
    for (int y = 0; !direct && y < rect[3]; ++y)
      for (int x = 0; x < rect[2]; ++x) {
        const unsigned long p = XGetPixel(shot, x, y);
        char* out = &rgb[(static_cast<size_t>(y) * rect[2] + x) * 3];
        out[0] = static_cast<char>((p >> 16) & 0xFF);
        out[1] = static_cast<char>((p >> 8) & 0xFF);
        out[2] = static_cast<char>(p & 0xFF);
      }
    XDestroyImage(shot);
  }
  XCloseDisplay(display);
  if (!rgb.empty() && !name.empty()) {
#ifdef ZD_SCREENSHOT_DIR
    const wxString dir = ZD_SCREENSHOT_DIR;
#else
    const wxString dir = wxFileName::GetTempDir();
#endif
    wxFileName::Mkdir(dir, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    wxImage image(rect[2], rect[3]);
    std::memcpy(image.GetData(), rgb.data(), rgb.size());
    image.SaveFile(dir + "/" + name + ".png", wxBITMAP_TYPE_PNG);
  }
  return rgb;
}

ScopedMachineConfig::ScopedMachineConfig(const std::string& text) {
  const char* previous = std::getenv("ZD_MACHINE_CONFIG_DIR");
  m_hadPrevious = previous != nullptr;
  if (previous) m_previous = previous;
  m_folder = wxFileName::CreateTempFileName("zd-machine").utf8_string();
  wxRemoveFile(wxString::FromUTF8(m_folder));
  wxFileName::Mkdir(wxString::FromUTF8(m_folder + "/ZEDIDU"), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
  Write(text);
  setenv("ZD_MACHINE_CONFIG_DIR", m_folder.c_str(), 1);
}

ScopedMachineConfig::~ScopedMachineConfig() {
  if (m_hadPrevious) setenv("ZD_MACHINE_CONFIG_DIR", m_previous.c_str(), 1);
  else unsetenv("ZD_MACHINE_CONFIG_DIR");
  wxFileName::Rmdir(wxString::FromUTF8(m_folder), wxPATH_RMDIR_RECURSIVE);
}

void ScopedMachineConfig::Write(const std::string& text) {
  const std::string file = m_folder + "/ZEDIDU/Classes.conf";
  std::remove(file.c_str());
  if (text.empty()) return;
  if (FILE* out = std::fopen(file.c_str(), "w")) {
    std::fwrite(text.data(), 1, text.size(), out);
    std::fclose(out);
  }
}

}  // namespace guitest
