/*
 * Prints a job's images on paper: a header, a body arranged by the job's template name and a
 * footer, all drawn on the printout's device context. Print stores the job and runs the dialog;
 * the print system then calls back for the page count and for the pages one by one. OnPrintPage
 * splits the printable rectangle and picks a layout, which cuts the body into cells, and each cell
 * goes to DrawImageFit or DrawImageTrueSize, which lay the bitmap, the overlay and the letters in
 * that order. Page counting and drawing measure the same rectangles, so a change to one layout
 * must be made in both. Drawing steps that change the context's scale put it back, because later
 * measurements depend on it.
 */
#include "gui/printing/PrintingHelper.h"

#include "appcore/text/Units.h"
#include "common/XmlText.h"

#include <tinyxml.h>
#include <wx/bitmap.h>
#include <wx/cmndata.h>
#include <wx/datetime.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/dc.h>
#include <wx/font.h>
#include <wx/html/htmprint.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/print.h>
#include <wx/app.h>
#include <wx/timer.h>
#include <wx/tokenzr.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "gui/printing/OutputFolder.h"
#include "gui/printing/PrintFileTarget.h"
#include "gui/printing/PrintJob.h"
#include "gui/shell/StatusBar.h"
#include "visu/annotations/AnnotationRenderer.h"

namespace VoruzoCore {

namespace {

// Printer pixels per millimetre come from the toolkit's pixels per inch over the inch's length,
// the reciprocal of the program's inch factor (exactly 25.4 again).
double MillimetresPerInch() { return 1.0 / ZenaraDental::GetInchPerMillimetre(); }

// The print system may finish the file of a print to a file after its dialog returned: the
// status bar names the file once it is there (a printer leaves no file; the watch then ends
// after a minute without a word). The watch deletes itself when it ends.
class PrintedFileWatch : public wxTimer {
 public:
  static void Start(std::string file) {
    // The watch lives on the heap because it outlasts the call that starts it; no one else holds a
    // pointer to it.
    auto* watch = new PrintedFileWatch(std::move(file));
    // The static Start above hides the timer's own, so the base class has to be named here.
    watch->wxTimer::Start(kPeriodMs);
    // Looks at once instead of waiting a first period; this needs the timer already running, since
    // Notify returns at once for a stopped one.
    watch->Notify();
  }

  void Notify() override {
    // After Stop the object still exists until the deferred deletion runs; a late call in between
    // must not report or delete a second time.
    if (!IsRunning()) return;
    const wxString file = wxString::FromUTF8(m_file);
    // A file that exists but is still empty counts as not yet written.
    const bool written = wxFileExists(file) && wxFileName::GetSize(file) > 0;
    if (written) {
      Voruzo::StatusBar::Tell(wxString::Format(_("Printed to %s"), file));
    }
    // Ticks are counted only while the file is not there: 300 ticks of 200 ms make the 60000 ms at
    // which the watch gives up.
    if (written || ++m_ticks * kPeriodMs >= 60000) {
      Stop();
      // Deletion is left to the event loop because this object's own method is still running, and
      // Start may be the one that called it.
      if (wxTheApp) wxTheApp->CallAfter([this] { delete this; });
    }
  }

 private:
  // Milliseconds between two looks at the file; the time limit in Notify is worked out from it.
  static constexpr int kPeriodMs = 200;

  explicit PrintedFileWatch(std::string file) : m_file(std::move(file)) {}

