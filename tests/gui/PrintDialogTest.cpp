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
#include "gui/tools/FunctionModes.h"
#include "gui/tools/ToolExport.h"
#include "gui/views/ViewKinds.h"
#include "widgets/advanced/ToggleButtonMultiMode.h"
#include "widgets/basics/ToggleButton.h"

namespace {

namespace fs = std::filesystem;

using guitest::PdfPages;
using guitest::PdfWord;
using guitest::PdfWords;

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

// The 4 Views page printed in inches, with an angle drawn in the axial view over the black
// beside the slice: each 2D picture carries at the middles of its edges the patient directions
// its view shows, and the angle is printed whole, over the view's black.
TEST_F(ViewsPrintDialog, APrintedPageShowsTheViewsOrientationAndTheirMeasuresWhole) {
  if (std::system("command -v pdftotext >/dev/null && command -v ps2pdf >/dev/null") != 0)
    GTEST_SKIP() << "pdftotext or ps2pdf is not installed";
  guitest::SaveLengthUnit(2);
  const std::string demo = guitest::DemoHeadSeries();
  if (demo.empty()) GTEST_SKIP() << "the demo head CT is not available";
  ASSERT_TRUE(LoadShown(demo));
  auto* panel = guitest::FindChild<Voruzo::ToolExport>(m_frame);
  ASSERT_NE(panel, nullptr);

  // The angle's vertex left of the slice, where the view shows its black.
  ChooseMode(Voruzo::kModeAngle, 0);
  ClickIn(kViewKindAxial, 0.15, 0.3);
  ClickIn(kViewKindAxial, 0.08, 0.5);
  ClickIn(kViewKindAxial, 0.15, 0.7);
  ASSERT_TRUE(guitest::WaitUntil([this] { return Rows(Voruzo::kGroupMeasure) == 1; }, 10));
  Shot("print-page-0-views");

  const std::string folder = zdtest::MakeTempDir();
  VoruzoCore::PrintingHelper printout("images");
  const std::unique_ptr<VoruzoCore::PrintJobData> job =
      VoruzoCore::PrintJob::Build(panel->GetPrintParameter(), Canvas(), 1.0, 1.0, 1.0);
  ASSERT_EQ(job->templateName, "print_template_four_slots");
  ASSERT_EQ(job->groups.size(), 4u);
  printout.SetJob(job.get());
  const std::string pdf = folder + "/page.pdf";
  ASSERT_GT(zdtest::PrintToPdf(printout, pdf), 0);
#ifdef ZD_SCREENSHOT_DIR
  std::system(("pdftoppm -png -singlefile -r 100 -f 1 -l 1 '" + pdf + "' '" +
               std::string(ZD_SCREENSHOT_DIR) + "/print-page-1'").c_str());
#endif

  // The angle's points all lie on its printed picture, whose slice moved right to make room.
  const VoruzoCore::PageImageGroup* axial = nullptr;
  for (const auto& group : job->groups)
    if (group->viewKind == kViewKindAxial) axial = group.get();
  ASSERT_NE(axial, nullptr);
  ASSERT_EQ(axial->SlotCount(), 1);
  ASSERT_NE(axial->bitmaps[0], nullptr);
  const std::string caption = axial->captions[0].utf8_string();
  int points = 0;
  for (size_t at = caption.find("<Point x=\""); at != std::string::npos;
       at = caption.find("<Point x=\"", at + 1)) {
    const int x = std::atoi(caption.c_str() + at + 10);
    const int y = std::atoi(caption.c_str() + caption.find("y=\"", at) + 3);
    EXPECT_GE(x, 0) << caption;
    EXPECT_GE(y, 0) << caption;
    EXPECT_LT(x, axial->bitmaps[0]->GetWidth()) << caption;
    EXPECT_LT(y, axial->bitmaps[0]->GetHeight()) << caption;
    ++points;
  }
  EXPECT_EQ(points, 3 + 1) << "the angle's three points and its value's: " << caption;

  // The letters of each 2D view at the middles of its picture's edges, in the picture's
  // quarter of the page: sagittal, coronal, axial, then the 3D view, which has its cube.
  std::vector<PdfWord> words;
  double width = 0, height = 0;
  ASSERT_TRUE(PdfWords(pdf, words, width, height));
  struct Quarter {
    int kind;
    bool right, low;
    const char* letters[4];  // left, right, bottom, top
  } quarters[] = {{kViewKindSagittal, false, false, {"A", "P", "F", "H"}},
                  {kViewKindCoronal, true, false, {"R", "L", "F", "H"}},
                  {kViewKindAxial, false, true, {"R", "L", "P", "A"}}};
  for (const Quarter& q : quarters) {
    EXPECT_EQ(job->groups[&q - quarters]->viewKind, q.kind);
    const PdfWord* found[4] = {nullptr, nullptr, nullptr, nullptr};
    for (const PdfWord& word : words)
      for (int place = 0; place < 4; ++place)
        if (word.text == q.letters[place] && (word.x > width / 2) == q.right &&
            (word.y > height / 2) == q.low && word.y > height / 10)
          found[place] = &word;
    for (int place = 0; place < 4; ++place)
      ASSERT_NE(found[place], nullptr) << "view " << q.kind << ": no " << q.letters[place];
    EXPECT_LT(found[0]->x, found[1]->x) << q.kind;
    EXPECT_NEAR(found[0]->y, found[1]->y, 2) << q.kind;
    EXPECT_LT(found[3]->y, found[2]->y) << q.kind;
    EXPECT_NEAR(found[3]->x, found[2]->x, 2) << q.kind;
    EXPECT_NEAR((found[0]->y), (found[3]->y + found[2]->y) / 2, 4) << q.kind;
  }
}

}  // namespace
