// The export panel of the main window as a user meets it: the patient disc made while the plan
// on screen has changed since it was last saved, and the print button's menu.
#include <gtest/gtest.h>
#include <wx/gdicmn.h>
#include <wx/uiaction.h>

#include <cstdlib>
#include <initializer_list>
#include <utility>
#include <vector>
#include <filesystem>
#include <string>

#include "DemoHeadWindow.h"
#include "GuiTestSupport.h"
#include "ProgramUnderTest.h"
#include "TestData.h"
#include "appcore/access/AccessController.h"
#include "gui/shell/MainFrame.h"
#include "gui/shell/PatientDialog.h"
#include "gui/tools/FunctionModes.h"
#include "gui/tools/ObjectsList.h"
#include "gui/tools/ToolFunction.h"
#include "gui/tools/ToolExport.h"
#include "gui/views/ViewKinds.h"
#include "widgets/advanced/ScrolledWin.h"
#include "widgets/advanced/ToggleButtonMultiMode.h"
#include "widgets/basics/Button.h"
#include "widgets/basics/PopupWin.h"
#include "widgets/basics/VListBox.h"

namespace exportpanelwindow {

namespace fs = std::filesystem;

// The measures the analyses in a folder hold (the program writes one element a measure).
int MeasuresIn(const std::string& folder) {
  int count = 0;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    if (entry.path().extension() != ".xml") continue;
    const std::string text = zdtest::ReadFileBytes(entry.path().string());
    for (size_t at = text.find("<Measure "); at != std::string::npos; at = text.find("<Measure ", at + 1)) ++count;
  }
  return count;
}

// Share of the pixels of two grabs of one rectangle that differ visibly.
double ChangedShare(const std::string& a, const std::string& b) {
  if (a.size() != b.size() || a.empty()) return 1.0;
  size_t changed = 0;
  for (size_t i = 0; i + 2 < a.size(); i += 3) {
    int sum = 0;
    for (size_t c = 0; c < 3; ++c)
      sum += std::abs(static_cast<unsigned char>(a[i + c]) - static_cast<unsigned char>(b[i + c]));
    changed += sum > 30;
  }
  return 3.0 * changed / a.size();
}

std::string Grab(wxWindow* window) {
  const wxRect r = window->GetScreenRect();
  const int rect[4] = {r.x, r.y, r.width, r.height};
  guitest::SyncProgramDisplay();
  return guitest::GrabScreen(rect, "");
}

// How long GTK's quick showing of tips lasts after a tip went.
const double kToolTipBrowseSeconds = 0.5;

class ExportPanelWindow : public guitest::DemoHeadWindowWithDiscTool {
 protected:
  // A series in a folder of the test run: the phantom's (quick to load), else the demo head.
  static std::string Series() {
    const std::string phantom = guitest::PhantomSeries();
    return phantom.empty() ? guitest::DemoHeadSeries() : phantom;
  }
  Voruzo::ToolExport* Export() { return m_frame ? guitest::FindChild<Voruzo::ToolExport>(m_frame) : nullptr; }
};

// A distance drawn on the axial view and not saved since: the disc made now carries it in its
// analysis. A second one drawn while the analysis cannot be written (its file read-only): the
// user is told that the disc carries the analysis as it was last saved, and the disc made holds
// that one, the first distance.
TEST_F(ExportPanelWindow, TheDiscCarriesThePlanOnScreenOrSaysItCarriesTheOneLastSaved) {
  const std::string series = Series();
  if (series.empty()) GTEST_SKIP() << "no series to open (shared test data or the demo head CT)";
  ASSERT_NE(Export(), nullptr);
  if (!Export()->GetBurnButton()) GTEST_SKIP() << "xorriso or the disc tool not found";
  ASSERT_TRUE(LoadShown(series));
  const auto analysesWritable = [&series](bool writable) {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(series, error))
      if (entry.path().extension() == ".xml")
        fs::permissions(entry.path(), writable ? fs::perms(0644) : fs::perms(0444), error);
  };
  // The measures of the analyses on the disc the burn button makes.
  const auto burn = [this](int& measures) {
    measures = -1;
    guitest::StatusRecorder status;
    const std::string left = "Patient disc image left at ";
    guitest::Click(Export()->GetBurnButton());
    ASSERT_TRUE(guitest::WaitUntil([&] { return status.Saw(left) || status.Saw("could not be made"); }, 300))
        << "no disc made";
    std::string image;
    for (const std::string& text : status.texts)
      if (text.rfind(left, 0) == 0) image = text.substr(left.size());
    ASSERT_TRUE(fs::exists(image)) << image;
    const std::string disc = zdtest::MakeTempDir() + "/disc";
    ASSERT_EQ(guitest::RunProcess({"xorriso", "-no_rc", "-osirrox", "on", "-indev", image, "-extract", "/Data", disc}), 0);
    std::error_code error;
    fs::remove(image, error);
    measures = MeasuresIn(disc);
  };

  ChooseMode(Voruzo::kModeMeasure, 0);
  ClickIn(kViewKindAxial, 0.3, 0.55);
  ClickIn(kViewKindAxial, 0.7, 0.55);
  ASSERT_TRUE(guitest::WaitUntil([this] { return Rows(Voruzo::kGroupMeasure) == 1; }, 10));
  ASSERT_EQ(MeasuresIn(series), 0) << "the distance is not saved yet";
  int measures = -1;
  burn(measures);
  EXPECT_EQ(measures, 1) << "the distance on screen is on the disc";
  EXPECT_TRUE(m_boxes.empty()) << m_boxes.front();

  ChooseMode(Voruzo::kModeMeasure, 0);
  ClickIn(kViewKindAxial, 0.3, 0.7);
  ClickIn(kViewKindAxial, 0.7, 0.7);
  ASSERT_TRUE(guitest::WaitUntil([this] { return Rows(Voruzo::kGroupMeasure) == 2; }, 10));
  analysesWritable(false);
  m_boxes.clear();
  burn(measures);
  analysesWritable(true);
  ASSERT_EQ(m_boxes.size(), 1u);
  EXPECT_NE(m_boxes.front().find("The analysis cannot be saved."), std::string::npos) << m_boxes.front();
  EXPECT_NE(m_boxes.front().find("read-only"), std::string::npos) << m_boxes.front();
  EXPECT_NE(m_boxes.front().find("The patient disc carries the analysis as it was last saved."), std::string::npos)
      << m_boxes.front();
  EXPECT_EQ(measures, 1) << "the disc holds the analysis as last saved";
}

