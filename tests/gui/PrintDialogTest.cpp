// The views printed as a user prints them: the export panel's print button opens the toolkit's
// print dialog over the demo head, the file printer is chosen from the dialog's list with the
// keyboard, and what comes out is a PDF with the pages of the print job and the head's images.
#include <gtest/gtest.h>

#include <wx/filefn.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "DemoHeadWindow.h"
#include "GuiTestSupport.h"
#include "PrintToFile.h"
#include "TestData.h"
#include "gui/canvas/VtkGLPanel.h"
#include "gui/printing/PrintJob.h"
#include "gui/printing/PrintingHelper.h"
#include "gui/shell/MainFrame.h"
#include "gui/tools/ToolExport.h"
#include "gui/views/ViewKinds.h"
#include "widgets/advanced/ToggleButtonMultiMode.h"
#include "widgets/basics/ToggleButton.h"

namespace {

namespace fs = std::filesystem;

std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The page count pdfinfo reads from the file; -1 when it cannot.
int PdfPages(const std::string& pdf) {
  const std::string info = pdf + ".info";
  if (std::system(("pdfinfo '" + pdf + "' > '" + info + "' 2>/dev/null").c_str()) != 0) return -1;
  const std::string text = ReadText(info);
  std::remove(info.c_str());
  const size_t at = text.find("Pages:");
  return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + 6);
}

// Share of a PDF page's pixels darker than light grey, rasterised at 30 dpi in grey.
double DarkShare(const std::string& pdf, int page) {
  const std::string base = pdf + ".page";
  const std::string command = "pdftoppm -gray -singlefile -r 30 -f " + std::to_string(page) +
                              " -l " + std::to_string(page) + " '" + pdf + "' '" + base + "'";
  if (std::system(command.c_str()) != 0) return -1;
  const std::string data = ReadText(base + ".pgm");
  std::remove((base + ".pgm").c_str());
  // P5 header: magic, width, height, maximum, then one byte a pixel.
  int width = 0, height = 0, maximum = 0, consumed = 0;
  if (std::sscanf(data.c_str(), "P5 %d %d %d%n", &width, &height, &maximum, &consumed) != 3) return -1;
  const size_t start = static_cast<size_t>(consumed) + 1;
  if (data.size() < start + static_cast<size_t>(width) * height) return -1;
  size_t dark = 0;
  for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i)
    dark += static_cast<unsigned char>(data[start + i]) < 160;
  return double(dark) / (double(width) * height);
}

class ViewsPrintDialog : public guitest::DemoHeadWindow {};

