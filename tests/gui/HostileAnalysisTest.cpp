// A series whose analysis file beside it is hostile (an unknown node before 200,000 nested
// elements, 1.4 MB: the program crashed opening the series and left the file overwritten by a
// cut 474 MB one; objects past what the window shows in seconds: one polyline of 20,000 points
// kept it busy for minutes): the start dialog names the file and why and goes on, the series
// opens in the window, and the file keeps its bytes through the session. An analysis of as many
// points and implants as the program shows opens, its objects listed.
#include <gtest/gtest.h>

#include <wx/filename.h>
#include <wx/log.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "DemoHeadWindow.h"
#include "FolderWatch.h"
#include "GuiTestAccess.h"
#include "GuiTestSupport.h"
#include "LogCapture.h"
#include "SmallFileSystem.h"
#include "TestData.h"
#include "appcore/medical/context/ContextIO.h"
#include "appcore/medical/context/VoruzoContext.h"
#include "gui/tools/FunctionModes.h"
#include "appcore/params/VoruzoParamMPR.h"
#include "gui/shell/MainFrame.h"
#include "gui/shell/PatientDialog.h"
#include "gui/shell/StatusBar.h"
#include "gui/views/Canvas3D.h"
#include "gui/views/ViewKinds.h"
#include "visu/core/CVisuManager.h"
#include "visu/core/CVisuVolume.h"
#include "visu/objects/GraphicObjectExchange.h"
#include "visu/objects/GraphicObjectsLists.h"
#include "visu/objects/Implant.h"
#include "visu/pipelines/Pipeline2D.h"
#include "visu/pipelines/PipelineWnd.h"
#include "visu/pipelines/VisuLayout.h"
#include "gui/canvas/CanvasLayoutViews.h"
#include "visu/pipelines/VisuTypes.h"

namespace {

using Voruzo::PatientDialog;

// An analysis whose visual part holds `objects` (the family elements' content), as the program
// writes one.
std::string AnalysisWith(const std::string& family, const std::string& objects);

// One distance measure on an axial slice, as an analysis holds it.
const char kOneMeasure[] =
    "<Measure id=\"1\" objecttype=\"e_Measure2D_Segment\" pipelinetype=\"PL_Z\" active=\"1\" "
    "visibility=\"1\" R=\"0\" G=\"1\" B=\"0\"><Point x=\"40\" y=\"40\" z=\"10\"/><Point "
    "x=\"80\" y=\"60\" z=\"10\"/></Measure>";

class HostileAnalysisWindow : public guitest::DemoHeadWindow {
 protected:
  // The demo series linked into a folder of its own (so that no other test meets the hostile
  // file), with a hostile default analysis beside it (`text`, or one nesting 200,000 elements
  // when empty), in a folder of its own under `under` (a temporary one when empty); false when
  // the demo head is missing.
  bool MakeHostileSeries(const std::string& text = std::string(),
                         const std::string& under = std::string()) {
    const std::string demo = guitest::DemoHeadSeries();
    if (demo.empty()) return false;
    namespace fs = std::filesystem;
    m_folder = (under.empty() ? zdtest::MakeTempDir() : under) + "/hostile-analysis";
    fs::create_directories(m_folder);
    std::vector<std::string> slices;
    for (const auto& entry : fs::directory_iterator(demo))
      if (entry.path().extension() == ".dcm") {
        const fs::path link = fs::path(m_folder) / entry.path().filename();
        fs::create_symlink(fs::canonical(entry.path()), link);
        slices.push_back(link.string());
      }
    EXPECT_FALSE(slices.empty());
    if (slices.empty()) return false;
    std::sort(slices.begin(), slices.end());
    m_slice = wxFileName(wxString::FromUTF8(slices.front()));
    // The volume's default analysis, named by the series as the start dialog names it.
    m_analysis = MakeContextFileName(wxFileName(wxString::FromUTF8(slices.front())));
    m_path = m_analysis.GetFullPath().utf8_string();
    m_hostile = text;
    if (m_hostile.empty()) {
      m_hostile = "<?xml version=\"1.0\"?><VoruzoContext Version=\"5.0.0.0\"><1 x=\">";
      for (int i = 0; i < 200000; ++i) m_hostile += "<a>";
      for (int i = 0; i < 200000; ++i) m_hostile += "</a>";
      m_hostile += "</VoruzoContext>";
    }
    zdtest::WriteFileBytes(m_path, m_hostile);
    return true;
  }

  // The series with an analysis of one distance measure beside it (kOneMeasure), in a folder of
  // its own under `under` (as MakeHostileSeries), `prepare` run then, loaded through the start
  // dialog, its measure listed and the dialog gone. m_folder stays empty when the demo head is
  // missing.
  void OpenWithOneMeasure(const std::string& under = std::string(),
                          const std::function<void()>& prepare = nullptr) {
    if (!MakeHostileSeries(AnalysisWith("Measures", kOneMeasure), under)) return;
    if (prepare) prepare();
    ASSERT_NO_FATAL_FAILURE(LoadMadeSeries());
    ASSERT_TRUE(guitest::WaitUntil([this] { return Rows(Voruzo::kGroupMeasure) == 1; }, 60));
    m_dialog.reset();
  }

