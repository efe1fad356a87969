// A toolkit application for the window tests: started once for the test program when a display
// is there, with helpers to pump events, wait for a condition, click like a user and save
// screenshots.
#pragma once

#include "TestData.h"

#include <functional>
#include <string>
#include <vector>

class wxPoint;
class wxWindow;
namespace ZediduGUIFramework::Basics {
class BlackComboBox;
}

namespace guitest {

// True when the toolkit runs (a display is available).
bool HaveDisplay();
void Pump();
// Pumps events until the condition holds or the time is over.
bool WaitUntil(const std::function<bool()>& condition, double seconds);
void Sleep(double seconds);
// Moves the pointer onto the window's centre (or an offset from it) and clicks.
void Click(wxWindow* window);
// Presses the left button at the window's centre, drags by (dx, dy) and releases.
void Drag(wxWindow* window, int dx, int dy);
// The same from a point of the screen.
void DragOnScreen(const wxPoint& from, int dx, int dy);
// Opens a drop-down list with a click (on the list, or on `opener` when given) and clicks its
// entry, as a user does; true once the list is closed with the entry chosen.
bool ChooseFromList(ZediduGUIFramework::Basics::BlackComboBox* list, int index,
                    wxWindow* opener = nullptr);
// Saves what the screen shows of a top-level window as a PNG in the screenshot folder, with the
// whole of a tool tip shown over it: the image starts at the window's place on the screen unless
// such a tip reaches past the window's left or top edge (it may, for a control at that edge).
std::string SaveScreenshot(wxWindow* window, const std::string& name);
// The screen rectangle (x, y, width, height) of a shown top-level window of any program on the
// display whose title starts with `title`; false while there is none.
bool FindWindowByTitle(const std::string& title, int rect[4]);
// Whether a window manager runs on the display (it names its check window on the root window).
bool HaveWindowManager();
// A top-level window of any program as the window manager lists it.
struct ClientWindow {
  unsigned long id = 0;
  std::string title;
  int rect[4] = {0, 0, 0, 0};  // the client area on the screen: x, y, width, height
  unsigned long transientFor = 0;
  bool modal = false;
};
// The window manager's windows from the bottom of the stack to its top; empty without one.
std::vector<ClientWindow> StackedClientWindows();
// The window the window manager has made active (0 for none).
unsigned long ActiveClientWindow();
// Asks the window manager to close the window, as its close button does.
void CloseClientWindow(unsigned long id);
// Asks the window manager to maximise the window or to restore it, as its title bar's button does.
void MaximiseClientWindow(unsigned long id, bool maximised);

// The X window of a shown top-level wx window (0 when it has none yet), and where the display
// server has that window now: its area on the screen (x, y, width, height), which a window
// being resized reaches only after the toolkit has told its new size. Safe from any thread.
unsigned long XWindowOf(wxWindow* window);
bool XWindowRect(unsigned long window, int rect[4]);
// Where the tool tip on the screen is (x, y, width, height): the shown window of any program
// that says it is a tool tip; false when none is shown.
bool ShownToolTipRect(int rect[4]);

// Turns the wheel of the display's pointer by `notches` (away from the user when positive) as a
// mouse does, through the display server's test extension, and returns once the server has
// sent the events; false where the extension is not there.
bool TurnWheel(int notches);

// Moves the display's pointer to a point of the screen, or presses or lets go its left button
// where it is, as a mouse does, through the display server's test extension. They return once
// the program's own display connection holds the events the server sent for it, not yet handled
// (called on the GUI thread); false where the extension is not there.
bool MovePointerTo(int x, int y);
bool PressLeftButton(bool down);

// What the screen shows in a rectangle, as packed RGB rows, saved as a PNG in the screenshot
// folder when `name` is not empty; empty when the display cannot be read.
std::string GrabScreen(const int rect[4], const std::string& name);
// The pointer's cursor as the display server shows it now (its size, hot spot and pixels), to
// tell one cursor from another; empty where the server cannot say. Safe from any thread.
std::string CursorImage();
// Waits until the server has handled what the program's own connection sent it (its frames put
// on the screen among them), so that a grab made next shows them.
void SyncProgramDisplay();

// Stores the user's length unit (0 millimetre, 1 mil, 2 inch) in the configuration.
void SaveLengthUnit(int unit);

// The machine configuration of a test: a folder whose "ZEDIDU/Classes.conf" holds `text`,
// named by ZD_MACHINE_CONFIG_DIR while the object lives (the previous value comes back).
class ScopedMachineConfig {
 public:
  explicit ScopedMachineConfig(const std::string& text);
  ~ScopedMachineConfig();
  ScopedMachineConfig(const ScopedMachineConfig&) = delete;
  ScopedMachineConfig& operator=(const ScopedMachineConfig&) = delete;
  // Writes the file anew (an empty text: no file).
  void Write(const std::string& text);

 private:
  std::string m_folder, m_previous;
  bool m_hadPrevious = false;
};

}  // namespace guitest

#define ZD_REQUIRE_DISPLAY()                                                   \
  do {                                                                         \
    if (!guitest::HaveDisplay()) ZD_WITHOUT_DISPLAY("no X display (run under xvfb-run)"); \
  } while (0)

// The tests of a suite the test command runs under a window manager (openbox on the test's own
// display) skip without one, saying so.
#define ZD_REQUIRE_WINDOW_MANAGER()                                                \
  do {                                                                             \
    ZD_REQUIRE_DISPLAY();                                                          \
    if (!guitest::HaveWindowManager())                                             \
      ZD_WITHOUT_DISPLAY("no window manager on the display (the test command gives this suite one)"); \
  } while (0)
