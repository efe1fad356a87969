// Timing program of an analysis holding many objects, run under a virtual display (xvfb-run):
// the phantom series (28 slices) opened through the start dialog with a default analysis of N
// segment measures beside it, from the dialog's OK to every measure listed in the tools column
// and the window idle again, then the window closed. N is 5,000 (500 in a quick run), or the
// program's argument; with "implants" as third argument the analysis holds N implants instead,
// of a catalogue of the run's own making (an analysis past the objects the program shows is
// refused: the program then says so and ends with status 1); with "lut" the 3D view's colour table holds N entries instead of any object;
// with "polyline", "angle" or "canal" it holds one such object of N points, with "polylines",
// "angles" or "canals" N points in such objects of the most points one object may have.
//   xvfb-run -a -s "-screen 0 1280x1024x24" bench_gui_analysis_objects [TESTDATA_DIR [N [implants|lut|polyline[s]|angle[s]|canal[s]]]]
#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/evtloop.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/weakref.h>

#include <vtkRenderWindow.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "StartWindows.h"
#include "appcore/access/AccessController.h"
#include "appcore/medical/MedicalObjectRegistry.h"
#include "appcore/medical/VisuLibraryVolume.h"
#include "appcore/medical/context/ContextIO.h"
#include "appcore/medical/context/VoruzoContext.h"
#include "gui/canvas/CanvasLayoutViews.h"
#include "gui/layout/LayoutManager.h"
#include "gui/shell/AppManager.h"
#include "gui/shell/MainFrame.h"
#include "gui/shell/PatientDialog.h"
#include "gui/shell/VolumeFiles.h"
#include "gui/tools/FunctionModes.h"
#include "gui/tools/ObjectsList.h"
#include "gui/tools/ToolFunction.h"
#include "gui/views/Canvas3D.h"
#include "gui/views/View3D.h"
#include "gui/views/ViewKinds.h"
#include "implants/manager/ImplantManager.h"
#include "implants/manager/ImplantModelMakerHook.h"
#include "visu/pipelines/PipelineWnd.h"
#include "visu/pipelines/VisuLayout.h"
#include "widgets/advanced/PanelList.h"

namespace fs = std::filesystem;

