// The internal print job: images sorted into page groups and slots, the header and footer
// values, and the printout drawn into a PDF that is rasterised and read back: an image fitted to
// its cell fills the cell's width, and a 50 mm wide image at true size prints 50 mm wide.
#include <gtest/gtest.h>

#include <tinyxml.h>

#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/log.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "LogCapture.h"
#include "PipeWatch.h"
#include "ScopedEnv.h"
#include "PrintToFile.h"
#include "TestData.h"
#include "appcore/medical/MedicalObject.h"
#include "appcore/params/VoruzoParamPrint.h"
#include "appcore/text/Units.h"
#include "gui/printing/OutputFolder.h"
#include "gui/printing/PrintJob.h"
#include "gui/printing/PrintingHelper.h"
#include "gui/views/ViewKinds.h"
#include "image/ZDBuffer.h"
#include "visu/annotations/AnnotationLayer.h"
#include "visu/annotations/AnnotationModel.h"
#include "visu/annotations/AnnotationXml.h"
#include "visu/context/LayoutImages.h"

namespace {

using VoruzoCore::PageImageGroup;
using VoruzoCore::PrintingHelper;
using VoruzoCore::PrintJob;
using VoruzoCore::PrintJobData;

// The job's text of a placeholder key; empty when absent.
wxString JobValue(const PrintJobData& job, const wxString& key) {
  const auto found = job.values.find(key);
  return found == job.values.end() ? wxString() : found->second;
}

ZDImage* FlatGrey(int width, int height, uint8_t value) {
  auto* image = new ZDImage();
  image->AllocateImage(width, height, 1, 8, 1);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) image->planes[0][image->RowOffset(y) + x] = value;
  return image;
}

// Appends one captured record of a view kind (the list deletes the image).
void AddRecord(CVisuImageContainerList& list, int viewKind, int slotOffset, double spacing = 0.5,
               const std::string& overlay = std::string()) {
  CVisuImageContainer record;
  record.image = FlatGrey(8, 8, 100);
  record.pipelineType = GetViewKindPipeline(viewKind);
  record.slotOffset = slotOffset;
  record.pixelSpacingX = record.pixelSpacingY = spacing;
  record.overlayXml = overlay;
  list.push_back(record);
}

int CountOccurrences(const std::string& text, const std::string& what) {
  int count = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

TEST(PrintJobGroups, SlotsOfASplitGridFollowEachImagesOffset) {
  VoruzoCore::PrintLayoutSettings settings;
  settings.rows[kViewKindAxial] = 3;
  settings.columns[kViewKindAxial] = 3;
  settings.slabs[kViewKindAxial] = 4;
  settings.spacings[kViewKindAxial] = 2;
  CVisuImageContainerList images;
  for (int offset = -4; offset <= 5; ++offset)
    AddRecord(images, kViewKindAxial, offset, 0.5, offset == 0 ? "<centre/>" : "");
  AddRecord(images, kViewKind3D, 0);

  PrintJobData job;
  std::vector<wxString> lines;
  guitest::LogCapture log;
  PrintJob::BuildPageImages(images, settings, 0, job, lines, 0.3, 0.4, 0.5);
  wxLog::FlushActive();

  ASSERT_EQ(job.groups.size(), 2u);
  const PageImageGroup& axial = *job.groups[0];
  EXPECT_EQ(axial.rows, 3);
  EXPECT_EQ(axial.columns, 3);
  ASSERT_EQ(axial.SlotCount(), 9);
  for (int slot = 0; slot < 9; ++slot) EXPECT_NE(axial.bitmaps[slot], nullptr) << slot;
  EXPECT_EQ(axial.captions[4], "<centre/>");
  EXPECT_EQ(CountOccurrences(log.text, "Invalid index for image"), 1 + 1)
      << "offset +5, and the 3D view that has no grid in this layout";
  // Every converted image is the job's, placed or not.
  EXPECT_EQ(job.bitmaps.size(), 11u);
  // The axial slab of 4 voxels of 0.5 mm and the spacing of 2; no line for the 3D view.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], wxString::FromUTF8(GetViewKindKeyword(kViewKindAxial)) + ": thickness = " +
                          ZenaraDental::FormatLength(0, 2.0) + " spacing = " +
                          ZenaraDental::FormatLength(0, 1.0));
}