  std::string m_file;
  // Looks that did not find a finished file, the immediate one from Start included.
  int m_ticks = 0;
};

// Template names are compared whole and with case against the job's templateName. OnPrintPage
// chooses the layout by them, and GetPageCount gives more than one page only to the two-slot name.
const char kOneSlot[] = "print_template_one_slot";
const char kTwoSlots[] = "print_template_two_slots";
const char kThreeSlots[] = "print_template_three_slots";
const char kFourSlots[] = "print_template_four_slots";

// Joined without separators into one text. The words between @ signs are filled in by HeaderHtml,
// so a placeholder renamed here must be renamed there too, or it is printed as it stands.
const char* const kHeaderPieces[] = {
    "<html>", "<head>", "</head>", "<body>", "<table width=100%>", "<tr>",
    "<td align=left><font size=3> @patname@ </font></td>",
    "<td align=left><font size=3> @imageProp0@ </font></td>", "</tr>", "<tr>",
    "<td align=left><font size=3> @kv@ KV @mas@ mA @exposuretime@ s @dose@ mGy.cm2",
    "<td align=left><font size=3> @imageProp1@ </font></td>", "</tr>", "<tr>",
    "<td align=left><font size=3> @date@ @time@ </font>",
    "<td align=left><font size=3> @imageProp2@ </font></td>", "</tr>", "</table>", "</body>",
    "</html>"};

// The counterpart for FooterHtml, with the same tie between placeholders and the code that fills
// them.
const char* const kFooterPieces[] = {
    "<html>", "<head>", "</head>", "<body>", "<table width=100%>", "<tr>",
    "<td colspan=2 align=left> <font size=3> @imageScale@</font>", "</td>", "</tr>", "<tr>",
    "<td align=left> <font size=3> @softwareID@</font>", "</td>",
    "<td align=right> <font size=3> @page@/@totalpage@ </font>", "</td>", "</tr>", "</table>",
    "</body>", "</html>"};

// The array's length is part of its type, so pieces can be added or removed without keeping a
// count.
template <size_t N>
wxString Join(const char* const (&pieces)[N]) {
  wxString text;
  for (const char* piece : pieces) text += piece;
  return text;
}

// A missing key gives an empty text, which ReplacePlaceholder then treats like an empty value, so
// both end in the fallback.
wxString ValueOf(const std::map<wxString, wxString>& values, const char* key) {
  const auto found = values.find(key);
  return found == values.end() ? wxString() : found->second;
}

// Every occurrence, by the value or by the default when the value is empty.
void ReplacePlaceholder(wxString& text, const char* placeholder, const wxString& value,
                        const wxString& fallback) {
  text.Replace(placeholder, value.empty() ? fallback : value);
}

// Cuts towards zero, so 472.4 gives 472 and -2.7 gives -2. Negative values do occur: a true-size
// picture larger than its cell starts left of it or above it.
int Trunc(double value) { return static_cast<int>(value); }

struct PaperName {
  const char* name;
  wxPaperSize paper;
};
// SetPageTemplate compares a template's first word with these names without regard to case; a
// further paper needs only an entry here.
const PaperName kPapers[] = {{"A3", wxPAPER_A3},
                             {"A4", wxPAPER_A4},
                             {"A5", wxPAPER_A5},
                             {"Letter", wxPAPER_LETTER},
                             {"Legal", wxPAPER_LEGAL}};

// Header and footer texts are never cut: a text taller than its region is set smaller until it
// fits (down to half the size).
constexpr double kSmallestFontShare = 0.5;

// Pictures enlarged on the page are smoothed up to this resolution; a finer printer repeats
// their pixels, too small to be seen, rather than receiving pictures four times as large.
constexpr int kSmoothedPpi = 300;

// The picture at another size, linear between its pixels' centres and held at its edges, as the
// views draw their slices (the device context's own scaling repeats pixels as blocks).
wxImage Smoothed(const wxImage& in, int width, int height) {
  // Both sizes must be at least 1, as the clamp below needs a lower bound no greater than its
  // upper one.
  const int W = in.GetWidth(), H = in.GetHeight();
  wxImage out(width, height, false);
  if (!out.IsOk()) return out;
  struct Sample {
    int first, second;
    double share;  // of the second
  };
  // Works out, for one axis, which two source pixels each target pixel mixes and how much of the
  // second it takes. Doing this once per column and once per row keeps the arithmetic out of the
  // pixel loop.
  const auto samples = [](int from, int to) {
    std::vector<Sample> list(static_cast<size_t>(to));
    for (int i = 0; i < to; ++i) {
      // The half pixels line up centres rather than corners. From 2 pixels to 4 the positions are
      // -0.25, 0.25, 0.75 and 1.25, and the clamp makes the first 0 and the last 1, which holds
      // the edges.
      const double at = std::clamp((i + 0.5) * from / to - 0.5, 0.0, from - 1.0);
      const int first = static_cast<int>(at);
      // On the last pixel there is no neighbour, so second is first again and the share is 0; no
      // row or column beyond the picture is read.
      list[static_cast<size_t>(i)] = {first, std::min(first + 1, from - 1), at - first};
    }
    return list;
  };
  const std::vector<Sample> columns = samples(W, width), rows = samples(H, height);
  const unsigned char* source = in.GetData();
  unsigned char* target = out.GetData();
  // Three bytes per pixel, rows from the top without padding. The target pointer simply runs on,
  // so rows must stay the outer loop and columns the inner one. Only the colour bytes are carried
  // over.
  for (const Sample& r : rows) {
    const unsigned char* upper = source + static_cast<size_t>(r.first) * W * 3;
    const unsigned char* lower = source + static_cast<size_t>(r.second) * W * 3;
    for (const Sample& c : columns)
      for (int k = 0; k < 3; ++k) {
        // Mixes along the row in the upper and lower source rows first, then between the two
        // results; the added 0.5 rounds to the nearest byte value.
        const double top = upper[c.first * 3 + k] * (1 - c.share) + upper[c.second * 3 + k] * c.share;
        const double bottom = lower[c.first * 3 + k] * (1 - c.share) + lower[c.second * 3 + k] * c.share;
        *target++ = static_cast<unsigned char>(top * (1 - r.share) + bottom * r.share + 0.5);
      }
  }
  return out;
}

// The bitmap scaled with its top-left corner exactly at the device point. Placing it through a
// logical position (the device point divided by the scale, truncated) would move it left and up
// by as much as one image pixel, a third of a millimetre on a true-size print. An enlarged
// picture is smoothed first, to the printer's resolution (at most kSmoothedPpi): one pixel of a
// slice covers millimetres of the page.
void DrawScaledBitmap(wxDC& dc, const wxBitmap& bitmap, double scaleX, double scaleY, int x0,
                      int y0, int printerPpi) {
  const int W = bitmap.GetWidth(), H = bitmap.GetHeight();
  // On a 600 ppi printer the share is 0.5, so the smoothed picture has half the printer's pixels
  // each way and the context doubles them; at 300 ppi or below it is 1.
  const double share = printerPpi > kSmoothedPpi ? double(kSmoothedPpi) / printerPpi : 1.0;
  // Never below the bitmap's own size: a picture that shrinks on the page keeps all its pixels
  // here, and the context does the reduction.
  const int width = std::max(W, static_cast<int>(std::lround(W * scaleX * share)));
  const int height = std::max(H, static_cast<int>(std::lround(H * scaleY * share)));
  wxBitmap drawn = bitmap;
  if (width > W || height > H) {
    const wxBitmap smoothed(Smoothed(bitmap.ConvertToImage(), width, height));
    // When smoothing yields no valid bitmap the original is drawn instead. It still gets the right
    // size, since the scale below is taken from whichever bitmap is drawn.
    if (smoothed.IsOk()) drawn = smoothed;
  }
  double userX = 1, userY = 1;
  dc.GetUserScale(&userX, &userY);
  const wxPoint origin = dc.GetDeviceOrigin();
  // The offset is added to the device origin in device pixels, so the bitmap can be drawn at 0, 0
  // and no division by the scale takes place.
  dc.SetDeviceOrigin(origin.x + x0, origin.y + y0);
  // Keeps the printed size whatever the smoothing did: 100 pixels at scale 4.72, smoothed to 236,
  // get a scale of 2, and both ways give 472 device pixels.
  dc.SetUserScale(scaleX * W / drawn.GetWidth(), scaleY * H / drawn.GetHeight());
  dc.DrawBitmap(drawn, 0, 0, false);
  // Scale and origin are put back, because the letters, the next cells and the page measurement
  // all start from the caller's values.
  dc.SetUserScale(userX, userY);
  dc.SetDeviceOrigin(origin.x, origin.y);
}

// The letters may be fewer than the slots; a slot without an entry gives null, and the drawing
// then leaves them out. The pointer leads into the group and holds only while its letters are
// unchanged.
const std::array<wxString, 4>* LettersOf(const PageImageGroup& group, int slot) {
  return slot >= 0 && slot < static_cast<int>(group.letters.size()) ? &group.letters[slot]
                                                                     : nullptr;
}

}  // namespace

// The page setup is built from the print data, so m_printData must stay declared before
// m_pageSetup. Margins are in millimetres, 15 on each side.
PrintingHelper::PrintingHelper(const wxString& title)
    : wxPrintout(title),
      m_printData(std::make_unique<wxPrintData>()),
      m_pageSetup(std::make_unique<wxPageSetupDialogData>(*m_printData)) {
  m_pageSetup->SetMarginTopLeft(wxPoint(15, 15));
  m_pageSetup->SetMarginBottomRight(wxPoint(15, 15));
}

// Defined here, where the print data and page setup types are complete; the header only declares
// them, and the unique pointers need the full types to delete them.
PrintingHelper::~PrintingHelper() = default;

void PrintingHelper::SetPageTemplate(const wxString& templateName) {
  // Spaces, hyphens and underscores all separate words, so "A3-Landscape" gives A3 turned
  // sideways. Only the first word is tried as a paper, while "landscape" may stand anywhere.
  const wxArrayString words = wxStringTokenize(templateName, " -_");
  if (words.empty()) return;
  for (const PaperName& paper : kPapers)
    if (words[0].IsSameAs(paper.name, false)) {
      m_printData->SetPaperId(paper.paper);
      bool landscape = false;
      for (const wxString& word : words) landscape = landscape || word.IsSameAs("landscape", false);
      m_printData->SetOrientation(landscape ? wxLANDSCAPE : wxPORTRAIT);
      // The page setup holds its own copy of the print data, and PrintableRect measures from the
      // page setup, so the new paper and orientation have to be handed on.
      m_pageSetup->SetPrintData(*m_printData);
      m_pageSetup->SetPaperId(paper.paper);
      return;
    }
}

void PrintingHelper::Print(wxWindow* parent, PrintJobData* job) {
  if (!job) return;
  // Borrowed, and kept after printing ends: the job must live as long as this printout may still
  // be asked for pages.
  m_job = job;
  // A print to a file lands in the user's output folder, never in the working folder.
  const std::string file = ProposePrintFile(
      *m_printData, UserOutputFolder(),
      "Morvantis-" + std::string(wxDateTime::Now().Format("%Y%m%d-%H%M%S").utf8_str()));
  // The dialog works on a copy of the print data, so settings meant for it must be made before
  // this point, and a cancelled dialog leaves m_printData as it was.
  wxPrintDialogData dialogData(*m_printData);
  wxPrinter printer(&dialogData);
  // Runs the dialog and then calls this object's page methods, returning only afterwards; true
  // asks for the dialog.
  if (printer.Print(parent, this, true)) {
    *m_printData = printer.GetPrintDialogData().GetPrintData();
    // The file the user kept or named in the dialog, else the proposal.
    std::string written = PrintFileOf(*m_printData);
    if (written.empty()) written = file;
    if (!written.empty()) PrintedFileWatch::Start(written);
    return;
  }
  // A cancelled dialog is no failure; anything else is said.
  if (wxPrinter::GetLastError() == wxPRINTER_ERROR) wxLogMessage("Printing the views failed");
}

// The separator goes between lines only, so "a" and "b" give "a@b". A line that itself contains
// "@" comes back as two when split.
wxString PrintingHelper::JoinLines(const std::vector<wxString>& lines) {
  wxString text;
  for (size_t i = 0; i < lines.size(); ++i) text += (i ? "@" : "") + lines[i];
  return text;
}

std::vector<wxString> PrintingHelper::SplitImageProperties(const wxString& text) {
  std::vector<wxString> parts;
  if (text.empty()) return parts;
  // Empty parts are kept, so "a@@b" gives three entries and the later lines stay in their places
  // in the header.
  const wxArrayString tokens = wxStringTokenize(text, "@", wxTOKEN_RET_EMPTY_ALL);
  parts.assign(tokens.begin(), tokens.end());
  return parts;
}

wxString PrintingHelper::HeaderHtml(const std::map<wxString, wxString>& values) {
  wxString html = Join(kHeaderPieces);
  ReplacePlaceholder(html, "@patname@", ValueOf(values, "print_patient_name"), wxString());
  ReplacePlaceholder(html, "@date@", ValueOf(values, "print_img_creation_date"), wxString());
  ReplacePlaceholder(html, "@time@", ValueOf(values, "print_img_creation_time"), wxString());
  // Unknown exposure values show as dashes, so the printed line keeps its units; missing name,
  // date and time simply leave a blank.
  ReplacePlaceholder(html, "@kv@", ValueOf(values, "print_exposure_strength"), "--");
  ReplacePlaceholder(html, "@mas@", ValueOf(values, "print_exposure_current"), "--");
  ReplacePlaceholder(html, "@exposuretime@", ValueOf(values, "print_exposure_duration"), "--");
  ReplacePlaceholder(html, "@dose@", ValueOf(values, "print_exposure_dose"), "--");
  const std::vector<wxString> parts =
      SplitImageProperties(ValueOf(values, "print_image_properties"));
  const char* const properties[] = {"@imageProp0@", "@imageProp1@", "@imageProp2@"};
  // The table has three places for image properties, so lines after the third are not shown; a
  // missing one becomes a non-breaking space that keeps its cell from being empty.
  for (size_t i = 0; i < 3; ++i)
    ReplacePlaceholder(html, properties[i], i < parts.size() ? parts[i] : wxString(), "&nbsp;");
  return html;
}

wxString PrintingHelper::FooterHtml(const std::map<wxString, wxString>& values, int page,
                                    int pageCount) {
  wxString html = Join(kFooterPieces);
  ReplacePlaceholder(html, "@imageScale@", ValueOf(values, "print_image_scale"), "--");
  ReplacePlaceholder(html, "@softwareID@", ValueOf(values, "print_soft_version"), "--");
  // The pattern starts with its own @ sign, so it does not match inside "@totalpage@" and the
  // order of these two replacements is free.
  ReplacePlaceholder(html, "@page@", wxString::Format("%d", page), "--");
  ReplacePlaceholder(html, "@totalpage@", wxString::Format("%d", pageCount), "--");
  return html;
}

// The header takes a tenth of the height, the footer a twentieth and the body what is left. With a
// height of 1000 from 0, the header covers 0 to 100, the body starts at 100 and is 850 high, and
// the footer starts at 949 and is 50 high. Subtracting the already divided parts leaves the
// rounding remainder to the body.
PrintingHelper::Regions PrintingHelper::ComputeRegions(const wxRect& r) {
  Regions regions;
  regions.header = wxRect(r.x, r.y, r.width, r.height / 10);
  regions.body = wxRect(r.x, r.y + r.height / 10, r.width, r.height - r.height / 20 - r.height / 10);
  regions.footer = wxRect(r.x, r.y + r.height - r.height / 20 - 1, r.width, r.height / 20);
  return regions;
}

PrintingHelper::TrueSizeGrid PrintingHelper::ComputeTrueSizePages(const wxRect& area, int count,
                                                                  const wxSize& bitmap,
                                                                  double spacingX,
                                                                  double spacingY, int ppiX,
                                                                  int ppiY) {
  // Pixels per millimetre times the picture's width in millimetres. At 600 ppi, 100 pixels of 0.2
  // mm make 20 mm, or 472 printer pixels. The minimum of 1 keeps the divisions below from dividing
  // by zero when the spacing is tiny or zero.
  const int cellWidth =
      std::max(1, Trunc(ppiX / MillimetresPerInch() * bitmap.GetWidth() * spacingX));
  const int cellHeight =
      std::max(1, Trunc(ppiY / MillimetresPerInch() * bitmap.GetHeight() * spacingY));
  TrueSizeGrid grid;
  grid.rows = area.height / cellHeight;
  grid.columns = area.width / cellWidth;
  // The picture is larger than the area in at least one direction: each then gets a page of its
  // own, and clipping to the cell cuts off what sticks out.
  if (grid.rows * grid.columns == 0) {
    grid.rows = grid.columns = 1;
    grid.pages = count;
  } else {
    const int perPage = grid.rows * grid.columns;
    // Rounds up: 10 images at 6 to a page need 2 pages, 12 also need 2.
    grid.pages = count / perPage + (count % perPage ? 1 : 0);
  }
  return grid;
}

// Needs a device context, and the result is in its logical units at the current scale and origin.
// That is why callers check GetDC first and the drawing methods restore the scale.
wxRect PrintingHelper::PrintableRect() { return GetLogicalPageMarginsRect(*m_pageSetup); }

int PrintingHelper::GetPageCount() {
  // The two-slot template has one overview page followed by the true-size pages of its second
  // group; every other template fits on one page.
  if (m_job && m_job->templateName == kTwoSlots) return 1 + ComputeTwoSlotPages();
  return 1;
}

// Counts the true-size pages only, without the overview page. A missing group, an empty one or one
// without a bitmap still gives one page, on which the first group is drawn at true size.
int PrintingHelper::ComputeTwoSlotPages() {
  if (!m_job || m_job->groups.size() < 2 || !m_job->groups[1]) return 1;
  const PageImageGroup& second = *m_job->groups[1];
  const wxBitmap* bitmap = second.LastBitmap();
  if (second.SlotCount() == 0 || !bitmap) return 1;
  // Printing without the dialog asks for the pages before there is a page to measure: no more
  // true-size pages than images then.
  if (!GetDC()) return second.SlotCount();
  const wxRect r = PrintableRect();
  // The same lower half of the body that DrawTwoSlotsPage computes from ComputeRegions. If the two
  // differ, the page count no longer matches the images placed on each page and the last ones may
  // be missed.
  const int c = (r.height - r.height / 20 - r.height / 10) / 2;
  const wxRect lower(r.x, r.y + r.height / 10 + c, r.width, c);
  int ppiX = 0, ppiY = 0;
  GetPPIPrinter(&ppiX, &ppiY);
  return ComputeTrueSizePages(lower, second.SlotCount(), bitmap->GetSize(), second.spacingX,
                              second.spacingY, ppiX, ppiY)
      .pages;
}

bool PrintingHelper::OnBeginDocument(int startPage, int endPage) {
  return wxPrintout::OnBeginDocument(startPage, endPage);
}

// The count is worked out anew on each call, so an estimate made before there was a device context
// gives way to the measured number once printing has begun.
bool PrintingHelper::HasPage(int page) { return GetPageCount() >= page; }

void PrintingHelper::GetPageInfo(int* minPage, int* maxPage, int* pageFrom, int* pageTo) {
  const int count = GetPageCount();
  *minPage = 1;
  *maxPage = count;
  *pageFrom = 1;
  *pageTo = count;
}

// Returning false tells the print system to stop the job. That happens without a context or job,
// for an unknown template name, and when the job has too few groups for its layout.
bool PrintingHelper::OnPrintPage(int page) {
  if (!GetDC() || !m_job) return false;
  const Regions regions = ComputeRegions(PrintableRect());
  DrawHeader(regions.header);
  const std::string& name = m_job->templateName;
  if (name == kOneSlot) {
    DrawFooter(regions.footer, 1, 1);
    return DrawOneSlotPage(regions.body);
  }
  if (name == kFourSlots) {
    DrawFooter(regions.footer, 1, 1);
    return DrawFourSlotsPage(regions.body);
  }
  if (name == kThreeSlots) {
    DrawFooter(regions.footer, 1, 1);
    return DrawThreeSlotsPage(regions.body);
  }
  // This layout draws its own footer, as it alone has a page number and a total that vary.
  if (name == kTwoSlots) return DrawTwoSlotsPage(regions.body, regions.footer, page);
  return false;
}

void PrintingHelper::DrawHeader(const wxRect& region) {
  if (m_job) DrawHtml(region, HeaderHtml(m_job->values));
}

void PrintingHelper::DrawFooter(const wxRect& region, int page, int pageCount) {
  if (m_job) DrawHtml(region, FooterHtml(m_job->values, page, pageCount));
}

void PrintingHelper::DrawHtml(const wxRect& region, const wxString& html) {
  wxDC* dc = GetDC();
  if (!dc) return;
  int ppiX = 0, ppiY = 0;
  GetPPIPrinter(&ppiX, &ppiY);
  int dcPpiX = 0, dcPpiY = 0;
  GetPPIScreen(&dcPpiX, &dcPpiY);
  // Lengths of the page are in hundredths of an inch; fonts follow the printer's resolution as
  // the screen's fonts follow the screen's.
  const double pixelScale = ppiX / 100.0;
  const double fontScale = dcPpiY > 0 ? static_cast<double>(ppiY) / dcPpiY : pixelScale;
  // Each try lays the text out afresh with fonts a tenth smaller. The shares run 1, 0.9, 0.81 and
  // so on to about 0.53; the next would fall below one half, so the seventh try is drawn even if
  // it is still too tall, and the loop always ends.
  for (double share = 1.0;; share *= 0.9) {
    wxHtmlDCRenderer renderer;
    renderer.SetStandardFonts(-1, wxString(), wxString());
    renderer.SetDC(dc, pixelScale, fontScale * share);
    renderer.SetSize(region.width, region.height);
    // The text is laid out as it is set, so the context, the fonts and the size must be given
    // first.
    renderer.SetHtmlText(html, wxString(), false);
    if (renderer.GetTotalHeight() <= region.height || share * 0.9 < kSmallestFontShare) {
      renderer.Render(region.x, region.y);
      return;
    }
  }
}

bool PrintingHelper::DrawOneSlotPage(const wxRect& b) {
  // Here a null group fails the page, whereas the layouts with several cells leave the cell of a
  // null group blank.
  if (m_job->groups.empty() || !m_job->groups[0]) return false;
  return DrawGridFit(*m_job->groups[0], b);
}

bool PrintingHelper::DrawThreeSlotsPage(const wxRect& b) {
  if (m_job->groups.size() < 3) return false;
  // The first group spans the upper half; the second and third share the lower half, left and
  // right.
  const wxRect cells[] = {wxRect(b.x, b.y, b.width, b.height / 2),
                          wxRect(b.x, b.y + b.height / 2, b.width / 2, b.height / 2),
                          wxRect(b.x + b.width / 2, b.y + b.height / 2, b.width / 2, b.height / 2)};
  bool ok = true;
  // The drawing call stands before "&& ok" so that the remaining cells are still drawn after one
  // has failed.
  for (size_t i = 0; i < 3; ++i)
    if (m_job->groups[i]) ok = DrawGridFit(*m_job->groups[i], cells[i]) && ok;
  return ok;
}

bool PrintingHelper::DrawFourSlotsPage(const wxRect& b) {
  if (m_job->groups.size() < 4) return false;
  const int w = b.width / 2, h = b.height / 2;
  // Groups fill the quarters row by row: upper left, upper right, lower left, lower right.
  const wxRect cells[] = {wxRect(b.x, b.y, w, h), wxRect(b.x + w, b.y, w, h),
                          wxRect(b.x, b.y + h, w, h), wxRect(b.x + w, b.y + h, w, h)};
  bool ok = true;
  for (size_t i = 0; i < 4; ++i)
    if (m_job->groups[i]) ok = DrawGridFit(*m_job->groups[i], cells[i]) && ok;
  return ok;
}

bool PrintingHelper::DrawTwoSlotsPage(const wxRect& b, const wxRect& footer, int page) {
  const wxRect top(b.x, b.y, b.width, b.height / 2);
  const wxRect bottom(b.x, b.y + b.height / 2, b.width, b.height / 2);
  const auto& groups = m_job->groups;
  // Stays at one row and one column when the second group has no bitmap to measure.
  TrueSizeGrid grid;
  if (groups.size() >= 2 && groups[1] && groups[1]->LastBitmap()) {
    int ppiX = 0, ppiY = 0;
    GetPPIPrinter(&ppiX, &ppiY);
    const PageImageGroup& second = *groups[1];
    grid = ComputeTrueSizePages(bottom, second.SlotCount(), second.LastBitmap()->GetSize(),
                                second.spacingX, second.spacingY, ppiX, ppiY);
  }
  bool ok = true;
  // Page 1 shows the first and third groups fitted to their halves. Later pages repeat the first
  // group at true size above and go through the second group below.
  if (page == 1) {
    if (groups.size() < 3) return false;
    if (groups[0]) ok = DrawGridFit(*groups[0], top) && ok;
    if (groups[2]) ok = DrawGridFit(*groups[2], bottom) && ok;
  } else {
    if (groups.size() < 2) return false;
    if (groups[0])
      ok = DrawGridTrueSize(*groups[0], top, groups[0]->rows, groups[0]->columns, 0) && ok;
    // The second group continues from page to page: with 2 rows of 3 images, page 2 starts at slot
    // 0 and page 3 at slot 6.
    if (groups[1] && groups[1]->SlotCount() > 0)
      ok = DrawGridTrueSize(*groups[1], bottom, grid.rows, grid.columns,
                            (page - 2) * grid.rows * grid.columns) &&
           ok;
  }
  // GetPageCount measures the page again after the images were drawn, so it gives the right total
  // only if they left the context's scale and origin as they found them.
  DrawFooter(footer, page, GetPageCount());
  return ok;
}

// Slots are numbered row by row from 0, and cells past the last image stay blank. Bitmaps and
// captions are read with the same index, so a group needs both for every slot it counts.
bool PrintingHelper::DrawGridFit(const PageImageGroup& group, const wxRect& area) {
  if (group.rows <= 0 || group.columns <= 0) return true;
  const int cellWidth = area.width / group.columns, cellHeight = area.height / group.rows;
  for (int r = 0; r < group.rows; ++r)
    for (int c = 0; c < group.columns; ++c) {
      const int slot = r * group.columns + c;
      if (slot >= group.SlotCount()) continue;
      DrawImageFit(wxRect(area.x + c * cellWidth, area.y + r * cellHeight, cellWidth, cellHeight),
                   group.bitmaps[slot], group.captions[slot], group.spacingX, group.spacingY,
                   group.overlayScale, LettersOf(group, slot));
    }
  return true;
}

// Rows and columns come from the caller because the second group's grid follows from paper and
// resolution, not from the group. The cells share out the whole area, so pictures are centred in
// them rather than packed edge to edge.
bool PrintingHelper::DrawGridTrueSize(const PageImageGroup& group, const wxRect& area, int rows,
                                      int columns, int firstSlot) {
  if (rows <= 0 || columns <= 0) return true;
  const int cellWidth = area.width / columns, cellHeight = area.height / rows;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) {
      const int slot = firstSlot + r * columns + c;
      if (slot < 0 || slot >= group.SlotCount() || !group.bitmaps[slot]) continue;
      DrawImageTrueSize(
          wxRect(area.x + c * cellWidth, area.y + r * cellHeight, cellWidth, cellHeight),
          group.bitmaps[slot], group.captions[slot], group.spacingX, group.spacingY,
          group.overlayScale, LettersOf(group, slot));
    }
  return true;
}