TEST_F(ViewsPrintDialog, ThePrintButtonPrintsTheViewsIntoAPdfFileChosenInTheDialog) {
  if (std::system("command -v pdfinfo >/dev/null && command -v pdftoppm >/dev/null && "
                  "command -v ps2pdf >/dev/null") != 0)
    GTEST_SKIP() << "pdfinfo, pdftoppm or ps2pdf is not installed";
  // Without a documents folder of the user's the dialog's file printer writes into the working
  // folder: the test's own.
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const char* home = std::getenv("HOME");
  const std::string dirs = (config && *config ? std::string(config)
                                              : std::string(home ? home : "") + "/.config") +
                           "/user-dirs.dirs";
  if (fs::exists(dirs)) GTEST_SKIP() << dirs << " names a documents folder for the print file";
  const std::string demo = guitest::DemoHeadSeries();
  if (demo.empty()) GTEST_SKIP() << "the demo head CT is not available";
  ASSERT_TRUE(LoadShown(demo));

  auto* panel = guitest::FindChild<Voruzo::ToolExport>(m_frame);
  ASSERT_NE(panel, nullptr);
  ASSERT_NE(panel->GetPrintToggle(), nullptr) << "no film composer: the views' own print";
  ZediduGUIFramework::Basics::ToggleButton* print = panel->GetPrintToggle()->m_toggle;
  ASSERT_NE(print, nullptr);
  ASSERT_TRUE(guitest::WaitUntil([print] { return print->IsEnabled(); }, 10));
  Shot("print-0-views");

  const std::string folder = zdtest::MakeTempDir();
  const wxString previous = wxGetCwd();
  ASSERT_TRUE(wxSetWorkingDirectory(wxString::FromUTF8(folder)));
  const std::string pdf = folder + "/output.pdf";

  // The dialog runs its own loop: a timer drives it as a user would, a step at a time. Places
  // in the dialog are counted from its corners: the printers' list at the top left, the buttons
  // at the bottom right.
  enum class Step { Waiting, Shown, Chosen, Answered, GaveUp } step = Step::Waiting;
  int rect[4] = {0, 0, 0, 0};
  int ticks = 0, since = 0;
  std::string dialogShot, chosenShot;
  auto click = [](int x, int y) {
    wxUIActionSimulator sim;
    sim.MouseMove(x, y);
    sim.MouseClick();
  };
  wxTimer timer;
  bool busy = false;
  timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    // The simulated input may turn the loop, and with it this timer again.
    if (busy) return;
    busy = true;
    ++ticks;
    switch (step) {
      case Step::Waiting:
        if (guitest::FindWindowByTitle("Print", rect) && rect[2] > 300 && rect[3] > 300) {
          step = Step::Shown;
          since = ticks;
        }
        break;
      case Step::Shown:
        // The printers' list fills from its back-ends first.
        if (ticks - since < 20) break;
        dialogShot = guitest::GrabScreen(rect, "print-1-dialog");
        click(rect[0] + 80, rect[1] + 86);  // the list's first row: the file printer
        step = Step::Chosen;
        since = ticks;
        break;
      case Step::Chosen:
        if (ticks - since < 5) break;
        // The file printer's options make the dialog wider.
        guitest::FindWindowByTitle("Print", rect);
        chosenShot = guitest::GrabScreen(rect, "print-2-file-printer");
        click(rect[0] + rect[2] - 60, rect[1] + rect[3] - 29);  // "Print"
        step = Step::Answered;
        since = ticks;
        break;
      case Step::Answered:
        // A dialog still there long after "Print" is cancelled, so that the test ends.
        if (ticks - since > 150 && guitest::FindWindowByTitle("Print", rect)) {
          click(rect[0] + rect[2] - 158, rect[1] + rect[3] - 29);  // "Cancel"
          step = Step::GaveUp;
        }
        break;
      case Step::GaveUp:
        break;
    }
    busy = false;
  });
  timer.Start(100);
  guitest::Click(print);
  ASSERT_TRUE(guitest::WaitUntil([&] { return step == Step::Answered; }, 60));
  EXPECT_NE(step, Step::GaveUp) << "the dialog stayed after Print";
  // The file printer writes once the dialog's job has been handed over.
  const bool written = guitest::WaitUntil([&] { return PdfPages(pdf) > 0; }, 60);
  timer.Stop();
  wxSetWorkingDirectory(previous);
  EXPECT_FALSE(dialogShot.empty());
  EXPECT_FALSE(chosenShot.empty());
  ASSERT_TRUE(written) << "no PDF at " << pdf;

  // As many pages as the print job of these views has when drawn on an A4 page.
  VoruzoCore::PrintingHelper printout("images");
  const std::unique_ptr<VoruzoCore::PrintJobData> job =
      VoruzoCore::PrintJob::Build(panel->GetPrintParameter(), Canvas(), 1.0, 1.0, 1.0);
  printout.SetJob(job.get());
  const int expected = zdtest::PrintToPdf(printout, folder + "/expected.pdf");
  ASSERT_GT(expected, 0);
  EXPECT_EQ(PdfPages(pdf), expected);
  // The head's images darken the page (the views' black backgrounds and the head in them).
  const double dark = DarkShare(pdf, 1);
  EXPECT_GT(dark, 0.1) << "page 1 is nearly blank";
  EXPECT_NEAR(dark, DarkShare(folder + "/expected.pdf", 1), 0.1);
#ifdef ZD_SCREENSHOT_DIR
  // The printed page beside the screenshots, to be looked at.
  std::system(("pdftoppm -png -singlefile -r 40 -f 1 -l 1 '" + pdf + "' '" +
               std::string(ZD_SCREENSHOT_DIR) + "/print-3-page-1'").c_str());
#endif
}

}  // namespace