// A slice is printed as its view framed it: with a narrow band of the view's black around it
// and as much of that black as holds the measures drawn over it (with room for their labels),
// never more than the view showed; the overlay moves with the slice, and the view's
// orientation letters go with the picture.
TEST(PrintJobGroups, ASliceIsPrintedInItsViewsBlackWithItsMeasuresWhole) {
  struct Case {
    const char* what;
    int points[4];      // a two-point measure
    int visible[4];     // what the view showed
    int width, height;  // of the printed picture
    int shift[2];       // of the slice and its overlay in it
  } cases[] = {
      // a band of 24 / 24 = 1 pixel
      {"inside the slice", {2, 3, 20, 21}, {-7, -3, 40, 27}, 26, 26, {1, 1}},
      // room for labels of 24 / 12 = 2 pixels, cut where the view ends (left, bottom)
      {"beyond the slice", {-6, 5, 20, 26}, {-7, -3, 40, 27}, 32, 28, {7, 1}},
      {"a zoomed view showing the slice only", {2, 3, 20, 21}, {0, 0, 24, 24}, 24, 24, {0, 0}},
      {"beyond, view not known", {-6, 5, 20, 26}, {0, 0, 0, 0}, 32, 28, {8, 0}},
  };
  const auto overlay = [](const int* p) {
    const auto point = [](int x, int y) {
      return "<Point x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" />";
    };
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" ?><Layers><Layer id=\"0\"><GraphicObjects>"
           "<GraphicObject type=\"ruler\" unit=\"pixel\" color=\"255,255,255\" placement=\"bottom\" />"
           "</GraphicObjects></Layer><Layer id=\"2\"><GraphicObjects>"
           "<GraphicObject type=\"polyline\" unit=\"pixel\" color=\"0,255,0\" penwidth=\"1\" "
           "penstyle=\"solid\">" + point(p[0], p[1]) + point(p[2], p[3]) + "</GraphicObject>"
           "<GraphicObject type=\"text\" unit=\"display\" color=\"0,255,0\" value=\"far\">" +
           point(-500, 900) + "</GraphicObject></GraphicObjects></Layer></Layers>";
  };
  for (const Case& c : cases) {
    CVisuImageContainerList images;
    CVisuImageContainer record;
    record.image = FlatGrey(24, 24, 100);
    record.pipelineType = GetViewKindPipeline(kViewKindAxial);
    record.overlayXml = overlay(c.points);
    std::copy(std::begin(c.visible), std::end(c.visible), record.visibleRegion);
    const char* letters[4] = {"R", "L", "P", "A"};
    for (int i = 0; i < 4; ++i) record.orientationLetters[i] = letters[i];
    images.push_back(record);
    VoruzoCore::PrintLayoutSettings settings;
    settings.rows[kViewKindAxial] = settings.columns[kViewKindAxial] = 1;
    PrintJobData job;
    std::vector<wxString> lines;
    PrintJob::BuildPageImages(images, settings, 0, job, lines, 1, 1, 1);
    ASSERT_EQ(job.groups.size(), 1u) << c.what;
    const PageImageGroup& group = *job.groups[0];
    ASSERT_NE(group.bitmaps[0], nullptr) << c.what;
    const wxImage picture = group.bitmaps[0]->ConvertToImage();
    EXPECT_EQ(picture.GetWidth(), c.width) << c.what;
    EXPECT_EQ(picture.GetHeight(), c.height) << c.what;
    // The slice where it was moved to, the view's black around it.
    EXPECT_EQ(picture.GetRed(c.shift[0], c.shift[1]), 100) << c.what;
    EXPECT_EQ(picture.GetRed(c.shift[0] + 23, c.shift[1] + 23), 100) << c.what;
    if (c.shift[0] > 0) { EXPECT_EQ(picture.GetRed(c.shift[0] - 1, 10), 0) << c.what; }
    if (c.height > c.shift[1] + 24) { EXPECT_EQ(picture.GetRed(10, c.height - 1), 0) << c.what; }
    // The measure's points moved with the slice; the display-unit text stays where it was.
    const int moved[4] = {c.points[0] + c.shift[0], c.points[1] + c.shift[1],
                          c.points[2] + c.shift[0], c.points[3] + c.shift[1]};
    const std::string caption = group.captions[0].utf8_string();
    EXPECT_EQ(caption, wxString::FromUTF8(overlay(moved))) << c.what;
    ASSERT_EQ(group.letters.size(), 1u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(group.letters[0][i], letters[i]) << c.what;
  }
}

TEST(PrintJobGroups, ThicknessLinesByViewKindAndUnit) {
  struct Case {
    int unit, kind, slots;
    double expectedVoxel;  // millimetres along the view
    bool spacingPart;
  };
  const double inch = ZenaraDental::GetInchPerMillimetre();
  const double mil = 1000.0 / 25.4;
  const Case cases[] = {
      {0, kViewKindAxial, 1, 0.5, false},    // axial: third voxel size, no spacing in 1 x 1
      {0, kViewKindSagittal, 4, 0.4, true},  // sagittal: second
      {0, kViewKindCoronal, 4, 0.3, true},   // any other: first
      {2, kViewKindAxial, 4, 0.5 * inch, true},  // inches: converted before formatting
      {1, kViewKindAxial, 4, 0.5 * mil, true},   // mils: converted too
  };
  for (const Case& c : cases) {
    std::vector<wxString> lines;
    PrintJob::AddThicknessLine(lines, c.unit, c.kind, 3, 2, 0.3, 0.4, 0.5, c.slots);
    ASSERT_EQ(lines.size(), 1u);
    wxString expected = wxString::FromUTF8(GetViewKindKeyword(c.kind)) + ": thickness = " +
                        ZenaraDental::FormatLength(c.unit, 3 * c.expectedVoxel);
    if (c.spacingPart)
      expected += " spacing = " + ZenaraDental::FormatLength(c.unit, 2 * c.expectedVoxel);
    EXPECT_EQ(lines[0], expected) << c.unit << " " << c.kind;
  }
  // 1.5 mm and 1 mm in mils, whole mils by truncation.
  std::vector<wxString> mils;
  PrintJob::AddThicknessLine(mils, 1, kViewKindAxial, 3, 2, 0.3, 0.4, 0.5, 4);
  ASSERT_EQ(mils.size(), 1u);
  EXPECT_TRUE(mils[0].EndsWith(": thickness = 59 mil spacing = 39 mil")) << mils[0];
  std::vector<wxString> none;
  PrintJob::AddThicknessLine(none, 0, kViewKind3D, 3, 2, 0.3, 0.4, 0.5, 4);
  EXPECT_TRUE(none.empty());
}

TEST(PrintJobValues, HeaderAndFooterTextsFromTheRequest) {
  ZenaraDental::VoruzoParamPrint request;
  request.m_patientName = "DOE^JANE";
  request.m_date = "2024-03-05 @ 14:07:09";
  request.m_tubeVoltage = "90.00";
  request.m_tubeCurrent = "8.00";
  request.m_exposureTime = "14.50";
  request.m_doseText = "123.40";
  PrintJobData job;
  PrintJob::FillValues(request, {"axial: a", "coronal: b"}, 0, job);
  EXPECT_EQ(JobValue(job, "print_patient_name"), "Patient: DOE^JANE");
  EXPECT_TRUE(JobValue(job, "print_img_creation_date").StartsWith("Study Date Time: "));
  EXPECT_FALSE(JobValue(job, "print_img_creation_time").empty());
  EXPECT_EQ(JobValue(job, "print_exposure_strength"), "Dose and exposure: 90.00");
  EXPECT_EQ(JobValue(job, "print_exposure_current"), "8.00");
  EXPECT_EQ(JobValue(job, "print_exposure_duration"), "14.50");
  EXPECT_EQ(JobValue(job, "print_exposure_dose"), "123.40");
  EXPECT_EQ(JobValue(job, "print_image_scale"), "Scale: 10mm");
  EXPECT_EQ(JobValue(job, "print_image_properties"), "axial: a@coronal: b");
  EXPECT_EQ(JobValue(job, "print_soft_version"), "Ovisa 3D module v 2.4");
  EXPECT_EQ(job.templateName, "print_template_one_slot");

  const wxString header = PrintingHelper::HeaderHtml(job.values);
  EXPECT_NE(header.Find("Dose and exposure: 90.00 KV 8.00 mA 14.50 s 123.40 mGy.cm2"), wxNOT_FOUND);
  EXPECT_NE(header.Find(" axial: a </font>"), wxNOT_FOUND);
  EXPECT_NE(header.Find(" coronal: b </font>"), wxNOT_FOUND);
  EXPECT_NE(header.Find("&nbsp;"), wxNOT_FOUND) << "the third property line is empty";
  EXPECT_EQ(header.Find('@'), wxNOT_FOUND);
  const wxString footer = PrintingHelper::FooterHtml(job.values, 2, 3);
  EXPECT_NE(footer.Find("Scale: 10mm"), wxNOT_FOUND);
  EXPECT_NE(footer.Find(" 2/3 "), wxNOT_FOUND);

  // Without a tube current none of the three exposure values is set: the header's defaults.
  ZenaraDental::VoruzoParamPrint partial = request;
  partial.m_tubeCurrent.clear();
  partial.m_date = "5 March 2024";
  PrintJobData partialJob;
  PrintJob::FillValues(partial, {}, 3, partialJob);
  EXPECT_EQ(partialJob.values.count("print_exposure_strength"), 0u);
  EXPECT_EQ(partialJob.values.count("print_exposure_current"), 0u);
  EXPECT_EQ(JobValue(partialJob, "print_image_scale"), "Scale: --");
  EXPECT_EQ(JobValue(partialJob, "print_img_creation_date"), "Study Date Time: 5 March 2024");
  EXPECT_NE(PrintingHelper::HeaderHtml(partialJob.values).Find("-- KV -- mA -- s 123.40 mGy.cm2"),
            wxNOT_FOUND);

  EXPECT_TRUE(PrintingHelper::SplitImageProperties("").empty());
  EXPECT_EQ(PrintingHelper::SplitImageProperties("a@@b").size(), 3u);
}

// The documents folder printed pages go to, named by xdg-user-dirs' file: read from a regular
// file; a pipe in the file's place (no writer ever comes) is left unread without waiting on it,
// and the home folder is used, as when the file is missing.
TEST(PrintJobValues, TheDocumentsFolderFileIsReadOnlyWhenRegular) {
  const std::string home = zdtest::MakeTempDir();
  const zdtest::ScopedEnv homeVariable("HOME", home.c_str());
  const zdtest::ScopedEnv configVariable("XDG_CONFIG_HOME", home.c_str());
  const std::string file = home + "/user-dirs.dirs";
  std::ofstream(file) << "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n";
  EXPECT_EQ(VoruzoCore::UserDocumentsFolder(), home + "/Papers");
  std::remove(file.c_str());
  ASSERT_TRUE(zdtest::MakePipe(file));
  EXPECT_EQ(zdtest::ReadWithoutWaitingOn(file, [] { return VoruzoCore::UserDocumentsFolder(); },
                                         "the documents folder", 10),
            home);
}

TEST(PrintJobValues, TemplateByGroupCountAndRequestFlag) {
  ZenaraDental::VoruzoParamPrint request;
  for (int groups = 0; groups <= 5; ++groups)
    for (bool flag : {false, true}) {
      PrintJobData job;
      for (int i = 0; i < groups; ++i) job.groups.push_back(std::make_unique<PageImageGroup>());
      request.m_volume = flag;
      PrintJob::FillValues(request, {}, 0, job);
      std::string expected = "print_template_one_slot";
      if (groups == 3) expected = flag ? "print_template_two_slots" : "print_template_three_slots";
      if (groups == 4) expected = "print_template_four_slots";
      EXPECT_EQ(job.templateName, expected) << groups << " " << flag;
    }
}

TEST(PrintoutArithmetic, RegionsAndTrueSizePaging) {
  const PrintingHelper::Regions regions = PrintingHelper::ComputeRegions(wxRect(10, 20, 1000, 2000));
  EXPECT_EQ(regions.header, wxRect(10, 20, 1000, 200));
  EXPECT_EQ(regions.body, wxRect(10, 220, 1000, 1700));
  EXPECT_EQ(regions.footer, wxRect(10, 1919, 1000, 100));
  // 100 pixels of 0.254 mm at 100 per inch: 100 device pixels a cell; 3 x 5 cells a page.
  PrintingHelper::TrueSizeGrid grid = PrintingHelper::ComputeTrueSizePages(
      wxRect(0, 0, 550, 320), 16, wxSize(100, 100), 0.254, 0.254, 100, 100);
  EXPECT_EQ(grid.rows, 3);
  EXPECT_EQ(grid.columns, 5);
  EXPECT_EQ(grid.pages, 2);
  // An image larger than the area: one a page.
  grid = PrintingHelper::ComputeTrueSizePages(wxRect(0, 0, 50, 50), 4, wxSize(100, 100), 0.254,
                                              0.254, 100, 100);
  EXPECT_EQ(grid.rows * grid.columns, 1);
  EXPECT_EQ(grid.pages, 4);
}

// ---- the printout on paper ----

struct GreyPage {
  int width = 0, height = 0;
  std::vector<unsigned char> pixels;
  unsigned char At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// One page of the PDF rasterised in grey at `dpi`.
bool RasterisePage(const std::string& pdf, int page, int dpi, GreyPage& out) {
  const std::string base = pdf + ".page";
  const std::string command = "pdftoppm -gray -singlefile -f " + std::to_string(page) + " -l " +
                              std::to_string(page) + " -r " + std::to_string(dpi) + " '" + pdf +
                              "' '" + base + "'";
  if (std::system(command.c_str()) != 0) return false;
  std::ifstream in(base + ".pgm", std::ios::binary);
  std::string magic;
  int maxValue = 0;
  in >> magic >> out.width >> out.height >> maxValue;
  in.get();
  if (magic != "P5" || maxValue != 255) return false;
  out.pixels.resize(static_cast<size_t>(out.width) * out.height);
  in.read(reinterpret_cast<char*>(out.pixels.data()), out.pixels.size());
  std::remove((base + ".pgm").c_str());
  return static_cast<bool>(in);
}

// The longest horizontal run of dark pixels between rows y0 and y1, and the number of rows that
// hold a run of that length (within a pixel).
void LongestDarkRun(const GreyPage& page, int y0, int y1, int& length, int& rows) {
  length = 0;
  rows = 0;
  std::vector<int> runs;
  for (int y = y0; y < y1; ++y) {
    int best = 0, run = 0;
    for (int x = 0; x < page.width; ++x) {
      run = page.At(x, y) < 64 ? run + 1 : 0;
      best = std::max(best, run);
    }
    runs.push_back(best);
    length = std::max(length, best);
  }
  for (int run : runs) rows += run >= length - 1 ? 1 : 0;
}

// The PDF's text without any white space (the PostScript page sets '-' as a minus sign).
std::string PdfText(const std::string& pdf) {
  const std::string txt = pdf + ".txt";
  if (std::system(("pdftotext '" + pdf + "' '" + txt + "'").c_str()) != 0) return {};
  std::ifstream in(txt);
  const std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::remove(txt.c_str());
  const std::string minus = "\xE2\x88\x92";
  std::string text;
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw.compare(i, minus.size(), minus) == 0) {
      text += '-';
      i += minus.size() - 1;
    } else if (!std::isspace(static_cast<unsigned char>(raw[i]))) {
      text += raw[i];
    }
  }
  return text;
}

