// The program's modal message box: the toolkit's message dialog, at least as wide as its caption
// needs in the window manager's title bar, with its text wrapped as the desktop's own box wraps
// it, and Escape or the title bar's close answering the box's safe answer. The desktop's own box
// is as narrow as its text, and a short text ("Creation fails") left its caption cut to a few
// letters beside the title bar's icon and buttons.
#pragma once

#include <wx/msgdlg.h>

class wxSizer;

namespace Voruzo {

class MessageBoxDialog : public wxGenericMessageDialog {
 public:
  MessageBoxDialog(wxWindow* parent, const wxString& text, const wxString& caption, long style);

  // Shows the box and answers as wxMessageBox does: wxOK, wxYES, wxNO, wxCANCEL or wxHELP.
  int ShowAndAnswer();

  // The width, in pixels of `window`, that a title bar needs for `caption`: its text in the
  // window's font made bold (as title bars write it, at most that large) and the room of the
  // window manager's icon and three buttons.
  static int CaptionWidth(const wxString& caption, const wxWindow* window);

 protected:
  void AddMessageDialogDetails(wxSizer* sizer) override;
};

}  // namespace Voruzo
