// Reset on the planes panel of the curved page, as the screen shows it: the views draw the reset
// planes at once (the path line upright, the cross-section and the axial slice back where they
// start), and what the analysis keeps of the panoramic image is what the screen shows, so that a
// restart brings back the same panoramic image with a canal drawn along it whole, the
// cross-section where it was, and an axial slab with its bounds drawn in the other views.
#include <gtest/gtest.h>

#include <wx/aui/auibook.h>
#include <wx/uiaction.h>

#include <vtkGenericOpenGLRenderWindow.h>
#include <vtkPoints.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "DemoHeadWindow.h"
#include "GuiTestSupport.h"
#include "ProgramUnderTest.h"
#include "TestData.h"
#include "appcore/access/AccessController.h"
#include "appcore/params/VoruzoParamColors.h"
#include "gui/canvas/VtkGLPanel.h"
#include "gui/shell/Application.h"
#include "gui/shell/MainFrame.h"
#include "gui/tools/FunctionModes.h"
#include "gui/tools/ListItem.h"
#include "gui/tools/ToolAdjustment.h"
#include "gui/tools/ToolAdjustmentPlanes.h"
#include "gui/tools/ToolFunction.h"
#include "gui/views/Canvas3D.h"
#include "gui/views/ViewContainer.h"
#include "gui/views/ViewKinds.h"
#include "visu/core/CVisuManager.h"
#include "visu/core/CVisuVolume.h"
#include "visu/interaction/CutPlanes.h"
#include "visu/pipelines/Annotations.h"
#include "visu/pipelines/PipelineCurved.h"
#include "visu/pipelines/Pipeline2D.h"
#include "visu/pipelines/VisuTypes.h"
#include "widgets/basics/BlackComboBox.h"
#include "widgets/basics/Button.h"
#include "widgets/basics/ToggleButton.h"
#include "presets/VoruzoRenderingManager.h"

