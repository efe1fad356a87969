// The program as a new user meets it: an empty settings folder, an empty data folder, no machine
// configuration, and only what scripts/run.sh sets up (the demo head and the starter implant
// catalogue put where the program imports it). Walked with the pointer as a user does: the
// automatic arch and the teeth in the cross-sections, a distance, a canal, an implant from the
// starter catalogue, a print to a PDF file and a patient disc image in the documents folder, and
// every object back after the program is closed and opened again.
#include <gtest/gtest.h>

#include <wx/aui/auibook.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/statusbr.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "DemoHeadWindow.h"
#include "GuiTestAccess.h"
#include "GuiTestSupport.h"
#include "PrintDialogDriver.h"
#include "ProgramUnderTest.h"
#include "ScopedEnv.h"
#include "TestData.h"
#include "appcore/config/VoruzoConfig.h"
#include "common/ProgramPaths.h"
#include "gui/canvas/VtkGLPanel.h"
#include "gui/printing/DCMBurner.h"
#include "gui/shell/MainFrame.h"
#include "gui/shell/PatientDialog.h"
#include "gui/tools/FunctionModes.h"
#include "gui/tools/ListItem.h"
#include "gui/tools/ToolExport.h"
#include "gui/tools/ToolFunction.h"
#include "gui/views/ViewKinds.h"
#include "implants/manager/ImplantManager.h"
#include "widgets/advanced/ToggleButtonMultiMode.h"
#include "widgets/basics/Button.h"
#include "widgets/basics/StatusBar.h"
#include "widgets/basics/ToggleButton.h"

#if defined(ZD_PROGRAM) && defined(ZD_DEMO_CATALOGUE_TOOL)

namespace {

namespace fs = std::filesystem;

std::string Output(const std::string& command) {
  std::string text;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
    pclose(pipe);
  }
  return text;
}

// Share of an RGB capture's pixels in light greys at least `level` (on the bone window: tooth
// and cortical bone; air and soft tissue stay below 100).
double LightShare(const std::vector<unsigned char>& rgb, int level) {
  size_t light = 0;
  for (size_t i = 0; i + 2 < rgb.size(); i += 3)
    light += std::min({rgb[i], rgb[i + 1], rgb[i + 2]}) >= level;
  return rgb.empty() ? 0.0 : 3.0 * light / rgb.size();
}

// Share of the lit pixels of a quarter of an image (column, row 0 or 1) that are coloured rather
// than grey; the 3D view's dark grey background (32, 32, 32) is not lit.
double ColouredShare(const wxImage& image, int column, int row) {
  const int w = image.GetWidth() / 2, h = image.GetHeight() / 2;
  long lit = 0, coloured = 0;
  for (int y = row * h; y < (row + 1) * h; ++y)
    for (int x = column * w; x < (column + 1) * w; ++x) {
      const int r = image.GetRed(x, y), g = image.GetGreen(x, y), b = image.GetBlue(x, y);
      if (r + g + b < 120) continue;
      ++lit;
      coloured += std::max({r, g, b}) - std::min({r, g, b}) > 25;
    }
  return lit ? double(coloured) / lit : 0.0;
}

class FreshInstall : public guitest::DemoHeadWindow {
 protected:
  void SetUp() override {
    ZD_REQUIRE_DISPLAY();
    m_demo = guitest::DemoHeadSeries();  // made (or found in the user's cache) before HOME moves
    m_root = zdtest::MakeTempDir();
    for (const char* folder : {"config", "data", "machine", "home", "cache"})
      fs::create_directories(m_root + "/" + folder);
    for (const auto& [name, folder] : {std::pair<const char*, const char*>{"XDG_CONFIG_HOME", "config"},
                                       {"XDG_DATA_HOME", "data"},
                                       {"ZD_MACHINE_CONFIG_DIR", "machine"},
                                       {"HOME", "home"},
                                       {"XDG_CACHE_HOME", "cache"}})
      m_environment.push_back(std::make_unique<zdtest::ScopedEnv>(name, (m_root + "/" + folder).c_str()));
    // The settings are read afresh from the empty folder.
    ZenaraDental::VoruzoConfig::DeleteInstance();
    guitest::InitialiseDiscTool();
    guitest::DemoHeadWindow::SetUp();
  }

  void TearDown() override {
    guitest::DemoHeadWindow::TearDown();
    VoruzoCore::DCMBurner::DeleteInstance();
    m_environment.clear();
    ZenaraDental::VoruzoConfig::DeleteInstance();
  }