bool HaveTools() {
  return std::system("command -v ps2pdf >/dev/null && command -v pdftoppm >/dev/null && "
                     "command -v pdftotext >/dev/null") == 0;
}

// A group of one grid with a black image in every slot.
std::unique_ptr<PageImageGroup> BlackGroup(PrintJobData& job, int rows, int columns, int width,
                                           int height, double spacing) {
  auto group = std::make_unique<PageImageGroup>();
  group->rows = rows;
  group->columns = columns;
  group->spacingX = group->spacingY = spacing;
  for (int i = 0; i < rows * columns; ++i) {
    wxImage image(width, height);
    image.SetRGB(wxRect(0, 0, width, height), 0, 0, 0);
    job.bitmaps.push_back(std::make_unique<wxBitmap>(image));
    group->bitmaps.push_back(job.bitmaps.back().get());
    group->captions.emplace_back();
  }
  return group;
}

// The job's first page printed to a PDF named `name` and rasterised in grey at `dpi`.
::testing::AssertionResult PrintFirstPage(PrintJobData& job, const std::string& name, int dpi,
                                          GreyPage& page) {
  PrintingHelper printout("images");
  printout.SetJob(&job);
  const std::string pdf = zdtest::MakeTempDir() + "/" + name + ".pdf";
  if (zdtest::PrintToPdf(printout, pdf) < 1) return ::testing::AssertionFailure() << "no page";
  if (!RasterisePage(pdf, 1, dpi, page)) return ::testing::AssertionFailure() << "not rasterised";
  return ::testing::AssertionSuccess();
}