void PrintingHelper::DrawImageFit(const wxRect& cell, const wxBitmap* bitmap,
                                  const wxString& caption, double spacingX, double spacingY,
                                  int overlayScale, const std::array<wxString, 4>* letters) {
  wxDC* dc = GetDC();
  if (!dc || !bitmap || !bitmap->IsOk()) return;
  const int W = bitmap->GetWidth(), H = bitmap->GetHeight();
  // A slice's rows may lie farther apart than its columns: the picture keeps the proportions of
  // what it shows, not of its pixel grid.
  const double stretch = spacingX > 0 && spacingY > 0 ? spacingY / spacingX : 1.0;
  // The tighter direction decides. A picture of 200 by 100 pixels with rows twice as far apart as
  // columns has a stretch of 2; in a cell of 1000 by 800 the scale is the smaller of 4 and 5, so
  // it prints 800 by 800.
  const double scale = std::min(static_cast<double>(cell.height) / (H * stretch),
                                static_cast<double>(cell.width) / W);
  const double scaleY = scale * stretch;
  const int x0 = Trunc(cell.x + cell.width / 2 - W * scale / 2);
  const int y0 = Trunc(cell.y + cell.height / 2 - H * scaleY / 2);
  // Keeps overlay and letters from running into neighbouring cells; it is lifted again at the end
  // so the next cell can set its own.
  dc->SetClippingRegion(cell);
  int ppiX = 0, ppiY = 0;
  GetPPIPrinter(&ppiX, &ppiY);
  DrawScaledBitmap(*dc, *bitmap, scale, scaleY, x0, y0, ppiX);
  if (!caption.empty())
    DrawOverlays(caption, W, H, scale, scaleY, spacingX, spacingY, x0, y0, overlayScale);
  if (letters) DrawLetters(wxRect(x0, y0, Trunc(W * scale), Trunc(H * scaleY)), *letters);
  dc->DestroyClippingRegion();
}

