// Timing of the implant library's windows under a (virtual) display, on a library of 20,000
// implants: the dialog opened to its first page painted, one applied filter to the new page
// painted, and one row of scrolling through a template list of 30 live previews (with the
// process's peak memory).
#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/artprov.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "../gui/GuiBenchSupport.h"
#include "implantgui/ImplantFilters.h"
#include "implantgui/ImplantLibraryDialog.h"
#include "implantgui/ImplantListCtrl.h"
#include "implantgui/ImplantListPanel.h"
#include "implantgui/ModelerList.h"
#include "implants/database/DatabaseKey.h"
#include "implants/database/ImplantLibraryDataBase.h"
#include "implants/manager/ImplantManager.h"
#include "widgets/basics/Button2.h"
#include "widgets/managers/ArtProvider.h"
#include "../support/BenchOutput.h"
#include "TestData.h"

using namespace ZenaraDental;
namespace fs = std::filesystem;

namespace {

using guibench::Pump;

// The library folder with 20,000 catalogue implants under the installation key.
CImplantManager& Library() {
  // The lambda runs on the first call only, so the folder, the database and the manager are made
  // once and shared by the three benchmarks. Each of them calls this before its loop, which keeps
  // the build out of the figures. The manager is never deleted, so references to it stay valid
  // until the process ends.
  static CImplantManager* manager = [] {
    const std::string folder = zdtest::MakeTempDir() + "/Implant Library";
    fs::create_directories(folder);
    std::string key;
    ImplantDatabaseKey::LoadOrCreate(folder, key);
    {
      CImplantLibraryDataBase database;
      database.Connect(folder + "/implantLibrary.db", "anonymous", "",
                       ImplantDatabaseKey::DatabaseKeyText(key));
      database.BeginTransaction();
      // Maker and brand repeat together every 100 implants, so even the 200 of a quick run hold
      // each pair twice. For i = 123: Maker 3, Brand 23, length 6 + 2 = 8, diameter 3 + 3 * 0.5 =
      // 4.5.
      for (int i = 0, count = benchsupport::QuickRun() ? 200 : 20000; i < count; ++i) {
        sImplant implant;
        implant.manufacturerName = "Maker " + std::to_string(i % 20);
        implant.brandName = "Brand " + std::to_string(i % 50);
        implant.modelName = "Model " + std::to_string(i);
        implant.length = 6 + i % 11;
        implant.diameter = 3 + (i % 5) * 0.5;
        implant.apicalDiameter = 3;
        implant.isSystem = true;
        implant.red = implant.green = 200;
        implant.blue = 255;
        database.AddImplant(implant);
      }
      database.EndTransaction();
      // The writing connection is closed before the manager below is pointed at the same folder.
      database.Close();
    }
    auto* made = new CImplantManager();
    made->SetLibraryPath(folder);
    made->Initialize();
    return made;
  }();
  return *manager;
}

// Reads the high-water mark of resident memory that Linux reports for the process. atol skips the
// blanks after the six characters of the label and stops at the unit, so "VmHWM:   51200 kB" gives
// 51200. Without the file or the line the result is 0.
long PeakMemoryKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  return 0;
}

void BM_DialogOpenToFirstPage(benchmark::State& state) {
  CImplantManager& manager = Library();
  for (auto _ : state) {
    auto* dialog = new wxImplantLibraryDlgParameters(nullptr, wxID_ANY, "Implant Library");
    dialog->SetManager(&manager);
    dialog->Show();
    dialog->Update();
    Pump();
    benchmark::DoNotOptimize(dialog->GetImplantPanel()->GetListPanel()->GetList()->GetItemCount());
    // wxWidgets defers the deletion of a top-level window, so Destroy is followed by Pump while
    // the clock is stopped; teardown then stays out of the opening time.
    state.PauseTiming();
    dialog->Destroy();
    Pump();
    state.ResumeTiming();
  }
}
// One opening in the tests' quick run.
BENCHMARK(BM_DialogOpenToFirstPage)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(benchsupport::QuickRun() ? 1 : 5);