TEST(PrintoutOnPaper, FittedAndTrueSizeImagesWithHeaderAndFooter) {
  if (!HaveTools()) GTEST_SKIP() << "ps2pdf, pdftoppm or pdftotext is not installed";
  PrintJobData job;
  job.templateName = "print_template_two_slots";
  // The ruler: 200 x 40 pixels of 0.25 mm, 50 mm by 10 mm.
  job.groups.push_back(BlackGroup(job, 1, 1, 200, 40, 0.25));
  // Three 30 mm squares: they fit one page below the ruler at true size.
  job.groups.push_back(BlackGroup(job, 1, 3, 100, 100, 0.3));
  job.groups.push_back(BlackGroup(job, 1, 1, 100, 100, 0.3));
  job.values["print_patient_name"] = "Patient: DOE^JANE";
  job.values["print_soft_version"] = "Ovisa 3D module v 2.4";

  PrintingHelper printout("images");
  printout.SetJob(&job);
  const std::string pdf = zdtest::MakeTempDir() + "/views.pdf";
  ASSERT_EQ(zdtest::PrintToPdf(printout, pdf), 2);

  const std::string text = PdfText(pdf);
  EXPECT_EQ(CountOccurrences(text, "Patient:DOE^JANE"), 2) << "a header on each page: " << text;
  EXPECT_NE(text.find("Ovisa3Dmodulev2.4"), std::string::npos) << text;
  EXPECT_NE(text.find("--KV--mA--s--mGy.cm2"), std::string::npos) << text;
  EXPECT_NE(text.find("1/2"), std::string::npos) << text;
  EXPECT_NE(text.find("2/2"), std::string::npos) << text;

  // 254 dots per inch: ten a millimetre. A4 with 15 mm margins: the body's upper half runs from
  // about 41.7 mm to 155 mm down the page.
  const int dpi = 254;
  GreyPage first, second;
  ASSERT_TRUE(RasterisePage(pdf, 1, dpi, first));
  ASSERT_TRUE(RasterisePage(pdf, 2, dpi, second));
  ASSERT_EQ(first.width, 2100);
  int length = 0, rows = 0;
  // Page 1: the ruler fitted to the 180 mm wide upper half, 36 mm high.
  LongestDarkRun(first, 430, 1540, length, rows);
  EXPECT_NEAR(length, 1800, 3);
  EXPECT_NEAR(rows, 360, 3);
  // Page 2: the ruler at true size.
  LongestDarkRun(second, 430, 1540, length, rows);
  EXPECT_NEAR(length, 500, 2);
  EXPECT_NEAR(rows, 100, 2);
  // And the three 30 mm squares below it, side by side: 30 mm high, 90 mm of black across.
  int firstRow = -1, lastRow = -1;
  for (int y = 1560; y < 2650; ++y)
    for (int x = 0; x < second.width; ++x)
      if (second.At(x, y) < 64) {
        if (firstRow < 0) firstRow = y;
        lastRow = y;
        break;
      }
  EXPECT_NEAR(lastRow - firstRow + 1, 300, 2);
  int dark = 0;
  for (int x = 0; x < second.width; ++x) dark += second.At(x, (firstRow + lastRow) / 2) < 64;
  EXPECT_NEAR(dark, 900, 4);
}

