// Timing program of the program's start-up, run under a virtual display (xvfb-run): the real
// application object (settings, rendering configuration, layouts, main window, implant
// catalogue started beside it) from the process's start to the first paint of the start
// dialog, wall and CPU time; the dialog is then cancelled and the program closed as a user
// would. One start per process: run it several times.
//   xvfb-run -a -s "-screen 0 1280x1024x24" bench_gui_startup
#include <sys/resource.h>
#include <unistd.h>

#include <wx/dialog.h>
#include <wx/eventfilter.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "gui/shell/Application.h"
#include "gui/shell/PatientDialog.h"
#include "implants/manager/ImplantManager.h"
#include "implants/manager/ImplantModelMakerHook.h"
#include "../support/BenchOutput.h"

namespace {

using Clock = std::chrono::steady_clock;

// Seconds since the process started, from the kernel's start time of this process.
double SecondsSinceProcessStart() {
  std::ifstream stat("/proc/self/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // Field 22 (start time in clock ticks since boot) follows the command name in parentheses.
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  for (int i = 3; i <= 22 && fields >> field; ++i) {
  }
  const double started = std::stod(field) / static_cast<double>(sysconf(_SC_CLK_TCK));
  std::ifstream uptime("/proc/uptime");
  double now = 0;
  uptime >> now;
  return now - started;
}

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec +
         usage.ru_stime.tv_usec / 1e6;
}

Clock::time_point g_mainStart;

// Catches the first paint of the start dialog, notes the times and cancels the dialog.
class FirstPaintOfStartDialog : public wxEventFilter {
 public:
  int FilterEvent(wxEvent& event) override {
    if (m_done || event.GetEventType() != wxEVT_PAINT) return Event_Skip;
    auto* window = wxDynamicCast(event.GetEventObject(), wxWindow);
    wxWindow* top = window ? wxGetTopLevelParent(window) : nullptr;
    auto* dialog = dynamic_cast<Voruzo::PatientDialog*>(top);
    if (!dialog) return Event_Skip;
    m_done = true;
    const double sinceMain =
        std::chrono::duration<double>(Clock::now() - g_mainStart).count();
    std::printf("start dialog painted: %.3f s after the process started, %.3f s after main(), "
                "CPU %.3f s (all threads)\n",
                SecondsSinceProcessStart(), sinceMain, CpuSeconds());
    std::fflush(stdout);
    dialog->CallAfter([dialog] { dialog->EndModal(wxID_CANCEL); });
    return Event_Skip;
  }

 private:
  bool m_done = false;
};

class StartupTimingApplication : public Voruzo::Application {
 public:
  StartupTimingApplication() {
    // As the program does: the implant catalogue starts once the main window shows.
    SetProgramService(
        {[] { ZenaraDental::StartImplantCatalogue(ZenaraDental::CImplantManager::GetInstance()); },
         [] { ZenaraDental::StopImplantCatalogue(ZenaraDental::CImplantManager::GetInstance()); }});
  }
  bool OnInit() override {
    wxEvtHandler::AddFilter(&m_filter);
    const bool started = Voruzo::Application::OnInit();
    wxEvtHandler::RemoveFilter(&m_filter);
    // The start dialog was cancelled: the user closes the program.
    if (started && GetTopWindow()) CallAfter([this] { GetTopWindow()->Close(true); });
    return started;
  }

 private:
  FirstPaintOfStartDialog m_filter;
};

}  // namespace

wxIMPLEMENT_APP_NO_MAIN(StartupTimingApplication);

int main(int argc, char** argv) {
  benchsupport::PrintFiguresAsTheyCome();
  g_mainStart = Clock::now();
  return wxEntry(argc, argv);
}