  // OK pressed until the dialog leaves the state `from`.
  // The made series chosen at the dialog's start and loaded, as the dialog's ShowModal goes
  // straight to the loading of a volume it was given.
  void LoadMadeSeries() {
    ASSERT_NO_FATAL_FAILURE(StartLoadingFolder(m_folder));
    PatientDialog* dialog = m_dialog.get();
    ASSERT_TRUE(guitest::WaitUntil([dialog] { return dialog->GetResult() == wxID_OK; }, 180))
        << "state " << dialog->GetState();
  }

  void Press(int from) {
    PatientDialog* dialog = m_dialog.get();
    wxWindow* ok = dialog->FindWindow(wxID_OK);
    ASSERT_NE(ok, nullptr);
    for (int attempt = 0; attempt < 3 && dialog->GetState() == from; ++attempt) {
      guitest::Click(ok);
      guitest::WaitUntil([dialog, from] { return dialog->GetState() != from; }, 20);
    }
  }

  // The series loaded into the views, and the file as it was once the session ends its pages
  // (the analysis shown is written back then).
  void ExpectOpenedAndUntouched(const char* shot) {
    PatientDialog* dialog = m_dialog.get();
    ASSERT_TRUE(guitest::WaitUntil([dialog] { return dialog->GetResult() == wxID_OK; }, 180))
        << "state " << dialog->GetState() << ": " << GuiTestAccess::WarningText(*dialog);
    EXPECT_TRUE(WaitLit(kViewKindAxial, 0.05, 60)) << "the axial view stays dark";
    EXPECT_TRUE(WaitLit(kViewKind3D, 0.05, 90)) << "the 3D view stays dark";
    Shot(shot);
    m_frame->ResetViewer();
    guitest::Pump();
    EXPECT_TRUE(zdtest::ReadFileBytes(m_path) == m_hostile) << "the analysis file was rewritten";
  }

  std::string m_folder, m_path, m_hostile;
  wxFileName m_analysis, m_slice;
};

TEST_F(HostileAnalysisWindow, TheSeriesOpensTheFileIsNamedAndKeepsItsBytes) {
  if (!MakeHostileSeries()) GTEST_SKIP() << "the demo head CT is not installed";
  m_dialog.reset(new PatientDialog(m_frame));
  PatientDialog* dialog = m_dialog.get();
  dialog->Initialize(wxFileName(), wxFileName());
  dialog->Show();
  ASSERT_TRUE(guitest::WaitUntil([dialog] { return dialog->IsShownOnScreen(); }, 10));
  dialog->SelectPath(wxString::FromUTF8(m_folder));
  wxWindow* ok = dialog->FindWindow(wxID_OK);
  ASSERT_NE(ok, nullptr);
  ASSERT_TRUE(guitest::WaitUntil([ok] { return ok->IsEnabled(); }, 10));
  // OK on the series: the dialog says which analysis file cannot be read.
  Press(PatientDialog::FileChoice);
  ASSERT_EQ(dialog->GetState(), PatientDialog::Warning) << GuiTestAccess::WarningText(*dialog);
  EXPECT_NE(GuiTestAccess::WarningText(*dialog).Find(m_analysis.GetFullPath()), wxNOT_FOUND)
      << GuiTestAccess::WarningText(*dialog);
  guitest::SaveScreenshot(dialog, "hostile-analysis-warning");
  // OK on the warning: the analyses, without the unreadable one; OK again opens the series.
  Press(PatientDialog::Warning);
  ASSERT_EQ(dialog->GetState(), PatientDialog::Analyses);
  EXPECT_EQ(dialog->GetUnreadableAnalyses().size(), 1u);
  Press(PatientDialog::Analyses);
  ExpectOpenedAndUntouched("hostile-analysis-opened");
}

// The program started with the series on its command line opens the dialog at the volume: the
// same warning comes first, and its OK loads the series.
TEST_F(HostileAnalysisWindow, AVolumeGivenAtTheStartIsWarnedOfThenLoaded) {
  if (!MakeHostileSeries()) GTEST_SKIP() << "the demo head CT is not installed";
  m_dialog.reset(new PatientDialog(m_frame));
  PatientDialog* dialog = m_dialog.get();
  dialog->Initialize(wxFileName::DirName(wxString::FromUTF8(m_folder)), wxFileName());
  ASSERT_EQ(dialog->GetState(), PatientDialog::Warning) << GuiTestAccess::WarningText(*dialog);
  EXPECT_NE(GuiTestAccess::WarningText(*dialog).Find(m_analysis.GetFullPath()), wxNOT_FOUND)
      << GuiTestAccess::WarningText(*dialog);
  dialog->Show();
  ASSERT_TRUE(guitest::WaitUntil([dialog] { return dialog->IsShownOnScreen(); }, 10));
  guitest::SaveScreenshot(dialog, "hostile-analysis-start-warning");
  Press(PatientDialog::Warning);
  ExpectOpenedAndUntouched("hostile-analysis-start-opened");
}

// With the reformat step offered for the series' device, OK on the series names the file first;
// OK on the warning loads the series, whose reformat step then comes as usual.
TEST_F(HostileAnalysisWindow, WithTheReformatStepOfferedTheWarningComesBeforeTheLoading) {
  if (!MakeHostileSeries()) GTEST_SKIP() << "the demo head CT is not installed";
  const auto offerReformat = [](bool on) {
    ZenaraDental::VoruzoParamMPR reformat;
    reformat.Load(wxString());
    for (auto& device : reformat.m_activation) device.second = on;
    reformat.Save(wxString());
  };
  offerReformat(true);
  struct Off {
    std::function<void(bool)> set;
    ~Off() { set(false); }
  } off{offerReformat};
  m_dialog.reset(new PatientDialog(m_frame));
  PatientDialog* dialog = m_dialog.get();
  dialog->Initialize(wxFileName(), wxFileName());
  dialog->Show();
  ASSERT_TRUE(guitest::WaitUntil([dialog] { return dialog->IsShownOnScreen(); }, 10));
  dialog->SelectPath(wxString::FromUTF8(m_folder));
  wxWindow* ok = dialog->FindWindow(wxID_OK);
  ASSERT_TRUE(guitest::WaitUntil([ok] { return ok->IsEnabled(); }, 10));
  Press(PatientDialog::FileChoice);
  ASSERT_EQ(dialog->GetState(), PatientDialog::Warning) << GuiTestAccess::WarningText(*dialog);
  EXPECT_NE(GuiTestAccess::WarningText(*dialog).Find(m_analysis.GetFullPath()), wxNOT_FOUND)
      << GuiTestAccess::WarningText(*dialog);
  Press(PatientDialog::Warning);
  ASSERT_TRUE(guitest::WaitUntil([dialog] {
    return dialog->GetState() == PatientDialog::Reformat || dialog->GetResult() == wxID_OK;
  }, 180)) << "state " << dialog->GetState();
  ASSERT_EQ(dialog->GetState(), PatientDialog::Reformat);
  wxWindow* skip = nullptr;
  for (wxWindow* child : dialog->GetChildren())
    if (child->GetLabel() == "Skip") skip = child;
  ASSERT_NE(skip, nullptr);
  guitest::Sleep(0.3);
  guitest::Click(skip);
  ExpectOpenedAndUntouched("hostile-analysis-reformat-opened");
}

// An analysis whose visual part holds `objects` (the family elements' content), as the program
// writes one.
std::string AnalysisWith(const std::string& family, const std::string& objects) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<VoruzoContext Version=\"5.0.0.0\" "
         "DateTime=\"\" CreationDateTime=\"2026-01-02 03:04:05 +0000\" Uid=\"1.2.3.4\"><Header>"
         "<Name>Many</Name><Comment/><Reference/></Header><VisuVolume><VolumeContext "
         "version=\"1.1\"><GraphicObjects><" + family + " version=\"1.1\"><Global visibility=\"1\"/>" +
         objects + "</" + family + "></GraphicObjects></VolumeContext></VisuVolume></VoruzoContext>\n";
}