namespace {

class PlanesResetWindow : public guitest::DemoHeadWindow {
 protected:
  CVisuManager* Manager() {
    CVisuVolume* volume = Canvas() ? Canvas()->GetVolume() : nullptr;
    return volume ? volume->GetManager() : nullptr;
  }
  // The library's view drawing in the panel of a view kind of the current page.
  CPipeline2D* View2D(int kind) {
    VtkGLPanel* panel = ViewPanel(kind);
    CVisuManager* manager = Manager();
    if (!panel || !manager) return nullptr;
    for (CPipelineWnd* view : manager->GetAllViews())
      if (view->GetRenderWindow() == static_cast<vtkRenderWindow*>(panel->GetRenderWindow()))
        return dynamic_cast<CPipeline2D*>(view);
    return nullptr;
  }
  std::string SliceText(int kind) {
    CPipeline2D* view = View2D(kind);
    return view && view->GetAnnotations() ? view->GetAnnotations()->GetCornerText(2) : std::string();
  }
  // What the screen shows of a view now (no frame is drawn for it).
  std::vector<unsigned char> Screen(int kind) {
    VtkGLPanel* panel = ViewPanel(kind);
    if (!panel || !panel->IsShownOnScreen()) return {};
    const wxRect r = panel->GetScreenRect();
    const int rect[4] = {r.x, r.y, r.width, r.height};
    const std::string rgb = guitest::GrabScreen(rect, std::string());
    return std::vector<unsigned char>(rgb.begin(), rgb.end());
  }
  // Notches of the mouse wheel over the middle of a view (the simulator has no wheel): positive
  // forward.
  void WheelIn(int kind, int notches) {
    VtkGLPanel* view = ViewPanel(kind);
    ASSERT_NE(view, nullptr);
    const wxSize size = view->GetClientSize();
    for (int i = 0; i < std::abs(notches); ++i) {
      wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
      wheel.m_x = size.x / 2;
      wheel.m_y = size.y / 2;
      wheel.m_wheelRotation = notches > 0 ? 120 : -120;
      wheel.m_wheelDelta = 120;
      wheel.SetEventObject(view);
      view->GetEventHandler()->ProcessEvent(wheel);
      guitest::Pump();
    }
  }
  // Tilts the path sections by dragging the rotation disc beside the panoramic view's path line
  // to the right.
  void TiltPath() {
    CPipeline2D* pano = View2D(kViewKindPanoramic);
    ASSERT_NE(pano, nullptr);
    double a[3], b[3];
    ASSERT_TRUE(pano->GetCutLineEnds(0, a, b));
    const double* top = a[1] > b[1] ? a : b;
    const int* origin = pano->GetOverlayRenderer()->GetOrigin();
    const int height = pano->GetRenderWindow()->GetSize()[1];
    const wxRect r = ViewPanel(kViewKindPanoramic)->GetScreenRect();
    const wxPoint from(r.x + int(std::lround(top[0] + 18 + origin[0])),
                       r.y + int(std::lround(height - 1 - (top[1] - 2 + origin[1]))));
    wxUIActionSimulator sim;
    sim.MouseMove(from);
    guitest::Sleep(0.1);
    sim.MouseDown();
    guitest::Sleep(0.2);
    for (int step = 1; step <= 6; ++step) {
      sim.MouseMove(from + wxPoint(60, 0) * step / 6);
      guitest::Sleep(0.05);
    }
    guitest::Sleep(0.3);
    sim.MouseUp();
    guitest::Sleep(0.4);
  }
  // Clicks Reset on the planes section of the display panel.
  void ClickPlanesReset() {
    auto* display = dynamic_cast<Voruzo::ToolAdjustment*>(m_frame->GetTool(VoruzoCore::kPanelAdjustment));
    ASSERT_NE(display, nullptr);
    Voruzo::ToolAdjustmentPlanes* planes = display->GetSectionPlanes();
    ASSERT_NE(planes, nullptr);
    if (!planes->IsShownOnScreen()) guitest::Click(display->GetButton3D());
    ASSERT_TRUE(guitest::WaitUntil([planes] { return planes->IsShownOnScreen(); }, 5));
    // What a click on the panel leaves to draw is drawn before the reset.
    guitest::Sleep(0.3);
    guitest::Click(planes->m_reset);
  }
  // What the screen shows of each view once it stops changing.
  std::vector<std::vector<unsigned char>> SettledScreens(const std::vector<int>& kinds) {
    std::vector<std::vector<unsigned char>> shown(kinds.size());
    for (size_t i = 0; i < kinds.size(); ++i)
      EXPECT_TRUE(guitest::WaitUntil([&] {
        const std::vector<unsigned char> now = Screen(kinds[i]);
        const bool settled = !shown[i].empty() && guitest::Difference(shown[i], now) < 0.05;
        shown[i] = now;
        return settled;
      }, 20)) << "view kind " << kinds[i] << " keeps changing";
    return shown;
  }
  // Clicks Reset and expects the screen of each view back at its start at once (within the
  // frames that follow, no other event needed), after it showed a change.
  void ExpectResetShowsTheStart(const std::vector<int>& kinds,
                                const std::vector<std::vector<unsigned char>>& start) {
    guitest::Sleep(0.5);
    std::vector<double> changed(kinds.size());
    for (size_t i = 0; i < kinds.size(); ++i) {
      changed[i] = guitest::Difference(start[i], Screen(kinds[i]));
      EXPECT_GT(changed[i], 0.1) << "view kind " << kinds[i] << " shows the change";
    }
    ClickPlanesReset();
    for (size_t i = 0; i < kinds.size(); ++i) {
      double now = 255;
      EXPECT_TRUE(guitest::WaitUntil([&] {
        now = guitest::Difference(start[i], Screen(kinds[i]));
        return now < changed[i] / 4;
      }, 3)) << "view kind " << kinds[i] << " differs from the start by " << now << " after the reset, by "
             << changed[i] << " before it";
    }
  }
  CPipelinePano* PanoData() {
    CVisuManager* manager = Manager();
    return manager && manager->GetVolume() ? manager->GetVolume()->GetPanoPipelineData() : nullptr;
  }
  int PanoColumns() {
    CPipelinePano* pano = PanoData();
    return pano && pano->GetOffsetCurve() ? static_cast<int>(pano->GetOffsetCurve()->GetNumberOfPoints()) : -1;
  }
  // A series of its own, linked to the demo head's files: the analysis a test leaves is no other
  // test's.
  static std::string OwnSeries(const std::string& demo) {
    const std::string series = zdtest::MakeTempDir() + "/head";
    std::filesystem::create_directories(series);
    for (const auto& entry : std::filesystem::directory_iterator(demo))
      if (entry.path().extension() == ".dcm")
        std::filesystem::create_symlink(entry.path(), series + "/" + entry.path().filename().string());
    return series;
  }
  // Closes the program as a user does (the first page's analysis written) and starts it again on
  // the series' curved page (or its first page); the analysis's text.
  std::string Restart(const std::string& series, bool curvedPage = true) {
    m_frame->RequestFirstPageContext();
    guitest::Pump();
    m_dialog.reset();
    guitest::CloseProgram(m_frame);
    VoruzoRenderingManager::ReleaseInstance();
    std::string analysis;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(series))
      if (entry.is_regular_file() && entry.path().extension() != ".dcm") {
        const std::string text = zdtest::ReadFileBytes(entry.path().string());
        if (text.find("VolumeContext") != std::string::npos) analysis = text;
      }
    guitest::StartProgramServices();
    EXPECT_TRUE(Voruzo::LoadRenderingConfiguration(std::string()));
    EXPECT_TRUE(guitest::OpenMainFrame(m_frame, "Morvantis restart", wxSize(1240, 980)));
    m_frame->SetSize(wxSize(1240, 980));
    EXPECT_TRUE(curvedPage ? LoadCurvedPage(series) : LoadShown(series));
    return analysis;
  }
};