TEST(PrintoutOnPaper, AJobWithoutImagesPrintsItsHeaderAndStops) {
  if (!HaveTools()) GTEST_SKIP() << "ps2pdf, pdftoppm or pdftotext is not installed";
  ZenaraDental::VoruzoParamPrint request;
  request.m_patientName = "NOBODY";
  const std::unique_ptr<PrintJobData> job = PrintJob::Build(request, nullptr, 1, 1, 1);
  ASSERT_TRUE(job->groups.empty());
  PrintingHelper printout("images");
  printout.SetJob(job.get());
  const std::string pdf = zdtest::MakeTempDir() + "/empty.pdf";
  ASSERT_EQ(zdtest::PrintToPdf(printout, pdf), 1);
  EXPECT_NE(PdfText(pdf).find("Patient:NOBODY"), std::string::npos);
}

TEST(PrintJobGroups, SamplesOfTheSlicesPrintThroughTheViewsGreyTable) {
  // A 16-bit slice as the 2D views hand it over: stored samples and the views' grey table on
  // them (its range in stored samples, its black and white). A window wider than the data
  // squeezes the grey range: its ends are the view's darkest and lightest greys.
  struct Case {
    bool isUnsigned;
    int stored;
    double lut[2];
    double grey[2];
    int expected;
  };
  const Case cases[] = {
      {true, 0, {0, 2000}, {0, 1}, 0},          {true, 1000, {0, 2000}, {0, 1}, 128},
      {true, 2000, {0, 2000}, {0, 1}, 255},     {true, 3000, {0, 2000}, {0, 1}, 255},
      {false, -500, {0, 2000}, {0, 1}, 0},      {false, 1500, {0, 2000}, {0, 1}, 191},
      {true, 24, {24, 1024}, {0, 1}, 0},        {true, 0, {0, 4000}, {0.25, 0.75}, 64},
      {true, 4000, {0, 4000}, {0.25, 0.75}, 191},
  };
  for (const Case& c : cases) {
    CVisuImageContainerList images;
    CVisuImageContainer record;
    auto* image = new ZDImage();
    ASSERT_TRUE(image->AllocateImage(4, 2, 1, 16, 1));
    image->isUnsigned = c.isUnsigned;
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 4; ++x) {
        const uint16_t sample = static_cast<uint16_t>(static_cast<int16_t>(c.stored));
        std::memcpy(image->planes[0] + image->RowOffset(y) + 2 * x, &sample, 2);
      }
    record.image = image;
    std::copy(c.lut, c.lut + 2, record.lutRange);
    std::copy(c.grey, c.grey + 2, record.greyRange);
    record.pipelineType = GetViewKindPipeline(kViewKindAxial);
    images.push_back(record);
    PageImageGroup group;
    group.rows = group.columns = 1;
    group.bitmaps.assign(1, nullptr);
    group.captions.assign(1, wxString());
    std::vector<std::unique_ptr<wxBitmap>> bitmaps;
    PrintJob::PlaceImage(images.front(), group, bitmaps);
    ASSERT_NE(group.bitmaps[0], nullptr) << c.stored;
    const wxImage printed = group.bitmaps[0]->ConvertToImage();
    EXPECT_NEAR(printed.GetRed(2, 1), c.expected, 1) << c.stored;
  }
}

