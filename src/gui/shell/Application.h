// The program's application object: the order in which the process comes up (settings, single
// instance, log, layouts, command line, main window, start dialog) and goes down.
#pragma once

#include <wx/app.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class wxLogNull;
class wxSingleInstanceChecker;

namespace Voruzo {

// The window title's display name and version.
extern const char kApplicationDisplayName[];
extern const char kApplicationVersion[];

// A service that runs beside the windows (the implant catalogue with its worker threads and its
// database): started once the main frame shows, stopped first at exit, before the settings,
// managers and translations it may still use are released. main() installs it; the shell does
// not link the library that provides it.
struct ProgramService {
  std::function<void()> start;
  std::function<void()> stop;
};

// The rendering configuration file: "RenderingParameters/RenderingConfigParameters.xml" in the
// executable's folder, else in the program's data folder, else under the program's data path
// (ApplicationDataPath(), then "Morvantis"). Empty when none is available.
std::string FindRenderingConfiguration(const std::string& executableFolder);

// Loads the rendering configuration into the rendering manager and has the medical objects
// take their device's colour set from it. False when no configuration file is available.
bool LoadRenderingConfiguration(const std::string& executableFolder);

// The folder whose "languages" subfolder holds the translations: the executable's folder when
// it has one, else the program's data folder when that has one, else the executable's folder.
std::string LocalisationFolder(const std::string& executableFolder);

// The folder of the single-instance lock: $XDG_RUNTIME_DIR (a folder of the user's session that
// the system empties when it ends), else "morvantis" in the user's cache folder (made on demand);
// empty when neither can be used. Never the home folder itself.
std::string InstanceLockFolder();

// The program's singletons released in the shut-down order, the service's stop (when given)
// first; each is created afresh if used again.
void ReleaseProgram(const std::function<void()>& stopService);

class Application : public wxApp {
 public:
  Application();
  ~Application() override;

  bool OnInit() override;
  int OnExit() override;
  // Traits whose renderer draws the splitter sashes in the skin's grey.
  wxAppTraits* CreateTraits() override;
  // Fills the input files from the command line; always true (a bad line shows the usage).
  bool ParseCommandLine(int argc, wxChar** argv);
  // Sets the access controller's mode from the "Easy Mode" setting (advanced when it cannot be
  // read); whether the setting could be read.
  bool SetApplicationMode();
  const std::vector<wxString>& GetInputFiles() const { return m_inputFiles; }
  void SetProgramService(ProgramService service) { m_service = std::move(service); }

 private:
  ProgramService m_service;
  bool m_serviceStarted = false;
  bool m_artPushed = false;
  std::unique_ptr<wxSingleInstanceChecker> m_checker;
  std::unique_ptr<wxLogNull> m_logSuppressor;
  std::vector<wxString> m_inputFiles;
};

}  // namespace Voruzo