namespace {

using guibench::Clock;
using guibench::Ms;
using guibench::Pump;
using guibench::WaitUntil;

// The visual part of an analysis with `count` segment measures in the axial view.
std::string MeasuresPart(int count) {
  std::string xml = "<?xml version=\"1.0\"?><VolumeContext version=\"1.1\"><GraphicObjects>"
                    "<Measures version=\"1.1\"><Global visibility=\"1\"/>";
  char line[256];
  for (int i = 1; i <= count; ++i) {
    const double x = 20 + i % 100, y = 20 + (i / 100) % 100, z = 5 + i % 20;
    std::snprintf(line, sizeof line,
                  "<Measure id=\"%d\" objecttype=\"e_Measure2D_Segment\" pipelinetype=\"PL_Z\" "
                  "active=\"1\" visibility=\"1\" R=\"0\" G=\"1\" B=\"0\"><Point x=\"%g\" y=\"%g\" "
                  "z=\"%g\"/><Point x=\"%g\" y=\"%g\" z=\"%g\"/></Measure>",
                  i, x, y, z, x + 10, y + 5, z);
    xml += line;
  }
  return xml + "</Measures></GraphicObjects></VolumeContext>";
}

// The same with `count` points in the axial view: in one polyline or angle measure, or one canal,
// or, for "polylines", "angles" and "canals", in as many such objects of the most points the
// program takes in one object as they fill; the points in rows across the slices.
std::string PointsPart(int count, std::string kind) {
  const bool several = kind.back() == 's';
  if (several) kind.pop_back();
  const int perObject = several ? static_cast<int>(kMaxObjectPoints) : count;
  const bool canal = kind == "canal";
  const char* family = canal ? "Canals" : "Measures";
  std::string xml = std::string("<?xml version=\"1.0\"?><VolumeContext version=\"1.1\"><GraphicObjects><") +
                    family + " version=\"1.1\"><Global visibility=\"1\"/>";
  char line[128];
  for (int first = 0, id = 1; first < count; first += perObject, ++id) {
    xml += canal ? "<Canal id=\"" + std::to_string(id) +
                       "\" objecttype=\"e_RootCanal\" pipelinetype=\"PL_3D\" radius=\"1\""
                 : "<Measure id=\"" + std::to_string(id) + "\" objecttype=\"" +
                       (kind == "angle" ? "e_Measure2D_Angle" : "e_Measure2D_Polyline") +
                       "\" pipelinetype=\"PL_Z\"";
    xml += " active=\"1\" visibility=\"1\" R=\"0\" G=\"1\" B=\"0\">";
    for (int i = first; i < std::min(count, first + perObject); ++i) {
      std::snprintf(line, sizeof line, "<Point x=\"%d\" y=\"%d\" z=\"%d\"/>", 20 + i % 100,
                    20 + (i / 100) % 100, 5 + (i / 10000) % 20);
      xml += line;
    }
    xml += canal ? "</Canal>" : "</Measure>";
  }
  return xml + (canal ? "</Canals>" : "</Measures>") + "</GraphicObjects></VolumeContext>";
}

// The objects PointsPart writes for `count` points of `kind`.
int PointsObjects(int count, const std::string& kind) {
  const int perObject = static_cast<int>(kMaxObjectPoints);
  return kind.back() == 's' ? (count + perObject - 1) / perObject : 1;
}

// A folder of this run's own in the temporary folder: runs of the benchmark from two test runs
// on one machine go at once, and each empties its folders as it starts.
fs::path RunFolder(const std::string& name) {
  return fs::temp_directory_path() / (name + "-" + std::to_string(getpid()));
}

// The implant models the analysis names: a catalogue of our own of four implants ("B10" to
// "B13", 10 to 16 mm long, 4.5 and 3.5 mm wide), written into a library folder of its own and
// imported as the program's catalogue imports it at start.
constexpr int kCatalogueModels = 4;
std::string MakeBenchCatalogue() {
  const fs::path library = RunFolder("morvantis-bench-objects-library") / "Implant Library";
  fs::remove_all(library.parent_path());
  fs::create_directories(library);
  std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<implantfile issystem=\"1\">"
                     "<manufacturer name=\"Benchmark\" version=\"1\"><brand name=\"Straight\" "
                     "r=\"1\" g=\"2\" b=\"3\">";
  for (int i = 0; i < kCatalogueModels; ++i)
    text += "<implant name=\"B" + std::to_string(10 + i) + "\" lenght=\"" + std::to_string(10 + 2 * i) +
            "\" upperdiameter=\"4.5\" lowerdiameter=\"3.5\" r=\"240\" g=\"200\" b=\"40\"/>";
  text += "</brand></manufacturer></implantfile>";
  std::FILE* file = std::fopen((library / "Benchmark.xml").string().c_str(), "wb");
  if (file == nullptr) return std::string();
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  return std::fclose(file) == 0 && written ? library.string() : std::string();
}

// The same with `count` implants of the catalogue's models standing upright through the
// phantom's middle slice, in rows of 20 across the middle of its 512 x 512 slices.
std::string ImplantsPart(int count) {
  std::string xml = "<?xml version=\"1.0\"?><VolumeContext version=\"1.1\"><GraphicObjects>"
                    "<Implants version=\"1.1\"><Global visibility=\"1\"/>";
  char line[512];
  for (int i = 1; i <= count; ++i) {
    const double x = 140 + 12 * (i % 20), y = 140 + 12 * ((i / 20) % 20), z = 14;
    std::snprintf(line, sizeof line,
                  "<Implant id=\"%d\" objecttype=\"e_Implant\" pipelinetype=\"PL_3D\" active=\"1\" "
                  "visibility=\"1\" R=\"1\" G=\"1\" B=\"0\" ID=\"B%d\" height=\"%d\" "
                  "topradius=\"2.25\" bottomradius=\"1.75\" mat0=\"1\" mat5=\"1\" mat10=\"1\" "
                  "mat15=\"1\" mat3=\"%g\" mat7=\"%g\" mat11=\"%g\"/>",
                  i, 10 + i % kCatalogueModels, 10 + 2 * (i % kCatalogueModels), x, y, z);
    xml += line;
  }
  return xml + "</Implants></GraphicObjects></VolumeContext>";
}

// The same with the 3D view's colour table of `count` entries: as many class limits and class
// colours, of the six kinds in turn.
std::string LutPart(int count) {
  static const char* const kinds[] = {"Skin", "Flesh", "Bone", "Dentin", "Enamel", "Amalgam"};
  std::string limits, colours;
  char line[256];
  for (int i = 0; i < count; ++i) {
    const char* kind = kinds[i % 6];
    const double min = static_cast<double>(i) / count, max = static_cast<double>(i + 1) / count;
    std::snprintf(line, sizeof line, "<%s min=\"%g\" max=\"%g\"/>", kind, min, max);
    limits += line;
    std::snprintf(line, sizeof line, "<%s H=\"%d\" S=\"0.5\" V=\"0.8\" A=\"0.5\"/>", kind,
                  i % 360);
    colours += line;
  }
  return "<?xml version=\"1.0\"?><VolumeContext version=\"1.1\"><R3DModels><Model "
         "name=\"Zarirav\" version=\"2.0\"><ClassesLimits>" +
         limits +
         "</ClassesLimits><ColorSet Name=\"Many\" Version=\"1.0\" Id=\"many\"><Opacity "
         "Value=\"1\"/><Gradient Value=\"0\"/><ClassColor>" +
         colours +
         "</ClassColor><LightParameters Ambient=\"0.2\" Diffu=\"0.8\" Specular=\"0.3\" "
         "SuperSpecular=\"10\"/></ColorSet></Model></R3DModels></VolumeContext>";
}

// The phantom's slices linked into a folder of their own, with the analysis beside them as the
// volume's default; empty when the phantom is missing or the analysis cannot be written.
std::string MakeSeriesWithAnalysis(const std::string& phantom, int count, const std::string& kind,
                                   uintmax_t& bytes) {
  const fs::path dir = RunFolder("morvantis-bench-objects-" + std::to_string(count));
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::vector<fs::path> slices;
  // Only the slices: the window benchmarks open the phantom's own folder and write their
  // analysis back into it when they close, and an analysis file linked here would take this
  // run's analysis through the link into theirs, and theirs back over it.
  for (const auto& entry : fs::directory_iterator(phantom))
    if (entry.is_regular_file() && Voruzo::IsDicomFile(entry.path().string())) {
      fs::create_symlink(fs::canonical(entry.path()), dir / entry.path().filename());
      slices.push_back(dir / entry.path().filename());
    }
  if (slices.empty()) return std::string();
  // The start dialog names the analyses of a folder whose files have no ".dcm" extension after
  // the folder ("analysis"), as it does for the phantom's slices.
  const wxFileName first(wxString::FromUTF8((dir / "analysis").string()));
  const wxFileName analysis = MakeContextFileName(first);
  VoruzoContext context;
  if (!context.Load(analysis, first)) return std::string();
  const bool points = kind == "polyline" || kind == "angle" || kind == "canal" ||
                      kind == "polylines" || kind == "angles" || kind == "canals";
  const std::string part = kind == "implants" ? ImplantsPart(count)
                           : kind == "lut"    ? LutPart(count)
                           : points           ? PointsPart(count, kind)
                                              : MeasuresPart(count);
  context.SetPart(wxString::FromUTF8(part),
                  "VisuVolume", wxString(), wxString());
  if (!context.Save()) return std::string();
  bytes = fs::file_size(analysis.GetFullPath().utf8_string());
  return dir.string();
}

int ListedObjects(Voruzo::MainFrame* frame, int group) {
  auto* tools = dynamic_cast<Voruzo::ToolFunction*>(frame->GetTool(VoruzoCore::kPanelFunction));
  VoruzoDesign::ObjectsList* page = tools ? tools->GetPage(group) : nullptr;
  return page && page->GetList() ? page->GetList()->GetItemCount() : 0;
}

long PeakRssMb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024;
}

}  // namespace

