// The program's start and close around a window test: the services the main window needs (the
// volume provider, the core hooks, the layouts, advanced access), its main frame, and the close
// that takes every one of them down again so that the next test starts from nothing.
#pragma once

#include <wx/gdicmn.h>
#include <wx/string.h>
#include <wx/timer.h>

#include <functional>
#include <string>

class VtkGLPanel;
namespace Voruzo {
class MainFrame;
class PatientDialog;
class SettingsDialog;
}  // namespace Voruzo

namespace guitest {

// What the main frame relies on, installed before it is made.
void StartProgramServices();
// Makes `frame` the program's main frame, registered with the application manager and shown;
// false when it does not show on the screen in time.
bool OpenMainFrame(Voruzo::MainFrame*& frame, const char* title, const wxSize& size);
// Destroys the frame (when there is one) and its floating windows, then every service the
// program started; `frame` is null afterwards.
void CloseProgram(Voruzo::MainFrame*& frame);

// The drawing panel of the main frame's current layout that shows a view kind (null without one).
VtkGLPanel* ViewPanel(Voruzo::MainFrame* frame, int kind);
// Waits until the axial, coronal, sagittal and 3D views have their drawing made.
bool WaitForViews(Voruzo::MainFrame* frame, double seconds);

// Opens `path` through the start dialog as a user does: the dialog shown, the path chosen in its
// tree, OK to check it, OK to load it. A click lost on a loaded display (the dialog still in the
// step it was in) is given again. Empty once the volume is loaded, else what went wrong.
// Runs the script once the modal window of that name is on screen (from inside its modal loop).
class ModalScript : public wxTimer {
 public:
  ModalScript(const wxString& name, std::function<void(wxWindow*)> script);
  void Notify() override;
  bool Ran() const { return m_ran; }

 private:
  wxString m_name;
  std::function<void(wxWindow*)> m_script;
  bool m_ran = false;
};

// The preferences opened from the main frame's status bar, with the script run inside them
// (it ends them with a button); false when they did not open.
bool WithPreferences(Voruzo::MainFrame* frame, const std::function<void(Voruzo::SettingsDialog*)>& script);
// The units page shown and its inch choice clicked.
void ChooseInches(Voruzo::SettingsDialog* dialog);

std::string OpenThroughStartDialog(Voruzo::PatientDialog* dialog, const std::string& path,
                                   double loadSeconds = 180);

}  // namespace guitest
