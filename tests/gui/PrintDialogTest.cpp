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
#include "PrintDialogDriver.h"
#include "PrintToFile.h"
#include "ScopedEnv.h"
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

using guitest::PdfPages;

// Share of a PDF page's pixels darker than light grey, rasterised at 30 dpi in grey.
double DarkShare(const std::string& pdf, int page) {
  std::vector<unsigned char> grey;
  int width = 0, height = 0;
  if (!guitest::RasterisePdfPage(pdf, page, 30, grey, width, height) || grey.empty()) return -1;
  size_t dark = 0;
  for (unsigned char value : grey) dark += value < 160;
  return double(dark) / double(grey.size());
}

class ViewsPrintDialog : public guitest::DemoHeadWindow {};

TEST_F(ViewsPrintDialog, ThePrintButtonPrintsTheViewsIntoAPdfFileChosenInTheDialog) {
  if (std::system("command -v pdfinfo >/dev/null && command -v pdftoppm >/dev/null && "
                  "command -v ps2pdf >/dev/null") != 0)
    GTEST_SKIP() << "pdfinfo, pdftoppm or ps2pdf is not installed";
  // A user without a documents folder of xdg-user-dirs' and without an export folder: the file
  // printer writes into a folder named after the program in the home folder, never into the
  // working folder.
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config && fs::exists(std::string(config) + "/user-dirs.dirs"))
    GTEST_SKIP() << config << "/user-dirs.dirs names a documents folder for the print file";
  const std::string home = zdtest::MakeTempDir();
  zdtest::ScopedEnv homeEnv("HOME", home.c_str());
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
  const std::string printed = home + "/Morvantis";
  auto printedPdf = [&printed]() {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(printed, error))
      if (entry.path().extension() == ".pdf") return entry.path().string();
    return std::string();
  };
  std::string pdf;

  guitest::PrintDialogDriver driver("print");
  driver.Start();
  guitest::Click(print);
  using Step = guitest::PrintDialogDriver::Step;
  ASSERT_TRUE(guitest::WaitUntil([&] { return driver.GetStep() == Step::Answered; }, 60));
  // The file printer writes once the dialog's job has been handed over.
  const bool written = guitest::WaitUntil([&] {
    pdf = printedPdf();
    return !pdf.empty() && PdfPages(pdf) > 0;
  }, 60);
  EXPECT_NE(driver.GetStep(), Step::GaveUp) << "the dialog stayed after Print";
  driver.Stop();
  wxSetWorkingDirectory(previous);
  EXPECT_FALSE(driver.DialogShot().empty());
  EXPECT_FALSE(driver.ChosenShot().empty());
  EXPECT_TRUE(fs::is_empty(folder)) << "the working folder got a file";
  ASSERT_TRUE(written) << "no PDF in " << printed;
  EXPECT_EQ(fs::path(pdf).filename().string().rfind("Morvantis-", 0), 0u) << pdf;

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