// The page size pdfinfo reads ("595 x 842" for A4 portrait), in whole points; empty when it
// cannot.
std::string PdfPageSize(const std::string& pdf) {
  const std::string info = pdf + ".info";
  if (std::system(("pdfinfo '" + pdf + "' > '" + info + "' 2>/dev/null").c_str()) != 0) return {};
  std::ifstream in(info);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::remove(info.c_str());
  double w = 0, h = 0;
  const size_t at = text.find("Page size:");
  if (at == std::string::npos || std::sscanf(text.c_str() + at, "Page size: %lf x %lf", &w, &h) != 2)
    return {};
  return std::to_string(static_cast<int>(w + 0.5)) + " x " + std::to_string(static_cast<int>(h + 0.5));
}

TEST(PrintoutOnPaper, ThePaperAndItsOrientationFollowThePrintTemplate) {
  if (!HaveTools()) GTEST_SKIP() << "ps2pdf, pdftoppm or pdftotext is not installed";
  struct Case {
    const char* printTemplate;
    const char* pageSize;  // of the portrait sheet
    wxPrintOrientation orientation;
  };
  const Case cases[] = {
      {"A4 black - 1to1 - 4views", "595 x 842", wxPORTRAIT},
      {"Letter black - Curved", "612 x 792", wxPORTRAIT},
      {"A4 landscape - Curved", "595 x 842", wxLANDSCAPE},
  };
  for (const Case& c : cases) {
    PrintJobData job;
    job.templateName = "print_template_one_slot";
    job.values.emplace("print_patient_name", "Patient: Paper");
    PrintingHelper printout("images");
    printout.SetPageTemplate(c.printTemplate);
    printout.SetJob(&job);
    const std::string pdf = zdtest::MakeTempDir() + "/paper.pdf";
    ASSERT_EQ(zdtest::PrintToPdf(printout, pdf), 1) << c.printTemplate;
    EXPECT_EQ(PdfPageSize(pdf), c.pageSize) << c.printTemplate;
    EXPECT_EQ(printout.GetPrintData().GetOrientation(), c.orientation) << c.printTemplate;
  }
  // A name without a paper leaves the printer's own.
  PrintingHelper printout("images");
  const wxPaperSize before = printout.GetPrintData().GetPaperId();
  printout.SetPageTemplate("Custom film");
  EXPECT_EQ(printout.GetPrintData().GetPaperId(), before);
}