// One object of `points` points across the axial slices: a measure ("Measure", of `type`) or a
// canal ("Canal").
std::string PointsObject(const char* element, const char* type, int points) {
  std::string text = std::string("<") + element + " id=\"1\" objecttype=\"" + type +
                     "\" pipelinetype=\"" + (std::string(element) == "Canal" ? "PL_3D" : "PL_Z") +
                     "\" active=\"1\" visibility=\"1\" R=\"0\" G=\"1\" B=\"0\">";
  for (int i = 0; i < points; ++i)
    text += "<Point x=\"" + std::to_string(40 + i % 100) + "\" y=\"" +
            std::to_string(40 + (i / 100) % 100) + "\" z=\"10\"/>";
  return text + "</" + element + ">";
}

// `count` implants; with `depth` given, of the test catalogue's models ("W10" to "W13"), in
// rows of 20 across the middle of the demo head, upright through its middle slice of `depth`.
std::string Implants(int count, int depth = 0) {
  if (depth > 0) {
    std::string text;
    for (int i = 0; i < count; ++i) {
      const int model = i % 4;
      text += "<Implant id=\"" + std::to_string(i + 1) + "\" objecttype=\"e_Implant\" "
              "pipelinetype=\"PL_3D\" active=\"1\" visibility=\"1\" R=\"1\" G=\"1\" B=\"0\" ID=\"W" +
              std::to_string(10 + model) + "\" height=\"" + std::to_string(10 + 2 * model) +
              "\" topradius=\"2.25\" bottomradius=\"1.75\" mat0=\"1\" mat5=\"1\" mat10=\"1\" "
              "mat15=\"1\" mat3=\"" + std::to_string(52 + 8 * (i % 20)) + "\" mat7=\"" +
              std::to_string(80 + 8 * (i / 20)) + "\" mat11=\"" + std::to_string(depth / 2) + "\"/>";
    }
    return text;
  }
  std::string text;
  for (int i = 1; i <= count; ++i)
    text += "<Implant id=\"" + std::to_string(i) + "\" objecttype=\"e_Implant\" pipelinetype=\"PL_3D\" "
            "active=\"1\" visibility=\"1\" R=\"1\" G=\"1\" B=\"0\" ID=\"Generic\" height=\"10\" "
            "topradius=\"2\" bottomradius=\"2\" mat0=\"1\" mat5=\"1\" mat10=\"1\" mat15=\"1\"/>";
  return text;
}