// The print button's modes open where they hide no other button of the panel (the disc button
// lies under the print button) and close with Escape, as a menu does, choosing nothing.
TEST_F(ExportPanelWindow, ThePrintMenuLeavesTheOtherButtonsInSightAndClosesWithEscape) {
  const std::string series = Series();
  if (series.empty()) GTEST_SKIP() << "no series to open (shared test data or the demo head CT)";
  ASSERT_NE(Export(), nullptr);
  ZediduGUIFramework::Advanced::ToggleButtonMultiMode* print = Export()->GetPrintToggle();
  ASSERT_NE(print, nullptr);
  if (!Export()->GetBurnButton()) GTEST_SKIP() << "xorriso or the disc tool not found";
  ASSERT_TRUE(LoadShown(series));
  ASSERT_TRUE(print->m_dropDown->IsEnabled());
  std::vector<std::pair<wxWindow*, std::string>> others;
  for (wxWindow* button : std::initializer_list<wxWindow*>{Export()->GetBurnButton(), Export()->GetScreenShotButton(),
                                                           Export()->GetFolderButton(), Export()->GetSlicingToolButton()})
    if (button) others.emplace_back(button, Grab(button));

  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "first opening" : "opened again");
    guitest::Click(print->m_dropDown);
    ASSERT_TRUE(guitest::WaitUntil([&] { return print->m_popup->IsShown(); }, 5)) << "the menu did not open";
    guitest::Sleep(0.3);
    guitest::Pump();
    if (round == 0) Shot("export-print-menu-open");
    const wxRect menu = print->m_popup->GetScreenRect();
    for (const auto& [button, before] : others) {
      EXPECT_FALSE(menu.Intersects(button->GetScreenRect())) << button->GetLabel();
      EXPECT_LT(ChangedShare(Grab(button), before), 0.05) << button->GetLabel() << " is hidden by the menu";
    }
    wxUIActionSimulator().Char(WXK_ESCAPE);
    EXPECT_TRUE(guitest::WaitUntil([&] { return !print->m_popup->IsShown(); }, 5)) << "Escape left the menu open";
    guitest::Sleep(0.3);
    guitest::Pump();
    EXPECT_EQ(print->m_modes->GetSelection(), 0) << "Escape chose a mode";
  }
  // Escape went to the menu only: the window and its views are still there.
  EXPECT_TRUE(m_frame->IsShown());
  EXPECT_TRUE(m_boxes.empty()) << m_boxes.front();
}

