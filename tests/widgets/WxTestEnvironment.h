// One wx application shared by all tests of the executable, with the skin's art provider pushed,
// and small helpers to let events run and to drive the mouse and keyboard.
#pragma once

#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/gdicmn.h>
#include <wx/intl.h>

#include <functional>

class wxFrame;
class wxWindow;

namespace WidgetsTest {

// Lets pending events run for about `ms` milliseconds.
void Pump(int ms = 30);
// Pumps until `done` answers true or `ms` milliseconds passed; answers `done`.
bool PumpUntil(const std::function<bool()>& done, int ms = 2000);

// A shown top-level frame (black background) for controls under test; deleted by the caller
// through Destroy.
wxFrame* MakeFrame(const wxSize& size = wxSize(400, 300));

// Moves the mouse pointer to a point of the window (client coordinates) and lets events run.
void MoveMouseTo(wxWindow* window, const wxPoint& clientPoint);
// A left click at a point of the window.
void ClickAt(wxWindow* window, const wxPoint& clientPoint);
// Presses and releases the left button where the pointer is.
void MouseDown();
void MouseUp();
// Drags with the left button in `steps` moves.
void DragFromTo(wxWindow* window, const wxPoint& from, const wxPoint& to, int steps = 4);
// Types one key (with optional modifiers) into the focused window.
void PressKey(int keyCode, int modifiers = 0);

// The layout direction the test application reports.
void SetLayoutDirection(wxLayoutDirection direction);

// The colour of a pixel of a bitmap.
wxColour PixelAt(const wxBitmap& bitmap, int x, int y);

// A bitmap of one colour; with `alpha` 0..255 it gets an alpha channel of that value.
wxBitmap Solid(int w, int h, const wxColour& colour, int alpha = -1);

// Runs `action` once, `ms` after the call: long enough for a modal loop started next to be up.
void WhenModal(const std::function<void()>& action, int ms = 150);

}  // namespace WidgetsTest
