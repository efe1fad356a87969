// The program's start and close around a window test: the services the main window needs (the
// volume provider, the core hooks, the layouts, advanced access), its main frame, and the close
// that takes every one of them down again so that the next test starts from nothing.
#pragma once

#include <sys/types.h>
#include <wx/gdicmn.h>
#include <wx/string.h>
#include <wx/timer.h>

#include <functional>
#include <string>
#include <vector>

class VtkGLPanel;
namespace Voruzo {
class MainFrame;
class PatientDialog;
class SettingsDialog;
}  // namespace Voruzo

namespace guitest {

// Starts a program (no shell) with `environment` ("NAME=value", over the test's own), its standard
// output into `outFile` and its standard error into `errFile`, or into `outFile` as well when that
// is empty; its process id, or -1 when it could not start.
pid_t StartProcess(const std::vector<std::string>& arguments, const std::string& outFile,
                   const std::vector<std::string>& environment, const std::string& errFile = std::string());
// Runs a program to its end, its output (both streams) into `output` when given; its exit status,
// or -1 when it did not end normally.
int RunProcess(const std::vector<std::string>& arguments, std::string* output = nullptr,
               const std::vector<std::string>& environment = {});
// Waits up to `seconds` for the process to end; then ends it (SIGTERM, then SIGKILL). Whether it
// ended by itself, with its wait status in `status`.
bool WaitForProcess(pid_t pid, double seconds, int* status = nullptr);

// Standard error of the test program itself goes into a file while the object lives (what the
// code under test writes there, its child programs' included); Stop() gives it back and returns
// what was written.
class StandardErrorCapture {
 public:
  StandardErrorCapture();
  ~StandardErrorCapture();
  StandardErrorCapture(const StandardErrorCapture&) = delete;
  StandardErrorCapture& operator=(const StandardErrorCapture&) = delete;
  std::string Stop();

 private:
  std::string m_file;
  int m_saved = -1;
};

// The lines of a standard error other than the system's message-bus ones (the accessibility
// bridge or D-Bus saying that the session has no bus), which depend on the machine, not on the
// program.
std::string LinesBesidesTheMessageBus(const std::string& text);

// What the main frame relies on, installed before it is made.
void StartProgramServices();
// The program's disc tool, as the program sets it up at its start, so that the export panel
// made next has its disc button (when the tool and xorriso are there); nothing in a test
// program built without the program.
void InitialiseDiscTool();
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