// Columns of the canal's orange in a capture of the panoramic view: how many columns between
// the first and the last hold some, and the widest run of columns without any between them.
struct CanalColumns {
  int first = -1, last = -1, filled = 0, widestGap = 0;
};
CanalColumns CanalColumnsOf(const std::vector<unsigned char>& rgb, int w, int h) {
  CanalColumns out;
  // Inside the rulers and the corner texts, which are orange too.
  std::vector<int> count(w, 0);
  for (int y = h / 12; y < h - h / 12; ++y)
    for (int x = w / 20; x < w - w / 20; ++x) {
      const unsigned char* p = &rgb[3 * (static_cast<size_t>(y) * w + x)];
      if (p[0] > 180 && p[1] > 70 && p[1] < 170 && p[2] < 60) ++count[x];
    }
  int gap = 0;
  for (int x = 0; x < w; ++x) {
    if (count[x] == 0) {
      if (out.first >= 0) ++gap;
      continue;
    }
    if (out.first < 0) out.first = x;
    out.last = x;
    ++out.filled;
    out.widestGap = std::max(out.widestGap, gap);
    gap = 0;
  }
  return out;
}

// Rows of a view's picture, inside its rulers and corner texts, that a line of the hue of a
// colour crosses for a fifth of their width at least: where a horizontal (dashed) line is drawn.
int RowsOfHue(const std::vector<unsigned char>& rgb, int w, int h, const wxColour& colour) {
  int rows = 0;
  for (int y = 40; y < h - 40; ++y) {
    int count = 0;
    for (int x = 30; x < w - 30; ++x) count += guitest::OfHue(&rgb[3 * (static_cast<size_t>(y) * w + x)], colour);
    rows += count >= (w - 60) / 5;
  }
  return rows;
}

// After the path sections are tilted and the axial slice moved, Reset brings the screen back to
// what it showed at the start at once: no later event is needed to draw it.
TEST_F(PlanesResetWindow, ResetDrawsThePlanesItSetsAtOnce) {
  const std::string series = guitest::DemoHeadSeries();
  if (series.empty()) GTEST_SKIP() << "the demo tool or the example head CT is missing";
  ASSERT_TRUE(LoadCurvedPage(series));
  CCutPlanes* cutPlanes = Manager()->GetCutPlanes();
  const std::vector<int> kinds = {kViewKindAxial, kViewKindPanoramic, kViewKindOblique};
  const auto start = SettledScreens(kinds);
  const std::string startText = SliceText(kViewKindAxial);
  Shot("planes-reset-start");

  WheelIn(kViewKindAxial, -10);
  TiltPath();
  ASSERT_GT(std::abs(cutPlanes->GetPathAngle()), 0.1) << "the rotation disc tilted the path sections";
  ASSERT_NE(SliceText(kViewKindAxial), startText);
  std::printf("axial %s -> %s, tilt %.3f\n", startText.c_str(), SliceText(kViewKindAxial).c_str(),
              cutPlanes->GetPathAngle());
  Shot("planes-reset-0-tilted");
  ExpectResetShowsTheStart(kinds, start);
  EXPECT_NEAR(cutPlanes->GetPathAngle(), 0.0, 1e-9);
  EXPECT_EQ(SliceText(kViewKindAxial), startText);
  Shot("planes-reset-1-reset");
}