// Past what the window shows in seconds, an analysis is named with the reason and refused; the
// series opens without it and the file keeps its bytes. (A polyline of 20,000 points kept the
// window's thread busy past 240 s; 10,000 implants past 120 s at 2.9 GB.)
TEST_F(HostileAnalysisWindow, ObjectsPastWhatTheWindowShowsAreRefusedWithTheReason) {
  const struct {
    const char* what;
    std::string text;
    const char* why;
  } cases[] = {
      {"a polyline of 20,000 points",
       AnalysisWith("Measures", PointsObject("Measure", "e_Measure2D_Polyline", 20000)),
       "20000 points"},
      {"2,500 implants", AnalysisWith("Implants", Implants(2500)), "2500 implants"},
      {"one implant more than shown",
       AnalysisWith("Implants", Implants(static_cast<int>(kMaxAnalysisImplants) + 1)),
       "201 implants"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (!MakeHostileSeries(c.text)) GTEST_SKIP() << "the demo head CT is not installed";
    m_dialog.reset(new PatientDialog(m_frame));
    PatientDialog* dialog = m_dialog.get();
    dialog->Initialize(wxFileName::DirName(wxString::FromUTF8(m_folder)), wxFileName());
    ASSERT_EQ(dialog->GetState(), PatientDialog::Warning) << GuiTestAccess::WarningText(*dialog);
    const wxString warning = GuiTestAccess::WarningText(*dialog);
    EXPECT_NE(warning.Find(m_analysis.GetFullPath()), wxNOT_FOUND) << warning;
    EXPECT_NE(warning.Find(c.why), wxNOT_FOUND) << warning;
    dialog->Show();
    ASSERT_TRUE(guitest::WaitUntil([dialog] { return dialog->IsShownOnScreen(); }, 10));
    Press(PatientDialog::Warning);
    ExpectOpenedAndUntouched("hostile-analysis-objects");
    m_dialog.reset();
    m_frame->ResetViewer();
    guitest::Pump();
  }
}

// As many points in one object as the program shows, in a polyline, an angle and a canal, and as
// many implants: the series opens with them, each object listed in the tools column.
TEST_F(HostileAnalysisWindow, TheMostObjectsTheProgramShowsOpenAndAreListed) {
  const struct {
    const char* what;
    std::string text;
    int group;
  } cases[] = {
      {"a polyline of as many points as shown",
       AnalysisWith("Measures", PointsObject("Measure", "e_Measure2D_Polyline",
                                             static_cast<int>(kMaxObjectPoints))),
       Voruzo::kGroupMeasure},
      {"an angle of as many points as shown",
       AnalysisWith("Measures", PointsObject("Measure", "e_Measure2D_Angle",
                                             static_cast<int>(kMaxObjectPoints))),
       Voruzo::kGroupMeasure},
      {"a canal of as many points as shown",
       AnalysisWith("Canals", PointsObject("Canal", "e_RootCanal",
                                           static_cast<int>(kMaxObjectPoints))),
       Voruzo::kGroupCanal},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (!MakeHostileSeries(c.text)) GTEST_SKIP() << "the demo head CT is not installed";
    LoadMadeSeries();
    if (HasFatalFailure()) return;
    EXPECT_TRUE(guitest::WaitUntil([this, &c] { return Rows(c.group) == 1; }, 120))
        << Rows(c.group) << " rows";
    EXPECT_TRUE(WaitLit(kViewKindAxial, 0.05, 60)) << "the axial view stays dark";
    EXPECT_TRUE(WaitLit(kViewKind3D, 0.05, 90)) << "the 3D view stays dark";
    Shot("analysis-most-points");
    m_dialog.reset();
    m_frame->ResetViewer();
    guitest::Pump();
  }
}

// As many implants as the program shows, each of a catalogue model, standing through the axial
// slice the window opens on: they are listed and each is drawn in the axial view, and a wheel
// notch over the axial view moves its slice soon after. (1,000 implants kept the window busy for
// 28 s.)
TEST_F(HostileAnalysisWindow, TheMostImplantsAreDrawnAndTheWindowFollowsTheWheelSoonAfter) {
  const std::string demo = guitest::DemoHeadSeries();
  if (demo.empty()) GTEST_SKIP() << "the demo head CT is not installed";
  ASSERT_TRUE(OpenCatalogue());
  int depth = 0;
  for (const auto& entry : std::filesystem::directory_iterator(demo))
    depth += entry.path().extension() == ".dcm";
  const int count = static_cast<int>(kMaxAnalysisImplants);
  ASSERT_TRUE(MakeHostileSeries(AnalysisWith("Implants", Implants(count, depth))));
  LoadMadeSeries();
  if (HasFatalFailure()) return;
  EXPECT_TRUE(guitest::WaitUntil([this, count] { return Rows(Voruzo::kGroupImplant) == count; }, 120))
      << Rows(Voruzo::kGroupImplant) << " rows";
  ASSERT_TRUE(WaitLit(kViewKindAxial, 0.05, 60)) << "the axial view stays dark";
  ASSERT_TRUE(WaitLit(kViewKind3D, 0.05, 90)) << "the 3D view stays dark";

  // Each implant's section drawn where the axial view shows its body: yellow within its box.
  const auto isYellow = [](const unsigned char* p) { return 255 - p[0] + 255 - p[1] + p[2] <= 120; };
  EXPECT_TRUE(guitest::WaitUntil([&] {
    std::vector<unsigned char> rgb;
    int w = 0, h = 0;
    return Capture(kViewKindAxial, rgb, w, h) && guitest::CountColour(rgb, 255, 255, 0, 120) > 20 * count;
  }, 60)) << "no implant sections in the axial view";
  GraphicObjectList implants;
  ASSERT_TRUE(Objects() && Objects()->GetItems(e_Implant, implants));
  ASSERT_EQ(static_cast<int>(implants.size()), count);
  // Each implant was cut once by each 2D view that shows it: the views built when the page came
  // up took the implants once, when the layout was told it shows them (before, each 2D view cut
  // every implant twice, its section made and at once made again).
  const int views2D = static_cast<int>(std::count_if(
      Canvas()->GetLayoutViews()->GetLayout()->GetViews().begin(),
      Canvas()->GetLayoutViews()->GetLayout()->GetViews().end(),
      [](CPipelineWnd* view) { return view->GetPipelineType() != PL_3D; }));
  ASSERT_GT(views2D, 0);
  int cutOnce = 0;
  for (CGraphicObject* object : implants)
    if (auto* implant = dynamic_cast<CImplant*>(object))
      cutOnce += implant->GetSectionRunCount() == static_cast<uint64_t>(views2D);
  EXPECT_EQ(cutOnce, count) << "implants cut once by each of the " << views2D << " 2D views";
  std::vector<unsigned char> rgb;
  int w = 0, h = 0;
  ASSERT_TRUE(Capture(kViewKindAxial, rgb, w, h));
  int drawn = 0;
  for (CGraphicObject* object : implants) {
    auto* implant = dynamic_cast<CImplant*>(object);
    wxPoint at;
    wxRect box;
    if (!implant || !ItemOnScreen(kViewKindAxial, implant->GetBodyItem(), at, nullptr, &box)) continue;
    box.Inflate(2);
    int pixels = 0;
    for (int y = std::max(0, box.y); y <= std::min(h - 1, box.GetBottom()); ++y)
      for (int x = std::max(0, box.x); x <= std::min(w - 1, box.GetRight()); ++x)
        pixels += isYellow(&rgb[3 * (static_cast<size_t>(y) * w + x)]);
    drawn += pixels >= 5;
  }
  EXPECT_EQ(drawn, count) << "implants whose section the axial view shows";
  Shot("analysis-most-implants");

  // A notch of the wheel over the axial view, sent through the display server as a mouse sends
  // it, moves the slice.
  CVisuVolume* volume = Canvas() ? Canvas()->GetVolume() : nullptr;
  CPipeline2D* axial = volume && volume->GetManager() ? volume->GetManager()->FindPipeline2D(PL_Z) : nullptr;
  ASSERT_TRUE(axial && ViewPanel(kViewKindAxial));
  const int slice = axial->GetSliceIndex();
  const wxRect at = ViewPanel(kViewKindAxial)->GetScreenRect();
  wxUIActionSimulator().MouseMove(at.x + at.width / 2, at.y + at.height / 2);
  ASSERT_TRUE(guitest::WaitUntil([&] { return at.Contains(wxGetMousePosition()); }, 10));
  ASSERT_TRUE(guitest::TurnWheel(1));
  EXPECT_TRUE(guitest::WaitUntil([&] { return axial->GetSliceIndex() != slice; }, 30))
      << "the axial view stays at slice " << slice;

  // The session's end writes the analysis back with every implant.
  m_dialog.reset();
  m_frame->ResetViewer();
  guitest::Pump();
  const std::string saved = zdtest::ReadFileBytes(m_path);
  int kept = 0;
  for (size_t pos = saved.find("<Implant "); pos != std::string::npos; pos = saved.find("<Implant ", pos + 1))
    ++kept;
  EXPECT_EQ(kept, count) << "implants written back";
}

// The analysis the window writes back by itself (before its pages go: another series opened,
// the window closed) cannot be written on a full disk: the user is told so, as when the dialog's
// save fails, once while the same write keeps failing, and the file keeps what it held. Before,
// only the debug channel heard of it and the user believed the work kept.
TEST_F(HostileAnalysisWindow, AnAnalysisTheWindowCannotWriteBackIsToldOnceAndKeptWhole) {
  zdtest::SmallFileSystem disk;
  ZD_REQUIRE_SMALL_FILE_SYSTEM(disk);
  ASSERT_NO_FATAL_FAILURE(OpenWithOneMeasure(disk.Path()));
  if (m_folder.empty()) GTEST_SKIP() << "the demo head CT is not installed";
  m_boxes.clear();
  const auto told = [this] {
    return std::count_if(m_boxes.begin(), m_boxes.end(), [](const std::string& box) {
      return box.find("The analysis cannot be saved.") != std::string::npos;
    });
  };

  // The disk full: told with the reason, the file as it was; the same failure again is not told
  // again.
  const std::string before = zdtest::ReadFileBytes(m_path);
  ASSERT_NE(before.find("e_Measure2D_Segment"), std::string::npos);
  ASSERT_TRUE(disk.LeaveFree(0));
  m_frame->RequestFirstPageContext();
  ASSERT_EQ(told(), 1) << (m_boxes.empty() ? std::string("no box") : m_boxes.front());
  EXPECT_NE(m_boxes.back().find("cannot be written"), std::string::npos) << m_boxes.back();
  EXPECT_TRUE(zdtest::ReadFileBytes(m_path) == before) << "the analysis file was cut";
  m_frame->RequestFirstPageContext();
  EXPECT_EQ(told(), 1) << "the same failure told twice";

  // Room again: the write goes through, silently; full once more, a write-back with nothing to
  // write leaves the file as it is, bytes and time, and fails at nothing; after a change (the
  // axial slice shown), the next failure is told.
  disk.Release();
  m_frame->RequestFirstPageContext();
  EXPECT_EQ(told(), 1);
  const std::string written = zdtest::ReadFileBytes(m_path);
  EXPECT_NE(written.find("e_Measure2D_Segment"), std::string::npos) << "the measure not written back";
  ASSERT_TRUE(disk.LeaveFree(0));
  const struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, m_path.c_str(), old, 0), 0);
  m_frame->RequestFirstPageContext();
  EXPECT_EQ(told(), 1) << "a failure told where nothing was to be written";
  struct stat info {};
  ASSERT_EQ(::stat(m_path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mtime, 1000000000) << "the analysis was written with nothing changed";
  EXPECT_TRUE(zdtest::ReadFileBytes(m_path) == written);
  WheelIn(kViewKindAxial, 0.5, 0.5, 3);
  m_frame->ResetViewer();
  guitest::Pump();
  EXPECT_EQ(told(), 2) << "a new failure untold";
  EXPECT_TRUE(zdtest::ReadFileBytes(m_path) == written) << "the analysis file was cut";
  disk.Release();
}