// In the window's least size, the measures' list that shows once a distance is drawn leaves the
// disc button in the tools column's view, without scrolling, in either mode.
TEST_F(ExportPanelWindow, TheDiscButtonStaysInSightInTheLeastWindowOnceAListShows) {
  const std::string series = Series();
  if (series.empty()) GTEST_SKIP() << "no series to open (shared test data or the demo head CT)";
  ASSERT_NE(Export(), nullptr);
  if (!Export()->GetBurnButton()) GTEST_SKIP() << "xorriso or the disc tool not found";
  for (const int mode : {VoruzoCore::kAccessAdvanced, VoruzoCore::kAccessEasy}) {
    const std::string name = mode == VoruzoCore::kAccessEasy ? "easy" : "advanced";
    SCOPED_TRACE(name);
    if (mode == VoruzoCore::kAccessEasy) {
      m_dialog.reset();
      guitest::CloseProgram(m_frame);
      guitest::StartProgramServices();
      VoruzoCore::AccessController::GetInstance()->SetMode(mode);
      ASSERT_TRUE(guitest::OpenMainFrame(m_frame, "Morvantis workflow", wxSize(900, 700)));
    }
    m_frame->SetSize(wxSize(900, 700));
    ASSERT_TRUE(LoadShown(series));
    ASSERT_TRUE(guitest::WaitUntil([this] { return m_frame->GetSize() == wxSize(900, 700); }, 20))
        << m_frame->GetSize().x << "x" << m_frame->GetSize().y;
    ChooseMode(Voruzo::kModeMeasure, 0);
    ClickIn(kViewKindAxial, 0.3, 0.55);
    ClickIn(kViewKindAxial, 0.7, 0.55);
    ASSERT_TRUE(guitest::WaitUntil([this] { return Rows(Voruzo::kGroupMeasure) > 0; }, 10));
    guitest::Pump();
    ASSERT_TRUE(Panel()->GetPage(Voruzo::kGroupMeasure)->IsShownOnScreen()) << "no list shows";
    const wxRect visible = m_frame->GetToolColumn()->GetInner()->GetScreenRect();
    const wxRect disc = Export()->GetBurnButton()->GetScreenRect();
    Shot("tool-column-least-window-with-a-list-" + name);
    EXPECT_TRUE(visible.Contains(disc)) << "the disc button at " << disc.y << " to " << disc.GetBottom()
                                        << ", the column shows " << visible.y << " to " << visible.GetBottom();
    EXPECT_EQ(m_frame->GetToolColumn()->GetInner()->GetScrollRange(wxVERTICAL), 0) << "the column scrolls";
  }
}

// The disc button lies at the window's left edge, the preferences button of the status bar at
// its foot: with the window filling the screen (maximised), their tool tips lie wholly on the
// screen wherever the pointer rests on them.
TEST_F(ExportPanelWindow, ToolTipsAtTheWindowsEdgesLieWhollyOnTheScreen) {
  const std::string series = Series();
  if (series.empty()) GTEST_SKIP() << "no series to open (shared test data or the demo head CT)";
  ASSERT_NE(Export(), nullptr);
  wxWindow* disc = Export()->GetBurnButton();
  if (!disc) GTEST_SKIP() << "xorriso or the disc tool not found";
  ASSERT_TRUE(LoadShown(series));
  wxWindow* preferences = nullptr;
  for (wxWindow* child : m_frame->GetStatusBar()->GetChildren())
    if (child->GetToolTipText() == "Display preferences") preferences = child;
  ASSERT_NE(preferences, nullptr);
  guitest::MaximiseClientWindow(guitest::XWindowOf(m_frame), true);
  ASSERT_TRUE(guitest::WaitUntil([&] { return m_frame->IsMaximized(); }, 20)) << "the window was not maximised";
  int width = 0, height = 0;
  wxDisplaySize(&width, &height);
  const wxRect screen(0, 0, width, height);
  const wxRect away = m_frame->GetScreenRect();
  const struct {
    wxWindow* control;
    const char* tip;
    const char* shot;
  } controls[] = {{disc, "Burn a CD with the current patient file", "export-disc-tool-tip"},
                  {preferences, "Display preferences", "export-preferences-tool-tip"}};
  for (const auto& c : controls) {
    for (const double along : {0.05, 0.5, 0.95}) {
      SCOPED_TRACE(std::string(c.tip) + " at " + std::to_string(along));
      int tip[4] = {0, 0, 0, 0};
      // Off the control first, until no tip is left, then onto it, where the pointer rests.
      ASSERT_TRUE(guitest::MovePointerTo(away.x + away.width / 2, away.y + away.height / 2));
      ASSERT_TRUE(guitest::WaitUntil([&] { return !guitest::ShownToolTipRect(tip); }, 20)) << "a tip stayed";
      // For half a second after a tip goes, GTK shows the next one 60 ms after the pointer comes
      // onto a control; the end of that half second drops a tip still due. A GUI thread busy past
      // it (the views answering the pointer that left them, on a loaded machine) ran the end
      // first, and the pointer, resting, asked for no other tip. The pointer rests away until
      // that half second is over (the tip's hiding started it, before the tip was seen gone;
      // the pump after the wait runs it): it comes onto the control as after any pause.
      guitest::Sleep(kToolTipBrowseSeconds);
      guitest::Pump();
      const wxRect control = c.control->GetScreenRect();
      const wxPoint rest(control.x + static_cast<int>(along * (control.width - 1)), control.y + control.height / 2);
      ASSERT_TRUE(guitest::MovePointerTo(rest.x, rest.y - 1));
      ASSERT_TRUE(guitest::MovePointerTo(rest.x, rest.y));
      ASSERT_TRUE(guitest::WaitUntil([&] { return guitest::ShownToolTipRect(tip); }, 30)) << "no tool tip showed";
      EXPECT_EQ(c.control->GetToolTipText(), c.tip);
      const wxRect shown(tip[0], tip[1], tip[2], tip[3]);
      EXPECT_TRUE(screen.Contains(shown)) << shown.x << "," << shown.y << " " << shown.width << "x" << shown.height;
      EXPECT_FALSE(shown.Contains(rest)) << "the tip covers the pointer";
      if (along == 0.05) Shot(c.shot);
    }
  }
}

}  // namespace exportpanelwindow
