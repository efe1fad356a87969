// The application shell's answers to the questions the core layer asks of the windows: which 3D
// view shows a library window, what entering or leaving object creation does to the window, and
// how a modal message box is shown, and in which unit voxel sizes are written. Installed at start-up, removed at exit.
#pragma once

#include <wx/string.h>

class CPipelineWnd;
class VoruzoView3D;

namespace Voruzo {

// Whether nobody is there to answer a modal window (ZD_NONINTERACTIVE set to anything but "" or
// "0", as the test command sets it): message boxes and the toolkit's error log then go to standard
// error and take the answer a closed box gives, so that nothing waits on a window.
bool IsNonInteractive();
// Where nobody is there to answer (IsNonInteractive), writes what a window shows ("caption:
// text") to standard error, as a message box's text goes there, and returns true; false otherwise.
bool SayOnStandardErrorWhenNonInteractive(const wxString& text, const wxString& caption);

void InstallCoreHooks();
void RemoveCoreHooks();

// The 3D view (of the notebook or of a floating frame) whose canvas holds the library window;
// null when none does.
VoruzoView3D* FindViewOfPipelineWindow(const CPipelineWnd* window);

}  // namespace Voruzo