// Another workstation saved the analysis this window opened (its own measure in place of ours):
// the window's write-back keeps both, ours as a new analysis of the series, and says so; the
// other one's file keeps its bytes.
TEST_F(HostileAnalysisWindow, AnAnalysisSavedElsewhereMeanwhileIsKeptAndOursGoesBesideIt) {
  ASSERT_NO_FATAL_FAILURE(OpenWithOneMeasure());
  if (m_folder.empty()) GTEST_SKIP() << "the demo head CT is not installed";
  m_boxes.clear();
  std::string theirs = AnalysisWith("Measures", kOneMeasure);
  theirs.replace(theirs.find("e_Measure2D_Segment"), 19, "e_Measure2D_Polyline");
  // With the series' reference, which the opening gave the analysis.
  const std::string reference = "<Reference>" + GetReferenceFromDicom(m_slice).utf8_string() + "</Reference>";
  theirs.replace(theirs.find("<Reference/>"), 12, reference);
  zdtest::WriteFileBytes(m_path, theirs);

  m_frame->RequestFirstPageContext();
  ASSERT_TRUE(guitest::WaitUntil([this] { return !m_boxes.empty(); }, 10)) << "nothing said";
  EXPECT_NE(m_boxes.back().find("Both are kept"), std::string::npos) << m_boxes.back();
  EXPECT_TRUE(zdtest::ReadFileBytes(m_path) == theirs) << "the other workstation's work is lost";
  wxFileName beside = m_analysis;
  beside.SetName(m_analysis.GetName() + "_01");
  const std::string kept = zdtest::ReadFileBytes(beside.GetFullPath().utf8_string());
  EXPECT_NE(kept.find("e_Measure2D_Segment"), std::string::npos) << "our measure is not kept";
  EXPECT_NE(kept.find("Many (copy 1)"), std::string::npos);
  // Whole from the start, though the window holds the series by its folder: the next start has
  // nothing to write into it.
  EXPECT_NE(kept.find(reference), std::string::npos) << "the copy lacks the series' reference";
  // Our later writes go on there, untold.
  m_boxes.clear();
  m_frame->ResetViewer();
  guitest::Pump();
  EXPECT_TRUE(m_boxes.empty()) << m_boxes.front();
  EXPECT_TRUE(zdtest::ReadFileBytes(m_path) == theirs);
}

}  // namespace

