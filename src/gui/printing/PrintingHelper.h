// The printout of the internal print job: the system print dialog, then pages made of an HTML
// header (patient, exposure, study date, one line per view), a body laid out by one of four
// templates and an HTML footer (scale, program, page number). Images are fitted to their cell,
// or printed at their true physical size from their pixel spacing and the printer's resolution;
// the 2D annotations of each image are drawn over it.
#pragma once

#include <wx/gdicmn.h>
#include <wx/prntbase.h>
#include <wx/string.h>

#include <map>
#include <array>
#include <memory>
#include <vector>

class wxBitmap;
class wxPageSetupDialogData;
class wxPrintData;
class wxWindow;

namespace VoruzoCore {

struct PageImageGroup;
struct PrintJobData;

class PrintingHelper : public wxPrintout {
 public:
  explicit PrintingHelper(const wxString& title);
  ~PrintingHelper() override;
  PrintingHelper(const PrintingHelper&) = delete;
  PrintingHelper& operator=(const PrintingHelper&) = delete;

  // The print dialog, modal on the parent, then the pages; nothing for a null job. The user's
  // choices are kept when the printing went through.
  void Print(wxWindow* parent, PrintJobData* job);
  // The job printed by the page operations when the printout is driven without the dialog
  // (a device context set up by the caller).
  void SetJob(PrintJobData* job) { m_job = job; }

  int GetPageCount();
  bool OnBeginDocument(int startPage, int endPage) override;
  bool HasPage(int page) override;
  bool OnPrintPage(int page) override;
  void GetPageInfo(int* minPage, int* maxPage, int* pageFrom, int* pageTo) override;

  wxPageSetupDialogData& GetPageSetup() { return *m_pageSetup; }
  const wxPrintData& GetPrintData() const { return *m_printData; }
  // The paper and orientation a print template's name gives ("A4 black - 1to1 - 4views": A4,
  // portrait): its first word names the paper (A3, A4, A5, Letter, Legal), a word "landscape"
  // turns the page. A name without a known paper leaves the paper as it is.
  void SetPageTemplate(const wxString& templateName);

  // Annotation lines joined with "@", and split back (an empty text gives no entry).
  static wxString JoinLines(const std::vector<wxString>& lines);
  static std::vector<wxString> SplitImageProperties(const wxString& text);
  // The header and footer texts with their placeholders filled from the job's values.
  static wxString HeaderHtml(const std::map<wxString, wxString>& values);
  static wxString FooterHtml(const std::map<wxString, wxString>& values, int page, int pageCount);

  struct Regions {
    wxRect header, body, footer;
  };
  // Header, body and footer of the printable rectangle.
  static Regions ComputeRegions(const wxRect& printable);
  struct TrueSizeGrid {
    int pages = 1, rows = 1, columns = 1;
  };
  // How many images of the bitmap's size at true size fit the rectangle, and on how many pages
  // the count of them goes, at the printer's resolution.
  static TrueSizeGrid ComputeTrueSizePages(const wxRect& area, int count, const wxSize& bitmap,
                                           double spacingX, double spacingY, int ppiX, int ppiY);

 private:
  wxRect PrintableRect();
  int ComputeTwoSlotPages();
  void DrawHeader(const wxRect& region);
  void DrawFooter(const wxRect& region, int page, int pageCount);
  void DrawHtml(const wxRect& region, const wxString& html);
  bool DrawOneSlotPage(const wxRect& body);
  bool DrawTwoSlotsPage(const wxRect& body, const wxRect& footer, int page);
  bool DrawThreeSlotsPage(const wxRect& body);
  bool DrawFourSlotsPage(const wxRect& body);
  bool DrawGridFit(const PageImageGroup& group, const wxRect& area);
  bool DrawGridTrueSize(const PageImageGroup& group, const wxRect& area, int rows, int columns,
                        int firstSlot);
  // `overlayScale`: the caption's points per image pixel; `letters`: the patient directions of
  // the image's left, right, bottom and top edges, or null.
  void DrawImageFit(const wxRect& cell, const wxBitmap* bitmap, const wxString& caption,
                    double spacingX, double spacingY, int overlayScale,
                    const std::array<wxString, 4>* letters = nullptr);
  void DrawImageTrueSize(const wxRect& cell, const wxBitmap* bitmap, const wxString& caption,
                         double spacingX, double spacingY, int overlayScale,
                         const std::array<wxString, 4>* letters = nullptr);
  // The letters inside the printed picture at the middles of its edges, as the views show them.
  void DrawLetters(const wxRect& picture, const std::array<wxString, 4>& letters);
  void DrawOverlays(const wxString& caption, int width, int height, double zoomX, double zoomY,
                    double spacingX, double spacingY, int originX, int originY,
                    int overlayScale);

  PrintJobData* m_job = nullptr;  // not owned
  std::unique_ptr<wxPrintData> m_printData;
  std::unique_ptr<wxPageSetupDialogData> m_pageSetup;
};

}  // namespace VoruzoCore