  // The start dialog as a fresh install shows it: the tree at the series, OK, the reformat step
  // (offered at every opening by default) skipped, or the analysis confirmed.
  ::testing::AssertionResult OpenFresh(const std::string& shotPrefix) {
    using Voruzo::PatientDialog;
    m_dialog.reset(new PatientDialog(m_frame));
    PatientDialog* dialog = m_dialog.get();
    dialog->Initialize(wxFileName(), wxFileName());
    dialog->Show();
    if (!guitest::WaitUntil([dialog] { return dialog->IsShownOnScreen(); }, 10))
      return ::testing::AssertionFailure() << "the start dialog never showed";
    guitest::Sleep(0.2);
    dialog->SelectPath(wxString::FromUTF8(m_demo));
    guitest::SaveScreenshot(dialog, shotPrefix + "-start");
    guitest::Click(dialog->FindWindow(wxID_OK));
    for (int step = 0; step < 4 && dialog->GetResult() != wxID_OK; ++step) {
      guitest::WaitUntil([dialog] {
        const int state = dialog->GetState();
        return dialog->GetResult() == wxID_OK || state == PatientDialog::Reformat ||
               state == PatientDialog::Analyses || state == PatientDialog::Warning;
      }, 180);
      if (dialog->GetResult() == wxID_OK) break;
      guitest::Sleep(0.3);
      if (dialog->GetState() == PatientDialog::Warning)
        return ::testing::AssertionFailure() << "warning: " << GuiTestAccess::WarningText(*dialog);
      if (dialog->GetState() == PatientDialog::Reformat) {
        guitest::SaveScreenshot(dialog, shotPrefix + "-reformat");
        wxWindow* skip = nullptr;
        for (wxWindow* child : dialog->GetChildren())
          if (child->GetLabel() == "Skip") skip = child;
        if (!skip) return ::testing::AssertionFailure() << "no Skip button in the reformat step";
        guitest::Click(skip);
      } else if (dialog->GetState() == PatientDialog::Analyses) {
        guitest::Click(dialog->FindWindow(wxID_OK));
      }
      guitest::WaitUntil([dialog] { return dialog->GetResult() == wxID_OK || dialog->GetState() == PatientDialog::Loading; }, 10);
      guitest::WaitUntil([dialog] { return dialog->GetResult() == wxID_OK; }, 180);
    }
    if (dialog->GetResult() != wxID_OK)
      return ::testing::AssertionFailure() << "not loaded, state " << dialog->GetState();
    if (!guitest::WaitForViews(m_frame, 60)) return ::testing::AssertionFailure() << "the views were never drawn";
    return ::testing::AssertionSuccess();
  }

  // The curved page, whose arch is found when it first opens.
  bool OpenCurvedPage() {
    m_frame->GetNotebook()->SetSelection(1);
    return guitest::WaitUntil([this] { return Rows(Voruzo::kGroupArch) == 1; }, 180);
  }

  // The text the status bar shows (its own store: the toolkit's accessor is not virtual).
  std::string StatusText() {
    auto* bar = dynamic_cast<ZediduGUIFramework::Basics::StatusBar*>(m_frame->GetStatusBar());
    return bar ? std::string(bar->GetStatusText(0).utf8_str()) : std::string();
  }

  std::string m_demo, m_root;
  std::vector<std::unique_ptr<zdtest::ScopedEnv>> m_environment;
};