// A save kept waiting by another program's turn on the analyses says so while the window's thread
// waits: the status bar's text with its bar filling up to the end of the wait, drawn at once, and
// the wait cursor over the window. Once the other program lets go, the save goes into the
// analysis, not beside it, and the bar no longer says it waits. The window stood still for up to
// 10 s with nothing shown.
TEST_F(HostileAnalysisWindow, ASaveKeptWaitingByAnotherProgramSaysSoWhileItWaits) {
  ASSERT_NO_FATAL_FAILURE(OpenWithOneMeasure());
  if (m_folder.empty()) GTEST_SKIP() << "the demo head CT is not installed";
  ASSERT_TRUE(guitest::WaitUntil([this] { return ViewsRest(); }, 60));
  m_boxes.clear();
  auto* bar = dynamic_cast<Voruzo::StatusBar*>(m_frame->GetStatusBar());
  ASSERT_NE(bar, nullptr);
  const wxRect on = bar->GetScreenRect();
  const int rect[4] = {on.x, on.y, on.width, on.height};
  wxUIActionSimulator().MouseMove(on.x + on.width / 4, on.y + on.height / 2);
  ASSERT_TRUE(guitest::WaitUntil([&] { return wxGetMousePosition() == wxPoint(on.x + on.width / 4, on.y + on.height / 2); }, 5));
  guitest::Pump();
  guitest::SyncProgramDisplay();
  const std::string before = guitest::GrabScreen(rect, std::string()), arrow = guitest::CursorImage();
  ASSERT_FALSE(before.empty());
  ASSERT_FALSE(arrow.empty()) << "the display server does not show its cursor";
  guitest::StatusRecorder recorded;

  // Another program's save under way: it holds the analyses' lock until the window shows its wait.
  const std::string lock = m_folder + "/" + kAnalysesLockName;
  const int other = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  ASSERT_GE(other, 0);
  ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
  zdtest::FolderWatch watch(m_folder, IN_OPEN);
  ASSERT_TRUE(watch.Ok());
  bool waited = false, drawn = false, busy = false;
  std::thread otherProgram([&] {
    waited = watch.WaitFor([](const zdtest::FolderWatch::Event& event) { return event.name == kAnalysesLockName; },
                           -1, std::chrono::seconds(20));
    // What the screen shows while the window's thread waits (it paints nothing more itself).
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(8);
    while (waited && std::chrono::steady_clock::now() < until && !(drawn && busy)) {
      drawn = drawn || guitest::GrabScreen(rect, std::string()) != before;
      busy = busy || guitest::CursorImage() != arrow;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    guitest::GrabScreen(rect, "analysis-save-waits-status-bar");
    ::close(other);
  });
  m_frame->RequestFirstPageContext();
  otherProgram.join();
  EXPECT_TRUE(waited) << "the save did not wait for the lock";
  EXPECT_TRUE(drawn) << "the status bar did not change while the save waited";
  EXPECT_TRUE(busy) << "the cursor did not change while the save waited";
  EXPECT_TRUE(recorded.Saw("Waiting for another program's save"));
  EXPECT_TRUE(m_boxes.empty()) << m_boxes.front();
  EXPECT_EQ(bar->GetStatusText(Voruzo::StatusBar::kTextField).Find("Waiting"), wxNOT_FOUND)
      << bar->GetStatusText(Voruzo::StatusBar::kTextField);
  EXPECT_FALSE(bar->GetGauge()->IsShown());
}

// A series whose folder's lock file cannot be used (a folder planted in its place): the opening
// says once that saves there are not guarded against another program, and the window's saves go
// on, unsaid: the analysis is written back with what the window changed.
TEST_F(HostileAnalysisWindow, AFolderWhoseLockCannotBeUsedIsToldOnceAndItsSavesGoOn) {
  ASSERT_NO_FATAL_FAILURE(OpenWithOneMeasure(
      std::string(), [this] { std::filesystem::create_directory(m_folder + "/" + kAnalysesLockName); }));
  if (m_folder.empty()) GTEST_SKIP() << "the demo head CT is not installed";
  const auto told = [this] {
    return std::count_if(m_boxes.begin(), m_boxes.end(), [](const std::string& box) {
      return box.find("are not guarded against another program") != std::string::npos;
    });
  };
  ASSERT_EQ(told(), 1) << (m_boxes.empty() ? std::string("no box") : m_boxes.front());
  EXPECT_NE(m_boxes.front().find(m_folder), std::string::npos) << m_boxes.front();
  const struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, m_path.c_str(), old, 0), 0);
  WheelIn(kViewKindAxial, 0.5, 0.5, 3);
  m_frame->RequestFirstPageContext();
  m_frame->ResetViewer();
  guitest::Pump();
  EXPECT_EQ(told(), 1) << "told again";
  struct stat info {};
  ASSERT_EQ(::stat(m_path.c_str(), &info), 0);
  EXPECT_NE(info.st_mtime, 1000000000) << "the analysis was not written back";
  EXPECT_NE(zdtest::ReadFileBytes(m_path).find("e_Measure2D_Segment"), std::string::npos);
}

