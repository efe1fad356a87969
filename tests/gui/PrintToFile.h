// The printout of the internal print job driven without the print dialog: its pages drawn on a
// PostScript page set up for a file and turned into PDF by ghostscript, so that tests and the
// benchmark can look at what the printer would get.
#pragma once

#include <wx/cmndata.h>
#include <wx/dcps.h>
#include <wx/font.h>
#include <wx/paper.h>

#include <cstdlib>
#include <string>

#include "gui/printing/PrintingHelper.h"

namespace zdtest {

// The pages on the printout's paper (A4 when it names none) into `pdfPath` (the PostScript file
// beside it is removed); the number of pages printed, -1 when the PDF could not be made.
inline int PrintToPdf(VoruzoCore::PrintingHelper& printout, const std::string& pdfPath) {
  const std::string psPath = pdfPath + ".ps";
  int printed = 0;
  const wxPaperSize paper = printout.GetPrintData().GetPaperId() == wxPAPER_NONE
                                ? wxPAPER_A4
                                : printout.GetPrintData().GetPaperId();
  {
    wxPrintData data;
    data.SetPaperId(paper);
    data.SetOrientation(printout.GetPrintData().GetOrientation());
    data.SetPrintMode(wxPRINT_MODE_FILE);
    data.SetFilename(wxString::FromUTF8(psPath));
    wxPostScriptDC dc(data);
    if (!dc.IsOk()) return -1;
    printout.SetUp(dc);
    printout.OnPreparePrinting();
    int minPage = 0, maxPage = 0, from = 0, to = 0;
    printout.GetPageInfo(&minPage, &maxPage, &from, &to);
    printout.OnBeginPrinting();
    if (!printout.OnBeginDocument(from, to)) return -1;
    for (int page = from; page <= to && printout.HasPage(page); ++page) {
      dc.StartPage();
      // The PostScript page forgets its font at each new page while the context still believes
      // it set: another font first makes the page's first text choose its own again.
      dc.SetFont(*wxSMALL_FONT);
      printout.OnPrintPage(page);
      dc.EndPage();
      ++printed;
    }
    printout.OnEndDocument();
    printout.OnEndPrinting();
  }
  const char* size = paper == wxPAPER_LETTER ? "letter"
                     : paper == wxPAPER_LEGAL ? "legal"
                     : paper == wxPAPER_A3    ? "a3"
                     : paper == wxPAPER_A5    ? "a5"
                                              : "a4";
  const std::string command = std::string("ps2pdf -sPAPERSIZE=") + size + " '" + psPath + "' '" +
                              pdfPath + "' 2>/dev/null";
  const int status = std::system(command.c_str());
  std::remove(psPath.c_str());
  return status == 0 ? printed : -1;
}

}  // namespace zdtest