TEST(PrintoutOnPaper, HeaderLinesTooLongForTheirRowAreSetSmallerNotCut) {
  if (!HaveTools()) GTEST_SKIP() << "ps2pdf, pdftoppm or pdftotext is not installed";
  PrintJobData job;
  job.templateName = "print_template_one_slot";
  job.values.emplace("print_patient_name", "Patient: Header");
  job.values.emplace("print_img_creation_date", "Study Date Time: LASTROWLEFT");
  wxString wrapping;
  for (int i = 0; i < 6; ++i) wrapping += "axial: thickness = 1.50 mm spacing = 1.50 mm ";
  job.values.emplace("print_image_properties", wrapping + "@coronal: thickness = 1.00 mm@LASTROWRIGHT");
  PrintingHelper printout("images");
  printout.SetJob(&job);
  const std::string pdf = zdtest::MakeTempDir() + "/header.pdf";
  ASSERT_GE(zdtest::PrintToPdf(printout, pdf), 1);
  const std::string text = PdfText(pdf);
  EXPECT_NE(text.find("LASTROWLEFT"), std::string::npos) << text;
  EXPECT_NE(text.find("LASTROWRIGHT"), std::string::npos) << text;
}

// The acquisition texts of a series: those it holds, two decimals with a '.', and none for
// values it does not record, so that the page prints no made-up zeros.
TEST(PrintJobValues, AcquisitionTextsOnlyForValuesTheSeriesHolds) {
  struct Series : VoruzoMedicalObject {
    Series(double kvp, double microamperes, double milliseconds, double dose) {
      m_kvp = kvp;
      m_tubeCurrent = microamperes;
      m_exposureTime = milliseconds;
      m_dose = dose;
    }
  };
  ZenaraDental::VoruzoParamPrint request;
  PrintJob::SetAcquisitionTexts(Series(90, 8000, 12000, 0.25), request);
  EXPECT_EQ(request.m_tubeVoltage, "90.00");
  EXPECT_EQ(request.m_tubeCurrent, "8.00");
  EXPECT_EQ(request.m_exposureTime, "12.00");
  EXPECT_EQ(request.m_doseText, "25.00");
  PrintJob::SetAcquisitionTexts(Series(0, 0, 0, 0), request);
  EXPECT_EQ(request.m_tubeVoltage + request.m_tubeCurrent + request.m_exposureTime + request.m_doseText, "");
  // Nothing to print: the header keeps its place-holders instead of zeros.
  std::map<wxString, wxString> values;
  PrintJob::AddDoseAndExposure(request, values);
  PrintJob::AddDose(request, values);
  const wxString header = PrintingHelper::HeaderHtml(values);
  EXPECT_EQ(header.Find("0.00"), wxNOT_FOUND);
}

TEST(PrintoutOnPaper, AFittedSliceKeepsTheProportionsOfWhatItShows) {
  if (!HaveTools()) GTEST_SKIP() << "ps2pdf, pdftoppm or pdftotext is not installed";
  PrintJobData job;
  job.templateName = "print_template_two_slots";
  // 200 x 40 pixels whose rows lie 0.5 mm apart and columns 0.25 mm: 50 mm by 20 mm.
  job.groups.push_back(BlackGroup(job, 1, 1, 200, 40, 0.25));
  job.groups.back()->spacingY = 0.5;
  job.groups.push_back(BlackGroup(job, 1, 3, 100, 100, 0.3));
  job.groups.push_back(BlackGroup(job, 1, 1, 100, 100, 0.3));
  GreyPage page;
  ASSERT_TRUE(PrintFirstPage(job, "slice", 254, page));
  int length = 0, rows = 0;
  // Fitted to the 180 mm wide upper half: 72 mm high, not the 36 mm of its pixel grid.
  LongestDarkRun(page, 430, 1540, length, rows);
  EXPECT_NEAR(length, 1800, 3);
  EXPECT_NEAR(rows, 720, 3);
}

