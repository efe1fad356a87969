#include "gui/shell/MessageBoxDialog.h"

#include <wx/font.h>
#include <wx/sizer.h>

namespace Voruzo {

namespace {
// The window manager's icon and its minimise, maximise and close buttons beside the caption, with
// the gaps about them: openbox draws each in about 20 pixels.
constexpr int kTitleBarDecorations = 4 * 24 + 16;

// As wxMessageBox has it: an icon unless none is asked for.
long WithIcon(long style) {
  if (!(style & wxICON_NONE) && !(style & wxICON_MASK))
    style |= (style & wxYES) ? wxICON_QUESTION : wxICON_INFORMATION;
  return style;
}
}  // namespace

MessageBoxDialog::MessageBoxDialog(wxWindow* parent, const wxString& text, const wxString& caption,
                                   long style)
    : wxGenericMessageDialog(parent, text, caption, WithIcon(style)) {}

int MessageBoxDialog::CaptionWidth(const wxString& caption, const wxWindow* window) {
  wxFont bold = window->GetFont();
  bold.MakeBold();
  int width = 0;
  window->GetTextExtent(caption, &width, nullptr, nullptr, nullptr, &bold);
  return width + kTitleBarDecorations;
}

void MessageBoxDialog::AddMessageDialogDetails(wxSizer* sizer) {
  // The dialog's client area, a border narrower than its frame: at least the title bar's need.
  sizer->Add(CaptionWidth(GetTitle(), this), 0);
  // The box is made just before this with the toolkit's plain dialog style: a box asked to stay
  // above other programs' windows (a second start's refusal) keeps that.
  if (GetMessageDialogStyle() & wxSTAY_ON_TOP) SetWindowStyleFlag(GetWindowStyleFlag() | wxSTAY_ON_TOP);
}

int MessageBoxDialog::ShowAndAnswer() {
  switch (ShowModal()) {
    case wxID_OK: return wxOK;
    case wxID_YES: return wxYES;
    case wxID_NO: return wxNO;
    case wxID_CANCEL: return wxCANCEL;
    case wxID_HELP: return wxHELP;
    default: return wxCANCEL;
  }
}

}  // namespace Voruzo