// The objects of an analysis opened are listed in the tools column as they are drawn: the page of
// the first kind the analysis holds shows with its rows on the screen, and a row's remove button
// takes its object away. The page stayed hidden until a tool was chosen, so the objects could not
// be picked or removed from the list.
TEST_F(HostileAnalysisWindow, TheToolsColumnListsTheObjectsOfTheAnalysisOpened) {
  ASSERT_NO_FATAL_FAILURE(OpenWithOneMeasure());
  if (m_folder.empty()) GTEST_SKIP() << "the demo head CT is not installed";
  EXPECT_TRUE(guitest::WaitUntil([this] { return Row(Voruzo::kGroupMeasure, 0)->IsShownOnScreen(); }, 10))
      << "the measure's row is not shown";
  EXPECT_EQ(Panel()->GetCurrentPage(), Panel()->GetPage(Voruzo::kGroupMeasure));
  Shot("analysis-opened-objects-listed");
  ASSERT_TRUE(Row(Voruzo::kGroupMeasure, 0)->m_remove->IsShownOnScreen());
  guitest::Click(Row(Voruzo::kGroupMeasure, 0)->m_remove);
  EXPECT_TRUE(guitest::WaitUntil([this] { return Rows(Voruzo::kGroupMeasure) == 0 && Count(e_Measure2D) == 0; }, 10))
      << Rows(Voruzo::kGroupMeasure) << " rows, " << Count(e_Measure2D) << " measures";
}