TEST_F(FreshInstall, TheDentalWorkflowRunsFromNothing) {
  if (m_demo.empty()) GTEST_SKIP() << "the demo head CT is not available";
  for (const char* tool : {"pdftoppm", "xorriso", "dcmdump"})
    if (std::system((std::string("command -v ") + tool + " > /dev/null").c_str()) != 0)
      GTEST_SKIP() << tool << " is not installed";
  // What scripts/run.sh does besides the demo head: the starter catalogue into the data path.
  ASSERT_EQ(std::system(ZD_DEMO_CATALOGUE_TOOL " > /dev/null"), 0);
  // The program's start opens the catalogue in the data path, which imports it.
  ASSERT_TRUE(StartCatalogue(std::string())) << m_catalogue->GetLibraryProblem();
  ASSERT_TRUE(OpenFresh("fresh-0"));
  ASSERT_TRUE(WaitLit(kViewKindAxial, 0.05, 30));
  // The 3D view draws the head after the slices (its first volume rendering takes seconds on a
  // busy machine): the layout's screen shot below needs it drawn.
  ASSERT_TRUE(WaitLit(kViewKind3D, 0.05, 120)) << "the head in the 3D view";
  guitest::Sleep(1.0);
  Shot("fresh-1-four-views");

  // The export panel's screen shot holds the whole layout, each view in its place: the 3D view's
  // colours in one quarter, the grey slices in the three others.
  auto* exportPanel = guitest::FindChild<Voruzo::ToolExport>(m_frame);
  ASSERT_NE(exportPanel, nullptr);
  ASSERT_NE(exportPanel->GetScreenShotButton(), nullptr);
  guitest::Click(exportPanel->GetScreenShotButton());
  std::string shot;
  ASSERT_TRUE(guitest::WaitUntil([&] {
    std::error_code error;
    for (const auto& entry : fs::recursive_directory_iterator(m_demo, error))
      if (entry.path().extension() == ".tif") shot = entry.path().string();
    return !shot.empty();
  }, 20)) << "no screen shot in " << m_demo;
  wxImage layout;
  ASSERT_TRUE(layout.LoadFile(wxString::FromUTF8(shot)));
  EXPECT_EQ(layout.GetWidth(), 800);
  EXPECT_EQ(layout.GetHeight(), 600);
  int colouredQuarters = 0, greyQuarters = 0;
  for (int quarter = 0; quarter < 4; ++quarter) {
    const double share = ColouredShare(layout, quarter % 2, quarter / 2);
    colouredQuarters += share > 0.3;
    greyQuarters += share < 0.1;
  }
  EXPECT_EQ(colouredQuarters, 1);
  EXPECT_EQ(greyQuarters, 3);
#ifdef ZD_SCREENSHOT_DIR
  layout.SaveFile(wxString::FromUTF8(std::string(ZD_SCREENSHOT_DIR) + "/fresh-1-layout-screenshot.png"),
                  wxBITMAP_TYPE_PNG);
#endif

  // The arch is found when "Curved Slicing" opens; the panoramic shows the crowns at its lower
  // edge (the head's series begins at the upper crowns, so the crowns' enamel is barely in it).
  // The cross-section at the middle of the curve lies on the midline, between the central
  // incisors: lip, gum and the thin bone before the nasal floor, no tooth. A middle click on a
  // canine of the panoramic brings the cross-section there, across the tooth's root and socket.
  ASSERT_TRUE(OpenCurvedPage()) << (m_boxes.empty() ? std::string() : m_boxes.front());
  EXPECT_TRUE(WaitLit(kViewKindPanoramic, 0.2, 30)) << Lit(kViewKindPanoramic);
  std::vector<unsigned char> section;
  int ws = 0, hs = 0;
  ASSERT_TRUE(Capture(kViewKindPanoramic, section, ws, hs));
  const std::vector<unsigned char> lowerEdge(section.begin() + static_cast<size_t>(hs) * 4 / 5 * ws * 3, section.end());
  EXPECT_GT(LightShare(lowerEdge, 230), 0.01) << "crowns along the panoramic's lower edge";
  Shot("fresh-2-arch-and-panoramic");
  MiddleClickIn(kViewKindPanoramic, 0.64, 0.9);
  EXPECT_TRUE(guitest::WaitUntil([&] {
    return Capture(kViewKindOblique, section, ws, hs) && LightShare(section, 170) > 0.004;
  }, 30)) << "tooth pixels in the cross-section: " << LightShare(section, 170);
  guitest::Sleep(0.5);
  Shot("fresh-2-arch-and-cross-sections");

  // A distance in the cross-section.
  ChooseMode(Voruzo::kModeMeasure, 0);
  ClickIn(kViewKindOblique, 0.35, 0.5);
  ClickIn(kViewKindOblique, 0.65, 0.5);
  ASSERT_TRUE(guitest::WaitUntil([this] { return Rows(Voruzo::kGroupMeasure) == 1; }, 10));
  Shot("fresh-3-measure");

  // A canal along the panoramic view.
  ChooseMode(Voruzo::kModeCanal, 0);
  ClickIn(kViewKindPanoramic, 0.3, 0.55);
  ClickIn(kViewKindPanoramic, 0.5, 0.6);
  ClickIn(kViewKindPanoramic, 0.7, 0.55, true);
  ASSERT_TRUE(guitest::WaitUntil([this] { return Rows(Voruzo::kGroupCanal) == 1; }, 20));
  Shot("fresh-4-canal");

  // An implant of the starter catalogue, placed at the cross-section and listed.
  wxWindow* implantButton = Panel()->GetModeButton(Voruzo::kModeImplant);
  ASSERT_NE(implantButton, nullptr);
  ASSERT_TRUE(implantButton->IsEnabled());
  m_boxes.clear();
  LibraryPick pick;
  PickInLibraryWhenShown(0, pick, "fresh-5-implant-library");
  guitest::Click(implantButton);
  ASSERT_TRUE(guitest::WaitUntil([&] { return pick.done && Rows(Voruzo::kGroupImplant) == 1; }, 60))
      << "picked: " << pick.done << ", boxes: " << (m_boxes.empty() ? std::string() : m_boxes.front());
  EXPECT_TRUE(pick.reference.rfind("Cyl ", 0) == 0 || pick.reference.rfind("Tap ", 0) == 0) << pick.reference;
  EXPECT_TRUE(m_boxes.empty()) << m_boxes.front();
  guitest::Sleep(0.5);
  Shot("fresh-6-implant");

  // A print to a PDF file: it lands in the documents folder (here the home folder, as
  // xdg-user-dirs names none), and shows the head on black air.
  ASSERT_NE(exportPanel->GetPrintToggle(), nullptr);
  const std::string documents = m_root + "/home/Morvantis";
  {
    guitest::PrintDialogDriver driver("fresh-7-print");
    driver.Start();
    guitest::Click(exportPanel->GetPrintToggle()->m_toggle);
    ASSERT_TRUE(guitest::WaitUntil([&] { return driver.GetStep() == guitest::PrintDialogDriver::Step::Answered; }, 60));
    std::string pdf;
    ASSERT_TRUE(guitest::WaitUntil([&] {
      std::error_code error;
      for (const auto& entry : fs::directory_iterator(documents, error))
        if (entry.path().extension() == ".pdf") pdf = entry.path().string();
      return !pdf.empty() && guitest::PdfPages(pdf) > 0;
    }, 60)) << "no PDF in " << documents;
    EXPECT_TRUE(guitest::WaitUntil([&] { return StatusText() == "Printed to " + pdf; }, 20)) << StatusText();
    std::vector<unsigned char> page;
    int pw = 0, ph = 0;
    ASSERT_TRUE(guitest::RasterisePdfPage(pdf, 1, 40, page, pw, ph));
    size_t head = 0, black = 0;
    for (unsigned char value : page) {
      head += value >= 90 && value < 250;
      black += value < 12;
    }
    EXPECT_GT(head, page.size() / 100) << "the head's greys on the page";
    EXPECT_GT(black, page.size() / 20) << "air printed black as on the screen";
#ifdef ZD_SCREENSHOT_DIR
    std::system(("pdftoppm -png -singlefile -r 40 -f 1 -l 1 '" + pdf + "' '" +
                 std::string(ZD_SCREENSHOT_DIR) + "/fresh-7-print-page'").c_str());
#endif
  }

  // The patient disc image in the same folder, its DICOMDIR read without an error line.
  ASSERT_NE(exportPanel->GetBurnButton(), nullptr) << "the disc tool and xorriso are there";
  ASSERT_TRUE(exportPanel->GetBurnButton()->IsEnabled());
  // What the disc tool and xorriso print stays off the program's standard error.
  guitest::StandardErrorCapture discOutput;
  guitest::Click(exportPanel->GetBurnButton());
  std::string image;
  ASSERT_TRUE(guitest::WaitUntil([&] {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(documents, error))
      if (entry.path().extension() == ".iso") image = entry.path().string();
    return !image.empty();
  }, 300)) << "no disc image in " << documents << "; status: " << StatusText();
  EXPECT_EQ(fs::path(image).parent_path(), fs::path(documents));
  EXPECT_TRUE(guitest::WaitUntil([&] { return StatusText() == "Patient disc image left at " + image; }, 20))
      << StatusText();
  EXPECT_EQ(guitest::LinesBesidesTheMessageBus(discOutput.Stop()), "");
  ASSERT_TRUE(fs::exists(image));
  const std::string disc = zdtest::MakeTempDir();
  ASSERT_EQ(std::system(("xorriso -no_rc -osirrox on -indev '" + image + "' -extract /Data/DICOMDIR '" + disc +
                         "/DICOMDIR' > /dev/null 2>&1").c_str()), 0);
  const std::string dump = Output("dcmdump '" + disc + "/DICOMDIR' 2>&1");
  EXPECT_NE(dump.find("DirectoryRecordSequence"), std::string::npos) << dump.substr(0, 1000);
  EXPECT_EQ(dump.find("E: "), std::string::npos) << dump.substr(0, 2000);
  Shot("fresh-8-disc");

  // Closed as the user closes the window (the close writes the analysis beside the series) and
  // opened again: every object is back.
  m_dialog.reset();
  m_frame->Close(true);
  guitest::CloseProgram(m_frame);
  guitest::StartProgramServices();
  ASSERT_TRUE(guitest::OpenMainFrame(m_frame, "Morvantis workflow", wxSize(1240, 980)));
  ASSERT_TRUE(OpenFresh("fresh-9"));
  ASSERT_TRUE(OpenCurvedPage());
  EXPECT_TRUE(guitest::WaitUntil([this] {
    return Rows(Voruzo::kGroupMeasure) == 1 && Rows(Voruzo::kGroupCanal) == 1 && Rows(Voruzo::kGroupImplant) == 1;
  }, 30)) << "measures " << Rows(Voruzo::kGroupMeasure) << ", canals " << Rows(Voruzo::kGroupCanal)
          << ", implants " << Rows(Voruzo::kGroupImplant);
  guitest::Sleep(0.5);
  Shot("fresh-10-reopened");
}

}  // namespace

#endif