// The overlay of a printed image lies over it as over the image on screen: a line drawn near
// the top row of a black image is printed near the top of its printed picture, not mirrored to
// its bottom.
TEST(PrintoutOnPaper, AnImagesOverlayIsPrintedTheRightWayUp) {
  if (!HaveTools()) GTEST_SKIP() << "ps2pdf, pdftoppm or pdftotext is not installed";
  // A thick horizontal line across row 10 of a 200 x 100 image (rows counted from the top).
  AnnotationPointList points;
  const GraphicObjectColor white(255, 255, 255);
  for (int x : {20, 180})
    points.push_back(std::make_unique<GraphicObjectPoint>(x, 10, kAnnotationPixel, white, 1, 1, 0));
  AnnotationLayerList layers;
  layers.push_back(std::make_unique<GraphicObjectContainerSorted>(2, true));
  layers.back()->Add(
      new GraphicObjectPolyLine(std::move(points), 0, 0, kAnnotationPixel, white, 4, 1, 0));
  TiXmlElement overlay("Overlay");
  ASSERT_TRUE(WriteLayersToNode(layers, &overlay));
  ASSERT_NE(overlay.FirstChildElement("Layers"), nullptr);
  TiXmlPrinter printer;
  overlay.FirstChildElement("Layers")->Accept(&printer);

  PrintJobData job;
  job.templateName = "print_template_two_slots";
  job.groups.push_back(BlackGroup(job, 1, 1, 200, 100, 0.3));
  job.groups.back()->captions[0] = wxString::FromUTF8(printer.CStr());
  // The first page's other pictures; the one looked at fills its upper half.
  job.groups.push_back(BlackGroup(job, 1, 3, 100, 100, 0.3));
  job.groups.push_back(BlackGroup(job, 1, 1, 100, 100, 0.3));
  GreyPage page;
  ASSERT_TRUE(PrintFirstPage(job, "overlay", 254, page));
  // The printed picture: the rows of the upper half holding a long run of black.
  int top = -1, bottom = -1, left = page.width, right = -1;
  for (int y = 0; y < 1540; ++y) {
    int run = 0, best = 0, end = 0;
    for (int x = 0; x < page.width; ++x) {
      run = page.At(x, y) < 64 ? run + 1 : 0;
      if (run > best) best = run, end = x;
    }
    if (best < 400) continue;
    if (top < 0) top = y;
    bottom = y;
    left = std::min(left, end - best + 1);
    right = std::max(right, end);
  }
  ASSERT_GT(bottom - top, 100) << "no printed picture found";
  // The light rows inside it: the line.
  int lineRows = 0;
  double lineRow = 0;
  for (int y = top; y <= bottom; ++y) {
    int light = 0;
    for (int x = left; x <= right; ++x) light += page.At(x, y) > 160 ? 1 : 0;
    if (light > (right - left) / 2) {
      ++lineRows;
      lineRow += y;
    }
  }
  ASSERT_GT(lineRows, 0) << "the overlay line is not printed";
  const double at = (lineRow / lineRows - top) / (bottom - top);
  EXPECT_NEAR(at, 10.0 / 100.0, 0.05);
}

// A picture enlarged on the page is smoothed as the views draw their slices: from a black to a
// white pixel the printed grey passes through the greys between, over about one pixel's width,
// instead of stepping from one to the other.
TEST(PrintoutOnPaper, AnEnlargedPictureIsSmoothedBetweenItsPixels) {
  if (!HaveTools()) GTEST_SKIP() << "ps2pdf, pdftoppm or pdftotext is not installed";
  PrintJobData job;
  job.templateName = "print_template_one_slot";
  // 8 x 4 pixels of 1 mm: black on the left half, white on the right.
  job.groups.push_back(BlackGroup(job, 1, 1, 8, 4, 1.0));
  wxImage image(8, 4);
  image.SetRGB(wxRect(0, 0, 4, 4), 0, 0, 0);
  image.SetRGB(wxRect(4, 0, 4, 4), 255, 255, 255);
  *job.bitmaps.back() = wxBitmap(image);
  GreyPage page;
  ASSERT_TRUE(PrintFirstPage(job, "smooth", 100, page));
  // The picture's middle row: the longest run of black, then what follows it up to the white.
  int best = 0, end = 0, middle = -1;
  for (int y = 0; y < page.height; ++y) {
    int run = 0;
    for (int x = 0; x < page.width; ++x) {
      run = page.At(x, y) < 16 ? run + 1 : 0;
      if (run > best) best = run, end = x, middle = y;
    }
  }
  ASSERT_GT(best, 100) << "no printed picture found";
  // The picture is a pixel's width (a quarter of the black half's run) from black to white.
  int between = 0;
  for (int x = end + 1; x < page.width && page.At(x, middle) < 240; ++x)
    between += page.At(x, middle) >= 16;
  EXPECT_GT(between, best / 8) << "a step from black to white";
  EXPECT_LT(between, best / 2);
}

}  // namespace
