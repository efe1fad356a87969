// 200 DICOM slices (512 x 512, 16-bit: the phantom series' slices copied under new names) into
// a gallery panel with its three loader threads, to every thumbnail shown, beside decoding and
// reducing the same files once on one thread; and the GUI thread's longest stall meanwhile
// (the longest time it spent handling events without coming back to the user's input).
//   xvfb-run -a build/release/bench/gallery/bench_gallery [testdata folder]
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/sizer.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "gui/gallery/GalleryController.h"
#include "gui/gallery/ListPanelGallery.h"
#include "gui/gallery/core/DCMHelper.h"
#include "gui/gallery/core/Thumbnail.h"
#include "GuiTestAccess.h"
#include "../support/BenchOutput.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double Ms(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

// The GUI thread's work as its event loop does it: each toolkit event, the pass over the queued
// events, the idle pass. The longest single piece is the longest the user's input waited.
struct Stalls {
  double event = 0, queued = 0, idle = 0;
  double Longest() const { return std::max({event, queued, idle}); }
};

void Pump(Stalls& stalls) {
  auto timed = [](double& longest, auto&& work) {
    const auto t0 = Clock::now();
    work();
    longest = std::max(longest, Ms(t0, Clock::now()));
  };
  wxEventLoopBase* loop = wxEventLoopBase::GetActive();
  for (int i = 0; loop && i < 1000 && loop->Pending(); ++i)
    timed(stalls.event, [loop] { loop->Dispatch(); });
  timed(stalls.queued, [] { wxTheApp->ProcessPendingEvents(); });
  timed(stalls.idle, [] { wxTheApp->ProcessIdle(); });
}

}  // namespace

int main(int argc, char** argv) {
  benchsupport::PrintFiguresAsTheyCome();
  const std::string testdata = argc > 1 ? argv[1] : ZD_TESTDATA_DIR;
  const fs::path phantom = fs::path(testdata) / "ct-head-phantom-28";
  if (!fs::exists(phantom)) {
    std::fprintf(stderr, "phantom series not found under %s\n", testdata.c_str());
    return 1;
  }
  std::vector<fs::path> slices;
  for (const auto& e : fs::directory_iterator(phantom))
    if (e.path().filename().string()[0] == 'I') slices.push_back(e.path());
  std::sort(slices.begin(), slices.end());
  const fs::path dir = fs::temp_directory_path() / ("zd-gallery-bench-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::vector<std::string> files;
  const int count = benchsupport::QuickRun() ? 20 : 200;
  for (int i = 0; i < count; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "s%03d.dcm", i);
    fs::copy_file(slices[static_cast<size_t>(i) % slices.size()], dir / name,
                  fs::copy_options::overwrite_existing);
    files.push_back((dir / name).string());
  }

  wxApp::SetInstance(new wxApp());
  int wxArgc = 1;
  char* wxArgv[] = {argv[0], nullptr};
  if (!wxEntryStart(wxArgc, wxArgv)) return 1;
  wxInitAllImageHandlers();
  wxEventLoop loop;
  wxEventLoopBase::SetActive(&loop);

  // Once on one thread: header, frame, reduction.
  const auto s0 = Clock::now();
  for (const std::string& f : files) {
    Gallery::Core::DCMHelper helper(f);
    std::shared_ptr<wxImage> frame;
    if (helper.GetFrame(0, frame)) Gallery::Core::Reduce(128, 128, true).Process(frame);
  }
  const double single = Ms(s0, Clock::now());

  auto* frame = new wxFrame(nullptr, wxID_ANY, "gallery bench", wxPoint(0, 0), wxSize(900, 220));
  auto* gallery = new Gallery::GUI::ListPanelGallery(frame, wxSize(128, 128), "Gallery");
  gallery->SetBackgroundColour(*wxBLACK);
  frame->SetSizer(new wxBoxSizer(wxVERTICAL));
  frame->GetSizer()->Add(gallery, 1, wxEXPAND);
  frame->Show();
  Stalls startup;
  for (int i = 0; i < 20; ++i) Pump(startup);

  std::vector<int> kinds(files.size(), Gallery::Core::KindDicom);
  Gallery::GUI::Controller* controller = gallery->GetController();
  const auto t0 = Clock::now();
  controller->AddFiles(files, kinds);
  Stalls stalls;
  auto done = [&] {
    if (GuiTestAccess::ItemCount(*controller) != static_cast<int>(files.size()) ||
        gallery->GetItemCount() != static_cast<int>(files.size()) ||
        GuiTestAccess::WaitingCount(*controller) != 0)
      return false;
    for (int i = 0; i < GuiTestAccess::ItemCount(*controller); ++i) {
      const auto item = controller->GetItem(i);
      if (!item || item->thumbnail->GetFrameCount() < 1) return false;
    }
    return true;
  };
  while (!done() && Ms(t0, Clock::now()) < 60000) {
    Pump(stalls);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // The last finished events are drawn too.
  Pump(stalls);
  const double threaded = Ms(t0, Clock::now());
  std::printf("%d DICOM slices 512 x 512: decoded and reduced once on one thread %8.1f ms\n", count,
              single);
  std::printf("                            to every thumbnail shown, 3 loader threads %8.1f ms%s\n",
              threaded, done() ? "" : " (NOT all shown)");
  std::printf("                            GUI thread's longest stall meanwhile     %8.1f ms\n",
              stalls.Longest());
  std::printf("                              (one toolkit event %.1f ms, one pass over queued events "
              "%.1f ms, one idle pass %.1f ms)\n",
              stalls.event, stalls.queued, stalls.idle);
  frame->Destroy();
  for (int i = 0; i < 5; ++i) Pump(startup);
  wxEntryCleanup();
  fs::remove_all(dir);
  return 0;
}
