// Timing program of the preferences dialog, run under a virtual display (xvfb-run): from the
// request to the dialog with all its pages built, laid out, their copies taken and the dialog on
// screen, over a temporary settings folder; median and slowest of the runs.
//   xvfb-run -a -s "-screen 0 1280x1024x24" bench_gui_preferences [RUNS]
#include <wx/app.h>
#include <wx/artprov.h>
#include <wx/evtloop.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/log.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "gui/settings/SettingsDialog.h"
#include "gui/settings/SettingsPage.h"
#include "widgets/managers/ArtProvider.h"
#include "../support/BenchOutput.h"

namespace {

using Clock = std::chrono::steady_clock;

void PumpUntilShown(wxEventLoopBase* loop, wxWindow* window) {
  const auto end = Clock::now() + std::chrono::seconds(10);
  while (!window->IsShownOnScreen() && Clock::now() < end) {
    while (loop->Pending()) loop->Dispatch();
    wxTheApp->ProcessPendingEvents();
  }
  while (loop->Pending()) loop->Dispatch();
}

}  // namespace

int main(int argc, char** argv) {
  benchsupport::PrintFiguresAsTheyCome();
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
  const wxString settings = wxFileName::CreateTempFileName("zd-bench-settings");
  wxRemoveFile(settings);
  wxFileName::Mkdir(settings, 0700, wxPATH_MKDIR_FULL);
  setenv("XDG_CONFIG_HOME", settings.utf8_str(), 1);
  wxApp::SetInstance(new wxApp());
  int wxArgc = 1;
  char* wxArgv[] = {argv[0], nullptr};
  if (!wxEntryStart(wxArgc, wxArgv)) {
    std::fprintf(stderr, "no display\n");
    return 1;
  }
  wxLog::EnableLogging(false);
  wxInitAllImageHandlers();
  wxArtProvider::Push(new ZediduGUIFramework::Managers::ArtProvider());
  wxEventLoop loop;
  wxEventLoopBase::SetActive(&loop);
  auto* frame = new wxFrame(nullptr, wxID_ANY, "bench", wxDefaultPosition, wxSize(1000, 760));
  frame->Show();
  PumpUntilShown(&loop, frame);

  std::vector<double> ms;
  for (int i = 0; i < runs; ++i) {
    const auto start = Clock::now();
    {
      Voruzo::SettingsDialog dialog(frame, "Preferences", "VoruzoSettingsDialog");
      dialog.Centre(wxBOTH);
      dialog.Show();
      PumpUntilShown(&loop, &dialog);
      ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
      dialog.OnCancel();
      dialog.Hide();
    }
    while (loop.Pending()) loop.Dispatch();
  }
  // Each page alone, to see where the opening's time goes.
  std::vector<double> pageMs(10, 0.0);
  for (int i = 0; i < runs; ++i)
    for (int kind = 1; kind <= 9; ++kind) {
      const auto start = Clock::now();
      VoruzoSettingsPage* page = VoruzoSettingsPage::CreatePage(frame, wxID_ANY, kind);
      pageMs[kind] += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
      if (page) page->Destroy();
    }
  std::sort(ms.begin(), ms.end());
  std::printf("preferences dialog open, all pages ready: median %.1f ms, slowest %.1f ms (%d runs)\n",
              ms[ms.size() / 2], ms.back(), runs);
  for (int kind = 1; kind <= 9; ++kind)
    std::printf("  page kind %d built in %.1f ms on average\n", kind, pageMs[kind] / runs);
  frame->Destroy();
  while (loop.Pending()) loop.Dispatch();
  wxEventLoopBase::SetActive(nullptr);
  wxEntryCleanup();
  wxFileName::Rmdir(settings, wxPATH_RMDIR_RECURSIVE);
  return 0;
}
