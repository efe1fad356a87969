// The program's application object: the order in which the process comes up (settings, single
// instance, log, layouts, command line, main window, start dialog) and goes down.
#pragma once

#include <wx/app.h>

#include <memory>
#include <vector>

class wxLogNull;
class wxSingleInstanceChecker;

namespace Voruzo {

// The window title's display name and version.
extern const char kApplicationDisplayName[];
extern const char kApplicationVersion[];

class Application : public wxApp {
 public:
  Application();
  ~Application() override;

  bool OnInit() override;
  int OnExit() override;
  // Fills the input files from the command line; always true (a bad line shows the usage).
  bool ParseCommandLine(int argc, wxChar** argv);
  const std::vector<wxString>& GetInputFiles() const { return m_inputFiles; }

 private:
  std::unique_ptr<wxSingleInstanceChecker> m_checker;
  std::unique_ptr<wxLogNull> m_logSuppressor;
  std::vector<wxString> m_inputFiles;
};

}  // namespace Voruzo