void PrintingHelper::DrawImageTrueSize(const wxRect& cell, const wxBitmap* bitmap,
                                       const wxString& caption, double spacingX,
                                       double spacingY, int overlayScale,
                                       const std::array<wxString, 4>* letters) {
  wxDC* dc = GetDC();
  if (!dc || !bitmap || !bitmap->IsOk()) return;
  int ppiX = 0, ppiY = 0;
  GetPPIPrinter(&ppiX, &ppiY);
  const int W = bitmap->GetWidth(), H = bitmap->GetHeight();
  // The printed width and height in printer pixels. Each axis uses its own resolution and spacing,
  // so a printer with unequal resolutions still gives true lengths both ways.
  const double P = ppiX / MillimetresPerInch() * W * spacingX;
  const double Q = ppiY / MillimetresPerInch() * H * spacingY;
  const int x0 = Trunc(cell.x + cell.width / 2 - P / 2);
  const int y0 = Trunc(cell.y + cell.height / 2 - Q / 2);
  dc->SetClippingRegion(cell);
  // The scale is taken from the whole number of printer pixels, so a width of 472.4 prints as
  // exactly 472 and agrees with the cell size ComputeTrueSizePages counted with.
  const double scaleX = static_cast<double>(Trunc(P)) / W;
  const double scaleY = static_cast<double>(Trunc(Q)) / H;
  DrawScaledBitmap(*dc, *bitmap, scaleX, scaleY, x0, y0, ppiX);
  if (!caption.empty())
    DrawOverlays(caption, W, H, scaleX, scaleY, spacingX, spacingY, x0, y0, overlayScale);
  if (letters) DrawLetters(wxRect(x0, y0, Trunc(P), Trunc(Q)), *letters);
  dc->DestroyClippingRegion();
}

