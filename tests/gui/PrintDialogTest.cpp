// The views printed as a user prints them: the export panel's print button opens the toolkit's
// print dialog over the demo head, the file printer is chosen from the dialog's list with the
// keyboard, and what comes out is a PDF with the pages of the print job and the head's images.
#include <gtest/gtest.h>

#include <wx/filefn.h>
#include <wx/image.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <vtkProp3D.h>

#include <algorithm>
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
#include "visu/core/CVisuManager.h"
#include "visu/core/CVisuVolume.h"
#include "visu/objects/GraphicItem.h"
#include "visu/objects/GraphicObject.h"
#include "visu/objects/GraphicObjectsLists.h"
#include "visu/pipelines/Annotations.h"
#include "visu/pipelines/PipelineWnd.h"
#include "visu/pipelines/VisuTypes.h"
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
    // The caption's points divide the picture's pixels.
    const int x = std::atoi(caption.c_str() + at + 10) / axial->overlayScale;
    const int y = std::atoi(caption.c_str() + caption.find("y=\"", at) + 3) / axial->overlayScale;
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

// The Curved Slicing page with a canal drawn along the panoramic view and an implant placed at
// the cross-section, printed: the cross-section's implant prints as large as the view draws its
// outline (not as the slice's pixels around it), the section's place prints as the view shows
// it, beside the picture and at the panoramic view's mark of the section, and the canal, still
// selected with its handles shown, prints its outlines along the arch as far as the panoramic
// view draws them.
TEST_F(ViewsPrintDialog, ACurvedPagesCrossSectionPrintsItsImplantAndPlaceAsItsViewShowsThem) {
  if (std::system("command -v pdftotext >/dev/null && command -v pdftoppm >/dev/null && "
                  "command -v ps2pdf >/dev/null") != 0)
    GTEST_SKIP() << "pdftotext, pdftoppm or ps2pdf is not installed";
  guitest::SaveLengthUnit(0);
  const std::string demo = guitest::DemoHeadSeries();
  if (demo.empty()) GTEST_SKIP() << "the demo head CT is not available";
  ASSERT_TRUE(LoadCurvedPage(demo));
  ASSERT_TRUE(OpenCatalogue());
  LibraryPick pick;
  PickInLibraryWhenShown(2, pick, "curved-print-library");
  guitest::Click(Panel()->GetModeButton(Voruzo::kModeImplant));
  ASSERT_TRUE(guitest::WaitUntil([&] { return pick.done && Rows(Voruzo::kGroupImplant) == 1; }, 60));
  m_libraryPicker.reset();
  // The canal last: the selection arrow it hands back to shows its handles, as after drawing
  // one; the page prints its tube's outlines all the same.
  ChooseMode(Voruzo::kModeCanal, 0);
  ClickIn(kViewKindPanoramic, 0.36, 0.55);
  ClickIn(kViewKindPanoramic, 0.5, 0.6);
  ClickIn(kViewKindPanoramic, 0.64, 0.55, true);
  ASSERT_TRUE(guitest::WaitUntil([this] { return Rows(Voruzo::kGroupCanal) == 1; }, 20));
  ASSERT_TRUE(guitest::WaitUntil([this] { return Panel()->GetMouseMode() == Voruzo::kModeSelection; }, 10));
  guitest::Sleep(0.5);
  Shot("curved-print-0-views");

  // What the cross-section view draws: the implant's outline (its extent in the view's
  // millimetres) and the place of the section; what the panoramic view draws: the canal's
  // outlines.
  CVisuManager* manager = Canvas()->GetVolume()->GetManager();
  CPipelineWnd* path = manager->FindPipelineWnd(PL_PATH);
  CPipelineWnd* panoramic = manager->FindPipelineWnd(PL_PANO);
  ASSERT_NE(path, nullptr);
  ASSERT_NE(panoramic, nullptr);
  ASSERT_NE(path->GetAnnotations(), nullptr);
  const std::string place = path->GetAnnotations()->GetCornerText(CAnnotations::kSliceCorner);
  ASSERT_NE(place.find(" mm"), std::string::npos) << place;
  // The extent of the body an object draws in a view, in the view's millimetres.
  const auto drawnBody = [this](int family, CPipelineWnd* in, double extent[2]) {
    extent[0] = extent[1] = 0;
    GraphicObjectList objects;
    if (!Objects()->GetItems(family, objects) || objects.size() != 1) return;
    std::unique_ptr<CGraphicItem*[]> items = objects.front()->GetItems();
    for (int i = 0; items && items[i]; ++i) {
      PropMap* props = nullptr;
      PropViewMap* views = nullptr;
      if (items[i]->kind != kItemBody || !Objects()->GetTypeMapsOfItem(items[i], props, views))
        continue;
      for (vtkProp3D* prop : props->Values(items[i])) {
        const auto view = views->find(prop);
        if (view == views->end() || view->second != in || !prop->GetVisibility()) continue;
        const double* b = prop->GetBounds();
        extent[0] = b[1] - b[0];
        extent[1] = b[3] - b[2];
      }
    }
  };
  double outline[2], canal[2];
  drawnBody(e_Implant, path, outline);
  drawnBody(e_RootCanal, panoramic, canal);
  ASSERT_GT(outline[0], 2.0) << "the cross-section draws no implant outline";
  ASSERT_GT(canal[0], 10.0) << "the panoramic view draws no canal along the arch";

  auto* panel = guitest::FindChild<Voruzo::ToolExport>(m_frame);
  ASSERT_NE(panel, nullptr);
  const std::unique_ptr<VoruzoCore::PrintJobData> job =
      VoruzoCore::PrintJob::Build(panel->GetPrintParameter(), Canvas(), 1.0, 1.0, 1.0);
  ASSERT_EQ(job->templateName, "print_template_four_slots");
  const VoruzoCore::PageImageGroup* section = nullptr;
  for (const auto& group : job->groups)
    if (group->viewKind == kViewKindOblique) section = group.get();
  ASSERT_NE(section, nullptr);
  ASSERT_EQ(section->SlotCount(), 1);
  ASSERT_NE(section->bitmaps[0], nullptr);
  const std::string folder = zdtest::MakeTempDir();
  const std::string pdf = folder + "/curved.pdf";
  {
    VoruzoCore::PrintingHelper printout("images");
    printout.SetJob(job.get());
    ASSERT_GT(zdtest::PrintToPdf(printout, pdf), 0);
  }
#ifdef ZD_SCREENSHOT_DIR
  std::system(("pdftoppm -png -singlefile -r 100 -f 1 -l 1 '" + pdf + "' '" +
               std::string(ZD_SCREENSHOT_DIR) + "/curved-print-1-page'").c_str());
#endif

  // The place: in the cross-section's quarter of the page (lower right) at the top left of its
  // picture, and at the section's mark in the panoramic view's quarter (upper right).
  std::vector<PdfWord> words;
  double width = 0, height = 0;
  ASSERT_TRUE(PdfWords(pdf, words, width, height));
  const std::string number = place.substr(0, place.find(' '));
  int inSection = 0, inPanoramic = 0;
  double panoramicPlaceY = 0;  // of the page
  for (size_t i = 0; i + 1 < words.size(); ++i) {
    if (words[i].text != number || words[i + 1].text != "mm" || words[i].x < width / 2) continue;
    ++(words[i].y > height / 2 ? inSection : inPanoramic);
    if (words[i].y < height / 2) panoramicPlaceY = words[i].y / height;
  }
  EXPECT_EQ(inSection, 1) << "the cross-section's place " << place << " is not printed with it";
  EXPECT_EQ(inPanoramic, 1) << "the panoramic view's mark is not labelled " << place;

  // The outline: the pictures printed black, so that only the drawings over them are light;
  // the cross-section's picture is the lowest dark box of the right half of the page.
  std::vector<std::unique_ptr<wxBitmap>> blanks;
  for (auto& group : job->groups)
    for (const wxBitmap*& bitmap : group->bitmaps)
      if (bitmap) {
        wxImage black(bitmap->GetWidth(), bitmap->GetHeight(), true);
        blanks.push_back(std::make_unique<wxBitmap>(black));
        bitmap = blanks.back().get();
      }
  const std::string drawings = folder + "/drawings.pdf";
  {
    VoruzoCore::PrintingHelper printout("images");
    printout.SetJob(job.get());
    ASSERT_GT(zdtest::PrintToPdf(printout, drawings), 0);
  }
  const int dpi = 200;
  std::vector<unsigned char> grey;
  int w = 0, h = 0;
  ASSERT_TRUE(guitest::RasterisePdfPage(drawings, 1, dpi, grey, w, h));
  auto dark = [&](int x, int y) { return grey[size_t(y) * w + x] < 40; };
  auto rowDark = [&](int y) {
    int count = 0;
    for (int x = w / 2; x < w; ++x) count += dark(x, y);
    return count > 20;
  };
  int bottom = h - 1;
  while (bottom > 0 && !rowDark(bottom)) --bottom;
  int top = bottom;
  while (top > 0 && rowDark(top - 1)) --top;
  int left = w - 1, right = w / 2;
  for (int x = w / 2; x < w; ++x)
    if (dark(x, (top + bottom) / 2)) {
      left = std::min(left, x);
      right = std::max(right, x);
    }
  ASSERT_GT(right - left, w / 5) << "no cross-section picture found";
  ASSERT_GT(bottom - top, h / 5) << "no cross-section picture found";
  // Millimetres of the view a pixel of the page holds.
  const double perPixelX = section->bitmaps[0]->GetWidth() * section->spacingX / (right - left + 1);
  const double perPixelY = section->bitmaps[0]->GetHeight() * section->spacingY / (bottom - top + 1);
  EXPECT_NEAR(perPixelX, perPixelY, 0.05 * perPixelX) << "the picture is stretched";
  // The light drawings inside the picture, away from its edges (scales, letters, place).
  const int marginX = (right - left) / 8, marginY = (bottom - top) / 8;
  int x0 = w, y0 = h, x1 = -1, y1 = -1;
  for (int y = top + marginY; y <= bottom - marginY; ++y)
    for (int x = left + marginX; x <= right - marginX; ++x)
      if (grey[size_t(y) * w + x] > 128) {
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
      }
  ASSERT_GE(x1, x0) << "no outline printed in the cross-section";
  EXPECT_GT(x0, left + marginX) << "the outline reaches the edge of the searched box";
  EXPECT_LT(y1, bottom - marginY) << "the outline reaches the edge of the searched box";
  // Its printed extent is the view's, to within the printed line and a page pixel.
  const double line = 0.2;
  EXPECT_NEAR((x1 - x0 + 1) * perPixelX, outline[0], line) << "printed width against the view's";
  EXPECT_NEAR((y1 - y0 + 1) * perPixelY, outline[1], line) << "printed height against the view's";
  std::printf("outline %.2f x %.2f mm, printed %.2f x %.2f mm\n", outline[0], outline[1],
              (x1 - x0 + 1) * perPixelX, (y1 - y0 + 1) * perPixelY);

  // The canal: the panoramic picture is the upper dark box of the right half; its drawings
  // inside, away from the letters and scales at its edges, reach along the arch as far as the
  // canal's outlines do in the view (the implant, the section's mark and place lie within).
  const VoruzoCore::PageImageGroup* pano = nullptr;
  for (const auto& group : job->groups)
    if (group->viewKind == kViewKindPanoramic) pano = group.get();
  ASSERT_NE(pano, nullptr);
  ASSERT_EQ(pano->SlotCount(), 1);
  ASSERT_NE(pano->bitmaps[0], nullptr);
  auto boxRow = [&](int y) {
    int count = 0;
    for (int x = w / 2; x < w; ++x) count += dark(x, y);
    return count > w / 8;
  };
  int panoTop = 0;
  while (panoTop < top && !boxRow(panoTop)) ++panoTop;
  int panoBottom = panoTop;
  while (panoBottom + 1 < top && boxRow(panoBottom + 1)) ++panoBottom;
  int panoLeft = w - 1, panoRight = w / 2;
  for (int x = w / 2; x < w; ++x)
    if (dark(x, panoTop + (panoBottom - panoTop) / 4)) {
      panoLeft = std::min(panoLeft, x);
      panoRight = std::max(panoRight, x);
    }
  ASSERT_GT(panoRight - panoLeft, w / 5) << "no panoramic picture found";
  ASSERT_GT(panoBottom - panoTop, h / 8) << "no panoramic picture found";
  // The mark's place prints in the picture's top band, clear of the implant the section shows
  // (in the window along the mark, lower down), which it covered at the window's centre.
  EXPECT_GT(panoramicPlaceY * h, panoTop);
  EXPECT_LT(panoramicPlaceY * h, panoTop + (panoBottom - panoTop) / 8.0)
      << "the section's place is not printed at the top of the panoramic picture";
  const double panoPerPixel = pano->bitmaps[0]->GetWidth() * pano->spacingX / (panoRight - panoLeft + 1);
  const int panoMarginX = (panoRight - panoLeft) / 12, panoMarginY = (panoBottom - panoTop) / 8;
  int c0 = w, c1 = -1;
  for (int y = panoTop + panoMarginY; y <= panoBottom - panoMarginY; ++y)
    for (int x = panoLeft + panoMarginX; x <= panoRight - panoMarginX; ++x)
      if (grey[size_t(y) * w + x] > 128) {
        c0 = std::min(c0, x);
        c1 = std::max(c1, x);
      }
  ASSERT_GE(c1, c0) << "nothing printed in the panoramic picture";
  EXPECT_GT(c0, panoLeft + panoMarginX) << "the canal reaches the edge of the searched box";
  EXPECT_LT(c1, panoRight - panoMarginX) << "the canal reaches the edge of the searched box";
  // To within the printed line on each side.
  EXPECT_NEAR((c1 - c0 + 1) * panoPerPixel, canal[0], 2 * panoPerPixel + 0.1)
      << "the printed canal's length along the arch against the view's";
  std::printf("canal %.2f mm along the arch, printed %.2f mm\n", canal[0],
              (c1 - c0 + 1) * panoPerPixel);
}

}  // namespace