void BM_FilterAppliedToNewPage(benchmark::State& state) {
  CImplantManager& manager = Library();
  auto* dialog = new wxImplantLibraryDlgParameters(nullptr, wxID_ANY, "Implant Library");
  dialog->SetManager(&manager);
  dialog->Show();
  Pump();
  wxImplantListPanelEx* panel = dialog->GetImplantPanel()->GetListPanel();
  wxFilterPanel* filters = panel->GetFilterPanel();
  // The handler is called directly with an event carrying the switch button's id, so that the
  // extended view, whose fields the loop edits, is the one in use.
  wxCommandEvent toExtended(wxEVT_BUTTON, filters->GetSwitchButton()->GetId());
  filters->OnSwitchView(toExtended);
  int i = 0;
  for (auto _ : state) {
    // One keystroke's worth of change in the reference field, then the query and the paint.
    filters->GetExtendedView()->GetField(2)->ChangeValue("Model " + std::to_string(1 + i++ % 9));
    wxCommandEvent apply(wxEVT_BUTTON, wxFilterBase::ID_APPLY);
    apply.SetEventObject(filters->GetExtendedView()->GetApplyButton());
    // ProcessEvent runs the handlers before it returns, unlike a queued event, so their work falls
    // inside this pass.
    filters->GetExtendedView()->GetApplyButton()->GetEventHandler()->ProcessEvent(apply);
    Pump();
    dialog->Update();
    benchmark::DoNotOptimize(panel->GetList()->GetItemCount());
  }
  // Belongs to the last filter applied: after 20 passes that is "Model 2", from 1 + 19 % 9.
  state.counters["rows"] = panel->GetList()->GetItemCount();
  dialog->Destroy();
  Pump();
}
BENCHMARK(BM_FilterAppliedToNewPage)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_TemplateListScrollOneRow(benchmark::State& state) {
  CImplantManager& manager = Library();
  auto* frame = new wxFrame(nullptr, wxID_ANY, "templates", wxPoint(0, 0), wxSize(600, 120));
  auto* list = new ModelerList(1006, frame, wxHORIZONTAL, wxSize(-1, 60), "Head");
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(list, 1, wxEXPAND);
  frame->SetSizer(sizer);
  frame->Show();
  list->SetManager(&manager);
  for (int i = 0; i < 30; ++i)
    list->AddTemplate(wxString(), wxColour(200, 200, 255), 5 + i % 7, 4, 5);
  frame->Layout();
  Pump();
  frame->Update();
  int step = 1;
  for (auto _ : state) {
    const int before = list->GetScrollOffset();
    list->ScrollWindow(-step * list->GetRowPitch(), 0);
    // An unchanged offset means the list has reached an end, so the next pass scrolls the other
    // way.
    if (list->GetScrollOffset() == before) step = -step;
    frame->Update();
    Pump();
  }
  // The peak covers the whole process since its start, including the library's build and
  // benchmarks run earlier. 51200 kB is shown as 50.
  state.counters["peak_MB"] = PeakMemoryKb() / 1024.0;
  frame->Destroy();
  Pump();
}
BENCHMARK(BM_TemplateListScrollOneRow)->Unit(benchmark::kMillisecond)->Iterations(60);

}  // namespace

int main(int argc, char** argv) {
  benchsupport::PrintFiguresAsTheyCome();
  // Set before wxEntryStart, which otherwise would have to create the application object itself.
  wxApp::SetInstance(new wxApp());
  // Assertions go to stderr because the default dialog would wait for an answer in an unattended
  // run.
  wxSetAssertHandler([](const wxString& file, int line, const wxString&, const wxString& cond,
                        const wxString& msg) {
    fprintf(stderr, "wx assertion %s at %s:%d: %s\n", static_cast<const char*>(cond.utf8_str()),
            static_cast<const char*>(file.utf8_str()), line,
            static_cast<const char*>(msg.utf8_str()));
  });
  // wxWidgets is told of the program name alone; the real argc is kept for benchmark::Initialize,
  // which reads the benchmark flags.
  int wxArgc = 1;
  if (!wxEntryStart(wxArgc, argv)) return 1;
  wxTheApp->CallOnInit();
  wxInitAllImageHandlers();
  wxLog::EnableLogging(false);
  wxArtProvider::Push(new ZediduGUIFramework::Managers::ArtProvider());
  wxGUIEventLoop loop;
  // The loop is never run here, only made the active one for code that asks for it. It is a local
  // object, so it is deregistered before the cleanup.
  wxEventLoopBase::SetActive(&loop);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  wxEventLoopBase::SetActive(nullptr);
  wxEntryCleanup();
  return 0;
}
