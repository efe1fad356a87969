/*
 * Steps a small state machine on timer ticks to work a print dialog, and reads PDFs through
 * command-line tools. Each tick handles one step: find the window and its rectangle, let it
 * settle, save a screenshot, click at an offset from that rectangle, then record the tick so that
 * the next step can count its wait. The PDF readers share one pattern: run a tool that writes a
 * file beside the PDF, load that file whole, delete it and pick the values out of its text or
 * bytes.
 */
#include "PrintDialogDriver.h"

#include <wx/uiaction.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "GuiTestSupport.h"

namespace guitest {

namespace {
void ClickAtScreen(int x, int y) {
  wxUIActionSimulator sim;
  sim.MouseMove(x, y);
  sim.MouseClick();
}

// A file that cannot be opened gives an empty string, which the callers then reject because their
// marker or header is missing.
std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
}  // namespace

int PdfPages(const std::string& pdf) {
  const std::string info = pdf + ".info";
  if (std::system(("pdfinfo '" + pdf + "' > '" + info + "' 2>/dev/null").c_str()) != 0) return -1;
  const std::string text = ReadWhole(info);
  std::remove(info.c_str());
  const size_t at = text.find("Pages:");
  return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + 6);
}

bool PdfWords(const std::string& pdf, std::vector<PdfWord>& words, double& width, double& height) {
  const std::string out = pdf + ".words.html";
  if (std::system(("pdftotext -bbox -f 1 -l 1 '" + pdf + "' '" + out + "'").c_str()) != 0)
    return false;
  const std::string html = ReadWhole(out);
  std::remove(out.c_str());
  // Finds the first such attribute at or after `from` and skips its name, the equals sign and the
  // quote: for xMin="56.8" that is 4 + 2 characters. A missing attribute gives -1.
  const auto number = [&html](size_t from, const std::string& name) {
    const size_t at = html.find(name + "=\"", from);
    return at == std::string::npos ? -1.0 : std::atof(html.c_str() + at + name.size() + 2);
  };
  const size_t page = html.find("<page ");
  if (page == std::string::npos) return false;
  width = number(page, "width");
  height = number(page, "height");
  for (size_t at = html.find("<word ", page); at != std::string::npos;
       at = html.find("<word ", at + 1)) {
    const size_t open = html.find('>', at), close = html.find("</word>", at);
    if (open == std::string::npos || close == std::string::npos) break;
    // Words are appended, so the caller's earlier entries stay. The text is taken raw, with
    // character entities undecoded.
    words.push_back({html.substr(open + 1, close - open - 1),
                     (number(at, "xMin") + number(at, "xMax")) / 2,
                     (number(at, "yMin") + number(at, "yMax")) / 2});
  }
  return width > 0 && height > 0;
}

bool RasterisePdfPage(const std::string& pdf, int page, int dpi, std::vector<unsigned char>& grey,
                      int& width, int& height) {
  const std::string base = pdf + ".page";
  // With -singlefile the output name carries no page number, so it is exactly base + ".pgm".
  const std::string command = "pdftoppm -gray -singlefile -r " + std::to_string(dpi) + " -f " +
                              std::to_string(page) + " -l " + std::to_string(page) + " '" + pdf +
                              "' '" + base + "'";
  if (std::system(command.c_str()) != 0) return false;
  const std::string data = ReadWhole(base + ".pgm");
  std::remove((base + ".pgm").c_str());
  // P5 header: magic, width, height, maximum, then one byte a pixel.
  int maximum = 0, consumed = 0;
  width = height = 0;
  if (std::sscanf(data.c_str(), "P5 %d %d %d%n", &width, &height, &maximum, &consumed) != 3) return false;
  // One whitespace byte parts the maximum from the pixels: for "P5\n248 351\n255\n" consumed is 14
  // and the pixels start at 15.
  const size_t start = static_cast<size_t>(consumed) + 1;
  const size_t count = static_cast<size_t>(width) * height;
  if (data.size() < start + count) return false;
  grey.assign(data.begin() + start, data.begin() + start + count);
  return true;
}

PrintDialogDriver::PrintDialogDriver(const std::string& shotPrefix) : m_prefix(shotPrefix) {
  m_timer.Bind(wxEVT_TIMER, &PrintDialogDriver::OnTick, this);
}

PrintDialogDriver::~PrintDialogDriver() { m_timer.Stop(); }

void PrintDialogDriver::OnTick(wxTimerEvent&) {
  // The simulated input may turn the loop, and with it this timer again.
  if (m_busy) return;
  // The cases leave by break, not return, so that the reset below is reached; otherwise every
  // later tick would be ignored.
  m_busy = true;
  ++m_ticks;
  switch (m_step) {
    case Step::Waiting:
      if (FindWindowByTitle("Print", m_rect) && m_rect[2] > 300 && m_rect[3] > 300) {
        m_step = Step::Shown;
        m_since = m_ticks;
      }
      break;
    case Step::Shown:
      // The printers' list fills from its back-ends first.
      if (m_ticks - m_since < 20) break;
      m_dialogShot = GrabScreen(m_rect, m_prefix + "-dialog");
      ClickAtScreen(m_rect[0] + 80, m_rect[1] + 86);  // the list's first row: the file printer
      m_step = Step::Chosen;
      m_since = m_ticks;
      break;
    case Step::Chosen:
      if (m_ticks - m_since < 5) break;
      // The file printer's options make the dialog wider.
      FindWindowByTitle("Print", m_rect);
      m_chosenShot = GrabScreen(m_rect, m_prefix + "-file-printer");
      // Counted from the bottom right corner: a dialog at (100, 50) of 800 x 600 is clicked at
      // (840, 621).
      ClickAtScreen(m_rect[0] + m_rect[2] - 60, m_rect[1] + m_rect[3] - 29);  // "Print"
      m_step = Step::Answered;
      m_since = m_ticks;
      break;
    case Step::Answered:
      // At 100 ms a tick this is over 15 seconds.
      if (m_ticks - m_since > 150 && FindWindowByTitle("Print", m_rect)) {
        ClickAtScreen(m_rect[0] + m_rect[2] - 158, m_rect[1] + m_rect[3] - 29);  // "Cancel"
        m_step = Step::GaveUp;
      }
      break;
    case Step::GaveUp:
      break;
  }
  m_busy = false;
}

}  // namespace guitest