// The same on the 4 Views page of a case without an arch.
TEST_F(PlanesResetWindow, ResetDrawsTheFourViewsAtOnceWithoutAnArch) {
  const std::string series = guitest::DemoHeadSeries();
  if (series.empty()) GTEST_SKIP() << "the demo tool or the example head CT is missing";
  ASSERT_TRUE(LoadShown(series));
  ASSERT_EQ(Rows(Voruzo::kGroupArch), 0);
  const std::vector<int> kinds = {kViewKindAxial, kViewKindCoronal, kViewKindSagittal};
  const auto start = SettledScreens(kinds);
  WheelIn(kViewKindAxial, -10);
  WheelIn(kViewKindCoronal, 8);
  WheelIn(kViewKindSagittal, 8);
  ExpectResetShowsTheStart(kinds, start);
  Shot("planes-reset-four-views");
}

// A canal drawn along the panoramic view and the panoramic surface moved by notches, then the
// planes reset, or not: what the analysis keeps is the panoramic image the screen showed, and the
// program started again shows that image, of the same width, with the canal drawn as it will be
// after any notch (not in pieces until the first one).
TEST_F(PlanesResetWindow, WhatTheAnalysisKeepsOfThePanoramicIsWhatTheScreenShowed) {
  const std::string demo = guitest::DemoHeadSeries();
  if (demo.empty()) GTEST_SKIP() << "the demo tool or the example head CT is missing";
  const std::string series = OwnSeries(demo);
  ASSERT_TRUE(LoadCurvedPage(series));
  ChooseMode(Voruzo::kModeCanal, 0);
  ClickIn(kViewKindPanoramic, 0.3, 0.55);
  ClickIn(kViewKindPanoramic, 0.5, 0.6);
  ClickIn(kViewKindPanoramic, 0.7, 0.55, true);
  ASSERT_TRUE(guitest::WaitUntil([this] { return Rows(Voruzo::kGroupCanal) == 1; }, 20));

  const struct {
    int notches;
    bool reset;
  } kSteps[] = {{-6, true}, {-1, false}};
  for (const auto& step : kSteps) {
    const std::string tag = std::to_string(step.notches) + (step.reset ? "-reset" : "");
    SCOPED_TRACE(tag);
    const int before = PanoData()->GetCurveOffset();
    WheelIn(kViewKindPanoramic, step.notches);
    ASSERT_TRUE(guitest::WaitUntil([&] { return PanoData()->GetCurveOffset() != before; }, 10));
    if (step.reset) {
      ClickPlanesReset();
      EXPECT_EQ(PanoData()->GetCurveOffset(), 0) << "the panoramic image stays off the arch";
    }
    // What the screen shows: the panoramic image's offset and width.
    const int shownOffset = PanoData()->GetCurveOffset();
    const int shownColumns = PanoColumns();
    Shot("pano-restart-" + tag + "-0-before");

    const std::string analysis = Restart(series);
    ASSERT_NE(PanoData(), nullptr);
    ASSERT_EQ(Rows(Voruzo::kGroupCanal), 1);
    const std::string savedPano = "pano=\"" + std::to_string(shownOffset) + "\"";
    EXPECT_NE(analysis.find(savedPano), std::string::npos) << "the analysis does not hold " << savedPano;
    EXPECT_EQ(PanoData()->GetCurveOffset(), shownOffset);
    EXPECT_EQ(PanoColumns(), shownColumns) << "the panoramic image has another width";
    std::vector<unsigned char> rgb;
    int w = 0, h = 0;
    ASSERT_TRUE(Capture(kViewKindPanoramic, rgb, w, h));
    const CanalColumns restarted = CanalColumnsOf(rgb, w, h);
    Shot("pano-restart-" + tag + "-1-restarted");
    // A notch away and back draws the canal anew at the same offset.
    WheelIn(kViewKindPanoramic, 1);
    WheelIn(kViewKindPanoramic, -1);
    ASSERT_EQ(PanoData()->GetCurveOffset(), shownOffset);
    ASSERT_TRUE(Capture(kViewKindPanoramic, rgb, w, h));
    const CanalColumns notched = CanalColumnsOf(rgb, w, h);
    std::printf("%s: offset %d, %d columns; canal columns %d to %d (%d filled, widest gap %d) after the "
                "restart, %d to %d (%d, %d) after a notch and back\n",
                tag.c_str(), shownOffset, shownColumns, restarted.first, restarted.last, restarted.filled,
                restarted.widestGap, notched.first, notched.last, notched.filled, notched.widestGap);
    EXPECT_GT(notched.filled, 20) << "no canal in the panoramic view";
    EXPECT_NEAR(restarted.filled, notched.filled, 3) << "the canal comes back otherwise than a notch draws it";
    EXPECT_NEAR(restarted.widestGap, notched.widestGap, 3) << "the canal comes back in pieces";
  }
}