void PrintingHelper::DrawLetters(const wxRect& picture, const std::array<wxString, 4>& letters) {
  wxDC* dc = GetDC();
  if (!dc) return;
  int ppiX = 0, ppiY = 0;
  GetPPIPrinter(&ppiX, &ppiY);
  // Clear of the scale's ticks along the left and bottom edges.
  const int inset = Trunc(ppiX * 3.0 / MillimetresPerInch());
  double userX = 1, userY = 1;
  dc->GetUserScale(&userX, &userY);
  // The picture's rectangle is in printer pixels, so the letters are placed and measured at scale
  // 1; the previous scale returns at the end.
  dc->SetUserScale(1, 1);
  // Sized as the overlay's texts are: points of the screen's resolution.
  int screenX = 0, screenY = 0;
  GetPPIScreen(&screenX, &screenY);
  // Ten points enlarged by the ratio of the resolutions: from a 96 ppi screen to a 600 ppi printer
  // this gives 62.5.
  const double points = screenX > 0 ? 10.0 * ppiX / screenX : 10.0;
  dc->SetFont(wxFontInfo(points).Family(wxFONTFAMILY_SWISS).Bold());
  dc->SetTextForeground(*wxWHITE);
  dc->SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
  const int midX = picture.x + picture.width / 2, midY = picture.y + picture.height / 2;
  for (int place = 0; place < 4; ++place) {
    if (letters[place].empty()) continue;
    const wxSize size = dc->GetTextExtent(letters[place]);
    // Starts from the picture's centre; each place then moves one axis to its edge and leaves the
    // other centred. The text's own size is subtracted at the right and bottom so that it ends
    // inside the picture.
    int x = midX - size.x / 2, y = midY - size.y / 2;
    if (place == 0) x = picture.x + inset;
    if (place == 1) x = picture.GetRight() - inset - size.x;
    if (place == 2) y = picture.GetBottom() - inset - size.y;
    if (place == 3) y = picture.y + inset;
    dc->DrawText(letters[place], x, y);
  }
  dc->SetUserScale(userX, userY);
}

