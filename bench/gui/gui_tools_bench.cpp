// Timing program of the function panel of the tools column, run under a virtual display
// (xvfb-run): the objects lists with 200 objects of mixed families (one object added, one
// deleted, the visibility of all changed), and a mode change from the button to the views'
// request, each with the panel's repaint. Median and worst of many runs, in milliseconds.
//   xvfb-run -a -s "-screen 0 1280x1024x24" bench_gui_tools
#include <wx/app.h>
#include <wx/log.h>
#include <wx/artprov.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/sizer.h>
#include <wx/tglbtn.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

#include "appcore/access/AccessController.h"
#include "appcore/mediator/NotificationCodes.h"
#include "appcore/mediator/VoruzoGraphicalObject.h"
#include "appcore/mediator/VoruzoMediator.h"
#include "appcore/medical/MedicalObjectRegistry.h"
#include "appcore/params/ValueParams.h"
#include "gui/tools/ToolFunction.h"
#include "widgets/advanced/ToggleButtonMultiMode.h"
#include "widgets/basics/ToggleButton.h"
#include "widgets/managers/ArtProvider.h"
#include "../support/BenchOutput.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace ZenaraDental;

// Stands for the views: notes when the interaction request arrives.
class Views : public VoruzoNotificationHandlerDefault {
 public:
  Clock::time_point arrived;
  void OnInteractionMode(const VoruzoParamInteractionMode*, bool) override { arrived = Clock::now(); }
};

void Report(const char* what, std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  std::printf("%-44s median %7.3f ms  worst %7.3f ms  (%zu runs)\n", what, ms[ms.size() / 2], ms.back(),
              ms.size());
}

double Time(const std::function<void()>& work, wxWindow* repaint) {
  const Clock::time_point start = Clock::now();
  work();
  repaint->Update();
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void Created(VoruzoGraphicalObject& context, int id, int type) {
  VoruzoParamGraphicObject object;
  object.m_id = id;
  object.m_objectKind = type;
  object.m_ownerView = 4;
  VoruzoMediator::GetInstance()->Notify(&context, kNotifyObjectCreated, &object, true);
}

}  // namespace

int main(int argc, char** argv) {
  benchsupport::PrintFiguresAsTheyCome();
  wxApp::SetInstance(new wxApp());
  if (!wxEntryStart(argc, argv)) return 1;
  // No box nobody answers: toolkit assertions are reported, the program's log lines go nowhere.
  wxSetAssertHandler([](const wxString& file, int line, const wxString&, const wxString& cond,
                        const wxString& msg) {
    std::fprintf(stderr, "toolkit assertion %s %s at %s:%d\n", static_cast<const char*>(cond.utf8_str()),
                 static_cast<const char*>(msg.utf8_str()), static_cast<const char*>(file.utf8_str()), line);
  });
  wxLog::DontCreateOnDemand();
  delete wxLog::SetActiveTarget(nullptr);
  wxInitAllImageHandlers();
  wxArtProvider::Push(new ZediduGUIFramework::Managers::ArtProvider());
  VoruzoCore::AccessController::GetInstance()->SetMode(VoruzoCore::kAccessAdvanced);
  GetOrCreateMedicalObject("/tmp/bench-tools-volume");
  {
    VoruzoGraphicalObject context;
    VoruzoParamMedicalObject medical;
    medical.m_key = "/tmp/bench-tools-volume";
    context.SetMedicalObject(&medical, true);
    Views views;
    views.ConnectTo(&context);
    auto* frame = new wxFrame(nullptr, wxID_ANY, "tools", wxDefaultPosition, wxSize(260, 800));
    auto* panel = new Voruzo::ToolFunction(frame);
    panel->SetVolumeReady(true);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(panel, 0, wxEXPAND | wxALL, 5);
    frame->SetSizer(sizer);
    panel->ConnectTo(&context);
    frame->Show();
    wxTheApp->Yield();

    // 200 objects: measures, implants, canals, segmentations, kept in a multi mode.
    panel->SetMouseMode(Voruzo::kModeMultiMeasure, true);
    const int types[] = {257, 260, 258, 2049, 4096, 8192};
    int id = 1;
    for (; id <= 200; ++id) Created(context, id, types[id % 6]);
    wxTheApp->Yield();

    // Five runs of each in the tests' quick run.
    const int runs = benchsupport::QuickRun() ? 5 : 50;
    std::vector<double> add, remove, hideAll, showRows;
    for (int run = 0; run < runs; ++run) {
      const int made = id++;
      add.push_back(Time([&] { Created(context, made, 257); }, frame));
      remove.push_back(Time([&] { RequestGraphicObjectDeletion(panel, made, 257); }, frame));
      hideAll.push_back(Time([&] {
        for (int family : {256, 2048, 4096, 8192}) RequestGraphicObjectVisibility(panel, run % 2 != 0, -1, family);
      }, frame));
      showRows.push_back(Time([&] {
        for (int each = 1; each <= 200; ++each) RequestGraphicObjectVisibility(panel, run % 2 != 0, each, types[each % 6]);
      }, frame));
    }
    Report("objects list: add one of 200", add);
    Report("objects list: delete one of 200", remove);
    Report("objects list: show/hide all (4 families)", hideAll);
    Report("objects list: show/hide each of 200 rows", showRows);

    // A mode button pressed to the views' request and the panel's repaint.
    std::vector<double> mode;
    auto* angle = dynamic_cast<ZediduGUIFramework::Advanced::ToggleButtonMultiMode*>(panel->GetModeButton(Voruzo::kModeAngle));
    for (int run = 0; angle && run < runs; ++run) {
      wxCommandEvent pressed(wxEVT_TOGGLEBUTTON, angle->GetId());
      pressed.SetEventObject(angle);
      pressed.SetInt(panel->GetMouseMode() == Voruzo::kModeAngle ? 0 : 1);
      const Clock::time_point start = Clock::now();
      panel->GetEventHandler()->ProcessEvent(pressed);
      const Clock::time_point requested = views.arrived;
      frame->Update();
      const double toRequest = std::chrono::duration<double, std::milli>(requested - start).count();
      const double total = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
      mode.push_back(std::max(toRequest, total));
    }
    Report("mode change to the views' request + repaint", mode);
    frame->Destroy();
    wxTheApp->Yield();
    UnregisterNotificationHandler(&views);
  }
  ClearMedicalObjects();
  VoruzoCore::AccessController::DeleteInstance();
  wxEntryCleanup();
  return 0;
}