// Finite values no view can show (a window of level and width 1e6, a camera 1e6 mm away or with
// its focal point at its position or its view-up along its line of sight, a width of 0, a canal
// of radius 1e6 mm, an implant 1e6 mm high): the series opens as at a fresh open, its 2D views
// showing the head in greys and its 3D view lit; the canal is drawn at a new canal's radius,
// the implant is not drawn (the analysis keeps it), and what was left out is told in a box (and
// the log).
TEST_F(HostileAnalysisWindow, ValuesNoViewCanShowAreLeftOutWithANote) {
  const std::string objects =
      "<Canals version=\"1.1\"><Global visibility=\"1\"/><Canal id=\"1\" objecttype=\"e_RootCanal\" "
      "pipelinetype=\"PL_3D\" active=\"1\" visibility=\"1\" R=\"0\" G=\"1\" B=\"0\" radius=\"1000000\">"
      "<Point x=\"60\" y=\"60\" z=\"40\"/><Point x=\"90\" y=\"70\" z=\"40\"/><Point x=\"120\" y=\"60\" "
      "z=\"40\"/></Canal></Canals><Implants version=\"1.1\"><Global visibility=\"1\"/><Implant id=\"2\" "
      "objecttype=\"e_Implant\" pipelinetype=\"PL_3D\" active=\"1\" visibility=\"1\" R=\"1\" G=\"1\" "
      "B=\"0\" ID=\"Generic\" height=\"1000000\" topradius=\"2\" bottomradius=\"2\" mat0=\"1\" mat5=\"1\" "
      "mat10=\"1\" mat15=\"1\" mat3=\"90\" mat7=\"90\" mat11=\"40\"/></Implants>";
  const struct {
    const char* what;
    const char* lut;
    const char* camera;
  } cases[] = {
      {"a million", "windowlevel=\"1000000\" windowwidth=\"1000000\"",
       "pos0=\"0\" pos1=\"0\" pos2=\"1000000\" focal0=\"0\" focal1=\"0\" focal2=\"0\" vup0=\"0\" "
       "vup1=\"1\" vup2=\"0\""},
      {"zero and along the sight", "windowlevel=\"0\" windowwidth=\"0\"",
       "pos0=\"90\" pos1=\"90\" pos2=\"500\" focal0=\"90\" focal1=\"90\" focal2=\"40\" vup0=\"0\" "
       "vup1=\"0\" vup2=\"1\""},
      {"focal point at the position", "windowlevel=\"-900000\" windowwidth=\"10\"",
       "pos0=\"90\" pos1=\"90\" pos2=\"40\" focal0=\"90\" focal1=\"90\" focal2=\"40\" vup0=\"0\" "
       "vup1=\"1\" vup2=\"0\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<VoruzoContext Version=\"5.0.0.0\" DateTime=\"\" "
        "CreationDateTime=\"2026-01-02 03:04:05 +0000\" Uid=\"1.2.3.4\"><Header><Name>Absurd</Name>"
        "<Comment/><Reference/></Header><VisuVolume><VolumeContext version=\"1.1\"><Lut2D active=\"1\" " +
        std::string(c.lut) + "/><Camera active=\"1\" " + c.camera + "/><GraphicObjects>" + objects +
        "</GraphicObjects></VolumeContext></VisuVolume></VoruzoContext>\n";
    if (!MakeHostileSeries(text)) GTEST_SKIP() << "the demo head CT is not installed";
    guitest::LogCapture log;
    LoadMadeSeries();
    if (HasFatalFailure()) return;
    EXPECT_TRUE(WaitLit(kViewKindAxial, 0.05, 60)) << "the axial view stays dark";
    EXPECT_TRUE(WaitLit(kViewKind3D, 0.05, 90)) << "the 3D view shows nothing";
    // The axial view in greys: its pixels spread over many values, not one uniform grey.
    std::vector<unsigned char> rgb;
    int w = 0, h = 0;
    ASSERT_TRUE(Capture(kViewKindAxial, rgb, w, h));
    std::vector<int> histogram(256, 0);
    for (size_t i = 0; i + 2 < rgb.size(); i += 3) ++histogram[rgb[i]];
    const int levels = static_cast<int>(std::count_if(histogram.begin(), histogram.end(),
                                                      [&](int n) { return n > w * h / 2000; }));
    EXPECT_GT(levels, 30) << "the axial view shows " << levels << " grey levels";
    Shot(std::string("hostile-analysis-absurd-") + (c.what[0] == 'a' ? "million" : c.what[0] == 'z' ? "zero" : "focal"));
    CVisuVolume* volume = Canvas() ? Canvas()->GetVolume() : nullptr;
    ASSERT_NE(volume, nullptr);
    CTubeObjectContainerList canals;
    ASSERT_TRUE(GetCanalContainers(volume, canals));
    ASSERT_EQ(canals.size(), 1u);
    EXPECT_DOUBLE_EQ(canals.front().radius, 1.25);
    CImplantObjectContainerList implants;
    EXPECT_FALSE(GetImplantContainers(volume, implants) && !implants.empty()) << "the implant is drawn";
    // Told once, in a box the views' frames do not write over.
    ASSERT_TRUE(guitest::WaitUntil([this] {
      return std::any_of(m_boxes.begin(), m_boxes.end(),
                         [](const std::string& box) { return box.find("left out") != std::string::npos; });
    }, 10)) << "no box says what was left out";
    const std::string box = *std::find_if(m_boxes.begin(), m_boxes.end(), [](const std::string& b) {
      return b.find("left out") != std::string::npos;
    });
    for (const char* note : {"2D window", "3D camera", "canal(s)", "implant(s)"}) {
      EXPECT_NE(log.text.find(note), std::string::npos) << "no note of the " << note << " in\n" << log.text;
      EXPECT_NE(box.find(note), std::string::npos) << "the box says nothing of the " << note << ":\n" << box;
    }
    m_boxes.clear();
    m_dialog.reset();
    m_frame->ResetViewer();
    guitest::Pump();
  }
}
