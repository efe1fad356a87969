/*
 * Drives the program for the window tests, either as a child process or with its main frame built
 * inside the test itself. In the test process StartProgramServices comes first, then
 * OpenMainFrame, then the work on views and dialogs, and CloseProgram last, because the services
 * are shared singletons that would otherwise carry over. Child processes are spawned with their
 * output in files, and each must be reaped once. Waits on windows and dialogs are polls with a
 * time limit, so a window that never appears gives a failed result and not a hang.
 */
#include "ProgramUnderTest.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

#include <wx/app.h>
#include <wx/dirctrl.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/radiobut.h>
#include <wx/statusbr.h>

#include <filesystem>
#include <system_error>

#include "GuiTestAccess.h"
#include "GuiTestSupport.h"
#include "TestData.h"
#include "appcore/access/AccessController.h"
#include "appcore/bridge/VoruzoVisuNotificationHandler.h"
#include "appcore/medical/MedicalObjectRegistry.h"
#include "appcore/medical/VisuLibraryVolume.h"
#include "appcore/medical/VisuVolumeAccess.h"
#include "common/ProgramPaths.h"
#include "gui/layout/LayoutManager.h"
#include "gui/printing/DCMBurner.h"
#include "gui/shell/AppManager.h"
#include "gui/shell/CoreHooks.h"
#include "gui/shell/MainFrame.h"
#include "gui/shell/PatientDialog.h"
#include "gui/settings/SettingsDialog.h"
#include "gui/settings/SettingsPageUnits.h"
#include "gui/canvas/VtkGLPanel.h"
#include "gui/views/Canvas3D.h"
#include "gui/views/View3D.h"
#include "gui/views/ViewContainer.h"
#include "gui/views/ViewKinds.h"
#include "gui/views/WndManager.h"

extern char** environ;