void PrintingHelper::DrawOverlays(const wxString& caption, int width, int height, double zoomX,
                                  double zoomY, double spacingX, double spacingY, int originX,
                                  int originY, int overlayScale) {
  wxDC* dc = GetDC();
  if (!dc) return;
  int screenX = 0, screenY = 0, printerX = 0, printerY = 0;
  GetPPIScreen(&screenX, &screenY);
  GetPPIPrinter(&printerX, &printerY);
  // The overlay's points divide the image's pixels: its drawing is as many times larger, each
  // of its points as many times smaller.
  const int k = std::max(overlayScale, 1);
  zoomX /= k;
  zoomY /= k;
  AnnotationDrawingInfos infos;
  infos.scaleX = static_cast<float>(zoomX);
  infos.scaleY = static_cast<float>(zoomY);
  infos.width = width * k;
  infos.height = height * k;
  infos.pixelSizeX = static_cast<float>(spacingX / k);
  infos.pixelSizeY = static_cast<float>(spacingY / k);
  infos.SetDpis(screenX, printerX);
  // The overlay's rows run downwards from the image's first row, which is printed at the top.
  infos.orientation = 0;
  infos.drawFlags = 3;
  wxRenderer renderer(infos);
  renderer.SetColor(*wxWHITE);
  TiXmlDocument document;
  // Held in a variable because the parser reads from this buffer; a temporary inside the call
  // could not supply both the data and the length.
  const wxScopedCharBuffer text = caption.utf8_str();
  ZenaraDental::ParseXmlText(document, text.data(), text.length(), TIXML_ENCODING_UTF8);
  // A caption that does not parse or load leaves the picture without its overlay. The return comes
  // before the context's scale is touched, so there is nothing to restore.
  if (document.Error() || !document.RootElement() || !renderer.Load(document.RootElement()))
    return;
  // The renderer draws at the context's scale and puts the origin back where it was.
  double userX = 1, userY = 1;
  dc->GetUserScale(&userX, &userY);
  const wxPoint origin = dc->GetDeviceOrigin();
  dc->SetUserScale(zoomX, zoomY);
  // The renderer gets pointers to this method's own copies of the picture's corner and the device
  // origin, so the caller's values cannot change.
  renderer.Draw(*dc, &originX, &originY, &origin.x, &origin.y);
  dc->SetUserScale(userX, userY);
}

}  // namespace VoruzoCore