int main(int argc, char** argv) {
  benchsupport::PrintFiguresAsTheyCome();
  const std::string testdata = argc > 1 ? argv[1] : "../shared/testdata";
  const int count = argc > 2 ? std::atoi(argv[2]) : benchsupport::QuickRun() ? 500 : 5000;
  const std::string mode = argc > 3 ? argv[3] : "";
  const bool implants = mode == "implants", lut = mode == "lut";
  const bool points = mode == "polyline" || mode == "angle" || mode == "canal" ||
                      mode == "polylines" || mode == "angles" || mode == "canals";
  const int group = implants                            ? Voruzo::kGroupImplant
                    : mode == "canal" || mode == "canals" ? Voruzo::kGroupCanal
                                                         : Voruzo::kGroupMeasure;
  const int pointObjects = points ? PointsObjects(count, mode) : 0;
  const std::string pointsKind =
      points && mode.back() == 's' ? "points in " + std::to_string(pointObjects) + " " + mode
                         : "points of one " + mode;
  const char* kind = implants ? "implants"
                     : lut    ? "colour table entries"
                     : points ? pointsKind.c_str()
                              : "segment measures";
  // Objects of N points in all list a row each.
  const int rowsWanted = points ? pointObjects : count;
  const std::string phantom = testdata + "/ct-head-phantom-28";
  if (!fs::exists(phantom)) {
    std::fprintf(stderr, "phantom series not found under %s\n", testdata.c_str());
    return 1;
  }
  wxApp::SetInstance(new wxApp());
  int wxArgc = 1;
  char* wxArgv[] = {argv[0], nullptr};
  if (!wxEntryStart(wxArgc, wxArgv)) return 1;
  wxInitAllImageHandlers();
  wxEventLoop loop;
  wxEventLoopBase::SetActive(&loop);
  wxLog::DontCreateOnDemand();
  // With MORVANTIS_BENCH_TRACE set the program's log lines go to standard error.
  delete wxLog::SetActiveTarget(std::getenv("MORVANTIS_BENCH_TRACE") ? new wxLogStderr : nullptr);
  // Implants are shown from their catalogue's models, served as the program serves them.
  std::unique_ptr<ZenaraDental::CImplantManager> catalogue;
  if (implants) {
    const std::string library = MakeBenchCatalogue();
    catalogue = std::make_unique<ZenaraDental::CImplantManager>();
    if (library.empty() || !catalogue->SetLibraryPath(library) || !catalogue->Initialize()) {
      std::fprintf(stderr, "cannot make the implant catalogue\n");
      return 1;
    }
    ZenaraDental::InstallImplantModelMaker(*catalogue);
  }
  uintmax_t bytes = 0;
  const std::string series = MakeSeriesWithAnalysis(phantom, count, mode, bytes);
  if (series.empty()) {
    std::fprintf(stderr, "cannot write the analysis beside the series\n");
    return 1;
  }
  const guibench::StartWindows windows = guibench::ShowStartWindows();
  Voruzo::MainFrame* frame = windows.frame;
  Voruzo::PatientDialog* dialog = windows.dialog;

  // OK on the series: the analyses listed (each read once), then the load with the analysis.
  const auto c0 = Clock::now();
  const bool checked = dialog->OpenVolumeFile(wxFileName::DirName(wxString::FromUTF8(series)));
  const auto c1 = Clock::now();
  dialog->SetState(Voruzo::PatientDialog::Loading);
  dialog->StartLoading();
  // (A dialog that warns waits for the user: the run ends there.)
  WaitUntil([&] {
    return dialog->GetResult() == wxID_OK || dialog->GetState() == Voruzo::PatientDialog::Warning;
  }, 600);
  const bool opened = dialog->GetResult() == wxID_OK;
  const auto c2 = Clock::now();
  if (!opened) std::fprintf(stderr, "the dialog stays in state %d\n", dialog->GetState());
  // None listed 30 s after the load: the analysis was not read. A colour table lists nothing.
  const bool listed = lut ? opened : opened && WaitUntil([&] {
    const int listedNow = ListedObjects(frame, group);
    return listedNow >= rowsWanted || (listedNow == 0 && Ms(c2, Clock::now()) > 30000);
  }, 600) && ListedObjects(frame, group) >= rowsWanted;
  if (!listed)
    std::fprintf(stderr, "%d of the %d objects listed\n", ListedObjects(frame, group), rowsWanted);
  const auto c3 = Clock::now();
  // The window idle again: the rows laid out and painted.
  frame->Update();
  Pump();
  const auto c4 = Clock::now();
  const int rows = ListedObjects(frame, group);

  std::printf("analysis of %d %s (%.2f MB), series check %s:\n", count, kind, bytes / 1e6,
              checked ? "ok" : "FAILED");
  std::printf("  %-46s %9.1f ms\n", "folder checked, analyses listed", Ms(c0, c1));
  std::printf("  %-46s %9.1f ms%s\n", "loaded, viewer prepared (dialog closed)", Ms(c1, c2),
              opened ? "" : " (TIMED OUT)");
  std::printf("  %-46s %9.1f ms (%d rows)%s\n", "every object listed", Ms(c2, c3), rows,
              listed ? "" : " (TIMED OUT)");
  std::printf("  %-46s %9.1f ms\n", "window painted and idle", Ms(c3, c4));
  std::printf("%d objects open in %.1f ms\n", count, Ms(c0, c4));
  std::printf("peak resident memory: %ld MB\n", PeakRssMb());

  // With MORVANTIS_BENCH_SHOT set to a PNG path the window as shown is saved there.
  const char* shot = std::getenv("MORVANTIS_BENCH_SHOT");
  auto saveShot = [frame](const std::string& path) {
    const wxRect rect = frame->GetScreenRect();
    wxBitmap bitmap(rect.GetSize());
    wxMemoryDC memory(bitmap);
    wxScreenDC screen;
    memory.Blit(0, 0, rect.width, rect.height, &screen, rect.x, rect.y);
    memory.SelectObject(wxNullBitmap);
    bitmap.ConvertToImage().SaveFile(wxString::FromUTF8(path), wxBITMAP_TYPE_PNG);
  };
  if (shot) saveShot(shot);
  // The axial view, which shows the measures, zoomed step by step: each step's frame (rendered,
  // not shown) draws every measure's line anew in its place (median of 7 steps).
  std::vector<double> zoomFrames;
  VoruzoCanvas3D* canvas = frame->GetCurrentView() ? frame->GetCurrentView()->GetCanvas() : nullptr;
  CVisuLayout* layout = canvas && canvas->GetLayoutViews() ? canvas->GetLayoutViews()->GetLayout()
                                                           : nullptr;
  CVisuViewInfo* axialInfo =
      layout ? layout->GetViewInfo(GetViewKindPipeline(kViewKindAxial)) : nullptr;
  CPipelineWnd* axial = axialInfo ? axialInfo->m_pipeline : nullptr;
  if (axial && axial->GetRenderWindow()) {
    for (int step = 1; step <= 7; ++step) {
      axial->SetZoom(1.0 + 0.05 * step);
      const auto z0 = Clock::now();
      axial->GetRenderWindow()->Render();
      zoomFrames.push_back(Ms(z0, Clock::now()));
    }
    axial->SetZoom(1.0);
    axial->GetRenderWindow()->Render();
    std::sort(zoomFrames.begin(), zoomFrames.end());
    std::printf("  %-46s %9.1f ms\n", "axial view zoomed, frame (median of 7)", zoomFrames[3]);
  }
  // The window closed with its analysis: every view, its renderers and the measures' actors go.
  const auto c5 = Clock::now();
  wxWeakRef<Voruzo::MainFrame> open(frame);
  dialog->Destroy();
  frame->Destroy();
  // A window goes at the toolkit's idle time, which a quiet event loop may not reach by itself.
  const bool closed = WaitUntil([&] {
    if (open) wxTheApp->ProcessIdle();
    return !open;
  }, 600);
  std::printf("  %-46s %9.1f ms%s\n", "window closed", Ms(c5, Clock::now()),
              closed ? "" : " (TIMED OUT)");
  wxLog::DontCreateOnDemand();
  delete wxLog::SetActiveTarget(nullptr);
  Pump();
  ClearMedicalObjects();
  if (catalogue) {
    ZenaraDental::RemoveImplantModelMaker();
    catalogue.reset();
    fs::remove_all(RunFolder("morvantis-bench-objects-library"));
  }
  SetVisuVolumeProvider(nullptr);
  Voruzo::AppManager::DeleteInstance();
  wxEventLoopBase::SetActive(nullptr);
  wxEntryCleanup();
  fs::remove_all(series);
  return opened && listed ? 0 : 1;
}
