// Timing program of the program's window, run under a virtual display (xvfb-run): a series whose
// patient name is 10,000 characters long opened from the start dialog's OK to the main window
// ready (the dialog ended with OK and the events it left handled), beside the same series under
// a 12-character name. The two are made from the phantom slices at run time, with DCMTK; each
// open runs in a fresh process, the two names taking turns.
//   xvfb-run -a -s "-screen 0 1280x1024x24" bench_gui_long_name [TESTDATA_DIR] [ROUNDS]
#include <unistd.h>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "StartWindows.h"
#include "appcore/medical/MedicalObjectRegistry.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

const char kShortName[] = "NORDBY^ELISE";  // 12 characters
const size_t kLongNameLength = 10000;

std::string LongName() {
  std::string name;
  while (name.size() < kLongNameLength) name += "ABRAHAMSEN-WILLIAMSON^JOHANNA MARGARETHE ";
  name.resize(kLongNameLength);
  return name;
}

// The phantom's slices as one series under the patient name, in the temporary folder.
std::string MakeNamedSeries(const std::string& phantom, const std::string& name,
                            const std::string& tag) {
  const fs::path dir =
      fs::temp_directory_path() / ("morvantis-bench-name-" + tag + "-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  if (!benchsupport::WriteRepeatedSeries(phantom, 28, 1.0, dir.string(), name)) {
    fs::remove_all(dir);
    return std::string();
  }
  return dir.string();
}

// One open in this process: prints the wall and CPU milliseconds from OK to the main window
// ready; a non-zero status when the open did not end with OK.
int OpenOnce(const std::string& series) {
  wxApp::SetInstance(new wxApp());
  int wxArgc = 1;
  char name[] = "bench_gui_long_name";
  char* wxArgv[] = {name, nullptr};
  if (!wxEntryStart(wxArgc, wxArgv)) return 1;
  wxInitAllImageHandlers();
  wxEventLoop loop;
  wxEventLoopBase::SetActive(&loop);
  // No log window made on demand (it would show at clean-up in an application without a name).
  wxLog::DontCreateOnDemand();
  delete wxLog::SetActiveTarget(nullptr);
  const guibench::StartWindows windows = guibench::ShowStartWindows();
  Voruzo::MainFrame* frame = windows.frame;
  Voruzo::PatientDialog* dialog = windows.dialog;

  const double cpu0 = guibench::ProcessCpu();
  const auto t0 = Clock::now();
  const bool checked = dialog->OpenVolumeFile(wxFileName::DirName(series));
  if (checked) {
    dialog->SetState(Voruzo::PatientDialog::Loading);
    dialog->StartLoading();
    guibench::WaitUntil([&] { return dialog->GetResult() == wxID_OK; }, 300);
    guibench::Pump();
  }
  const auto t1 = Clock::now();
  const double cpu1 = guibench::ProcessCpu();
  const bool opened = checked && dialog->GetResult() == wxID_OK;
  if (opened) std::printf("%.1f %.1f\n", guibench::Ms(t0, t1), (cpu1 - cpu0) * 1e3);

  dialog->Destroy();
  frame->Destroy();
  guibench::Pump();
  ClearMedicalObjects();
  SetVisuVolumeProvider(nullptr);
  Voruzo::AppManager::DeleteInstance();
  wxEventLoopBase::SetActive(nullptr);
  wxEntryCleanup();
  return opened ? 0 : 1;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n == 0 ? 0.0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  benchsupport::PrintFiguresAsTheyCome();
  if (argc == 3 && std::string(argv[1]) == "--open") return OpenOnce(argv[2]);
  const std::string testdata = argc > 1 ? argv[1] : "../shared/testdata";
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : benchsupport::QuickRun() ? 1 : 5;
  const std::string phantom = testdata + "/ct-head-phantom-28";
  if (!fs::exists(phantom)) {
    std::fprintf(stderr, "phantom series not found under %s\n", testdata.c_str());
    return 1;
  }
  const std::string shortSeries = MakeNamedSeries(phantom, kShortName, "short");
  const std::string longSeries = MakeNamedSeries(phantom, LongName(), "long");
  if (shortSeries.empty() || longSeries.empty()) {
    std::fprintf(stderr, "the named series could not be written\n");
    return 1;
  }
  struct Case {
    const char* what;
    std::string series;
    std::vector<double> wall, cpu;
  } cases[2] = {{"12-character name", shortSeries, {}, {}},
                {"10,000-character name", longSeries, {}, {}}};
  bool failed = false;
  for (int round = 0; round < rounds && !failed; ++round)
    for (Case& c : cases) {
      double wall = 0, cpu = 0;
      if (!guibench::TwoFiguresOfAFreshRun("--open", c.series, wall, cpu)) {
        std::fprintf(stderr, "the series of the %s did not open\n", c.what);
        failed = true;
        break;
      }
      std::printf("round %d, %-22s %8.1f ms wall %8.1f ms CPU\n", round + 1, c.what, wall, cpu);
      c.wall.push_back(wall);
      c.cpu.push_back(cpu);
    }
  fs::remove_all(shortSeries);
  fs::remove_all(longSeries);
  if (failed) return 1;
  for (const Case& c : cases)
    std::printf("%-22s median %8.1f ms wall %8.1f ms CPU (%d rounds)\n", c.what, Median(c.wall),
                Median(c.cpu), rounds);
  std::printf("long name / short name: %.2f wall, %.2f CPU\n",
              Median(cases[1].wall) / Median(cases[0].wall),
              Median(cases[1].cpu) / Median(cases[0].cpu));
  return 0;
}
