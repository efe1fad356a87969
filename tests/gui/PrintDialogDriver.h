// The system's print dialog driven as a user does: a timer steps through it (the dialog runs a
// loop of its own) and clicks by places counted from its corners: the printers' list's first
// row (the file printer), then "Print"; a dialog still there long after "Print" is cancelled so
// that the test ends. And the printed PDF read back with poppler's tools.
#pragma once

#include <wx/timer.h>

#include <string>
#include <vector>

namespace guitest {

// The page count pdfinfo reads from the file; -1 when it cannot.
int PdfPages(const std::string& pdf);
// One page rasterised in grey by pdftoppm at `dpi`, one byte a pixel, rows from the top; false
// when it cannot be made.
bool RasterisePdfPage(const std::string& pdf, int page, int dpi, std::vector<unsigned char>& grey,
                      int& width, int& height);

// A word of a PDF page where pdftotext finds it, in points from the page's top left.
struct PdfWord {
  std::string text;
  double x, y;  // its middle
};
// The words of the first page and the page's size; false when pdftotext cannot read it.
bool PdfWords(const std::string& pdf, std::vector<PdfWord>& words, double& width, double& height);

class PrintDialogDriver {
 public:
  enum class Step { Waiting, Shown, Chosen, Answered, GaveUp };

  // Screenshots "<shotPrefix>-dialog" and "<shotPrefix>-file-printer" are saved on the way.
  explicit PrintDialogDriver(const std::string& shotPrefix);
  ~PrintDialogDriver();
  PrintDialogDriver(const PrintDialogDriver&) = delete;
  PrintDialogDriver& operator=(const PrintDialogDriver&) = delete;

  void Start() { m_timer.Start(100); }
  void Stop() { m_timer.Stop(); }
  Step GetStep() const { return m_step; }
  // The RGB captures of the dialog shown and of the file printer chosen (empty when not made).
  const std::string& DialogShot() const { return m_dialogShot; }
  const std::string& ChosenShot() const { return m_chosenShot; }

 private:
  void OnTick(wxTimerEvent&);

  std::string m_prefix;
  wxTimer m_timer;
  Step m_step = Step::Waiting;
  int m_rect[4] = {0, 0, 0, 0};
  int m_ticks = 0;
  int m_since = 0;
  bool m_busy = false;
  std::string m_dialogShot;
  std::string m_chosenShot;
};

}  // namespace guitest