// The cross-section moved along the arch comes back where it was after a restart: the analysis
// keeps its place, and the view reads the same position.
TEST_F(PlanesResetWindow, TheCrossSectionComesBackWhereItWasAfterARestart) {
  const std::string demo = guitest::DemoHeadSeries();
  if (demo.empty()) GTEST_SKIP() << "the demo tool or the example head CT is missing";
  const std::string series = OwnSeries(demo);
  ASSERT_TRUE(LoadCurvedPage(series));
  const std::string start = SliceText(kViewKindOblique);
  ASSERT_FALSE(start.empty());
  WheelIn(kViewKindOblique, -1);
  ASSERT_TRUE(guitest::WaitUntil([&] { return SliceText(kViewKindOblique) != start; }, 10));
  const std::string moved = SliceText(kViewKindOblique);
  Shot("cross-section-restart-0-before");
  Restart(series);
  ASSERT_TRUE(guitest::WaitUntil([&] { return !SliceText(kViewKindOblique).empty(); }, 10));
  Shot("cross-section-restart-1-restarted");
  EXPECT_EQ(SliceText(kViewKindOblique), moved) << "started at " << start;
  std::printf("cross-section at %s, moved to %s, back at %s\n", start.c_str(), moved.c_str(),
              SliceText(kViewKindOblique).c_str());
}

// A five-slice axial slab on the 4 Views page: the coronal and sagittal views draw its dashed
// bounds about the axial line, and after a restart, which keeps the slab, they draw them again.
TEST_F(PlanesResetWindow, TheAxialSlabsBoundsAreDrawnAgainAfterARestart) {
  const std::string demo = guitest::DemoHeadSeries();
  if (demo.empty()) GTEST_SKIP() << "the demo tool or the example head CT is missing";
  const std::string series = OwnSeries(demo);
  ASSERT_TRUE(LoadShown(series));
  const wxColour axial = ZenaraDental::VoruzoParamColors().Get(ZenaraDental::VoruzoParamColors::Axial);
  const auto boundRows = [&](int kind) {
    std::vector<unsigned char> rgb;
    int w = 0, h = 0;
    return Capture(kind, rgb, w, h) ? RowsOfHue(rgb, w, h, axial) : -1;
  };
  ASSERT_EQ(boundRows(kViewKindCoronal), 0) << "bounds drawn without a slab";
  VoruzoViewContainer* container = Container(kViewKindAxial);
  ASSERT_NE(container, nullptr);
  const std::vector<int>& thicknesses = container->GetThicknessValues();
  const auto five = std::find(thicknesses.begin(), thicknesses.end(), 5);
  ASSERT_NE(five, thicknesses.end());
  const int entry = static_cast<int>(five - thicknesses.begin());
  ASSERT_TRUE(guitest::ChooseFromList(container->GetSlabList(), entry));
  for (int kind : {kViewKindCoronal, kViewKindSagittal})
    EXPECT_TRUE(guitest::WaitUntil([&] { return boundRows(kind) >= 2; }, 10))
        << "view kind " << kind << ": " << boundRows(kind) << " rows of the slab's bounds";
  Shot("slab-restart-0-before");

  Restart(series, false);
  container = Container(kViewKindAxial);
  ASSERT_NE(container, nullptr);
  EXPECT_EQ(container->GetSlabList()->GetSelection(), entry) << "the slab was not kept";
  ASSERT_TRUE(guitest::WaitUntil([this] { return ViewsRest(); }, 30));
  Shot("slab-restart-1-restarted");
  for (int kind : {kViewKindCoronal, kViewKindSagittal})
    EXPECT_TRUE(guitest::WaitUntil([&] { return boundRows(kind) >= 2; }, 10))
        << "view kind " << kind << ": " << boundRows(kind) << " rows of the slab's bounds after the restart";
}

}  // namespace
