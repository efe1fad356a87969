// Timing program of the main window's tools column, run under a virtual display (xvfb-run): the
// column's first layout at start-up, from the making of its panels (the user's mode decides
// which; the display and export panels) to the first layout of the column and its scrolled size,
// in the easy and the advanced mode, then the display panel unfolded. Prints the median and the worst of
// the runs in milliseconds.
//   xvfb-run -a -s "-screen 0 1280x1024x24" bench_gui_tools_column [runs]
#include <wx/app.h>
#include <wx/artprov.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/tglbtn.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

#include "GuiBenchSupport.h"
#include "appcore/access/AccessController.h"
#include "gui/shell/Arts.h"
#include "gui/tools/IToolNotificationHandler.h"
#include "gui/tools/ToolAdjustment.h"
#include "gui/tools/ToolBase.h"
#include "gui/tools/ToolExport.h"
#include "gui/tools/ToolInformation.h"
#include "widgets/advanced/ScrolledWin.h"
#include "widgets/basics/ToggleButton.h"
#include "widgets/managers/ArtProvider.h"
#include "../support/BenchOutput.h"

namespace {

using Clock = std::chrono::steady_clock;

using guibench::Pump;

// The column's owner as the main frame is: told of a panel's new height, it lays the column out.
struct ColumnOwner : VoruzoDesign::IToolNotificationHandler {
  ZediduGUIFramework::Advanced::ScrolledWin* column = nullptr;
  void OnToolSizeChanged() override {
    if (!column) return;
    column->GetInner()->Layout();
    column->FitInside();
  }
};

struct Figures {
  std::vector<double> first, opened;
};

// The column as the main frame makes it: the patient strip over the scrolled column, and in it
// the panels the user's mode gives, each told to the column's owner.
ZediduGUIFramework::Advanced::ScrolledWin* MakeColumn(wxWindow* tools, ColumnOwner& owner,
                                                      std::map<int, VoruzoDesign::ToolBase*>& panels) {
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  tools->SetSizer(sizer);
  sizer->Add(new Voruzo::ToolInformation(tools), 0, wxEXPAND | wxALL, 5);
  auto* column = new ZediduGUIFramework::Advanced::ScrolledWin(tools, "ScrolledWin");
  column->GetInner()->SetScrollRate(5, 5);
  column->SetBackgroundColour(tools->GetBackgroundColour());
  sizer->Add(column, 1, wxEXPAND | wxALL, 1);
  auto* inner = new wxBoxSizer(wxVERTICAL);
  column->GetInner()->SetSizer(inner);
  const VoruzoCore::AccessController* access = VoruzoCore::AccessController::GetInstance();
  for (int key : {VoruzoCore::kPanelAdjustment, VoruzoCore::kPanelExport}) {
    if (!access->HasPanel(VoruzoCore::kPage4Views, key)) continue;
    VoruzoDesign::ToolBase* panel = key == VoruzoCore::kPanelAdjustment
                                        ? static_cast<VoruzoDesign::ToolBase*>(new Voruzo::ToolAdjustment(column->GetInner()))
                                        : new Voruzo::ToolExport(column->GetInner());
    inner->Add(panel, 0, wxEXPAND | wxALL, 5);
    panel->m_toolNotificationHandler = &owner;
    panels[key] = panel;
  }
  return column;
}

// One start: a 900 x 700 window with the tools side of the main frame (195 pixels), the
// column made and laid out; then the display panel unfolded.
void OneRun(Figures& figures) {
  auto* frame = new wxFrame(nullptr, wxID_ANY, "tools", wxPoint(0, 0), wxSize(900, 700));
  auto* tools = new wxPanel(frame, wxID_ANY, wxPoint(0, 0), wxSize(195, 660));
  tools->SetBackgroundColour(VoruzoDesign::Arts::GetInstance()->GetPanelColour());
  frame->Show();
  Pump();
  ColumnOwner owner;
  std::map<int, VoruzoDesign::ToolBase*> panels;
  const Clock::time_point start = Clock::now();
  owner.column = MakeColumn(tools, owner, panels);
  tools->Layout();
  owner.column->FitInside();
  const Clock::time_point laidOut = Clock::now();
  figures.first.push_back(std::chrono::duration<double, std::milli>(laidOut - start).count());

  if (auto* display = dynamic_cast<Voruzo::ToolAdjustment*>(panels[VoruzoCore::kPanelAdjustment])) {
    auto* toggle = display->GetCollapseToggle();
    const Clock::time_point opening = Clock::now();
    toggle->SetValue(true);
    wxCommandEvent event(wxEVT_TOGGLEBUTTON, toggle->GetId());
    event.SetEventObject(toggle);
    event.SetInt(1);
    toggle->GetEventHandler()->ProcessEvent(event);
    figures.opened.push_back(std::chrono::duration<double, std::milli>(Clock::now() - opening).count());
  }
  Pump();
  frame->Destroy();
  Pump();
}

void Report(const char* what, std::vector<double> values) {
  if (values.empty()) return;
  std::sort(values.begin(), values.end());
  std::printf("%-44s median %7.2f ms   worst %7.2f ms   (%zu runs)\n", what, values[values.size() / 2],
              values.back(), values.size());
}

}  // namespace

int main(int argc, char** argv) {
  benchsupport::PrintFiguresAsTheyCome();
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
  wxApp::SetInstance(new wxApp());
  if (!wxEntryStart(argc, argv)) {
    std::fprintf(stderr, "no display (run under xvfb-run)\n");
    return 1;
  }
  wxLog::EnableLogging(false);
  wxInitAllImageHandlers();
  wxArtProvider::Push(new ZediduGUIFramework::Managers::ArtProvider());
  auto* loop = new wxEventLoop();
  wxEventLoopBase::SetActive(loop);
  for (int mode : {VoruzoCore::kAccessEasy, VoruzoCore::kAccessAdvanced}) {
    VoruzoCore::AccessController::GetInstance()->SetMode(mode);
    const bool easy = mode == VoruzoCore::kAccessEasy;
    Figures figures;
    OneRun(figures);
    // The process's first column also loads the art, fonts and skins: the start-up figure.
    if (easy) std::printf("%-44s %7.2f ms\n", "first column of the process (easy mode)", figures.first.front());
    figures = Figures();
    for (int i = 0; i < runs; ++i) OneRun(figures);
    Report(easy ? "easy mode: column made and first laid out" : "advanced mode: column made and first laid out",
           figures.first);
    Report(easy ? "easy mode: display panel unfolded" : "advanced mode: display panel unfolded", figures.opened);
  }
  wxEventLoopBase::SetActive(nullptr);
  delete loop;
  wxEntryCleanup();
  return 0;
}