namespace guitest {

ModalScript::ModalScript(const wxString& name, std::function<void(wxWindow*)> script)
    : m_name(name), m_script(std::move(script)) {
  // A wxTimer started with only an interval repeats, so the window is looked for every 100 ms
  // until Notify stops it.
  Start(100);
}

// Ticks are delivered by whichever event loop is running, the modal dialog's own included, which
// is how the script gets to run while ShowModal blocks its caller. The flag is set and the timer
// stopped before the script, so events handled during it cannot start it a second time.
void ModalScript::Notify() {
  wxWindow* window = wxWindow::FindWindowByName(m_name);
  if (!window || !window->IsShownOnScreen() || m_ran) return;
  m_ran = true;
  Stop();
  Sleep(0.3);
  m_script(window);
}

bool WithPreferences(Voruzo::MainFrame* frame, const std::function<void(Voruzo::SettingsDialog*)>& script) {
  // Must exist before the click below: the click may not return until the dialog has closed. The
  // script receives null if the window of that name is not a SettingsDialog.
  ModalScript run("VoruzoSettingsDialog",
                  [&](wxWindow* window) { script(dynamic_cast<Voruzo::SettingsDialog*>(window)); });
  wxStatusBar* bar = frame ? frame->GetStatusBar() : nullptr;
  wxWindow* button = nullptr;
  // The button is recognised by its translated tooltip; if several children carry it, the last one
  // is taken.
  if (bar)
    for (wxWindow* child : bar->GetChildren())
      if (child->GetToolTipText() == _("Display preferences")) button = child;
  if (!button) return false;
  Click(button);
  WaitUntil([&] { return run.Ran() && !wxWindow::FindWindowByName("VoruzoSettingsDialog"); }, 60);
  return run.Ran();
}

void ChooseInches(Voruzo::SettingsDialog* dialog) {
  // A failed ASSERT leaves only this function; the calling test goes on and has to check for
  // itself.
  ASSERT_NE(dialog, nullptr);
  GuiTestAccess::ShowSettingsPage(*dialog, 3);
  Pump();
  auto* units = dynamic_cast<VoruzoSettingsPageUnits*>(dialog->GetSettingsPage(3));
  ASSERT_NE(units, nullptr);
  Click(units->GetInchRadio());
  EXPECT_TRUE(WaitUntil([&] { return units->GetEditedUnits()->GetUnit() == 2; }, 5));
}

// `arguments` must not be empty: its first entry is both argv[0] and the name looked up on PATH.
// The caller owns the returned process and has to wait for it.
pid_t StartProcess(const std::vector<std::string>& arguments, const std::string& outFile,
                   const std::vector<std::string>& environment, const std::string& errFile) {
  std::vector<char*> argv;
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // The given entries come first: the first of two equal names is the one a program reads.
  std::vector<std::string> envText(environment);
  for (char** e = environ; *e; ++e) envText.push_back(*e);
  // Pointers are taken only once envText is complete, since a later push_back could move the
  // strings and leave them dangling.
  std::vector<char*> envp;
  for (std::string& e : envText) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // Duplicating descriptor 1 makes both streams share one file offset, so their text interleaves.
  // Opening the same file twice would let them overwrite each other.
  if (errFile.empty())
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
  else
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  // posix_spawnp returns the error number itself, with 0 for success; it does not report through
  // errno.
  const int started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  return started == 0 ? pid : -1;
}

// Waits without a time limit. A program that exits with 3 gives 3; one killed by a signal, or
// never started, gives -1.
int RunProcess(const std::vector<std::string>& arguments, std::string* output,
               const std::vector<std::string>& environment) {
  // The output's folder goes when the program has run: a check that a temporary folder is left
  // empty sees only what the code under test left there.
  const std::string outFolder = zdtest::MakeTempDir();
  const std::string outFile = outFolder + "/out.txt";
  const pid_t pid = StartProcess(arguments, outFile, environment);
  int status = 0;
  if (pid >= 0) waitpid(pid, &status, 0);
  if (output && pid >= 0) *output = zdtest::ReadFileBytes(outFile);
  std::error_code error;
  std::filesystem::remove_all(outFolder, error);
  return pid >= 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// `pid` must be a child not yet reaped, and positive: kill reads 0 and -1 as whole groups of
// processes. The successful waitpid reaps it, so the number must not be used afterwards. `status`
// is the raw wait status, to be read with WIFEXITED and its like.
bool WaitForProcess(pid_t pid, double seconds, int* status) {
  int waited = 0;
  const bool ended = WaitUntil([&] { return waitpid(pid, &waited, WNOHANG) == pid; }, seconds);
  if (!ended) {
    kill(pid, SIGTERM);
    if (!WaitUntil([&] { return waitpid(pid, &waited, WNOHANG) == pid; }, 10)) {
      kill(pid, SIGKILL);
      // SIGKILL cannot be caught or ignored, so this wait may block.
      waitpid(pid, &waited, 0);
    }
  }
  if (status) *status = waited;
  return ended;
}

StandardErrorCapture::StandardErrorCapture() : m_file(zdtest::MakeTempDir() + "/stderr.txt") {
  // Text buffered earlier belongs to the old standard error, so it is flushed before the switch.
  std::fflush(stderr);
  const int fd = open(m_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return;
  // The saved copy is what Stop() restores. If the file could not be opened, m_saved stays -1 and
  // descriptor 2 is left alone.
  m_saved = dup(2);
  dup2(fd, 2);
  close(fd);
}

StandardErrorCapture::~StandardErrorCapture() { Stop(); }

// May be called repeatedly: after the first call m_saved is -1, so the destructor's call restores
// nothing more and just reads the file. The flush comes before the restore so that buffered text
// still lands in the file.
std::string StandardErrorCapture::Stop() {
  if (m_saved >= 0) {
    std::fflush(stderr);
    dup2(m_saved, 2);
    close(m_saved);
    m_saved = -1;
  }
  return zdtest::ReadFileBytes(m_file);
}

std::string LinesBesidesTheMessageBus(const std::string& text) {
  std::istringstream lines(text);
  std::string kept;
  for (std::string line; std::getline(lines, line);) {
    std::string lower = line;
    // Taken as unsigned char because tolower is undefined for negative values, which bytes above
    // 127 can be. Blank lines are dropped too: "a", "", "D-Bus x", "b" gives "a\nb\n".
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    if (line.empty() || lower.find("dbus") != std::string::npos || lower.find("d-bus") != std::string::npos ||
        lower.find("dbind") != std::string::npos || lower.find("accessibility bus") != std::string::npos)
      continue;
    kept += line + "\n";
  }
  return kept;
}

void StartProgramServices() {
  SetVisuVolumeProvider(&VisuLibraryVolumeProvider());
  Voruzo::InstallCoreHooks();
  VoruzoCore::CanvasLayout::LayoutManager::GetInstance()->Initialize();
  VoruzoCore::AccessController::GetInstance()->SetMode(VoruzoCore::kAccessAdvanced);
  VoruzoWndManager::DeleteInstance();  // made afresh with this test's window as parent
}

void InitialiseDiscTool() {
#if defined(ZD_PROGRAM)
  // Linux lists here the files and libraries mapped into this process; the disc tool is given that
  // list as text.
  std::ifstream maps("/proc/self/maps");
  std::stringstream text;
  text << maps.rdbuf();
  VoruzoCore::DCMBurner::GetInstance()->Initialize(ZenaraDental::ProgramDataFile("RenderingParameters"),
                                                   ZD_PROGRAM, text.str());
#endif
}

// `frame` is set even when the result is false, so CloseProgram is needed either way.
bool OpenMainFrame(Voruzo::MainFrame*& frame, const char* title, const wxSize& size) {
  frame = new Voruzo::MainFrame(title, wxPoint(0, 0), size);
  Voruzo::AppManager::Get()->SetMainFrame(frame);
  wxTheApp->SetTopWindow(frame);
  frame->Show(true);
  Voruzo::MainFrame* shown = frame;
  return WaitUntil([shown] { return shown->IsShownOnScreen(); }, 10);
}

void CloseProgram(Voruzo::MainFrame*& frame) {
  if (frame) {
    // Destroy only queues a top-level window for deletion; Pump lets that happen while the
    // services below still exist.
    frame->Destroy();
    frame = nullptr;
    Pump();
  }
  // Floating frames die with the main frame; the manager goes with them.
  VoruzoWndManager::DeleteInstance();
  ClearMedicalObjects();
  SetVisuVolumeProvider(nullptr);
  Voruzo::RemoveCoreHooks();
  ZenaraDental::VoruzoVisuNotificationHandler::Release();
  Voruzo::AppManager::DeleteInstance();
  VoruzoCore::AccessController::DeleteInstance();
}

VtkGLPanel* ViewPanel(Voruzo::MainFrame* frame, int kind) {
  VoruzoView3D* view = frame ? frame->GetCurrentView() : nullptr;
  VoruzoCanvas3D* canvas = view ? view->GetCanvas() : nullptr;
  VoruzoViewContainer* container = canvas ? GuiTestAccess::Container(*canvas, kind) : nullptr;
  return container ? container->GetViewWindow() : nullptr;
}

bool WaitForViews(Voruzo::MainFrame* frame, double seconds) {
  // The panels are looked up afresh on each poll, so a view created during the wait is found.
  return WaitUntil([frame] {
    for (int kind : {kViewKindAxial, kViewKindCoronal, kViewKindSagittal, kViewKind3D}) {
      VtkGLPanel* panel = ViewPanel(frame, kind);
      if (!panel || !panel->IsInitialized()) return false;
    }
    return true;
  }, seconds);
}

// Each step that fails returns its own message, with the dialog's state where that helps; `path`
// is UTF-8.
std::string OpenThroughStartDialog(Voruzo::PatientDialog* dialog, const std::string& path,
                                   double loadSeconds) {
  using Voruzo::PatientDialog;
  dialog->Initialize(wxFileName(), wxFileName());
  dialog->Show();
  if (!WaitUntil([dialog] { return dialog->IsShownOnScreen(); }, 10)) return "the start dialog never showed";
  Sleep(0.2);
  dialog->SelectPath(wxString::FromUTF8(path));
  // A tree that listed the path's folder before the path was made does not show it.
  const auto* tree = dynamic_cast<wxGenericDirCtrl*>(dialog->FindWindow("treeCtrl"));
  std::error_code error;
  // Compares the files themselves, not their spelling, so a symbolic link or trailing slash still
  // matches. An error, such as a missing path, counts as no match.
  if (tree && !std::filesystem::equivalent(std::string(tree->GetPath().utf8_str()), path, error))
    return "the start dialog's tree does not show " + path + " (it stays at " +
           std::string(tree->GetPath().utf8_str()) + ")";
  wxWindow* ok = dialog->FindWindow(wxID_OK);
  if (!ok || !WaitUntil([ok] { return ok->IsEnabled(); }, 10)) return "OK disabled for " + path;
  // Each press of OK moves the dialog on at once (checked, then loading).
  const auto press = [dialog, ok](int from) {
    // The state is read again before each click, so OK is not repeated once the dialog has moved
    // on. Three lost clicks take about 30 seconds, after which the caller's own wait reports the
    // failure.
    for (int attempt = 0; attempt < 3 && dialog->GetState() == from; ++attempt) {
      Click(ok);
      WaitUntil([dialog, from] { return dialog->GetState() != from; }, 10);
    }
  };
  const auto state = [dialog] {
    return "state " + std::to_string(dialog->GetState()) + " result " + std::to_string(dialog->GetResult()) +
           " warning " + std::string(GuiTestAccess::WarningText(*dialog).utf8_str());
  };
  press(PatientDialog::FileChoice);
  if (!WaitUntil([dialog] { return dialog->GetState() == PatientDialog::Analyses; }, 20))
    return "not checked: " + state();
  press(PatientDialog::Analyses);
  if (!WaitUntil([dialog] { return dialog->GetResult() == wxID_OK; }, loadSeconds))
    return "not loaded: " + state();
  return std::string();
}

}  // namespace guitest
